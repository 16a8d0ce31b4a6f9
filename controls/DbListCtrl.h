#pragma once
// CDbListCtrl: the report list behind every list screen. On top of
// CListCtrl it sorts by a click on a column header (a sort type per column),
// paints cell, column and row background colours and a tint for ticked
// rows, and remembers its column widths in Sorami.ini, section "Column",
// under the list's name.
//
// A column sorts by its kind (CListCtrl::InsertColumn with a ListColumn):
// amounts as SORT_MONEY, dates as SORT_DATE, counts as SORT_INT, shares as
// SORT_FLOAT, texts as SORT_TEXT, unless SetSortType gave it another type.
// Under a value type (money, date, int, float) cells that hold values sort
// by their values; text cells come after them, in text order (a text is
// never read as a number or a date, whatever it looks like), and empty cells
// last, in both directions. Under a text type every cell sorts by the text
// it shows.
//
// A sums row (item data -1) stays at the bottom, and colours, check marks
// and the selection travel with their rows. Rows that compare equal keep
// their order.

#include "controls/ListCtrl.h"

#include <QHash>
#include <QTimer>

class CDbListCtrl : public CListCtrl {
    Q_OBJECT
public:
    enum { MAX_SORT_COLUMNS = 20 };
    // Sort type codes.
    enum { SORT_NONE = 0, SORT_INT = 1, SORT_FLOAT = 2, SORT_TEXT = 3, SORT_TEXT_NOCASE = 4, SORT_DATE = 5,
           SORT_MONEY = 6 };

    explicit CDbListCtrl(QWidget* parent = nullptr);
    ~CDbListCtrl() override;

    void EnableSort(bool on) { m_bSortEnabled = on; }
    bool IsSortEnabled() const { return m_bSortEnabled; }
    void SetSortType(int column, int type);
    // The type set for the column, else the one its kind sorts by.
    int GetSortType(int column) const;
    void SetMoneyColumn(int column) { SetSortType(column, SORT_MONEY); }
    void DisableSortColumn(int column) { SetSortType(column, SORT_NONE); }
    void ClearSortMark();
    int GetSortColumn() const { return m_nSortColumn; }
    bool IsAscending(int column) const;
    // What a header click does (also callable directly).
    void OnColumnClick(int column);
    void SortByColumn(int column);
    // Sorts again by the column the user last sorted by (if any), so that
    // rows added or changed since take their places in that order; rows
    // already in place do not move.
    void KeepSorted();

    void SetCheckTint(bool on);

    // Background colours; keys "col,row", "col,*" and "*,row".
    void SetCellColor(int row, int column, COLORREF colour);
    bool GetCellColor(int row, int column, COLORREF& colour) const;
    void SetColumnColor(int column, COLORREF colour);
    void SetRowColor(int row, COLORREF colour);
    bool RemoveRowColor(int row);
    void SetColorByKey(const QString& key, COLORREF colour);
    bool FindColor(const QString& key, COLORREF& colour) const;
    bool FindRowColor(int row, COLORREF& colour) const;
    bool FindColumnColor(int column, COLORREF& colour) const;
    void ClearColors();
    // Empties the colours, then deletes every row. (CListCtrl::DeleteAllItems
    // deletes the rows only.)
    bool DeleteAllItems();

    // Loads (true) or saves (false) the column widths; a non-empty name is
    // kept for later saves.
    void PersistColumnWidths(bool load, const QString& name = QString());
    QString GetListName() const { return m_strListName; }

    std::optional<QColor> CellBackground(int row, int col) const override;

    static constexpr COLORREF kCheckTint = 0xE6E6C8;

Q_SIGNALS:
    // Sent around every header sort (the list's parent is told before the
    // rows move and after they have moved).
    void beforeSort(CDbListCtrl* list);
    void afterSort(CDbListCtrl* list);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void UpdateSortMarks();
    void OnTimer();
    bool FilterPress(QMouseEvent* event);

    int m_nSortType[MAX_SORT_COLUMNS];
    bool m_sortTypeSet[MAX_SORT_COLUMNS];
    bool m_bAscending[MAX_SORT_COLUMNS];
    int m_nSortColumn = -1;
    bool m_bSortEnabled = true;
    bool m_bTintChecked = false;
    bool m_bNamed = false;
    QString m_strListName;
    QHash<int, COLORREF> m_columnColors;
    QHash<QString, COLORREF> m_otherColors;
    QTimer m_saveTimer;          // timer 50
    bool m_headerPressed = false;
    bool m_userResized = false;
    bool m_unsavedWidths = false;
    bool m_loadingWidths = false;
};

// Sorts a list by one column: every row's cell of that column is read once,
// the rows are ordered by the sort type, and every row keeps its item data.
class CListCtrlSortClass {
public:
    CListCtrlSortClass(CListCtrl* list, int column);
    virtual ~CListCtrlSortClass();
    void Sort(bool ascending, int type);

private:
    CListCtrl* m_pList;
    int m_column;
};

// Free functions on any list. The sums row is the row whose item data is -1;
// it adds up the values of the amount, count and share cells of each column
// from firstColumn on (a text or a date adds nothing).
void AddSumRow(CListCtrl* list, int firstColumn);
void RemoveSumRow(CListCtrl* list);
bool DeleteEmptyRows(CListCtrl* list, int firstColumn, bool testOnly);
void DeleteSelectedRows(CListCtrl* list, int firstColumn);
bool HasMultipleSelection(CListCtrl* list);
