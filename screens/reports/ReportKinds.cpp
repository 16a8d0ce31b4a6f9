/*
 * Defines the table of report kinds and turns a chosen kind plus a request into a filled grid, a
 * title and a set of export columns. A row of the table carries its texts, its layout and chart
 * choices and a pointer to one of the small fill functions, which unpack the request into the
 * argument list of the matching ReportDao call and pass its bool result back unchanged. Callers
 * get the table as a span, call a row's fill with the request, and hand the same row and request
 * to the title function so that heading and figures describe the same period. The table is
 * constant and the functions here keep no state between calls.
 */
#include "screens/reports/ReportKinds.h"

#include "DB/ReportDao.h"
#include "core/AppServices.h"
#include "core/FormatString.h"

#include <QDate>

#include <array>

namespace sorami::reports {

namespace {

// Shares its query with FillLowSums; only the bool before the grid differs, false for the high
// categories and true for the low ones.
bool FillHighSums(const ReportRequest& r, ReportGrid* grid)
{
    return ReportDao::FillItemTotals(r.startYear, r.startMonth, r.startDay, r.endYear, r.endMonth, r.endDay, r.type,
                                     false, grid);
}

// The low grid has its amounts from column 2, one later than the high grid, so this function and
// the column numbers in its table row must change together.
bool FillLowSums(const ReportRequest& r, ReportGrid* grid)
{
    return ReportDao::FillItemTotals(r.startYear, r.startMonth, r.startDay, r.endYear, r.endMonth, r.endDay, r.type,
                                     true, grid);
}

// The bool has the opposite sense to the one in FillItemTotals: here true selects the high
// categories. Copying the flag from the period sums would swap the two year reports.
bool FillYearHigh(const ReportRequest& r, ReportGrid* grid)
{
    return ReportDao::FillYearItemReport(r.year, r.type, true, grid);
}

bool FillYearLow(const ReportRequest& r, ReportGrid* grid)
{
    return ReportDao::FillYearItemReport(r.year, r.type, false, grid);
}

// Passes on only the year, so the request's transaction type has no effect on this report.
bool FillYearProperties(const ReportRequest& r, ReportGrid* grid)
{
    return ReportDao::FillPropertyReport(r.year, grid);
}

// Takes the request only to match the signature the table's fill pointers share; neither period,
// year nor type reaches the query.
bool FillBalance(const ReportRequest&, ReportGrid* grid)
{
    return ReportDao::FillBalanceSheet(grid);
}

// The type is left out of the call, unlike in the period sums: choosing another type leaves the
// statement as it is. The same holds for the three statements below.
bool FillHighStatement(const ReportRequest& r, ReportGrid* grid)
{
    return ReportDao::FillIncomeExpenseDetail(r.startYear, r.startMonth, r.startDay, r.endYear, r.endMonth, r.endDay,
                                              grid);
}

bool FillHighSummary(const ReportRequest& r, ReportGrid* grid)
{
    return ReportDao::FillItemSums(r.startYear, r.startMonth, r.startDay, r.endYear, r.endMonth, r.endDay, grid);
}

// Listed under code 7 but at index 8 of the table, since the list's order and the codes part ways
// from index 7 on.
bool FillPropertyStatement(const ReportRequest& r, ReportGrid* grid)
{
    return ReportDao::FillPropertyDetail(r.startYear, r.startMonth, r.startDay, r.endYear, r.endMonth, r.endDay, grid);
}

bool FillPropertySummary(const ReportRequest& r, ReportGrid* grid)
{
    return ReportDao::FillPropertyItemSums(r.startYear, r.startMonth, r.startDay, r.endYear, r.endMonth, r.endDay,
                                           grid);
}

using enum ReportSpan;
using enum ReportLayout;
using enum ReportChart;
using enum ReportDetail;

// The kinds list's order is the users' (kept from earlier versions); the
// statements by property come before the summary by high category in the
// codes, after it in the list.
constexpr std::array kKinds{
    ReportKind{.text = u"기간별 대분류 합계",
               .code = 0,
               .span = Period,
               .title = u"대분류 합계(%d/%d/%d ~ %d/%d/%d)",
               .fill = FillHighSums,
               .firstAmountColumn = 1,
               .layout = Sums,
               .chart = PieOrBar,
               .detail = HighItem,
               .exported = {.first = 1},
               .fillHighNamesEntry = true},
    ReportKind{.text = u"기간별 소분류 합계",
               .code = 1,
               .span = Period,
               .title = u"소분류 합계(%d/%d/%d ~ %d/%d/%d)",
               .fill = FillLowSums,
               .firstAmountColumn = 2,
               .layout = Sums,
               .chart = PieOrBar,
               .detail = LowItem,
               .exported = {.first = 2},
               .fillHighNamesEntry = true},
    ReportKind{.text = u"1년단위 월별 대분류 합계",
               .code = 2,
               .span = Year,
               .title = u"%d년 월별 대분류 합계",
               .fill = FillYearHigh,
               .firstAmountColumn = 1,
               .layout = Months,
               .chart = TwelveMonths,
               .detail = HighItem,
               .exported = {.first = 1, .onward = true},
               .fillHighNamesEntry = true},
    ReportKind{.text = u"1년단위 월별 소분류 합계",
               .code = 3,
               .span = Year,
               .title = u"%d년 월별 소분류 합계",
               .fill = FillYearLow,
               .firstAmountColumn = 2,
               .layout = Months,
               .chart = TwelveMonths,
               .detail = LowItem,
               .exported = {.first = 2, .onward = true},
               .fillHighNamesEntry = true},
    ReportKind{.text = u"1년단위 거래 속성별 합계",
               .code = 4,
               .span = Year,
               .title = u"%d년 거래 속성별 합계",
               .fill = FillYearProperties,
               .firstAmountColumn = 1,
               .layout = Months,
               .chart = TwelveMonths,
               .detail = NoDetail,
               .exported = {.first = 1, .onward = true},
               .fillHighNamesEntry = false},
    ReportKind{.text = u"대차 대조표",
               .code = 5,
               .span = AsOfToday,
               .title = u"대차대조표 (%d년%d월%d일)",
               .fill = FillBalance,
               .firstAmountColumn = 2,
               .layout = Halves,
               .chart = NoChart,
               .detail = NoDetail,
               .exported = {.first = 2, .second = 6},
               .fillHighNamesEntry = false},
    ReportKind{.text = u"손익계산서(대분류/거래)",
               .code = 6,
               .span = Period,
               .title = u"손익계산서(대분류/거래) (%d/%d/%d ~ %d/%d/%d)",
               .fill = FillHighStatement,
               .firstAmountColumn = 2,
               .layout = Halves,
               .chart = NoChart,
               .detail = NoDetail,
               .exported = {.first = 3, .second = 7},
               .fillHighNamesEntry = false},
    ReportKind{.text = u"손익계산서(대분류/요약)",
               .code = 8,
               .span = Period,
               .title = u"손익계산서(대분류/요약) (%d/%d/%d ~ %d/%d/%d)",
               .fill = FillHighSummary,
               .firstAmountColumn = 2,
               .layout = Halves,
               .chart = NoChart,
               .detail = NoDetail,
               .exported = {.first = 3, .second = 7},
               .fillHighNamesEntry = false},
    ReportKind{.text = u"손익계산서(지출속성/거래)",
               .code = 7,
               .span = Period,
               .title = u"손익계산서(지출속성/거래) (%d/%d/%d ~ %d/%d/%d)",
               .fill = FillPropertyStatement,
               .firstAmountColumn = 2,
               .layout = Halves,
               .chart = NoChart,
               .detail = NoDetail,
               .exported = {.first = 3, .second = 7},
               .fillHighNamesEntry = false},
    ReportKind{.text = u"손익계산서(지출속성/요약)",
               .code = 9,
               .span = Period,
               .title = u"손익계산서(지출속성/요약) (%d/%d/%d ~ %d/%d/%d)",
               .fill = FillPropertySummary,
               .firstAmountColumn = 2,
               .layout = Halves,
               .chart = NoChart,
               .detail = NoDetail,
               .exported = {.first = 3, .second = 7},
               .fillHighNamesEntry = false},
};

// The last column an onward export set reaches.
constexpr int kLastExportColumn = 99;

} // namespace

// Builds the set from column indexes counted from 0, where a negative first or second means no
// such column. The balance sheet's first 2 and second 6 put 2 and 6 in the set; a year report with
// first 1 and onward gets 1 and then 2 to 99. A column named twice is held once, and the set has
// no order to rely on.
QSet<int> ReportExportColumns::Columns() const
{
    QSet<int> set;
    if (first >= 0)
        set.insert(first);
    if (second >= 0)
        set.insert(second);
    // The upper bound is fixed and not taken from the grid, so the set can name columns the report
    // doesn't have.
    if (onward)
        for (int c = first + 1; c <= kLastExportColumn; ++c)
            set.insert(c);
    return set;
}

// The span points into a constant array with static lifetime, so it stays valid for as long as a
// panel may hold it. Its index is the list position, not the code: index 7 holds code 8 and index
// 8 holds code 7, so a search by code has to compare the code field.
std::span<const ReportKind> ReportKinds()
{
    return kKinds;
}

// The span decides how many numbers the title's format receives: six for a period, one for a year,
// three for today's date. A row's title must have exactly that many %d, in year, month, day order.
// With year 2024 the first year report's title starts with "2024년".
QString ReportTitle(const ReportKind& kind, const ReportRequest& r)
{
    const QString format = QString::fromUtf16(kind.title);
    switch (kind.span) {
    case ReportSpan::Period:
        return FormatString(format, r.startYear, r.startMonth, r.startDay, r.endYear, r.endMonth, r.endDay);
    case ReportSpan::Year: return FormatString(format, r.year);
    case ReportSpan::AsOfToday: {
        // Read once, so that year, month and day belong to the same date even if midnight passes
        // meanwhile. The request's own dates are not used for this span.
        const QDate today = Today();
        return FormatString(format, today.year(), today.month(), today.day());
    }
    }
    // Reached only by a span value outside the three cases, which gives an empty title.
    return QString();
}

} // namespace sorami::reports
