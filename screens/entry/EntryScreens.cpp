// The entry dialogs as the other screens reach them: the transaction entry
// dialog (RunTransferEntry) and the template editor in its scheduled mode
// (RunScheduledTemplate), published in the registry's service table. The
// write commands of the main frame run the entry dialog the same way.

#include "screens/Services.h"
#include "screens/ScreenRegistry.h"
#include "screens/entry/DlgAddInput.h"
#include "screens/entry/DlgTransfer.h"

#include <QDate>

namespace sorami::screens {

bool RunEntryDialog(QWidget* owner, TransferEntryRequest& request)
{
    CDlgTransfer dlg(request.type, request.key, owner);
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

void RegisterEntryScreens(ScreenRegistry& registry)
{
    registry.Services().entry.enterTransaction = &RunEntryDialog;
    registry.Services().entry.editScheduledTemplate = &RunScheduledTemplateEditor;
}

} // namespace sorami::screens
