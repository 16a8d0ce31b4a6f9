// The feedback feature's door: the page of panel 6. Its command (the
// toolbar's board button) belongs to the shell and opens the board in the
// browser; the page shows when the program starts on panel 6.

#include "screens/Panel.h"
#include "screens/ScreenRegistry.h"
#include "screens/feedback/DlgFeedback.h"

namespace sorami::screens {

void RegisterFeedbackScreens(ScreenRegistry& registry)
{
    registry.AddPanel(6, [] { return std::make_unique<CDlgPanel<CDlgFeedback>>(); });
}

} // namespace sorami::screens
