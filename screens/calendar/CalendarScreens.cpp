// The calendar feature: the calendar panel, the anniversaries
// and the memo manager.

#include "screens/CommandIds.h"
#include "screens/ScreenRegistry.h"
#include "screens/ShellContext.h"
#include "screens/calendar/DlgDayInfo.h"
#include "screens/calendar/DlgMemo.h"
#include "screens/calendar/PanelCal.h"

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

// Each entry says how its command is carried out: the two dialog commands bring a handler that
// gets the shell when it runs, while the calendar command has no handler and names a panel id
// instead. Nothing is built here; dialogs and panel are created when the handlers or the factory
// are called.
void RegisterCalendarScreens(ScreenRegistry& registry)
{
    registry.AddCommand({.id = cmd::DayInfo,
                         .text = u"나의 기념일 입력"_s,
                         .counterKey = u"mnu.dayinfo"_s,
                         .handler = [](ShellContext& shell) {
                             // The dialog is a local object that lasts as long as the handler, so
                             // nothing that outlives DoModal may keep a pointer to it.
                             calendar::CDlgDayInfo dlg(shell.MainWindow());
                             dlg.DoModal();
                         },
                         .menu = MenuId::Extras,
                         .order = 10});
    registry.AddCommand({.id = cmd::MemoAdmin,
                         .text = u"메모 관리"_s,
                         .counterKey = u"mnu.memo"_s,
                         .handler = [](ShellContext& shell) {
                             calendar::CDlgMemoAdmin dlg(shell.MainWindow());
                             dlg.DoModal();
                         },
                         .menu = MenuId::Extras,
                         .order = 20});
    registry.AddCommand({.id = cmd::PanelCalendar,
                         .text = u"캘린더 쓰기"_s,
                         .counterKey = u"mnu.cal"_s,
                         .icon = u"x-office-calendar"_s,
                         .panel = PanelId::Calendar,
                         .toolbar = 50});
    // The id must equal the one in the PanelCalendar command above, as it is the only link between
    // command and factory.
    registry.AddPanel(PanelId::Calendar, [] { return std::make_unique<calendar::CPanelCal>(); });
}

} // namespace sorami::screens
