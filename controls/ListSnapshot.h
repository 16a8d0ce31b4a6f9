#pragma once
// ListSnapshot: what a report list shows, taken at one moment, for printing
// and export. Columns come in their on-screen order (a column the user
// dragged elsewhere comes where it stands; a hidden column has width 0),
// each with its caption, width in pixels, format (LVCFMT_*) and kind (what
// its cells hold); every row keeps its cells (texts and values) and its item
// data (-1 marks a sums or separator row,
// which is an ordinary row here).
//
// Taking a snapshot is cheap: the rows share their texts with the list
// (no text is copied), so even a list of 100,000 rows is taken in a few
// milliseconds, and later changes of the list do not reach the snapshot.

#include "core/ListCells.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <vector>

class CListCtrl;

class ListSnapshot {
public:
    struct Column {
        QString caption;
        int width = 0;    // pixels on screen
        int format = 0;   // LVCFMT_LEFT, LVCFMT_RIGHT or LVCFMT_CENTER
        int source = 0;   // the list's own column index
        CellKind kind = CellKind::Text;
        bool whole = false; // its texts print whole (CListCtrl::SetColumnWhole)
    };
    struct Row {
        ListCells cells; // by the list's own column index
        qintptr data = 0;
    };

    ListSnapshot() = default;
    // Everything the list holds (also rows not yet shown by its view).
    static ListSnapshot FromList(const CListCtrl* list);

    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty() || m_columns.isEmpty(); }
    const Column& column(int col) const { return m_columns[col]; }
    const QList<Column>& columns() const { return m_columns; }
    // The text of a row in an on-screen column; empty out of range.
    QString text(int row, int col) const;
    // The same text (a value cell's display form).
    QString cell(int row, int col) const { return text(row, col); }
    // Whether the cell holds a value (then in value), not a text.
    bool value(int row, int col, double& value) const;
    qintptr itemData(int row) const;
    // A row's cells by the list's own column index (shared, not copied).
    const ListCells& cells(int row) const { return m_rows[size_t(row)].cells; }

    // For tests and for lists that are not CListCtrls.
    void addColumn(const QString& caption, int width, int format, CellKind kind = CellKind::Text, bool whole = false);
    void addRow(const ListCells& cells, qintptr data = 0);

private:
    QList<Column> m_columns;
    std::vector<Row> m_rows;
};
