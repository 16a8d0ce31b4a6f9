// Scheduled and installment rows: next dates by cycle and holiday rule,
// templates, listing, advancing and entering due rows.

#include "calendar/DayInfo.h"
#include "DB/AutoDao.h"
#include "DB/InputDao.h"
#include "DB/tests/DaoTestLedger.h"
#include "core/AppServices.h"

#include <QSet>
#include <algorithm>
#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace {

// Checks how scheduled and instalment rows get their next date, how their template text is packed
// and parsed, and how due rows become transfers. The AutoDaoRules tests need no ledger; the
// AutoDaoTest ones store rows through Schedule, which calculates the date before inserting.
// Entering a due row writes the transfer and moves the row on in one transaction, and several
// tests break one half to see the other undone. Holiday data must be loaded before dates are
// calculated, and the due tests pin the clock so that "today" is fixed.
QDate D(const char* text)
{
    return QDate::fromString(QString::fromLatin1(text), u"yyyy-MM-dd"_s);
}

class AutoDaoTest : public DaoTestLedger {
protected:
    // The base set-up comes first because Exec needs its ledger. The fixed keys matter: Template
    // pays from account 1, and the instalment tests pay from account 4, whose kind is of type 2, a
    // credit card.
    void SetUp() override
    {
        DaoTestLedger::SetUp();
        sorami::LoadBuiltinDayInfo();
        Exec(u"insert into t_acctype (at_key, at_name, at_type, at_order) values (1, '현금', 1, 0), "
                            "(4, '신용카드', 2, 1)"_s);
        Exec(u"insert into t_users (pkey, name) values (1, '본인')"_s);
        Exec(u"insert into t_account (a_key, a_kind, a_name, a_money, a_valuemoney) values "
                            "(1, 1, '지갑', 0, 0), (4, 4, '신용', 0, 0)"_s);
    }
    static _tagTransfer Template(double money)
    {
        _tagTransfer t;
        t.type = 1;
        t.property = 7;
        t.money = money;
        t.from = 1;
        t.item = 5;
        t.memo = u"관리비"_s;
        return t;
    }
    // A scheduled row whose first date is the cycle's next date from `from`.
    int Schedule(const QDate& from, int x, int y, int hori, bool weekly = false)
    {
        QDate d = from;
        _tagAuto a;
        AutoDao::CalcNextDate(d, !weekly, x, y, hori, &a);
        a.type = 1;
        a.datas = AutoDao::PackTemplate(u"관리비"_s, Template(150000));
        EXPECT_TRUE(AutoDao::InsertAuto(a, 0));
        return a.key;
    }
    static void Pause(int key)
    {
        // Reads the row first, so that the update writes back the same cycle, dates and template
        // and changes only the pause.
        _tagAuto a;
        _tagTransfer t;
        ASSERT_TRUE(AutoDao::GetAuto(key, a, t));
        a.paused = true;
        ASSERT_TRUE(AutoDao::UpdateAuto(key, a, a.datas));
    }
    static QString Next(int key)
    {
        return Q(u"select a_next from t_auto where a_key=?1"_s, { key });
    }
};

} // namespace

