#pragma once
// What each report kind of the panel must do, written out by hand (not read
// from the panel's table): its line, code, fill, titles, buttons, year list,
// extras menu, detail view and exported numeric columns, for the fixture's
// ledger (expenses, this month, 2026).

#include "DB/ReportDao.h"
#include "DB/ReportGrid.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

namespace sorami::test {

using namespace Qt::Literals::StringLiterals;

// The period and year the titles of KindCase::fixedTitle are for.
inline constexpr char16_t kFixedStart[] = u"2026-03-05";
inline constexpr char16_t kFixedEnd[] = u"2026-06-20";
inline constexpr int kFixedYearRow = 1; // 2025

// The category a data row's detail view lists.
enum class DetailCase { NoDetail, High, Low };

struct KindCase {
    int position;
    int code;
    QString text;
    QString title;      // this month, 2026
    QString fixedTitle; // kFixedStart to kFixedEnd, the year 2025
    QSet<int> numeric;  // exported as numbers
    bool chart;
    bool years;
    DetailCase detail;                     // over the period, or over the selected year (years)
    QList<int> extras;                     // the extras menu's ids
    int firstNameColumn;                   // the column naming a year report's rows (-1: none)
    std::function<void(ReportGrid&)> fill; // what the list must show (expenses, this month, 2026)
};

inline QSet<int> Range(int from, int to)
{
    QSet<int> s;
    for (int c = from; c <= to; ++c)
        s.insert(c);
    return s;
}

inline QList<KindCase> Kinds()
{
    const int E = 1;
    const QList<int> all{1, 3, 4}, deletions{3, 4};
    using enum DetailCase;
    return {
        {.position = 0,
         .code = 0,
         .text = u"기간별 대분류 합계"_s,
         .title = u"대분류 합계(2026/6/1 ~ 2026/6/30)"_s,
         .fixedTitle = u"대분류 합계(2026/3/5 ~ 2026/6/20)"_s,
         .numeric = {1},
         .chart = true,
         .years = false,
         .detail = High,
         .extras = all,
         .firstNameColumn = -1,
         .fill = [=](ReportGrid& g) { ReportDao::FillItemTotals(2026, 6, 1, 2026, 6, 30, E, false, &g); }},
        {.position = 1,
         .code = 1,
         .text = u"기간별 소분류 합계"_s,
         .title = u"소분류 합계(2026/6/1 ~ 2026/6/30)"_s,
         .fixedTitle = u"소분류 합계(2026/3/5 ~ 2026/6/20)"_s,
         .numeric = {2},
         .chart = true,
         .years = false,
         .detail = Low,
         .extras = all,
         .firstNameColumn = -1,
         .fill = [=](ReportGrid& g) { ReportDao::FillItemTotals(2026, 6, 1, 2026, 6, 30, E, true, &g); }},
        {.position = 2,
         .code = 2,
         .text = u"1년단위 월별 대분류 합계"_s,
         .title = u"2026년 월별 대분류 합계"_s,
         .fixedTitle = u"2025년 월별 대분류 합계"_s,
         .numeric = Range(1, 13),
         .chart = true,
         .years = true,
         .detail = High,
         .extras = all,
         .firstNameColumn = 0,
         .fill = [=](ReportGrid& g) { ReportDao::FillYearItemReport(2026, E, true, &g); }},
        {.position = 3,
         .code = 3,
         .text = u"1년단위 월별 소분류 합계"_s,
         .title = u"2026년 월별 소분류 합계"_s,
         .fixedTitle = u"2025년 월별 소분류 합계"_s,
         .numeric = Range(2, 14),
         .chart = true,
         .years = true,
         .detail = Low,
         .extras = all,
         .firstNameColumn = 1,
         .fill = [=](ReportGrid& g) { ReportDao::FillYearItemReport(2026, E, false, &g); }},
        {.position = 4,
         .code = 4,
         .text = u"1년단위 거래 속성별 합계"_s,
         .title = u"2026년 거래 속성별 합계"_s,
         .fixedTitle = u"2025년 거래 속성별 합계"_s,
         .numeric = Range(1, 13),
         .chart = true,
         .years = true,
         .detail = NoDetail,
         .extras = deletions,
         .firstNameColumn = 0,
         .fill = [=](ReportGrid& g) { ReportDao::FillPropertyReport(2026, &g); }},
        // The balance sheet is of today, whatever the period.
        {.position = 5,
         .code = 5,
         .text = u"대차 대조표"_s,
         .title = u"대차대조표 (2026년6월15일)"_s,
         .fixedTitle = u"대차대조표 (2026년6월15일)"_s,
         .numeric = {2, 6},
         .chart = false,
         .years = false,
         .detail = NoDetail,
         .extras = deletions,
         .firstNameColumn = -1,
         .fill = [=](ReportGrid& g) { ReportDao::FillBalanceSheet(&g); }},
        {.position = 6,
         .code = 6,
         .text = u"손익계산서(대분류/거래)"_s,
         .title = u"손익계산서(대분류/거래) (2026/6/1 ~ 2026/6/30)"_s,
         .fixedTitle = u"손익계산서(대분류/거래) (2026/3/5 ~ 2026/6/20)"_s,
         .numeric = {3, 7},
         .chart = false,
         .years = false,
         .detail = NoDetail,
         .extras = deletions,
         .firstNameColumn = -1,
         .fill = [=](ReportGrid& g) { ReportDao::FillIncomeExpenseDetail(2026, 6, 1, 2026, 6, 30, &g); }},
        {.position = 7,
         .code = 8,
         .text = u"손익계산서(대분류/요약)"_s,
         .title = u"손익계산서(대분류/요약) (2026/6/1 ~ 2026/6/30)"_s,
         .fixedTitle = u"손익계산서(대분류/요약) (2026/3/5 ~ 2026/6/20)"_s,
         .numeric = {3, 7},
         .chart = false,
         .years = false,
         .detail = NoDetail,
         .extras = deletions,
         .firstNameColumn = -1,
         .fill = [=](ReportGrid& g) { ReportDao::FillItemSums(2026, 6, 1, 2026, 6, 30, &g); }},
        // Positions 8 and 9 are titled as 6 and 7 are.
        {.position = 8,
         .code = 7,
         .text = u"손익계산서(지출속성/거래)"_s,
         .title = u"손익계산서(지출속성/거래) (2026/6/1 ~ 2026/6/30)"_s,
         .fixedTitle = u"손익계산서(지출속성/거래) (2026/3/5 ~ 2026/6/20)"_s,
         .numeric = {3, 7},
         .chart = false,
         .years = false,
         .detail = NoDetail,
         .extras = deletions,
         .firstNameColumn = -1,
         .fill = [=](ReportGrid& g) { ReportDao::FillPropertyDetail(2026, 6, 1, 2026, 6, 30, &g); }},
        {.position = 9,
         .code = 9,
         .text = u"손익계산서(지출속성/요약)"_s,
         .title = u"손익계산서(지출속성/요약) (2026/6/1 ~ 2026/6/30)"_s,
         .fixedTitle = u"손익계산서(지출속성/요약) (2026/3/5 ~ 2026/6/20)"_s,
         .numeric = {3, 7},
         .chart = false,
         .years = false,
         .detail = NoDetail,
         .extras = deletions,
         .firstNameColumn = -1,
         .fill = [=](ReportGrid& g) { ReportDao::FillPropertyItemSums(2026, 6, 1, 2026, 6, 30, &g); }},
    };
}

} // namespace sorami::test
