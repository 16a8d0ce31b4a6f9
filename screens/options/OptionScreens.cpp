// The options feature's door: the options dialog (toolbar and menu command
// 32787; the current panel reloads after OK) and the palette editor the
// transaction lists ask for.

#include "screens/CommandIds.h"
#include "screens/Panel.h"
#include "screens/ScreenRegistry.h"
#include "screens/ShellContext.h"
#include "screens/options/ChangeColorDlg.h"
#include "screens/options/DlgOption.h"

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

void RegisterOptionScreens(ScreenRegistry& registry)
{
    registry.AddCommand({.id = cmd::Options,
                         .text = u"옵션"_s,
                         .counterKey = u"mnu.option"_s,
                         .icon = u"preferences-system"_s,
                         .handler = [](ShellContext& shell) {
                             app::CDlgOption dlg(nullptr);
                             if (dlg.DoModal() == ::CDialog::IDOK) {
                                 if (CPanel* panel = shell.CurrentPanel())
                                     panel->Refresh();
                             }
                         }});
    registry.Services().options.editHighlightColors = [](QWidget* owner) {
        CChangeColorDlg dlg(owner);
        return dlg.DoModal() == ::CDialog::IDOK;
    };
}

} // namespace sorami::screens
