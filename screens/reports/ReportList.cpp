#include "screens/reports/ReportList.h"

#include "DB/ReportGrid.h"
#include "controls/ColumnFit.h"
#include "controls/DbListCtrl.h"

#include <QHeaderView>

#include <algorithm>
#include <iterator>
#include <numeric>

using namespace Qt::Literals::StringLiterals;

namespace sorami::reports {

namespace {

constexpr int kCellMargins = 12;

} // namespace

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
        needed += kCellMargins;
        if (list->GetColumnWidth(c) < needed)
            list->SetColumnWidth(c, needed);
    }
}

ColumnRoom MeasureColumnRoom(const CDbListCtrl* list)
{
    ColumnRoom room;
    const int columns = list->GetColumnCount();
    const QFontMetrics fm = list->fontMetrics();
    const QFontMetrics header = list->horizontalHeader()->fontMetrics();
    // A long statement's widest texts are among its first rows' kinds.
    const int rows = std::min(list->GetItemCount(), 2000);
    for (int c = 0; c < columns; ++c) {
        room.natural.push_back(list->GetColumnWidth(c));
        room.figure.push_back(list->GetColumnFormat(c) == LVCFMT_RIGHT || list->GetColumnKind(c) != CellKind::Text);
        int widest = header.horizontalAdvance(list->GetColumnTitle(c));
        for (int r = 0; r < rows; ++r)
            widest = std::max(widest, fm.horizontalAdvance(list->GetItemText(r, c)));
        room.need.push_back(widest + kCellMargins);
    }
    return room;
}

void FitColumns(CDbListCtrl* list, const ColumnRoom& room, int width)
{
    const int columns = list->GetColumnCount();
    if (columns != int(room.natural.size()))
        return;
    std::vector<int> widths = room.natural;
    long long excess = std::accumulate(widths.begin(), widths.end(), 0LL) - width;
    if (excess > 0) {
        std::vector<int> floor(widths.size());
        for (size_t c = 0; c < widths.size(); ++c)
            floor[c] = std::min(widths[c], room.need[c]);
        excess = NarrowColumns(widths, floor, excess);
        const int letters = list->fontMetrics().horizontalAdvance(u"가나다…"_s) + kCellMargins;
        for (size_t c = 0; c < widths.size(); ++c)
            floor[c] = room.figure[c] ? widths[c] : std::min(widths[c], letters);
        NarrowColumns(widths, floor, excess);
    }
    for (int c = 0; c < columns; ++c)
        if (list->GetColumnWidth(c) != widths[size_t(c)])
            list->SetColumnWidth(c, widths[size_t(c)]);
}

} // namespace sorami::reports
