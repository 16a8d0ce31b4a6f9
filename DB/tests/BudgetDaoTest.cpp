// The monthly budget's records: the accounting periods of a budget month
// (first days 1, 25, 29, 30, 31 and 0, in leap and common years), the
// actual amounts with transactions on every boundary day, the stored
// budgets and memo, and saving with one refused row; judged with the
// sqlite3 tool where it can judge.

#include "DB/BudgetDao.h"
#include "DB/tests/DaoTestLedger.h"
#include "DB/tests/DbTestUtil.h"
#include "core/Utility.h"

#include <QDate>

using namespace Qt::Literals::StringLiterals;

namespace {

QDate D(const char* iso) { return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate); }

struct ExpectedPeriod {
    const char* start;
    const char* end;
    int yearMonth;
};

struct PeriodCase {
    int basisDay;
    ExpectedPeriod p[4]; // [0] the shown month (as the panel's two dates hold it)
};

// The shown period and the three before it, as "<< 이전달" steps back.
const PeriodCase kPeriodCases[] = {
    {1, {{"2024-01-01", "2024-01-31", 202401}, {"2023-12-01", "2023-12-31", 202312},
         {"2023-11-01", "2023-11-30", 202311}, {"2023-10-01", "2023-10-31", 202310}}},
    {1, {{"2023-03-01", "2023-03-31", 202303}, {"2023-02-01", "2023-02-28", 202302},
         {"2023-01-01", "2023-01-31", 202301}, {"2022-12-01", "2022-12-31", 202212}}},
    {25, {{"2024-03-25", "2024-04-24", 202403}, {"2024-02-25", "2024-03-24", 202402},
          {"2024-01-25", "2024-02-24", 202401}, {"2023-12-25", "2024-01-24", 202312}}},
    {25, {{"2023-03-25", "2023-04-24", 202303}, {"2023-02-25", "2023-03-24", 202302},
          {"2023-01-25", "2023-02-24", 202301}, {"2022-12-25", "2023-01-24", 202212}}},
    // Day 30: February is too short, its month starts on March 1st.
    {30, {{"2024-03-30", "2024-04-29", 202403}, {"2024-03-01", "2024-03-29", 202402},
          {"2024-01-30", "2024-02-29", 202401}, {"2023-12-30", "2024-01-29", 202312}}},
    {30, {{"2023-03-30", "2023-04-29", 202303}, {"2023-03-01", "2023-03-29", 202302},
          {"2023-01-30", "2023-02-28", 202301}, {"2022-12-30", "2023-01-29", 202212}}},
    {29, {{"2023-03-29", "2023-04-28", 202303}, {"2023-03-01", "2023-03-28", 202302},
          {"2023-01-29", "2023-02-28", 202301}, {"2022-12-29", "2023-01-28", 202212}}},
    {29, {{"2024-03-29", "2024-04-28", 202403}, {"2024-02-29", "2024-03-28", 202402},
          {"2024-01-29", "2024-02-28", 202401}, {"2023-12-29", "2024-01-28", 202312}}},
    // Day 31: a month that starts on the 1st because the month before has
    // fewer days belongs to that month before (May 1st .. 30th is April's).
    {31, {{"2012-05-31", "2012-06-30", 201205}, {"2012-05-01", "2012-05-30", 201204},
          {"2012-03-31", "2012-04-30", 201203}, {"2012-03-01", "2012-03-30", 201202}}},
    {31, {{"2012-05-01", "2012-05-30", 201204}, {"2012-03-31", "2012-04-30", 201203},
          {"2012-03-01", "2012-03-30", 201202}, {"2012-01-31", "2012-02-29", 201201}}},
    {31, {{"2013-01-31", "2013-02-28", 201301}, {"2012-12-31", "2013-01-30", 201212},
          {"2012-12-01", "2012-12-30", 201211}, {"2012-10-31", "2012-11-30", 201210}}},
    // Day 0: the last day of a month starts it.
    {0, {{"2012-03-31", "2012-04-29", 201203}, {"2012-02-29", "2012-03-30", 201202},
         {"2012-01-31", "2012-02-28", 201201}, {"2011-12-31", "2012-01-30", 201112}}},
    {0, {{"2023-02-28", "2023-03-30", 202302}, {"2023-01-31", "2023-02-27", 202301},
         {"2022-12-31", "2023-01-30", 202212}, {"2022-11-30", "2022-12-30", 202211}}},
};

