// The budget grid's column table, and the panel following the ledger's
// change notices: a transaction saved, edited or deleted, a category
// renamed, the month's budgets saved rewrite in place exactly the rows
// whose figures changed (no reset), a row that comes or goes ("(항목 없음)")
// is inserted or removed alone, a budget typed and not saved stays, and the
// grid then equals one built afresh.

#include "screens/budget/tests/BudgetFixture.h"

#include "screens/Panel.h"
#include "DB/ItemDao.h"
#include "DB/TransferDao.h"
#include "controls/tests/ListShown.h"
#include "testsupport/ModelCounts.h"

#include <QAbstractItemModelTester>

using namespace sorami;
using namespace sorami::screens;
using namespace Qt::Literals::StringLiterals;
using sorami::test::BudgetScreenTest;

namespace {



QStringList FreshGrid()
{
    CDlgBuget fresh;
    fresh.show();
    return ctltest::ListShown(fresh.List());
}

_tagTransfer Expense(int low, double money, int day)
{
    _tagTransfer t;
    t.year = 2024;
    t.month = 3;
    t.day = day;
    t.item = low;
    t.from = 1;
    t.money = money;
    t.type = 1;
    t.property = 2;
    return t;
}

class BudgetFollows : public BudgetScreenTest {};

} // namespace

TEST(BudgetColumns, TheTableHoldsTheGridsColumns)
{
    const std::span<const RecordColumn<BudgetGridRow>> table = BudgetColumns();
    struct Case {
        BudgetCol col;
        const char16_t* title;
        CellKind kind;
    };
    // Every column right-aligned; the month columns are named by the months shown.
    const Case cases[] = {
        {BudgetCol::Label, u"항목", CellKind::Text},      {BudgetCol::ThreeBefore, u"", CellKind::Money},
        {BudgetCol::TwoBefore, u"", CellKind::Money},      {BudgetCol::OneBefore, u"", CellKind::Money},
        {BudgetCol::Budget, u"예산", CellKind::Money},     {BudgetCol::Actual, u"결산", CellKind::Money},
        {BudgetCol::Remainder, u"잔액", CellKind::Money},  {BudgetCol::Percent, u"퍼센트", CellKind::Text},
    };
    ASSERT_EQ(table.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.col));
        EXPECT_EQ(table[size_t(c.col)].column.title, QString::fromUtf16(c.title));
        EXPECT_EQ(table[size_t(c.col)].column.kind, c.kind);
        EXPECT_EQ(table[size_t(c.col)].column.format, LVCFMT_RIGHT);
    }
}

