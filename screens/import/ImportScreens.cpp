// The spreadsheet import's door: command 32833 (엑셀 가져오기) asks for a
// workbook, reads it, runs the column-mapping dialog and hands the accepted
// rows to the several-expenses dialog.

#include "screens/CommandIds.h"
#include "screens/ScreenRegistry.h"
#include "screens/ShellContext.h"
#include "screens/import/ExcelImportDlg.h"

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

void RegisterImportScreens(ScreenRegistry& registry)
{
    registry.AddCommand({.id = cmd::ExcelImport,
                         .text = u"엑셀 가져오기"_s,
                         .counterKey = u"mnu.excelimport"_s,
                         .icon = u"document-open"_s,
                         .handler = [](ShellContext& shell) { RunExcelImport(shell.MainWindow()); },
                         .toolbar = 100});
}

} // namespace sorami::screens