QString Name(const BudgetPeriod& p)
{
    return u"%1..%2 %3"_s.arg(p.start.toString(Qt::ISODate), p.end.toString(Qt::ISODate)).arg(p.yearMonth());
}

QString Name(const ExpectedPeriod& p)
{
    return u"%1..%2 %3"_s.arg(QLatin1String(p.start), QLatin1String(p.end)).arg(p.yearMonth);
}

} // namespace

TEST(BudgetPeriods, EachColumnIsTheAccountingMonthBeforeAndNamedByItsMonth)
{
    for (const PeriodCase& c : kPeriodCases) {
        SCOPED_TRACE(c.basisDay);
        SCOPED_TRACE(c.p[0].start);
        const BudgetPeriods got = BudgetDao::MakePeriods(D(c.p[0].start), D(c.p[0].end), c.basisDay);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Name(got[size_t(i)]), Name(c.p[i])) << "column " << i;
            // Every period is the program's accounting month of its own days.
            QDate s, e;
            sorami::GetAccountingPeriodFor(got[size_t(i)].start, c.basisDay, s, e);
            EXPECT_EQ(s, got[size_t(i)].start);
            EXPECT_EQ(e, got[size_t(i)].end);
            sorami::GetAccountingPeriodFor(got[size_t(i)].end, c.basisDay, s, e);
            EXPECT_EQ(s, got[size_t(i)].start);
        }
    }
}

TEST(BudgetPeriods, TwelveMonthsInARowHaveTwelveDifferentNames)
{
    // Walking back a year never names two periods alike nor skips a month.
    for (int basis : {0, 1, 15, 28, 29, 30, 31}) {
        SCOPED_TRACE(basis);
        QDate s, e;
        sorami::GetAccountingPeriodFor(QDate(2025, 3, 15), basis, s, e);
        int year = 0, month = 0;
        BudgetDao::PeriodMonth(s, basis, year, month);
        int expected = year * 12 + month - 1;
        for (int step = 0; step < 36; ++step) {
            const QDate before = BudgetDao::PreviousPeriodStart(s, basis);
            ASSERT_TRUE(before.isValid());
            BudgetDao::PeriodMonth(before, basis, year, month);
            --expected;
            EXPECT_EQ(year * 12 + month - 1, expected) << before.toString(Qt::ISODate).toStdString();
            s = before;
        }
    }
}

class BudgetDaoTest : public DaoTestLedger {
protected:
    void SetUp() override
    {
        DaoTestLedger::SetUp();
        // Two high expense categories (shown B before A by their order), an
        // income category, and a low category under each.
        Exec(u"insert into t_item (it_key, it_highkey, it_isincome, it_order, it_name) values "
                            "(10, -1, 0, 1, '식비'), (11, 10, 0, 0, '외식'), (20, -1, 0, 0, '주거'), "
                            "(21, 20, 0, 0, '월세'), (30, -1, 1, 0, '월급'), (31, 30, 1, 0, '본봉')"_s);
    }
    static void Tx(const QDate& date, int low, double money, int type, int property)
    {
        Exec(u"insert into t_transfer (t_date, t_low, t_memo, t_from, t_to, t_money, t_type, t_ttype) "
                             "values (?, ?, '', 1, 2, ?, ?, ?)"_s,
             {date, low, money, type, property});
    }
    QString Cli(const QString& sql) const { return dbtest::Sqlite3(m_path, {sql}).trimmed(); }
};

