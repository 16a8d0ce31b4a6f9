#pragma once
// "상세 보기": the transactions of one category (a high category with all
// its low ones, or one low category), or the uncategorised transactions of
// one type, over a period, with the sums of their withdrawals and deposits.
// The user modifies and deletes them here; the caller reads afterwards
// whether anything changed, however the dialog was closed.

#include "DB/DataChange.h"
#include "DB/LedgerCodes.h"
#include "DB/TransferDao.h"
#include "controls/ResizingDialog.h"

class CDbListCtrl;
class QCheckBox;
class QLabel;

namespace sorami::screens {

// The controls of the transaction detail dialog.
enum class TransDetailId : int {
    List = 1027,
    TickAll = 1143,
    Delete = 1067,
    Modify = 1071,
    Sums = 1140,
    Ok = CDialog::IDOK,
};

class CDlgTransDetail : public CResizingDialog {
    Q_OBJECT
public:
    enum { IDD = 155 };
    CDlgTransDetail(int startYear, int startMonth, int startDay, int endYear, int endMonth, int endDay,
                    bool high, int key, QWidget* parent = nullptr);
    // The uncategorised transactions of a type (DB/ItemFiling.h) instead.
    struct Uncategorised {
        int type;
    };
    CDlgTransDetail(int startYear, int startMonth, int startDay, int endYear, int endMonth, int endDay,
                    Uncategorised of, QWidget* parent = nullptr);

    // Set once a transaction was modified or deleted here.
    bool Changed() const { return m_bChanged; }
    CDbListCtrl* List() const { return m_list; }

    // "수 정" (and a double click): the first selected row in the entry dialog.
    void OnModify();
    // "삭 제": the ticked rows, or the selected one when none is ticked.
    void OnDelete();
    // "출금합계: %s, 입금합계: %s" over every row.
    void UpdateSums();

protected:
    bool OnInitDialog() override;

private:
    CDlgTransDetail(int startYear, int startMonth, int startDay, int endYear, int endMonth, int endDay,
                    TransListFilter filter, int key, QWidget* parent);
    void Load();
    void ShowRecord(int row, const TransListRow& record);
    // The notices of the ledger's changes: a row edited shows as saved (even
    // when it left the category or the period), a row deleted goes, a new
    // one of the category and period comes in its place by date; a change
    // the list cannot place reloads it.
    void OnDataChanges(const DataChanges& changes);
    void DeleteSelectedRow();
    void DeleteTickedRows(int ticked);

    bool m_bChanged = false;
    int m_startYear, m_startMonth, m_startDay;
    int m_endYear, m_endMonth, m_endDay;
    TransListFilter m_filter; // one high or low category, or the uncategorised rows
    int m_key;    // its key, or the type of the uncategorised rows
    CDbListCtrl* m_list = nullptr;
    QCheckBox* m_tickAll = nullptr;
    QLabel* m_sums = nullptr;
    DataChangeSubscription m_changes;
};

} // namespace sorami::screens
