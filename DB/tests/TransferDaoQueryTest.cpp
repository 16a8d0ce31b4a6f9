// Reading transactions: the list under every filter with its totals, the
// calendar month, the day lists and the account ledger.

#include "DB/MemoDao.h"
#include "DB/TransferDao.h"
#include "DB/tests/DaoTestLedger.h"
#include "core/Settings.h"

#include <QDate>
#include <algorithm>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace {

// Gives each test a small ledger whose four accounts start at 0, so a balance read later comes
// from the rows the test posted itself. Tests store rows through Add, which goes through
// TransferDao::InsertTransfer and returns the key, then read them back through the loaders and
// compare keys, sums and texts with values worked out by hand. Rows that Add cannot express, such
// as a broken date, are written with plain SQL and so are stored exactly as given.
class TransferDaoQuery : public DaoTestLedger {
protected:
    // The values are the a_key numbers SetUp inserts, so they can be passed straight on as from,
    // to or a filter's key. Renumbering one side means renumbering the other.
    enum { Cash = 1, Bank, Check, Credit };

    void SetUp() override
    {
        DaoTestLedger::SetUp();
        // The accounts' a_kind values below line up by name with at_key, not with at_type: the
        // bank kind is key 2 with type 4, the credit card kind is key 4 with type 2.
        Exec(u"insert into t_acctype (at_key, at_name, at_type, at_order) values "
                            "(1, '현금', 1, 0), (2, '통장', 4, 1), (3, '체크카드', 3, 2), (4, '신용카드', 2, 3)"_s);
        Exec(u"insert into t_users (pkey, name) values (1, '본인'), (2, '배우자')"_s);
        Exec(u"insert into t_account (a_key, a_kind, a_name, a_money, a_valuemoney) values "
                            "(1, 1, '지갑', 0, 0), (2, 2, '통장', 0, 0), (3, 3, '체크', 0, 0), (4, 4, '신용', 0, 0)"_s);
        // Links the check card to the bank. An expense on account 3 therefore lowers account 2,
        // while a transfer out of account 3 stays on the card; the account ledger test depends on
        // both.
        Exec(u"update t_account set a_check=2 where a_key=3"_s);
        // An it_highkey of -1 marks a top item, and the others name their parent: 11 and 12 sit
        // under 10. A row stored with item 12 is thus expected to show 식비 as its high name and 장보기
        // as its low name.
        Exec(u"insert into t_item (it_key, it_highkey, it_isincome, it_order, it_name) values "
                            "(10, -1, 0, 0, '식비'), (11, 10, 0, 0, '외식'), (12, 10, 0, 1, '장보기'), "
                            "(30, -1, 0, 1, '주거'), (31, 30, 0, 0, '월세'), (40, -1, 1, 0, '급여'), (41, 40, 1, 0, '월급')"_s);
    }

    // The date must have three parts joined by dashes, since they are indexed without a check. No
    // fee is set here, so a test that needs one fills its own record. A refused insert is reported
    // but does not stop the test, and the key returned then names no stored row.
    int Add(int type, int property, double money, int from, int to, int item, const QString& date,
        const QString& memo = QString(), int user = 1)
    {
        _tagTransfer t;
        const QStringList p = date.split(u'-');
        t.year = p[0].toInt();
        t.month = p[1].toInt();
        t.day = p[2].toInt();
        t.type = type;
        t.property = property;
        t.money = money;
        t.from = from;
        t.to = to;
        t.item = item;
        t.memo = memo;
        t.user = user;
        EXPECT_TRUE(TransferDao::InsertTransfer(t));
        return t.key;
    }

    // A set drops order and repeats, so it answers only which rows were kept. The order has to be
    // checked on the vector itself.
    static QSet<int> Keys(const std::vector<TransListRow>& rows)
    {
        QSet<int> s;
        for (const TransListRow& r : rows)
            s.insert(r.key);
        return s;
    }

    // Reads the stored balance straight from the table, so the value does not pass through the
    // ledger loader it is used to check.
    static double Money(int account)
    {
        return Q(u"select a_money from t_account where a_key=?1"_s, { account }).toDouble();
    }