TEST_F(BudgetDaoTest, ActualAmountsCountEveryBoundaryDayInExactlyOneColumn)
{
    for (const PeriodCase& c : kPeriodCases) {
        SCOPED_TRACE(c.basisDay);
        SCOPED_TRACE(c.p[0].start);
        Exec(u"delete from t_transfer"_s);
        // On every period's first and last day: an expense of each category,
        // income, an investment transfer and a debt transfer; amounts tell
        // the period and the day apart.
        for (int i = 0; i < 4; ++i) {
            const double n = i + 1;
            Tx(D(c.p[i].start), 11, 1000 * n, 1, 2);
            Tx(D(c.p[i].end), 21, 100 * n, 1, 7);
            Tx(D(c.p[i].start), 31, 10000 * n, 0, 0);
            Tx(D(c.p[i].end), 31, 1 * n, 0, 10);
            Tx(D(c.p[i].start), -1, 7 * n, 2, 6);
            Tx(D(c.p[i].end), -1, 3 * n, 2, 11);
        }
        // The days just outside the four months.
        for (const QDate& out : {D(c.p[0].end).addDays(1), D(c.p[3].start).addDays(-1)}) {
            Tx(out, 11, 1e6, 1, 2);
            Tx(out, 31, 1e6, 0, 0);
            Tx(out, -1, 1e6, 2, 6);
            Tx(out, -1, 1e6, 2, 11);
        }
        // The table's dates hold exactly their six rows each (sqlite3's count).
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Cli(u"select count(*) from t_transfer where t_date between '%1' and '%2'"_s
                              .arg(QLatin1String(c.p[i].start), QLatin1String(c.p[i].end))),
                      u"6"_s)
                << i;

        const BudgetPeriods periods = BudgetDao::MakePeriods(D(c.p[0].start), D(c.p[0].end), c.basisDay);
        BudgetMonthData data;
        ASSERT_TRUE(BudgetDao::LoadMonth(periods, data));
        for (int i = 0; i < 4; ++i) {
            const double n = i + 1;
            const BudgetActuals& a = data.actuals[size_t(i)];
            EXPECT_EQ(a.income, 10001 * n) << i;
            EXPECT_EQ(a.savings, 7 * n) << i;
            EXPECT_EQ(a.debt, 3 * n) << i;
            // Category order: 주거 (20) first.
            const QList<std::pair<int, double>> expenses {{20, 100 * n}, {10, 1000 * n}};
            EXPECT_EQ(a.expenses, expenses) << i;
        }
    }
    EXPECT_EQ(m_boxes->count(), 0);
}

TEST_F(BudgetDaoTest, SumsKeepTheirRules)
{
    const BudgetPeriods p = BudgetDao::MakePeriods(QDate(2024, 5, 1), QDate(2024, 5, 31), 1);
    BudgetMonthData data;
    ASSERT_TRUE(BudgetDao::LoadMonth(p, data));
    EXPECT_EQ(data.categories.size(), 2);
    EXPECT_EQ(data.categories[0].name, u"주거"_s);
    // A month without rows: nothing at all, not zeros.
    EXPECT_FALSE(data.actuals[0].income.has_value());
    EXPECT_FALSE(data.actuals[0].savings.has_value());
    EXPECT_TRUE(data.actuals[0].expenses.isEmpty());

    Tx(QDate(2024, 5, 3), 11, 500, 1, 9);    // "지출 제외" counts
    Tx(QDate(2024, 5, 3), -1, 900, 1, 2);    // uncategorised: in no row
    Tx(QDate(2024, 5, 4), 31, 250, 0, 10);   // "수입 제외" counts
    Tx(QDate(2024, 5, 4), -1, 40, 2, 5);     // a plain transfer: nowhere
    ASSERT_TRUE(BudgetDao::LoadActuals(p[0], data.actuals[0]));
    EXPECT_EQ(data.actuals[0].income, 250.0);
    EXPECT_FALSE(data.actuals[0].savings.has_value());
    EXPECT_EQ(data.actuals[0].expenses, (QList<std::pair<int, double>> {{10, 500.0}}));
}

