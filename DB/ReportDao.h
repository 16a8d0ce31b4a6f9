#pragma once
// The report queries: sums by category and by period, the year tables, the
// balance sheet and the income statements. Each function empties the grid it
// is given, lays out its columns and fills the rows; the report screens show
// the grid in their list. Amounts are formatted with FormatMoney; a sums row
// has the item data -1 and "합계" in its first cell.
//
// Reading only: nothing here writes to the ledger file. A failing query takes
// the database error path (report, then the "DB처리중 에러발생!" box).

#include "DB/ReportGrid.h"

#include <QString>

namespace ReportDao {

// Highlight colour of subtotal and total rows (0x00BBGGRR).
constexpr uint32_t kTotalsColor = 0xEBF2F4;

// The one row under which the reports and the budget sum the uncategorised
// transactions of their type (DB/ItemFiling.h), so that every transaction
// counts once, on the side of its own type, and the totals are the
// period's; its item data in the reports.
QString NoItemName(); // "(항목 없음)"
constexpr int kNoItemData = -2;

// Period sums by high category (byLow false) or by low category, from the
// start to the end date, both included, of one transaction type; the
// uncategorised ones summed in one NoItemName() row after the categories.
bool FillItemTotals(int startYear, int startMonth, int startDay, int endYear, int endMonth, int endDay,
                    int type, bool byLow, ReportGrid* list);

// The twelve accounting months of a year by high (byHigh) or low category;
// the uncategorised transactions of the type summed in one NoItemName() row
// after the categories.
bool FillYearItemReport(int year, int type, bool byHigh, ReportGrid* list);

// The twelve accounting months of a year by transaction property.
bool FillPropertyReport(int year, ReportGrid* list);

// The status bar's text for the current accounting period:
// "3/25~4/24 수입(2,500,000) 지출(1,234,000) 고정외지출(734,000)".
QString GetPeriodSummary();

// Assets against liabilities, account by account, grouped by account kind.
bool FillBalanceSheet(ReportGrid* list);

// Income against expenses: expenses by high category, transaction by
// transaction / summed by low category; by expense property, transaction
// by transaction / summed by property and low category. Income on the left,
// expenses on the right; uncategorised ones are listed under NoItemName().
bool FillIncomeExpenseDetail(int startYear, int startMonth, int startDay, int endYear, int endMonth,
                             int endDay, ReportGrid* list);
bool FillItemSums(int startYear, int startMonth, int startDay, int endYear, int endMonth, int endDay,
                  ReportGrid* list);
bool FillPropertyDetail(int startYear, int startMonth, int startDay, int endYear, int endMonth, int endDay,
                        ReportGrid* list);
bool FillPropertyItemSums(int startYear, int startMonth, int startDay, int endYear, int endMonth,
                          int endDay, ReportGrid* list);

// Writes each amount's share of total ("12.3%") into column + 1, for every
// row but the last; nothing when total is 0.
void SetPercentCell(ReportGrid* list, int column, double total);

} // namespace ReportDao

// Sets a cell of a report, appending rows with an empty first cell as needed.
void SetListCell(int row, int column, const QString& text, ReportGrid* list);
