// The transaction list panel as a user drives it: the period and its
// buttons, every filter, the totals grid and sum rows against sqlite3, the
// ticked sums, sorting with colours, the small-screen layout, and the
// panel's place in the shell.

#include "screens/translist/tests/TransListFixture.h"

#include "screens/Panel.h"
#include "screens/ScreenRegistry.h"
#include "screens/CommandIds.h"

#include "controls/Appearance.h"
#include "controls/ListHelpers.h"
#include "controls/PeriodNav.h"
#include "screens/common/Fillers.h"
#include "controls/UiServices.h"
#include "core/Settings.h"
#include "print/tests/PrintTestUtil.h"
#include "testsupport/ScreenCheck.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>

using namespace sorami;
using namespace sorami::screens;
using namespace Qt::Literals::StringLiterals;
using sorami::test::TransListTest;

namespace {

void Click(CDialog& d, TransListId id) { QTest::mouseClick(d.Item<QPushButton>(id), Qt::LeftButton); }

// Selects an entry of a list box by its text, as a click would.
void Choose(QListWidget* list, const QString& text)
{
    const auto items = list->findItems(text, Qt::MatchExactly);
    // ASSERT_ in a helper ends only the helper: when the text is missing, the failure is recorded
    // and the calling test still goes on with its next check.
    ASSERT_FALSE(items.isEmpty()) << text.toStdString();
    // visualItemRect gives viewport coordinates, so an entry scrolled out of sight has to come
    // into view first or the click would land outside it.
    list->scrollToItem(items.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    // Shows that the click really reached the entry; the callers then compare the list with the
    // filter that entry stands for.
    ASSERT_EQ(list->currentItem(), items.first());
}

// A click on a check box's indicator.
void ClickBox(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2)); }

