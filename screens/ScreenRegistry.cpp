/*
 * Keeps the command rows and panel factories that the screens register, and the list that decides
 * which registry is current. Adding checks a row or factory first; a refused one is logged and its
 * number kept in m_refused, while the earlier registration stays. Look-ups scan the rows by id or
 * index the factory array, and MakePanel() runs the factory it finds. The free function Services()
 * reads the table of the last registry in the current list.
 */
#include "screens/ScreenRegistry.h"

#include "screens/Panel.h"

#include <QDebug>

#include <algorithm>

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

// Does nothing to the list when this registry was never made current.
ScreenRegistry::~ScreenRegistry() { CurrentList().removeAll(this); }

void ScreenRegistry::MakeCurrent()
{
    // Moves a listed registry to the end instead of listing it twice: with A, B in the list,
    // A.MakeCurrent() gives B, A, and when A ends B is current.
    CurrentList().removeAll(this);
    CurrentList().append(this);
}

const ServiceTable& Services()
{
    // Static because the function returns a reference, which must outlive the call.
    static const ServiceTable none;
    return CurrentList().isEmpty() ? none : CurrentList().constLast()->Services();
}

bool ScreenRegistry::AddCommand(CommandRow row)
{
    // Rows on no menu and with toolbar -1 never clash. Group and order default to 0, so two rows
    // that name the same menu and leave both out do clash, and the second is refused.
    const auto samePlace = [&row](const CommandRow& other) {
        return (row.menu != MenuId::None && row.menu == other.menu && row.group == other.group
                && row.order == other.order)
            || (row.toolbar >= 0 && row.toolbar == other.toolbar);
    };
    if (row.id == 0 || FindCommand(row.id) || std::any_of(m_commands.begin(), m_commands.end(), samePlace)) {
        qWarning("screen registry: command %d refused (registered twice, no id or its place taken)", row.id);
        m_refused.append(row.id);
        return false;
    }
    m_commands.append(std::move(row));
    return true;
}

bool ScreenRegistry::AddPanel(PanelId panel, PanelFactory factory)
{
    const int index = StoredPanel(panel);
    // The range is tested before m_panels is indexed; the order of these conditions matters.
    if (index < 0 || index >= kPanelCount || m_panels[index] || !factory) {
        qWarning("screen registry: panel %d refused (out of range, registered twice or empty)", index);
        m_refused.append(index);
        return false;
    }
    m_panels[index] = std::move(factory);
    return true;
}

void ScreenRegistry::RemovePanel(PanelId panel)
{
    if (HasPanel(panel))
        m_panels[StoredPanel(panel)] = nullptr;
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
    // as_const picks the const overload, which does the search; without it this function would
    // call itself.
    return const_cast<CommandRow*>(std::as_const(*this).FindCommand(id));
}

bool ScreenRegistry::HasPanel(PanelId panel) const
{
    const int index = StoredPanel(panel);
    return index >= 0 && index < kPanelCount && m_panels[index];
}

std::unique_ptr<CPanel> ScreenRegistry::MakePanel(PanelId panel) const
{
    // Calling an empty std::function would throw, so a panel without a factory ends here.
    if (!HasPanel(panel))
        return nullptr;
    return m_panels[StoredPanel(panel)]();
}

} // namespace sorami::screens
