// The categories feature's door: the categories panel (command 32775), the
// category file's export and import, and the category picker the other
// screens ask for.

#include "screens/CommandIds.h"
#include "screens/Panel.h"
#include "screens/ScreenRegistry.h"
#include "screens/ShellContext.h"
#include "screens/categories/DlgItem.h"
#include "screens/categories/DlgItemModal.h"

#include "DB/ItemFile.h"
#include "controls/UiServices.h"
#include "core/AppServices.h"

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

namespace {

void ExportCategories(ShellContext& shell)
{
    ShowMessageBox(ItemDao::ExportIntroText(), u"소라미2"_s, MB_OK | MB_ICONINFORMATION);
    const QString path = ui::PickSaveFile(shell.MainWindow(), QString(), QString(), QString());
    if (!path.isEmpty())
        ItemDao::ExportItemsToFile(path);
}

void ImportCategories(ShellContext& shell)
{
    const QString path = ui::PickOpenFile(shell.MainWindow(), QString(), QString(), QString());
    if (path.isEmpty() || !ItemDao::ImportItemsFromFile(path))
        return;
    // The import writes after its question box has closed, so no dialog is
    // up when its change is announced: the panel reloads here.
    if (CPanel* panel = shell.CurrentPanel())
        panel->Refresh();
}

} // namespace

void RegisterCategoryScreens(ScreenRegistry& registry)
{
    registry.AddCommand({.id = cmd::PanelItems, .text = u"항목코드"_s, .counterKey = u"mnu.graph"_s,
                         .icon = u"format-indent-more"_s, .panel = PanelId::Items, .toolbar = 20});
    registry.AddCommand({.id = cmd::ItemExport, .text = u"항목 내보내기"_s, .counterKey = u"mnu.itemexport"_s,
                         .handler = ExportCategories, .menu = MenuId::Extras, .group = 1, .order = 10});
    registry.AddCommand({.id = cmd::ItemImport, .text = u"항목 가져오기"_s, .counterKey = u"mnu.itemimport"_s,
                         .handler = ImportCategories, .menu = MenuId::Extras, .group = 1, .order = 20});
    registry.AddPanel(PanelId::Items, [] { return std::make_unique<CDlgPanel<CDlgItem>>(); });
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
