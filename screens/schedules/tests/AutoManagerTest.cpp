// The scheduled transaction editor: the next date of each cycle from a
// pinned today, the checks in their order, the template editor's use, and
// rows that open and save without change (nominal dates included). The
// ledger is judged with the sqlite3 tool.

#include "ScheduleFixture.h"

#include "screens/schedules/AutoColumns.h"
#include "screens/schedules/DlgAutoManager.h"

#include "DB/InputDao.h"
#include "controls/DateCalc.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace sorami;
using namespace sorami::screens::schedules;
using namespace Qt::Literals::StringLiterals;

namespace {

// Drives the editor through its own widgets, found by IdName, so a test types and clicks as a user
// would. ScheduleTest brings the pinned clock, the recorded message boxes, and the scripted
// template editor: templateAnswer gives its reply and requests records what it was asked.
class AutoManager : public test::ScheduleTest {
protected:
    // The defaults give a monthly cycle, every 1 month on day 1, with no holiday rule, so a case
    // names just the fields that differ. The numbers are strings because the checks must also meet
    // empty, negative and non-numeric input. Weekday 0 is Sunday: index 3 gives 수요일 and 6 gives
    // 토요일.
    struct Fields {
        bool weekly = false;
        QString months = u"1"_s, day = u"1"_s, weeks = u"1"_s;
        int weekday = 0;
        int holiday = 0;
    };
    static void Fill(CDlgAutoManager& dlg, const Fields& f)
    {
        // Set before the cycle button is clicked: a weekly case can thus start with a holiday rule
        // chosen, which the weekly cycle must drop on saving (a_hori 0).
        dlg.findChild<QComboBox*>(IdName(AutoManagerId::Holiday))->setCurrentIndex(f.holiday);
        if (f.weekly)
            QTest::mouseClick(dlg.findChild<QRadioButton*>(IdName(AutoManagerId::Weekly)), Qt::LeftButton);
        else
            QTest::mouseClick(dlg.findChild<QRadioButton*>(IdName(AutoManagerId::Monthly)), Qt::LeftButton);
        dlg.findChild<QLineEdit*>(IdName(AutoManagerId::Months))->setText(f.months);
        dlg.findChild<QLineEdit*>(IdName(AutoManagerId::Day))->setText(f.day);
        dlg.findChild<QLineEdit*>(IdName(AutoManagerId::Weeks))->setText(f.weeks);
        dlg.findChild<QComboBox*>(IdName(AutoManagerId::Weekday))->setCurrentIndex(f.weekday);
    }
    static QString NextField(CDlgAutoManager& dlg) { return dlg.findChild<QLineEdit*>(IdName(AutoManagerId::NextDate))->text(); }
    static void Click(CDlgAutoManager& dlg, AutoManagerId id)
    {
        QTest::mouseClick(dlg.findChild<QPushButton*>(IdName(id)), Qt::LeftButton);
    }
    // The whole row as one line, columns joined by '|', for comparison before and after a save.
    // The column order matters: a caller cuts out a_next as field 5, counted from 0, so a column
    // added before it would shift that field.
    QString Row(int key)
    {
        return Sqlite(u"select a_mode, a_type, a_datas, a_x, a_y, a_next, a_hori, a_count, a_order, a_a2 from t_auto "
                      "where a_key = %1"_s.arg(key));
    }
};

// A monthly cycle steps whole months from today's month and then sets the day, so day 25 from 10
// March gives 25 April and not 25 March. A day past the month's end is cut to it, as 31 becomes 30
// April. Months 0 means plain days: 10 March plus 10 is 20 March.
TEST_F(AutoManager, NewRowsGetTheNextDateOfTheirCycleFromToday)
{
    struct Case {
        const char* name;
        QDate today;
        Fields fields;
        QString preview;     // the next date shown
        QString stored;      // a_x|a_y|a_next|a_hori|a_a2 as sqlite3 prints them
        QString cycleText;
    };
    // A weekly cycle is stored as a_x = 100 + weeks. From Monday 10 March, two weeks lead to
    // Monday 24 March, and the Wednesday of that week is the 26th; one week leads to the 17th and
    // so to Saturday the 22nd. When the holiday rule moves a date, a_next holds the moved day and
    // a_a2 the nominal one as yyyymmdd: 7 April is due and 5 April is kept. Otherwise a_a2 is -1.
    const Case cases[] = {
        {"day 31 from 14 March", {2025, 3, 14}, {.months = u"1"_s, .day = u"31"_s}, u"2025-04-30"_s,
         u"1|31|2025-04-30|0|-1"_s, u"1개월마다 31일"_s},
        {"last day from 14 January", {2024, 1, 14}, {.months = u"1"_s, .day = u"0"_s}, u"2024-02-29"_s,
         u"1|0|2024-02-29|0|-1"_s, u"1개월마다 마지막날"_s},
        {"last day, common year", {2025, 1, 14}, {.months = u"1"_s, .day = u"0"_s}, u"2025-02-28"_s,
         u"1|0|2025-02-28|0|-1"_s, u"1개월마다 마지막날"_s},
        {"day 25 from 10 March: next month", {2025, 3, 10}, {.months = u"1"_s, .day = u"25"_s}, u"2025-04-25"_s,
         u"1|25|2025-04-25|0|-1"_s, u"1개월마다 25일"_s},
        {"every 10 days", {2025, 3, 10}, {.months = u"0"_s, .day = u"10"_s}, u"2025-03-20"_s,
         u"0|10|2025-03-20|0|-1"_s, u"10일 마다"_s},
        {"every 3 months, December into the next year", {2025, 11, 2}, {.months = u"3"_s, .day = u"15"_s},
         u"2026-02-15"_s, u"3|15|2026-02-15|0|-1"_s, u"3개월마다 15일"_s},
        {"two weeks on Wednesday from a Monday", {2025, 3, 10}, {.weekly = true, .weeks = u"2"_s, .weekday = 3},
         u"2025-03-26"_s, u"102|3|2025-03-26|0|-1"_s, u"2주마다 수요일"_s},
        {"weekly keeps no holiday rule", {2025, 3, 10},
         {.weekly = true, .weeks = u"1"_s, .weekday = 6, .holiday = 1}, u"2025-03-22"_s,
         u"101|6|2025-03-22|0|-1"_s, u"1주마다 토요일"_s},
        // 5 April 2025 is a Saturday.
        {"Saturday, next business day", {2025, 3, 10}, {.months = u"1"_s, .day = u"5"_s, .holiday = 1},
         u"2025-04-07"_s, u"1|5|2025-04-07|1|20250405"_s, u"1개월마다 5일"_s},
        {"Saturday, previous business day", {2025, 3, 10}, {.months = u"1"_s, .day = u"5"_s, .holiday = 2},
         u"2025-04-04"_s, u"1|5|2025-04-04|2|20250405"_s, u"1개월마다 5일"_s},
        // 3 May 2025 is a Saturday, the 4th a Sunday, the 5th Children's
        // Day (and the Buddha's birthday) and the 6th their substitute day.
        {"Saturday before a holiday Monday and its substitute day", {2025, 4, 10},
         {.months = u"1"_s, .day = u"3"_s, .holiday = 1}, u"2025-05-07"_s, u"1|3|2025-05-07|1|20250503"_s,
         u"1개월마다 3일"_s},
    };
    templateAnswer = [](const screens::ScheduledTemplateRequest&) { return Expense(u"관리비"_s, 150000); };
    int order = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock->set(QDateTime(c.today, QTime(9, 0)));
        boxes.clear();
        CDlgAutoManager dlg(-1);
        dlg.m_nOrder = order;
        dlg.show();
        Fill(dlg, c.fields);
        EXPECT_EQ(NextField(dlg), c.preview);
        Click(dlg, AutoManagerId::Write);
        Click(dlg, AutoManagerId::Save);
        ASSERT_EQ(dlg.result(), CDialog::IDOK) << boxes.lastText().toStdString();
        EXPECT_EQ(boxes.count(), 0);
        // Rows of earlier cases stay in the table, so the highest key picks the one just saved.
        const QString key = Sqlite(u"select max(a_key) from t_auto"_s);
        EXPECT_EQ(Sqlite(u"select a_x, a_y, a_next, a_hori, a_a2 from t_auto where a_key = "_s + key), c.stored);
        EXPECT_EQ(Sqlite(u"select a_mode, a_type, a_count, a_order from t_auto where a_key = "_s + key),
                  u"0|0|-1|%1"_s.arg(order));
        // Reads the pair back from the database instead of using the typed fields, so the 100 +
        // weeks encoding and the text made from it are tested together: 102 and 3 give 2주마다 수요일.
        EXPECT_EQ(CycleText(Sqlite(u"select a_x from t_auto where a_key = "_s + key).toInt(),
                                     Sqlite(u"select a_y from t_auto where a_key = "_s + key).toInt()),
                  c.cycleText);
        ++order;
    }
}