    // Stores one memo per title on the same day, in list order, all with the same body. It stops
    // at the first refusal, and the memos stored before that stay.
    static bool MemoTitles(const QString& date, const QStringList& titles)
    {
        const QStringList p = date.split(u'-');
        for (const QString& t : titles)
            if (!MemoDao::InsertMemo(p[0].toInt(), p[1].toInt(), p[2].toInt(), t, u"본문"_s))
                return false;
        return true;
    }
};

} // namespace

// Each filter is judged by the exact set of keys it keeps, then the totals are checked against
// sums written out by hand. The eleven amounts in the period all differ, which makes a wrong sum
// easy to trace to its row.
TEST_F(TransferDaoQuery, EveryFilterKeepsItsRowsAndTotalsAddUp)
{
    const int inc = Add(0, 0, 3000000, -1, Bank, 41, "2024-05-25", "월급");
    const int exInc = Add(0, 10, 50000, -1, Cash, -1, "2024-05-03", "환급");
    const int simple = Add(1, 2, 12000, Cash, -1, 11, "2024-05-01", "점심 50%");
    const int fixed = Add(1, 7, 700000, Bank, -1, 31, "2024-05-10", "월세");
    // This row has property 3 and is also the one expense on the credit card, so filters 6 and 8
    // both expect it, and the card and mistake totals both come to 45000.
    const int card = Add(1, 3, 45000, Credit, -1, 12, "2024-05-11", "it's 마트");
    const int oneOff = Add(1, 4, 99000, Check, -1, -1, "2024-05-12", "a_b");
    const int saving = Add(1, 8, 100000, Bank, -1, -1, "2024-05-13");
    const int exExp = Add(1, 9, 5000, Cash, -1, 11, "2024-05-14", "axb");
    const int simpleTr = Add(2, 5, 200000, Bank, Cash, -1, "2024-05-15");
    const int investTr = Add(2, 6, 300000, Bank, Credit, -1, "2024-05-16");
    const int debtTr = Add(2, 11, 10000, Cash, Credit, -1, "2024-05-31");
    // These two rows lie one day beyond either end, while the rows of 05-01 and 05-31 lie on the
    // ends themselves. Together they show that both ends of the period are included.
    Add(1, 2, 777, Cash, -1, 11, "2024-06-01");  // outside the period
    Add(1, 2, 888, Cash, -1, 11, "2024-04-30");

    const QSet<int> all { inc, exInc, simple, fixed, card, oneOff, saving, exExp, simpleTr, investTr, debtTr };
    // The excluded expense belongs here too: filter 3 keeps it, and only filter 20 singles it out.
    const QSet<int> expenses { simple, fixed, card, oneOff, saving, exExp };
    // The text matters to filter 15 and the key to filters 10, 11, 13 and 14; the other cases
    // leave both empty or 0. Filter 13 takes a parent item and finds the rows of its children: key
    // 10 finds those on 11 and 12. Filter 11 goes by the account stored in the row, not by the one
    // it posts to, which is why the check card's expense is absent from the bank's list.
    struct Case {
        int filter;
        int key;
        QString text;
        QSet<int> expected;
    } cases[] = {
        { 0, 0, {}, all },
        { 1, 0, {}, expenses + QSet<int> { inc, exInc } },
        { 2, 0, {}, { inc, exInc } },
        { 3, 0, {}, expenses },
        { 4, 0, {}, { fixed } },
        { 5, 0, {}, expenses - QSet<int> { fixed } },
        { 6, 0, {}, { card } },
        { 7, 0, {}, { oneOff } },
        { 8, 0, {}, { card } },
        { 9, 0, {}, { simpleTr, investTr, debtTr } },
        { 10, -1, {}, { exInc, oneOff, saving, simpleTr, investTr, debtTr } }, // every type
        { 10, 0, {}, { exInc } },                                              // one type
        { 10, 1, {}, { oneOff, saving } },
        { 10, 2, {}, { simpleTr, investTr, debtTr } },
        { 11, Bank, {}, { inc, fixed, saving, simpleTr, investTr } }, // not the check card's expense
        { 12, 0, {}, all },
        { 13, 10, {}, { simple, card, exExp } },
        { 14, 11, {}, { simple, exExp } },
        { 15, 0, u"it's"_s, { card } },
        { 15, 0, u"a_b"_s, { oneOff, exExp } },    // "_" is one character of any kind
        { 15, 0, u"50%"_s, { simple } },
        { 15, 0, u"'; drop table t_transfer; --"_s, {} },
        { 16, 0, {}, all },
        { 17, 0, {}, { saving } },
        { 18, 0, {}, { simple } },
        { 19, 0, {}, { investTr } },
        { 20, 0, {}, { exExp } },
        { 21, 0, {}, { exInc } },
        { 22, 0, {}, { debtTr } },
    };
    // Puts the ten totals in one fixed order so that a single comparison covers them. Exact
    // equality of doubles works here because the amounts are whole numbers.
    const auto sums = [](const TransListTotals& t) {
        return std::vector<double> { t.income, t.expense, t.investTransfer, t.card, t.fixed, t.oneOff, t.mistake,
            t.saving, t.excludedExpense, t.excludedIncome };
    };
    for (const Case& c : cases) {
        std::vector<TransListRow> rows;
        TransListTotals loaded;
        ASSERT_TRUE(TransferDao::LoadTransferList(2024, 5, 1, 2024, 5, 31, c.filter, c.text, c.key, rows, &loaded));
        EXPECT_EQ(Keys(rows), c.expected) << "filter " << c.filter << " " << c.text.toStdString();
        // The totals alone, through the same filter, are the load's.
        TransListTotals alone;
        alone.expense = 1; // set, not added to
        ASSERT_TRUE(TransferDao::LoadTransferListTotals(2024, 5, 1, 2024, 5, 31, c.filter, c.text, c.key, alone));
        EXPECT_EQ(sums(alone), sums(loaded)) << "filter " << c.filter << " " << c.text.toStdString();
        // Starting at 1 lets empty and one-row lists pass without an index below zero. The
        // comparison is strict, by date and then by key, so a row listed twice fails here although
        // the key set would hide it.
        for (size_t i = 1; i < rows.size(); ++i)
            EXPECT_TRUE(rows[i - 1].date < rows[i].date || (rows[i - 1].date == rows[i].date && rows[i - 1].key < rows[i].key));
    }
    // Eleven rows in the period and two outside it. The count also shows that the search text
    // holding a drop statement was matched as text and not run.
    EXPECT_EQ(Q(u"select count(*) from t_transfer"_s), u"13"_s);

    std::vector<TransListRow> rows;
    TransListTotals s;
    // Unlike LoadTransferListTotals, which starts afresh, the list load keeps the 1 already there:
    // income ends at 1 + 3000000 + 50000 = 3050001. Income and expense here include the excluded
    // rows, which are also summed on their own below.
    s.income = 1;  // the list only adds to what it is given
    ASSERT_TRUE(TransferDao::LoadTransferList(2024, 5, 1, 2024, 5, 31, 0, {}, 0, rows, &s));
    EXPECT_EQ(s.income, 1 + 3000000 + 50000);
    EXPECT_EQ(s.expense, 12000 + 700000 + 45000 + 99000 + 100000 + 5000);
    EXPECT_EQ(s.investTransfer, 300000);
    EXPECT_EQ(s.card, 45000);
    EXPECT_EQ(s.fixed, 700000);
    EXPECT_EQ(s.oneOff, 99000);
    EXPECT_EQ(s.mistake, 45000);
    EXPECT_EQ(s.saving, 100000);
    EXPECT_EQ(s.excludedExpense, 5000);
    EXPECT_EQ(s.excludedIncome, 50000);

    std::vector<TransListRow> bad;
    // 22 is the highest filter in the table above, and 23 is refused. The totals pointer may be
    // null.
    EXPECT_FALSE(TransferDao::LoadTransferList(2024, 5, 1, 2024, 5, 31, 23, {}, 0, bad, nullptr));
    TransListTotals refused;
    refused.income = 1;
    EXPECT_FALSE(TransferDao::LoadTransferListTotals(2024, 5, 1, 2024, 5, 31, 23, {}, 0, refused));
    // February 30 is no day, so the period is refused before the filter matters. The comparison
    // below shows that refused totals are back at their defaults, the 1 set above being gone.
    EXPECT_FALSE(TransferDao::LoadTransferListTotals(2024, 2, 30, 2024, 5, 31, 0, {}, 0, refused));
    EXPECT_EQ(sums(refused), sums(TransListTotals()));
}

