// The calendar feature: the calendar panel (index 1), the anniversaries
// and the memo manager.

#include "screens/CommandIds.h"
#include "screens/ScreenRegistry.h"
#include "screens/ShellContext.h"
#include "screens/calendar/DlgDayInfo.h"
#include "screens/calendar/DlgMemo.h"
#include "screens/calendar/PanelCal.h"

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

void RegisterCalendarScreens(ScreenRegistry& registry)
{
    registry.AddCommand({.id = cmd::DayInfo,
                         .text = u"나의 기념일 입력"_s,
                         .counterKey = u"mnu.dayinfo"_s,
                         .handler = [](ShellContext& shell) {
                             calendar::CDlgDayInfo dlg(shell.MainWindow());
                             dlg.DoModal();
                         }});
    registry.AddCommand({.id = cmd::MemoAdmin,
                         .text = u"메모 관리"_s,
                         .counterKey = u"mnu.memo"_s,
                         .handler = [](ShellContext& shell) {
                             calendar::CDlgMemoAdmin dlg(shell.MainWindow());
                             dlg.DoModal();
                         }});
    registry.AddCommand({.id = cmd::PanelCalendar,
                         .text = u"캘린더 쓰기"_s,
                         .counterKey = u"mnu.cal"_s,
                         .icon = u"x-office-calendar"_s,
                         .panel = 1});
    registry.AddPanel(1, [] { return std::make_unique<calendar::CPanelCal>(); });
}

} // namespace sorami::screens