// Several cases hold two faults at once, and the one message shown tells which check came first:
// the template before the fields, an empty day before empty months, the range of the months (100)
// before that of the day (32). Text that is no number counts as 0, so x and y meet the check for
// both being zero.
TEST_F(AutoManager, ChecksRunInTheirOrderAndTheDialogStaysOpen)
{
    struct Case {
        const char* name;
        bool withTemplate;
        Fields fields;
        QString message;
    };
    const Case cases[] = {
        {"no template first", false, {.months = u""_s, .day = u""_s}, u"거래를 입력하세요."_s},
        {"day before months", true, {.months = u""_s, .day = u""_s}, u"날짜가 비었습니다."_s},
        {"months empty", true, {.months = u""_s, .day = u"3"_s}, u"개월수가 비었습니다."_s},
        {"months 100", true, {.months = u"100"_s, .day = u"32"_s}, u"개월 수 입력 오류 (1~99)"_s},
        {"months negative", true, {.months = u"-1"_s, .day = u"3"_s}, u"개월 수 입력 오류 (1~99)"_s},
        {"months past int", true, {.months = u"99999999999"_s, .day = u"3"_s}, u"개월 수 입력 오류 (1~99)"_s},
        {"day 32", true, {.months = u"1"_s, .day = u"32"_s}, u"날짜 입력 오류(0~31)"_s},
        {"day negative", true, {.months = u"1"_s, .day = u"-5"_s}, u"날짜 입력 오류(0~31)"_s},
        {"months 0 and day 0", true, {.months = u"0"_s, .day = u"0"_s},
         u"개월이 비었으면 날짜는 0이 되면 안 됩니다."_s},
        {"no number counts as 0", true, {.months = u"x"_s, .day = u"y"_s},
         u"개월이 비었으면 날짜는 0이 되면 안 됩니다."_s},
        {"weeks empty", true, {.weekly = true, .weeks = u""_s}, u"매 주가 비었습니다."_s},
        {"weeks 0", true, {.weekly = true, .weeks = u"0"_s}, u"매 주 입력은 1 이상입니다."_s},
        {"weeks 100", true, {.weekly = true, .weeks = u"100"_s}, u"주 수 입력 오류 (1~99)"_s},
    };
    templateAnswer = [](const screens::ScheduledTemplateRequest&) { return Expense(u"관리비"_s, 150000); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        CDlgAutoManager dlg(-1);
        dlg.show();
        Fill(dlg, c.fields);
        EXPECT_TRUE(NextField(dlg).isEmpty()); // a failing preview shows no date, and says nothing
        EXPECT_EQ(boxes.count(), 0);
        if (c.withTemplate)
            Click(dlg, AutoManagerId::Write);
        // Clicking Write can leave it with the focus, and in Qt a focused auto-default button
        // takes Return for itself. With the focus on a combo box, Return goes to the dialog's
        // default action.
        dlg.findChild<QComboBox*>(IdName(AutoManagerId::Type))->setFocus();
        QTest::keyClick(&dlg, Qt::Key_Return); // Enter saves
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.lastText(), c.message);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(Sqlite(u"select count(*) from t_auto"_s), u"0"_s);
    }
    // Escape closes without saving.
    CDlgAutoManager dlg(-1);
    dlg.show();
    Click(dlg, AutoManagerId::Write);
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_EQ(dlg.result(), CDialog::IDCANCEL);
    EXPECT_EQ(Sqlite(u"select count(*) from t_auto"_s), u"0"_s);
}

