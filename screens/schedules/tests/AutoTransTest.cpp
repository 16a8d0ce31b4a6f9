// The scheduled list, the installment history and the due entry: their
// rows and buttons, add, edit, delete, reorder (all or nothing), entering a
// row today and the due batch (each row all or nothing, a failing row kept
// on its schedule). The ledger is judged with the sqlite3 tool.

#include "ScheduleFixture.h"

#include "screens/ScreenRegistry.h"
#include "screens/schedules/DlgAutoManager.h"
#include "screens/schedules/DlgAutoTrans.h"

#include "DB/InputDao.h"
#include "core/Amount.h"
#include "controls/DbListCtrl.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <tuple>

using namespace sorami;
using namespace sorami::screens::schedules;
using namespace Qt::Literals::StringLiterals;

namespace {

// Finds the buttons of CDlgAutoTrans by IdName and clicks them as a user would. Today is 10 March
// 2025 unless a test moves the clock, and account 1 starts at a balance of 0, which the sums below
// rely on.
class AutoTrans : public test::ScheduleTest {
protected:
    static QPushButton* Button(QWidget& dlg, AutoTransId id) { return dlg.findChild<QPushButton*>(IdName(id)); }
    static void Click(QWidget& dlg, AutoTransId id) { QTest::mouseClick(Button(dlg, id), Qt::LeftButton); }
    // The five cells in column order: kind, title, amount, next date, cycle. They are the texts as
    // shown, so an amount carries its thousands separators.
    static QStringList Texts(CDbListCtrl* list, int row)
    {
        QStringList texts;
        for (int c = 0; c < 5; ++c)
            texts << list->GetItemText(row, c);
        return texts;
    }
    // A failing insert of every transaction whose memo is the text.
    static void FailTransfersWithMemo(const QString& memo)
    {
        // The memo goes straight into the SQL literal, so it must hold no single quote. The
        // trigger's name is fixed, so a test can call this once; a second failure needs its own
        // trigger, as in the test of failing rows below.
        Exec(u"create trigger fail_memo before insert on t_transfer when new.t_memo = '%1' begin "
             "select raise(abort, 'forced failure'); end"_s.arg(memo));
    }
};

// The four rows are chosen to tell the uses apart: the order values 1, 0, 2 differ from the order
// of insertion, one row is paused (a_count 0), and one is an installment. The scheduled list shows
// the first three by order, the history the installment alone, and the due entry the rows whose
// date has come, without the paused one.
TEST_F(AutoTrans, TheThreeUsesShowTheirRowsAndButtons)
{
    AddScheduled(Expense(u"관리비"_s, 150000), u"2025-03-25"_s, 1, 25, 0, -1, 1);
    AddScheduled(Expense(u"월급"_s, 3000000), u"2025-03-10"_s, 1, 0, 0, -1, 0, 0);
    AddScheduled(Expense(u"학원"_s, 1), u"2025-03-05"_s, 102, 3, 0, 0, 2, 2);
    // Three payments, two still open: the one now due is 3 - 2 + 1 = 2, shown as 2/3개월. The total
    // is 3 x 100,000, and no rate stands before the %.
    AddInstalment(u"노트북"_s, 100000, u"2025-03-01"_s, 3, 2);
    {
        CDlgAutoTrans dlg(false, false);
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), u"예약 거래 관리"_s);
        CDbListCtrl* list = dlg.list();
        ASSERT_EQ(list->GetItemCount(), 3);
        EXPECT_EQ(Texts(list, 0), (QStringList{u"수입"_s, u"월급"_s, u"3,000,000"_s, u"2025-03-10"_s,
                                                u"1개월마다 마지막날"_s}));
        EXPECT_EQ(Texts(list, 1), (QStringList{u"지출"_s, u"관리비"_s, u"150,000"_s, u"2025-03-25"_s,
                                                u"1개월마다 25일"_s}));
        EXPECT_EQ(Texts(list, 2), (QStringList{u"이체"_s, u"학원"_s, u"1"_s, u"2025-03-05"_s, u"2주마다 수요일"_s}));
        for (AutoTransId id : {AutoTransId::Add, AutoTransId::Edit, AutoTransId::Delete, AutoTransId::Up,
                               AutoTransId::Down, AutoTransId::Close})
            EXPECT_TRUE(Button(dlg, id)->isVisible()) << int(id);
        EXPECT_EQ(Button(dlg, AutoTransId::EnterAll)->text(), u"오늘 날짜로 입력"_s);
        EXPECT_FALSE(list->HasCheckBoxes());
        Shot(&dlg, u"scheduled-list"_s);
        dlg.resize(1000, 640);
        QApplication::processEvents();
        Shot(&dlg, u"scheduled-list-large"_s);
    }
    {
        CDlgAutoTrans dlg(false, true);
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), u"할부 거래 내역"_s);
        ASSERT_EQ(dlg.list()->GetItemCount(), 1);
        EXPECT_EQ(Texts(dlg.list(), 0), (QStringList{u"할부"_s, u"노트북"_s, u"100,000"_s, u"2025-03-01"_s,
                                                      u"2/3개월 300000 %"_s}));
        EXPECT_FALSE(Button(dlg, AutoTransId::Add)->isVisible());
        EXPECT_FALSE(Button(dlg, AutoTransId::Edit)->isVisible());
        EXPECT_FALSE(Button(dlg, AutoTransId::EnterAll)->isVisible());
        EXPECT_TRUE(Button(dlg, AutoTransId::Delete)->isVisible());
        // Double-clicks and edits do nothing here.
        dlg.list()->SelectRow(0, true);
        // Called directly because the Edit button is hidden in this use. The row is selected
        // first, so the silence cannot be put down to a missing selection, which raises a box in
        // the due entry.
        dlg.OnEdit();
        dlg.OnListDblClk();
        EXPECT_EQ(boxes.count(), 0);
        Shot(&dlg, u"installments"_s);
    }
    {
        CDlgAutoTrans dlg(true, false);
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), u"오늘의 예약 거래를 입력합니다. "_s);
        CDbListCtrl* list = dlg.list();
        // Due today (10 March): the installment and the active rows on or
        // before today; not the paused row.
        // Installment rows have no place in the scheduled order: they come first.
        ASSERT_EQ(list->GetItemCount(), 2);
        EXPECT_EQ(list->GetItemText(0, 0), u"할부"_s);
        EXPECT_EQ(list->GetItemText(1, 1), u"월급"_s);
        EXPECT_TRUE(list->HasCheckBoxes());
        EXPECT_EQ(Button(dlg, AutoTransId::Edit)->text(), u"거래 수정(1회)"_s);
        EXPECT_EQ(Button(dlg, AutoTransId::EnterAll)->text(), u"일괄 거래 입력"_s);
        for (AutoTransId id : {AutoTransId::Add, AutoTransId::Delete, AutoTransId::Up, AutoTransId::Down})
            EXPECT_FALSE(Button(dlg, id)->isVisible()) << int(id);
        EXPECT_TRUE(Button(dlg, AutoTransId::EnterAll)->isVisible());
        Shot(&dlg, u"due-entry"_s);
        // Enter does nothing; Escape closes with cancel.
        QTest::keyClick(&dlg, Qt::Key_Return);
        EXPECT_TRUE(dlg.isVisible());
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_EQ(dlg.result(), CDialog::IDCANCEL);
    }
    EXPECT_EQ(Sqlite(u"select count(*) from t_transfer"_s), u"0"_s);
}

