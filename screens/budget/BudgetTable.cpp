#include "screens/budget/BudgetTable.h"

#include "DB/ReportDao.h"
#include "screens/budget/MyListCtrl.h"
#include "core/FormatString.h"
#include "core/Utility.h"

#include <QPlainTextEdit>
#include <QSignalBlocker>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

namespace {

// The actual-amount column of each period: the shown month, then one, two
// and three months before.
constexpr int kActualCols[4] = {kBudgetActualCol, 3, 2, 1};

void SetAmount(CMyListCtrl& list, const QHash<int, int>& rows, int key, int col, double amount)
{
    if (const auto it = rows.constFind(key); it != rows.constEnd())
        list.SetItemValue(*it, col, amount);
}

// Remainder and share of a row against its shown actual amount (nothing
// when the month has no actual amount in that row).
void WriteRemainder(CMyListCtrl& list, int row, double budget)
{
    double actual = 0;
    if (!list.GetItemValue(row, kBudgetActualCol, actual))
        return;
    list.SetItemValue(row, kBudgetRemainCol, budget - actual);
    list.SetItemText(row, kBudgetPercentCol,
                     actual > 0 && budget > 0 ? FormatString(u"%.0f %%"_s, actual / budget * 100) : QString());
}

// The budget steps: the stored budgets of a month into column 4, the
// remainders and shares, the expense budget total and the computed rows.
void WriteBudgets(CMyListCtrl& list, const QList<BudgetAmount>& budgets, const QHash<int, int>& rows, bool copying)
{
    double income = 0, savings = 0, debt = 0, expenses = 0;
    for (const BudgetAmount& b : budgets) {
        if (b.item == BudgetRow::Income)
            income = b.money;
        else if (b.item == BudgetRow::Savings)
            savings = b.money;
        else if (b.item == BudgetRow::Debt)
            debt = b.money;
        // The computed rows have no budget of their own (a stray stored one
        // is not shown).
        const auto it = rows.constFind(b.item);
        if (it == rows.constEnd() || BudgetRow::IsComputed(b.item))
            continue;
        if (b.item >= 0)
            expenses += b.money;
        if (copying || b.money != 0)
            list.SetItemValue(*it, kBudgetBudgetCol, b.money);
        WriteRemainder(list, *it, b.money);
    }
    if (const auto it = rows.constFind(BudgetRow::ExpenseTotal); it != rows.constEnd()) {
        list.SetItemValue(*it, kBudgetBudgetCol, expenses);
        WriteRemainder(list, *it, expenses);
    }
    if (income > 0) {
        SetAmount(list, rows, BudgetRow::IncomeLessExpense, kBudgetBudgetCol, income - expenses);
        SetAmount(list, rows, BudgetRow::Remainder, kBudgetBudgetCol, income - expenses - savings - debt);
    }
}

void WriteActuals(CMyListCtrl& list, const QHash<int, int>& rows, int col, const BudgetActuals& a)
{
    if (a.income)
        SetAmount(list, rows, BudgetRow::Income, col, *a.income);
    if (a.savings)
        SetAmount(list, rows, BudgetRow::Savings, col, *a.savings);
    if (a.debt)
        SetAmount(list, rows, BudgetRow::Debt, col, *a.debt);
    if (a.expenses.isEmpty() && !a.uncategorised)
        return; // no expense at all: the totals of the month stay empty
    double expenses = 0;
    for (const auto& [key, sum] : a.expenses) {
        if (!rows.contains(key))
            continue;
        SetAmount(list, rows, key, col, sum);
        expenses += sum;
    }
    // The expenses without a category count in the month's whole expense.
    if (a.uncategorised) {
        SetAmount(list, rows, BudgetRow::NoItem, col, *a.uncategorised);
        expenses += *a.uncategorised;
    }
    SetAmount(list, rows, BudgetRow::ExpenseTotal, col, expenses);
    const double income = a.income.value_or(0);
    if (income > 0) {
        SetAmount(list, rows, BudgetRow::IncomeLessExpense, col, income - expenses);
        SetAmount(list, rows, BudgetRow::Remainder, col,
                  income - expenses - a.savings.value_or(0) - a.debt.value_or(0));
    }
}

} // namespace

bool FillBudgetTable(CMyListCtrl& list, QPlainTextEdit* memo, const BudgetPeriods& periods, QHash<int, int>& rows)
{
    if (!memo) {
        QList<BudgetAmount> budgets;
        const bool ok = BudgetDao::LoadBudgets(periods[0].yearMonth(), budgets);
        WriteBudgets(list, budgets, rows, true);
        return ok;
    }

    BudgetMonthData data;
    const bool ok = BudgetDao::LoadMonth(periods, data);
    list.CancelEdit();
    list.DeleteAllItems();
    list.SetReadOnlyRow(-1);
    if (data.categories.isEmpty())
        return ok; // an empty table; the memo edit is left as it is

    for (const BudgetCategory& c : data.categories) {
        const int row = list.InsertItem(list.GetItemCount(), c.name, c.key);
        rows.insert(c.key, row);
    }
    const bool noItem = std::any_of(data.actuals.begin(), data.actuals.end(),
                                    [](const BudgetActuals& a) { return a.uncategorised.has_value(); });
    if (noItem) {
        const int row = list.InsertItem(list.GetItemCount(), ReportDao::NoItemName(), BudgetRow::NoItem);
        rows.insert(BudgetRow::NoItem, row);
        list.SetReadOnlyRow(row);
    }
    const std::pair<int, QString> totals[] = {
        {BudgetRow::Income, u"[수입합계]"_s},
        {BudgetRow::ExpenseTotal, u"[지출합계]"_s},
        {BudgetRow::IncomeLessExpense, u"[수입-지출]"_s},
        {BudgetRow::Savings, u"[저축/투자이체]"_s},
        {BudgetRow::Debt, u"[부채 이체]"_s},
        {BudgetRow::Remainder, u"[수입-지출-저축/투자이체-부채이체]"_s},
    };
    for (const auto& [key, label] : totals) {
        const int row = list.InsertItem(list.GetItemCount(), label, key);
        rows.insert(key, row);
        if (BudgetRow::IsComputed(key))
            list.SetReadOnlyRow(row);
    }

    for (size_t i = 0; i < periods.size(); ++i)
        WriteActuals(list, rows, kActualCols[i], data.actuals[i]);
    WriteBudgets(list, data.budgets, rows, false);

    const QSignalBlocker quiet(memo);
    memo->setPlainText(data.memo);
    return ok;
}

bool SaveBudgetTable(const CMyListCtrl& list, int yearMonth, const QString& memo)
{
    QList<BudgetAmount> budgets;
    for (int row = 0; row < list.GetItemCount(); ++row) {
        const int key = int(list.GetItemData(row));
        if (!BudgetRow::IsStored(key))
            continue;
        // A budget written by the table is its amount; one typed in is the
        // text as typed.
        double amount = 0;
        if (!list.GetItemValue(row, kBudgetBudgetCol, amount)) {
            QString text = list.GetItemText(row, kBudgetBudgetCol);
            text.remove(u',');
            amount = text.isEmpty() ? 0.0 : ParseDouble(text);
        }
        budgets.append({key, amount});
    }
    return BudgetDao::SaveMonth(yearMonth, budgets, memo);
}

} // namespace sorami::screens