TEST(AutoDaoRules, NextDateByCycle)
{
    sorami::LoadBuiltinDayInfo();
    // With dayOrMonth set, x counts months and y is the day, cut to the length of the month, with
    // 0 for its last day; if x is 0, y counts days. Otherwise x counts weeks and y is the weekday,
    // Monday being 1. hori 0 leaves the date, 1 moves it forward off weekends and holidays, 2
    // back.
    struct Case {
        const char* from;
        bool dayOrMonth;
        int x, y, hori;
        const char* expected;
    } cases[] = {
        { "2013-01-31", true, 1, 31, 0, "2013-02-28" },
        { "2013-02-28", true, 1, 31, 0, "2013-03-31" },
        { "2013-01-15", true, 1, 0, 0, "2013-02-28" },
        { "2024-01-31", true, 2, 31, 0, "2024-03-31" },
        { "2024-03-31", true, 1, 0, 0, "2024-04-30" },
        { "2024-12-10", true, 1, 10, 0, "2025-01-10" },
        { "2024-05-01", true, 0, 10, 0, "2024-05-11" },
        // 2024-05-25 is a Saturday: forward to Monday the 27th, back to Friday the 24th.
        { "2024-04-25", true, 1, 25, 1, "2024-05-27" },
        { "2024-04-25", true, 1, 25, 2, "2024-05-24" },
        // 2024-09-15 is a Sunday before the Chuseok holidays (16-18): forward to the 19th.
        { "2024-08-15", true, 1, 15, 1, "2024-09-19" },
        // Weekly, 2 weeks on a Monday from Wednesday 2024-05-01: 05-15, then Monday 05-20.
        { "2024-05-01", false, 2, 1, 0, "2024-05-20" },
        { "2024-05-01", false, 0, 3, 0, "2024-05-01" },
        { "2024-05-01", false, 1, 9, 0, "2024-05-01" }, // no such weekday: the date stays
        { "2024-05-01", true, 0, 0, 0, "2024-05-01" },
    };
    for (const Case& c : cases) {
        QDate d = D(c.from);
        _tagAuto a;
        AutoDao::CalcNextDate(d, c.dayOrMonth, c.x, c.y, c.hori, &a);
        EXPECT_EQ(d, D(c.expected)) << c.from << " " << c.x << "/" << c.y << "/" << c.hori;
        EXPECT_EQ(a.next, QString::fromLatin1(c.expected));
        // Weekly cycles are stored with 100 added, so one column holds both sorts: 2 weeks become
        // 102.
        EXPECT_EQ(a.x, c.dayOrMonth ? c.x : c.x + 100);
        EXPECT_EQ(a.key, -1);
    }
    QDate d = D("2024-04-25");
    _tagAuto a;
    AutoDao::CalcNextDate(d, true, 1, 25, 1, &a);
    // The unshifted date is kept beside the shifted one, so a move over a weekend does not disturb
    // the cycle.
    EXPECT_EQ(a.nominal, u"2024-05-25"_s);
}

TEST(AutoDaoRules, CyclesAndTheirTexts)
{
    for (auto [x, y] : { std::pair { 0, 1 }, { 1, 0 }, { 99, 31 }, { 101, 6 }, { 199, 0 } })
        EXPECT_TRUE(AutoDao::IsValidCycle(x, y)) << x << "," << y;
    // The refused pairs sit just outside the limits: no step at all (0,0), day 32, zero weeks
    // (100) and weekday 7, since weekdays run from 0 to 6.
    for (auto [x, y] : { std::pair { 0, 0 }, { 0, -3 }, { -1, 5 }, { 1, 32 }, { 1, -1 }, { 100, 3 }, { 101, 7 },
             { 150, -1 }, { 200, 1 } })
        EXPECT_FALSE(AutoDao::IsValidCycle(x, y)) << x << "," << y;
    // 11 of 12 payments are left, so the current one is 12 - 11 + 1 = 2.
    EXPECT_EQ(AutoDao::InstalmentProgress(12, 11, u"1,200,000"_s, u"5"_s),
        u"2/12개월 1,200,000 5%"_s);
}

