// The scheduled transactions: the scheduled list (32809), the installment
// history (32813) and the due entry, which the shell opens from its command
// "오늘 예약거래 입력창 열기" and its start-up timer once rows are due.

#include "screens/CommandIds.h"
#include "screens/ScreenRegistry.h"
#include "screens/ShellContext.h"
#include "screens/schedules/DlgAutoTrans.h"

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

void RegisterScheduleScreens(ScreenRegistry& registry)
{
    registry.AddCommand({.id = cmd::AutoTransList,
                         .text = u"예약 거래 관리"_s,
                         .handler = [](ShellContext& shell) {
                             schedules::CDlgAutoTrans dlg(false, false, shell.MainWindow());
                             dlg.DoModal();
                         }});
    registry.AddCommand({.id = cmd::Installments,
                         .text = u"할부 거래 내역"_s,
                         .counterKey = u"mnu.halbu"_s,
                         .handler = [](ShellContext& shell) {
                             schedules::CDlgAutoTrans dlg(false, true, shell.MainWindow());
                             dlg.DoModal();
                         }});
    registry.dueEntry = [](QWidget* owner) {
        schedules::CDlgAutoTrans dlg(true, false, owner);
        return dlg.DoModal() == CDialog::IDOK;
    };
}

} // namespace sorami::screens