TEST_F(BudgetFollows, TheGridRewritesOnlyTheRowsAWriteChanges)
{
    EXPECT_TRUE(CDlgPanel<CDlgBuget>().FollowsDataChanges());
    Tx(QDate(2024, 3, 5), kPay, 1000000, 0, 0);
    Tx(QDate(2024, 3, 6), kFoodOut, 10000, 1, 2);
    Tx(QDate(2024, 2, 6), kRent, 500000, 1, 2);
    Budget(202403, kFood, 40000);
    Budget(202403, BudgetRow::Income, 2000000);
    CDlgBuget dlg;
    CMyListCtrl* list = dlg.List();
    QAbstractItemModelTester tester(list->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    dlg.show();
    QCoreApplication::processEvents();
    const auto rowOf = [&](int key) { return dlg.RowMap().value(key, -1); };
    ASSERT_EQ(list->GetItemCount(), 9);
    test::ModelCounts counts(list->model());
    // The rows a change of the food expenses moves: its own, the expense
    // total and the two computed from it and the income.
    const QSet<int> foodRows{rowOf(kFood), rowOf(BudgetRow::ExpenseTotal), rowOf(BudgetRow::IncomeLessExpense),
                             rowOf(BudgetRow::Remainder)};

    // A transaction saved.
    _tagTransfer t = Expense(kFoodOut, 5000, 7);
    ASSERT_TRUE(TransferDao::InsertTransfer(t));
    EXPECT_EQ(counts.resets + counts.layouts + counts.inserted + counts.removed, 0);
    EXPECT_EQ(counts.changedRows, foodRows);
    EXPECT_EQ(Cell(dlg, kFood, kBudgetActualCol), u"15,000"_s);
    EXPECT_EQ(Cell(dlg, kFood, kBudgetPercentCol), u"38 %"_s);
    EXPECT_EQ(ctltest::ListShown(list), FreshGrid());

    // Edited, then deleted.
    counts.clear();
    t.money = 7000;
    ASSERT_TRUE(TransferDao::UpdateTransfer(t));
    EXPECT_EQ(counts.resets + counts.inserted + counts.removed, 0);
    EXPECT_EQ(counts.changedRows, foodRows);
    EXPECT_EQ(ctltest::ListShown(list), FreshGrid());
    counts.clear();
    ASSERT_TRUE(TransferDao::DeleteTransfer(t.key));
    EXPECT_EQ(counts.resets + counts.inserted + counts.removed, 0);
    EXPECT_EQ(counts.changedRows, foodRows);
    EXPECT_EQ(Cell(dlg, kFood, kBudgetActualCol), u"10,000"_s);
    EXPECT_EQ(ctltest::ListShown(list), FreshGrid());

    // An expense of another month of the four: its column alone moves.
    counts.clear();
    _tagTransfer before = Expense(kBusCard, 3000, 9);
    before.month = 1;
    ASSERT_TRUE(TransferDao::InsertTransfer(before));
    EXPECT_EQ(counts.resets + counts.inserted + counts.removed, 0);
    EXPECT_EQ(counts.changedRows, (QSet<int>{rowOf(kBus), rowOf(BudgetRow::ExpenseTotal)}));
    EXPECT_EQ(ctltest::ListShown(list), FreshGrid());

    // An expense without a category brings its row "(항목 없음)": inserted alone.
    counts.clear();
    _tagTransfer loose = Expense(-1, 2000, 8);
    ASSERT_TRUE(TransferDao::InsertTransfer(loose));
    EXPECT_EQ(counts.resets, 0);
    EXPECT_EQ(counts.inserted, 1);
    EXPECT_EQ(counts.removed, 0);
    ASSERT_EQ(list->GetItemCount(), 10);
    EXPECT_EQ(ctltest::ListShown(list), FreshGrid());
    counts.clear();
    ASSERT_TRUE(TransferDao::DeleteTransfer(loose.key));
    EXPECT_EQ(counts.resets + counts.inserted, 0);
    EXPECT_EQ(counts.removed, 1);
    EXPECT_EQ(ctltest::ListShown(list), FreshGrid());

    // A category renamed: its label alone.
    counts.clear();
    ASSERT_TRUE(ItemDao::UpdateItem(u"교통비"_s, kBus, -1));
    EXPECT_EQ(counts.resets + counts.inserted + counts.removed, 0);
    EXPECT_EQ(counts.changedRows, QSet<int>{rowOf(kBus)});
    EXPECT_EQ(Cell(dlg, kBus, kBudgetLabelCol), u"교통비"_s);

    // A budget typed and not saved stays through a write; saved, it gives
    // its row's remainder and share, and the totals, in place.
    TypeBudget(dlg, kHouse, u"300,000"_s);
    QTest::keyClick(list->Editor(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg.IsModified());
    t = Expense(kRent, 250000, 10);
    ASSERT_TRUE(TransferDao::InsertTransfer(t));
    EXPECT_EQ(Cell(dlg, kHouse, kBudgetBudgetCol), u"300,000"_s);
    EXPECT_EQ(Cell(dlg, kHouse, kBudgetActualCol), u"250,000"_s);
    EXPECT_TRUE(dlg.IsModified());
    counts.clear();
    Click(dlg, BugetId::SaveAll);
    EXPECT_FALSE(dlg.IsModified());
    EXPECT_EQ(counts.resets + counts.inserted + counts.removed, 0);
    EXPECT_EQ(counts.changedRows, (QSet<int>{rowOf(kHouse), rowOf(BudgetRow::ExpenseTotal),
                                             rowOf(BudgetRow::IncomeLessExpense), rowOf(BudgetRow::Remainder)}));
    EXPECT_EQ(Cell(dlg, kHouse, kBudgetRemainCol), u"50,000"_s);
    EXPECT_EQ(Cell(dlg, kHouse, kBudgetPercentCol), u"83 %"_s);
    EXPECT_EQ(ctltest::ListShown(list), FreshGrid());
}