TEST(AutoDaoRules, TemplatesPackAndParse)
{
    _tagTransfer t;
    t.memo = u"it's 관리비"_s;
    t.item = 12;
    t.money = 1234.5;
    t.to = -1;
    t.from = 3;
    t.property = 7;
    const QString packed = AutoDao::PackTemplate(u"아파트 '관리비'"_s, t);
    // One field to a line: title, memo, item, money with six decimals, to, from, property. The
    // parser depends on this order.
    EXPECT_EQ(packed, u"아파트 '관리비'\nit's 관리비\n12\n1234.500000\n-1\n3\n7"_s);
    EXPECT_EQ(AutoDao::TemplateTitle(packed), u"아파트 '관리비'"_s);

    _tagTransfer r;
    r.to = 9;
    InputDao::ParseDatas(packed, r);
    EXPECT_EQ(r.memo, t.memo);
    EXPECT_EQ(r.item, 12);
    EXPECT_EQ(r.money, 1234.5);
    EXPECT_EQ(r.to, 9);  // -1 keeps what the record had
    EXPECT_EQ(r.from, 3);
    EXPECT_EQ(r.property, 7);

    // Line breaks in title and memo cannot shift the fields.
    _tagTransfer m = t;
    m.memo = u"첫 줄\r\n둘째 줄\n셋째"_s;
    const QString broken = AutoDao::PackTemplate(u"제목\n둘"_s, m);
    // Seven fields need exactly six line feeds; breaks inside the title or memo become spaces, a
    // CRLF just one.
    EXPECT_EQ(broken.count(u'\n'), 6);
    _tagTransfer r2;
    InputDao::ParseDatas(broken, r2);
    EXPECT_EQ(r2.memo, u"첫 줄 둘째 줄 셋째"_s);
    EXPECT_EQ(r2.item, 12);
    EXPECT_EQ(r2.from, 3);
    // A stored template with a line break in its memo still reads right.
    _tagTransfer r3;
    // Eight lines instead of seven: the five number fields are taken from the end, and what lies
    // between them and the title is the memo.
    InputDao::ParseDatas(u"제목\n첫 줄\n둘째 줄\n12\n500.000000\n-1\n3\n7"_s, r3);
    EXPECT_EQ(r3.memo, u"첫 줄\n둘째 줄"_s);
    EXPECT_EQ(r3.money, 500);
    EXPECT_EQ(r3.property, 7);

    // Unset fields and short texts leave the record.
    _tagTransfer keep;
    keep.money = 77;
    keep.memo = u"원래"_s;
    InputDao::ParseDatas(u"제목\n\n-1\n-1.000000\n-1\n-1\n-1"_s, keep);
    EXPECT_EQ(keep.money, 77);
    EXPECT_EQ(keep.memo, u"원래"_s);
    EXPECT_EQ(keep.item, -1);
    // Six lines are one too few, so nothing is taken over, not even the memo.
    InputDao::ParseDatas(u"제목\n메모\n1\n2\n3\n4"_s, keep);
    EXPECT_EQ(keep.memo, u"원래"_s);
    InputDao::ParseDatas(u"no line feed"_s, keep);
    EXPECT_EQ(keep.money, 77);
    // Numbers read like the C runtime, whatever the locale: leading blanks, prefix.
    _tagTransfer c;
    // Reading stops at the first character that does not fit: " 15abc" gives 15 and "2.5e3x" 2500.
    // A field with no number at all gives 0.
    InputDao::ParseDatas(u"t\nm\n 15abc\n2.5e3x\n+4\nx\n8"_s, c);
    EXPECT_EQ(c.item, 15);
    EXPECT_EQ(c.money, 2500);
    EXPECT_EQ(c.to, 4);
    EXPECT_EQ(c.from, 0);
    EXPECT_EQ(c.property, 8);
}

TEST_F(AutoDaoTest, ScheduledRowsAreStoredListedAndRefusedWhenTheyCannotAdvance)
{
    const int monthly = Schedule(D("2024-04-25"), 1, 25, 1);
    EXPECT_EQ(Next(monthly), u"2024-05-27"_s);
    // a_a2 holds the unshifted date as the number yyyymmdd, while a_next has the shifted Monday.
    EXPECT_EQ(Q(u"select a_a2 from t_auto where a_key=?1"_s, { monthly }), u"20240525"_s);
    const int weekly = Schedule(D("2024-05-01"), 2, 1, 0, true);
    // a_count is -1 for a running scheduled row and 0 for a paused one; a_mode 0 marks it as
    // scheduled, not instalment.
    EXPECT_EQ(Q(u"select a_x || '/' || a_y || '/' || a_count || '/' || a_mode from t_auto where a_key=?1"_s, { weekly }),
        u"102/1/-1/0"_s);

    // The date is valid, so the refusals come from the cycle: 0/0 and zero weeks would leave the
    // row on the same date for good.
    _tagAuto bad;
    bad.next = u"2024-05-01"_s;
    bad.x = 0;
    bad.y = 0;
    EXPECT_FALSE(AutoDao::InsertAuto(bad, 2));
    bad.x = 100;
    bad.y = 3;
    EXPECT_FALSE(AutoDao::InsertAuto(bad, 2));
    EXPECT_FALSE(AutoDao::UpdateAuto(monthly, bad, u"x"_s));
    EXPECT_EQ(Q(u"select count(*) from t_auto"_s), u"2"_s);

    std::vector<AutoListRow> rows;
    ASSERT_TRUE(AutoDao::LoadAutoList(false, false, rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].title, u"관리비"_s);
    EXPECT_EQ(rows[0].money, 150000);
    EXPECT_EQ(std::pair(rows[1].x, rows[1].y), std::pair(102, 1));

    ASSERT_TRUE(AutoDao::UpdateOrder({ weekly, monthly }));
    rows.clear();
    ASSERT_TRUE(AutoDao::LoadAutoList(false, false, rows));
    EXPECT_EQ(rows[0].key, weekly);

    _tagAuto a;
    _tagTransfer t;
    ASSERT_TRUE(AutoDao::GetAuto(monthly, a, t));
    EXPECT_EQ(a.next, u"2024-05-27"_s);
    EXPECT_EQ(a.nominal, u"2024-05-25"_s);
    EXPECT_EQ(t.money, 150000);
    EXPECT_FALSE(AutoDao::GetAuto(999, a, t));
}

