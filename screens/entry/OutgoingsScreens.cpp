// The several-expenses dialog's doors: the toolbar's "가계부 쓰기" (32838),
// the phone entries (32820), and the seams through which the transaction
// list, the calendar panes and the spreadsheet import open it.

#include "screens/CommandIds.h"
#include "screens/Services.h"
#include "screens/ScreenRegistry.h"
#include "screens/ShellContext.h"
#include "screens/entry/DlgOutgoings.h"

#include "DB/UsersDao.h"
#include "controls/WaitDialog.h"
#include "core/AppServices.h"
#include "qpx/Config.h"
#include "qpx/MobileClient.h"

#include <QApplication>

#include <atomic>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

namespace {

const QString kCaption = u"소라미2"_s;

struct MobileFetch {
    bool fetched = false;
    std::vector<_tagMobileEntry> entries;
    QString error;
    std::optional<int> lowered; // the co-user's stored index, brought back to the service's
};

// The entries stored after the co-user's last fetched index. When there are
// none and that index lies beyond the last entry the service holds (it ran
// ahead: an index the service gave that no entry followed), it is brought
// back to the service's last index and the entries after that are fetched,
// so that later entries are not passed over for good. No window, no ledger:
// this runs off the window's thread.
MobileFetch FetchMobileEntries(const _tagUser& user, const std::atomic<bool>& cancel)
{
    MobileFetch f;
    f.fetched = qpx::MobileGetSpendHistory(user.mobileKey, user.lastIndex, &f.entries, f.error, &cancel);
    if (!f.fetched || !f.entries.empty() || user.lastIndex < 0 || cancel)
        return f;
    QString ignored;
    int serviceLast = -1;
    if (!qpx::MobileValidateUser(user.mobileKey, ignored, serviceLast, &cancel) || serviceLast >= user.lastIndex)
        return f;
    f.lowered = serviceLast;
    f.fetched = qpx::MobileGetSpendHistory(user.mobileKey, serviceLast, &f.entries, f.error, &cancel);
    return f;
}

// The phone entries of a co-user with a mobile key, reviewed and saved.
void RunMobileImport(ShellContext& shell)
{
    QWidget* owner = shell.MainWindow();
    std::vector<_tagUser> users;
    if (!UsersDao::LoadAllUsers(users))
        return;
    std::vector<const _tagUser*> withKey;
    QStringList texts;
    for (const _tagUser& u : users) {
        if (u.mobileKey.isEmpty())
            continue;
        withKey.push_back(&u);
        texts << u"[%1] 휴대폰에서 저장한 내역 가져오기"_s.arg(u.name);
    }
    if (withKey.empty()) {
        if (ShowMessageBox(u"[사용자 > 함께쓰기 관리]에서 모바일 키를 등록하고,\n\n휴대폰에서 저장을 한 후 "
                           u"가져오기를 합니다."_s,
                           kCaption, MB_OKCANCEL | MB_ICONQUESTION) == IDOK)
            shell.PostCommand(cmd::CoUsers);
        return;
    }
    int chosen = 0;
    if (withKey.size() > 1) {
        chosen = shell.PopupMenu(owner, texts);
        if (chosen < 0 || chosen >= int(withKey.size()))
            return;
    }
    const _tagUser& user = *withKey[size_t(chosen)];
    // Without the phone service's address nothing can be fetched: say so
    // (not that the server failed), as help and feedback do for the web
    // server.
    if (qpx::MobileServiceAddress().isEmpty()) {
        ShowMessageBox(u"휴대폰 서버 주소가 설정되어 있지 않습니다."_s, kCaption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    MobileFetch fetch;
    // The window goes on while the service answers; the user may cancel.
    if (!ui::RunWithWait(owner, u"휴대폰에서 저장한 내역을 가져오는 중입니다..."_s,
                         [&](const std::atomic<bool>& cancel) { fetch = FetchMobileEntries(user, cancel); }))
        return;
    if (fetch.lowered)
        UsersDao::SetLastIndex(user.key, *fetch.lowered);
    std::vector<_tagMobileEntry>& entries = fetch.entries;
    const QString& error = fetch.error;
    if (!fetch.fetched) {
        ShowMessageBox(u"사용내역을 가져오지 못 했습니다.\n\n"_s + error, kCaption, MB_OK);
        return;
    }
    if (entries.empty()) {
        ShowMessageBox(u"사용내역이 없습니다.^^"_s, kCaption, MB_OK);
        return;
    }
    CDlgOutgoings dlg(&entries, nullptr, owner);
    dlg.SetUser(user.key);
    // The co-user's last fetched index is stored with the saved rows.
    dlg.DoModal();
}

} // namespace

void RegisterOutgoingsScreens(ScreenRegistry& registry)
{
    registry.AddCommand({.id = cmd::MultiWrite, .text = u"가계부 쓰기"_s, .counterKey = u"mnu.multiwrite"_s,
                         .icon = u"document-new"_s, .handler = [](ShellContext& shell) {
                             CDlgOutgoings dlg(nullptr, nullptr, shell.MainWindow());
                             dlg.DoModal();
                         }, .toolbar = 10});
    registry.AddCommand({.id = cmd::MobileImport, .text = u"휴대폰 가져오기"_s, .counterKey = u"mnu.mobile"_s,
                         .icon = u"phone"_s, .handler = RunMobileImport, .toolbar = 90});
    registry.Services().expenses.enterOnDate = [](QWidget* owner, int year, int month, int day) {
        CDlgOutgoings dlg(nullptr, nullptr, owner);
        dlg.year = year;
        dlg.month = month;
        dlg.day = day;
        return dlg.DoModal() == CDialog::IDOK;
    };
    registry.Services().expenses.reviewImportedRows = [](QWidget* owner, CExcelImportData& rows) {
        CDlgOutgoings dlg(nullptr, &rows, owner);
        return dlg.DoModal() == CDialog::IDOK;
    };
}

} // namespace sorami::screens
