// The budget panel as a user drives it: the table of a month, typing
// budgets and a memo, every way a month gets saved (month buttons, the save
// button, hiding the panel, a reload), browsing that saves nothing, copying
// last month's budget, a save the ledger refuses, the accounting months of
// the first days 30 and 31, print and export; the ledger judged with the
// sqlite3 tool.

#include "screens/budget/tests/BudgetFixture.h"

#include "screens/Panel.h"
#include "controls/UiServices.h"
#include "print/tests/PrintTestUtil.h"
#include "core/Amount.h"
#include "core/Utility.h"

#include <QHeaderView>
#include <QLabel>
#include <QProcess>

using namespace sorami;
using namespace sorami::screens;
using namespace Qt::Literals::StringLiterals;
using sorami::test::BudgetScreenTest;

namespace {

constexpr int kIncome = BudgetRow::Income, kSavings = BudgetRow::Savings, kDebt = BudgetRow::Debt,
              kExpenses = BudgetRow::ExpenseTotal, kNet = BudgetRow::IncomeLessExpense,
              kLeft = BudgetRow::Remainder;

} // namespace

class DlgBugetTest : public BudgetScreenTest {};

TEST_F(DlgBugetTest, TheMonthTableAsGiven)
{
    // March 2024: income, three categories' expenses, an investment transfer.
    Tx(QDate(2024, 3, 5), kPay, 1000000, 0, 0);
    Tx(QDate(2024, 3, 6), kFoodOut, 123456, 1, 2);
    Tx(QDate(2024, 3, 31), kRent, 50000, 1, 7);
    Tx(QDate(2024, 3, 7), kBusCard, 1, 1, 2);
    Tx(QDate(2024, 3, 8), -1, 30000, 2, 6);
    // February: income and no expense at all. January: expense, no income.
    Tx(QDate(2024, 2, 1), kPay, 700000, 0, 0);
    Tx(QDate(2024, 1, 31), kFoodOut, 9000, 1, 2);
    Budget(202403, kFood, 500000);
    Budget(202403, kHouse, 0);
    Budget(202403, kBus, 8);
    Budget(202403, kIncome, 2000000);
    Budget(202403, kSavings, 100000);
    ASSERT_TRUE(ExecDML(u"insert into t_buget_memo (yearmonth, bmemo) values (202403, 'it''s\n두 줄')"_s));

    CDlgBuget dlg;
    dlg.resize(1100, 600);
    dlg.show();
    EXPECT_EQ(Start(dlg), u"2024-03-01"_s);
    EXPECT_EQ(dlg.Item<QLineEdit>(BugetId::EndDate)->text(), u"2024-03-31"_s);
    CMyListCtrl* list = dlg.List();
    ASSERT_EQ(list->GetItemCount(), 9);
    QStringList labels;
    for (int r = 0; r < 9; ++r)
        labels << list->GetItemText(r, 0);
    EXPECT_EQ(labels, (QStringList{u"주거"_s, u"식비"_s, u"교통"_s, u"[수입합계]"_s, u"[지출합계]"_s, u"[수입-지출]"_s,
                                   u"[저축/투자이체]"_s, u"[부채 이체]"_s,
                                   u"[수입-지출-저축/투자이체-부채이체]"_s}));
    QList<qintptr> keys;
    for (int r = 0; r < 9; ++r)
        keys << list->GetItemData(r);
    EXPECT_EQ(keys, (QList<qintptr>{kHouse, kFood, kBus, -1, -3, -4, -2, -6, -5}));
    QStringList headers;
    for (int c = 0; c < 8; ++c)
        headers << Header(dlg, c);
    EXPECT_EQ(headers, (QStringList{u"항목"_s, u"2023년 12월 결산"_s, u"2024년 1월 결산"_s, u"2024년 2월 결산"_s,
                                    u"2024년 3월 예산"_s, u"2024년 3월 결산"_s, u"잔액"_s, u"퍼센트"_s}));

    //                                 Dec  Jan       Feb        budget        actual       left        %
    EXPECT_EQ(Row(dlg, kFood), (QStringList{u"식비"_s, u""_s, u"9,000"_s, u""_s, u"500,000"_s, u"123,456"_s,
                                            u"376,544"_s, u"25 %"_s}));
    // A stored budget of 0 shows nothing; its remainder is the negative actual.
    EXPECT_EQ(Row(dlg, kHouse), (QStringList{u"주거"_s, u""_s, u""_s, u""_s, u""_s, u"50,000"_s, u"-50,000"_s, u""_s}));
    // 12.5 % rounds half away from zero.
    EXPECT_EQ(Row(dlg, kBus), (QStringList{u"교통"_s, u""_s, u""_s, u""_s, u"8"_s, u"1"_s, u"7"_s, u"13 %"_s}));
    EXPECT_EQ(Row(dlg, kIncome), (QStringList{u"[수입합계]"_s, u""_s, u""_s, u"700,000"_s, u"2,000,000"_s,
                                              u"1,000,000"_s, u"1,000,000"_s, u"50 %"_s}));
    // February has no expense: its totals stay empty. January has no
    // income: no income-based rows.
    EXPECT_EQ(Row(dlg, kExpenses), (QStringList{u"[지출합계]"_s, u""_s, u"9,000"_s, u""_s, u"500,008"_s,
                                                u"173,457"_s, u"326,551"_s, u"35 %"_s}));
    EXPECT_EQ(Row(dlg, kNet), (QStringList{u"[수입-지출]"_s, u""_s, u""_s, u""_s, u"1,499,992"_s, u"826,543"_s,
                                           u""_s, u""_s}));
    EXPECT_EQ(Row(dlg, kSavings), (QStringList{u"[저축/투자이체]"_s, u""_s, u""_s, u""_s, u"100,000"_s, u"30,000"_s,
                                               u"70,000"_s, u"30 %"_s}));
    EXPECT_EQ(Row(dlg, kDebt), (QStringList{u"[부채 이체]"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s}));
    EXPECT_EQ(Row(dlg, kLeft), (QStringList{u"[수입-지출-저축/투자이체-부채이체]"_s, u""_s, u""_s, u""_s,
                                            u"1,399,992"_s, u"796,543"_s, u""_s, u""_s}));
    EXPECT_EQ(Memo(dlg)->toPlainText(), u"it's\n두 줄"_s);

    // Only the budget column of the non-computed rows opens the editor; the
    // colours tell them apart.
    for (int r = 0; r < 9; ++r) {
        const bool computed = BudgetRow::IsComputed(int(keys[r]));
        EXPECT_EQ(list->IsReadOnlyRow(r), computed) << r;
        EXPECT_EQ(list->CellBackground(r, 4), computed ? QColor(0xF4, 0xF2, 0xEB) : QColor(0xFF, 0xFF, 0xC8)) << r;
        EXPECT_EQ(list->CellBackground(r, 5), computed ? QColor(0xF4, 0xF2, 0xEB) : QColor(Qt::white)) << r;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->GetSubItemRect(r, 4).center());
        EXPECT_EQ(list->EditorVisible(), !computed) << r;
        list->CancelEdit();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->GetSubItemRect(r, 5).center());
        EXPECT_FALSE(list->EditorVisible()) << r;
    }
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(list->GetColumnFormat(c), LVCFMT_RIGHT) << c;
    EXPECT_TRUE(list->horizontalHeader()->sectionsMovable());
    EXPECT_FALSE(dlg.IsModified());
    // Enter and Escape leave the panel as it is.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QTest::keyClick(&dlg, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
}

