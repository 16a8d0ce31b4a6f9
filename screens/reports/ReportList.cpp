#include "screens/reports/ReportList.h"

#include "DB/ReportGrid.h"
#include "controls/DbListCtrl.h"

#include <QHeaderView>

#include <algorithm>

namespace sorami::reports {

void ShowReportGrid(ReportGrid& grid, CDbListCtrl* list)
{
    list->DeleteAllItems();
    for (int c = list->GetColumnCount() - 1; c >= 0; --c)
        list->DeleteColumn(c);
    const int columns = grid.ColumnCount();
    for (int c = 0; c < columns; ++c) {
        const ReportColumn& col = grid.columns[c];
        list->InsertColumn(c, col.header, col.rightAligned ? LVCFMT_RIGHT : LVCFMT_LEFT, col.width);
        if (col.money)
            list->SetMoneyColumn(c);
    }

    CListModel* model = list->listModel();
    std::vector<ListRow>& rows = model->rows();
    rows.reserve(rows.size() + size_t(grid.RowCount()));
    for (ReportRow& r : grid.rows) {
        ListRow row;
        if (r.cells.size() > columns)
            r.cells.resize(columns);
        row.cells = std::move(r.cells);
        row.data = qintptr(r.data);
        if (r.rowColor) {
            row.hasRowColor = true;
            row.rowColor = *r.rowColor;
        }
        for (auto it = r.cellColors.constBegin(); it != r.cellColors.constEnd(); ++it)
            row.cellColors.emplace_back(it.key(), it.value());
        rows.push_back(std::move(row));
    }
    grid.Clear();
    model->flush();

    // A column too narrow for its caption or for the texts of the first rows
    // is widened to them (the widths are the reports' own, made for another
    // font); a column is never made narrower.
    // (Only the longest text of a column is measured.)
    const QFontMetrics fm = list->fontMetrics();
    const int rowsLooked = std::min(int(rows.size()), 200);
    for (int c = 0; c < columns; ++c) {
        const QString* longest = nullptr;
        for (int r = 0; r < rowsLooked; ++r) {
            const QString& text = rows[size_t(r)].cells[c];
            if (c < rows[size_t(r)].cells.size() && (!longest || text.size() > longest->size()))
                longest = &text;
        }
        int needed = list->horizontalHeader()->fontMetrics().horizontalAdvance(list->GetColumnTitle(c));
        if (longest)
            needed = std::max(needed, fm.horizontalAdvance(*longest));
        needed += 12; // the cell's margins
        if (list->GetColumnWidth(c) < needed)
            list->SetColumnWidth(c, needed);
    }
}

} // namespace sorami::reports
