// The options feature's door: the options dialog (toolbar and menu command
// 32787); after OK the options' change notice reloads what is shown.

#include "screens/CommandIds.h"
#include "screens/ScreenRegistry.h"
#include "screens/ShellContext.h"
#include "screens/options/DlgOption.h"

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

void RegisterOptionScreens(ScreenRegistry& registry)
{
    registry.AddCommand({.id = cmd::Options,
                         .text = u"옵션"_s,
                         .counterKey = u"mnu.option"_s,
                         .icon = u"preferences-system"_s,
                         .handler = [](ShellContext&) {
                             app::CDlgOption dlg(nullptr);
                             dlg.DoModal();
                         }});
}

} // namespace sorami::screens