// Expenses that no category row holds (none, a deleted category, a low
// category whose high one is gone, an expense filed under an income
// category) are shown in one "(항목 없음)" row after the categories, and
// [지출합계] of each month is the month's whole expense as sqlite3 sums it.
TEST_F(DlgBugetTest, ExpensesWithoutACategoryCountInTheExpenseTotal)
{
    ASSERT_TRUE(ExecDML(u"insert into t_item (it_key, it_highkey, it_isincome, it_order, it_name) values "
                        "(61, 99, 0, 0, '고아')"_s));
    Tx(QDate(2024, 3, 5), kPay, 1000000, 0, 0);
    Tx(QDate(2024, 3, 6), kFoodOut, 123456, 1, 2);
    Tx(QDate(2024, 3, 7), -1, 18000, 1, 2);
    Tx(QDate(2024, 3, 8), 999, 7000, 1, 3);
    Tx(QDate(2024, 3, 9), 61, 400, 1, 2);
    Tx(QDate(2024, 3, 10), kPay, 250, 1, 2);
    ASSERT_TRUE(ExecDML(u"insert into t_transfer (t_date, t_low, t_memo, t_from, t_to, t_money, t_type, t_ttype) "
                        "values ('2024-03-11', NULL, '', 1, 2, 150000, 1, 2)"_s));
    // February: only an expense without a category. January: none at all.
    Tx(QDate(2024, 2, 12), -1, 5000, 1, 2);
    Tx(QDate(2024, 1, 12), kRent, 650000, 1, 7);
    Budget(202403, kFood, 500000);

    CDlgBuget dlg;
    dlg.resize(1100, 600);
    dlg.show();
    CMyListCtrl* list = dlg.List();
    ASSERT_EQ(list->GetItemCount(), 10);
    EXPECT_EQ(list->GetItemText(3, 0), u"(항목 없음)"_s);
    EXPECT_EQ(list->GetItemData(3), BudgetRow::NoItem);
    EXPECT_TRUE(list->IsReadOnlyRow(3));
    EXPECT_EQ(list->CellBackground(3, 4), QColor(0xF4, 0xF2, 0xEB));
    //                                                   Dec    Jan    Feb        budget  actual       left  %
    EXPECT_EQ(Row(dlg, BudgetRow::NoItem), (QStringList{u"(항목 없음)"_s, u""_s, u""_s, u"5,000"_s, u""_s,
                                                        u"175,650"_s, u""_s, u""_s}));
    const auto monthExpense = [&](const QString& from, const QString& to) {
        return FormatMoney(ParseDouble(Cli(u"select sum(t_money) from t_transfer where t_type=1 and t_date>='%1' "
                                           "and t_date<='%2'"_s.arg(from, to))));
    };
    EXPECT_EQ(Cell(dlg, kExpenses, 5), monthExpense(u"2024-03-01"_s, u"2024-03-31"_s));
    EXPECT_EQ(Cell(dlg, kExpenses, 5), u"299,106"_s);
    EXPECT_EQ(Cell(dlg, kExpenses, 3), monthExpense(u"2024-02-01"_s, u"2024-02-29"_s));
    EXPECT_EQ(Cell(dlg, kExpenses, 2), monthExpense(u"2024-01-01"_s, u"2024-01-31"_s));
    EXPECT_EQ(Cell(dlg, kNet, 5), u"700,894"_s);
    // The budget total and what is left are the categories' alone.
    EXPECT_EQ(Cell(dlg, kExpenses, 4), u"500,000"_s);
    EXPECT_EQ(Cell(dlg, kExpenses, 6), u"200,894"_s);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->GetSubItemRect(3, 4).center());
    EXPECT_FALSE(list->EditorVisible());

    Shot(&dlg, u"budget_no_item"_s);

    // Saving stores no budget for it, and the month is shown again alike.
    Click(dlg, BugetId::SaveAll);
    EXPECT_EQ(Cli(u"select count(*) from t_buget where item=%1"_s.arg(BudgetRow::NoItem)), u"0"_s);
    EXPECT_EQ(list->GetItemCount(), 10);
    EXPECT_EQ(Row(dlg, BudgetRow::NoItem).value(5), u"175,650"_s);
}

