#pragma once
// The two entry dialogs as the other screens reach them: the transaction
// entry dialog and the several-expenses dialog. Their screens install the
// hooks when they register; until then a call says "not available yet"
// through the shell and reports that nothing was saved. Tests install
// scripted hooks.

#include <QString>
#include <functional>

class QWidget;

namespace sorami::screens {

// One run of the transaction entry dialog.
struct TransferEntryRequest {
    int key = -1;      // the transaction to edit; -1 a new one
    int type = 1;      // 0 income, 1 expense, 2 transfer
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

void SetTransferEntryHook(TransferEntryHook hook);
void SetOutgoingsHook(OutgoingsHook hook);

bool RunTransferEntry(QWidget* owner, TransferEntryRequest& request);
bool RunOutgoings(QWidget* owner, int year, int month, int day);

} // namespace sorami::screens
