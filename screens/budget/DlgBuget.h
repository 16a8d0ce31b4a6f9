#pragma once
// The budget and settlement panel (panel 7): the monthly budget table of
// one accounting month, with the month's budgets typed into the budget
// column and a memo for the month. Edits are kept on screen until they are
// saved: by "예산/메모  일괄 저장", by leaving the month with a month button,
// when the panel is hidden (another panel, logout, closing the program) and
// before a reload rebuilds the table. A save the ledger refuses keeps
// everything on screen as typed, still marked as changed.
//
// The panel follows the ledger's change notices itself: a write of a
// transaction, a category or a month's budgets rewrites the rows whose
// figures changed, in place (what was typed and not yet saved stays).

#include "DB/BudgetDao.h"
#include "DB/DataChange.h"
#include "screens/budget/MyListCtrl.h"
#include "controls/ResizingDialog.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace sorami::screens {

// The budget grid: the computed total rows on a grey-beige ground, the
// budget column light yellow, everything else white.
class CBudgetListCtrl : public CMyListCtrl {
    Q_OBJECT
public:
    using CMyListCtrl::CMyListCtrl;
    std::optional<QColor> CellBackground(int row, int col) const override;
};

// The controls of the budget window.
enum class BugetId : int {
    StartDate = 1082,
    EndDate = 1028,
    PrevMonth = 1078,
    NextMonth = 1079,
    ThisMonth = 1080,
    CopyLastMonth = 1092,
    Print = 1090,
    Export = 1091,
    List = 1027,
    Memo = 1093,
    SaveAll = 1067,
};

class CDlgBuget : public CResizingDialog {
    Q_OBJECT
public:
    enum { IDD = 160 };
    explicit CDlgBuget(QWidget* parent = nullptr);
    // The panel follows the notices (OnDataChanges): the shell need not
    // reload it after a dialog's writes.
    static constexpr bool kFollowsDataChanges = true;

    // Rebuilds the table of the month in the start date (what the panel host calls on
    // a reload and on a later show). Unsaved edits are saved first; when
    // that fails the table stays as it is.
    Q_INVOKABLE void Refresh();
    // Saves the shown month; true when the ledger took everything.
    bool SaveMonth();
    // "예산/메모  일괄 저장": save, then rebuild from the ledger. False
    // (nothing rebuilt) when the save failed.
    bool OnSaveAll();
    // OnSaveAll when something was edited; true when nothing is left unsaved.
    bool SaveIfModified();

    void OnPrevMonth();
    void OnNextMonth();
    void OnThisMonth();
    void OnPrint();
    // The main window's File/Print: the list at once.
    void OnFilePrint();
    void OnExport();
    void OnCopyLastMonth();

    bool IsModified() const { return m_modified; }
    sorami::screens::CBudgetListCtrl* List() const { return m_list; }
    const QHash<int, int>& RowMap() const { return m_rows; }
    // The periods of the month shown (as the last build read them).
    const BudgetPeriods& Periods() const { return m_periods; }

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    void OnMemoChanged();
    void OnCellEdited();
    // Writes an open cell edit and marks the month changed when the budget
    // column no longer matches what the last build or save left.
    void CommitEdits();
    QStringList BudgetTexts() const;
    // The periods of the start .. end dates; false when the start holds no date.
    bool ReadPeriods(BudgetPeriods& out) const;
    void SetHeaderTitles();
    void Rebuild();
    // Saves before the month changes; false: stay (the save failed).
    bool LeaveMonth();
    void OnDataChanges(const DataChanges& changes);
    // Writes the month's figures as the ledger now has them over the rows
    // shown, in place.
    void UpdateFigures();

    QLineEdit* m_start;
    QLineEdit* m_end;
    QPlainTextEdit* m_memo;
    sorami::screens::CBudgetListCtrl* m_list;
    QHash<int, int> m_rows;
    BudgetPeriods m_periods{};
    QStringList m_baseline; // column 4 as the last build or save left it
    bool m_modified = false;
    bool m_loading = false;
    bool m_saving = false; // the panel's own save is under way
    DataChangeSubscription m_changes;
};

} // namespace sorami::screens