// Ticks or clears a row as a click on its box does (the view has the rows).
void SetTick(CDbListCtrl* list, int row, bool on)
{
    QCoreApplication::processEvents();
    // The tick goes in through the model with the check state role, so the dialog has to hear of
    // it from the model; callers check the sums straight afterwards without calling
    // UpdateTickedSums.
    ASSERT_TRUE(list->model()->setData(list->model()->index(row, 0), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
}

void ClickHeader(CDbListCtrl* list, int column)
{
    QHeaderView* h = list->horizontalHeader();
    // Section positions are relative to the viewport, so a scrolled header still works. Half the
    // width is added to hit the middle: a section at 200 that is 80 wide is clicked at 240, away
    // from the edges that start a resize.
    const int x = h->sectionViewportPosition(column) + h->sectionSize(column) / 2;
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
}

} // namespace

// Tests write transactions with Tx and then build the dialog, which loads the ledger by itself.
// What the dialog shows is compared with sums and keys that sqlite3 reads from the same table, so
// few totals are written out by hand. A row written after the dialog has loaded needs a Refresh or
// a new filter choice before it can be expected in the list.
class DlgTransListTest : public TransListTest {
protected:
    // A month with one of everything the totals count.
    void MakeMay()
    {
        // Eleven transactions, one a day from 1 to 11 May. The category comes after the date, then
        // the account the money leaves and the one it enters, with -1 for a side that has none;
        // the number after the amount is stored as t_ttype.
        const QDate d(2025, 5, 1);
        incomeKey = Tx(0, d.addDays(0), salary, -1, bankAcc, 3000000, 0, u"5월 급여"_s);
        excludedIncome = Tx(0, d.addDays(1), salary, -1, bankAcc, 200000, 10, u"환급"_s);
        // The seven expenses of the month add up to 947,300. Without this fixed one that leaves
        // 447,300, and without the 300,000 of type 8 as well 147,300; the differences are all
        // distinct, so a mixed-up total shows.
        fixedKey = Tx(1, d.addDays(2), food, bankAcc, -1, 500000, 7, u"월세"_s);
        cardKey = Tx(1, d.addDays(3), food, cardAcc, -1, 45000, 2, u"it's 커피"_s);
        Tx(1, d.addDays(4), grocery, cashAcc, -1, 12000, 3, u"실수"_s);
        Tx(1, d.addDays(5), grocery, cashAcc, -1, 80000, 4, u"선물"_s);
        Tx(1, d.addDays(6), food, bankAcc, -1, 300000, 8, u"펀드"_s);
        excludedExpense = Tx(1, d.addDays(7), food, bankAcc, -1, 7000, 9, u"제외"_s);
        // Only this transfer carries t_ttype 6. The 40,000 of the next one must stay out of the
        // investment total, which is 100,000 and not 140,000.
        investKey = Tx(2, d.addDays(8), saving, bankAcc, cashAcc, 100000, 6, u"투자"_s);
        Tx(2, d.addDays(9), saving, bankAcc, cashAcc, 40000, 11, u"빚"_s);
        uncategorised = Tx(1, d.addDays(10), -1, cashAcc, -1, 3300, 2, u"a&b <b>"_s);
        // Outside the month.
        Tx(1, QDate(2025, 4, 30), food, cashAcc, -1, 999, 2, u"4월"_s);
        // These two rows lie one day outside either end of May, so a period bound that is off by a
        // day would add 999 or 888 to the expenses.
        Tx(1, QDate(2025, 6, 1), food, cashAcc, -1, 888, 2, u"6월"_s);
    }

    // All are -1 until MakeMay has run. Sum rows carry -1 as their item data, so looking up a key
    // that was never set would find the first sum row instead of failing.
    int incomeKey = -1, excludedIncome = -1, fixedKey = -1, cardKey = -1, excludedExpense = -1, investKey = -1,
        uncategorised = -1;
};

TEST_F(DlgTransListTest, GridAndSumRowsEqualTheSumsOfSqlite)
{
    // The rows have to be in the ledger before the dialog is built, as this test never asks for a
    // reload.
    MakeMay();
    CDlgTransList dlg;
    dlg.resize(1200, 700);
    dlg.show();
    // The queries below name the same two dates, so the comparisons mean something only if the
    // dialog opened on exactly this month.
    EXPECT_EQ(dlg.Item<QLineEdit>(TransListId::StartDate)->text(), u"2025-05-01"_s);
    EXPECT_EQ(dlg.Item<QLineEdit>(TransListId::EndDate)->text(), u"2025-05-31"_s);
    CDbListCtrl* list = dlg.List();
    CDbListCtrl* grid = dlg.Grid();
    const QString may = u"t_date between '2025-05-01' and '2025-05-31'"_s;
    // Keys leaves the sum rows out: eleven transactions are expected here, although the list holds
    // fifteen rows more.
    EXPECT_EQ(QString::number(Keys(list).size()), Cli(u"select count(*) from t_transfer where "_s + may));

    // One cell of the totals grid and where its expected text comes from: a condition sqlite3 sums
    // over, or, when that is empty, a fixed label.
    struct Cell {
        int row, col;
        QString where;  // sqlite3 sum; empty: the text below
        QString text;
    };
    const QString e = may + u" and t_type=1"_s;
    // Worked out for MakeMay: cell (1, 1) is 947,300, (4, 1) is 447,300 and (4, 3) is 147,300. In
    // column 5 the excluded types drop out, giving 3,000,000 of the 3,200,000 income and 940,300
    // of the expenses.
    const Cell cells[] = {
        {0, 1, may + u" and t_type=0"_s, {}},
        {1, 1, e, {}},
        {2, 1, e + u" and t_card=1"_s, {}},
        {3, 1, may + u" and t_type=2 and t_ttype=6"_s, {}},
        {0, 3, e + u" and t_ttype=7"_s, {}},
        {1, 3, e + u" and t_ttype=3"_s, {}},
        {2, 3, e + u" and t_ttype=4"_s, {}},
        {3, 3, e + u" and t_ttype=8"_s, {}},
        {4, 1, e + u" and t_ttype<>7"_s, {}},
        {4, 3, e + u" and t_ttype not in (7, 8)"_s, {}},
        {0, 5, may + u" and t_type=0 and t_ttype<>10"_s, {}},
        {1, 5, e + u" and t_ttype<>9"_s, {}},
        {0, 4, {}, u"수입제외속성뺀 전체수입"_s},
        {1, 4, {}, u"지출제외속성뺀 전체지출"_s},
    };
    for (const Cell& c : cells) {
        // Row and column in one number: 43 in a failure message is row 4, column 3.
        SCOPED_TRACE(c.row * 10 + c.col);
        EXPECT_EQ(grid->GetItemText(c.row, c.col), c.where.isEmpty() ? c.text : CliMoney(c.where));
    }

    // The sum rows, in order, after the transactions.
    QStringList labels, amounts;
    // Sum rows are told from transactions by item data -1. The blank separator rows carry it too,
    // so they take up an index in both lists.
    for (int r = 0; r < list->GetItemCount(); ++r)
        if (list->GetItemData(r) == -1) {
            labels << list->GetItemText(r, 2);
            amounts << list->GetItemText(r, 4);
        }
    // Twelve names and three blank separators. The indexes used below follow this order: 1 is the
    // income, 2 all expenses, 10 the excluded expenses and 14 the last difference. The two rows
    // for excluded types are there because MakeMay holds one transaction of each.
    EXPECT_EQ(labels, (QStringList{u""_s, u"수입"_s, u"전체지출"_s, u"카드지출"_s, u"투자이체"_s, u""_s,
                                   u"고정 지출"_s, u"실수 지출"_s, u"1회성 지출"_s, u"저축/투자 지출"_s,
                                   u"지출제외속성 지출"_s, u"수입제외속성 수입"_s, u""_s, u"전체지출-고정지출"_s,
                                   u"전체지출-고정-저축/투자"_s}));
    EXPECT_EQ(amounts[1], grid->GetItemText(0, 1));
    EXPECT_EQ(amounts[2], grid->GetItemText(1, 1));
    EXPECT_EQ(amounts[10], CliMoney(e + u" and t_ttype=9"_s));
    EXPECT_EQ(amounts[14], grid->GetItemText(4, 3));
    // The first row with -1 is a blank separator, so the income row is the one after it. Its next
    // column repeats the income without the excluded 200,000, in brackets.
    const int incomeSum = RowOf(list, -1) + 1;
    EXPECT_EQ(list->GetItemText(incomeSum, 5), u"("_s + CliMoney(may + u" and t_type=0 and t_ttype<>10"_s) + u")"_s);
    // No sum row may stand among the transactions: everything before the first separator has a
    // real key, which is above zero.
    for (int r = 0; r < RowOf(list, -1); ++r)
        EXPECT_GT(list->GetItemData(r), 0);

    // "(카드)" only on the card expense; user texts shown as typed.
    EXPECT_EQ(list->GetItemText(RowOf(list, cardKey), 6), u"지출(카드)"_s);
    // The last column is compared with that of row 0, so what is checked there is that both rows
    // show the same text, not which text.
    EXPECT_EQ(RowTexts(list, RowOf(list, uncategorised)),
              (QStringList{u"지출"_s, u"2025-05-11"_s, u""_s, u""_s, u"3,300"_s, u""_s, u"지출"_s, u"지갑"_s, u""_s,
                           u"a&b <b>"_s, list->GetItemText(0, 10)}));
    QCoreApplication::processEvents();
    Shot(&dlg, u"DlgTransList"_s);
}

TEST_F(DlgTransListTest, EveryFilterListsTheRowsSqliteSelects)
{
    MakeMay();
    // Uncategorised in other ways than -1: NULL, a deleted category, one of
    // the other kind (an expense under income, income under an expense).
    const int nullItem = Tx(1, QDate(2025, 5, 12), food, cashAcc, -1, 1100, 2, u"NULL"_s);
    // The row is first written with a valid category and then set to NULL, so that the category is
    // the only thing that makes it uncategorised.
    ASSERT_TRUE(ExecDML(u"update t_transfer set t_low=NULL where t_key=?1"_s, {nullItem}));
    const int deleted = Tx(1, QDate(2025, 5, 13), 9999, cashAcc, -1, 2200, 2, u"지운 항목"_s);
    const int expenseAsIncome = Tx(1, QDate(2025, 5, 14), salary, cashAcc, -1, 3300, 2, u"수입 항목"_s);
    const int incomeAsExpense = Tx(0, QDate(2025, 5, 15), food, -1, bankAcc, 4400, 0, u"지출 항목"_s);
    // Four new rows and the one MakeMay stored with -1. They are named by key because a deleted
    // category or one of the wrong kind cannot be told from the t_transfer columns alone.
    const QString uncategorisedKeys = u"t_key in (%1, %2, %3, %4, %5)"_s.arg(uncategorised).arg(nullItem).arg(deleted)
                                          .arg(expenseAsIncome).arg(incomeAsExpense);
    CDlgTransList dlg;
    dlg.resize(1200, 700);
    dlg.show();
    CDbListCtrl* list = dlg.List();
    QListWidget* kinds = dlg.Item<QListWidget>(TransListId::Kinds);
    const QString may = u"t_date between '2025-05-01' and '2025-05-31'"_s;
    // Compares the list with sqlite3 for the filter now chosen. The inner select sorts by date and
    // key before the keys are joined, so the order of the rows is checked along with the
    // selection. The month is always part of the condition, so a filter that lost the period would
    // fail too.
    auto expectRows = [&](const QString& where) {
        const QString keys = Cli(u"select group_concat(t_key, ',') from (select t_key from t_transfer where "_s + may +
                                 u" and "_s + where + u" order by t_date, t_key)"_s);
        QStringList shown;
        for (int k : Keys(list))
            shown << QString::number(k);
        EXPECT_EQ(shown.join(u','), keys) << where.toStdString();
    };
    // A condition of 1 is true for every row, so the first case expects the whole month: eleven
    // rows of MakeMay and the four added above.
    const struct {
        QString kind;
        QString where;
    } kindCases[] = {
        {u"수입,지출,이체 모두 보기"_s, u"1"_s},
        {u"수입과 지출만 보기"_s, u"t_type in (0, 1)"_s},
        {u"수입만 보기"_s, u"t_type=0"_s},
        {u"지출만 보기"_s, u"t_type=1"_s},
        {u"이체만 보기"_s, u"t_type=2"_s},
        {u"항목이 정해지지 않는 거래만 보기"_s, uncategorisedKeys},
    };
    for (const auto& c : kindCases) {
        Choose(kinds, c.kind);
        expectRows(c.where);
    }
    QListWidget* props = dlg.Item<QListWidget>(TransListId::Properties);
    // isHidden asks for the list's own state. The lists for properties, accounts and categories
    // come up only with the filter kind that needs them.
    EXPECT_TRUE(props->isHidden());
    Choose(kinds, u"거래 속성별로 보기"_s);
    EXPECT_FALSE(props->isHidden());
    expectRows(u"t_type=1 and t_ttype=2"_s); // the first property filter is chosen
    // Each condition names the transaction type beside the property, so a filter that looked at
    // the property alone would be caught if another type carried it.
    const struct {
        QString text;
        QString where;
    } propCases[] = {
        {u"카드 지출만 보기"_s, u"t_type=1 and t_card=1"_s},
        {u"고정 지출만 보기"_s, u"t_type=1 and t_ttype=7"_s},
        {u"고정 지출빼고 보기"_s, u"t_type=1 and t_ttype<>7"_s},
        {u"1회성 지출만 보기"_s, u"t_type=1 and t_ttype=4"_s},
        {u"실수 지출만 보기"_s, u"t_type=1 and t_ttype=3"_s},
        {u"저축/투자 지출만 보기"_s, u"t_type=1 and t_ttype=8"_s},
        {u"지출중 지출제외 속성만 보기"_s, u"t_type=1 and t_ttype=9"_s},
        {u"수입중 수입제외 속성만 보기"_s, u"t_type=0 and t_ttype=10"_s},
        {u"투자 이체만 보기"_s, u"t_type=2 and t_ttype=6"_s},
        {u"부채 이체만 보기"_s, u"t_type=2 and t_ttype=11"_s},
    };
    for (const auto& c : propCases) {
        Choose(props, c.text);
        expectRows(c.where);
    }
    // The loop ended on the debt transfers, and the title names the property chosen, not the
    // filter kind above it. Reordering the cases changes what is expected here.
    EXPECT_TRUE(dlg.GetPrintTitle().endsWith(u" 부채 이체만 보기"_s));

    QListWidget* accounts = dlg.Item<QListWidget>(TransListId::Accounts);
    Choose(kinds, u"특정 계좌의 거래만 보기"_s);
    EXPECT_TRUE(props->isHidden());
    EXPECT_FALSE(accounts->isHidden());
    ASSERT_EQ(accounts->count(), 3);
    // The first account is in force as soon as the kind is chosen, without a click. Both sides are
    // matched, so a transfer from the bank to the wallet is listed under either account.
    expectRows(u"(t_from=%1 or t_to=%1)"_s.arg(ListWidgetData(accounts, 0)));
    // The row is changed by code this time, not by a click: the filter has to follow the current
    // row however it changes.
    accounts->setCurrentRow(2);
    expectRows(u"(t_from=%1 or t_to=%1)"_s.arg(ListWidgetData(accounts, 2)));

    QListWidget* highs = dlg.Item<QListWidget>(TransListId::HighItems);
    QListWidget* lows = dlg.Item<QListWidget>(TransListId::LowItems);
    Choose(kinds, u"특정 항목의 거래만 보기"_s);
    EXPECT_FALSE(highs->isHidden());
    EXPECT_EQ(ListWidgetData(highs, 0), foodHigh); // expense categories first
    // With a high category alone, the rows of both its low categories are listed; choosing a low
    // one then narrows the list to that one.
    expectRows(u"t_low in (%1, %2)"_s.arg(food).arg(grocery));
    EXPECT_EQ(lows->count(), 2);
    Choose(lows, u"장보기"_s);
    expectRows(u"t_low=%1"_s.arg(grocery));
    EXPECT_EQ(dlg.GetPrintTitle(), u"특정 항목의 거래만 보기 (2025/5/1 ~ 2025/5/31) (식비 > 장보기)"_s);

    // The memo search keeps the period, ignores the filter, and finds a
    // quote; LIKE stays LIKE ("_" matches one character).
    dlg.Item<QLineEdit>(TransListId::Memo)->setText(u"it's"_s);
    // Return in the memo field has to start the search just as the button does below, and must not
    // act as a dialog's default button.
    QTest::keyClick(dlg.Item<QLineEdit>(TransListId::Memo), Qt::Key_Return);
    expectRows(u"t_memo like '%it''s%'"_s);
    // This row is filed under another category than 장보기, which is still the one chosen, so finding
    // it shows that the search passes the filter by.
    EXPECT_EQ(list->GetItemText(RowOf(list, cardKey), 9), u"it's 커피"_s);
    dlg.Item<QLineEdit>(TransListId::Memo)->setText(u"월_"_s);
    Click(dlg, TransListId::SearchMemo);
    // Two memos of May match: "월세", and "5월 급여", where the blank after 월 is the one character.
    // Were the underscore taken literally, neither would.
    expectRows(u"t_memo like '%월_%'"_s);
    EXPECT_TRUE(dlg.isVisible()); // Enter never closes the panel
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(DlgTransListTest, PeriodButtonsAndDatesThatAreNoDates)
{
    Tx(1, QDate(2025, 4, 10), food, cashAcc, -1, 1000, 2);
    // One transaction in each of three months, so the keys or their number tell which months a
    // button has brought in.
    const int may = Tx(1, QDate(2025, 5, 10), food, cashAcc, -1, 2000, 2);
    const int june = Tx(1, QDate(2025, 6, 10), food, cashAcc, -1, 3000, 2);
    CDlgTransList dlg;
    dlg.show();
    CDbListCtrl* list = dlg.List();
    EXPECT_EQ(Keys(list), QList<int>{may});
    Click(dlg, TransListId::NextMonth); // 다음달
    EXPECT_EQ(Keys(list), QList<int>{june});
    // Only the start moves back a month: June becomes May and June, two rows.
    Click(dlg, TransListId::ExtendBack); // <<
    EXPECT_EQ(dlg.Item<QLineEdit>(TransListId::StartDate)->text(), u"2025-05-01"_s);
    EXPECT_EQ(Keys(list).size(), 2);
    Click(dlg, TransListId::ThisMonth); // 이번달
    EXPECT_EQ(Keys(list), QList<int>{may});
    Click(dlg, TransListId::ExtendForward); // >>
    EXPECT_EQ(Keys(list).size(), 2);
    // The period was May to June here, and the step counts from its start: it ends on 30 April,
    // not on 31 May.
    Click(dlg, TransListId::PrevMonth); // 이전달
    EXPECT_EQ(dlg.Item<QLineEdit>(TransListId::EndDate)->text(), u"2025-04-30"_s);

    // Dates compare as dates: "2025-9-30" is after "2025-10-01" as a text only.
    SetPeriod(dlg, u"2025-4-1"_s, u"2025-10-01"_s);
    // As text "2025-4-1" comes after "2025-10-01", since 4 sorts after 1, so a comparison of the
    // texts would report a start after the end and no rows would load.
    dlg.Refresh(true);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(Keys(list).size(), 3);

    // No real date: a reload of the panel says nothing and keeps the rows; a
    // load the user asked for says so.
    SetPeriod(dlg, u"2025-02-30"_s, u"2025-05-31"_s);
    dlg.Refresh();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(Keys(list).size(), 3);
    dlg.Item<QLineEdit>(TransListId::Memo)->setText(u"x"_s);
    Click(dlg, TransListId::SearchMemo);
    EXPECT_EQ(boxes.lastText(), u"날짜가 올바르지 않습니다."_s);
    // After the message the rows of the last good period are still listed; the failed load has not
    // emptied the list.
    EXPECT_EQ(Keys(list).size(), 3);
    // A date picker on a start that is no date opens nothing.
    ui::SetDatePicker([](int&, int&, int&) { return true; });
    Click(dlg, TransListId::PickStart);
    // The picker is set for the whole program and not for one dialog, so it has to be taken out
    // again before other tests run.
    ui::SetDatePicker(nullptr);
    EXPECT_EQ(dlg.Item<QLineEdit>(TransListId::StartDate)->text(), u"2025-02-30"_s);

    // End before start.
    boxes.clear();
    SetPeriod(dlg, u"2025-06-01"_s, u"2025-05-31"_s);
    dlg.Refresh();
    // Unlike a date that does not exist, a reversed period is reported even by a plain reload, and
    // the rows stay here as well.
    EXPECT_EQ(boxes.lastText(), u"시작날짜가 끝날짜보다 더 뒤입니다."_s);
    EXPECT_EQ(Keys(list).size(), 3);
}

TEST_F(DlgTransListTest, EmptyPeriodSumRowsAndExcludedColumnsAndTheAppendSetting)
{
    const int ex = Tx(1, QDate(2025, 5, 3), food, cashAcc, -1, 700, 9);
    CDlgTransList dlg;
    dlg.show();
    CDbListCtrl* list = dlg.List();
    EXPECT_EQ(dlg.Grid()->GetItemText(1, 4), u"지출제외속성뺀 전체지출"_s);
    SetPeriod(dlg, u"2024-01-01"_s, u"2024-01-31"_s);
    dlg.Refresh(true);
    // Twelve names and three separators would be fifteen, but the two rows for excluded types
    // appear only when the period has such transactions, which leaves thirteen.
    ASSERT_EQ(list->GetItemCount(), 13);
    for (int r = 0; r < list->GetItemCount(); ++r) {
        EXPECT_EQ(list->GetItemData(r), -1);
        EXPECT_TRUE(list->GetItemText(r, 4).isEmpty() || list->GetItemText(r, 4) == u"0"_s);
    }
    // The label seen above goes away together with its amount once the period has no excluded
    // expense, so nothing is left over from the earlier load.
    EXPECT_EQ(dlg.Grid()->GetItemText(1, 4), QString());
    EXPECT_EQ(dlg.Grid()->GetItemText(1, 5), QString());

    // Off with another filter kind: stored, no reload until the next load.
    Choose(dlg.Item<QListWidget>(TransListId::Kinds), u"지출만 보기"_s);
    ClickBox(dlg.Item<QCheckBox>(TransListId::AppendSum));
    EXPECT_EQ(bAppendSum.Get(), 0);
    EXPECT_EQ(list->GetItemCount(), 13);
    dlg.Refresh(true);
    // The period is empty and the sum rows are now off, so the list has no rows at all.
    EXPECT_EQ(list->GetItemCount(), 0);
    // On with the first kind: at once.
    Choose(dlg.Item<QListWidget>(TransListId::Kinds), u"수입,지출,이체 모두 보기"_s);
    SetPeriod(dlg, u"2025-05-01"_s, u"2025-05-31"_s);
    // The tick itself causes the load, and that load also takes up the May dates typed just
    // before, with no Refresh in between.
    ClickBox(dlg.Item<QCheckBox>(TransListId::AppendSum));
    EXPECT_EQ(bAppendSum.Get(), 1);
    EXPECT_EQ(Keys(list), QList<int>{ex});
    // One transaction and fourteen sum rows: the thirteen of an empty period and the one for
    // excluded expenses, which this transaction calls for.
    EXPECT_EQ(list->GetItemCount(), 1 + 14);
}

TEST_F(DlgTransListTest, TickedSumsSkipSumRowsAndTickAllSumsOnce)
{
    const int e1 = Tx(1, QDate(2025, 5, 3), food, cashAcc, -1, 1500, 2);
    const int e2 = Tx(1, QDate(2025, 5, 4), food, cashAcc, -1, 2500, 2);
    const int i1 = Tx(0, QDate(2025, 5, 5), salary, -1, bankAcc, 10000, 0);
    const int t1 = Tx(2, QDate(2025, 5, 6), saving, bankAcc, cashAcc, 700, 5);
    CDlgTransList dlg;
    dlg.show();
    CDbListCtrl* list = dlg.List();
    CDbListCtrl* grid = dlg.Grid();
    // The last three rows of the grid's column 5 hold the ticked income, expenses and transfers,
    // in that order.
    auto sums = [&] { return QStringList{grid->GetItemText(2, 5), grid->GetItemText(3, 5), grid->GetItemText(4, 5)}; };
    EXPECT_EQ(sums(), (QStringList{u"0"_s, u"0"_s, u"0"_s}));
    // Ticking through the view, as a click on the box does.
    SetTick(list, RowOf(list, e1), true);
    EXPECT_EQ(sums(), (QStringList{u"0"_s, u"1,500"_s, u"0"_s}));
    SetTick(list, RowOf(list, e2), true);
    SetTick(list, RowOf(list, i1), true);
    EXPECT_EQ(sums(), (QStringList{u"10,000"_s, u"4,000"_s, u"0"_s}));
    SetTick(list, RowOf(list, e1), false);
    EXPECT_EQ(sums(), (QStringList{u"10,000"_s, u"2,500"_s, u"0"_s}));
    // A sum row ticked by hand and a row with item data 0 never count.
    const int sumRow = RowOf(list, -1) + 2;
    // This is the row of all expenses, 4,000 here. If it counted, the ticked expenses would read
    // 6,500 in place of 2,500.
    list->SetCheck(sumRow, true);
    const int zero = list->InsertItem(list->GetItemCount(), u"지출"_s, 0);
    list->SetItemText(zero, 4, u"99"_s);
    list->SetCheck(zero, true);
    // The count is asked for directly, after both ticks were set from code; the 99 of the added
    // row must not turn 2,500 into 2,599.
    dlg.UpdateTickedSums(false);
    EXPECT_EQ(sums(), (QStringList{u"10,000"_s, u"2,500"_s, u"0"_s}));

    // The second expense and the income are ticked already. The sums have to be counted anew,
    // since adding every row to them would count 2,500 and 10,000 twice.
    ClickBox(dlg.Item<QCheckBox>(TransListId::TickAll));
    EXPECT_EQ(sums(), (QStringList{u"10,000"_s, u"4,000"_s, u"700"_s}));
    EXPECT_TRUE(list->GetCheck(RowOf(list, t1)));
    ClickBox(dlg.Item<QCheckBox>(TransListId::TickAll));
    EXPECT_EQ(sums(), (QStringList{u"0"_s, u"0"_s, u"0"_s}));
    ClickBox(dlg.Item<QCheckBox>(TransListId::TickAll));
    // A reload drops the ticks, and the sums have to go back to zero with them.
    dlg.Refresh();
    EXPECT_EQ(sums(), (QStringList{u"0"_s, u"0"_s, u"0"_s}));
}

// Sorting by a column header (or dragging a column's edge) reorders the
// transactions only: the totals grid keeps the sqlite3 sums, the sum rows
// stay at the end as they were, and row colours follow their rows.
TEST_F(DlgTransListTest, HeaderClickKeepsTheTotalsAndColoursFollowTheirRows)
{
    // The amounts 300, 100, 200 are in neither rising nor falling order, so by date, by amount
    // upwards and by amount downwards give three different orders.
    const int a = Tx(1, QDate(2025, 5, 3), food, cashAcc, -1, 300, 2, u"가"_s);
    const int b = Tx(1, QDate(2025, 5, 4), food, cashAcc, -1, 100, 2, u"나"_s);
    const int c = Tx(1, QDate(2025, 5, 5), food, cashAcc, -1, 200, 7, u"다"_s);
    const int d = Tx(0, QDate(2025, 5, 6), salary, -1, bankAcc, 5000, 0, u"라"_s);
    // The colour is stored before the dialog is built, so that the first load already brings it.
    ASSERT_TRUE(TransferDao::SetColor(b, 2));
    CDlgTransList dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    CDbListCtrl* list = dlg.List();
    CDbListCtrl* grid = dlg.Grid();
    QString description;
    const COLORREF colour = GetHighlightColor(2, description);
    COLORREF seen = 0;
    ASSERT_TRUE(list->FindRowColor(RowOf(list, b), seen));
    EXPECT_EQ(seen, colour);
    EXPECT_FALSE(dlg.TotalsStale());
    const auto gridTexts = [&] {
        QStringList texts;
        for (int r = 0; r < 5; ++r)
            for (int col = 0; col < 6; ++col)
                texts << grid->GetItemText(r, col);
        return texts;
    };
    // The row number is part of each text, so a sum row that keeps its words but changes its place
    // is noticed as well.
    const auto sumRows = [&] {
        QStringList texts;
        for (int r = 0; r < list->GetItemCount(); ++r)
            if (list->GetItemData(r) == -1)
                texts << QString::number(r) + u':' + RowTexts(list, r).join(u'|');
        return texts;
    };
    const QStringList totals = gridTexts();
    const QStringList sums = sumRows();
    // Without this the later comparisons could pass on two empty lists.
    ASSERT_FALSE(sums.isEmpty());
    const QString may = u"t_date between '2025-05-01' and '2025-05-31'"_s;
    EXPECT_EQ(grid->GetItemText(1, 1), CliMoney(may + u" and t_type=1"_s));
    EXPECT_EQ(grid->GetItemText(0, 1), CliMoney(may + u" and t_type=0"_s));

    ClickHeader(list, 4); // 출금액, as money
    EXPECT_FALSE(dlg.TotalsStale());
    EXPECT_EQ(gridTexts(), totals);
    EXPECT_EQ(sumRows(), sums);
    // The income has no amount here: it goes below the amounts.
    EXPECT_EQ(Keys(list), (QList<int>{b, c, a, d}));
    ASSERT_TRUE(list->FindRowColor(0, seen));
    EXPECT_EQ(seen, colour);
    EXPECT_FALSE(list->FindRowColor(1, seen));
    EXPECT_FALSE(list->FindRowColor(2, seen));
    ClickHeader(list, 4);
    // The order of the amounts turns round to 300, 200, 100, yet the income with its empty amount
    // stays below them: an empty cell sorts last both ways. The coloured row is now the third.
    EXPECT_EQ(Keys(list), (QList<int>{a, c, b, d}));
    ASSERT_TRUE(list->FindRowColor(2, seen));
    EXPECT_EQ(seen, colour);
    EXPECT_EQ(gridTexts(), totals);
    EXPECT_EQ(sumRows(), sums);

    // Dragging a column's edge keeps them too.
    QHeaderView* h = list->horizontalHeader();
    // The last pixel of column 2 lies within the grip of its edge, so pressing there starts a
    // resize and not a sort.
    const int edge = h->sectionViewportPosition(2) + h->sectionSize(2) - 1;
    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, QPoint(edge, h->height() / 2));
    QTest::mouseMove(h->viewport(), QPoint(edge + 30, h->height() / 2));
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, QPoint(edge + 30, h->height() / 2));
    EXPECT_EQ(gridTexts(), totals);
    EXPECT_EQ(sumRows(), sums);
    EXPECT_FALSE(dlg.TotalsStale());

    dlg.Refresh();
    EXPECT_FALSE(dlg.TotalsStale());
    // A reload brings the order by date back; the column sort does not outlive it.
    EXPECT_EQ(Keys(list), (QList<int>{a, b, c, d}));
    EXPECT_EQ(gridTexts(), totals);
}

