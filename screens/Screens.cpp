// Every feature of screens/ registers here, explicitly: the program is
// linked from static libraries, where a registration by a static object
// would be dropped by the linker. A new feature adds its Register function
// (declared and called below).

#include "screens/ScreenRegistry.h"

namespace sorami::screens {

void RegisterAccountScreens(ScreenRegistry& registry);   // screens/accounts/
void RegisterBudgetScreens(ScreenRegistry& registry);    // screens/budget/
void RegisterCalendarScreens(ScreenRegistry& registry);  // screens/calendar/
void RegisterCategoryScreens(ScreenRegistry& registry);  // screens/categories/
void RegisterConsoleScreens(ScreenRegistry& registry);   // screens/console/
void RegisterEntryScreens(ScreenRegistry& registry);     // screens/entry/
void RegisterFeedbackScreens(ScreenRegistry& registry);  // screens/feedback/
void RegisterImportScreens(ScreenRegistry& registry);    // screens/import/
void RegisterLoginScreens(ScreenRegistry& registry);     // screens/login/
void RegisterOptionScreens(ScreenRegistry& registry);    // screens/options/
void RegisterScheduleScreens(ScreenRegistry& registry);  // screens/schedules/
void RegisterOutgoingsScreens(ScreenRegistry& registry); // screens/entry/ (several expenses)
void RegisterReportScreens(ScreenRegistry& registry);    // screens/reports/
void RegisterUpdateScreens(ScreenRegistry& registry);    // screens/update/
void RegisterTransDetailScreens(ScreenRegistry& registry); // screens/translist/DetailScreens.cpp
void RegisterTransList(ScreenRegistry& registry);        // screens/translist/

void RegisterAllScreens(ScreenRegistry& registry)
{
    RegisterAccountScreens(registry);
    RegisterBudgetScreens(registry);
    RegisterCalendarScreens(registry);
    RegisterCategoryScreens(registry);
    RegisterConsoleScreens(registry);
    RegisterEntryScreens(registry);
    RegisterLoginScreens(registry);
    RegisterOptionScreens(registry);
    RegisterScheduleScreens(registry);
    RegisterOutgoingsScreens(registry);
    RegisterReportScreens(registry);
    RegisterFeedbackScreens(registry);
    RegisterImportScreens(registry);
    RegisterUpdateScreens(registry);
    RegisterTransDetailScreens(registry);
    RegisterTransList(registry);
}

} // namespace sorami::screens
