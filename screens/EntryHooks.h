#pragma once
// The dialogs one screen opens from another: the transaction entry dialog,
// the several-expenses dialog (from a date or on imported rows), the template
// editor in its scheduled mode and the category transactions view. Their
// screens install the hooks when they register; until then a call says "not
// available yet" through the shell and reports that nothing was saved or
// changed. Tests install scripted hooks.

#include "DB/TransferDao.h"

#include <QString>
#include <functional>

class QWidget;

namespace sorami {
class CExcelImportData;
}

namespace sorami::screens {

// One run of the transaction entry dialog.
struct TransferEntryRequest {
    int key = -1;      // the transaction to edit; -1 a new one; after OK the saved one
    TransferType type = TransferType::Expense;
    int year = 0;      // the date of a new transaction
    int month = 0;
    int day = 0;
    int item = -1;     // the category to preselect, -1 none
    // Filled by the dialog: whether the user goes on writing, and the date
    // and category of the next round.
    bool goOn = false;
};

// True when the dialog ended with OK (something was saved).
using TransferEntryHook = std::function<bool(QWidget* owner, TransferEntryRequest& request)>;
// The several-expenses dialog preset to a date; true when it saved.
using OutgoingsHook = std::function<bool(QWidget* owner, int year, int month, int day)>;

// The several-expenses dialog reviewing rows a spreadsheet import accepted;
// true when it saved.
using ImportedRowsHook = std::function<bool(QWidget* owner, CExcelImportData& rows)>;

// The template editor in scheduled mode: the type, the parsed template (or an
// empty transaction) and its title go in; on OK the editor hands back the
// template text in stored form and nothing is written.
struct ScheduledTemplateRequest {
    int type = 1;            // TransferType code
    _tagTransfer transfer;
    QString title;
    bool fromEntry = false;  // a new scheduled row without a template yet
    QString result;          // filled on OK
};
using ScheduledTemplateHook = std::function<bool(QWidget* owner, ScheduledTemplateRequest& request)>;

// The category transactions view over a period; true when the user changed
// or deleted a transaction there.
struct TransDetailRequest {
    int startYear = 0, startMonth = 0, startDay = 0;
    int endYear = 0, endMonth = 0, endDay = 0;
    bool high = false;  // key is a high category (else a low one)
    int key = -1;
};
using TransDetailHook = std::function<bool(QWidget* owner, const TransDetailRequest& request)>;

void SetTransferEntryHook(TransferEntryHook hook);
void SetOutgoingsHook(OutgoingsHook hook);
void SetImportedRowsHook(ImportedRowsHook hook);
void SetScheduledTemplateHook(ScheduledTemplateHook hook);
void SetTransDetailHook(TransDetailHook hook);

bool RunTransferEntry(QWidget* owner, TransferEntryRequest& request);
bool RunOutgoings(QWidget* owner, int year, int month, int day);
bool RunOutgoingsOnImport(QWidget* owner, CExcelImportData& rows);
bool RunScheduledTemplate(QWidget* owner, ScheduledTemplateRequest& request);
bool RunTransDetail(QWidget* owner, const TransDetailRequest& request);

} // namespace sorami::screens
