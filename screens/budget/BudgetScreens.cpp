// The budget feature's door: the budget and settlement panel (panel 7,
// command 32795 "예결산").

#include "screens/CommandIds.h"
#include "screens/Panel.h"
#include "screens/ScreenRegistry.h"
#include "screens/budget/DlgBuget.h"

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

void RegisterBudgetScreens(ScreenRegistry& registry)
{
    registry.AddCommand({.id = cmd::PanelBudget, .text = u"예결산"_s, .counterKey = u"mnu.buget"_s,
                         .icon = u"accessories-calculator"_s, .panel = PanelId::Budget, .toolbar = 70});
    registry.AddPanel(PanelId::Budget, [] { return std::make_unique<CDlgPanel<CDlgBuget>>(); });
}

} // namespace sorami::screens
