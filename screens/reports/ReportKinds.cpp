#include "screens/reports/ReportKinds.h"

#include "DB/ReportDao.h"
#include "core/AppServices.h"
#include "core/FormatString.h"

#include <QDate>

#include <array>

namespace sorami::reports {

namespace {

bool FillHighSums(const ReportRequest& r, ReportGrid* grid)
{
    return ReportDao::FillItemTotals(r.startYear, r.startMonth, r.startDay, r.endYear, r.endMonth, r.endDay, r.type,
                                     false, grid);
}

bool FillLowSums(const ReportRequest& r, ReportGrid* grid)
{
    return ReportDao::FillItemTotals(r.startYear, r.startMonth, r.startDay, r.endYear, r.endMonth, r.endDay, r.type,
                                     true, grid);
}

bool FillYearHigh(const ReportRequest& r, ReportGrid* grid)
{
    return ReportDao::FillYearItemReport(r.year, r.type, true, grid);
}

bool FillYearLow(const ReportRequest& r, ReportGrid* grid)
{
    return ReportDao::FillYearItemReport(r.year, r.type, false, grid);
}

bool FillYearProperties(const ReportRequest& r, ReportGrid* grid) { return ReportDao::FillPropertyReport(r.year, grid); }

bool FillBalance(const ReportRequest&, ReportGrid* grid) { return ReportDao::FillBalanceSheet(grid); }

bool FillHighStatement(const ReportRequest& r, ReportGrid* grid)
{
    return ReportDao::FillIncomeExpenseDetail(r.startYear, r.startMonth, r.startDay, r.endYear, r.endMonth, r.endDay,
                                              grid);
}

bool FillHighSummary(const ReportRequest& r, ReportGrid* grid)
{
    return ReportDao::FillItemSums(r.startYear, r.startMonth, r.startDay, r.endYear, r.endMonth, r.endDay, grid);
}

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
    ReportKind{u"기간별 대분류 합계", 0, Period, u"대분류 합계(%d/%d/%d ~ %d/%d/%d)", FillHighSums, 1, Sums,
               PieOrBar, HighItem, {1}, true},
    ReportKind{u"기간별 소분류 합계", 1, Period, u"소분류 합계(%d/%d/%d ~ %d/%d/%d)", FillLowSums, 2, Sums,
               PieOrBar, LowItem, {2}, true},
    ReportKind{u"1년단위 월별 대분류 합계", 2, Year, u"%d년 월별 대분류 합계", FillYearHigh, 1, Months, TwelveMonths,
               HighItem, {1, -1, true}, true},
    ReportKind{u"1년단위 월별 소분류 합계", 3, Year, u"%d년 월별 소분류 합계", FillYearLow, 2, Months, TwelveMonths,
               LowItem, {2, -1, true}, true},
    ReportKind{u"1년단위 거래 속성별 합계", 4, Year, u"%d년 거래 속성별 합계", FillYearProperties, 1, Months,
               TwelveMonths, NoDetail, {1, -1, true}, false},
    ReportKind{u"대차 대조표", 5, AsOfToday, u"대차대조표 (%d년%d월%d일)", FillBalance, 2, Halves, NoChart, NoDetail,
               {2, 6}, false},
    ReportKind{u"손익계산서(대분류/거래)", 6, Period, u"손익계산서(대분류/거래) (%d/%d/%d ~ %d/%d/%d)",
               FillHighStatement, 2, Halves, NoChart, NoDetail, {3, 7}, false},
    ReportKind{u"손익계산서(대분류/요약)", 8, Period, u"손익계산서(대분류/요약) (%d/%d/%d ~ %d/%d/%d)",
               FillHighSummary, 2, Halves, NoChart, NoDetail, {3, 7}, false},
    ReportKind{u"손익계산서(지출속성/거래)", 7, Period, u"손익계산서(지출속성/거래) (%d/%d/%d ~ %d/%d/%d)",
               FillPropertyStatement, 2, Halves, NoChart, NoDetail, {3, 7}, false},
    ReportKind{u"손익계산서(지출속성/요약)", 9, Period, u"손익계산서(지출속성/요약) (%d/%d/%d ~ %d/%d/%d)",
               FillPropertySummary, 2, Halves, NoChart, NoDetail, {3, 7}, false},
};

// The last column an onward export set reaches.
constexpr int kLastExportColumn = 99;

} // namespace

QSet<int> ReportExportColumns::Columns() const
{
    QSet<int> set;
    if (first >= 0)
        set.insert(first);
    if (second >= 0)
        set.insert(second);
    if (onward)
        for (int c = first + 1; c <= kLastExportColumn; ++c)
            set.insert(c);
    return set;
}

std::span<const ReportKind> ReportKinds() { return kKinds; }

QString ReportTitle(const ReportKind& kind, const ReportRequest& r)
{
    const QString format = QString::fromUtf16(kind.title);
    switch (kind.span) {
    case ReportSpan::Period:
        return FormatString(format, r.startYear, r.startMonth, r.startDay, r.endYear, r.endMonth, r.endDay);
    case ReportSpan::Year:
        return FormatString(format, r.year);
    case ReportSpan::AsOfToday: {
        const QDate today = Today();
        return FormatString(format, today.year(), today.month(), today.day());
    }
    }
    return QString();
}

} // namespace sorami::reports