// Covers what a list row carries beyond its own columns: names looked up through item, account and
// user, the colour, and the day number. The last check asks for one shared string buffer for both
// dates, so equal text alone would not pass.
TEST_F(TransferDaoQuery, ListRowsCarryNamesAndDays)
{
    const int k = Add(1, 3, 45000, Credit, -1, 12, "2024-05-11", "마트", 2);
    ASSERT_TRUE(TransferDao::SetColor(k, 2));
    const int tr = Add(2, 5, 1000, Bank, Cash, -1, "2024-05-11");
    std::vector<TransListRow> rows;
    ASSERT_TRUE(TransferDao::LoadTransferList(2024, 5, 11, 2024, 5, 11, 0, {}, 0, rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].col, 2);
    // The row stores only item 12; 10 is that item's parent.
    EXPECT_EQ(rows[0].highKey, 10);
    const auto fields = [](const TransListRow& r) {
        return QStringList { QString::number(r.type), r.date, QString::number(r.day), r.highName, r.lowName,
            QString::number(r.money), QString::number(r.property), QString::number(r.card), r.fromName, r.toName,
            r.memo, r.userName };
    };
    // The day is a Julian day number, a running count of days, not the day of the month.
    const QString may11 = QString::number(QDate(2024, 5, 11).toJulianDay());
    EXPECT_EQ(fields(rows[0]),
        (QStringList { "1", "2024-05-11", may11, "식비", "장보기", "45000", "3", "1", "신용", "", "마트", "배우자" }));
    EXPECT_EQ(rows[1].key, tr);
    // A row that was never given a colour reads as -1.
    EXPECT_EQ(rows[1].col, -1);
    EXPECT_EQ(fields(rows[1]), (QStringList { "2", "2024-05-11", may11, "", "", "1000", "5", "0", "통장", "지갑", "", "본인" }));
    // Two rows of one day share the date's text.
    EXPECT_TRUE(rows[0].date.isSharedWith(rows[1].date));
}

