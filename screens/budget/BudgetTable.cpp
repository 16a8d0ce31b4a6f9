/*
 * Turns a month's stored budgets and actual amounts into the rows of the budget grid, and moves
 * them between the database and the list control. A load passes through BudgetGridRows, which lays
 * out the rows and computes their figures, then through ListRowsOf, which makes cells of them.
 * Each list row carries its BudgetRow key as item data, and the caller's key-to-row map is rebuilt
 * from that after a fill or an update. Copying budgets needs a table already filled, because it
 * works on that map and on the amounts in the cells. Saving reads the budget cells back by the
 * same keys.
 */
#include "screens/budget/BudgetTable.h"

#include "DB/ReportDao.h"
#include "controls/ListRowsInPlace.h"
#include "screens/budget/MyListCtrl.h"
#include "core/FormatString.h"
#include "core/Utility.h"

#include <QPlainTextEdit>
#include <QSignalBlocker>

#include <algorithm>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

namespace {

// The budget figures of a row: its budget, and against the shown month's
// actual amount what is left and the share used.
struct BudgetFigures {
    // Unset means a blank cell, which is different from an amount of 0.
    std::optional<double> budget;
    std::optional<double> remainder;
    QString share;
};

// With a budget of 200 and an actual amount of 50, 150 is left and the share is "25 %".
// Overspending is not clamped: 250 against 200 gives -50 and "125 %".
void SetRemainder(BudgetFigures& f, double budget, std::optional<double> actual)
{
    // Nothing when the month has no actual amount in that row.
    if (!actual)
        return;
    f.remainder = budget - *actual;
    // A budget of zero or less has no meaningful share and would make the division useless, so the
    // share stays empty while the remainder is still set.
    f.share = *actual > 0 && budget > 0 ? FormatString(u"%.0f %%"_s, *actual / budget * 100) : QString();
}

// The budgets of a month as the rows present show them: each stored
// budget with its remainder and share, the expense budget total and the
// computed rows. copying: a zero budget shows too (as "0").
QHash<int, BudgetFigures> BudgetFiguresOf(const QList<BudgetAmount>& budgets, const std::function<bool(int)>& present,
                                          const std::function<std::optional<double>(int)>& actualOf, bool copying)
{
    QHash<int, BudgetFigures> out;
    // Income, savings and debt are picked up before the check for a row, so the computed rows can
    // use them even when their own rows are not shown.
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
        if (!present(b.item) || BudgetRow::IsComputed(b.item))
            continue;
        // Keys from 0 up count as expenses; the special rows tested above are summed apart.
        if (b.item >= 0)
            expenses += b.money;
        BudgetFigures& f = out[b.item];
        // Outside copying, a stored 0 leaves the budget cell blank, yet the remainder below is
        // still worked out: 0 against an actual 30 shows -30.
        if (copying || b.money != 0)
            f.budget = b.money;
        SetRemainder(f, b.money, actualOf(b.item));
    }
    if (present(BudgetRow::ExpenseTotal)) {
        BudgetFigures& f = out[BudgetRow::ExpenseTotal];
        f.budget = expenses;
        SetRemainder(f, expenses, actualOf(BudgetRow::ExpenseTotal));
    }
    // Without an income budget both differences stay blank. With income 300, expenses 120, savings
    // 50 and debt 30 they are 180 and 100.
    if (income > 0) {
        if (present(BudgetRow::IncomeLessExpense))
            out[BudgetRow::IncomeLessExpense].budget = income - expenses;
        if (present(BudgetRow::Remainder))
            out[BudgetRow::Remainder].budget = income - expenses - savings - debt;
    }
    return out;
}

// The actual amounts of one period into the rows (by key), at index i.
void SetActuals(QHash<int, BudgetGridRow*>& rows, size_t i, const BudgetActuals& a)
{
    // Amounts for a key that has no row are dropped here, so callers need not check first.
    const auto set = [&](int key, double amount) {
        if (BudgetGridRow* r = rows.value(key))
            r->actual[i] = amount;
    };
    if (a.income)
        set(BudgetRow::Income, *a.income);
    if (a.savings)
        set(BudgetRow::Savings, *a.savings);
    if (a.debt)
        set(BudgetRow::Debt, *a.debt);
    if (a.expenses.isEmpty() && !a.uncategorised)
        return; // no expense at all: the totals of the month stay empty
    double expenses = 0;
    // A category without a row is left out of the sum too, which keeps the expense total in line
    // with the rows on screen.
    for (const auto& [key, sum] : a.expenses) {
        if (!rows.contains(key))
            continue;
        set(key, sum);
        expenses += sum;
    }
    // The expenses without a category count in the month's whole expense.
    if (a.uncategorised) {
        set(BudgetRow::NoItem, *a.uncategorised);
        expenses += *a.uncategorised;
    }
    set(BudgetRow::ExpenseTotal, expenses);
    const double income = a.income.value_or(0);
    if (income > 0) {
        set(BudgetRow::IncomeLessExpense, income - expenses);
        set(BudgetRow::Remainder, income - expenses - a.savings.value_or(0) - a.debt.value_or(0));
    }
}