// The first request is made without a template, the second with one. Between them the type is
// switched from 0 to 2 to show that the request takes the type box as it stands at the click,
// while the template text comes from the dialog.
TEST_F(AutoManager, TheTemplateEditorGetsTheTypeAndTheTemplateOfTheRun)
{
    CDlgAutoManager dlg(-1);
    dlg.show();
    dlg.findChild<QComboBox*>(IdName(AutoManagerId::Type))->setCurrentIndex(0); // 수입 거래
    // Title and memo are the first two lines, the amount the fourth and the value read back as
    // "to" the fifth, as the second request shows once the text is parsed.
    const QString first = u"it's 월급\nit's \"memo\"\n-1\n3000000.000000\n2\n-1\n0"_s;
    templateAnswer = [&](const screens::ScheduledTemplateRequest&) { return first; };
    Click(dlg, AutoManagerId::Write);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].type, 0);
    EXPECT_TRUE(requests[0].fromEntry); // no template yet: every box ticked
    EXPECT_TRUE(requests[0].title.isEmpty());
    EXPECT_EQ(dlg.TemplateOfRun(), first);

    // Again: the template of this run, parsed, with its title.
    templateAnswer = [](const screens::ScheduledTemplateRequest&) { return QString(); }; // cancelled
    dlg.findChild<QComboBox*>(IdName(AutoManagerId::Type))->setCurrentIndex(2);
    Click(dlg, AutoManagerId::Write);
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].type, 2);
    EXPECT_FALSE(requests[1].fromEntry);
    EXPECT_EQ(requests[1].title, u"it's 월급"_s);
    EXPECT_EQ(requests[1].transfer.memo, u"it's \"memo\""_s);
    EXPECT_EQ(requests[1].transfer.money, 3000000);
    EXPECT_EQ(requests[1].transfer.to, 2);
    EXPECT_EQ(dlg.TemplateOfRun(), first); // a cancel keeps the template

    dlg.findChild<QComboBox*>(IdName(AutoManagerId::Type))->setCurrentIndex(0);
    Click(dlg, AutoManagerId::Save);
    ASSERT_EQ(dlg.result(), CDialog::IDOK);
    // Quotes are stored as typed (bound, not spliced).
    EXPECT_EQ(Sqlite(u"select a_datas from t_auto"_s), first);
    EXPECT_EQ(Sqlite(u"select a_type from t_auto"_s), u"0"_s);
}

