// The login feature's door: the login hook of the start-up and of a logout,
// the password change and the co-user management.

#include "screens/CommandIds.h"
#include "screens/ScreenRegistry.h"
#include "screens/login/DlgChangePass.h"
#include "screens/login/DlgLogin.h"
#include "screens/login/DlgUsers.h"

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

void RegisterLoginScreens(ScreenRegistry& registry)
{
    registry.login = [](int fillIn) {
        app::CDlgLogin dlg(fillIn, nullptr);
        return dlg.DoModal() == ::CDialog::IDOK;
    };
    registry.AddCommand({.id = cmd::CoUsers,
                         .text = u"함께 쓰기 관리"_s,
                         .counterKey = u"mnu.users"_s,
                         .handler = [](ShellContext&) {
                             app::CDlgUsers dlg(nullptr);
                             dlg.DoModal();
                         }});
    registry.AddCommand({.id = cmd::ChangePassword,
                         .text = u"비밀번호 변경"_s,
                         .counterKey = u"mnu.changepass"_s,
                         .handler = [](ShellContext&) {
                             app::CDlgChangePass dlg(nullptr);
                             dlg.DoModal();
                         }});
}

} // namespace sorami::screens