TEST_F(AutoDaoTest, PausedRowsNeverFallDue)
{
    sorami::test::PinnedClock clock(D("2024-06-01"));
    const int active = Schedule(D("2024-04-25"), 1, 25, 0);
    const int paused = Schedule(D("2024-04-25"), 1, 25, 0);
    Pause(paused);
    std::vector<AutoListRow> due;
    // The first flag asks for instalments, the second for due rows only. Both rows fell due on
    // 2024-05-25, so the pause alone keeps one out.
    ASSERT_TRUE(AutoDao::LoadAutoList(false, true, due));
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].key, active);
    std::vector<AutoListRow> all;
    ASSERT_TRUE(AutoDao::LoadAutoList(false, false, all));
    EXPECT_EQ(all.size(), 2u);
    // Advancing a paused row only moves its date.
    ASSERT_TRUE(AutoDao::AdvanceNext(paused, D("2024-06-25")));
    EXPECT_EQ(Q(u"select a_next || '/' || a_count from t_auto where a_key=?1"_s, { paused }),
        u"2024-06-25/0"_s);
    _tagAuto a;
    _tagTransfer t;
    ASSERT_TRUE(AutoDao::GetAuto(paused, a, t));
    EXPECT_FALSE(AutoDao::EnterDue(paused, t));
}

// One row read by its key is the row each list reads, with the list's own
// filter: a row the list leaves out, or a deleted one, is not shown.
TEST_F(AutoDaoTest, ARowReadByItsKeyIsTheListsRow)
{
    sorami::test::PinnedClock clock(D("2024-06-01"));
    const int due = Schedule(D("2024-04-25"), 1, 25, 0);
    // Two weeks on is Saturday 06-15, then Monday 06-17: after the pinned day, so not due.
    const int later = Schedule(D("2024-06-01"), 2, 1, 0, true);
    Pause(Schedule(D("2024-04-10"), 1, 10, 0));
    for (auto [instalments, dueList] : {std::pair{false, false}, {false, true}, {true, false}}) {
        std::vector<AutoListRow> rows;
        ASSERT_TRUE(AutoDao::LoadAutoList(instalments, dueList, rows));
        for (int key : {due, later, 9999}) {
            AutoListRow one;
            bool shown = true;
            // The return value only says that the read worked; `shown` tells whether the row
            // belongs to the list. It starts as true here, so the call has to clear it for an
            // absent row.
            ASSERT_TRUE(AutoDao::LoadAutoListRow(instalments, dueList, key, one, shown));
            const auto listed = std::find_if(rows.begin(), rows.end(), [&](const AutoListRow& r) { return r.key == key; });
            ASSERT_EQ(shown, listed != rows.end()) << key << instalments << dueList;
            if (!shown)
                continue;
            EXPECT_EQ(std::tuple(one.title, one.money, one.next, one.day, one.x, one.y, one.order, one.datas),
                      std::tuple(listed->title, listed->money, listed->next, listed->day, listed->x, listed->y,
                                 listed->order, listed->datas));
        }
    }
    AutoListRow one;
    bool shown = false;
    ASSERT_TRUE(AutoDao::LoadAutoListRow(false, false, later, one, shown));
    EXPECT_GT(one.day, D("2024-06-01").toJulianDay());
    EXPECT_EQ(one.day, QDate::fromString(one.next, u"yyyy-MM-dd"_s).toJulianDay());
    EXPECT_EQ(std::pair(one.x, one.y), std::pair(102, 1));
    ASSERT_TRUE(AutoDao::DeleteAuto(later));
    ASSERT_TRUE(AutoDao::LoadAutoListRow(false, false, later, one, shown));
    EXPECT_FALSE(shown);
}