TEST_F(DlgBugetTest, FitsTheMainWindowSmallAndLarge)
{
    Tx(QDate(2024, 3, 5), kPay, 2500000, 0, 0);
    Tx(QDate(2024, 3, 6), kFoodOut, 323456, 1, 2);
    Tx(QDate(2024, 2, 6), kRent, 650000, 1, 7);
    Budget(202403, kFood, 400000);
    Budget(202403, kIncome, 2500000);
    ASSERT_TRUE(ExecDML(u"insert into t_buget_memo (yearmonth, bmemo) values (202403, '관리비 인상 예정\n보험 갱신')"_s));
    QWidget view;
    screens::CDlgPanel<CDlgBuget> panel;
    for (const QSize size : {QSize(720, 440), QSize(1400, 820)}) {
        view.resize(size);
        if (!panel.IsCreated())
            panel.Create(&view);
        panel.SetSize(size.width(), size.height());
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QApplication::processEvents();
        CDlgBuget& dlg = *panel.dialog();
        EXPECT_EQ(dlg.geometry(), view.rect());
        // Every control lies inside the page, none over another.
        using enum BugetId;
        const BugetId ids[] = {PrevMonth, NextMonth, ThisMonth, SaveAll, Print,    Export,
                               CopyLastMonth, Memo, StartDate, EndDate, List};
        QList<QRect> placed;
        for (BugetId id : ids) {
            QWidget* w = dlg.GetDlgItem(id);
            ASSERT_NE(w, nullptr) << int(id);
            const QRect r(w->mapTo(&dlg, QPoint(0, 0)), w->size());
            EXPECT_TRUE(dlg.rect().contains(r)) << int(id) << " at " << size.width();
            for (qsizetype i = 0; i < placed.size(); ++i)
                EXPECT_FALSE(placed[i].intersects(r)) << int(id) << " meets " << int(ids[i]) << " at " << size.width();
            placed << r;
        }
        // The date labels sit beside their edits, not under them.
        for (QLabel* label : dlg.findChildren<QLabel*>()) {
            const QRect r(label->mapTo(&dlg, QPoint(0, 0)), label->size());
            for (BugetId id : {BugetId::StartDate, BugetId::EndDate})
                EXPECT_FALSE(placed[id == BugetId::StartDate ? 8 : 9].intersects(r)) << label->text().toStdString();
        }
        Shot(&view, u"budget_panel_%1"_s.arg(size.width()));
    }
}

