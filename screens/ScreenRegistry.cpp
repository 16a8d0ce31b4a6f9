#include "screens/ScreenRegistry.h"

#include "screens/Panel.h"

#include <QDebug>

namespace sorami::screens {

namespace {
// The registries made current, the current one last. One that ends leaves
// the list, so the one made current before it is current again.
// Never destroyed: a registry held by a static may end after it.
QList<ScreenRegistry*>& CurrentList()
{
    static auto* list = new QList<ScreenRegistry*>;
    return *list;
}
} // namespace

ScreenRegistry::~ScreenRegistry() { CurrentList().removeAll(this); }

void ScreenRegistry::MakeCurrent()
{
    CurrentList().removeAll(this);
    CurrentList().append(this);
}

const ServiceTable& Services()
{
    static const ServiceTable none;
    return CurrentList().isEmpty() ? none : CurrentList().constLast()->Services();
}

bool ScreenRegistry::AddCommand(CommandRow row)
{
    if (row.id == 0 || FindCommand(row.id)) {
        qWarning("screen registry: command %d refused (registered twice or no id)", row.id);
        m_refused.append(row.id);
        return false;
    }
    m_commands.append(std::move(row));
    return true;
}

bool ScreenRegistry::AddPanel(int index, PanelFactory factory)
{
    if (index < 0 || index >= kPanelCount || m_panels[index] || !factory) {
        qWarning("screen registry: panel %d refused (out of range, registered twice or empty)", index);
        m_refused.append(index);
        return false;
    }
    m_panels[index] = std::move(factory);
    return true;
}

void ScreenRegistry::RemovePanel(int index)
{
    if (index >= 0 && index < kPanelCount)
        m_panels[index] = nullptr;
}

const CommandRow* ScreenRegistry::FindCommand(int id) const
{
    for (const CommandRow& row : m_commands) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

CommandRow* ScreenRegistry::FindCommand(int id)
{
    return const_cast<CommandRow*>(std::as_const(*this).FindCommand(id));
}

bool ScreenRegistry::HasPanel(int index) const { return index >= 0 && index < kPanelCount && m_panels[index]; }

std::unique_ptr<CPanel> ScreenRegistry::MakePanel(int index) const
{
    if (!HasPanel(index))
        return nullptr;
    return m_panels[index]();
}

} // namespace sorami::screens