TEST_F(BudgetDaoTest, NoExpenseCategoryReadsNothingElse)
{
    Exec(u"delete from t_item where it_isincome=0"_s);
    Exec(u"insert into t_buget (yearmonth, item, bmoney) values (202405, -1, 5)"_s);
    BudgetMonthData data;
    ASSERT_TRUE(BudgetDao::LoadMonth(BudgetDao::MakePeriods(QDate(2024, 5, 1), QDate(2024, 5, 31), 1), data));
    EXPECT_TRUE(data.categories.isEmpty());
    EXPECT_TRUE(data.budgets.isEmpty());
}

TEST_F(BudgetDaoTest, SaveInsertsThenUpdatesOneRowPerItem)
{
    ASSERT_TRUE(BudgetDao::SaveMonth(202403, {{20, 500000}, {10, 0}, {-1, 3000000.5}, {-2, 1}, {-6, 2}},
                                     u"첫 메모"_s));
    ASSERT_TRUE(BudgetDao::SaveMonth(202403, {{20, 450000}, {10, 12.3456789}, {-1, 3000000.5}, {-2, 1}, {-6, 2}},
                                     u"it's 둘째"_s));
    EXPECT_EQ(Cli(u"select yearmonth, item, bmoney from t_buget order by item"_s),
              u"202403|-6|2.0\n202403|-2|1.0\n202403|-1|3000000.5\n202403|10|12.345679\n"
                             "202403|20|450000.0"_s);
    EXPECT_EQ(Cli(u"select yearmonth, bmemo from t_buget_memo"_s), u"202403|it's 둘째"_s);
    QList<BudgetAmount> budgets;
    ASSERT_TRUE(BudgetDao::LoadBudgets(202403, budgets));
    EXPECT_EQ(budgets.size(), 5);
    ASSERT_TRUE(BudgetDao::LoadBudgets(202404, budgets));
    EXPECT_TRUE(budgets.isEmpty());
    QString memo = u"x"_s;
    ASSERT_TRUE(BudgetDao::LoadMemo(202404, memo));
    EXPECT_EQ(memo, QString());
    EXPECT_EQ(m_boxes->count(), 0);
    EXPECT_EQ(Cli(u"pragma integrity_check"_s), u"ok"_s);
}

namespace {

// Records whether a box came while a transaction was still open.
class BoxWatch : public sorami::test::ScriptedMessageBox {
public:
    int Show(const QString& text, const QString& caption, unsigned type) override
    {
        if (GetDB()->Connection().inTransaction())
            ++insideTransaction;
        return ScriptedMessageBox::Show(text, caption, type);
    }
    int insideTransaction = 0;
};

} // namespace

TEST_F(BudgetDaoTest, ARowTheLedgerRefusesIsLeftOutAndReportedOnceAfterTheSave)
{
    ASSERT_TRUE(BudgetDao::SaveMonth(202403, {{10, 100}}, u"old"_s));
    Exec(u"create trigger refuse_budget before insert on t_buget when new.item=20 "
                        "begin select raise(abort, 'budget refused'); end"_s);
    Exec(u"create trigger refuse_change before update on t_buget when new.bmoney<0 "
                        "begin select raise(abort, 'negative refused'); end"_s);
    BoxWatch boxes;
    EXPECT_FALSE(BudgetDao::SaveMonth(202403, {{20, 500}, {10, -5}, {-1, 900}}, u"new"_s));
    // Both refusals made one report, after the transaction had ended.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.insideTransaction, 0);
    EXPECT_TRUE(boxes.lastText().contains(u"budget refused"_s)) << boxes.lastText().toStdString();
    EXPECT_TRUE(boxes.lastText().contains(u"insert into t_buget"_s));
    // What the ledger took is kept; what it refused is as it was.
    EXPECT_EQ(Cli(u"select item, bmoney from t_buget order by item"_s),
              u"-1|900.0\n10|100.0"_s);
    EXPECT_EQ(Cli(u"select bmemo from t_buget_memo"_s), u"new"_s);

    // A refused memo leaves the budgets saved and the old memo in place.
    Exec(u"create trigger refuse_memo before update on t_buget_memo "
                        "begin select raise(abort, 'memo refused'); end"_s);
    EXPECT_FALSE(BudgetDao::SaveMonth(202403, {{10, 7}}, u"newer"_s));
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_EQ(Cli(u"select item, bmoney from t_buget order by item"_s),
              u"-1|900.0\n10|7.0"_s);
    EXPECT_EQ(Cli(u"select bmemo from t_buget_memo"_s), u"new"_s);
}

