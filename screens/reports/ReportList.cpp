#include "screens/reports/ReportList.h"

#include "DB/ReportGrid.h"
#include "controls/ColumnFit.h"
#include "controls/DbListCtrl.h"

#include <QHeaderView>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numeric>

using namespace Qt::Literals::StringLiterals;

namespace sorami::reports {

namespace {

constexpr int kCellMargins = 12;

// The width of the widest text of a column among the first rows. Only the
// texts that may be the widest are measured: those with nearly as many
// letters as the one with most (a Korean letter counting twice: it is about
// twice as wide as a Latin one or a digit); of the values (amounts, days)
// only the one of the most digits is written out.
int WidestText(const QFontMetrics& fm, const std::vector<ListRow>& rows, int column, int rowsLooked)
{
    const int n = std::min(int(rows.size()), rowsLooked);
    std::vector<std::pair<qsizetype, const QString*>> texts; // letters, text
    qsizetype most = 0;
    bool anyValue = false;
    CellKind kind = CellKind::Text;
    double widestValue = 0;
    for (int r = 0; r < n; ++r) {
        const ListCells& cells = rows[size_t(r)].cells;
        if (column >= cells.size())
            continue;
        if (const QString* text = cells.textAt(column)) {
            qsizetype letters = 0;
            for (const QChar ch : *text)
                letters += ch.unicode() >= 0x1100 ? 2 : 1;
            if (letters * 5 >= most * 4) {
                texts.emplace_back(letters, text);
                most = std::max(most, letters);
            }
            continue;
        }
        if (!cells.hasValue(column))
            continue; // an empty cell
        // A value: the largest, a negative one before a positive one as large.
        const double v = cells.number(column);
        if (!anyValue || std::abs(v) > std::abs(widestValue) || (std::abs(v) == std::abs(widestValue) && v < 0)) {
            widestValue = v;
            kind = cells.kind(column);
        }
        anyValue = true;
    }
    int width = anyValue ? fm.horizontalAdvance(CellText(kind, widestValue)) : 0;
    QList<const QString*> measured;
    for (const auto& [letters, text] : texts) {
        if (letters * 5 < most * 4 || measured.size() >= 16)
            continue;
        if (std::any_of(measured.begin(), measured.end(), [&](const QString* m) { return *m == *text; }))
            continue;
        measured.append(text);
        width = std::max(width, fm.horizontalAdvance(*text));
    }
    return width;
}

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
    const QFontMetrics fm = list->fontMetrics();
    for (int c = 0; c < columns; ++c) {
        int needed = list->horizontalHeader()->fontMetrics().horizontalAdvance(list->GetColumnTitle(c));
        needed = std::max(needed, WidestText(fm, rows, c, 200));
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
    const std::vector<ListRow>& rows = list->listModel()->rows();
    for (int c = 0; c < columns; ++c) {
        room.natural.push_back(list->GetColumnWidth(c));
        room.figure.push_back(list->GetColumnFormat(c) == LVCFMT_RIGHT || list->GetColumnKind(c) != CellKind::Text);
        // A long statement's widest texts are among its first rows' kinds.
        const int widest = std::max(header.horizontalAdvance(list->GetColumnTitle(c)), WidestText(fm, rows, c, 2000));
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