// A stored date is a day only when it is a plain day as dates are written.
TEST_F(TransferDaoQuery, StoredDatesThatAreNoPlainDayKeepNoDay)
{
    // Plain SQL is needed because Add turns the date parts into numbers, and "1x" would become 0.
    // Compared as text, all three dates fall inside May and sort in the order they are inserted.
    Exec(u"insert into t_transfer (t_date, t_type, t_ttype, t_money) values ('2024-05-11 09:30', 1, 2, 1)"_s);
    Exec(u"insert into t_transfer (t_date, t_type, t_ttype, t_money) values ('2024-05-12', 1, 2, 2)"_s);
    Exec(u"insert into t_transfer (t_date, t_type, t_ttype, t_money) values ('2024-05-1x', 1, 2, 3)"_s);
    std::vector<TransListRow> rows;
    ASSERT_TRUE(TransferDao::LoadTransferList(2024, 5, 1, 2024, 5, 31, 0, {}, 0, rows));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].date, u"2024-05-11 09:30"_s);
    // The text is kept in full, but the time behind the date makes the day 0, the same value the
    // unreadable date gets.
    EXPECT_EQ(rows[0].day, 0);
    EXPECT_EQ(rows[1].date, u"2024-05-12"_s);
    EXPECT_EQ(rows[1].day, QDate(2024, 5, 12).toJulianDay());
    EXPECT_EQ(rows[2].day, 0);
}