TEST_F(DlgTransListTest, SmallScreensHalveTheFilterKinds)
{
    int heights[2] = {};
    for (int i = 0; i < 2; ++i) {
        // Set before the page is built, so that the page is laid out for this height from the
        // start.
        CDlgTransList::SetScreenHeightForTesting(i == 0 ? 1080 : 600);
        QWidget host;
        host.resize(i == 0 ? 1280 : 800, i == 0 ? 760 : 560);
        CDlgTransList page(&host);
        page.setGeometry(host.rect());
        host.show();
        // The layout has to be carried out before the height can be read.
        QCoreApplication::processEvents();
        heights[i] = page.Item<QListWidget>(TransListId::Kinds)->height();
        // Written after the page has loaded: the filter chosen next loads again and brings it in.
        // The second pass writes another on the day after.
        Tx(1, QDate(2025, 5, 3 + i), food, cashAcc, -1, 1200, 2, u"점심"_s);
        Choose(page.Item<QListWidget>(TransListId::Kinds), u"특정 항목의 거래만 보기"_s);
        QCoreApplication::processEvents();
        test::ExpectShowsWell(&host, {u"특정 항목의 거래만 보기"_s, u"점심"_s});
        Shot(&host, i == 0 ? u"DlgTransList_large"_s : u"DlgTransList_small"_s);
    }
    // Puts the test value away, as it belongs to the class and would reach dialogs built by later
    // tests.
    CDlgTransList::SetScreenHeightForTesting(0);
    // Two pixels are allowed for rounding, for instance when an odd height is halved.
    EXPECT_NEAR(heights[1], heights[0] / 2, 2);
}

