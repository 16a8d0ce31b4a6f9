// The SQL console's door: command 32783 (reached by its accelerator, and
// by the help command with Ctrl held).

#include "screens/CommandIds.h"
#include "screens/ScreenRegistry.h"
#include "screens/console/DlgTest.h"

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

void RegisterConsoleScreens(ScreenRegistry& registry)
{
    registry.AddCommand({.id = cmd::SqlTest,
                         .text = u"SQL Test"_s,
                         .counterKey = u"mnu.test"_s,
                         .handler = [](ShellContext&) {
                             CDlgTest dlg(nullptr);
                             dlg.DoModal();
                         },
                         .shortcut = QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_T)});
}

} // namespace sorami::screens