BudgetGridRow LabelRow(int key, const QString& label)
{
    BudgetGridRow r;
    r.key = key;
    r.label = label;
    return r;
}

// A missing amount becomes an empty text cell, so it has no value when read back and does not pass
// for a zero.
ListCells::Entry AmountCell(const std::optional<double>& amount)
{
    return amount ? ValueCell(CellKind::Money, *amount) : TextCell(QString());
}

// The period is a template argument so that each month column gets a plain function of its own.
// Period 0 is the month whose budgets are shown.
template <int Period>
ListCells::Entry ActualCell(const BudgetGridRow& r)
{
    return AmountCell(r.actual[Period]);
}

// The order here must agree with the kBudget...Col indexes, by which cells are read and written
// elsewhere.
const RecordColumn<BudgetGridRow> kBudgetColumns[kBudgetColumnCount] = {
    {{u"항목"_s, 230, LVCFMT_RIGHT, CellKind::Text}, [](const BudgetGridRow& r) { return TextCell(r.label); }},
    // The month columns are named by the months shown.
    {{QString(), 110, LVCFMT_RIGHT, CellKind::Money}, ActualCell<3>},
    {{QString(), 110, LVCFMT_RIGHT, CellKind::Money}, ActualCell<2>},
    {{QString(), 110, LVCFMT_RIGHT, CellKind::Money}, ActualCell<1>},
    {{u"예산"_s, 110, LVCFMT_RIGHT, CellKind::Money}, [](const BudgetGridRow& r) { return AmountCell(r.budget); }},
    {{u"결산"_s, 110, LVCFMT_RIGHT, CellKind::Money}, ActualCell<0>},
    {{u"잔액"_s, 80, LVCFMT_RIGHT, CellKind::Money}, [](const BudgetGridRow& r) { return AmountCell(r.remainder); }},
    {{u"퍼센트"_s, 80, LVCFMT_RIGHT, CellKind::Text}, [](const BudgetGridRow& r) { return TextCell(r.share); }},
};

std::vector<ListRow> ListRowsOf(const std::vector<BudgetGridRow>& records)
{
    std::vector<ListRow> rows(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        rows[i].cells = CellsOfRecord(BudgetColumns(), records[i]);
        // The key travels with the row, because its position changes as categories come and go.
        rows[i].data = records[i].key;
    }
    return rows;
}

// The row map and the rows that never open the editor, from the rows shown.
void IndexRows(CMyListCtrl& list, QHash<int, int>& rows)
{
    // Built anew each time, since old positions may no longer hold after rows are added or
    // removed.
    rows.clear();
    list.SetReadOnlyRow(-1);
    for (int row = 0; row < list.GetItemCount(); ++row) {
        const int key = int(list.GetItemData(row));
        rows.insert(key, row);
        if (BudgetRow::IsComputed(key))
            list.SetReadOnlyRow(row);
    }
}

} // namespace

std::span<const RecordColumn<BudgetGridRow>> BudgetColumns() { return kBudgetColumns; }

std::vector<BudgetGridRow> BudgetGridRows(const BudgetMonthData& data)
{
    std::vector<BudgetGridRow> out;
    // Without categories there are no rows at all, not even the totals.
    if (data.categories.isEmpty())
        return out;
    for (const BudgetCategory& c : data.categories)
        out.push_back(LabelRow(c.key, c.name));
    // One period with uncategorised expenses is enough to add the row for all periods.
    const bool noItem = std::any_of(data.actuals.begin(), data.actuals.end(),
                                    [](const BudgetActuals& a) { return a.uncategorised.has_value(); });
    if (noItem)
        out.push_back(LabelRow(BudgetRow::NoItem, ReportDao::NoItemName()));
    const std::pair<int, QString> totals[] = {
        {BudgetRow::Income, u"[수입합계]"_s},
        {BudgetRow::ExpenseTotal, u"[지출합계]"_s},
        {BudgetRow::IncomeLessExpense, u"[수입-지출]"_s},
        {BudgetRow::Savings, u"[저축/투자이체]"_s},
        {BudgetRow::Debt, u"[부채 이체]"_s},
        {BudgetRow::Remainder, u"[수입-지출-저축/투자이체-부채이체]"_s},
    };
    for (const auto& [key, label] : totals)
        out.push_back(LabelRow(key, label));

    // These pointers go into the vector's storage, so they are taken only after the last row is
    // added; a later push_back could move the rows and leave them dangling.
    QHash<int, BudgetGridRow*> byKey;
    for (BudgetGridRow& r : out)
        byKey.insert(r.key, &r);
    // The actual amounts must be in place before the budget figures, which read actual[0] for the
    // remainder and share.
    for (size_t i = 0; i < data.actuals.size(); ++i)
        SetActuals(byKey, i, data.actuals[i]);
    // The row pointer is used unchecked in the second lambda because BudgetFiguresOf asks for an
    // actual amount only after the first has confirmed the row.
    const QHash<int, BudgetFigures> figures = BudgetFiguresOf(
        data.budgets, [&](int key) { return byKey.contains(key); },
        [&](int key) { return byKey.value(key)->actual[0]; }, false);
    for (auto it = figures.begin(); it != figures.end(); ++it) {
        BudgetGridRow* r = byKey.value(it.key());
        r->budget = it->budget;
        r->remainder = it->remainder;
        r->share = it->share;
    }
    return out;
}