TEST_F(AutoManager, OpeningAndSavingARowChangesNothing)
{
    // A shifted row (nominal 5 April, due 7 April), a paused weekly row and
    // a row whose nominal date is its next date.
    const int shifted = AddScheduled(Expense(u"it's 관리비"_s, 150000), u"2025-04-07"_s, 1, 5, 1);
    // The nominal date is written directly. It has to survive a save that changes nothing, or the
    // row would forget that 7 April stands for the 5th.
    Exec(u"update t_auto set a_a2 = 20250405 where a_key = ?1"_s, {shifted});
    const int weekly = AddScheduled(Expense(u"학원"_s, 1), u"2025-03-12"_s, 102, 3, 0, 0, 1, 2);
    const int plain = AddScheduled(Expense(u"용돈"_s, 50000), u"2025-03-31"_s, 0, 7, 0, -1, 2, 0);
    for (int key : {shifted, weekly, plain}) {
        SCOPED_TRACE(key);
        const QString before = Row(key);
        CDlgAutoManager dlg(key);
        dlg.show();
        // Field 5 of Row is a_next. A preview counted from today, 10 March, would show 26 March
        // for the weekly row and 17 March for the 7-day row, instead of the stored 12 and 31
        // March.
        EXPECT_EQ(NextField(dlg), Row(key).section(u'|', 5, 5)); // the stored date, no preview
        Click(dlg, AutoManagerId::Save);
        ASSERT_EQ(dlg.result(), CDialog::IDOK);
        EXPECT_EQ(Row(key), before);
        EXPECT_TRUE(requests.isEmpty());
    }
    // The weekly row shows its cycle and pause.
    CDlgAutoManager dlg(weekly);
    dlg.show();
    EXPECT_TRUE(dlg.findChild<QRadioButton*>(IdName(AutoManagerId::Weekly))->isChecked());
    EXPECT_EQ(dlg.findChild<QLineEdit*>(IdName(AutoManagerId::Weeks))->text(), u"2"_s);
    EXPECT_EQ(dlg.findChild<QComboBox*>(IdName(AutoManagerId::Weekday))->currentIndex(), 3);
    EXPECT_FALSE(dlg.findChild<QLineEdit*>(IdName(AutoManagerId::Months))->isEnabled());
    EXPECT_FALSE(dlg.findChild<QComboBox*>(IdName(AutoManagerId::Holiday))->isEnabled());
    EXPECT_TRUE(dlg.findChild<QCheckBox*>(IdName(AutoManagerId::Pause))->isChecked());
    EXPECT_EQ(dlg.findChild<QComboBox*>(IdName(AutoManagerId::Type))->currentIndex(), 2);
    Shot(&dlg, u"editor-weekly"_s);
    CDlgAutoManager fresh(-1);
    fresh.show();
    Shot(&fresh, u"editor-new"_s);
    fresh.resize(900, 500);
    QApplication::processEvents();
    Shot(&fresh, u"editor-new-large"_s);
}

