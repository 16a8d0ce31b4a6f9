/*
 * Fills the shell's table of dialogs with functions that each build a dialog on the stack and run
 * it modally; login and options return true only for IDOK, the other two return nothing.
 */
#include "screens/login/LoginDialogs.h"

#include "screens/login/DlgChangePass.h"
#include "screens/login/DlgLogin.h"
#include "screens/options/DlgOption.h"
#include "screens/login/DlgUsers.h"
#include "screens/ShellServices.h"

namespace sorami::app {

void InstallLoginDialogs()
{
    ShellDialogs& d = GetShellDialogs();
    d.login = [](int fillIn) {
        CDlgLogin dlg(fillIn, nullptr);
        return dlg.DoModal() == CDialog::IDOK;
    };
    d.changePassword = [] {
        CDlgChangePass dlg(nullptr);
        dlg.DoModal();
    };
    d.coUsers = [] {
        CDlgUsers dlg(nullptr);
        dlg.DoModal();
    };
    d.options = [] {
        CDlgOption dlg(nullptr);
        return dlg.DoModal() == CDialog::IDOK;
    };
}

} // namespace sorami::app
