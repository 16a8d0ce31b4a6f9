// Every feature of screens/ registers here, explicitly: the program is
// linked from static libraries, where a registration by a static object
// would be dropped by the linker. A new feature adds its Register function
// (declared and called below).

#include "screens/ScreenRegistry.h"

namespace sorami::screens {

void RegisterAccountScreens(ScreenRegistry& registry);   // screens/accounts/
void RegisterCalendarScreens(ScreenRegistry& registry);  // screens/calendar/
void RegisterCategoryScreens(ScreenRegistry& registry);  // screens/categories/
void RegisterConsoleScreens(ScreenRegistry& registry);   // screens/console/
void RegisterEntryScreens(ScreenRegistry& registry);     // screens/entry/
void RegisterFeedbackScreens(ScreenRegistry& registry);  // screens/feedback/
void RegisterLoginScreens(ScreenRegistry& registry);     // screens/login/
void RegisterOptionScreens(ScreenRegistry& registry);    // screens/options/
void RegisterUpdateScreens(ScreenRegistry& registry);    // screens/update/
void RegisterPendingScreens(ScreenRegistry& registry);   // screens/Pending.cpp

void RegisterAllScreens(ScreenRegistry& registry)
{
    RegisterAccountScreens(registry);
    RegisterCalendarScreens(registry);
    RegisterCategoryScreens(registry);
    RegisterConsoleScreens(registry);
    RegisterEntryScreens(registry);
    RegisterLoginScreens(registry);
    RegisterOptionScreens(registry);
    RegisterFeedbackScreens(registry);
    RegisterUpdateScreens(registry);

    // Last: the commands of screens that are not built yet fill in only
    // the ids that no feature registered.
    RegisterPendingScreens(registry);
}

} // namespace sorami::screens