TEST_F(AutoManager, ACycleChangeComputesFromTodayAndAPickedDateIsItsOwnNominalDate)
{
    const int key = AddScheduled(Expense(u"관리비"_s, 150000), u"2025-04-07"_s, 1, 5, 1);
    Exec(u"update t_auto set a_a2 = 20250405 where a_key = ?1"_s, {key});
    {
        // Another day: the preview replaces the stored date.
        CDlgAutoManager dlg(key);
        dlg.show();
        dlg.findChild<QLineEdit*>(IdName(AutoManagerId::Day))->setText(u"20"_s);
        EXPECT_EQ(NextField(dlg), u"2025-04-21"_s); // 20 April 2025 is a Sunday
        Click(dlg, AutoManagerId::Save);
        EXPECT_EQ(Row(key), u"0|1|%1|1|20|2025-04-21|1|-1|0|20250420"_s.arg(Expense(u"관리비"_s, 150000)));
    }
    {
        // A date picked by hand is due on that day, whatever the holiday rule.
        CDlgAutoManager dlg(key);
        dlg.show();
        // The calendar runs modally inside the click below, so its handler has to be in place
        // first.
        OnNextModal([](QWidget* w) {
            auto* cal = qobject_cast<CDlgCal*>(w);
            ASSERT_NE(cal, nullptr);
            EXPECT_EQ(cal->SelectedDate(), QDate(2025, 4, 21)); // on the next date shown
            cal->Calendar()->setSelectedDate(QDate(2025, 5, 3)); // a Saturday
            // setSelectedDate gives no clicked signal in Qt, so the signal a mouse pick would send
            // is emitted by hand.
            emit cal->Calendar()->clicked(QDate(2025, 5, 3));
        });
        Click(dlg, AutoManagerId::PickNextDate);
        EXPECT_EQ(NextField(dlg), u"2025-05-03"_s);
        dlg.findChild<QCheckBox*>(IdName(AutoManagerId::Pause))->setChecked(true);
        Click(dlg, AutoManagerId::Save);
        // The row still has holiday rule 1, which would turn Saturday 3 May into 7 May; the picked
        // date stays. a_a2 returns to -1 since no separate nominal date is left, and a_count 0
        // marks the pause.
        EXPECT_EQ(Sqlite(u"select a_next, a_a2, a_count from t_auto"_s), u"2025-05-03|-1|0"_s);
    }
    // Paused rows are never due; unpausing makes the row due from its stored date.
    clock->set(QDateTime(QDate(2025, 5, 4), QTime(9, 0)));
    // A day past the stored 3 May, so the pause is the one reason the row is not due.
    std::vector<AutoListRow> due;
    AutoDao::LoadAutoList(false, true, due);
    EXPECT_TRUE(due.empty());
    CDlgAutoManager dlg(key);
    dlg.show();
    dlg.findChild<QCheckBox*>(IdName(AutoManagerId::Pause))->setChecked(false);
    Click(dlg, AutoManagerId::Save);
    EXPECT_EQ(Sqlite(u"select a_next, a_count from t_auto"_s), u"2025-05-03|-1"_s);
    AutoDao::LoadAutoList(false, true, due);
    EXPECT_EQ(due.size(), 1u);
}

TEST_F(AutoManager, AFailedWriteIsToldAndTheDialogStays)
{
    templateAnswer = [](const screens::ScheduledTemplateRequest&) { return Expense(u"관리비"_s, 150000); };
    // The trigger makes SQLite itself refuse the insert, so the failure passes through the real
    // write path. New and changed rows have their own messages, hence the second trigger further
    // down.
    Exec(u"create trigger no_auto before insert on t_auto begin select raise(abort, 'refused'); end"_s);
    {
        CDlgAutoManager dlg(-1);
        dlg.show();
        Click(dlg, AutoManagerId::Write);
        Click(dlg, AutoManagerId::Save);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(boxes.lastText(), u"저장 실패.."_s);
    }
    // Dropped first, because AddScheduled adds a row to t_auto too and would be refused.
    Exec(u"drop trigger no_auto"_s);
    const int key = AddScheduled(Expense(u"관리비"_s, 150000), u"2025-04-07"_s, 1, 7);
    Exec(u"create trigger no_update before update on t_auto begin select raise(abort, 'refused'); end"_s);
    boxes.clear();
    CDlgAutoManager dlg(key);
    dlg.show();
    Click(dlg, AutoManagerId::Write);
    // boxes.clear() does not empty requests, so index 0 belongs to the first dialog and index 1 to
    // this one.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].title, u"관리비"_s); // the stored template
    EXPECT_EQ(requests[1].transfer.money, 150000);
    EXPECT_FALSE(requests[1].fromEntry);
    Click(dlg, AutoManagerId::Save);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(boxes.lastText(), u"수정 실패.."_s);
}

} // namespace
