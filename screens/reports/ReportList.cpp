#include "screens/reports/ReportList.h"

#include "DB/ReportGrid.h"
#include "controls/DbListCtrl.h"

#include <QHeaderView>

#include <algorithm>
#include <iterator>

namespace sorami::reports {

void ShowReportGrid(ReportGrid& grid, CDbListCtrl* list)
{
    list->DeleteAllItems();
    for (int c = list->GetColumnCount() - 1; c >= 0; --c)
        list->DeleteColumn(c);
    const int columns = grid.ColumnCount();
    for (int c = 0; c < columns; ++c) {
        const ReportColumn& col = grid.columns[c];
        list->InsertColumn(c, ListColumn{col.header, col.width, col.rightAligned ? LVCFMT_RIGHT : LVCFMT_LEFT, col.kind});
        if (col.money)
            list->SetMoneyColumn(c);
    }

    // The report's rows become the list's rows as they are.
    CListModel* model = list->listModel();
    std::vector<ListRow>& rows = model->rows();
    for (ListRow& r : grid.rows)
        if (r.cells.size() > columns)
            r.cells.resize(columns);
    if (rows.empty())
        rows = std::move(grid.rows);
    else
        std::move(grid.rows.begin(), grid.rows.end(), std::back_inserter(rows));
    grid.Clear();
    rows.shrink_to_fit(); // a long report holds no room for rows it will never have
    model->flush();

    // A column too narrow for its caption or for the texts of the first rows
    // is widened to them (the widths are the reports' own, made for another
    // font); a column is never made narrower.
    // (Only the longest text of a column is measured.)
    const QFontMetrics fm = list->fontMetrics();
    const int rowsLooked = std::min(int(rows.size()), 200);
    for (int c = 0; c < columns; ++c) {
        QString longest;
        for (int r = 0; r < rowsLooked; ++r) {
            if (c >= rows[size_t(r)].cells.size())
                continue;
            const QString text = rows[size_t(r)].cells[c];
            if (text.size() > longest.size())
                longest = text;
        }
        int needed = list->horizontalHeader()->fontMetrics().horizontalAdvance(list->GetColumnTitle(c));
        if (!longest.isEmpty())
            needed = std::max(needed, fm.horizontalAdvance(longest));
        needed += 12; // the cell's margins
        if (list->GetColumnWidth(c) < needed)
            list->SetColumnWidth(c, needed);
    }
}

} // namespace sorami::reports