// One row read through a list's period and filter is shown exactly when the
// whole list holds it, for every kind of filter (with and without ?3).
TEST_F(TransferDaoQuery, OneRowThroughTheListsFilterAsTheWholeListHasIt)
{
    // The elements of a braced list are evaluated from left to right, so the rows are stored in
    // the order written. The last two keys must be found by no filter.
    const std::vector<int> keys = {
        Add(1, 3, 45000, Credit, -1, 12, "2024-05-11", "마트 장보기", 2),
        Add(0, 0, 5000, -1, Bank, 41, "2024-05-11", "용돈"),
        Add(2, 5, 1000, Bank, Cash, -1, "2024-05-12"),
        Add(1, 2, 3000, Cash, -1, -1, "2024-05-31"),
        Add(1, 7, 700, Bank, -1, 11, "2024-06-01"), // after the period
        99999,                                      // no such row
    };
    const struct {
        int filter;
        const char* text;
        int key;
    } lists[] = {
        { 0, "", 0 }, { 3, "", 0 }, { 6, "", 0 }, { 9, "", 0 }, { 10, "", -1 }, { 10, "", 1 }, { 11, "", Cash },
        { 13, "", 10 }, { 14, "", 12 }, { 15, "장보", 0 }, { 18, "", 0 }, { 4, "", 0 },
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.filter);
        std::vector<TransListRow> all;
        ASSERT_TRUE(TransferDao::LoadTransferList(2024, 5, 1, 2024, 5, 31, l.filter, QString::fromUtf8(l.text), l.key, all));
        for (const int key : keys) {
            SCOPED_TRACE(key);
            TransListRow one;
            // Starts as true so that a call which leaves it untouched fails for a row the list
            // does not hold. A missing row still returns true: the result says whether the query
            // worked, found says whether the row is in the list.
            bool found = true;
            ASSERT_TRUE(TransferDao::LoadTransferListRow(2024, 5, 1, 2024, 5, 31, l.filter, QString::fromUtf8(l.text),
                l.key, key, one, found));
            const auto in = std::find_if(all.begin(), all.end(), [key](const TransListRow& r) { return r.key == key; });
            // Must stop the test on a mismatch, because the block below dereferences the iterator
            // whenever found is true.
            ASSERT_EQ(found, in != all.end());
            if (found) {
                EXPECT_EQ(one.memo, in->memo);
                EXPECT_EQ(one.fromName, in->fromName);
                EXPECT_EQ(one.day, in->day);
            }
        }
    }
    TransListRow none;
    bool found = false;
    // An unknown filter or an impossible date returns false, which sets it apart from a row that
    // is merely not in the list.
    EXPECT_FALSE(TransferDao::LoadTransferListRow(2024, 5, 1, 2024, 5, 31, 23, {}, 0, 1, none, found));
    EXPECT_FALSE(TransferDao::LoadTransferListRow(2024, 2, 30, 2024, 5, 31, 0, {}, 0, 1, none, found));
    EXPECT_FALSE(found);
}