// Whether anything is due answers as the due list would, for each kind of
// row that is or is not due.
TEST_F(AutoDaoTest, AnyDueAnswersAsTheDueList)
{
    sorami::test::PinnedClock clock(D("2024-06-01"));
    EXPECT_FALSE(AutoDao::AnyDue());
    const int later = Schedule(D("2024-06-02"), 1, 2, 0);
    // This one falls on 2024-06-01, the pinned day, and would be due if it were not paused.
    Pause(Schedule(D("2024-05-01"), 1, 1, 0));
    std::vector<AutoListRow> due;
    ASSERT_TRUE(AutoDao::LoadAutoList(false, true, due));
    EXPECT_TRUE(due.empty());
    EXPECT_FALSE(AutoDao::AnyDue());
    // Today is due.
    ASSERT_TRUE(AutoDao::AdvanceNext(later, D("2024-06-01")));
    due.clear();
    ASSERT_TRUE(AutoDao::LoadAutoList(false, true, due));
    EXPECT_EQ(due.size(), 1u);
    EXPECT_TRUE(AutoDao::AnyDue());
}

TEST_F(AutoDaoTest, AShiftedRowNeitherSticksNorBooksTwice)
{
    // Monthly on the 1st, moved back over holidays and weekends: from
    // October 2022 (the 1st a Saturday) through 2024.
    QDate start = D("2022-09-01");
    const int key = Schedule(start, 1, 1, 2);
    EXPECT_EQ(Next(key), u"2022-09-30"_s);
    QSet<QString> months;
    QString last;
    // October 2022 to December 2024 is 3 + 12 + 12 = 27 months.
    for (int i = 0; i < 27; ++i) {
        const QString next = Next(key);
        EXPECT_GT(next, last);
        last = next;
        _tagAuto a;
        _tagTransfer t;
        ASSERT_TRUE(AutoDao::GetAuto(key, a, t));
        const QDate d = D(next.toLatin1().constData());
        t.year = d.year();
        t.month = d.month();
        t.day = d.day();
        t.type = a.type;
        ASSERT_TRUE(AutoDao::EnterDue(key, t));
        // The month is taken from the unshifted date, because a_next can lie in the month before:
        // 2022-09-30 stands for October. 27 different months therefore mean that none was skipped
        // or entered twice.
        months.insert((a.nominal.isEmpty() ? a.next : a.nominal).left(7));
    }
    EXPECT_EQ(months.size(), 27);
    EXPECT_EQ(Q(u"select count(*) from t_transfer"_s), u"27"_s);
    EXPECT_EQ(Q(u"select count(distinct t_date) from t_transfer"_s), u"27"_s);

    // A row stored without its nominal date (by an older program) that sits
    // on a date shifted back still moves on.
    Exec(u"update t_auto set a_next='2022-09-30', a_a2=-1 where a_key=?1"_s, { key });
    _tagTransfer t = Template(1);
    t.year = 2022;
    t.month = 9;
    t.day = 30;
    ASSERT_TRUE(AutoDao::EnterDue(key, t));
    // Counting from 2022-09-30 alone, the next 1st is Saturday 10-01, which shifts back to 09-30,
    // and the row would stick there. It has to go one cycle further, to 11-01.
    EXPECT_EQ(Next(key), u"2022-11-01"_s);
}

TEST_F(AutoDaoTest, AFailedEntrySkipsNothing)
{
    const int key = Schedule(D("2024-04-25"), 1, 25, 0);
    Exec(u"create trigger no_insert before insert on t_transfer begin select raise(abort, 'refused'); end"_s);
    _tagTransfer t = Template(150000);
    t.year = 2024;
    t.month = 5;
    t.day = 25;
    EXPECT_FALSE(AutoDao::EnterDue(key, t));
    // The key is unset again after the failure, so the same record can be entered once more below.
    EXPECT_EQ(t.key, -1);
    EXPECT_EQ(Next(key), u"2024-05-25"_s);
    Exec(u"drop trigger no_insert"_s);
    // And a failure of the advance takes the transaction back.
    FailChangesOf(u"t_auto"_s, u"a_key"_s, key);
    // Now the transfer itself can be written and only the advance fails; the row and its posting
    // must both be gone.
    EXPECT_FALSE(AutoDao::EnterDue(key, t));
    EXPECT_EQ(Q(u"select count(*) from t_transfer"_s), u"0"_s);
    EXPECT_EQ(Q(u"select a_money from t_account where a_key=1"_s).toDouble(), 0);
    EXPECT_FALSE(GetDB()->Connection().inTransaction());
}

