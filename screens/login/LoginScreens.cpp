// The login feature's door: the login hook of the start-up and of a logout,
// the password change, the co-user management and the choice of the co-user
// who enters the next transactions.

#include "screens/CommandIds.h"
#include "screens/ScreenRegistry.h"
#include "screens/ShellContext.h"
#include "screens/login/DlgChangePass.h"
#include "screens/login/DlgLogin.h"
#include "screens/login/DlgUsers.h"

#include "DB/UsersDao.h"
#include "core/AppServices.h"

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

namespace {

// The co-user of the next transactions, picked from a menu of them; the
// window's title names the one picked.
void SelectCoUser(ShellContext& shell)
{
    std::vector<_tagUser> users;
    if (!UsersDao::LoadAllUsers(users))
        return;
    if (users.size() == 1) {
        if (ShowMessageBox(u"함께 쓰는 사용자가 1명만 등록되어 있습니다.\n\n함께쓰는 사용자 관리에서 추가하세요."_s,
                           u"소라미2"_s, MB_OKCANCEL) == IDOK)
            shell.PostCommand(cmd::CoUsers);
        return;
    }
    if (users.empty())
        return;
    QStringList names;
    for (const _tagUser& u : users)
        names << u.name;
    const int picked = shell.PopupMenu(shell.MainWindow(), names);
    if (picked < 0 || picked >= int(users.size()))
        return;
    g_CurrentCoUser = users[size_t(picked)].key;
    shell.SetTitleSuffix(u"(%1)"_s.arg(users[size_t(picked)].name));
}

} // namespace

void RegisterLoginScreens(ScreenRegistry& registry)
{
    registry.login = [](int fillIn) {
        CDlgLogin dlg(fillIn, nullptr);
        return dlg.DoModal() == ::CDialog::IDOK;
    };
    registry.AddCommand({.id = cmd::CoUsers,
                         .text = u"함께 쓰기 관리"_s,
                         .counterKey = u"mnu.users"_s,
                         .handler = [](ShellContext&) {
                             CDlgUsers dlg(nullptr);
                             dlg.DoModal();
                         },
                         .menu = MenuId::User,
                         .order = 10});
    registry.AddCommand({.id = cmd::SelectCoUser,
                         .text = u"함께 쓰는 사용자 선택"_s,
                         .counterKey = u"mnu.selectuser"_s,
                         .handler = SelectCoUser,
                         .menu = MenuId::User,
                         .order = 20});
    registry.AddCommand({.id = cmd::ChangePassword,
                         .text = u"비밀번호 변경"_s,
                         .counterKey = u"mnu.changepass"_s,
                         .handler = [](ShellContext&) {
                             CDlgChangePass dlg(nullptr);
                             dlg.DoModal();
                         },
                         .menu = MenuId::User,
                         .group = 1,
                         .order = 10});
}

} // namespace sorami::screens