TEST_F(DlgBugetTest, BrowsingSavesNothing)
{
    Budget(202402, kFood, 1000);
    CDlgBuget dlg;
    dlg.show();
    Click(dlg, BugetId::PrevMonth);
    EXPECT_EQ(Start(dlg), u"2024-02-01"_s);
    EXPECT_EQ(Cell(dlg, kFood, 4), u"1,000"_s);
    // An editor opened and left without typing, another cell clicked.
    TypeBudget(dlg, kFood, QString());
    QTest::mouseClick(dlg.List()->viewport(), Qt::LeftButton, {},
                      dlg.List()->GetSubItemRect(dlg.RowMap().value(kHouse), 4).center());
    QTest::keyClick(dlg.List()->Editor(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(dlg.IsModified());
    Click(dlg, BugetId::NextMonth);
    Click(dlg, BugetId::NextMonth);
    Click(dlg, BugetId::ThisMonth);
    dlg.Refresh();
    EXPECT_TRUE(dlg.SaveIfModified());
    EXPECT_EQ(Start(dlg), u"2024-03-01"_s);
    EXPECT_FALSE(dlg.IsModified());
    EXPECT_EQ(Cli(u"select count(*) from t_buget"_s), u"1"_s);
    EXPECT_EQ(Cli(u"select count(*) from t_buget_memo"_s), u"0"_s);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(DlgBugetTest, MonthButtonsSaveTheMonthThatIsLeft)
{
    Tx(QDate(2024, 3, 2), kFoodOut, 40000, 1, 2);
    CDlgBuget dlg;
    dlg.show();
    EnterBudget(dlg, kFood, u"300000"_s);
    EXPECT_TRUE(dlg.IsModified());
    EXPECT_EQ(Cell(dlg, kFood, 4), u"300,000"_s);
    Click(dlg, BugetId::NextMonth); // "다음달 >>"
    EXPECT_EQ(Start(dlg), u"2024-04-01"_s);
    EXPECT_EQ(Header(dlg, 4), u"2024년 4월 예산"_s);
    // Every stored row of the month has a budget (an empty cell is 0).
    EXPECT_EQ(Stored(202403), u"-6=0.0 -2=0.0 -1=0.0 10=300000.0 20=0.0 40=0.0"_s);
    EXPECT_EQ(Cli(u"select yearmonth, typeof(bmemo), bmemo from t_buget_memo"_s), u"202403|text|"_s);
    EXPECT_EQ(Stored(202404), QString());
    EXPECT_FALSE(dlg.IsModified());
    EXPECT_EQ(Cell(dlg, kFood, 4), QString());
    // The month shown, its March column.
    EXPECT_EQ(Cell(dlg, kFood, 3), u"40,000"_s);

    // An open edit (no Enter) goes with the month too: "<< 이전달".
    TypeBudget(dlg, kHouse, u"777"_s);
    Click(dlg, BugetId::PrevMonth);
    EXPECT_EQ(Start(dlg), u"2024-03-01"_s);
    EXPECT_EQ(Stored(202404), u"-6=0.0 -2=0.0 -1=0.0 10=0.0 20=777.0 40=0.0"_s);
    EXPECT_EQ(Cell(dlg, kFood, 4), u"300,000"_s);
    EXPECT_EQ(Cell(dlg, kFood, 6), u"260,000"_s);
    EXPECT_EQ(Cell(dlg, kFood, 7), u"13 %"_s);

    // "이번달" from another month saves too.
    Click(dlg, BugetId::NextMonth);
    Memo(dlg)->setPlainText(u"4월"_s);
    Click(dlg, BugetId::ThisMonth);
    EXPECT_EQ(Start(dlg), u"2024-03-01"_s);
    EXPECT_EQ(Cli(u"select bmemo from t_buget_memo where yearmonth=202404"_s), u"4월"_s);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(DlgBugetTest, SaveButtonStoresAndRecomputesAndTheMemoComesBackAsTyped)
{
    Tx(QDate(2024, 3, 2), kFoodOut, 1000, 1, 2);
    CDlgBuget dlg;
    dlg.show();
    EnterBudget(dlg, kFood, u"4,000"_s);
    // What was typed is read once, into the amount the cell holds.
    double typed = 0;
    EXPECT_TRUE(dlg.List()->GetItemValue(dlg.RowMap().value(kFood, -1), screens::kBudgetBudgetCol, typed));
    EXPECT_EQ(typed, 4000);
    QTest::keyClicks(Memo(dlg), u"1.50"_s);
    EXPECT_TRUE(dlg.IsModified());
    Click(dlg, BugetId::SaveAll);
    EXPECT_FALSE(dlg.IsModified());
    EXPECT_EQ(Stored(202403), u"-6=0.0 -2=0.0 -1=0.0 10=4000.0 20=0.0 40=0.0"_s);
    // The memo is kept as its own bytes, not as the number 1.5.
    EXPECT_EQ(Cli(u"select typeof(bmemo), hex(bmemo) from t_buget_memo"_s), u"blob|312E3530"_s);
    EXPECT_EQ(Memo(dlg)->toPlainText(), u"1.50"_s);
    EXPECT_EQ(Cell(dlg, kFood, 6), u"3,000"_s);
    EXPECT_EQ(Cell(dlg, kFood, 7), u"25 %"_s);
    // Zero budgets saved show empty after the rebuild.
    EXPECT_EQ(Cell(dlg, kHouse, 4), QString());

    // A memo of several lines with apostrophes, saved with the button.
    Memo(dlg)->setPlainText(u"첫 줄 'a'\n둘째 줄\n"_s);
    Click(dlg, BugetId::SaveAll);
    EXPECT_EQ(Memo(dlg)->toPlainText(), u"첫 줄 'a'\n둘째 줄\n"_s);
    EXPECT_EQ(Cli(u"select count(*) from t_buget_memo"_s), u"1"_s);
    CDlgBuget again;
    again.show();
    EXPECT_EQ(Memo(again)->toPlainText(), u"첫 줄 'a'\n둘째 줄\n"_s);
}

// A budget cell takes a number within the amount rule only. Whatever way
// the edit is written (Enter, Tab, a click on another cell, the save
// button), a text that is no number, or a number beyond the rule, is
// refused with a message (the rule's naming the category), the cell keeps
// its budget and the ledger keeps the stored one; the editor keeps what was
// typed until then, digit for digit.
TEST_F(DlgBugetTest, ABudgetThatIsNoNumberOrBeyondTheRuleIsRefusedAndTheOldOneStays)
{
    Budget(202403, kFood, 300000);
    CDlgBuget dlg;
    dlg.show();
    ASSERT_EQ(Cell(dlg, kFood, 4), u"300,000"_s);
    CMyListCtrl* list = dlg.List();
    const std::function<void()> writes[] = {
        [&] { QTest::keyClick(list->Editor(), Qt::Key_Return); },
        [&] { QTest::keyClick(list->Editor(), Qt::Key_Tab); },
        [&] {
            const int house = dlg.RowMap().value(kHouse);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->GetSubItemRect(house, 4).center());
        },
        [&] { Click(dlg, BugetId::SaveAll); },
    };
    const auto noNumber = [](const QString& text) {
        return u"예산은 500,000처럼 숫자로 입력하세요.\n\n\"%1\"은(는) 숫자가 아니어서 예산을 바꾸지 않았습니다."_s.arg(text);
    };
    const QString beyond = AmountOutOfRangeMessage(u"식비 예산"_s);
    const test::TypedAmount huge = test::TooLongForADouble();
    const struct {
        QString typed;
        QString shown; // in the editor as typed
        QString message;
    } cases[] = {
        {u"50만원"_s, u"50만원"_s, noNumber(u"50만원"_s)},
        {u"abc"_s, u"abc"_s, noNumber(u"abc"_s)},
        {u"5만"_s, u"5만"_s, noNumber(u"5만"_s)},
        {u"1,000원"_s, u"1,000원"_s, noNumber(u"1,000원"_s)},
        {u"-"_s, u"-"_s, noNumber(u"-"_s)},
        {u"1,000,000,000,000,001"_s, u"1,000,000,000,000,001"_s, beyond},
        {u"-2000000000000000"_s, u"-2,000,000,000,000,000"_s, beyond},
        {u"99999999999999999999"_s, u"99,999,999,999,999,999,999"_s, beyond},
        {huge.typed, huge.grouped, beyond},
    };
    for (const auto& c : cases) {
        for (int way = 0; way < 4; ++way) {
            SCOPED_TRACE(c.typed.left(30).toStdString() + " / " + std::to_string(way));
            boxes.clear();
            TypeBudget(dlg, kFood, c.typed);
            EXPECT_EQ(list->Editor()->text(), c.shown); // nothing dropped or changed as typed
            writes[way]();
            EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.count() == 1; }, 5000));
            EXPECT_EQ(boxes.lastText(), c.message);
            // The refused text is gone; a click elsewhere may have opened
            // the cell it was aimed at.
            if (list->EditorVisible()) {
                EXPECT_EQ(way, 2);
                EXPECT_EQ(list->CurrentRow(), dlg.RowMap().value(kHouse));
                list->CancelEdit();
            }
            EXPECT_EQ(Cell(dlg, kFood, 4), u"300,000"_s);
            Click(dlg, BugetId::SaveAll);
            EXPECT_EQ(Cli(u"select bmoney from t_buget where yearmonth=202403 and item=%1"_s.arg(kFood)), u"300000.0"_s);
        }
    }
    // A number is taken as before, grouped as typed; the limit itself is
    // within the rule.
    boxes.clear();
    EnterBudget(dlg, kFood, u"450000"_s);
    EXPECT_EQ(Cell(dlg, kFood, 4), u"450,000"_s);
    Click(dlg, BugetId::SaveAll);
    EXPECT_EQ(Cli(u"select bmoney from t_buget where yearmonth=202403 and item=%1"_s.arg(kFood)), u"450000.0"_s);
    EnterBudget(dlg, kHouse, u"-1000000000000000"_s);
    EXPECT_EQ(Cell(dlg, kHouse, 4), u"-1,000,000,000,000,000"_s);
    Click(dlg, BugetId::SaveAll);
    EXPECT_EQ(Cli(u"select bmoney from t_buget where yearmonth=202403 and item=%1"_s.arg(kHouse)), u"-1.0e+15"_s);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(DlgBugetTest, HidingThePanelAndReloadingSaveFirst)
{
    QWidget view;
    view.resize(1000, 600);
    screens::CDlgPanel<CDlgBuget> panel;
    panel.Create(&view);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    CDlgBuget& dlg = *panel.dialog();
    TypeBudget(dlg, kBus, u"2500"_s); // left open: the hide writes it first
    panel.Hide();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(Stored(202403), u"-6=0.0 -2=0.0 -1=0.0 10=0.0 20=0.0 40=2500.0"_s);
    // Shown again (the host reloads): the budget with its remainder.
    Tx(QDate(2024, 3, 9), kBusCard, 500, 1, 2);
    panel.Refresh();
    panel.Show();
    EXPECT_EQ(Cell(dlg, kBus, 4), u"2,500"_s);
    EXPECT_EQ(Cell(dlg, kBus, 6), u"2,000"_s);
    EXPECT_EQ(Cell(dlg, kBus, 7), u"20 %"_s);

    // A reload (after a dialog of the main window) keeps what was typed.
    EnterBudget(dlg, kHouse, u"9"_s);
    panel.Refresh();
    EXPECT_EQ(Stored(202403), u"-6=0.0 -2=0.0 -1=0.0 10=0.0 20=9.0 40=2500.0"_s);
    EXPECT_EQ(Cell(dlg, kHouse, 4), u"9"_s);
    EXPECT_FALSE(dlg.IsModified());
    // Hidden with nothing changed: nothing is written.
    const QString before = Cli(u"select group_concat(pkey || ':' || bmoney) from t_buget"_s);
    panel.Hide();
    EXPECT_EQ(Cli(u"select group_concat(pkey || ':' || bmoney) from t_buget"_s), before);
}

TEST_F(DlgBugetTest, CopyOfLastMonthIsSavedWithTheMonth)
{
    Budget(202402, kFood, 200000);
    Budget(202402, kHouse, 0);
    Budget(202402, kIncome, 900000);
    Tx(QDate(2024, 3, 3), kFoodOut, 50000, 1, 2);
    CDlgBuget dlg;
    dlg.show();
    EnterBudget(dlg, kBus, u"10"_s);
    Click(dlg, BugetId::CopyLastMonth); // "전 달 예산가져오기"
    EXPECT_EQ(Cell(dlg, kFood, 4), u"200,000"_s);
    EXPECT_EQ(Cell(dlg, kFood, 6), u"150,000"_s);
    EXPECT_EQ(Cell(dlg, kFood, 7), u"25 %"_s);
    EXPECT_EQ(Cell(dlg, kHouse, 4), u"0"_s);  // a copied zero shows
    EXPECT_EQ(Cell(dlg, kBus, 4), u"10"_s);   // no budget last month: kept
    EXPECT_EQ(Cell(dlg, kExpenses, 4), u"200,000"_s);
    EXPECT_EQ(Cell(dlg, kNet, 4), u"700,000"_s);
    EXPECT_TRUE(dlg.IsModified());
    // Leaving the month keeps the copy for March.
    Click(dlg, BugetId::PrevMonth);
    EXPECT_EQ(Stored(202403), u"-6=0.0 -2=0.0 -1=900000.0 10=200000.0 20=0.0 40=10.0"_s);
    EXPECT_EQ(Stored(202402), u"-1=900000.0 10=200000.0 20=0.0"_s);

    // A copy from a month without budgets leaves the cells, the total 0.
    Click(dlg, BugetId::PrevMonth); // January, nothing stored in December
    EnterBudget(dlg, kFood, u"5"_s);
    Click(dlg, BugetId::CopyLastMonth);
    EXPECT_EQ(Cell(dlg, kFood, 4), u"5"_s);
    EXPECT_EQ(Cell(dlg, kExpenses, 4), u"0"_s);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(DlgBugetTest, ARefusedSaveKeepsWhatWasTypedAndTheMonth)
{
    ASSERT_TRUE(ExecDML(u"create trigger refuse_food before insert on t_buget when new.item=10 "
                        "begin select raise(abort, 'refused by test'); end"_s));
    CDlgBuget dlg;
    dlg.show();
    EnterBudget(dlg, kFood, u"300000"_s);
    EnterBudget(dlg, kHouse, u"100"_s);
    Memo(dlg)->setPlainText(u"메모"_s);
    boxes.clear();
    Click(dlg, BugetId::SaveAll);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, u"개발팀 확인"_s);
    EXPECT_TRUE(boxes.lastText().contains(u"refused by test"_s));
    // The rows the ledger took are kept; the screen keeps everything typed.
    EXPECT_EQ(Stored(202403), u"-6=0.0 -2=0.0 -1=0.0 20=100.0 40=0.0"_s);
    EXPECT_EQ(Cli(u"select bmemo from t_buget_memo"_s), u"메모"_s);
    EXPECT_TRUE(dlg.IsModified());
    EXPECT_EQ(Cell(dlg, kFood, 4), u"300,000"_s);
    // Leaving the month tries again, fails again, and stays.
    Click(dlg, BugetId::NextMonth);
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_EQ(Start(dlg), u"2024-03-01"_s);
    EXPECT_EQ(Cell(dlg, kFood, 4), u"300,000"_s);
    dlg.Refresh();
    EXPECT_EQ(boxes.count(), 3);
    EXPECT_EQ(Cell(dlg, kFood, 4), u"300,000"_s);
    EXPECT_TRUE(dlg.IsModified());

    ASSERT_TRUE(ExecDML(u"drop trigger refuse_food"_s));
    Click(dlg, BugetId::NextMonth);
    EXPECT_EQ(Start(dlg), u"2024-04-01"_s);
    EXPECT_EQ(Stored(202403), u"-6=0.0 -2=0.0 -1=0.0 10=300000.0 20=100.0 40=0.0"_s);
    EXPECT_EQ(boxes.count(), 3);
    EXPECT_EQ(Sqlite(LedgerPath(u"alice"_s), u"pragma integrity_check"_s), u"ok"_s);
}

TEST_F(DlgBugetTest, MonthsOfDay30And31AreNamedByTheirMonth)
{
    // Day 30 in 2023: February's month is March 1st .. 29th.
    bBasisDay.Set(30);
    clock.set(QDateTime(QDate(2023, 3, 31), QTime(12, 0)));
    Tx(QDate(2023, 3, 1), kFoodOut, 111, 1, 2);
    Tx(QDate(2023, 3, 30), kFoodOut, 222, 1, 2);
    Tx(QDate(2023, 2, 28), kFoodOut, 333, 1, 2);
    CDlgBuget dlg;
    dlg.show();
    EXPECT_EQ(Start(dlg), u"2023-03-30"_s);
    EXPECT_EQ(dlg.Item<QLineEdit>(BugetId::EndDate)->text(), u"2023-04-29"_s);
    EXPECT_EQ(Header(dlg, 4), u"2023년 3월 예산"_s);
    EXPECT_EQ(Header(dlg, 3), u"2023년 2월 결산"_s);
    EXPECT_EQ(Header(dlg, 2), u"2023년 1월 결산"_s);
    EXPECT_EQ(Header(dlg, 1), u"2022년 12월 결산"_s);
    EXPECT_EQ(Row(dlg, kFood).mid(1, 5), (QStringList{u""_s, u"333"_s, u"111"_s, QString(), u"222"_s}));
    Click(dlg, BugetId::PrevMonth);
    EXPECT_EQ(Start(dlg), u"2023-03-01"_s);
    EXPECT_EQ(Header(dlg, 4), u"2023년 2월 예산"_s);
    EXPECT_EQ(Header(dlg, 3), u"2023년 1월 결산"_s);
    EXPECT_EQ(Cell(dlg, kFood, 5), u"111"_s);
    EnterBudget(dlg, kFood, u"1"_s);
    Click(dlg, BugetId::NextMonth);
    EXPECT_EQ(Stored(202302), u"-6=0.0 -2=0.0 -1=0.0 10=1.0 20=0.0 40=0.0"_s);
    EXPECT_EQ(Stored(202303), QString());

    // Day 31 in 2012: May 1st .. 30th is April's month, May 31st .. June 30th May's.
    bBasisDay.Set(31);
    clock.set(QDateTime(QDate(2012, 5, 15), QTime(12, 0)));
    Click(dlg, BugetId::ThisMonth);
    EXPECT_EQ(Start(dlg), u"2012-05-01"_s);
    EXPECT_EQ(Header(dlg, 4), u"2012년 4월 예산"_s);
    EXPECT_EQ(Header(dlg, 3), u"2012년 3월 결산"_s);
    EnterBudget(dlg, kFood, u"4"_s);
    Click(dlg, BugetId::NextMonth);
    EXPECT_EQ(Start(dlg), u"2012-05-31"_s);
    EXPECT_EQ(Header(dlg, 4), u"2012년 5월 예산"_s);
    EXPECT_EQ(Header(dlg, 3), u"2012년 4월 결산"_s);
    EXPECT_EQ(Cell(dlg, kFood, 4), QString()); // May has a budget of its own
    EnterBudget(dlg, kFood, u"5"_s);
    Click(dlg, BugetId::PrevMonth);
    EXPECT_EQ(Cell(dlg, kFood, 4), u"4"_s);
    EXPECT_EQ(Cli(u"select yearmonth || ':' || bmoney from t_buget where item=10 and yearmonth<202300 "
                  "order by yearmonth"_s)
                  .replace(u'\n', u' '),
              u"201204:4.0 201205:5.0"_s);

    // Day 0: March's month is March 31st .. April 29th.
    bBasisDay.Set(0);
    clock.set(QDateTime(QDate(2012, 4, 10), QTime(12, 0)));
    Click(dlg, BugetId::ThisMonth);
    EXPECT_EQ(Start(dlg), u"2012-03-31"_s);
    EXPECT_EQ(dlg.Item<QLineEdit>(BugetId::EndDate)->text(), u"2012-04-29"_s);
    EXPECT_EQ(Header(dlg, 4), u"2012년 3월 예산"_s);
    EXPECT_EQ(Header(dlg, 3), u"2012년 2월 결산"_s);
}

TEST_F(DlgBugetTest, PrintAndExport)
{
    Tx(QDate(2024, 3, 2), kFoodOut, 1234.5, 1, 2);
    Budget(202403, kFood, 5000);
    CDlgBuget dlg;
    dlg.show();
    // The row's amounts are values (the month's actual, the budget, the
    // remainder); the share is a text.
    const int food = dlg.RowMap().value(kFood, -1);
    ASSERT_GE(food, 0);
    const struct {
        int column;
        double value;
    } amounts[] = {{4, 5000}, {5, 1234.5}, {6, 3765.5}};
    for (const auto& a : amounts) {
        double value = 0;
        EXPECT_TRUE(dlg.List()->GetItemValue(food, a.column, value)) << a.column;
        EXPECT_EQ(value, a.value) << a.column;
    }
    double share = 0;
    EXPECT_FALSE(dlg.List()->GetItemValue(food, 7, share));

    {
        printtest::TestPrintService service(u"budget-refused"_s);
        QStringList titles;
        service.CancelEveryDialog([&](CListPrintSetup& setup) { titles << setup.page1.csPageHead; });
        Click(dlg, BugetId::Print);
        EXPECT_EQ(titles, (QStringList{u"2024년 3월 예산/결산"_s}));
        dlg.OnFilePrint();
        EXPECT_EQ(service.choices, 1);
    }

    test::TempFolder out;
    const QString path = out.file(u"예산"_s);
    ui::SetFilePicker([&](QWidget*, const QString&, const QString&, const QString&, bool) { return path; });
    QList<QUrl> opened;
    shell.openUrl = [&](const QUrl& url) {
        opened.append(url);
        return true;
    };
    Click(dlg, BugetId::Export);
    ui::SetFilePicker(nullptr);
    ASSERT_EQ(opened.size(), 1);
    const QString file = path + u".xlsx"_s;
    EXPECT_EQ(opened[0].toLocalFile(), file);
    // openpyxl reads the 식비 row (sheet row 5: title, blank, captions, 주거).
    QProcess py;
    py.start(u"/usr/bin/python3"_s,
             {u"-c"_s, u"import openpyxl,sys\n"
                       "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                       "print(ws['A1'].value)\n"
                       "for c in ws[5]:\n"
                       "    v = c.value\n"
                       "    print('none' if v is None else 'str ' + v if isinstance(v, str) else 'num %r' % float(v))\n"
                       "print(ws.column_dimensions['B'].width, ws.column_dimensions['A'].width)"_s,
              file});
    ASSERT_TRUE(py.waitForFinished(30000));
    const QStringList lines = QString::fromUtf8(py.readAllStandardOutput()).trimmed().split(u'\n');
    ASSERT_GE(lines.size(), 10) << py.readAllStandardError().toStdString();
    EXPECT_EQ(lines[0], u"예산/결산"_s);
    EXPECT_EQ(lines[1], u"str 식비"_s);
    EXPECT_EQ(lines.mid(2, 7), (QStringList{u"none"_s, u"none"_s, u"none"_s, u"num 5000.0"_s, u"num 1234.5"_s,
                                            u"num 3765.5"_s, u"str 25 %"_s}));
}
