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
    bool setText(int row, int col, const QString& text);
    QString text(int row, int col) const;
    void cellChanged(int row, int col);
    void rowChanged(int row);

    struct Column {
        QString title;
        int format = LVCFMT_LEFT;
    };
    QList<Column>& columns() { return m_columns; }
    int insertColumn(int at, const QString& title, int format);
    bool removeColumn(int col);
    void setColumnTitle(int col, const QString& title);

    bool checkBoxes() const { return m_checkBoxes; }
    void setCheckBoxes(bool on);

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
};

class CListCtrl : public QTableView {
    Q_OBJECT
public:
    explicit CListCtrl(QWidget* parent = nullptr);
    ~CListCtrl() override;

    CListModel* listModel() const { return m_model; }

    // Columns
    int InsertColumn(int col, const QString& title, int format = LVCFMT_LEFT, int width = 100);
    bool DeleteColumn(int col);
    int GetColumnCount() const;          // the header's item count
    int GetColumnWidth(int col) const;
    void SetColumnWidth(int col, int width);
    QString GetColumnTitle(int col) const;
    void SetColumnTitle(int col, const QString& title);
    int GetColumnFormat(int col) const;

    // Rows
    int GetItemCount() const;
    int InsertItem(int row, const QString& text);
    int InsertItem(int row, const QString& text, qintptr data);
    bool SetItemText(int row, int col, const QString& text);
    QString GetItemText(int row, int col) const;
    bool SetItemData(int row, qintptr data);
    qintptr GetItemData(int row) const;
    bool DeleteItem(int row);
    bool DeleteAllItems();     // rows only (see CDbListCtrl::DeleteAllItems)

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

Q_SIGNALS:
    void itemCheckChanged(int row, bool checked);

protected:
    void changeEvent(QEvent* event) override;
    void flushRows() const { m_model->flush(); }
    CListModel* m_model;
};