TEST_F(AutoDaoTest, InstallmentsCountDownWithInterestAndEnd)
{
    sorami::test::PinnedClock clock(D("2024-12-31"));
    _tagTransfer purchase = Template(300000);
    purchase.from = 4;
    purchase.year = 2024;
    purchase.month = 1;
    purchase.day = 31;
    purchase.halbu = 3;
    purchase.halburate = u"12"_s;
    ASSERT_TRUE(TransferDao::InsertTransfer(purchase));
    ASSERT_TRUE(AutoDao::InsertInstalment(purchase, u"노트북"_s, 100000, 300000));
    // Paying on the 31st starts on 2024-02-29, the end of the short month. a_a1 is the 3 payments
    // and a_count the 2 still open, as the first counts as paid with the purchase. The difference
    // of 0 shows that a_halbukey is the key of the purchase.
    EXPECT_EQ(Rows(u"select a_mode, a_type, a_x, a_y, a_next, a_hori, a_a1, a_count, a_halbukey - ?1, a_s1, a_s2 from t_auto"_s,
                  { purchase.key }),
        (QStringList { "1|1|1|31|2024-02-29|0|3|2|0|12|300,000" }));
    _tagTransfer one = purchase;
    one.halbu = 1;
    // With a single payment nothing is left to schedule.
    EXPECT_FALSE(AutoDao::InsertInstalment(one, u"x"_s, 1, 1));

    const int key = Q(u"select a_key from t_auto"_s).toInt();
    std::vector<AutoListRow> rows;
    ASSERT_TRUE(AutoDao::LoadAutoList(true, false, rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].instalment);
    EXPECT_EQ(rows[0].progress, u"2/3개월 300,000 12%"_s);
    // Interest is charged on the payments still open: 12% of 2 x 100,000 over 12 months is 2,000,
    // giving 102,000. With one left it is 1,000.
    EXPECT_EQ(rows[0].money, 100000 + 12.0 * 2 * 100000 / 100 / 12);
    EXPECT_EQ(rows[0].transfer.memo, u"노트북(2/3개월 300,000 12%)"_s);
    EXPECT_EQ(rows[0].datas.section(u'\n', 1, 1), rows[0].transfer.memo);

    std::vector<AutoListRow> due;
    // The due list holds instalments even though the first flag is false.
    ASSERT_TRUE(AutoDao::LoadAutoList(false, true, due));
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].type, 1);
    EXPECT_TRUE(due[0].instalment);

    // The first entry goes to 03-31, back on the 31st after the short February. The second was the
    // last payment, so the row is deleted and max() finds nothing, which coalesce turns into an
    // empty text.
    for (const char* expected : { "2024-03-31", "" }) {
        _tagTransfer t = due[0].transfer;
        t.year = 2024;
        t.month = 2;
        t.day = 29;
        t.type = 1;
        ASSERT_TRUE(AutoDao::EnterDue(key, t));
        EXPECT_EQ(Q(u"select coalesce(max(a_next), '') from t_auto"_s), QString::fromLatin1(expected));
        if (*expected) {
            rows.clear();
            ASSERT_TRUE(AutoDao::LoadAutoList(true, false, rows));
            EXPECT_EQ(rows[0].progress, u"3/3개월 300,000 12%"_s);
            EXPECT_EQ(rows[0].money, 101000);
        }
    }
    EXPECT_EQ(Q(u"select count(*) from t_auto"_s), u"0"_s);
}

