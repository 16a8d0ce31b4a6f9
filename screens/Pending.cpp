// The commands of screens that this build does not have yet. Each row
// keeps the menu or toolbar text, the usage counter and the panel index;
// with no handler the shell says "not available yet", and a panel with no
// factory shows an empty page with its title. A row here is skipped when a
// feature registered its id already, so a new screen only registers its
// own rows (and may then delete the line here).

#include "screens/CommandIds.h"
#include "screens/ScreenRegistry.h"
#include "screens/ShellContext.h"

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

namespace {

CommandHandler NotAvailable(const QString& name)
{
    return [name](ShellContext& shell) { shell.NotAvailableYet(name); };
}

} // namespace

void RegisterPendingScreens(ScreenRegistry& registry)
{
    const CommandRow rows[] = {
        // 거래
        {.id = cmd::AutoTransList, .text = u"예약 거래 관리"_s},
        {.id = cmd::Installments, .text = u"할부 거래 내역"_s, .counterKey = u"mnu.halbu"_s},
        // toolbar
        {.id = cmd::MultiWrite, .text = u"가계부 쓰기"_s, .counterKey = u"mnu.multiwrite"_s, .icon = u"document-new"_s},
        {.id = cmd::PanelGrid, .text = u"그리드 쓰기"_s, .counterKey = u"mnu.grid"_s, .icon = u"x-office-spreadsheet"_s,
         .panel = 4},
        {.id = cmd::PanelReport, .text = u"리포트 차트"_s, .counterKey = u"mnu.report"_s,
         .icon = u"x-office-presentation"_s, .panel = 5},
        {.id = cmd::PanelBudget, .text = u"예결산"_s, .counterKey = u"mnu.buget"_s, .icon = u"accessories-calculator"_s,
         .panel = 7},
        // Reading a workbook and the column-mapping dialog.
        {.id = cmd::ExcelImport, .text = u"엑셀 가져오기"_s, .counterKey = u"mnu.excelimport"_s,
         .icon = u"document-open"_s},
    };
    for (const CommandRow& row : rows) {
        if (!registry.FindCommand(row.id))
            registry.AddCommand(row);
    }
}

} // namespace sorami::screens
