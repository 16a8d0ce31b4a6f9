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

using sorami::FormatMoney;
using sorami::FormatString;
using sorami::ParseDouble;

using namespace ReportDao::detail;

namespace ReportDao::detail {

QString Money(double amount)
{
    if (sorami::bDollorDot.Get() != 0 || !(std::fabs(amount) < 1e15) || amount != std::trunc(amount))
        return FormatMoney(amount, false);
    const int group = sorami::Money4Digit.Get() != 0 ? 4 : 3;
    qint64 whole = qint64(amount);
    if (whole == 0)
        return QStringLiteral("0"); // -0 too: a zero carries no sign
    const bool negative = whole < 0;
    quint64 rest = quint64(negative ? -whole : whole);
    char16_t buffer[32];
    int at = 32;
    int digits = 0;
    while (rest != 0) {
        if (digits != 0 && digits % group == 0)
            buffer[--at] = u',';
        buffer[--at] = char16_t(u'0' + rest % 10);
        rest /= 10;
        ++digits;
    }
    if (negative)
        buffer[--at] = u'-';
    return QString(reinterpret_cast<const QChar*>(buffer + at), 32 - at);
}

void AddMonthColumns(ReportGrid* list)
{
    for (int m = 1; m <= 12; ++m)
        list->AddColumn(FormatString(QStringLiteral("%d"), m) + QStringLiteral("월"), true, 70);
}

void WriteCells(ReportGrid* list, int row, int column, QString* cells, int n)
{
    int first = 0;
    while (first < n && cells[first].isEmpty())
        ++first;
    while (n > first && cells[n - 1].isEmpty())
        --n;
    if (first == n)
        return;
    QStringList run;
    run.reserve(n - first);
    for (int i = first; i < n; ++i)
        run.append(std::move(cells[i]));
    list->SetCells(row, column + first, std::move(run));
}

} // namespace ReportDao::detail

void SetListCell(int row, int column, const QString& text, ReportGrid* list) { list->SetCell(row, column, text); }

namespace ReportDao {

void SetPercentCell(ReportGrid* list, int column, double total)
{
    if (total == 0)
        return;
    for (int row = 0; row + 1 < list->RowCount(); ++row) {
        const QString cell = list->Cell(row, column);
        if (cell.isEmpty())
            continue;
        const double share = ParseDouble(cell) / total * 100;
        list->SetCell(row, column + 1, FormatString(QStringLiteral("%02.1f"), share) + QStringLiteral("%"));
        if (const auto color = list->CellColor(row, column))
            list->SetCellColor(row, column + 1, *color);
    }
}

} // namespace ReportDao
