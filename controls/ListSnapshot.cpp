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
        int logical = header ? header->logicalIndex(visual) : visual;
        if (logical < 0 || logical >= n)
            logical = visual;
        Column c;
        c.caption = list->GetColumnTitle(logical);
        c.width = header && header->isSectionHidden(logical) ? 0 : list->GetColumnWidth(logical);
        c.format = list->GetColumnFormat(logical);
        c.source = logical;
        s.m_columns.append(c);
    }
    const std::vector<ListRow>& rows = model->rows();
    s.m_rows.reserve(rows.size());
    for (const ListRow& r : rows)
        s.m_rows.push_back(Row{r.cells, r.data});
    return s;
}

QString ListSnapshot::text(int row, int col) const { return cell(row, col); }

const QString& ListSnapshot::cell(int row, int col) const
{
    static const QString empty;
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        return empty;
    const int source = m_columns[col].source;
    return source >= 0 ? m_rows[size_t(row)].cells[source] : empty;
}

qintptr ListSnapshot::itemData(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows[size_t(row)].data : 0;
}

void ListSnapshot::addColumn(const QString& caption, int width, int format)
{
    m_columns.append(Column{caption, width, format, int(m_columns.size())});
}

void ListSnapshot::addRow(const QList<QString>& cells, qintptr data)
{
    m_rows.push_back(Row{cells, data});
}
