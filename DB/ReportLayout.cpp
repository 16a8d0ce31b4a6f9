// The layout of the report grids: amounts as text, the month columns, rows
// written in runs and the shares of a total.

#include "DB/ReportDaoInternal.h"

#include "DB/DaoUtil.h"
#include "DB/SMDao.h"
#include "DB/TransferDao.h"
#include "core/AppServices.h"
#include "core/FormatString.h"
#include "core/Settings.h"
#include "core/Utility.h"

#include <QDate>
#include <QHash>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <optional>
#include <tuple>
#include <vector>

using namespace Qt::Literals::StringLiterals;

using sorami::FormatMoney;
using sorami::FormatString;
using sorami::ParseDouble;

using namespace ReportDao::detail;

namespace ReportDao::detail {

// Ranks a value by storage class before its number, following SQLite's order: NULL, then numbers,
// then the rest. Texts and blobs all get {2, 0} and so tie with each other.
SqlOrder OrderOf(const SqlQuery& q, int column)
{
    switch (q.fieldDataType(column)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return {1, q.getFloatField(column)};
    default: return {2, 0};
    }
}

// The return value tells whether the query ran, and whole carries the answer. On a table without
// dates min and max are NULL, and coalesce turns that into 0, so whole stays false.
bool ReadWholeTable(const QString& start, const QString& end, bool& whole)
{
    whole = false;
    return ReadFirstRow(kSource, __LINE__,
                        u"select coalesce((select min(t_date) from t_transfer)>=?1 and "
                        "(select max(t_date) from t_transfer)<=?2, 0)"_s,
                        {start, end}, [&](const SqlQuery& q) { whole = q.getInt64Field(0) != 0; });
}

void AddMonthColumns(ReportGrid* list)
{
    for (int m = 1; m <= 12; ++m)
        list->AddColumn(FormatString(u"%d"_s, m) + u"월"_s, true, 70);
}

// Empty cells at both ends are trimmed, while those between filled cells stay in the run. For
// empty, A, empty, B, empty, first becomes 1 and n becomes 4, so three cells are written from
// column + 1.
void WriteCells(ReportGrid* list, int row, int column, ReportCell* cells, int n)
{
    int first = 0;
    while (first < n && cells[first].empty())
        ++first;
    while (n > first && cells[n - 1].empty())
        --n;
    // Returning here keeps an all-empty run from appending rows to the grid.
    if (first == n)
        return;
    list->SetCells(row, column + first, std::span<ReportCell>(cells + first, size_t(n - first)));
}

} // namespace ReportDao::detail

void SetListCell(int row, int column, const QString& text, ReportGrid* list) { list->SetCell(row, column, text); }

namespace ReportDao {

// Needs the totals row to be in place as the last row, because the loop stops before it. An amount
// of 250 with a total of 1000 puts 25 in the next column.
void SetPercentCell(ReportGrid* list, int column, double total)
{
    if (total == 0)
        return;
    for (int row = 0; row + 1 < list->RowCount(); ++row) {
        // Cells without a value, such as names or blanks, get no share.
        if (!list->rows[size_t(row)].cells.hasValue(column))
            continue;
        const double share = list->Number(row, column) / total * 100;
        list->SetCells(row, column + 1, std::vector<ListCells::Entry>{ListCells::Entry::Of(CellKind::Percent, share)});
        if (const auto color = list->CellColor(row, column))
            list->SetCellColor(row, column + 1, *color);
    }
}

} // namespace ReportDao