TEST_F(BudgetDaoTest, AMemoReadsBackExactlyAsTyped)
{
    const QString memos[] = {
        u"1.50"_s, u"12"_s, u" 7 "_s, u"1e3"_s,
        u"-0"_s,   u".5"_s, u"0012"_s, u"+3."_s,
        u"1.5원"_s, u"abc"_s, u""_s, u"0x10"_s,
        u"1e"_s,   u"it's\n둘째 줄\n"_s, u"99999999999999999999"_s,
    };
    int yearMonth = 202401;
    for (const QString& memo : memos) {
        SCOPED_TRACE(memo.toStdString());
        ASSERT_TRUE(BudgetDao::SaveMonth(yearMonth, {}, memo));
        QString back = u"?"_s;
        ASSERT_TRUE(BudgetDao::LoadMemo(yearMonth, back));
        EXPECT_EQ(back, memo);
        // Saved again over the stored row (the update path).
        ASSERT_TRUE(BudgetDao::SaveMonth(yearMonth, {}, memo));
        ASSERT_TRUE(BudgetDao::LoadMemo(yearMonth, back));
        EXPECT_EQ(back, memo);
        // sqlite3 sees the memo's own text, or the bytes of its UTF-8 form
        // when it reads as a number, never a number.
        const QString where = u" from t_buget_memo where yearmonth=%1"_s.arg(yearMonth);
        const QString type = Cli(u"select typeof(bmemo)"_s + where);
        EXPECT_EQ(type, BudgetDao::ReadsAsNumber(memo) ? u"blob"_s : u"text"_s);
        if (type == u"blob"_s)
            EXPECT_EQ(Cli(u"select hex(bmemo)"_s + where), QString::fromLatin1(memo.toUtf8().toHex().toUpper()));
        else
            EXPECT_EQ(dbtest::Sqlite3(m_path, {u"select bmemo || '|'"_s + where}), memo + u"|\n"_s);
        ++yearMonth;
    }
    EXPECT_EQ(Cli(u"select count(*) from t_buget_memo"_s), QString::number(std::size(memos)));
}

TEST_F(BudgetDaoTest, NumberTestAgreesWithSqliteNumericAffinity)
{
    Exec(u"create temp table probe (x memo)"_s);
    const char* const texts[] = {"1.50", "12", " 7 ", "\t7\n", "1e3", "1E+3", "1e-3", "-0", ".5", "5.", "+3.",
                                 "0012", "1.5원", "abc", "", " ", "0x10", "1e", "1e+", ".", "-", "+-1", "1 2",
                                 "1,000", "99999999999999999999", "Inf", "NaN", "١٢"};
    for (const char* t : texts) {
        const QString text = QString::fromUtf8(t);
        Exec(u"delete from probe"_s);
        Exec(u"insert into probe values (?)"_s, {text});
        const bool sqliteNumber = Q(u"select typeof(x) from probe"_s) != u"text"_s;
        EXPECT_EQ(BudgetDao::ReadsAsNumber(text), sqliteNumber) << '"' << t << '"';
    }
}
