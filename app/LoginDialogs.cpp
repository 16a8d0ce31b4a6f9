/*
 * Fills the shell's dialog slots with functions that each build a dialog without a parent, run it
 * modally and destroy it on return.
 */
#include "app/LoginDialogs.h"

#include "app/DlgChangePass.h"
#include "app/DlgLogin.h"
#include "app/DlgOption.h"
#include "app/DlgUsers.h"
#include "app/ShellServices.h"

namespace sorami::app {

void InstallLoginDialogs()
{
    ShellDialogs& d = GetShellDialogs();
    d.login = [](int fillIn) {
        CDlgLogin dlg(fillIn, nullptr);
        // Closing the dialog in any way other than IDOK gives false.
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
