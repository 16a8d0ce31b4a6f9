/*
 * Turns a list into plain columns and rows that can be read without the list. FromList walks the
 * header from left to right and keeps the list's own index in each column's source; text and value
 * go through that source, because a row's cells stay in the list's order. addColumn and addRow
 * build the same structure by hand.
 */
#include "controls/ListSnapshot.h"

#include "controls/ListCtrl.h"

#include <QHeaderView>

ListSnapshot ListSnapshot::FromList(const CListCtrl* list)
{
    ListSnapshot s;
    if (!list)
        return s;
    const CListModel* model = list->listModel();
    const QHeaderView* header = list->horizontalHeader();
    const int n = list->GetColumnCount();
    s.m_columns.reserve(n);
    for (int visual = 0; visual < n; ++visual) {
        // With three columns and the last one dragged to the front, visual 0 gives logical 2, so
        // the first column here reads cell 2 of each row.
        int logical = header ? header->logicalIndex(visual) : visual;
        if (logical < 0 || logical >= n)
            logical = visual;
        Column c;
        c.caption = list->GetColumnTitle(logical);
        c.width = header && header->isSectionHidden(logical) ? 0 : list->GetColumnWidth(logical);
        c.format = list->GetColumnFormat(logical);
        c.source = logical;
        c.kind = list->GetColumnKind(logical);
        c.whole = list->IsColumnWhole(logical);
        s.m_columns.append(c);
    }
    const std::vector<ListRow>& rows = model->rows();
    s.m_rows.reserve(rows.size());
    for (const ListRow& r : rows)
        s.m_rows.push_back(Row{r.cells, r.data});
    return s;
}

QString ListSnapshot::text(int row, int col) const
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        return QString();
    const int source = m_columns[col].source;
    return source >= 0 ? m_rows[size_t(row)].cells[source] : QString();
}

// On false the caller's value is left as it was.
bool ListSnapshot::value(int row, int col, double& value) const
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        return false;
    const int source = m_columns[col].source;
    if (source < 0 || !m_rows[size_t(row)].cells.hasValue(source))
        return false;
    value = m_rows[size_t(row)].cells.number(source);
    return true;
}

qintptr ListSnapshot::itemData(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows[size_t(row)].data : 0;
}

void ListSnapshot::addColumn(const QString& caption, int width, int format, CellKind kind, bool whole)
{
    // The size is read before the append, so the first column gets source 0: cells given to addRow
    // must follow the order of the addColumn calls.
    m_columns.append(Column{caption, width, format, int(m_columns.size()), kind, whole});
}

void ListSnapshot::addRow(const ListCells& cells, qintptr data)
{
    m_rows.push_back(Row{cells, data});
}