// The days and the month's texts follow different rules: a day counts excluded income and
// expenses, the monthly sums leave them out.
TEST_F(TransferDaoQuery, MonthOfTheCalendar)
{
    // Loading must replace what the record held: the stale text has to become "0", as do the other
    // sums of a month without rows.
    TransferCalMonth empty;
    empty.income = u"stale"_s;
    ASSERT_TRUE(TransferDao::LoadMonth(2024, 2, empty));
    for (const _tagCalDayData& d : empty.days) {
        EXPECT_EQ(d.income + d.expense + d.transfer, 0);
        EXPECT_TRUE(d.memos.isEmpty());
    }
    for (const QString& s : { empty.cardExpense, empty.fixedExpense, empty.nonFixedExpense, empty.savingExpense,
             empty.variableExpense, empty.income, empty.investTransfer, empty.allExpense, empty.incomeLessExpense })
        EXPECT_EQ(s, u"0"_s);

    Add(0, 0, 100000, -1, Bank, 41, "2024-12-05");
    Add(0, 10, 7000, -1, Bank, 41, "2024-12-05");
    Add(1, 2, 3000, Cash, -1, 11, "2024-12-05");
    Add(1, 9, 5000, Cash, -1, 11, "2024-12-05");
    Add(1, 7, 500000, Bank, -1, 31, "2024-12-10");
    Add(1, 8, 200000, Bank, -1, -1, "2024-12-31");
    Add(1, 3, 40000, Credit, -1, 12, "2024-12-31");
    Add(2, 6, 90000, Bank, Credit, -1, "2024-12-31");
    // December is used so that the end of the month also crosses into the next year.
    Add(1, 2, 999999, Cash, -1, 11, "2025-01-01"); // the next month
    // The text begins like the other December dates but names no day, so its 11 goes to slot 0 and
    // still counts in the monthly sums.
    Exec(u"insert into t_transfer (t_date, t_type, t_ttype, t_money) values ('2024-12-xx', 1, 2, 11)"_s);
    ASSERT_TRUE(MemoTitles("2024-12-05", { "장보기", "병원" }));

    TransferCalMonth m;
    ASSERT_TRUE(TransferDao::LoadMonth(2024, 12, m));
    // Slots are indexed by day of the month. Day 5 holds 100000 + 7000, while the month's income
    // text below stays at 100,000.
    EXPECT_EQ(m.days[5].income, 107000);
    EXPECT_EQ(m.days[5].expense, 8000); // the excluded expense counts on the day
    EXPECT_EQ(m.days[5].memos, u"장보기\n병원"_s);
    EXPECT_EQ(m.days[10].expense, 500000);
    // 200000 saved plus 40000 on the card. The transfer of 90000 on the same day is kept apart in
    // its own field.
    EXPECT_EQ(m.days[31].expense, 240000);
    EXPECT_EQ(m.days[31].transfer, 90000);
    EXPECT_EQ(m.days[0].expense, 11); // a date that is no date
    // Neither the row of January 1 nor the one without a day may end up on day 1.
    EXPECT_EQ(m.days[1].expense, 0);
    EXPECT_EQ(m.cardExpense, u"40,000"_s);
    EXPECT_EQ(m.fixedExpense, u"500,000"_s);
    // 3000 + 500000 + 200000 + 40000 + 11 = 743011. Taking off the fixed 500000 leaves 243,011,
    // and taking off the 200000 saved as well leaves the variable 43,011.
    EXPECT_EQ(m.allExpense, u"743,011"_s); // 2+3+4+7+8, not the excluded one
    EXPECT_EQ(m.nonFixedExpense, u"243,011"_s);
    EXPECT_EQ(m.savingExpense, u"200,000"_s);
    EXPECT_EQ(m.variableExpense, u"43,011"_s);
    EXPECT_EQ(m.income, u"100,000"_s);
    EXPECT_EQ(m.investTransfer, u"90,000"_s);
    EXPECT_EQ(m.incomeLessExpense, u"-643,011"_s); // from the sums, not from their texts
}

// A transfer is listed on the income side and not on the spending side, so each row of the day
// appears in exactly one of the two lists.
TEST_F(TransferDaoQuery, DayListsSplitIncomeFromSpending)
{
    const int inc = Add(0, 0, 5000, -1, Bank, 41, "2024-05-11", "용돈");
    const int card = Add(1, 3, 45000, Credit, -1, 12, "2024-05-11", "마트");
    const int tr = Add(2, 5, 1000, Bank, Cash, -1, "2024-05-11");
    // Has no item, yet must still be listed: a missing item may blank the names but not drop the
    // row.
    const int cash = Add(1, 2, 3000, Cash, -1, -1, "2024-05-11");
    Add(1, 2, 3000, Cash, -1, 11, "2024-05-12");

    std::vector<DayListRow> in;
    ASSERT_TRUE(TransferDao::LoadDayList(2024, 5, 11, true, in));
    ASSERT_EQ(in.size(), 2u);
    EXPECT_EQ(in[0].key, inc);
    EXPECT_EQ(in[1].key, tr);
    EXPECT_EQ((QStringList { in[0].highName, in[0].lowName, QString::number(in[0].money), in[0].memo }),
        (QStringList { "급여", "월급", "5000", "용돈" }));
    EXPECT_EQ((QStringList { in[1].highName, in[1].lowName, QString::number(in[1].type) }), (QStringList { "", "", "2" }));

    std::vector<DayListRow> out;
    ASSERT_TRUE(TransferDao::LoadDayList(2024, 5, 11, false, out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].key, card);
    EXPECT_EQ(out[1].key, cash);
    EXPECT_EQ((QStringList { out[0].highName, out[0].lowName, QString::number(out[0].money),
                  QString::number(out[0].property), QString::number(out[0].card), out[0].memo }),
        (QStringList { "식비", "장보기", "45000", "3", "1", "마트" }));

    // Takes a wanted index and the number of rows. An index past the end or below 0 becomes the
    // last row, one in range is kept, and an empty list gives -1.
    EXPECT_EQ(TransferDao::DayListSelection(7, 3), 2);
    EXPECT_EQ(TransferDao::DayListSelection(-1, 3), 2);
    EXPECT_EQ(TransferDao::DayListSelection(1, 3), 1);
    EXPECT_EQ(TransferDao::DayListSelection(0, 0), -1);
}