TEST_F(AutoDaoTest, ADueBatchEntersEachRowWholeOrNotAtAll)
{
    sorami::test::PinnedClock clock(D("2024-06-01"));
    const int good = Schedule(D("2024-04-25"), 1, 25, 0);   // due 2024-05-25
    const int bad = Schedule(D("2024-04-20"), 1, 20, 0);    // due 2024-05-20
    const int paused = Schedule(D("2024-04-10"), 1, 10, 0); // due 2024-05-10, paused
    Exec(u"update t_auto set a_count=0 where a_key=?1"_s, { paused });
    Exec(u"create trigger no_bad before insert on t_transfer when new.t_memo='bad' begin "
                        "select raise(abort, 'refused'); end"_s);
    _tagTransfer badTemplate = Template(7000);
    badTemplate.memo = u"bad"_s;
    std::vector<AutoDao::DueEntry> rows {
        { good, AutoDao::PackTemplate(u"관리비"_s, Template(150000)) },
        { bad, AutoDao::PackTemplate(u"bad"_s, badTemplate) },
        { paused, AutoDao::PackTemplate(u"관리비"_s, Template(150000)) },
        { 9999, QString() },
    };
    // Each row stands alone: the refused second one neither undoes the first nor stops the batch.
    // The result counts the rows entered, and `entered` tells which.
    EXPECT_EQ(AutoDao::EnterDueRows(rows), 1);
    EXPECT_TRUE(rows[0].entered);
    EXPECT_FALSE(rows[1].entered);
    EXPECT_FALSE(rows[2].entered);
    EXPECT_FALSE(rows[3].entered);
    // The transfer bears the date the row was due, not the pinned day of 06-01.
    EXPECT_EQ(Rows(u"select t_date, t_type, t_money, t_from from t_transfer"_s),
        (QStringList { "2024-05-25|1|150000.0|1" }));
    EXPECT_EQ(Next(good), u"2024-06-25"_s);
    EXPECT_EQ(Next(bad), u"2024-05-20"_s);
    EXPECT_EQ(Next(paused), u"2024-05-10"_s);
    EXPECT_FALSE(GetDB()->Connection().inTransaction());

    // A paused row entered on purpose moves on and stays paused.
    _tagTransfer t = Template(150000);
    t.type = 1;
    t.year = 2024;
    t.month = 6;
    t.day = 1;
    // The third argument lets a paused row through. Its next date counts from its own 05-10, not
    // from the 06-01 of the transfer, which would have given 07-10.
    ASSERT_TRUE(AutoDao::EnterDue(paused, t, true));
    EXPECT_EQ(Q(u"select a_next || '/' || a_count from t_auto where a_key=?1"_s, { paused }),
        u"2024-06-10/0"_s);
}

TEST_F(AutoDaoTest, AnInstallmentPurchaseIsWrittenWholeOrNotAtAll)
{
    _tagTransfer purchase = Template(90000);
    purchase.from = 4;
    purchase.year = 2024;
    purchase.month = 3;
    purchase.day = 10;
    purchase.halbu = 3;
    purchase.fee = 500;
    const QString money = Q(u"select a_money from t_account where a_key=4"_s);
    // A schedule that cannot be written takes the purchase and its fee row back.
    Exec(u"create trigger no_auto before insert on t_auto begin select raise(abort, 'no'); end"_s);
    _tagTransfer failing = purchase;
    EXPECT_FALSE(AutoDao::InsertInstalmentPurchase(failing, u"TV"_s, 30000, 90000));
    // Key and fee are put back as well, so the caller can try again with the same record.
    EXPECT_EQ(failing.key, purchase.key);
    EXPECT_EQ(failing.fee, 500);
    EXPECT_EQ(Q(u"select count(*) from t_transfer"_s), u"0"_s);
    EXPECT_EQ(Q(u"select a_money from t_account where a_key=4"_s), money);
    EXPECT_FALSE(GetDB()->Connection().inTransaction());
    Exec(u"drop trigger no_auto"_s);

    ASSERT_TRUE(AutoDao::InsertInstalmentPurchase(purchase, u"TV"_s, 30000, 90000));
    EXPECT_EQ(Q(u"select count(*) from t_transfer"_s), u"2"_s);
    // The fee has a transfer of its own, but the schedule points to the purchase and its total of
    // 90,000 leaves the fee out.
    EXPECT_EQ(Rows(u"select a_count, a_halbukey - ?1, a_s2 from t_auto"_s, {purchase.key}),
              (QStringList{"2|0|90,000"}));
}