// Works in two ways. Without a memo edit it copies the stored budgets of periods[0] into the rows
// already shown and leaves the other columns' amounts alone; with one it reloads the whole table
// and the memo.
bool FillBudgetTable(CMyListCtrl& list, QPlainTextEdit* memo, const BudgetPeriods& periods, QHash<int, int>& rows)
{
    if (!memo) {
        QList<BudgetAmount> budgets;
        const bool ok = BudgetDao::LoadBudgets(periods[0].yearMonth(), budgets);
        // Last month's budgets over this month's actual amounts.
        const QHash<int, BudgetFigures> figures = BudgetFiguresOf(
            budgets, [&](int key) { return rows.contains(key); },
            [&](int key) {
                double actual = 0;
                return list.GetItemValue(rows.value(key), kBudgetActualCol, actual) ? std::optional(actual)
                                                                                     : std::nullopt;
            },
            true);
        // Only rows with figures are touched, so a row without a stored budget keeps what it
        // shows.
        for (auto it = figures.begin(); it != figures.end(); ++it) {
            const int row = rows.value(it.key());
            if (it->budget)
                list.SetItemValue(row, kBudgetBudgetCol, *it->budget);
            if (it->remainder) {
                list.SetItemValue(row, kBudgetRemainCol, *it->remainder);
                list.SetItemText(row, kBudgetPercentCol, it->share);
            }
        }
        return ok;
    }

    BudgetMonthData data;
    const bool ok = BudgetDao::LoadMonth(periods, data);
    // An open cell editor belongs to a row that is about to go, so it is closed before the rows
    // are deleted.
    list.CancelEdit();
    list.DeleteAllItems();
    std::vector<ListRow> shown = ListRowsOf(BudgetGridRows(data));
    for (size_t i = 0; i < shown.size(); ++i) {
        const int row = list.InsertItem(int(i), QString(), shown[i].data);
        list.SetItemCells(row, shown[i].cells);
    }
    IndexRows(list, rows);

    if (!data.categories.isEmpty()) { // an empty table leaves the memo edit as it is
        // setPlainText would otherwise emit textChanged, and loading would look like typing to
        // whoever listens.
        const QSignalBlocker quiet(memo);
        memo->setPlainText(data.memo);
    }
    return ok;
}

// Refreshes the rows in place instead of clearing the list. A failed load returns before anything
// is changed, leaving the table and the map as they were.
bool UpdateBudgetTable(CMyListCtrl& list, const BudgetPeriods& periods, QHash<int, int>& rows, bool keepBudgets)
{
    BudgetMonthData data;
    if (!BudgetDao::LoadMonth(periods, data))
        return false;
    std::vector<ListRow> fresh = ListRowsOf(BudgetGridRows(data));
    if (keepBudgets) {
        // What the budget column shows (typed, not saved) stays.
        const std::vector<ListRow>& shown = list.listModel()->rows();
        for (ListRow& r : fresh) {
            // The map still describes the old rows at this point, so this must run before the
            // replacement and IndexRows. A key that was not shown before keeps its loaded budget.
            const auto at = rows.constFind(int(r.data));
            if (at == rows.constEnd() || *at >= int(shown.size()))
                continue;
            const ListCells& cells = shown[size_t(*at)].cells;
            // A cell with a number is carried over as a number with its kind, so it can still be
            // read as an amount on saving; otherwise its text is copied.
            if (cells.hasValue(kBudgetBudgetCol))
                r.cells.setValue(kBudgetBudgetCol, cells.kind(kBudgetBudgetCol), cells.number(kBudgetBudgetCol));
            else
                r.cells.set(kBudgetBudgetCol, cells.value(kBudgetBudgetCol));
        }
    }
    // Rows are matched by their key, so a row counts as the same one even if its position or label
    // has changed.
    ReplaceRowsInPlace(&list, std::move(fresh), [](const ListRow& r) { return QString::number(r.data); });
    IndexRows(list, rows);
    return true;
}

bool SaveBudgetTable(const CMyListCtrl& list, int yearMonth, const QString& memo)
{
    QList<BudgetAmount> budgets;
    for (int row = 0; row < list.GetItemCount(); ++row) {
        const int key = int(list.GetItemData(row));
        // Rows whose key is not stored, such as computed ones, are skipped, as their figures are
        // derived again on each load.
        if (!BudgetRow::IsStored(key))
            continue;
        // A budget is the amount in its cell (written by the table, or read
        // from what was typed); an emptied cell is none.
        double amount = 0;
        if (!list.GetItemValue(row, kBudgetBudgetCol, amount))
            amount = 0;
        // An emptied cell is passed on as 0 instead of being skipped, so the save is told about
        // it; on loading, a 0 shows as blank again.
        budgets.append({key, amount});
    }
    return BudgetDao::SaveMonth(yearMonth, budgets, memo);
}

} // namespace sorami::screens
