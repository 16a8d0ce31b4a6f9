#pragma once
// CListCtrl: the report-style list the list screens are built on, as a
// model/view pair (one QAbstractTableModel that keeps plain rows, one
// QTableView). The operations follow the platform list view the screens
// were designed for: columns with a caption, a format and a width; rows
// addressed by index with one text per column and one item data value;
// check boxes; selection. Appending rows is cheap: rows added at the end
// reach the view in one batch when the event loop runs (or at once when
// any view-facing operation is called), so filling 200,000 rows costs no
// per-row view work.

#include "core/ListCells.h"
#include "controls/WinColor.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>
#include <QTableView>
#include <optional>
#include <vector>

class CListCtrl;

// Column formats.
enum { LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2 };

// A list column as a list declares it: its caption, width in pixels,
// alignment (LVCFMT_*) and what its cells hold. The kind decides how the
// list sorts the column (amounts and counts by value, dates by day), and
// print and export take it from the list: amounts, counts and dates print
// whole and go into a workbook as numbers and dates.
struct ListColumn {
    QString title;
    int width = 100;
    int format = LVCFMT_LEFT;
    CellKind kind = CellKind::Text;
};

class CListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CListModel(CListCtrl* owner);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Rows and columns as the list keeps them (also rows not yet shown).
    int count() const { return int(m_rows.size()); }
    std::vector<ListRow>& rows() { return m_rows; }
    const std::vector<ListRow>& rows() const { return m_rows; }
    int insertRow(int at, const QString& text);
    bool removeRowAt(int row);
    void clearRows();
    // Sets a cell to a text, kept as a text in a column of any kind (a value
    // is set as a value: setValue, setCells).
    bool setText(int row, int col, const QString& text);
    // Sets a cell to a value of its column's kind.
    bool setValue(int row, int col, double value);
    // Sets a row's cells at once, texts and values as they are.
    bool setCells(int row, ListCells cells);
    QString text(int row, int col) const;
    void cellChanged(int row, int col);
    void rowChanged(int row);

    struct Column {
        QString title;
        int format = LVCFMT_LEFT;
        CellKind kind = CellKind::Text;
        bool whole = false; // see CListCtrl::SetColumnWhole
    };
    QList<Column>& columns() { return m_columns; }
    const QList<Column>& columns() const { return m_columns; }
    CellKind kind(int col) const { return col >= 0 && col < m_columns.size() ? m_columns[col].kind : CellKind::Text; }
    int insertColumn(int at, const QString& title, int format, CellKind kind = CellKind::Text);
    bool removeColumn(int col);
    void setColumnTitle(int col, const QString& title);

    bool checkBoxes() const { return m_checkBoxes; }
    void setCheckBoxes(bool on);

    // The columns that name a row (see CListCtrl::SetRowNameColumns).
    void setRowNameColumns(int first, int count);

    // Rows appended since the view last heard of them are announced now.
    void flush();
    // Moves the rows into the order given (order[i] = old index of new row i).
    void permute(const std::vector<int>& order);

private:
    void scheduleFlush();

    CListCtrl* m_owner;
    std::vector<ListRow> m_rows;
    QList<Column> m_columns;
    int m_shown = 0;            // rows the view knows about
    bool m_flushQueued = false;
    bool m_checkBoxes = false;
    int m_rowNameFirst = 0, m_rowNameCount = 0;
};

class CListCtrl : public QTableView {
    Q_OBJECT
public:
    explicit CListCtrl(QWidget* parent = nullptr);
    ~CListCtrl() override;

    CListModel* listModel() const { return m_model; }

    // Columns
    int InsertColumn(int col, const QString& title, int format = LVCFMT_LEFT, int width = 100);
    int InsertColumn(int col, const ListColumn& column);
    // Replaces every column by the declared ones (the rows go with them).
    void SetColumns(const QList<ListColumn>& columns);
    CellKind GetColumnKind(int col) const;
    bool DeleteColumn(int col);
    int GetColumnCount() const;          // the header's item count
    int GetColumnWidth(int col) const;
    void SetColumnWidth(int col, int width);
    QString GetColumnTitle(int col) const;
    void SetColumnTitle(int col, const QString& title);
    int GetColumnFormat(int col) const;
    // A column of marks that tell rows apart (a transaction's kind, its
    // note "고정지출(카드)"): on paper its texts print whole, never cut, as
    // amounts and dates do.
    void SetColumnWhole(int col, bool whole);
    bool IsColumnWhole(int col) const;

    // Rows
    int GetItemCount() const;
    int InsertItem(int row, const QString& text);
    int InsertItem(int row, const QString& text, qintptr data);
    // A text cell, in a column of any kind: a text that looks like a number
    // or a date stays a text (it sorts after the values of a value column).
    bool SetItemText(int row, int col, const QString& text);
    // The text a cell shows (a value in its kind's display form).
    QString GetItemText(int row, int col) const;
    // A cell as a value of its column's kind (an amount, a date's Julian day,
    // a count); GetItemValue is false for a text cell.
    bool SetItemValue(int row, int col, double value);
    bool GetItemValue(int row, int col, double& value) const;
    // Sets the row's cells as the data layer hands them (texts and values).
    bool SetItemCells(int row, const ListCells& cells);
    // The row's cells, texts and values as they are held (empty past the rows).
    ListCells GetItemCells(int row) const;
    bool SetItemData(int row, qintptr data);
    qintptr GetItemData(int row) const;
    bool DeleteItem(int row);
    bool DeleteAllItems();     // rows only (see CDbListCtrl::DeleteAllItems)

    // The columns that name a row (first to first + count - 1): the row's
    // header, when shown, holds the last of their texts that is not empty
    // (a year report keeps its names in view so while its months scroll);
    // count 0: the row's number.
    void SetRowNameColumns(int first, int count);

    // Check boxes in column 0
    void SetCheckBoxes(bool on);
    bool HasCheckBoxes() const;
    bool GetCheck(int row) const;
    void SetCheck(int row, bool checked);

    // Selection
    void SetSingleSelection(bool single);
    int GetSelectedCount() const;
    QList<int> GetSelectedRows() const;    // ascending
    bool IsItemSelected(int row) const;
    void SetItemSelected(int row, bool selected);
    void SelectRow(int row, bool focus);   // selects and focuses one row
    int GetSelectionMark() const;          // the focused row, -1 for none
    void ClearSelection();

    // Geometry
    bool EnsureVisible(int row, bool partialOK = true);
    QRect GetSubItemRect(int row, int col) const;   // viewport coordinates
    int HitTestRow(const QPoint& viewportPos) const;
    void SetGridLines(bool on) { setShowGrid(on); }

    // Background of a cell; the base paints none.
    virtual std::optional<QColor> CellBackground(int row, int col) const;

    // How many cell texts the list has laid out to paint them since it was
    // made. A text painted again while it is among the last pages shown is
    // not laid out again: a repaint, a scroll back or a reload of the same
    // rows adds nothing.
    int CellTextsLaidOut() const;

Q_SIGNALS:
    void itemCheckChanged(int row, bool checked);

protected:
    void changeEvent(QEvent* event) override;
    // The cells as the view paints them, then the grid lines as filled
    // rectangles (see the constructor).
    void paintEvent(QPaintEvent* event) override;
    void flushRows() const { m_model->flush(); }
    CListModel* m_model;
};
