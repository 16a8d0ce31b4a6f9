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

void SetCell(CMyListCtrl& list, const QHash<int, int>& rows, int key, int col, const QString& text)
{
    if (const auto it = rows.constFind(key); it != rows.constEnd())
        list.SetItemText(*it, col, text);
}

// Remainder and share of a row against its shown actual amount (nothing
// when the month has no actual amount in that row).
void WriteRemainder(CMyListCtrl& list, int row, double budget)
{
    const QString actualText = list.GetItemText(row, kBudgetActualCol);
    if (actualText.isEmpty())
        return;
    const double actual = ParseDouble(actualText);
    list.SetItemText(row, kBudgetRemainCol, FormatMoney(budget - actual));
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
            list.SetItemText(*it, kBudgetBudgetCol, FormatMoney(b.money));
        WriteRemainder(list, *it, b.money);
    }
    if (const auto it = rows.constFind(BudgetRow::ExpenseTotal); it != rows.constEnd()) {
        list.SetItemText(*it, kBudgetBudgetCol, FormatMoney(expenses));
        WriteRemainder(list, *it, expenses);
    }
    if (income > 0) {
        SetCell(list, rows, BudgetRow::IncomeLessExpense, kBudgetBudgetCol, FormatMoney(income - expenses));
        SetCell(list, rows, BudgetRow::Remainder, kBudgetBudgetCol,
                FormatMoney(income - expenses - savings - debt));
    }
}

void WriteActuals(CMyListCtrl& list, const QHash<int, int>& rows, int col, const BudgetActuals& a)
{
    if (a.income)
        SetCell(list, rows, BudgetRow::Income, col, FormatMoney(*a.income));
    if (a.savings)
        SetCell(list, rows, BudgetRow::Savings, col, FormatMoney(*a.savings));
    if (a.debt)
        SetCell(list, rows, BudgetRow::Debt, col, FormatMoney(*a.debt));
    if (a.expenses.isEmpty() && !a.uncategorised)
        return; // no expense at all: the totals of the month stay empty
    double expenses = 0;
    for (const auto& [key, sum] : a.expenses) {
        if (!rows.contains(key))
            continue;
        SetCell(list, rows, key, col, FormatMoney(sum));
        expenses += sum;
    }
    // The expenses without a category count in the month's whole expense.
    if (a.uncategorised) {
        SetCell(list, rows, BudgetRow::NoItem, col, FormatMoney(*a.uncategorised));
        expenses += *a.uncategorised;
    }
    SetCell(list, rows, BudgetRow::ExpenseTotal, col, FormatMoney(expenses));
    const double income = a.income.value_or(0);
    if (income > 0) {
        SetCell(list, rows, BudgetRow::IncomeLessExpense, col, FormatMoney(income - expenses));
        SetCell(list, rows, BudgetRow::Remainder, col,
                FormatMoney(income - expenses - a.savings.value_or(0) - a.debt.value_or(0)));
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
        QString text = list.GetItemText(row, kBudgetBudgetCol);
        text.remove(u',');
        budgets.append({key, text.isEmpty() ? 0.0 : ParseDouble(text)});
    }
    return BudgetDao::SaveMonth(yearMonth, budgets, memo);
}

} // namespace sorami::screens
