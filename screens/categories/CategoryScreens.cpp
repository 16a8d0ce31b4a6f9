// The categories feature's door: the categories panel (panel 0, command
// 32775) and the category picker the other screens ask for.

#include "screens/CommandIds.h"
#include "screens/Panel.h"
#include "screens/ScreenRegistry.h"
#include "screens/categories/DlgItem.h"
#include "screens/categories/DlgItemModal.h"

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

void RegisterCategoryScreens(ScreenRegistry& registry)
{
    registry.AddCommand({.id = cmd::PanelItems, .text = u"항목코드"_s, .counterKey = u"mnu.graph"_s,
                         .icon = u"format-indent-more"_s, .panel = 0});
    registry.AddPanel(0, [] { return std::make_unique<CDlgPanel<CDlgItem>>(); });
    registry.Services().categories.pickCategory = [](QWidget* owner, int kind, PickedCategory& picked) {
        CDlgItemModal dlg(kind, owner);
        if (dlg.DoModal() != CDialog::IDOK)
            return false;
        picked.lowKey = dlg.lowKey;
        picked.highKey = dlg.highKey;
        picked.highName = dlg.highName;
        picked.lowName = dlg.lowName;
        return true;
    };
}

} // namespace sorami::screens