TEST_F(DlgTransListTest, PanelFourHostsTheListAndFilePrintReachesIt)
{
    screens::ScreenRegistry registry;
    screens::RegisterAllScreens(registry);
    const screens::CommandRow* row = registry.FindCommand(screens::cmd::PanelGrid);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->panel, screens::PanelId::TransList);
    EXPECT_EQ(row->text, u"그리드 쓰기"_s);
    EXPECT_TRUE(registry.HasPanel(screens::PanelId::TransList));
    QWidget view;
    view.resize(1000, 600);
    view.show();
    std::unique_ptr<screens::CPanel> panel = registry.MakePanel(screens::PanelId::TransList);
    // The page is fetched from the panel only after Create has been given the parent widget.
    panel->Create(&view);
    auto* page = qobject_cast<CDlgTransList*>(panel->GetWnd());
    ASSERT_NE(page, nullptr);
    Tx(1, QDate(2025, 5, 3), food, cashAcc, -1, 300, 2);
    // The transaction was written after the page was made, so it shows up only if the panel hands
    // its Refresh on to the page.
    panel->Refresh();
    EXPECT_EQ(Keys(page->List()).size(), 1);
    // File/Print goes straight to the printer choice, no setup.
    printtest::TestPrintService service(u"translist-panel-refused"_s);
    // Every dialog is cancelled, so nothing is printed and the two counters tell which dialogs
    // were asked for.
    service.CancelEveryDialog();
    panel->OnFilePrint();
    EXPECT_EQ(service.setups, 0);
    EXPECT_EQ(service.choices, 1);
}


