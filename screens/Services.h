#pragma once
// What the features offer each other, in one table. A feature publishes its
// services into the table of the registry it registers with (its Register
// function fills its members); the other features ask through the calls
// below, which use the table of the current registry (the shell's, or a
// test's). A member left empty means the feature that offers it is not in
// this build: the call says "not available yet" through the shell and
// reports that nothing was saved or changed. The desktop's pickers and the
// mobile-entry service are no feature's: left empty, they are the
// program's own (see the .cpp).
//
//   // screens/entry/EntryScreens.cpp: the entry feature publishes
//   registry.Services().entry.enterTransaction = &RunEntryDialog;
//   // screens/calendar/IncomeWnd.cpp: the calendar asks
//   if (RunTransferEntry(window(), request)) ...
//
// Tests install fakes with test::ServiceScope (screens/tests/ServiceScope.h),
// which puts everything back when it ends.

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

// The category transactions view over a period.
struct TransDetailRequest {
    int startYear = 0, startMonth = 0, startDay = 0;
    int endYear = 0, endMonth = 0, endDay = 0;
    bool high = false;  // key is a high category (else a low one)
    int key = -1;
    // Instead of a category's, the uncategorised transactions of this type
    // (DB/ItemFiling.h): what a report's "(항목 없음)" row sums.
    bool uncategorised = false;
    int type = -1;
};

// A category of a kind picked by the user: the low category's key, its high
// category's key, and both names.
struct PickedCategory {
    int lowKey = -1;
    int highKey = -1;
    QString highName;
    QString lowName;
};

// screens/entry: the transaction entry dialog and the template editor.
struct EntryServices {
    // True when the dialog ended with OK (something was saved).
    std::function<bool(QWidget* owner, TransferEntryRequest& request)> enterTransaction;
    // True on OK, with request.result set.
    std::function<bool(QWidget* owner, ScheduledTemplateRequest& request)> editScheduledTemplate;
};

// screens/entry: the several-expenses dialog.
struct ExpensesServices {
    // Preset to a date; true when it saved.
    std::function<bool(QWidget* owner, int year, int month, int day)> enterOnDate;
    // Reviewing the rows a spreadsheet import accepted; true when it saved.
    std::function<bool(QWidget* owner, CExcelImportData& rows)> reviewImportedRows;
};

// screens/translist: the category transactions view and the balance tracker.
struct TransListServices {
    // True when the user changed or deleted a transaction there.
    std::function<bool(QWidget* owner, const TransDetailRequest& request)> categoryView;
    // The balance tracker of an account (modal).
    std::function<void(QWidget* owner, int account)> balanceTracker;
};

// screens/categories: the category picker.
struct CategoryServices {
    // True with the pick; false when the user cancelled.
    std::function<bool(QWidget* owner, int kind, PickedCategory& picked)> pickCategory;
};

// screens/options: the editor of the highlight-colour palette.
struct OptionServices {
    // True when the user saved the palette (OK).
    std::function<bool(QWidget* owner)> editHighlightColors;
};

// The desktop's pickers (no feature's; the program's own when empty).
struct DesktopServices {
    // A one-line input box with the title; text holds the initial text and,
    // on true, what the user typed. masked: a password input.
    std::function<bool(QWidget* owner, const QString& title, bool masked, QString& text)> askText;
    // The font chooser: name and size (tenths of a point) in and out.
    std::function<bool(QWidget* owner, QString& fontName, int& fontSize)> chooseFont;
    // Whether the Ctrl key is down.
    std::function<bool()> ctrlDown;
};

// The mobile-entry service (the program's own when empty: the qpx client,
// run off the window's thread behind a wait the user can cancel). False
// with a text for the user in error.
struct MobileServices {
    // Registers a new key for a co-user.
    std::function<bool(const QString& key, const QString& name, const QString& email, QString& error)> createUser;
    // Whether a key is registered, with the last entry index it holds.
    std::function<bool(const QString& key, QString& error, int& lastIndex)> validateUser;
};

struct ServiceTable {
    EntryServices entry;
    ExpensesServices expenses;
    TransListServices transList;
    CategoryServices categories;
    OptionServices options;
    DesktopServices desktop;
    MobileServices mobile;
};

// The table of the current registry (ScreenRegistry::MakeCurrent); an empty
// one when there is none.
const ServiceTable& Services();

// ---- the calls the features make -------------------------------------------
bool RunTransferEntry(QWidget* owner, TransferEntryRequest& request);
bool RunScheduledTemplate(QWidget* owner, ScheduledTemplateRequest& request);
bool RunOutgoings(QWidget* owner, int year, int month, int day);
bool RunOutgoingsOnImport(QWidget* owner, CExcelImportData& rows);
bool RunTransDetail(QWidget* owner, const TransDetailRequest& request);
// The list reloads after it, whatever happened there.
void RunBalanceTracker(QWidget* owner, int account);
bool PickCategory(QWidget* owner, int kind, PickedCategory& picked);
bool EditHighlightColors(QWidget* owner);

bool AskText(QWidget* owner, const QString& title, bool masked, QString& text);
bool ChooseFont(QWidget* owner, QString& fontName, int& fontSize);
bool IsCtrlDown();
bool MobileCreateUser(const QString& key, const QString& name, const QString& email, QString& error);
bool MobileValidateUser(const QString& key, QString& error, int& lastIndex);
// Whether the user cancelled the last of those two calls (it then returned
// false and nothing more is to be said).
bool MobileCallCancelled();

} // namespace sorami::screens
