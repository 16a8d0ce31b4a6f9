// The transaction list's door: panel 4 (command 32785).

#include "screens/CommandIds.h"
#include "screens/Panel.h"
#include "screens/ScreenRegistry.h"
#include "screens/translist/DlgTransList.h"

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

// The command and the panel meet only in PanelId::TransList, so both calls must name the same id.
// The lambda builds a new panel on each call and hands its ownership to the caller.
void RegisterTransList(ScreenRegistry& registry)
{
    registry.AddCommand({.id = cmd::PanelGrid, .text = u"그리드 쓰기"_s, .counterKey = u"mnu.grid"_s,
                         .icon = u"x-office-spreadsheet"_s, .panel = PanelId::TransList, .toolbar = 60});
    registry.AddPanel(PanelId::TransList, [] { return std::make_unique<CDlgPanel<CDlgTransList>>(); });
}

} // namespace sorami::screens