TEST_F(AutoTrans, AmountsOfOneAreJudgedByValue)
{
    struct Case {
        const char* name;
        double amount;
        bool ticked;   // at opening
        bool asks;     // in the batch
    };
    const Case cases[] = {
        {"one", 1, false, true},        {"zero", 0, true, true},       {"1500", 1500, true, false},
        {"one and a half", 1.5, true, false}, {"ten", 10, true, false}, {"0.999", 0.999, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec(u"delete from t_auto"_s);
        AddScheduled(Expense(u"항목"_s, c.amount), u"2025-03-10"_s, 1, 10);
        boxes.clear();
        CDlgAutoTrans dlg(true, false);
        dlg.show();
        ASSERT_EQ(dlg.list()->GetItemCount(), 1);
        EXPECT_EQ(dlg.list()->GetCheck(0), c.ticked);
        // Ticked by hand, or the row with amount 1 would stay out of the batch and no question
        // would come.
        dlg.list()->SetCheck(0, true);
        if (c.asks)
            boxes.answer(IDNO);
        dlg.EnterDueTransactions();
        if (c.asks) {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_TRUE(boxes.lastText().startsWith(u"금액이 1인 거래가 있어서 금액수정을 권유합니다."_s));
            EXPECT_TRUE(dlg.isVisible());
            // Answering No enters nothing: the count stays 0 and the next date does not move.
            // Joining both into one string needs the single row that the delete above leaves room
            // for.
            EXPECT_EQ(Sqlite(u"select count(*) || '|' || (select a_next from t_auto) from t_transfer"_s),
                      u"0|2025-03-10"_s);
        } else {
            EXPECT_EQ(boxes.count(), 0);
            EXPECT_EQ(dlg.result(), CDialog::IDOK);
            EXPECT_EQ(Sqlite(u"select count(*) from t_transfer"_s), u"1"_s);
        }
        Exec(u"delete from t_transfer"_s);
        Exec(u"update t_account set a_money = 0"_s);
    }
    // With bDollorDot the column reads "1.00"; the row still starts unticked.
    Exec(u"delete from t_auto"_s);
    AddScheduled(Expense(u"항목"_s, 1), u"2025-03-10"_s, 1, 10);
    AddScheduled(Expense(u"다른 항목"_s, 1), u"2025-03-09"_s, 1, 9, 0, -1, 1);
    CDlgAutoTrans dlg(true, false);
    dlg.show();
    EXPECT_FALSE(dlg.list()->GetCheck(0));
    dlg.list()->SetCheck(0, true);
    dlg.list()->SetCheck(1, true);
    boxes.clear();
    boxes.answer(IDYES);
    dlg.EnterDueTransactions();
    EXPECT_EQ(boxes.count(), 1) << boxes.lastText().toStdString(); // one question for the whole batch
    EXPECT_EQ(Sqlite(u"select count(*) from t_transfer"_s), u"2"_s);
}

TEST_F(AutoTrans, TheBatchEntersEachTickedRowOnceOnItsDateAndMovesItOn)
{
    // 3 months overdue; an installment with 3 months left; one with its last
    // month; an unticked row; a row not yet due.
    const int overdue = AddScheduled(Expense(u"관리비"_s, 150000), u"2024-12-25"_s, 1, 25, 0, -1, 0);
    // Of 5 payments 3 are open, so this entry is number 5 - 3 + 1 = 3; a_count then falls to 2 and
    // the next date becomes 1 April. The following row has 1 of 4 open, so its entry is 4/4 and
    // the row is deleted.
    const int three = AddInstalment(u"노트북"_s, 100000, u"2025-03-01"_s, 5, 3);
    const int last = AddInstalment(u"냉장고"_s, 200000, u"2025-03-02"_s, 4, 1);
    const int unticked = AddScheduled(Expense(u"운동"_s, 30000), u"2025-03-03"_s, 0, 7, 0, -1, 3);
    AddScheduled(Expense(u"미래"_s, 1000), u"2025-03-11"_s, 1, 11, 0, -1, 4);
    CDlgAutoTrans dlg(true, false);
    dlg.show();
    CDbListCtrl* list = dlg.list();
    ASSERT_EQ(list->GetItemCount(), 4);
    int uncheckedRow = -1;
    for (int i = 0; i < list->GetItemCount(); ++i) {
        EXPECT_TRUE(list->GetCheck(i));
        if (list->GetItemData(i) == unticked)
            uncheckedRow = i;
    }
    ASSERT_GE(uncheckedRow, 0);
    list->SetCheck(uncheckedRow, false);
    Click(dlg, AutoTransId::EnterAll);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(dlg.result(), CDialog::IDOK);
    // Entries carry the date the row was due, not today's, and an installment's memo gains its
    // progress.
    EXPECT_EQ(Sqlite(u"select t_date, t_type, t_money, t_from, t_memo from t_transfer order by t_date"_s),
              u"2024-12-25|1|150000.0|1|관리비\n"
              "2025-03-01|1|100000.0|1|노트북(3/5개월 500000 %)\n"
              "2025-03-02|1|200000.0|1|냉장고(4/4개월 800000 %)"_s);
    // One batch moves a row one cycle: 25 December becomes 25 January, although that is still
    // overdue. The unticked row keeps its date. The last key is unticked + 1 because that row was
    // added right after it.
    EXPECT_EQ(Sqlite(u"select a_key, a_next, a_count from t_auto order by a_key"_s),
              u"%1|2025-01-25|-1\n%2|2025-04-01|2\n%3|2025-03-03|-1\n%4|2025-03-11|-1"_s.arg(overdue)
                  .arg(three)
                  .arg(unticked)
                  .arg(unticked + 1));
    EXPECT_EQ(Sqlite(u"select count(*) from t_auto where a_key = %1"_s.arg(last)), u"0"_s);
    EXPECT_EQ(Sqlite(u"select a_money from t_account where a_key = 1"_s), u"-450000.0"_s);
    ExpectBalancesMatchPostings();

    // Still overdue: the row is due again at the next opening; the
    // installment shows its next month.
    CDlgAutoTrans again(true, false);
    again.show();
    // Due again are the overdue row, now at 25 January, and the row left unticked at 3 March; the
    // installment has moved to 1 April.
    ASSERT_EQ(again.list()->GetItemCount(), 2);
    EXPECT_EQ(again.list()->GetItemText(0, 3), u"2025-01-25"_s);
    CDlgAutoTrans history(false, true);
    history.show();
    ASSERT_EQ(history.list()->GetItemCount(), 1);
    EXPECT_EQ(history.list()->GetItemText(0, 4), u"4/5개월 500000 %"_s);
}

TEST_F(AutoTrans, AFailingRowKeepsItsScheduleAndIsCounted)
{
    const int good = AddScheduled(Expense(u"관리비"_s, 150000), u"2025-03-05"_s, 1, 5, 0, -1, 0);
    const int bad = AddScheduled(Expense(u"fail"_s, 20000), u"2025-03-06"_s, 1, 6, 0, -1, 1);
    const int badInstalment = AddInstalment(u"fail"_s, 10000, u"2025-03-07"_s, 3, 1);
    // The memo of an installment is stored with its progress, so the trigger must match the full
    // text: the last of 3 payments, with a total of 3 x 10,000. The plain row's memo has no suffix
    // and needs the second trigger.
    FailTransfersWithMemo(u"fail(3/3개월 30000 %)"_s);
    Exec(u"create trigger fail_plain before insert on t_transfer when new.t_memo = 'fail' begin "
         "select raise(abort, 'forced failure'); end"_s);
    CDlgAutoTrans dlg(true, false);
    dlg.show();
    ASSERT_EQ(dlg.list()->GetItemCount(), 3);
    Click(dlg, AutoTransId::EnterAll);
    // The database boxes of the two failures, then the count.
    EXPECT_EQ(boxes.lastText(), u"2 건의 거래가 자동입력되지 않았습니다."_s);
    // One entry that succeeds is enough for OK, even with two failures; in the second run below
    // nothing is entered and the dialog stays open.
    EXPECT_EQ(dlg.result(), CDialog::IDOK);
    EXPECT_EQ(Sqlite(u"select count(*), sum(t_money) from t_transfer"_s), u"1|150000.0"_s);
    // The row that went in moves to 5 April; both failed rows keep their date and the installment
    // its open payment, since the posting and the schedule change succeed or fail together.
    EXPECT_EQ(Sqlite(u"select a_key, a_next, a_count from t_auto order by a_key"_s),
              u"%1|2025-04-05|-1\n%2|2025-03-06|-1\n%3|2025-03-07|1"_s.arg(good).arg(bad).arg(badInstalment));
    ExpectBalancesMatchPostings();

    // Every row failing: told as well, nothing moved, the dialog stays.
    boxes.clear();
    CDlgAutoTrans all(true, false);
    all.show();
    ASSERT_EQ(all.list()->GetItemCount(), 2);
    Click(all, AutoTransId::EnterAll);
    EXPECT_EQ(boxes.lastText(), u"2 건의 거래가 자동입력되지 않았습니다."_s);
    EXPECT_TRUE(all.isVisible());
    EXPECT_NE(all.result(), CDialog::IDOK);
    EXPECT_EQ(Sqlite(u"select count(*) from t_transfer"_s), u"1"_s);
    EXPECT_EQ(Sqlite(u"select a_next from t_auto where a_key = %1"_s.arg(bad)), u"2025-03-06"_s);
    // A failed row must roll its own transaction back. One left open would take in the writes that
    // follow.
    EXPECT_FALSE(GetDB()->Connection().inTransaction());
}

// A stored template whose amount breaks the amount rule (one far too large,
// or beyond a double in a damaged file) is named by its row; nothing of the
// batch is entered and every schedule stays where it was. Entering such a
// row today is refused the same way.
TEST_F(AutoTrans, ATemplateAmountBeyondTheRuleIsNamedAndNothingIsEntered)
{
    // 2e15 is a readable number above the permitted amount. 1e400 is past the largest double,
    // about 1.8e308, so that template is written out by hand instead of being packed from a
    // number.
    const struct {
        const char* name;
        QString datas;
    } cases[] = {
        {"too large", Expense(u"큰 관리비"_s, 2e15)},
        {"beyond a double", u"큰 관리비\n큰 관리비\n-1\n1e400\n-1\n1\n7"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        Exec(u"delete from t_auto"_s);
        // This valid row stands before the bad one. If amounts were checked row by row while
        // entering, it would already be posted when the bad one is met; the empty t_transfer below
        // shows that the whole batch is checked first.
        const int good = AddScheduled(Expense(u"관리비"_s, 150000), u"2025-03-05"_s, 1, 5, 0, -1, 0);
        const int bad = AddScheduled(c.datas, u"2025-03-06"_s, 1, 6, 0, -1, 1);
        CDlgAutoTrans dlg(true, false);
        dlg.show();
        ASSERT_EQ(dlg.list()->GetItemCount(), 2);
        Click(dlg, AutoTransId::EnterAll);
        ASSERT_EQ(boxes.count(), 1);
        // The row number in the message counts from 1, so list row 1 is named as the 2nd. The same
        // row is then selected for the user.
        EXPECT_EQ(boxes.lastText(), AmountOutOfRangeMessage(u"2번째 줄(큰 관리비)"_s)
                                        + u"\n\n예약 거래의 금액을 고친 후 다시 입력하세요. 아무 거래도 입력하지 않았습니다."_s);
        EXPECT_EQ(dlg.list()->GetSelectedRows(), QList<int>{1});
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(Sqlite(u"select count(*) from t_transfer"_s), u"0"_s);
        EXPECT_EQ(Sqlite(u"select a_key, a_next from t_auto order by a_key"_s),
                  u"%1|2025-03-05\n%2|2025-03-06"_s.arg(good).arg(bad));
        EXPECT_EQ(Sqlite(u"select a_money from t_account where a_key = 1"_s), u"0.0"_s);

        // Today's entry from the scheduled list: refused as well.
        boxes.clear();
        CDlgAutoTrans scheduled(false, false);
        scheduled.show();
        ASSERT_EQ(scheduled.list()->GetItemCount(), 2);
        scheduled.list()->SelectRow(1, true);
        // No answer is queued: the refusal comes before the question whether to enter the row, so
        // the one box is the refusal.
        Click(scheduled, AutoTransId::EnterAll);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.lastText().startsWith(AmountOutOfRangeMessage(u"2번째 줄(큰 관리비)"_s)));
        EXPECT_EQ(Sqlite(u"select count(*) from t_transfer"_s), u"0"_s);
        EXPECT_EQ(Sqlite(u"select a_next from t_auto where a_key = %1"_s.arg(bad)), u"2025-03-06"_s);
    }
}

TEST_F(AutoTrans, EditOnceChangesThisEntryOnly)
{
    // Amount 1, so the row opens unticked, and a memo with a quote, which must come through the
    // parse, the repacking and the insert unchanged.
    const int key = AddScheduled(Expense(u"전기요금"_s, 1, u"it's 전기"_s), u"2025-03-10"_s, 1, 10);
    const QString stored = Sqlite(u"select a_datas from t_auto"_s);
    CDlgAutoTrans dlg(true, false);
    dlg.show();
    EXPECT_FALSE(dlg.list()->GetCheck(0));
    // Without a selection.
    dlg.OnEdit();
    EXPECT_EQ(boxes.lastText(), u"먼저 선택하세요.."_s);
    templateAnswer = [](const screens::ScheduledTemplateRequest& r) {
        _tagTransfer t = r.transfer;
        t.money = 48720;
        return AutoDao::PackTemplate(r.title, t);
    };
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.list()->SelectRow(0, true);
    // A double-click as the platform sends it: press, release, double-click.
    const QPoint at = dlg.list()->GetSubItemRect(0, 1).center();
    QTest::mouseClick(dlg.list()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(dlg.list()->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].type, 1);
    EXPECT_EQ(requests[0].title, u"전기요금"_s);
    EXPECT_EQ(requests[0].transfer.memo, u"it's 전기"_s);
    EXPECT_FALSE(requests[0].fromEntry);
    EXPECT_EQ(dlg.list()->GetItemText(0, 2), u"48,720"_s);
    EXPECT_TRUE(dlg.list()->GetCheck(0));
    boxes.clear();
    Click(dlg, AutoTransId::EnterAll);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(Sqlite(u"select t_date, t_money, t_memo from t_transfer"_s), u"2025-03-10|48720.0|it's 전기"_s);
    // The changed amount lives in the dialog for this entry alone; the stored template still asks
    // for the real amount next month.
    EXPECT_EQ(Sqlite(u"select a_datas from t_auto where a_key = %1"_s.arg(key)), stored);
    EXPECT_EQ(Sqlite(u"select a_next from t_auto"_s), u"2025-04-10"_s);
}

TEST_F(AutoTrans, EnteringARowTodayMovesItOneCycleFromItsStoredDate)
{
    // Dated beyond today, so the two ways of stepping differ: one cycle from the stored 25 April
    // gives 25 May, while one from today would give 25 April.
    const int future = AddScheduled(Expense(u"관리비"_s, 150000), u"2025-04-25"_s, 1, 25, 0, -1, 0);
    const int paused = AddScheduled(Expense(u"보험"_s, 70000), u"2025-03-01"_s, 1, 1, 0, 0, 1);
    const int one = AddScheduled(Expense(u"전기"_s, 1), u"2025-03-15"_s, 1, 15, 0, -1, 2);
    CDlgAutoTrans dlg(false, false);
    dlg.show();
    CDbListCtrl* list = dlg.list();
    // Nothing selected.
    Click(dlg, AutoTransId::EnterAll);
    EXPECT_EQ(boxes.lastText(), u"먼저 선택하여야 합니다."_s);

    // A future row: dated today, the next date one cycle past the stored one.
    list->SelectRow(0, true);
    boxes.clear();
    boxes.answer(IDYES);
    Click(dlg, AutoTransId::EnterAll);
    EXPECT_EQ(boxes.shown().value(0).text, u"관리비 150,000  거래를\n\n오늘 날짜로 입력하겠습니까?"_s);
    EXPECT_EQ(Sqlite(u"select t_date, t_money from t_transfer"_s), u"2025-03-10|150000.0"_s);
    EXPECT_EQ(Sqlite(u"select a_next, a_count from t_auto where a_key = %1"_s.arg(future)), u"2025-05-25|-1"_s);
    EXPECT_TRUE(dlg.isVisible());
    // The rewritten row stays selected, and the next click, answered with No, relies on that.
    EXPECT_EQ(list->GetSelectedRows(), QList<int>{0});
    EXPECT_EQ(list->GetItemText(0, 3), u"2025-05-25"_s);

    // No keeps everything.
    boxes.answer(IDNO);
    Click(dlg, AutoTransId::EnterAll);
    EXPECT_EQ(Sqlite(u"select count(*) from t_transfer"_s), u"1"_s);

    // A paused row is entered and stays paused.
    list->SelectRow(1, true);
    boxes.answer(IDYES);
    Click(dlg, AutoTransId::EnterAll);
    // a_count 0 is the pause mark here and not a number of payments left; the entry moves the date
    // from 1 March to 1 April and leaves the mark alone.
    EXPECT_EQ(Sqlite(u"select a_next, a_count from t_auto where a_key = %1"_s.arg(paused)), u"2025-04-01|0"_s);
    EXPECT_EQ(Sqlite(u"select count(*) from t_transfer"_s), u"2"_s);

    // An amount of 1 asks for the real amount first; cancel stops.
    list->SelectRow(2, true);
    boxes.clear();
    Click(dlg, AutoTransId::EnterAll);
    // The template editor comes before the yes/no question, so giving up in it ends the entry
    // without a box.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].title, u"전기"_s);
    EXPECT_EQ(boxes.count(), 0);
    templateAnswer = [](const screens::ScheduledTemplateRequest& r) {
        _tagTransfer t = r.transfer;
        t.money = 61230;
        t.memo = u"it's 3월"_s;
        return AutoDao::PackTemplate(r.title, t);
    };
    boxes.answer(IDYES);
    Click(dlg, AutoTransId::EnterAll);
    EXPECT_EQ(boxes.lastText(), u"전기 61,230  거래를\n\n오늘 날짜로 입력하겠습니까?"_s);
    EXPECT_EQ(Sqlite(u"select t_money, t_memo from t_transfer where t_key = (select max(t_key) from t_transfer)"_s),
              u"61230.0|it's 3월"_s);
    EXPECT_EQ(Sqlite(u"select a_next, a_datas from t_auto where a_key = %1"_s.arg(one)),
              u"2025-04-15|"_s + Expense(u"전기"_s, 1));

    // A failure is told and the schedule stays.
    FailTransfersWithMemo(u"관리비"_s);
    // The trigger above matches this row because its memo is the same as its title when Expense is
    // given none; the date must stay at the 25 May reached earlier.
    list->SelectRow(0, true);
    boxes.clear();
    boxes.answer(IDYES);
    Click(dlg, AutoTransId::EnterAll);
    EXPECT_EQ(boxes.lastText(), u"입력에 실패하였습니다. "_s);
    EXPECT_EQ(Sqlite(u"select a_next from t_auto where a_key = %1"_s.arg(future)), u"2025-05-25"_s);
    EXPECT_EQ(Sqlite(u"select count(*) from t_transfer"_s), u"3"_s);
    ExpectBalancesMatchPostings();
}

TEST_F(AutoTrans, AddEditDeleteAndReorder)
{
    const int a = AddScheduled(Expense(u"가"_s, 1000), u"2025-04-01"_s, 1, 1, 0, -1, 0);
    const int b = AddScheduled(Expense(u"나"_s, 2000), u"2025-04-02"_s, 1, 2, 0, -1, 1);
    const int c = AddScheduled(Expense(u"다"_s, 3000), u"2025-04-03"_s, 1, 3, 0, -1, 2);
    CDlgAutoTrans dlg(false, false);
    dlg.show();
    CDbListCtrl* list = dlg.list();
    // Sorted inside the subquery, so that group_concat receives the keys in list order; the key
    // breaks ties.
    const auto order = [this] { return Sqlite(u"select group_concat(a_key, ',') from (select a_key from t_auto order by a_order, a_key)"_s); };

    // Add: the new row goes to the end.
    templateAnswer = [](const screens::ScheduledTemplateRequest&) { return Expense(u"라"_s, 4000); };
    // The save happens inside the Add click, in the modal editor, so the handler is queued
    // beforehand. Write comes before Save because a row without a template is refused.
    OnNextModal([](QWidget* w) {
        auto* m = qobject_cast<CDlgAutoManager*>(w);
        ASSERT_NE(m, nullptr);
        QTest::mouseClick(m->findChild<QPushButton*>(IdName(AutoManagerId::Write)), Qt::LeftButton);
        QTest::mouseClick(m->findChild<QPushButton*>(IdName(AutoManagerId::Save)), Qt::LeftButton);
    });
    Click(dlg, AutoTransId::Add);
    ASSERT_EQ(list->GetItemCount(), 4);
    EXPECT_EQ(list->GetItemText(3, 1), u"라"_s);
    EXPECT_EQ(Sqlite(u"select a_order from t_auto where a_datas like '라%'"_s), u"3"_s);

    // Edit: the list is filled again and the same position selected.
    list->SelectRow(1, true);
    OnNextModal([](QWidget* w) {
        auto* m = qobject_cast<CDlgAutoManager*>(w);
        ASSERT_NE(m, nullptr);
        m->findChild<QLineEdit*>(IdName(AutoManagerId::Day))->setText(u"20"_s);
        QTest::mouseClick(m->findChild<QPushButton*>(IdName(AutoManagerId::Save)), Qt::LeftButton);
    });
    Click(dlg, AutoTransId::Edit);
    EXPECT_EQ(list->GetItemText(1, 4), u"1개월마다 20일"_s);
    EXPECT_EQ(list->GetItemText(1, 3), u"2025-04-20"_s); // always a later month
    EXPECT_EQ(list->GetSelectedRows(), QList<int>{1});

    // Reorder: every position is written.
    list->SelectRow(2, true);
    Click(dlg, AutoTransId::Up);
    EXPECT_EQ(order(), u"%1,%2,%3,%4"_s.arg(a).arg(c).arg(b).arg(c + 1));
    EXPECT_EQ(list->GetItemText(1, 1), u"다"_s);
    list->SelectRow(3, true);
    Click(dlg, AutoTransId::Down); // at the end: nothing
    EXPECT_EQ(order(), u"%1,%2,%3,%4"_s.arg(a).arg(c).arg(b).arg(c + 1));
    // A failing write stores nothing and puts the list back.
    Exec(u"create trigger no_order before update of a_order on t_auto when new.a_key = %1 begin "
         "select raise(abort, 'forced failure'); end"_s.arg(b));
    // Moving 가 down leaves 나 at place 2, yet its a_order is written too, and SQLite fires an
    // update trigger on a column even if the value stays the same. The writes for the other rows
    // must be undone with it, which the stored 0 of 가 shows below.
    list->SelectRow(0, true);
    Click(dlg, AutoTransId::Down);
    EXPECT_EQ(order(), u"%1,%2,%3,%4"_s.arg(a).arg(c).arg(b).arg(c + 1));
    EXPECT_EQ(list->GetItemText(0, 1), u"가"_s);
    EXPECT_EQ(list->GetItemText(1, 1), u"다"_s);
    EXPECT_EQ(Sqlite(u"select a_order from t_auto where a_key = %1"_s.arg(a)), u"0"_s);
    Exec(u"drop trigger no_order"_s);
    // Without a selection.
    list->ClearSelection();
    boxes.clear();
    Click(dlg, AutoTransId::Up);
    EXPECT_EQ(boxes.lastText(), u"항목이 선택되지 않았습니다.."_s);

    // Delete: asks with the title; the row before is selected; the first
    // row's deletion selects the new first row.
    list->SelectRow(1, true);
    boxes.clear();
    boxes.answer(IDNO);
    Click(dlg, AutoTransId::Delete);
    EXPECT_EQ(boxes.lastText(), u"다\n\n정말로 삭제하겠습니까?"_s);
    EXPECT_EQ(list->GetItemCount(), 4);
    boxes.answer(IDYES);
    Click(dlg, AutoTransId::Delete);
    EXPECT_EQ(list->GetItemCount(), 3);
    // Row 1 is gone, so the selection goes to row 0. The deletions that follow work on the
    // selection the dialog leaves, until the list is empty and the click meets no selection.
    EXPECT_EQ(list->GetSelectedRows(), QList<int>{0});
    EXPECT_EQ(Sqlite(u"select count(*) from t_auto where a_key = %1"_s.arg(c)), u"0"_s);
    boxes.answer(IDYES);
    Click(dlg, AutoTransId::Delete);
    EXPECT_EQ(list->GetItemText(0, 1), u"나"_s);
    EXPECT_EQ(list->GetSelectedRows(), QList<int>{0});
    for (int i = 0; i < 2; ++i) {
        boxes.answer(IDYES);
        Click(dlg, AutoTransId::Delete);
    }
    EXPECT_EQ(list->GetItemCount(), 0);
    boxes.clear();
    Click(dlg, AutoTransId::Delete);
    EXPECT_EQ(boxes.lastText(), u"먼저 선택하세요.."_s);
    EXPECT_EQ(Sqlite(u"select count(*) from t_auto"_s), u"0"_s);
}

TEST_F(AutoTrans, TheRegistryRoutesTheCommandsAndTheDueEntry)
{
    screens::ScreenRegistry registry;
    screens::RegisterAllScreens(registry);
    for (int id : {32809, 32813}) {
        const screens::CommandRow* row = registry.FindCommand(id);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(bool(row->handler)) << id;
    }
    EXPECT_EQ(registry.FindCommand(32813)->counterKey, u"mnu.halbu"_s);
    ASSERT_TRUE(bool(registry.dueEntry));

    // Needed for the due entry: with nothing due it returns false without opening a dialog, and
    // the batch button would not be clicked.
    AddScheduled(Expense(u"관리비"_s, 150000), u"2025-03-10"_s, 1, 10);
    QString title;
    // The title is copied inside the handler, because the dialog is a local of the opening
    // function and is gone once the call returns.
    OnNextModal([&](QWidget* w) {
        title = w->windowTitle();
        QTest::mouseClick(w->findChild<QPushButton*>(IdName(AutoTransId::EnterAll)), Qt::LeftButton);
    });
    EXPECT_TRUE(registry.dueEntry(nullptr));
    EXPECT_EQ(title, u"오늘의 예약 거래를 입력합니다. "_s);
    EXPECT_EQ(Sqlite(u"select count(*) from t_transfer"_s), u"1"_s);

    OnNextModal([&](QWidget* w) {
        title = w->windowTitle();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    registry.FindCommand(32813)->handler(screens::Shell());
    EXPECT_EQ(title, u"할부 거래 내역"_s);
}

// Monthly rows whose day falls on a holiday of the year's law, a substitute
// day included, move to the next business day (forward) or the one before
// (backward) as the bank moves them, through the start-up due entry.
TEST_F(AutoTrans, DueRowsMoveOverTheHolidaysOfTheirYear)
{
    // Late enough that both rows are still overdue after the first round, so the second round
    // moves them again.
    clock->set(QDateTime(QDate(2025, 5, 10), QTime(9, 0)));
    // Due on the 3rd, moved forward; due on the 6th, moved backward.
    const int forward = AddScheduled(Expense(u"관리비"_s, 150000), u"2025-02-03"_s, 1, 3, 1, -1, 0);
    // 6 April 2025 is a Sunday, so the stored date is already the Friday before. Rule 1 moves
    // forward, rule 2 backward.
    const int backward = AddScheduled(Expense(u"보험"_s, 70000), u"2025-04-04"_s, 1, 6, 2, -1, 1);
    screens::ScreenRegistry registry;
    screens::RegisterAllScreens(registry);
    ASSERT_TRUE(bool(registry.dueEntry));
    // One round: the dialog opens through the registry, enters what is due and closes with OK,
    // which makes dueEntry return true. The handler is for the next modal dialog, so it is set
    // again for the second round.
    auto enterDue = [&] {
        OnNextModal([](QWidget* w) { QTest::mouseClick(w->findChild<QPushButton*>(IdName(AutoTransId::EnterAll)), Qt::LeftButton); });
        EXPECT_TRUE(registry.dueEntry(nullptr));
    };

    enterDue();
    // 2025-03-03 is the substitute day for 3·1절 on a Saturday: the 4th.
    // 2025-05-06 is the substitute day for 어린이날 and 부처님오신날 on the
    // 5th: back over the weekend to Friday the 2nd.
    EXPECT_EQ(Sqlite(u"select a_key, a_next from t_auto order by a_key"_s),
              u"%1|2025-03-04\n%2|2025-05-02"_s.arg(forward).arg(backward));

    // The second step starts from the moved dates, 4 March and 2 May, but goes by the row's own
    // day, 3 or 6. Counting from the moved day would give 4 April and 2 June, and the schedule
    // would drift.
    enterDue();
    // 2025-06-06 is 현충일 (Friday): back to Thursday the 5th.
    EXPECT_EQ(Sqlite(u"select a_key, a_next from t_auto order by a_key"_s),
              u"%1|2025-04-03\n%2|2025-06-05"_s.arg(forward).arg(backward));
    // Entries carry the moved date and not the nominal day: 4 March for the 3rd, 2 May for the
    // 6th.
    EXPECT_EQ(Sqlite(u"select t_date, t_money, t_memo from t_transfer order by t_date"_s),
              u"2025-02-03|150000.0|관리비\n2025-03-04|150000.0|관리비\n"
              "2025-04-04|70000.0|보험\n2025-05-02|70000.0|보험"_s);
    ExpectBalancesMatchPostings();
}

} // namespace

// A 거래 주기 text longer than its column is read whole by dragging the
// column's right edge with the mouse; the list then scrolls sideways to it.
TEST_F(AutoTrans, TheCycleColumnWidensByDraggingItsEdge)
{
    AddInstalment(u"노트북"_s, 181300, u"2025-03-01"_s, 10, 2);
    AddScheduled(Expense(u"관리비"_s, 150000), u"2025-03-25"_s, 1, 25, 0, -1, 1);
    CDlgAutoTrans dlg(false, false);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    CDbListCtrl* list = dlg.list();
    QHeaderView* header = list->horizontalHeader();
    const int column = 4;
    const int before = header->sectionSize(column);
    // The last pixel inside the column, where QHeaderView takes a press as the start of a resize
    // and not as a click on the section.
    const QPoint edge(header->sectionViewportPosition(column) + before - 1, header->height() / 2);
    const QPoint to = edge + QPoint(120, 0);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, edge);
    QTest::mouseMove(header->viewport(), to);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, to);
    // The drag is 120 pixels; 100 is asked for, which leaves some tolerance.
    EXPECT_GE(header->sectionSize(column), before + 100);
    // Scrolled to its end, the widened column shows whole.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->horizontalScrollBar()->maximum() > 0
                                             || header->sectionViewportPosition(column) + header->sectionSize(column)
                                                    <= list->viewport()->width(); }));
    // The wait above lets the scroll range follow the new width; if the column already fits, the
    // maximum can be 0 and this changes nothing.
    list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
    EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column), list->viewport()->width());
}

