#pragma once
// CDlgAutoTrans: the one screen of the t_auto rows, in three uses chosen by
// two flags:
//   - the scheduled list (neither flag): add and edit rows (CDlgAutoManager),
//     delete, reorder, and enter the selected row today;
//   - the installment history (installments): delete and reorder the
//     running installment rows;
//   - the due entry (due): every due row with a check box; a row's template
//     can be changed for this one entry; the ticked rows are entered in one
//     batch, each all or nothing, so a row that fails keeps its schedule.
// Amounts of 1 (and 0) ask for the real amount: they are judged by value.
//
// The list shows the data layer's rows (AutoColumns) and follows the change
// notices of the scheduled rows by key: a row added, rewritten or deleted
// (here or in a dialog above) is inserted, rewritten or removed alone.

#include "DB/AutoDao.h"
#include "DB/DataChange.h"
#include "controls/ResizingDialog.h"

#include <QHash>
#include <QString>
#include <QStringList>

class CDbListCtrl;
class QPushButton;

namespace sorami::screens::schedules {

// The controls of the schedule list.
enum class AutoTransId : int {
    List = 1027,
    Add = 1067,
    Edit = 1071,
    Delete = 1069,
    EnterAll = 1068,
    Up = 1115,
    Down = 1116,
    Close = CDialog::IDCANCEL,
};

class CDlgAutoTrans : public CResizingDialog {
    Q_OBJECT
public:
    CDlgAutoTrans(bool due, bool instalments, QWidget* parent = nullptr);

    CDbListCtrl* list() const { return m_list; }
    // The template of each list row (as listed, or as changed for this entry).
    QStringList RowTemplates() const;

    void OnAdd();
    void OnEdit();
    void OnListDblClk();
    void OnDelete();
    void OnMoveUp() { Move(true); }
    void OnMoveDown() { Move(false); }
    void OnEnterTransactions();
    void EnterSelectedToday();
    void EnterDueTransactions();

protected:
    bool OnInitDialog() override;
    void OnOK() override {} // Enter never closes the list

private:
    void FillList();
    void FitCycleColumn();
    void Move(bool up);
    // Selects the row and says that its template's amount breaks the amount rule.
    void RefuseAmount(int row);
    // The template a row enters with.
    QString TemplateOf(int row) const;

    void OnDataChanges(const DataChanges& changes);
    // Shows the key's row as the data layer now has it (inserted, rewritten
    // in place or moved to its place, or removed); false when it cannot be read.
    bool ApplyRowChange(int key);
    // The row the record goes before in the list's order.
    int InsertRowFor(const AutoListRow& record) const;
    bool RowInPlace(int row, const AutoListRow& record) const;

    bool m_bDue;
    bool m_bInstalments;
    CDbListCtrl* m_list;
    // The rows shown, by key, and the templates changed for this entry.
    QHash<int, AutoListRow> m_records;
    QHash<int, QString> m_editedTemplates;
    // Set while the list stores its own new order (the list shows it already).
    bool m_writingOrder = false;
    DataChangeSubscription m_changes;
    QPushButton* m_btnAdd;
    QPushButton* m_btnEdit;
    QPushButton* m_btnDelete;
    QPushButton* m_btnEnter;
    QPushButton* m_btnUp;
    QPushButton* m_btnDown;
};

} // namespace sorami::screens::schedules
