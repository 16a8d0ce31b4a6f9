/*
 * Puts itself in place of the current message-box service and hands that one back on destruction,
 * so nested instances must end in reverse order.
 */
#include "testsupport/ScriptedMessageBox.h"

namespace sorami::test {

ScriptedMessageBox::ScriptedMessageBox() : m_previous(GetMessageBoxService())
{
    SetMessageBoxService(this);
}

ScriptedMessageBox::~ScriptedMessageBox() { SetMessageBoxService(m_previous); }

int ScriptedMessageBox::Show(const QString& text, const QString& caption, unsigned type)
{
    m_shown.append({text, caption, type});
    if (!m_script.isEmpty())
        return m_script.takeFirst();
    // Zero counts as no default set.
    if (m_default)
        return m_default;
    // The low four bits hold the button set, so MB_YESNO with an icon flag still compares equal to
    // MB_YESNO.
    const unsigned buttons = type & 0xF;
    return (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) ? IDYES : IDOK;
}

} // namespace sorami::test