// An installment's 거래 주기 ("2/12개월 391,900 12.5%") shows whole when the
// list opens, every column in view without scrolling, the dialog on the
// screen.
TEST_F(AutoTrans, TheCycleColumnShowsAnInstalmentsProgressWhole)
{
    // The last two numbers are the payments in total and those still open: 12 and 11 give 2/12, 36
    // and 2 give 35/36. The middle row makes the longest text the column has to hold here.
    for (const auto& [title, total, rate, months, count] :
         {std::tuple{u"노트북"_s, u"391,900"_s, u"12.5"_s, 12, 11}, std::tuple{u"냉장고"_s, u"12,345,678"_s, u"19.99"_s, 36, 2},
          std::tuple{u"휴대폰"_s, u"300,000"_s, u"0"_s, 3, 2}}) {
        int key = 0;
        _tagTransfer t;
        t.memo = title;
        t.money = 10000;
        t.from = 1;
        t.property = 2;
        // Written directly to set the rate (a_s1) and the total (a_s2) as text, which the
        // AddInstalment calls in these tests do not pass. The date lies before today, so the rows
        // are due as well.
        ASSERT_TRUE(ExecDML(u"insert into t_auto (a_mode, a_type, a_datas, a_x, a_y, a_next, a_hori, a_a1, a_count, "
                            "a_halbukey, a_s1, a_s2) values (1, 1, ?1, 1, 1, '2025-03-01', 0, ?2, ?3, -1, ?4, ?5)"_s,
                            {AutoDao::PackTemplate(title, t), months, count, rate, total}, key));
    }
    for (const bool instalments : {true, false}) {
        SCOPED_TRACE(instalments ? "installment history" : "due entry");
        // The two flags are opposites here, so the loop covers the history and the due entry; the
        // plain scheduled list shows no installments.
        CDlgAutoTrans dlg(!instalments, instalments);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        CDbListCtrl* list = dlg.list();
        ASSERT_EQ(list->GetItemCount(), 3);
        QHeaderView* header = list->horizontalHeader();
        const int column = 4;
        for (int row = 0; row < list->GetItemCount(); ++row) {
            const QString text = list->GetItemText(row, column);
            EXPECT_TRUE(text.endsWith(u'%')) << text.toStdString();
            // Strictly wider than the text in the list's own font: a cell needs some margin, and a
            // column of equal width could cut the text short.
            EXPECT_GT(header->sectionSize(column), list->fontMetrics().horizontalAdvance(text)) << text.toStdString();
        }
        EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
        EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column), list->viewport()->width());
        EXPECT_TRUE(dlg.screen()->availableGeometry().contains(dlg.geometry()));
        Shot(&dlg, instalments ? u"installments-long-cycle"_s : u"due-long-cycle"_s);
    }
}