// "내보내기" writes what the list shows as a workbook titled "가계부 내역",
// the amounts as numbers (read back by openpyxl); "인 쇄" goes through the
// print setup, File/Print straight to the printer choice.
TEST_F(DlgTransListTest, ExportAndPrintHandTheListOn)
{
    Tx(1, QDate(2025, 5, 3), food, cashAcc, -1, 12345, 2, u"it's 점심"_s);
    CDlgTransList dlg;
    dlg.show();
    test::TempFolder out;
    // The name has no extension; the export adds it, and the file is read back below with ".xlsx"
    // at the end.
    const QString path = out.file(u"내역"_s);
    ui::SetFilePicker([&](QWidget*, const QString&, const QString&, const QString&, bool) { return path; });
    QList<QUrl> opened;
    // Stands in for the desktop: the address is noted and reported as opened, so no spreadsheet
    // program starts. The export must open its file exactly once.
    shell.openUrl = [&](const QUrl& url) {
        opened.append(url);
        return true;
    };
    Click(dlg, TransListId::Export);
    // The picker holds a reference to the local path, so it must not stay set after this test.
    ui::SetFilePicker(nullptr);
    ASSERT_EQ(opened.size(), 1);
    QProcess py;
    py.start(u"/usr/bin/python3"_s,
             {u"-c"_s, u"import openpyxl,sys\n"
                       "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                       "for row in ws.iter_rows(values_only=True):\n"
                       "    print('|'.join('' if v is None else repr(v) for v in row))\n"_s,
              path + u".xlsx"_s});
    ASSERT_TRUE(py.waitForFinished(60000));
    const QString table = QString::fromUtf8(py.readAllStandardOutput());
    EXPECT_TRUE(table.contains(u"가계부 내역"_s)) << table.toStdString();
    // A cell that kept the text of the list would read "12,345" and not match.
    EXPECT_TRUE(table.contains(u"12345"_s)) << table.toStdString();
    // repr chooses its quotes by the content of the text, so the apostrophe may come out plain or
    // with a backslash.
    EXPECT_TRUE(table.contains(u"it's 점심"_s) || table.contains(u"it\\'s 점심"_s)) << table.toStdString();

    {
        printtest::TestPrintService service(u"translist-refused"_s);
        service.CancelEveryDialog();
        Click(dlg, TransListId::Print);
        EXPECT_EQ(service.setups, 1);
        dlg.OnFilePrint();
        // Still one choice after both ways of printing: the button's setup was cancelled before it
        // got that far, so the one counted is from OnFilePrint.
        EXPECT_EQ(service.choices, 1);
    }
    EXPECT_EQ(dlg.GetPrintTitle(), u"수입,지출,이체 모두 보기 (2025/5/1 ~ 2025/5/31)"_s);
}

