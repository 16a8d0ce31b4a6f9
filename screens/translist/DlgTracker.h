#pragma once
// "계정 잔고추적": one account's transactions of a period, newest first, with
// the balance after each. The trace runs backwards from a balance the user
// may type; by default it is the account's balance at the end of the period
// (its balance now less what the rows after the period did), so that the
// newest row shows what the account held then. Each row steps back by
// exactly what it did to the account, as the postings have it. From a row
// the user modifies, deletes, adds and colours transactions.

#include "DB/DataChange.h"
#include "controls/ResizingDialog.h"

class CDbListCtrl;
class QComboBox;
class QLineEdit;

namespace sorami::screens {

// The controls of the balance tracker.
enum class TrackerId : int {
    StartDate = 1082,
    EndDate = 1028,
    PickStart = 1072,
    PickEnd = 1073,
    ExtendBack = 1086,
    PrevMonth = 1078,
    ThisMonth = 1080,
    NextMonth = 1079,
    ExtendForward = 1089,
    Account = 1006,
    Balance = 1051,
    Track = 1067,
    Export = 1141,
    List = 1027,
};

class CDlgTracker : public CResizingDialog {
    Q_OBJECT
public:
    enum { IDD = 208 };
    // Counts one use of the tracker.
    CDlgTracker(int account, QWidget* parent = nullptr);
    ~CDlgTracker() override;

    // The trace, as button "잔고 역 추적하기" runs it (a period that is no
    // real date is said to the user).
    void OnTrack();
    // The trace again, after the period or the rows changed.
    void Retrace();

    CDbListCtrl* List() const { return m_list; }
    int Account() const { return m_account; }
    // Whether a transaction was written from here (modified, deleted,
    // added or coloured).
    bool Changed() const { return m_changed; }
    // The row menu of the first selected row (a right click in the list).
    void OnListRightClick();

protected:
    bool OnInitDialog() override;
    // Enter does nothing; Esc and the close box end the dialog.
    void OnOK() override {}

private:
    bool Trace(bool tell);
    void OnAccountChosen(int key);
    void OnPeriodButton(TrackerId id);
    void RowsChanged();
    // The notices of the ledger's changes: a row whose shown texts stay (a
    // new colour) is written in its place; any other change moves the
    // balances after it, and the ledger is traced again, once.
    void OnDataChanges(const DataChanges& changes);

    int m_account;
    bool m_balanceTyped = false;
    bool m_changed = false;
    CDbListCtrl* m_list = nullptr;
    QComboBox* m_combo = nullptr;
    QLineEdit* m_start = nullptr;
    QLineEdit* m_end = nullptr;
    QLineEdit* m_balance = nullptr;
    DataChangeSubscription m_changes;
};

// Runs the tracker modally for the account; true when a transaction was
// written there (the caller reloads its data in any case).
bool RunTracker(QWidget* owner, int account);

} // namespace sorami::screens
