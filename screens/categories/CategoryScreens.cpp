// The categories feature's door: the categories panel (panel 0, command
// 32775).

#include "screens/CommandIds.h"
#include "screens/Panel.h"
#include "screens/ScreenRegistry.h"
#include "screens/categories/DlgItem.h"
#include "screens/common/AutoCompPopup.h"

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

void RegisterCategoryScreens(ScreenRegistry& registry)
{
    registry.AddCommand({.id = cmd::PanelItems, .text = u"항목코드"_s, .counterKey = u"mnu.graph"_s,
                         .icon = u"format-indent-more"_s, .panel = 0});
    registry.AddPanel(0, [] { return std::make_unique<CDlgPanel<CDlgItem>>(); });
    // The several-expenses grid's category cell proposes categories through
    // the suggestion popup.
    InstallGridAutoComplete();
}

} // namespace sorami::screens