// On a screen of 800 by 600 the marks that tell rows apart show whole: every
// note ("1회성지출(카드)") fits its column, and each sums row's name runs on
// over the empty sub-category cell beside it, so "전체지출-고정지출" and
// "전체지출-고정-저축/투자" read whole; still so after a sort, and a
// reload after a column has been moved away shows the names in their own
// cells.
TEST_F(DlgTransListTest, SumRowNamesAndCardMarksShowWholeOnASmallScreen)
{
    MakeMay();
    // With the card expense of MakeMay these four make the five marked notes expected below, long
    // ones such as "1회성지출(카드)" among them.
    for (int property : {4, 7, 8, 9})
        Tx(1, QDate(2025, 5, 20), food, cardAcc, -1, 1000 * property, property, u"카드"_s);
    QWidget host;
    host.resize(780, 540);
    CDlgTransList page(&host);
    page.setGeometry(host.rect());
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    CDbListCtrl* list = page.List();
    const QFontMetrics fm = list->fontMetrics();
    // visualRect covers the whole span of a cell, so a name that runs over its neighbour is
    // measured with both widths. Eight pixels are kept for the margins: a text of 100 needs 108.
    const auto shownWhole = [&](int row, int column) {
        const QString text = list->GetItemText(row, column);
        return list->visualRect(list->model()->index(row, column)).width() >= fm.horizontalAdvance(text) + 8;
    };
    const auto expectWhole = [&] {
        QCoreApplication::processEvents();
        int names = 0, notes = 0;
        for (int r = 0; r < list->GetItemCount(); ++r) {
            if (list->GetItemData(r) == -1 && !list->GetItemText(r, 2).isEmpty()) {
                ++names;
                EXPECT_TRUE(shownWhole(r, 2)) << list->GetItemText(r, 2).toStdString();
            }
            if (list->GetItemText(r, 6).endsWith(u"(카드)"_s)) {
                ++notes;
                EXPECT_TRUE(shownWhole(r, 6)) << list->GetItemText(r, 6).toStdString();
            }
        }
        // Fifteen sum rows less three blank separators. The lower bounds make sure the loop has
        // really met the rows it is meant to measure.
        EXPECT_GE(names, 12);
        EXPECT_GE(notes, 5);
    };
    expectWhole();
    Shot(&host, u"DlgTransList_sums_800"_s);
    list->scrollToBottom();
    QCoreApplication::processEvents();
    test::ExpectShowsWell(&host, {u"전체지출-고정-저축/투자"_s, u"1회성지출(카드)"_s});
    Shot(&host, u"DlgTransList_sums_800_bottom"_s);
    ClickHeader(list, 4);
    expectWhole();

    // The sub-categories moved to the end: no name runs over an amount.
    list->horizontalHeader()->moveSection(3, 10);
    // Whether a name may run over the next cell is decided when the list loads, so the moved
    // column takes effect with this reload.
    page.Refresh();
    QCoreApplication::processEvents();
    for (int r = 0; r < list->GetItemCount(); ++r)
        EXPECT_EQ(list->columnSpan(r, 2), 1) << r;
    // moveSection takes places on screen, so this puts the sub-categories back from the last place
    // to the fourth, and the names run over them again after the reload.
    list->horizontalHeader()->moveSection(10, 3);
    page.Refresh();
    expectWhole();
}
