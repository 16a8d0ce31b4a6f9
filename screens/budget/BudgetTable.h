#pragma once
// The monthly budget table ("예산/결산") in the budget panel's grid: one row
// per high expense category, a "(항목 없음)" row for the expenses without
// one when the four months have any, and six total rows; the actual amounts of the
// shown month and of the three months before it, the month's budget, what
// is left of it and the share used. The grid's rows carry their row key
// (a category key or one of BudgetRow's) as item data; the row map gives
// key -> row index.
//
// The rows are records (BudgetGridRow) made from the month's data, and the
// grid's columns one table (BudgetColumns): 0 label; 1, 2, 3 actual amounts
// three, two, one months before; 4 budget; 5 actual amount of the shown
// month; 6 remainder; 7 share used.

#include "DB/BudgetDao.h"
#include "controls/RecordColumns.h"

#include <QHash>
#include <QString>

#include <array>
#include <optional>
#include <span>
#include <vector>

class QPlainTextEdit;

namespace sorami::screens {

class CMyListCtrl;

enum class BudgetCol : int { Label, ThreeBefore, TwoBefore, OneBefore, Budget, Actual, Remainder, Percent };
inline constexpr int kBudgetColumnCount = 8;

enum BudgetColumn {
    kBudgetLabelCol = int(BudgetCol::Label),
    kBudgetBudgetCol = int(BudgetCol::Budget),
    kBudgetActualCol = int(BudgetCol::Actual),
    kBudgetRemainCol = int(BudgetCol::Remainder),
    kBudgetPercentCol = int(BudgetCol::Percent),
};

// One row of the table: what each of its cells shows (nothing where a
// figure is absent).
struct BudgetGridRow {
    int key = 0;
    QString label;
    std::array<std::optional<double>, 4> actual; // by BudgetPeriods index
    std::optional<double> budget;
    std::optional<double> remainder;
    QString share; // "81 %"; empty without an actual amount and a budget
};

std::span<const RecordColumn<BudgetGridRow>> BudgetColumns();

// The table's rows for a month's data (none without categories).
std::vector<BudgetGridRow> BudgetGridRows(const BudgetMonthData& data);

// With memo: builds the whole table for periods (the memo edit gets the
// month's memo). Without memo: only writes the stored budgets of
// periods[0]'s month into the rows that are there (a zero budget shows as
// "0"), with their remainders and shares and the expense total (the copy of
// last month's budget). False when a query failed (it has been reported;
// what could be read is shown).
bool FillBudgetTable(CMyListCtrl& list, QPlainTextEdit* memo, const BudgetPeriods& periods, QHash<int, int>& rows);

// Reads the month again and writes what changed over the rows shown, in
// place: a row whose figures changed is rewritten, a row that came or went
// (a new category, the "(항목 없음)" row) is inserted or removed; the memo
// is left alone. keepBudgets: the budget column keeps what it shows (typed,
// not yet saved). False when a query failed.
bool UpdateBudgetTable(CMyListCtrl& list, const BudgetPeriods& periods, QHash<int, int>& rows, bool keepBudgets);

// Saves the budget column of every row whose budget is stored (an empty
// cell is 0) and the memo under yearMonth. False when the ledger refused
// something (reported once; what it took is kept).
bool SaveBudgetTable(const CMyListCtrl& list, int yearMonth, const QString& memo);

} // namespace sorami::screens
