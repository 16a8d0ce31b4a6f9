// The reports feature's door: the report panel (panel 5, command 32791).

#include "screens/CommandIds.h"
#include "screens/Panel.h"
#include "screens/ScreenRegistry.h"
#include "screens/reports/DlgReport.h"

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

// The command and the panel factory are tied together by PanelId::Report alone, so both calls must
// name the same id.
void RegisterReportScreens(ScreenRegistry& registry)
{
    registry.AddCommand({.id = cmd::PanelReport, .text = u"리포트 차트"_s, .counterKey = u"mnu.report"_s,
                         .icon = u"x-office-presentation"_s, .panel = PanelId::Report, .toolbar = 80});
    // Hands over a factory, not a panel: each call of it makes a new one, and it captures nothing,
    // so it can outlive this function.
    registry.AddPanel(PanelId::Report, [] { return std::make_unique<CDlgPanel<CDlgReport>>(); });
}

} // namespace sorami::screens
