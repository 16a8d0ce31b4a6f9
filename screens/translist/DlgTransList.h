#pragma once
// The transaction list panel: the transactions of a period, narrowed by a
// filter, in a sortable list with a totals grid above it, optional sum rows
// at its end and the sums of the ticked rows; and what its buttons and row
// menus do to transactions (add, modify, delete one or the ticked ones,
// re-categorise, copy as today's, convert to a transfer, colours).

#include "DB/DataChange.h"
#include "DB/TransferDao.h"
#include "controls/ResizingDialog.h"
#include "controls/WinColor.h"
#include "core/ListCells.h"
#include "core/Utility.h"

#include <QMap>

#include <optional>
#include <vector>

class CDbListCtrl;
class CListCtrl;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace sorami::screens {

// The controls of the transaction list window.
enum class TransListId : int {
    StartDate = 1082,
    EndDate = 1028,
    PickStart = 1072,
    PickEnd = 1073,
    AddExpense = 1070,
    SeveralExpenses = 1075,
    AddIncome = 1067,
    AddTransfer = 1068,
    Modify = 1071,
    Delete = 1074,
    ExtendBack = 1086,
    PrevMonth = 1078,
    ThisMonth = 1080,
    NextMonth = 1079,
    ExtendForward = 1089,
    Memo = 1088,
    SearchMemo = 1087,
    Print = 1090,
    Export = 1091,
    AppendSum = 1092,
    Kinds = 1081,
    Accounts = 1083,
    HighItems = 1084,
    LowItems = 1093,
    Properties = 1085,
    Grid = 1029,
    TickAll = 1144,
    ChangeTicked = 1139,
    List = 1027,
};

class CDlgTransList : public CResizingDialog {
    Q_OBJECT
public:
    enum { IDD = 146 };
    explicit CDlgTransList(QWidget* parent = nullptr);
    ~CDlgTransList() override;

    // The list follows the data layer's change notices itself (see
    // OnDataChanges): the shell need not reload it after a dialog's writes.
    static constexpr bool kFollowsDataChanges = true;

    // Reloads the list for the period and filter shown. userAsked: the user
    // started the load, so a period that is no date is told.
    Q_INVOKABLE void Refresh() { Refresh(false); }
    void Refresh(bool userAsked);
    // Loads the list and writes the totals; true when the query succeeded.
    bool LoadList(const sorami::_tagDateRange& period, int filter, const QString& text, int key);
    // Both edits as dates; false when either is no date (told when tell is
    // set) or the end is before the start (always told).
    bool ReadPeriod(sorami::_tagDateRange& period, bool tell);
    void ClearTotals();
    void UpdateTickedSums(bool skipScan);
    QString GetPrintTitle();

    // The main window's File/Print: the list at once.
    void OnFilePrint();

    // Actions (also run by the buttons and menus).
    void AddTransactions(int type);
    void OnModify();
    void OnDelete();
    void DeleteSelectedRow();
    void OnSeveralExpenses();
    void OnChangeTickedCategory();
    // The right click on a list row, on the given column.
    void OnListRightClick(int column);
    void OnMemoSearch();
    void OnTickAll(bool on);

    CDbListCtrl* List() const { return m_list; }
    CDbListCtrl* Grid() const { return m_grid; }
    bool TotalsStale() const { return m_totalsStale; }
    const QMap<int, COLORREF>& RowColors() const { return m_rowColors; }

    // The screen height the small-screen layout looks at (tests set it; 0:
    // the real screen's).
    static void SetScreenHeightForTesting(int height);

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void SetupAnchors() override;
    void showEvent(QShowEvent* event) override;

private:
    void OnFilterKindChanged();
    void OnHighChosen();
    void OnLowChosen();
    void OnAppendSumClicked();
    void OnPrint();
    void OnExport();
    void AfterSort();
    void RefillAccounts();
    void SetGrid(int row, int col, const QString& text);
    // A sum row's cells: its name, amount and the amount's note.
    static ListCells SumRowCells(const QString& label, std::optional<double> amount, const QString& extra = QString());
    // Writes the totals into the grid and the sum rows (as many as the
    // setting and the totals ask for) over the ones shown.
    void ShowTotals(const TransListTotals& totals);
    void ShowSumRows(const std::vector<ListCells>& sums);
    // Each sums row's name runs on over the empty sub-category cell beside
    // it (while the two columns stand side by side), so that names longer
    // than their column ("전체지출-고정-저축/투자") show whole.
    void SpanSumNames();
    // Ticked transaction rows, bottom to top; expensesOnly: column 0 "지출".
    QList<int> TickedRows(bool expensesOnly) const;
    void RunRowCommand(int command, int row, const _tagTransfer& t);
    // The notices of the ledger's changes: transactions written are shown,
    // moved or taken away row by row; a change the list cannot place (many
    // rows at once, renamed accounts, categories or co-users, the way
    // amounts are shown) reloads it once.
    void OnDataChanges(const DataChanges& changes);
    // Shows the stored transaction where the loaded list has it: in its row,
    // moved to its place, inserted or removed. False when it could not be read.
    bool ApplyRowChange(int key);
    // Writes a record into a row: its cells and its highlight colour.
    void ShowRecord(int row, const TransListRow& record);
    // Selects and shows the transaction's row, when the list has one.
    void SelectKey(int key);
    // Loads the list again as it was last loaded.
    void Reload();

    CDbListCtrl* m_list;
    QListWidget* m_kind;
    QListWidget* m_accounts;
    QListWidget* m_high;
    QListWidget* m_low;
    CDbListCtrl* m_grid;
    QListWidget* m_props;
    QMap<int, COLORREF> m_rowColors;
    bool m_totalsStale = false;
    // What the list was last loaded with (LoadList's arguments).
    struct Loaded {
        sorami::_tagDateRange period;
        int filter = 0;
        QString text;
        int key = -1;
        bool valid = false;
    } m_loaded;
    bool m_reloadWhenShown = false;
    DataChangeSubscription m_changes;

    QLineEdit* m_start;
    QLineEdit* m_end;
    QLineEdit* m_memo;
    QCheckBox* m_appendSum;
    QCheckBox* m_tickAll;
    QPushButton* m_changeTicked;
};

} // namespace sorami::screens