// The ledger lists the newest row first, each with the balance after it, found by starting from
// the closing balance and undoing one row at a time.
TEST_F(TransferDaoQuery, AccountLedgerRunsBackFromTheBalance)
{
    Add(0, 0, 1000000, -1, Bank, 41, "2024-05-01");
    const int checkExp = Add(1, 2, 30000, Check, -1, 11, "2024-05-02");
    const int checkTr = Add(2, 5, 20000, Check, Cash, -1, "2024-05-03"); // from the card itself
    const int toBank = Add(2, 5, 50000, Cash, Bank, -1, "2024-05-03");
    _tagTransfer withFee;
    withFee.year = 2024;
    withFee.month = 5;
    withFee.day = 4;
    withFee.type = 1;
    withFee.property = 2;
    withFee.money = 10000;
    withFee.from = Bank;
    // The insert also fills in the key that the update below needs. The update has to replace the
    // posted 10000 with 10500, fee included.
    ASSERT_TRUE(TransferDao::InsertTransfer(withFee));
    withFee.fee = 500; // the edited row keeps its fee
    ASSERT_TRUE(TransferDao::UpdateTransfer(withFee));
    Add(1, 2, 777, Bank, -1, 11, "2024-06-01"); // after the period

    // The stored balance already includes the June expense, so its 777 is added back to get the
    // balance at the end of May: 1008723 + 777 = 1009500.
    const double balanceAtEnd = Money(Bank) + 777;
    std::vector<AccountLedgerRow> rows;
    ASSERT_TRUE(TransferDao::LoadAccountLedger(Bank, u"2024-05-01"_s, u"2024-05-31"_s,
        balanceAtEnd, rows));
    QList<int> keys;
    QList<double> balances;
    for (const AccountLedgerRow& r : rows) {
        keys << r.key;
        balances << r.balance;
    }
    // Stops the test before the fixed indexes below if a row is missing.
    ASSERT_EQ(keys.size(), 5);
    EXPECT_EQ(keys[0], withFee.key);
    EXPECT_EQ(keys[1], toBank);
    EXPECT_EQ(keys[2], checkTr);  // listed (its card is linked), but it did not touch the bank
    EXPECT_EQ(keys[3], checkExp);
    // Undoing the fee row gives 1009500 + 10500 = 1020000, and undoing the 50000 that came in
    // gives 970000. The card's own transfer changes nothing, and undoing the card expense adds
    // 30000, giving 1000000.
    EXPECT_EQ(balances, (QList<double> { 1009500, 1020000, 970000, 970000, 1000000 }));
    EXPECT_EQ((QStringList { QString::number(rows[1].type), rows[1].date, rows[1].fromName, rows[1].toName,
                  rows[1].userName }),
        (QStringList { "2", "2024-05-03", "지갑", "통장", "본인" }));
    // Stepping back over the oldest row gives the opening balance (0).
    EXPECT_EQ(balances.last() - 1000000, 0);
}

// Names exist for the expense properties and for excluded income. Plain income, the transfer
// properties 5, 6 and 11, and unknown numbers give an empty text.
TEST(TransferDaoNames, PropertyNames)
{
    EXPECT_EQ(GetPropertyName(2), u"단순 지출"_s);
    EXPECT_EQ(GetPropertyName(3), u"실수 지출"_s);
    EXPECT_EQ(GetPropertyName(4), u"1회성 지출"_s);
    EXPECT_EQ(GetPropertyName(7), u"고정 지출"_s);
    EXPECT_EQ(GetPropertyName(8), u"저축/투자"_s);
    EXPECT_EQ(GetPropertyName(9), u"지출 제외"_s);
    EXPECT_EQ(GetPropertyName(10), u"수입 제외"_s);
    for (int p : { 0, 1, 5, 6, 11, -1 })
        EXPECT_TRUE(GetPropertyName(p).isEmpty()) << p;
}
