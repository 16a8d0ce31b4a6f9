#pragma once
// The monthly budget ("예산/결산") as plain records: the accounting periods a
// budget month covers, the high expense categories, the actual amounts of a
// period, the stored budgets and memo of a month, and saving a month.
//
// A budget month is stored under yearmonth = year * 100 + month (202403 for
// March 2024): t_buget holds one bmoney per (yearmonth, item), the items
// being the high expense categories' keys and the rows -1 (income),
// -2 (savings and investment transfers) and -6 (debt transfers);
// t_buget_memo holds one bmemo per yearmonth.
//
//     BudgetPeriods p = BudgetDao::MakePeriods(start, end, bBasisDay.Get());
//     BudgetMonthData data;
//     BudgetDao::LoadMonth(p, data);           // categories, four periods' sums, budgets, memo
//     BudgetDao::SaveMonth(p[0].yearMonth(), {{key, 500000.0}, ...}, memo);

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// The row keys of the budget table other than the categories' own keys.
namespace BudgetRow {
inline constexpr int Income = -1;            // "[수입합계]", budget stored
inline constexpr int Savings = -2;           // "[저축/투자이체]", budget stored
inline constexpr int ExpenseTotal = -3;      // "[지출합계]", computed
inline constexpr int IncomeLessExpense = -4; // "[수입-지출]", computed
inline constexpr int Remainder = -5;         // "[수입-지출-저축/투자이체-부채이체]", computed
inline constexpr int Debt = -6;              // "[부채 이체]", budget stored
// "(항목 없음)": the expenses that no category row holds; shown (after the
// categories) only when one of the four months has some; no budget.
inline constexpr int NoItem = -7;
// Whether a row's budget is stored (categories, income, savings, debt).
inline bool IsStored(int key) { return key >= Savings || key == Debt; }
// Whether a row has no budget of its own: computed from the others, or the
// expenses without a category (never edited, never saved).
inline bool IsComputed(int key)
{
    return key == ExpenseTotal || key == IncomeLessExpense || key == Remainder || key == NoItem;
}
} // namespace BudgetRow

// One accounting month: the days it covers (both inclusive) and the month it
// is named after.
struct BudgetPeriod {
    QDate start;
    QDate end;
    int year = 0;
    int month = 0;
    int yearMonth() const { return year * 100 + month; }
};

// [0] the shown month, [1], [2], [3] the one, two and three months before it.
using BudgetPeriods = std::array<BudgetPeriod, 4>;

struct BudgetCategory {
    int key = 0;
    QString name;
};

// The actual amounts of one period. A sum the ledger has no rows for is
// absent (shown as nothing, counted as 0).
struct BudgetActuals {
    std::optional<double> income;  // every income row (t_type 0)
    std::optional<double> savings; // investment transfers (t_type 2, t_ttype 6)
    std::optional<double> debt;    // debt transfers (t_type 2, t_ttype 11)
    // Expenses per high category (t_type 1 through the low categories), in
    // category order; empty when the period has no categorised expense.
    QList<std::pair<int, double>> expenses;
    // The uncategorised expenses (DB/ItemFiling.h), which no high expense
    // category holds: with the categories' sums they make the period's
    // whole expense.
    std::optional<double> uncategorised;
};

// One stored budget: item (row key) and amount.
struct BudgetAmount {
    int item = 0;
    double money = 0;
    bool operator==(const BudgetAmount&) const = default;
};

struct BudgetMonthData {
    QList<BudgetCategory> categories;
    std::array<BudgetActuals, 4> actuals; // by BudgetPeriods index
    QList<BudgetAmount> budgets;          // of periods[0], in stored order
    QString memo;                         // of periods[0]; empty when none
};

namespace BudgetDao {

// ---- periods (no database) ---------------------------------------------------

// The start of the accounting month before the one that starts on start, as
// the "<< 이전달" button moves (basisDay: the setting bBasisDay, 0 = the last
// day of a month; past the end of a short month a month starts on the 1st
// of the next).
QDate PreviousPeriodStart(const QDate& start, int basisDay);
// The month a period starting on start is named after: its start's month,
// except that with a first day past 28 a period that starts on the 1st
// because the month before is too short belongs to that month before.
void PeriodMonth(const QDate& start, int basisDay, int& year, int& month);
// The shown period (start..end as the panel shows it) and the three before.
BudgetPeriods MakePeriods(const QDate& start, const QDate& end, int basisDay);

// ---- reading -----------------------------------------------------------------
// A failing query has been reported (database error box, or "Select Error: "
// for the single sums and the memo); what it would have given is missing.

// The high expense categories by it_order. False when the query failed.
bool LoadCategories(QList<BudgetCategory>& out);
// The sums of one period. False when a query failed (the others still ran).
bool LoadActuals(const BudgetPeriod& period, BudgetActuals& out);
// The stored budgets of a month, in stored order. False when the query failed.
bool LoadBudgets(int yearMonth, QList<BudgetAmount>& out);
// The stored memo of a month exactly as it was saved; empty when none.
bool LoadMemo(int yearMonth, QString& memo);
// All of the above for the shown month. False when any part failed; what
// could be read is in out. Without categories nothing else is read.
bool LoadMonth(const BudgetPeriods& periods, BudgetMonthData& out);

// ---- saving ------------------------------------------------------------------

// Writes the budgets (update of the stored row of (yearMonth, item), else a
// new row) and the memo of a month. Each budget and the memo are written on
// their own inside one transaction: one that the database refuses is left
// out and the others are kept. A refusal is reported once, after the
// transaction has ended, and gives false. What was stored is announced
// (DataKind::Budget, the yearMonth).
bool SaveMonth(int yearMonth, const QList<BudgetAmount>& budgets, const QString& memo);

// Whether SQLite would store the text as a number in a column of numeric
// affinity (t_buget_memo.bmemo is declared "memo"): such a memo is kept as
// the bytes of its UTF-8 text, so that it reads back as typed.
bool ReadsAsNumber(const QString& text);

} // namespace BudgetDao
