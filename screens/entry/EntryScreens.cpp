// The entry dialogs as the other screens reach them: the transaction entry
// dialog (RunTransferEntry) and the template editor in its scheduled mode
// (RunScheduledTemplate), published in the registry's service table. The
// write commands on the menu bar run the entry dialog the same way.

#include "screens/CommandIds.h"
#include "screens/Panel.h"
#include "screens/Services.h"
#include "screens/ScreenRegistry.h"
#include "screens/ShellContext.h"
#include "screens/entry/DlgAddInput.h"
#include "screens/entry/DlgTransfer.h"

#include <QDate>

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

bool RunEntryDialog(QWidget* owner, TransferEntryRequest& request)
{
    CDlgTransfer dlg(Code(request.type), request.key, owner);
    if (request.key < 1 && QDate(request.year, request.month, request.day).isValid()) {
        dlg.m_nYear = request.year;
        dlg.m_nMonth = request.month;
        dlg.m_nDay = request.day;
    }
    if (request.key < 1)
        dlg.m_nLowKey = request.item;
    const bool ok = dlg.DoModal() == CDialog::IDOK;
    request.goOn = ok && dlg.m_bWriteAgain;
    if (ok) {
        request.year = dlg.m_nYear;
        request.month = dlg.m_nMonth;
        request.day = dlg.m_nDay;
        request.item = dlg.m_nLowKey;
        // The saved transaction, so the caller can show its row.
        if (dlg.m_savedEntry.key > 0)
            request.key = dlg.m_savedEntry.key;
    }
    return ok;
}

bool RunScheduledTemplateEditor(QWidget* owner, ScheduledTemplateRequest& request)
{
    CDlgAddInput dlg(request.type, request.transfer, request.fromEntry, owner);
    dlg.m_strTitle = request.title;
    dlg.m_bScheduled = true;
    if (dlg.DoModal() != CDialog::IDOK)
        return false;
    request.result = dlg.m_strResult;
    return true;
}

namespace {

// A write command: the entry dialog of the type (income, expense or
// transfer) opens again after every "저장후 다시 입력" with the saved date and
// category, until the user closes it or saves with "저 장". What it saves
// reloads the panel by the data layer's notices (a save happens while the
// dialog is up), so the loop asks for no reload of its own.
CommandHandler EntryLoop(TransferType type)
{
    return [type](ShellContext& shell) {
        TransferEntryRequest request;
        request.type = type;
        request.year = request.month = request.day = -1;
        request.item = -1;
        for (;;) {
            request.key = -1;
            request.goOn = false;
            if (!RunTransferEntry(shell.MainWindow(), request) || !request.goOn)
                break;
        }
    };
}

} // namespace

void RegisterEntryScreens(ScreenRegistry& registry)
{
    registry.AddCommand({.id = cmd::WriteExpense, .text = u"     ↙ 지출 쓰기 ↙ "_s, .handler = EntryLoop(TransferType::Expense),
                         .menu = MenuId::Bar, .order = 10});
    registry.AddCommand({.id = cmd::WriteIncome, .text = u"  ↑ 수입 쓰기 ↑ "_s, .handler = EntryLoop(TransferType::Income),
                         .menu = MenuId::Bar, .order = 20});
    registry.AddCommand({.id = cmd::WriteTransfer, .text = u"  〓 이체 쓰기  "_s, .handler = EntryLoop(TransferType::Transfer),
                         .menu = MenuId::Bar, .order = 30});
    registry.Services().entry.enterTransaction = &RunEntryDialog;
    registry.Services().entry.editScheduledTemplate = &RunScheduledTemplateEditor;
}

} // namespace sorami::screens
