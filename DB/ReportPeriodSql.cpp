// The SQL pieces of the year tables: the bounds of the twelve accounting
// months and the month a row falls in.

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

// Entry m - 1 starts month m and entry m ends it, exclusively. The thirteenth entry is the start
// of the next year's first month, which closes month 12.
std::array<QString, 13> YearMonthBounds(int year, int basisDay)
{
    std::array<QString, 13> bounds;
    for (int m = 1; m <= 12; ++m)
        bounds[m - 1] = sorami::FormatStoredDate(year, m, basisDay);
    bounds[12] = sorami::FormatStoredDate(year + 1, 1, basisDay);
    return bounds;
}

// The first matching branch wins, so the bounds must ascend. With firstParam 3, month 1 tests ?4
// and month 12 tests ?15. Dates before the first bound still give 1, and dates from the last bound
// on give NULL.
QString MonthBucketSql(int firstParam)
{
    QString sql = u"case"_s;
    for (int m = 1; m <= 12; ++m)
        sql += FormatString(u" when t_date<?%d then %d"_s, firstParam + m, m);
    return sql + u" end"_s;
}

// For MonthBucketSql, params must already hold firstParam - 1 values.
void AppendBounds(SqlParams& params, const std::array<QString, 13>& bounds)
{
    for (const QString& b : bounds)
        params.emplace_back(b);
}

} // namespace ReportDao::detail
