// The scheduled transactions: the scheduled list (32809), the installment
// history (32813) and the due entry, which opens from its command "오늘
// 예약거래 입력창 열기" and from the shell's start-up timer once rows are due.

#include "screens/CommandIds.h"
#include "screens/Panel.h"
#include "screens/ScreenRegistry.h"
#include "screens/ShellContext.h"
#include "screens/schedules/DlgAutoTrans.h"

#include "DB/AutoDao.h"
#include "core/AppServices.h"

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

namespace {

// The due entry when scheduled or installment rows are due today (or
// earlier); what it enters reloads the panel by the data layer's notices. True when transactions
// were entered. fromCommand: with nothing due, the user is told so.
bool OpenDueTransactions(QWidget* owner, bool fromCommand)
{
    // Asked without reading the rows: the dialog reads them.
    if (!AutoDao::AnyDue()) {
        if (fromCommand)
            ShowMessageBox(u"오늘 날짜로 자동거래 건이 존재하지 않습니다."_s, u"소라미2"_s, MB_OK);
        return false;
    }
    schedules::CDlgAutoTrans dlg(true, false, owner);
    return dlg.DoModal() == CDialog::IDOK;
}

} // namespace

void RegisterScheduleScreens(ScreenRegistry& registry)
{
    registry.AddCommand({.id = cmd::AutoTransList,
                         .text = u"예약 거래 관리"_s,
                         .handler = [](ShellContext& shell) {
                             schedules::CDlgAutoTrans dlg(false, false, shell.MainWindow());
                             dlg.DoModal();
                         },
                         .menu = MenuId::Transactions,
                         .order = 10});
    registry.AddCommand({.id = cmd::AutoTransToday,
                         .text = u"오늘 예약거래 입력창 열기"_s,
                         .counterKey = u"mnu.autotransfer"_s,
                         .handler = [](ShellContext& shell) { OpenDueTransactions(shell.MainWindow(), true); },
                         .menu = MenuId::Transactions,
                         .order = 20});
    registry.AddCommand({.id = cmd::Installments,
                         .text = u"할부 거래 내역"_s,
                         .counterKey = u"mnu.halbu"_s,
                         .handler = [](ShellContext& shell) {
                             schedules::CDlgAutoTrans dlg(false, true, shell.MainWindow());
                             dlg.DoModal();
                         },
                         .menu = MenuId::Transactions,
                         .order = 30});
    registry.dueEntry = [](QWidget* owner) { return OpenDueTransactions(owner, false); };
}

} // namespace sorami::screens
