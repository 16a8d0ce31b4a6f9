// The report queries on small hand-made ledgers whose sums are worked out here.

#include "DB/ReportDao.h"
#include "DB/SMDao.h"
#include "DB/TransferDao.h"
#include "DB/tests/DbTestUtil.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "testsupport/ScriptedMessageBox.h"
#include "testsupport/TestEnv.h"

#include <QDate>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

using namespace Qt::Literals::StringLiterals;

namespace {

using sorami::test::PinnedClock;
using sorami::test::ScriptedMessageBox;
using sorami::test::SqliteAnswer;
using sorami::test::TempFolder;

enum { Income = 0, Expense = 1, Transfer = 2 };
enum { KindExpense = 0, KindIncome = 1, KindTransfer = 2 };

class ReportDaoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sorami::bBasisDay.ResetForTesting();
        sorami::bBasisDay.Set(1);
        dbtest::CreateFreshLedger(m_dir.file("reports.db"));
    }
    void TearDown() override
    {
        dbtest::CloseLedger();
        EXPECT_EQ(dbtest::IntegrityCheck(m_dir.file("reports.db")), "ok");
        sorami::bBasisDay.ResetForTesting();
    }

    static void Exec(const QString& sql, const SqlParams& params = {})
    {
        GetDB()->Connection().execDML(sql, params);
    }
    static void High(int key, int kind, const QString& name, int order)
    {
        Exec("insert into t_item (it_key, it_highkey, it_isincome, it_order, it_name) values (?,?,?,?,?)",
             {key, -1, kind, order, name});
    }
    static void Low(int key, int high, int kind, const QString& name, int order)
    {
        Exec("insert into t_item (it_key, it_highkey, it_isincome, it_order, it_name) values (?,?,?,?,?)",
             {key, high, kind, order, name});
    }
    static void Tx(const QString& date, int low, int type, int property, double money,
                   const QString& memo = {}, int card = 0)
    {
        Exec("insert into t_transfer (t_date, t_low, t_memo, t_from, t_to, t_money, t_type, t_ttype, t_card) "
             "values (?,?,?,?,?,?,?,?,?)",
             {date, low, memo, 1, 2, money, type, property, card});
    }
    static void Kind(int key, const QString& name, int order)
    {
        Exec("insert into t_acctype (at_key, at_name, at_type, at_order) values (?,?,?,?)", {key, name, 1, order});
    }
    static void Account(int key, int kind, const QString& name, double money, double value = 0, double plus = 0)
    {
        Exec("insert into t_account (a_key, a_kind, a_name, a_money, a_valuemoney, a_money_plus) "
             "values (?,?,?,?,?,?)",
             {key, kind, name, money, value, plus});
    }
    // A small category tree: expense 식비(식당, 장보기), 교통(버스); income 급여(월급).
    static void Categories()
    {
        High(10, KindExpense, "식비", 1);
        Low(11, 10, KindExpense, "식당", 1);
        Low(12, 10, KindExpense, "장보기", 2);
        High(20, KindExpense, "교통", 2);
        Low(21, 20, KindExpense, "버스", 1);
        High(30, KindIncome, "급여", 1);
        Low(31, 30, KindIncome, "월급", 1);
    }

    TempFolder m_dir;
};

// The four income statements, by name.
using StatementFill = bool (*)(int, int, int, int, int, int, ReportGrid*);
const struct {
    const char* name;
    StatementFill fill;
} kStatements[] = {
    {"대분류/거래", ReportDao::FillIncomeExpenseDetail},
    {"지출속성/거래", ReportDao::FillPropertyDetail},
    {"대분류/요약", ReportDao::FillItemSums},
    {"지출속성/요약", ReportDao::FillPropertyItemSums},
};

QStringList Row(const ReportGrid& g, int row)
{
    QStringList cells = row >= 0 && row < g.RowCount() ? g.rows[size_t(row)].cells.toList() : QStringList();
    while (cells.size() < g.ColumnCount())
        cells.append(QString());
    return cells;
}

TEST_F(ReportDaoTest, ItemTotalsByLowCategoryShowsHighNameOncePerRunAndASumsRow)
{
    Categories();
    Tx("2024-03-01", 11, Expense, 2, 10000);
    Tx("2024-03-31", 12, Expense, 2, 2500.5); // the end date counts
    Tx("2024-04-01", 12, Expense, 2, 999);    // after the period
    Tx("2024-03-10", 21, Expense, 7, 1200);
    Tx("2024-03-10", 31, Income, 0, 3000000); // another type

    ReportGrid g;
    ASSERT_TRUE(ReportDao::FillItemTotals(2024, 3, 1, 2024, 3, 31, Expense, true, &g));
    ASSERT_EQ(g.ColumnCount(), 3);
    EXPECT_EQ(g.columns[0].header, "대분류");
    EXPECT_EQ(g.columns[2].header, "금액합");
    EXPECT_TRUE(g.columns[2].rightAligned);
    ASSERT_EQ(g.RowCount(), 4);
    EXPECT_EQ(Row(g, 0), QStringList({"식비", "식당", "10,000"}));
    EXPECT_EQ(Row(g, 1), QStringList({"", "장보기", "2,500.5"}));
    EXPECT_EQ(Row(g, 2), QStringList({"교통", "버스", "1,200"}));
    EXPECT_EQ(Row(g, 3), QStringList({"합계", "", "13,700.5"}));
    EXPECT_EQ(g.rows[0].data, 11);
    EXPECT_EQ(g.rows[3].data, -1);

    ASSERT_TRUE(ReportDao::FillItemTotals(2024, 3, 1, 2024, 3, 31, Expense, false, &g));
    ASSERT_EQ(g.ColumnCount(), 2);
    ASSERT_EQ(g.RowCount(), 3);
    EXPECT_EQ(Row(g, 0), QStringList({"식비", "12,500.5"}));
    EXPECT_EQ(g.rows[0].data, 10);
    EXPECT_EQ(Row(g, 2), QStringList({"합계", "13,700.5"}));
}

TEST_F(ReportDaoTest, EmptyPeriodGivesColumnsOnly)
{
    Categories();
    Tx("2024-05-01", 11, Expense, 2, 100);
    ReportGrid g;
    EXPECT_TRUE(ReportDao::FillItemTotals(2024, 3, 1, 2024, 3, 31, Expense, true, &g));
    EXPECT_EQ(g.ColumnCount(), 3);
    EXPECT_EQ(g.RowCount(), 0);
}

// Which month column of the year tables a transaction falls in, by the first
// day of the accounting month (0: the table of this year has none).
struct MonthCase {
    int basisDay;
    const char* date;
    int month;
};

class YearTableMonths : public ReportDaoTest, public ::testing::WithParamInterface<MonthCase> {};

TEST_P(YearTableMonths, TransactionLandsInItsAccountingMonth)
{
    const MonthCase c = GetParam();
    sorami::bBasisDay.Set(c.basisDay);
    Categories();
    Tx(c.date, 11, Expense, 8, 1000, {}, 1);

    ReportGrid byHigh;
    ASSERT_TRUE(ReportDao::FillYearItemReport(2024, Expense, true, &byHigh));
    ASSERT_EQ(byHigh.ColumnCount(), 14);
    ReportGrid property;
    ASSERT_TRUE(ReportDao::FillPropertyReport(2024, &property));
    for (int m = 1; m <= 12; ++m) {
        const QString expected = m == c.month ? "1,000" : "";
        EXPECT_EQ(byHigh.Cell(0, m), expected) << c.date << " month " << m;
        EXPECT_EQ(property.Cell(1, m), expected) << c.date << " month " << m; // 지출
        EXPECT_EQ(property.Cell(4, m), expected) << c.date << " month " << m; // 저축/투자
        EXPECT_EQ(property.Cell(9, m), expected) << c.date << " month " << m; // 카드지출
    }
    EXPECT_EQ(byHigh.Cell(0, 13), c.month ? "1,000" : "0");
    EXPECT_EQ(property.Cell(1, 13), c.month ? "1,000" : "0");
}

INSTANTIATE_TEST_SUITE_P(
    BasisDays, YearTableMonths,
    ::testing::Values(MonthCase{1, "2024-03-01", 3}, MonthCase{1, "2024-02-29", 2}, MonthCase{1, "2024-12-31", 12},
                      MonthCase{1, "2025-01-01", 0}, MonthCase{0, "2024-03-01", 3}, MonthCase{0, "2024-03-31", 3},
                      MonthCase{0, "2024-01-01", 1}, MonthCase{25, "2024-04-24", 3}, MonthCase{25, "2024-04-25", 4},
                      MonthCase{25, "2024-12-30", 12}, MonthCase{25, "2025-01-10", 12},
                      MonthCase{25, "2024-01-10", 0}, MonthCase{31, "2024-01-31", 1}, MonthCase{31, "2024-02-29", 1},
                      MonthCase{31, "2024-03-01", 2}, MonthCase{31, "2024-03-30", 2}, MonthCase{31, "2024-03-31", 3},
                      MonthCase{31, "2024-01-30", 0}));

TEST_F(ReportDaoTest, YearReportByLowCategoryTotalsRowsAndMonths)
{
    Categories();
    Tx("2024-01-05", 11, Expense, 2, 100);
    Tx("2024-01-20", 11, Expense, 2, 50);
    Tx("2024-02-05", 12, Expense, 2, 30);
    Tx("2024-12-05", 21, Expense, 2, 7);

    ReportGrid g;
    ASSERT_TRUE(ReportDao::FillYearItemReport(2024, Expense, false, &g));
    ASSERT_EQ(g.ColumnCount(), 15);
    EXPECT_EQ(g.columns[0].header, "분류");
    EXPECT_EQ(g.columns[1].header, "소분류");
    EXPECT_EQ(g.columns[2].header, "1월");
    EXPECT_EQ(g.columns[13].header, "12월");
    EXPECT_EQ(g.columns[14].header, "합계");
    ASSERT_EQ(g.RowCount(), 4);
    EXPECT_EQ(Row(g, 0).mid(0, 4), QStringList({"식비", "식당", "150", ""}));
    EXPECT_EQ(Row(g, 1).mid(0, 4), QStringList({"", "장보기", "", "30"}));
    EXPECT_EQ(Row(g, 2)[0], "교통");
    EXPECT_EQ(Row(g, 2)[13], "7");
    EXPECT_EQ(Row(g, 0)[14], "150");
    EXPECT_EQ(Row(g, 2)[14], "7");
    const QStringList sums = Row(g, 3);
    EXPECT_EQ(sums[0], "합계");
    EXPECT_EQ(g.rows[3].data, -1);
    EXPECT_EQ(sums[2], "150");
    EXPECT_EQ(sums[3], "30");
    EXPECT_EQ(sums[4], "0");
    EXPECT_EQ(sums[13], "7");
    EXPECT_EQ(sums[14], ""); // the sums row has no grand total
}

TEST_F(ReportDaoTest, YearReportWithoutTypeListsExpenseCategoriesWithZeroTotals)
{
    Categories();
    Tx("2024-01-05", 11, Expense, 2, 100);
    ReportGrid g;
    ASSERT_TRUE(ReportDao::FillYearItemReport(2024, -1, true, &g));
    ASSERT_EQ(g.RowCount(), 3); // 식비, 교통, sums
    EXPECT_EQ(g.Cell(0, 0), "식비");
    EXPECT_EQ(g.Cell(0, 13), "0");
    EXPECT_EQ(g.Cell(1, 13), "0");
    EXPECT_EQ(g.Cell(0, 1), "");
}

// Rows the year tables' categories do not hold (no category, NULL, a deleted
// one, a low category whose high one is gone, one of another kind, a low
// category under a low one in the high table) are shown in one "(항목 없음)"
// row before the sums row, so that each month's sum is the month's whole
// sum of the type and the rows' totals add up to the year's, as sqlite3
// sums them; with the accounting months starting on the 1st and on the 25th.
TEST_F(ReportDaoTest, YearTablesCountRowsWithoutACategory)
{
    Categories();
    Low(61, 99, KindExpense, "고아", 1);      // its high category does not exist
    Low(71, 12, KindExpense, "장보기 아래", 1); // under a low category
    // Expenses of 2024 and around it.
    Tx("2024-01-05", 11, Expense, 2, 100);
    Tx("2024-01-20", -1, Expense, 2, 18000, "할부");
    Exec("insert into t_transfer (t_date, t_low, t_memo, t_from, t_to, t_money, t_type, t_ttype) "
         "values ('2024-02-03', NULL, '가져온 행', 1, 2, 150000, 1, 2)");
    Tx("2024-02-10", 999, Expense, 3, 7000.5, "지운 항목");
    Tx("2024-03-06", 61, Expense, 2, 400);
    Tx("2024-03-07", 31, Expense, 2, 250); // filed under an income category
    Tx("2024-03-26", 21, Expense, 7, 1250);
    Tx("2024-04-08", 71, Expense, 2, 30);
    Tx("2024-12-31", -1, Expense, 2, 5);
    Tx("2025-01-01", -1, Expense, 2, 999);
    Tx("2025-01-30", 12, Expense, 2, 3);
    Exec("insert into t_transfer (t_date, t_low, t_memo, t_from, t_to, t_money, t_type, t_ttype) "
         "values ('2023-12-31', NULL, '', 1, 2, 888, 1, 2)");
    // Income, one filed under an expense category.
    Tx("2024-01-10", 31, Income, 0, 3000000);
    Tx("2024-05-09", -1, Income, 0, 20000, "용돈");
    Tx("2024-05-10", 11, Income, 0, 700);
    // Transfers: the ledger has no transfer category at all.
    Tx("2024-06-01", 41, Transfer, 6, 500000);
    Tx("2024-06-02", -1, Transfer, 6, 10000);
    const QString file = m_dir.file("reports.db");

    const QString none; // an empty month cell
    const struct {
        const char* name;
        int type;
        bool byHigh;
        QStringList noItem; // the row's twelve months (1st as first day); empty: no such row
    } cases[] = {
        {"지출 대분류", Expense, true,
         {"18,000", "157,000.5", "650", "30", none, none, none, none, none, none, none, "5"}},
        // By low category too the one under a low category holds nothing.
        {"지출 소분류", Expense, false,
         {"18,000", "157,000.5", "650", "30", none, none, none, none, none, none, none, "5"}},
        {"수입 대분류", Income, true, {none, none, none, none, "20,700", none, none, none, none, none, none, none}},
        {"수입 소분류", Income, false, {none, none, none, none, "20,700", none, none, none, none, none, none, none}},
        {"이체 대분류", Transfer, true, {none, none, none, none, none, "510,000", none, none, none, none, none, none}},
        {"이체 소분류", Transfer, false, {none, none, none, none, none, "510,000", none, none, none, none, none, none}},
        {"유형 없음", -1, true, {}},
    };
    for (const int basisDay : {1, 25}) {
        sorami::bBasisDay.Set(basisDay);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", months from day " << basisDay);
            ReportGrid g;
            ASSERT_TRUE(ReportDao::FillYearItemReport(2024, c.type, c.byHigh, &g));
            const int m0 = c.byHigh ? 1 : 2;
            const int totalColumn = m0 + 12;
            ASSERT_EQ(g.ColumnCount(), totalColumn + 1);
            ASSERT_GE(g.RowCount(), 1);
            const int sums = g.RowCount() - 1;
            ASSERT_EQ(g.rows[size_t(sums)].data, -1);
            EXPECT_EQ(g.Cell(sums, 0), "합계");
            int noItemRow = -1;
            for (int r = 0; r < g.RowCount(); ++r)
                EXPECT_NE(g.Cell(r, 1), "장보기 아래") << "a low category under a low one is no row";
            for (int r = 0; r < g.RowCount(); ++r)
                if (g.rows[size_t(r)].data == ReportDao::kNoItemData || g.Cell(r, 0) == ReportDao::NoItemName()) {
                    EXPECT_EQ(noItemRow, -1) << "a second row at " << r;
                    noItemRow = r;
                }
            if (c.noItem.isEmpty()) {
                EXPECT_EQ(noItemRow, -1);
            } else {
                ASSERT_EQ(noItemRow, sums - 1);
                EXPECT_EQ(g.Cell(noItemRow, 0), ReportDao::NoItemName());
                EXPECT_EQ(g.rows[size_t(noItemRow)].data, ReportDao::kNoItemData);
                if (!c.byHigh) {
                    EXPECT_EQ(g.Cell(noItemRow, 1), "");
                }
                for (int m = 1; basisDay == 1 && m <= 12; ++m)
                    EXPECT_EQ(g.Cell(noItemRow, m0 + m - 1), c.noItem[m - 1]) << "month " << m;
            }

            // Each month's sum, and the year's, as sqlite3 sums the type.
            const auto sqlite = [&](const QString& from, const QString& to) {
                return sorami::ParseDouble(SqliteAnswer(
                    file, u"select sum(t_money) from t_transfer where t_type=%1 and t_date>='%2' and "
                                         "t_date<'%3'"_s
                              .arg(c.type)
                              .arg(from, to)));
            };
            const auto day = [&](int year, int month) {
                return u"%1-%2-%3"_s
                    .arg(year, 4, 10, QChar('0'))
                    .arg(month, 2, 10, QChar('0'))
                    .arg(basisDay, 2, 10, QChar('0'));
            };
            for (int m = 1; m <= 12; ++m)
                EXPECT_EQ(g.Cell(sums, m0 + m - 1),
                          sorami::FormatMoney(sqlite(day(2024, m), m == 12 ? day(2025, 1) : day(2024, m + 1))))
                    << "month " << m;
            double year = 0;
            for (int r = 0; r < sums; ++r)
                year += sorami::ParseDouble(g.Cell(r, totalColumn));
            EXPECT_EQ(sorami::FormatMoney(year), sorami::FormatMoney(sqlite(day(2024, 1), day(2025, 1))));
        }
    }
}

TEST_F(ReportDaoTest, PropertyReportDerivedRows)
{
    Categories();
    // March: expenses without savings; April: savings only; May: nothing.
    Tx("2024-03-02", 11, Expense, 2, 1000);
    Tx("2024-03-03", 11, Expense, 7, 300);
    Tx("2024-03-04", 11, Expense, 3, 20, {}, 1);
    Tx("2024-04-02", 11, Expense, 8, 500);
    Tx("2024-04-09", 31, Income, 0, 9000);
    Tx("2024-04-10", 0, Transfer, 6, 70);
    Tx("2024-04-11", 0, Transfer, 11, 80);

    ReportGrid g;
    ASSERT_TRUE(ReportDao::FillPropertyReport(2024, &g));
    ASSERT_EQ(g.RowCount(), 12);
    EXPECT_EQ(g.Cell(7, 0), " * 전체-고정지출");
    EXPECT_EQ(g.Cell(1, 3), "1,320");
    EXPECT_EQ(g.Cell(2, 3), "1,000");
    EXPECT_EQ(g.Cell(3, 3), "300");
    EXPECT_EQ(g.Cell(5, 3), "20");
    EXPECT_EQ(g.Cell(9, 3), "20");   // card expense
    EXPECT_EQ(g.Cell(7, 3), "1,020"); // E - F
    EXPECT_EQ(g.Cell(8, 3), "1,020"); // E - F - S without savings in March
    EXPECT_EQ(g.Cell(8, 4), "0");     // E - F - S = 500 - 0 - 500
    EXPECT_EQ(g.Cell(7, 4), "500");
    EXPECT_EQ(g.Cell(0, 4), "9,000");
    EXPECT_EQ(g.Cell(10, 4), "70");
    EXPECT_EQ(g.Cell(11, 4), "80");
    EXPECT_EQ(g.Cell(7, 5), "");      // no expense in May
    EXPECT_EQ(g.Cell(8, 5), "0");     // what is left over is shown in every month
    EXPECT_EQ(g.Cell(1, 13), "1,820");
    EXPECT_EQ(g.Cell(6, 13), "0");
    // Each month of E - F - S and its year, as sqlite3 computes them.
    const QString file = m_dir.file("reports.db");
    for (int m = 1; m <= 13; ++m) {
        const QString from = m == 13 ? u"2024-01-01"_s : u"2024-%1-01"_s.arg(m, 2, 10, QChar('0'));
        const QString to = m >= 12 ? u"2025-01-01"_s : u"2024-%1-01"_s.arg(m + 1, 2, 10, QChar('0'));
        const QString left = SqliteAnswer(
            file, u"select coalesce(sum(case when coalesce(t_ttype, 0) not in (7, 8) then t_money end), 0) "
                  "from t_transfer where t_type=1 and t_date>='%1' and t_date<'%2'"_s.arg(from, to));
        EXPECT_EQ(g.Cell(8, m).toStdString(), sorami::FormatMoney(sorami::ParseDouble(left)).toStdString()) << m;
    }
    for (int r = 0; r < 12; ++r)
        EXPECT_NE(g.rows[r].data, -1);
}

TEST_F(ReportDaoTest, PeriodSummaryCoversTheAccountingPeriodEndIncluded)
{
    Categories();
    sorami::bBasisDay.Set(25);
    PinnedClock clock(QDate(2024, 4, 10));
    {
        const QString empty = ReportDao::GetPeriodSummary();
        EXPECT_EQ(empty, "3/25~4/24 수입(0) 지출(0) 고정외지출(0)");
    }
    Tx("2024-03-24", 11, Expense, 2, 1);      // before
    Tx("2024-03-25", 31, Income, 0, 2500000);
    Tx("2024-04-01", 11, Expense, 7, 500000);
    Tx("2024-04-24", 12, Expense, 2, 734000); // end date included
    Tx("2024-04-25", 12, Expense, 2, 1);      // after
    EXPECT_EQ(ReportDao::GetPeriodSummary(), "3/25~4/24 수입(2,500,000) 지출(1,234,000) 고정외지출(734,000)");
}

TEST_F(ReportDaoTest, BalanceSheetGroupsKindsAndComputesShares)
{
    Kind(1, "통장", 1);
    Kind(2, "카드", 2);
    Account(1, 1, "국민은행", 1000000);
    Account(2, 2, "신용카드", -300000);
    Account(3, 1, "빈 계좌", 0, 0, 0);

    ReportGrid g;
    ASSERT_TRUE(ReportDao::FillBalanceSheet(&g));
    ASSERT_EQ(g.ColumnCount(), 8);
    EXPECT_TRUE(g.columns[2].money);
    EXPECT_TRUE(g.columns[6].money);
    EXPECT_EQ(Row(g, 0), QStringList({"통장", "국민은행", "1,000,000", "100.0%", "카드", "신용카드", "300,000", "100.0%"}));
    EXPECT_EQ(Row(g, 1), QStringList({"", "통장 합계", "1,000,000", "100.0%", "", "카드 합계", "300,000", "100.0%"}));
    EXPECT_EQ(g.CellColor(1, 1), ReportDao::kTotalsColor);
    EXPECT_EQ(g.CellColor(1, 3), ReportDao::kTotalsColor); // the share takes the amount's colour
    EXPECT_FALSE(g.CellColor(0, 2).has_value());
    EXPECT_TRUE(Row(g, 2).join("").isEmpty());
    EXPECT_EQ(Row(g, 3), QStringList({"자산합계", "", "1,000,000", "", "부채합계", "", "300,000", ""}));
    EXPECT_EQ(g.RowColor(3), ReportDao::kTotalsColor);
    EXPECT_EQ(Row(g, 4)[4], "순자산");
    EXPECT_EQ(Row(g, 4)[6], "700,000");
    EXPECT_EQ(g.CellColor(4, 5), ReportDao::kTotalsColor);
    EXPECT_EQ(g.RowCount(), 5);
}

TEST_F(ReportDaoTest, BalanceSheetValuationsAndSubtotalsBetweenGroups)
{
    Kind(1, "현금", 1);
    Kind(2, "투자", 2);
    Account(1, 1, "지갑", 0, 0, 0);         // left out
    Account(2, 1, "비상금", 0, 5000000);    // valuation only
    Account(3, 1, "동전", 0, 0, 0.0);       // left out
    Account(4, 2, "펀드", 100, 300);        // valuation wins
    Account(5, 1, "마이너스", 0, 0, -50);   // liability of 50

    ReportGrid g;
    ASSERT_TRUE(ReportDao::FillBalanceSheet(&g));
    EXPECT_EQ(Row(g, 0).mid(0, 3), QStringList({"현금", "비상금", "5,000,000"}));
    EXPECT_EQ(Row(g, 1).mid(0, 3), QStringList({"", "현금 합계", "5,000,000"}));
    EXPECT_EQ(Row(g, 2).mid(0, 3), QStringList({"투자", "펀드", "300"}));
    EXPECT_EQ(Row(g, 3).mid(0, 3), QStringList({"", "투자 합계", "300"}));
    EXPECT_EQ(Row(g, 0).mid(4, 3), QStringList({"현금", "마이너스", "50"}));
    const int t = 5;
    EXPECT_EQ(g.Cell(t, 2), "5,000,300");
    EXPECT_EQ(g.Cell(t, 6), "50");
    EXPECT_EQ(g.Cell(t + 1, 6), "5,000,250");
}

TEST_F(ReportDaoTest, BalanceSheetOfEmptyLedgerKeepsColumnsOnly)
{
    ReportGrid g;
    EXPECT_FALSE(ReportDao::FillBalanceSheet(&g));
    EXPECT_EQ(g.ColumnCount(), 8);
    EXPECT_EQ(g.RowCount(), 0);
}

TEST_F(ReportDaoTest, StatementWithoutExpensesKeepsIncomeHalfAndNoTotals)
{
    Categories();
    Tx("2024-03-01", 31, Income, 0, 100);
    Tx("2024-03-02", 31, Income, 0, 200);
    Tx("2024-03-03", 31, Income, 0, 300);
    ReportGrid g;
    EXPECT_FALSE(ReportDao::FillIncomeExpenseDetail(2024, 3, 1, 2024, 3, 31, &g));
    EXPECT_EQ(g.Cell(0, 0), "급여");
    EXPECT_EQ(g.Cell(3, 2), "급여 합계");
    EXPECT_EQ(g.Cell(3, 3), "600");
    for (const ReportRow& r : g.rows)
        EXPECT_FALSE(r.cells.contains("수입 합계"));
}

TEST_F(ReportDaoTest, StatementTotalsRowFollowsTheLongerHalf)
{
    Categories();
    for (int i = 1; i <= 19; ++i)
        Tx(u"2024-03-%1"_s.arg(i, 2, 10, QChar('0')), 31, Income, 0, 10);
    Tx("2024-03-05", 11, Expense, 2, 1000, "점심");
    Tx("2024-03-06", 11, Expense, 2, 500);
    Tx("2024-03-07", 21, Expense, 2, 250);

    ReportGrid g;
    ASSERT_TRUE(ReportDao::FillIncomeExpenseDetail(2024, 3, 1, 2024, 3, 31, &g));
    // 19 income rows + subtotal = 20 rows, then one empty row: totals on row 21.
    EXPECT_EQ(g.Cell(19, 2), "급여 합계");
    EXPECT_EQ(g.Cell(21, 0), "수입 합계");
    EXPECT_EQ(g.Cell(21, 3), "190");
    EXPECT_EQ(g.Cell(21, 4), "지출 합계");
    EXPECT_EQ(g.Cell(21, 7), "1,750");
    EXPECT_EQ(g.CellColor(21, 5), ReportDao::kTotalsColor);
    // Expense half: 식비 with the memo, its subtotal, 교통 and its subtotal.
    EXPECT_EQ(Row(g, 0).mid(4, 4), QStringList({"식비", "2024-03-05", "식당(점심)", "1,000"}));
    EXPECT_EQ(Row(g, 1).mid(4, 4), QStringList({"", "2024-03-06", "식당", "500"}));
    EXPECT_EQ(Row(g, 2).mid(6, 2), QStringList({"식비 합계", "1,500"}));
    EXPECT_EQ(Row(g, 3).mid(4, 4), QStringList({"교통", "2024-03-07", "버스", "250"}));
    EXPECT_EQ(Row(g, 4).mid(6, 2), QStringList({"교통 합계", "250"}));

    ASSERT_TRUE(ReportDao::FillPropertyDetail(2024, 3, 1, 2024, 3, 31, &g));
    EXPECT_EQ(g.Cell(0, 4), "단순 지출");
    EXPECT_EQ(g.Cell(3, 6), "단순 지출 합계");
}

TEST_F(ReportDaoTest, SummaryStatementsPutUncategorisedFirstAndShowShares)
{
    Categories();
    Tx("2024-03-05", 11, Expense, 2, 30000, "점심");
    Tx("2024-03-06", 12, Expense, 7, 10000);
    Tx("2024-03-07", 0, Expense, 2, 10000); // no category

    ReportGrid g;
    ASSERT_TRUE(ReportDao::FillItemSums(2024, 3, 1, 2024, 3, 31, &g));
    ASSERT_EQ(g.ColumnCount(), 9);
    EXPECT_EQ(g.columns[5].header, "");
    EXPECT_EQ(Row(g, 0).mid(4, 5), QStringList({"(항목 없음)", "", "", "10,000", "20.0%"}));
    EXPECT_EQ(Row(g, 1).mid(4, 5), QStringList({"", "", "(항목 없음) 합계", "10,000", "20.0%"}));
    EXPECT_EQ(Row(g, 2).mid(4, 5), QStringList({"식비", "", "식당", "30,000", "60.0%"})); // no memo
    EXPECT_EQ(Row(g, 3).mid(4, 5), QStringList({"", "", "장보기", "10,000", "20.0%"}));
    EXPECT_EQ(Row(g, 4).mid(4, 5), QStringList({"", "", "식비 합계", "40,000", "80.0%"}));
    const int t = 5; // income half empty: nextRow 0, totals after the expense rows + 1
    EXPECT_EQ(g.Cell(t + 1, 7), "50,000");
    EXPECT_EQ(g.Cell(t + 1, 8), ""); // no share on the totals row

    ASSERT_TRUE(ReportDao::FillPropertyItemSums(2024, 3, 1, 2024, 3, 31, &g));
    EXPECT_EQ(Row(g, 0).mid(4, 4), QStringList({"단순 지출", "(항목 없음)", "", "10,000"}));
    EXPECT_EQ(Row(g, 1).mid(4, 4), QStringList({"", "식비", "식당", "30,000"}));
    EXPECT_EQ(Row(g, 2).mid(6, 2), QStringList({"단순 지출 합계", "40,000"}));
    EXPECT_EQ(Row(g, 3).mid(4, 4), QStringList({"고정 지출", "식비", "장보기", "10,000"}));
}

// Transactions without a category (none, NULL, a deleted category, a low
// category whose high one is gone) are shown under one "(항목 없음)" row, so
// that every total equals the period's total of the type as sqlite3 sums it
// (the transaction list's total for the same period and filter).
TEST_F(ReportDaoTest, TotalsIncludeRowsWithoutACategory)
{
    Categories();
    Low(61, 99, KindExpense, "고아", 1); // its high category does not exist
    Tx("2024-03-02", 11, Expense, 2, 30000, "점심");
    Tx("2024-03-03", 21, Expense, 7, 1250);
    Tx("2024-03-04", -1, Expense, 2, 18000, "할부");
    Tx("2024-03-05", 999, Expense, 3, 7000.5, "지운 항목");
    Tx("2024-03-06", 61, Expense, 2, 400);
    Exec("insert into t_transfer (t_date, t_low, t_memo, t_from, t_to, t_money, t_type, t_ttype) "
         "values ('2024-03-07', NULL, '가져온 행', 1, 2, 150000, 1, 2)");
    Tx("2024-03-08", 31, Income, 0, 3000000);
    Tx("2024-03-09", -1, Income, 0, 20000, "용돈");
    Tx("2024-04-01", -1, Expense, 2, 5000); // after the period
    const QString file = m_dir.file("reports.db");
    const auto sqlite = [&](const QString& where) {
        return sorami::ParseDouble(SqliteAnswer(
            file, "select sum(t_money) from t_transfer where t_date>='2024-03-01' and t_date<='2024-03-31' and " +
                      where));
    };
    const double expenses = sqlite("t_type=1");
    const double income = sqlite("t_type=0");
    const double noItem = sqlite("t_type=1 and t_low not in (select lowkey from itemview) or "
                                 "t_type=1 and t_low is null");
    ASSERT_EQ(noItem, 18000 + 7000.5 + 400 + 150000);

    const struct {
        int type;
        bool byLow;
        double noItemSum;
        double total;
    } totals[] = {
        {Expense, false, noItem, expenses},
        {Expense, true, noItem, expenses},
        {Income, false, 20000, income},
    };
    for (const auto& c : totals) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " byLow " << c.byLow);
        ReportGrid g;
        ASSERT_TRUE(ReportDao::FillItemTotals(2024, 3, 1, 2024, 3, 31, c.type, c.byLow, &g));
        const int amount = c.byLow ? 2 : 1;
        ASSERT_GE(g.RowCount(), 2);
        const int last = g.RowCount() - 1;
        EXPECT_EQ(Row(g, last - 1)[0], "(항목 없음)");
        EXPECT_EQ(g.rows[size_t(last - 1)].data, ReportDao::kNoItemData);
        EXPECT_EQ(sorami::ParseDouble(g.Cell(last - 1, amount)), c.noItemSum);
        EXPECT_EQ(Row(g, last)[0], "합계");
        EXPECT_EQ(sorami::ParseDouble(g.Cell(last, amount)), c.total);
    }

    for (const auto& st : kStatements) {
        SCOPED_TRACE(st.name);
        ReportGrid g;
        ASSERT_TRUE(st.fill(2024, 3, 1, 2024, 3, 31, &g));
        int totalsRow = -1;
        for (int r = 0; r < g.RowCount(); ++r)
            if (g.Cell(r, 0) == "수입 합계")
                totalsRow = r;
        ASSERT_GE(totalsRow, 0);
        EXPECT_EQ(sorami::ParseDouble(g.Cell(totalsRow, 3)), income);
        EXPECT_EQ(sorami::ParseDouble(g.Cell(totalsRow, 7)), expenses);
        QStringList shown;
        for (int r = 0; r < g.RowCount(); ++r)
            shown << g.Cell(r, 0) << g.Cell(r, 2) << g.Cell(r, 4) << g.Cell(r, 5) << g.Cell(r, 6);
        EXPECT_TRUE(shown.contains("(항목 없음)")) << shown.join('|').toStdString();
    }
    // By high category the rows without one are one group with its subtotal.
    ReportGrid g;
    ASSERT_TRUE(ReportDao::FillIncomeExpenseDetail(2024, 3, 1, 2024, 3, 31, &g));
    bool subtotal = false;
    for (int r = 0; r < g.RowCount(); ++r)
        if (g.Cell(r, 6) == "(항목 없음) 합계") {
            subtotal = true;
            EXPECT_EQ(sorami::ParseDouble(g.Cell(r, 7)), noItem);
        }
    EXPECT_TRUE(subtotal);
    EXPECT_EQ(Row(g, 0).mid(4, 4), QStringList({"식비", "2024-03-02", "식당(점심)", "30,000"}));
}

// One rule says which transactions are uncategorised: those whose low
// category is not a low category directly under a top-level high category of
// the transaction's own kind (none, NULL, deleted, orphaned, of the other
// kind, under a low category, a high category itself, a high category of no
// kind, a type that is none). Each case below is marked by hand. The list's
// uncategorised filter lists exactly the marked rows; every report sums the
// marked rows of its type under "(항목 없음)" and counts each row once, on
// the side of its own type (sqlite3 sums the marked keys and the types).
TEST_F(ReportDaoTest, UncategorisedIsOneRuleForTheListAndEveryReport)
{
    Categories();
    High(40, KindTransfer, "이체", 1);
    Low(41, 40, KindTransfer, "저축", 1);
    Low(61, 99, KindExpense, "고아", 1);        // its high category does not exist
    Low(71, 12, KindExpense, "장보기 아래", 1);  // under a low category
    Exec("insert into t_item (it_key, it_highkey, it_isincome, it_order, it_name) values (80, -1, NULL, 9, '종류 없음')");
    Low(81, 80, KindExpense, "종류 없는 소분류", 1);
    const struct {
        const char* name;
        int type;
        QVariant low; // null: NULL
        double money;
        bool uncategorised;
    } cases[] = {
        {"지출 식당", Expense, 11, 30000, false},
        {"지출 버스", Expense, 21, 1250, false},
        {"지출 -1", Expense, -1, 18000, true},
        {"지출 NULL", Expense, QVariant(), 150000, true},
        {"지출 지운 항목", Expense, 999, 7000.5, true},
        {"지출 고아", Expense, 61, 400, true},
        {"지출 수입 항목", Expense, 31, 6500, true},
        {"지출 이체 항목", Expense, 41, 90, true},
        {"지출 소분류 아래", Expense, 71, 30, true},
        {"지출 대분류 자체", Expense, 10, 7, true},
        {"지출 종류 없는 대분류", Expense, 81, 3, true},
        {"수입 월급", Income, 31, 3000000, false},
        {"수입 지출 항목", Income, 11, 700, true},
        {"수입 -1", Income, -1, 20000, true},
        {"이체 저축", Transfer, 41, 500000, false},
        {"이체 지출 항목", Transfer, 11, 60000, true},
        {"이체 -1", Transfer, -1, 10000, true},
        {"유형 5", 5, 11, 5, true},
    };
    QStringList marked[6]; // by type; [5] every type
    QStringList all;
    int day = 1;
    for (const auto& c : cases) {
        Exec("insert into t_transfer (t_date, t_low, t_memo, t_from, t_to, t_money, t_type, t_ttype) "
             "values (?,?,?,1,2,?,?,2)",
             {u"2024-03-%1"_s.arg(day++, 2, 10, QChar('0')), c.low.isNull() ? SqlValue(nullptr) : SqlValue(c.low.toInt()),
              QString::fromUtf8(c.name), c.money, c.type});
        const QString key = QString::number(GetDB()->Connection().lastRowId());
        if (c.uncategorised) {
            marked[c.type < 3 ? c.type : 4] << key;
            all << key;
        }
    }
    Tx("2025-04-01", -1, Expense, 2, 5000); // after the period and the year
    const QString file = m_dir.file("reports.db");
    const auto sqlite = [&](const QString& where) {
        return sorami::FormatMoney(sorami::ParseDouble(SqliteAnswer(
                                       file, "select sum(t_money) from t_transfer where t_date>='2024-03-01' and "
                                             "t_date<='2024-03-31' and " + where)))
            .toStdString();
    };
    const auto listed = [](int type) {
        std::vector<TransListRow> rows;
        EXPECT_TRUE(TransferDao::LoadTransferList(2024, 3, 1, 2024, 3, 31, 10, QString(), type, rows));
        QStringList keys;
        for (const TransListRow& r : rows)
            keys << QString::number(r.key);
        return keys.join(',').toStdString();
    };
    EXPECT_EQ(listed(-1), all.join(',').toStdString());

    // The "(항목 없음)" row's amount in a report, "missing" when it has none.
    const auto noItemRow = [](const ReportGrid& g, int amountColumn) {
        for (int r = 0; r < g.RowCount(); ++r)
            if (g.rows[size_t(r)].data == ReportDao::kNoItemData)
                return g.Cell(r, amountColumn).toStdString();
        return std::string("missing");
    };
    for (const int type : {Income, Expense, Transfer}) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        EXPECT_EQ(listed(type), marked[type].join(',').toStdString());
        const std::string noItem = sqlite("t_key in (" + marked[type].join(',') + ")");
        const std::string whole = sqlite(u"t_type=%1"_s.arg(type));
        for (const bool byLow : {false, true}) {
            ReportGrid g;
            ASSERT_TRUE(ReportDao::FillItemTotals(2024, 3, 1, 2024, 3, 31, type, byLow, &g));
            const int amount = byLow ? 2 : 1;
            EXPECT_EQ(noItemRow(g, amount), noItem) << "by low " << byLow;
            EXPECT_EQ(g.Cell(g.RowCount() - 1, amount).toStdString(), whole) << "by low " << byLow;
            ReportGrid year;
            ASSERT_TRUE(ReportDao::FillYearItemReport(2024, type, !byLow, &year));
            EXPECT_EQ(noItemRow(year, byLow ? 14 : 13), noItem) << "year, by low " << byLow;
        }
    }

    const std::string income = sqlite("t_type=0"), expenses = sqlite("t_type=1");
    const std::string noIncome = sqlite("t_key in (" + marked[Income].join(',') + ")");
    const std::string noExpense = sqlite("t_key in (" + marked[Expense].join(',') + ")");
    for (const auto& st : kStatements) {
        SCOPED_TRACE(st.name);
        ReportGrid g;
        ASSERT_TRUE(st.fill(2024, 3, 1, 2024, 3, 31, &g));
        std::string incomeTotal = "missing", expenseTotal = "missing";
        // The lines of each half (subtotal rows left out) listed as
        // "(항목 없음)" by their group, their high category or their name.
        double noIncomeLines = 0, noExpenseLines = 0;
        int incomeLines = 0;
        QString incomeGroup, expenseGroup;
        for (int r = 0; r < g.RowCount(); ++r) {
            if (g.Cell(r, 0) == "수입 합계") {
                incomeTotal = g.Cell(r, 3).toStdString();
                expenseTotal = g.Cell(r, 7).toStdString();
                break;
            }
            if (!g.Cell(r, 0).isEmpty())
                incomeGroup = g.Cell(r, 0);
            if (!g.Cell(r, 4).isEmpty())
                expenseGroup = g.Cell(r, 4);
            if (!g.Cell(r, 3).isEmpty() && !g.CellColor(r, 2)) {
                ++incomeLines;
                if ((incomeGroup + g.Cell(r, 2)).contains("(항목 없음)"))
                    noIncomeLines += sorami::ParseDouble(g.Cell(r, 3));
            }
            if (!g.Cell(r, 7).isEmpty() && !g.CellColor(r, 6)
                && (expenseGroup + g.Cell(r, 5) + g.Cell(r, 6)).contains("(항목 없음)"))
                noExpenseLines += sorami::ParseDouble(g.Cell(r, 7));
        }
        const std::string noIncomeShown = sorami::FormatMoney(noIncomeLines).toStdString();
        const std::string noExpenseShown = sorami::FormatMoney(noExpenseLines).toStdString();
        EXPECT_EQ(incomeTotal, income);
        EXPECT_EQ(expenseTotal, expenses);
        EXPECT_EQ(noIncomeShown, noIncome);
        EXPECT_EQ(noExpenseShown, noExpense);
        EXPECT_EQ(incomeLines, 3); // the income rows, each once
    }
}

// The reports hand their amounts and days to the list as values: each cell
// of an amount column holds its amount (shown as FormatMoney shows it) or a
// share's text, the statements' date columns hold the days; the totals are
// what sqlite3 sums, and the year table's row totals add up its months.
TEST_F(ReportDaoTest, ReportsHandAmountsAndDaysAsValues)
{
    Categories();
    Tx("2024-03-02", 11, Expense, 2, 9000, "점심");
    Tx("2024-03-10", 12, Expense, 3, 10000.5);
    Tx("2024-03-31", 21, Expense, 2, 1250);
    Tx("2024-02-29", 21, Expense, 8, 100000);
    Tx("2024-03-05", 31, Income, 0, 2500000);
    Tx("2024-03-20", 999, Expense, 2, 700, "지운 항목");
    const QString file = m_dir.file("reports.db");
    const auto sqlite = [&](const char* where) {
        return SqliteAnswer(file, u"select total(t_money) from t_transfer where t_date>='2024-02-01' "
                                                 "and t_date<='2024-03-31' and "_s + QLatin1StringView(where))
            .toDouble();
    };
    const double income = sqlite("t_type=0");
    const double expenses = sqlite("t_type=1");
    ASSERT_EQ(expenses, 9000 + 10000.5 + 1250 + 100000 + 700);

    using Fill = std::function<bool(ReportGrid*)>;
    const struct {
        const char* name;
        Fill fill;
        QList<int> dateColumns;
        bool statement;
    } reports[] = {
        {"항목합계", [](ReportGrid* g) { return ReportDao::FillItemTotals(2024, 2, 1, 2024, 3, 31, Expense, true, g); }, {}, false},
        {"연간", [](ReportGrid* g) { return ReportDao::FillYearItemReport(2024, Expense, true, g); }, {}, false},
        {"속성", [](ReportGrid* g) { return ReportDao::FillPropertyReport(2024, g); }, {}, false},
        {"대분류/거래", [](ReportGrid* g) { return ReportDao::FillIncomeExpenseDetail(2024, 2, 1, 2024, 3, 31, g); }, {1, 5}, true},
        {"지출속성/거래", [](ReportGrid* g) { return ReportDao::FillPropertyDetail(2024, 2, 1, 2024, 3, 31, g); }, {1, 5}, true},
        {"대분류/요약", [](ReportGrid* g) { return ReportDao::FillItemSums(2024, 2, 1, 2024, 3, 31, g); }, {1}, true},
        {"지출속성/요약", [](ReportGrid* g) { return ReportDao::FillPropertyItemSums(2024, 2, 1, 2024, 3, 31, g); }, {1}, true},
    };
    const QStringList storedDays = {"2024-03-02", "2024-03-10", "2024-03-31", "2024-02-29", "2024-03-05", "2024-03-20"};
    for (const auto& report : reports) {
        SCOPED_TRACE(report.name);
        ReportGrid g;
        ASSERT_TRUE(report.fill(&g));
        int amounts = 0, days = 0;
        for (int c = 0; c < g.ColumnCount(); ++c) {
            const CellKind kind = g.columns[c].kind;
            EXPECT_EQ(kind == CellKind::Date, report.dateColumns.contains(c)) << c;
            for (int r = 0; r < g.RowCount(); ++r) {
                const ListCells& cells = g.rows[size_t(r)].cells;
                const QString shown = g.Cell(r, c);
                if (shown.isEmpty() || kind == CellKind::Text)
                    continue;
                if (kind == CellKind::Date) {
                    ASSERT_EQ(cells.kind(c), CellKind::Date) << r << "," << c << " " << shown.toStdString();
                    EXPECT_TRUE(storedDays.contains(shown)) << shown.toStdString();
                    EXPECT_EQ(QDate::fromJulianDay(qint64(cells.number(c))).toString(Qt::ISODate), shown);
                    ++days;
                } else if (cells.kind(c) == CellKind::Percent) {
                    // A share is a value too, shown with one decimal and "%".
                    EXPECT_TRUE(shown.endsWith(u'%')) << r << "," << c << " " << shown.toStdString();
                    EXPECT_EQ(shown, sorami::FormatString(u"%02.1f"_s, cells.number(c)) + u'%');
                } else {
                    EXPECT_EQ(cells.kind(c), CellKind::Money) << r << "," << c << " " << shown.toStdString();
                    EXPECT_EQ(shown, sorami::FormatMoney(g.Number(r, c)));
                    ++amounts;
                }
            }
        }
        EXPECT_GT(amounts, 0);
        EXPECT_EQ(days > 0, !report.dateColumns.isEmpty());
        if (report.statement) {
            int totalsRow = -1;
            for (int r = 0; r < g.RowCount(); ++r)
                if (g.Cell(r, 0) == "수입 합계")
                    totalsRow = r;
            ASSERT_GE(totalsRow, 0);
            EXPECT_EQ(g.Number(totalsRow, 3), income);
            EXPECT_EQ(g.Number(totalsRow, 7), expenses);
        }
    }
    // The year table: each category's total is the sum of its months; the
    // sums row's months add up to the year's expenses.
    ReportGrid year;
    ASSERT_TRUE(ReportDao::FillYearItemReport(2024, Expense, true, &year));
    const int totalColumn = year.ColumnCount() - 1;
    for (int r = 0; r < year.RowCount(); ++r) {
        double months = 0;
        for (int c = totalColumn - 12; c < totalColumn; ++c)
            months += year.Number(r, c);
        if (year.rows[size_t(r)].data == -1)
            EXPECT_EQ(months, expenses);
        else
            EXPECT_EQ(year.Number(r, totalColumn), months) << r;
    }
}

// The period sums by high and by low category list what sqlite3 selects
// and sums, in its order, on generated ledgers: categories whose orders tie
// or are NULL, amounts with cents; and, in the second ledger, rows
// uncategorised in every way (ItemFiling), summed in the last row.
TEST_F(ReportDaoTest, ItemTotalsListWhatSqliteSumsInItsOrder)
{
    Categories();
    High(40, KindExpense, "생활", 1); // the order of 식비
    Low(41, 40, KindExpense, "세제", 2);
    Low(42, 40, KindExpense, "휴지", 2); // ties with 세제
    Exec("insert into t_item (it_key, it_highkey, it_isincome, it_order, it_name) values (50, -1, 0, NULL, '기타')");
    Exec("insert into t_item (it_key, it_highkey, it_isincome, it_order, it_name) values (51, 50, 0, NULL, '잡비')");
    High(70, KindIncome, "이자", 1); // the order of 급여
    Low(71, 70, KindIncome, "예금이자", 1);
    Low(61, 99, KindExpense, "고아", 1);
    Low(72, 12, KindExpense, "장보기 아래", 1);
    High(80, KindTransfer, "이체", 1);
    Low(81, 80, KindTransfer, "저축", 1);
    const QString file = m_dir.file("reports.db");
    // The filed categories of a kind, as sqlite3 reads the rule.
    const QString filed = u"(select * from itemview where income=%1 and highkey in "
                          u"(select it_key from t_item where it_highkey=-1))"_s;
    for (const bool awkward : {false, true}) {
        SCOPED_TRACE(awkward ? "uncategorised rows" : "filed rows only");
        Exec("delete from t_transfer");
        QRandomGenerator rng(awkward ? 4242 : 2424);
        // The low categories of each type's kind, and the others.
        const QList<QVariantList> lowsOfType = {{31, 71}, {11, 12, 21, 41, 42, 51}, {81}};
        const QVariantList otherLows = {-1, QVariant(), 999, 61, 72, 10};
        DbTransaction batch;
        for (int i = 0; i < 600; ++i) {
            const int type = rng.bounded(3);
            // Awkward: of any kind, or uncategorised in another way.
            const QVariantList& lows = lowsOfType[awkward ? rng.bounded(3) : type];
            QVariant low = lows[rng.bounded(lows.size())];
            if (awkward && rng.bounded(4) == 0)
                low = otherLows[rng.bounded(otherLows.size())];
            const double money = rng.bounded(1, 900000) + rng.bounded(100) / 100.0;
            Exec("insert into t_transfer (t_date, t_low, t_memo, t_from, t_to, t_money, t_type, t_ttype) "
                 "values (?,?,'',1,2,?,?,2)",
                 {QDate(2024, 1, 1).addDays(rng.bounded(120)).toString(Qt::ISODate),
                  low.isNull() ? SqlValue(nullptr) : SqlValue(low.toInt()), money, type});
        }
        for (const int low : {11, 31, 81}) // rows without a date are in no period
            Exec("insert into t_transfer (t_date, t_low, t_memo, t_from, t_to, t_money, t_type, t_ttype) "
                 "values (NULL,?,'날짜 없음',1,2,700,?,2)",
                 {low, low == 11 ? Expense : low == 31 ? Income : Transfer});
        batch.commit();
        // A period inside the ledger's dates is read through the date index;
        // one spanning them all straight through the table.
        for (const auto& [from, to] : {std::pair{QDate(2024, 1, 10), QDate(2024, 3, 31)},
                                       std::pair{QDate(2023, 12, 1), QDate(2024, 12, 31)}})
        for (const int type : {Income, Expense, Transfer}) {
            for (const bool byLow : {false, true}) {
                SCOPED_TRACE(testing::Message() << "type " << type << " by low " << byLow << " from "
                                                << from.toString(Qt::ISODate).toStdString());
                const QString range = u"t_date>='%1' and t_date<='%2' and t_type=%3"_s
                                          .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate))
                                          .arg(type);
                const QString kind = QString::number(type == Income ? KindIncome : type == Expense ? KindExpense : KindTransfer);
                const QString sql = byLow
                    ? "select highname, lowname, sum(t_money) from t_transfer join " + filed.arg(kind) +
                          " on t_low = lowkey where " + range + " group by t_low order by highorder, loworder, t_low"
                    : "select highname, sum(t_money) from t_transfer join " + filed.arg(kind) +
                          " on t_low = lowkey where " + range + " group by highkey order by highorder, highkey";
                QStringList expected;
                double total = 0;
                for (const QString& line : SqliteAnswer(file, sql).split('\n', Qt::SkipEmptyParts)) {
                    QStringList cells = line.split('|');
                    const double sum = sorami::ParseDouble(cells.takeLast());
                    total += sum;
                    expected << (cells << sorami::FormatMoney(sum)).join('|');
                }
                const QString noItem = SqliteAnswer(file, "select sum(t_money) from t_transfer where " + range +
                                                              " and t_low not in (select lowkey from " +
                                                              filed.arg(kind) + ") or " + range + " and t_low is null");
                if (!noItem.isEmpty()) {
                    expected << (QStringList{"(항목 없음)"} + QStringList(byLow ? 1 : 0, QString())
                                 << sorami::FormatMoney(sorami::ParseDouble(noItem)))
                                    .join('|');
                    total += sorami::ParseDouble(noItem);
                }
                EXPECT_EQ(awkward, !noItem.isEmpty());
                expected << (QStringList{"합계"} + QStringList(byLow ? 1 : 0, QString()) << sorami::FormatMoney(total))
                                .join('|');

                ReportGrid g;
                ASSERT_TRUE(ReportDao::FillItemTotals(from.year(), from.month(), from.day(), to.year(), to.month(),
                                                      to.day(), type, byLow, &g));
                QStringList shown;
                QString high;
                for (int r = 0; r < g.RowCount(); ++r) {
                    QStringList cells = Row(g, r);
                    if (byLow && r + 1 < g.RowCount() && g.rows[size_t(r)].data >= 0) {
                        if (!cells[0].isEmpty())
                            high = cells[0];
                        cells[0] = high; // the high name stands on a run's first row only
                    }
                    shown << cells.join('|');
                }
                EXPECT_EQ(shown.join('\n').toStdString(), expected.join('\n').toStdString());
            }
        }
    }
}

// The four statements list what their SQL (as sqlite3 runs it) selects, in
// its order, on a ledger with the awkward cases: two high categories of one
// order (their rows interleave by date), a category without an order, a low
// category whose high one is gone, rows without a category or with NULL,
// dates with a time or a day the month lacks, equal dates, NULL memos and
// properties. Rows that tie in the SQL order come in the order of entry.
TEST_F(ReportDaoTest, StatementsListWhatTheirSqlSelectsInItsOrder)
{
    Categories();
    High(40, KindExpense, "생활", 1); // the order of 식비
    Low(41, 40, KindExpense, "세제", 1);
    Exec("insert into t_item (it_key, it_highkey, it_isincome, it_order, it_name) values (50, -1, 0, NULL, '기타')");
    Exec("insert into t_item (it_key, it_highkey, it_isincome, it_order, it_name) values (51, 50, 0, NULL, '잡비')");
    Low(61, 99, KindExpense, "고아", 1); // its high category does not exist
    High(70, KindIncome, "이자", 0);
    Low(71, 70, KindIncome, "예금이자", 1);

    QRandomGenerator rng(7031);
    const QVariantList lows = {11, 12, 21, 41, 51, 61, 71, 31, 0, QVariant()};
    const QVariantList properties = {2, 3, 7, QVariant()};
    const QStringList memos = {"", "메모", "점심 값"};
    DbTransaction batch;
    for (int i = 0; i < 400; ++i) {
        QString date = QDate(2024, 1, 1).addDays(rng.bounded(40)).toString(Qt::ISODate);
        if (i % 37 == 0)
            date += " 12:00:00";
        if (i % 53 == 0)
            date = "2024-01-33"; // no such day (sorts as stored, shows as SQLite reads it)
        if (i % 71 == 0) // texts SQLite orders by their stored bytes
            date = i % 2 ? "2024-01-1가" : "2024-01-1é";
        const QVariant low = lows[rng.bounded(lows.size())];
        const QVariant property = properties[rng.bounded(properties.size())];
        const QVariant memo = i % 11 == 0 ? QVariant() : QVariant(memos[rng.bounded(memos.size())]);
        const double money = rng.bounded(1, 90000) + (rng.bounded(3) == 0 ? 0.5 : 0);
        const int type = rng.bounded(3);
        const auto value = [](const QVariant& v) -> SqlValue {
            if (v.isNull())
                return nullptr;
            return v.typeId() == QMetaType::Int ? SqlValue(v.toInt()) : SqlValue(v.toString());
        };
        Exec("insert into t_transfer (t_date, t_low, t_memo, t_from, t_to, t_money, t_type, t_ttype) "
             "values (?,?,?,1,2,?,?,?)",
             {date, value(low), value(memo), money, type, value(property)});
    }
    for (const int low : {11, 71}) // rows without a date are in no period
        Exec("insert into t_transfer (t_date, t_low, t_memo, t_from, t_to, t_money, t_type, t_ttype) "
             "values (NULL,?,'날짜 없음',1,2,700,1,2)",
             {low});
    batch.commit();
    const QString file = m_dir.file("reports.db");
    // A period inside the ledger's dates is read through the date index; one
    // spanning them all straight through the table and sorted in memory.
    for (const auto& [from, to] : {std::pair{QDate(2024, 1, 5), QDate(2024, 2, 3)},
                                   std::pair{QDate(2023, 12, 1), QDate(2024, 3, 1)}}) {
        SCOPED_TRACE(from.toString(Qt::ISODate).toStdString());
        const QString range = u"t_date>='%1' and t_date<='%2'"_s
                                  .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
        const auto fill = [&](auto report, ReportGrid* g) {
            return report(from.year(), from.month(), from.day(), to.year(), to.month(), to.day(), g);
        };

        // Listed lines (subtotal rows left out) of one half: the group name in
        // force, the date (or the high name of the property sums), the name and
        // the amount, as sqlite3 would print them.
        const auto listed = [](const ReportGrid& g, int first, bool withDate) {
            QStringList lines;
            QString group;
            for (int r = 0; r < g.RowCount(); ++r) {
                const QString name = g.Cell(r, first + 2);
                if (g.Cell(r, first + 3).isEmpty())
                    break;
                if (g.CellColor(r, first + 2)) {
                    group.clear(); // a subtotal: a group (perhaps without a name) begins
                    continue;
                }
                if (!g.Cell(r, first).isEmpty())
                    group = g.Cell(r, first);
                const double money = sorami::ParseDouble(g.Cell(r, first + 3));
                lines << QStringList{group, withDate ? g.Cell(r, first + 1) : QString(), name,
                                     QString::number(money, 'f', 1)}
                             .join('|');
            }
            return lines.join('\n').toStdString();
        };
        const auto property = [](const QString& line) {
            QStringList cells = line.split('|');
            cells[0] = GetPropertyName(cells[0].toInt());
            return cells.join('|');
        };
        const auto answer = [&](const QString& sql, bool byProperty) {
            QStringList lines = SqliteAnswer(file, sql).split('\n', Qt::SkipEmptyParts);
            if (byProperty)
                std::transform(lines.begin(), lines.end(), lines.begin(), property);
            return lines.join('\n').toStdString();
        };
        // Income rows in the income half and expense rows in the expense
        // half; those whose category is none of a top-level category of
        // their kind are listed as "(항목 없음)", after every category.
        const QString named = u"coalesce(lowname,'(항목 없음)') || case when coalesce(t_memo,'')='' then '' "
                              u"else '('||t_memo||')' end"_s;
        const QString detail = u"select %1, date(t_date), "_s + named + u", printf('%.1f', t_money) from t_transfer "
                               u"left outer join (select * from itemview where income=%2 and highkey in (select "
                               u"it_key from t_item where it_highkey=-1)) as iv on t_transfer.t_low = iv.lowkey "
                               u"where t_type=%4 and "_s +
                               range + " order by %3, t_date, t_key";
        const QString high = u"coalesce(highname,'(항목 없음)')"_s;
        const QString highOrder = u"lowkey is null, highorder"_s;
        // Summed, all of them are one row (per property), first.
        const QString sums = u"select %1, %2, coalesce(lowname,''), printf('%.1f', tt_money) from (select t_ttype, "
                             u"case when exists (select 1 from itemview where lowkey = t_low and income=0 and "
                             u"highkey in (select it_key from t_item where it_highkey=-1)) then t_low end as lk, "
                             u"sum(t_money) as tt_money from t_transfer where t_type=1 and "_s +
                             range + " group by %3) as t1 left outer join itemview on t1.lk = itemview.lowkey "
                                     "order by %4";

        ReportGrid g;
        ASSERT_TRUE(fill(ReportDao::FillIncomeExpenseDetail, &g));
        const std::string income = answer(detail.arg(high, "1", highOrder, "0"), false);
        ASSERT_GT(std::count(income.begin(), income.end(), '\n'), 20);
        ASSERT_NE(income.find("(항목 없음)|"), std::string::npos);
        EXPECT_EQ(listed(g, 0, true), income);
        const std::string expenses = answer(detail.arg(high, "0", highOrder, "1"), false);
        ASSERT_GT(std::count(expenses.begin(), expenses.end(), '\n'), 100);
        ASSERT_NE(expenses.find("(항목 없음)|"), std::string::npos);
        EXPECT_EQ(listed(g, 4, true), expenses);
        EXPECT_NE(expenses.find("|2024-02-02|"), std::string::npos) << "a day past January shows as SQLite reads it";

        ASSERT_TRUE(fill(ReportDao::FillPropertyDetail, &g));
        EXPECT_EQ(listed(g, 0, true), income);
        EXPECT_EQ(listed(g, 4, true), answer(detail.arg("coalesce(t_ttype,0)", "0", "t_ttype", "1"), true));

        ASSERT_TRUE(fill(ReportDao::FillItemSums, &g));
        EXPECT_EQ(listed(g, 0, true), income);
        const std::string itemSums =
            answer(sums.arg(high, "''", "lk", "highorder, loworder, t1.lk"), false);
        ASSERT_GT(std::count(itemSums.begin(), itemSums.end(), '\n'), 4);
        EXPECT_EQ(listed(g, 4, false), itemSums);

        ASSERT_TRUE(fill(ReportDao::FillPropertyItemSums, &g));
        EXPECT_EQ(listed(g, 4, true),
                  answer(sums.arg("coalesce(t_ttype,0)", high, "t_ttype, lk", "t_ttype, highorder, loworder, t1.lk"),
                         true));
    }
}

TEST_F(ReportDaoTest, PercentFormatting)
{
    ReportGrid g;
    g.AddColumn("a", true, 10);
    g.AddColumn("%", true, 10);
    // The amounts are values, as the reports write them.
    for (const double v : {12.345, 5.0, -2.5, double(NAN), 999.0}) {
        const int row = g.AddRow();
        if (!std::isnan(v))
            g.SetMoney(row, 0, v);
    }
    ReportDao::SetPercentCell(&g, 0, 100);
    EXPECT_EQ(g.Cell(0, 1), "12.3%");
    EXPECT_EQ(g.Cell(1, 1), "5.0%");
    EXPECT_EQ(g.Cell(2, 1), "-2.5%");
    EXPECT_EQ(g.rows[1].cells.kind(1), CellKind::Percent); // a value: it sorts and sums as one
    EXPECT_EQ(g.Number(1, 1), 5.0);
    EXPECT_EQ(g.Cell(3, 1), "");
    EXPECT_EQ(g.Cell(4, 1), ""); // the last row is the caller's totals row

    ReportGrid z = g;
    ReportDao::SetPercentCell(&z, 0, 0);
    EXPECT_EQ(z.Cell(0, 1), "12.3%"); // unchanged
}

TEST_F(ReportDaoTest, FailingQueryTakesTheDatabaseErrorPath)
{
    Categories();
    Exec("drop view itemview");
    ScriptedMessageBox boxes;
    ReportGrid g;
    EXPECT_FALSE(ReportDao::FillItemTotals(2024, 1, 1, 2024, 12, 31, Expense, true, &g));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith("DB처리중 에러발생!")) << boxes.lastText().toStdString();
    EXPECT_EQ(boxes.shown()[0].caption, "소라미2");
    EXPECT_EQ(g.ColumnCount(), 3);
}

// A year table whose categories cannot be read takes the error path and
// files nothing under "(항목 없음)": which rows have no category is unknown.
TEST_F(ReportDaoTest, YearTableWithoutItsCategoriesClaimsNoRowIsWithoutOne)
{
    Categories();
    Tx("2024-03-02", 11, Expense, 2, 30000);
    Tx("2024-03-04", -1, Expense, 2, 18000);
    Exec("drop view itemview");
    for (const bool byHigh : {true, false}) {
        SCOPED_TRACE(byHigh ? "대분류" : "소분류");
        ScriptedMessageBox boxes;
        ReportGrid g;
        EXPECT_TRUE(ReportDao::FillYearItemReport(2024, Expense, byHigh, &g));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.lastText().startsWith("DB처리중 에러발생!")) << boxes.lastText().toStdString();
        for (int r = 0; r < g.RowCount(); ++r)
            EXPECT_NE(g.Cell(r, 0), ReportDao::NoItemName()) << r;
    }
}

// The reports that show one figure in several places agree with each other.
TEST_F(ReportDaoTest, ReportsAgreeOnTheSameFigures)
{
    Categories();
    High(40, KindTransfer, "이체", 1);
    Low(41, 40, KindTransfer, "저축", 1);
    Kind(1, "통장", 1);
    Kind(2, "카드", 2);
    QRandomGenerator rng(20240317);
    const int lows[] = {11, 12, 21};
    const int properties[] = {2, 3, 4, 7, 8};
    double balances[3] = {0, 0, 0};
    DbTransaction batch;
    for (int i = 0; i < 400; ++i) {
        const QDate d = QDate(2023, 12, 15).addDays(rng.bounded(400));
        const int pick = rng.bounded(10);
        const double money = rng.bounded(1, 200000) + (rng.bounded(4) == 0 ? 0.5 : 0);
        if (pick < 2) {
            Tx(d.toString(Qt::ISODate), 31, Income, 0, money);
            balances[0] += money;
        } else if (pick < 9) {
            const int card = rng.bounded(3) == 0;
            Tx(d.toString(Qt::ISODate), lows[rng.bounded(3)], Expense, properties[rng.bounded(5)], money, "메모",
               card);
            balances[card ? 1 : 0] -= money;
        } else {
            Tx(d.toString(Qt::ISODate), 41, Transfer, 6, money);
        }
    }
    Account(1, 1, "통장", 50000000 + balances[0]);
    Account(2, 2, "카드", balances[1]);
    batch.commit();

    const auto sumsRowAmount = [](const ReportGrid& g, int column) {
        for (const ReportRow& r : g.rows)
            if (r.data == -1)
                return r.cells.value(column);
        return u"missing"_s;
    };
    const auto statementTotals = [](const ReportGrid& g) {
        for (int r = 0; r < g.RowCount(); ++r)
            if (g.Cell(r, 0) == "수입 합계")
                return std::make_pair(g.Cell(r, 3), g.Cell(r, 7));
        return std::make_pair(u"missing"_s, u"missing"_s);
    };

    ReportGrid totals, incomeTotals, property, detail, sums, propDetail, propSums, yearHigh;
    ASSERT_TRUE(ReportDao::FillItemTotals(2024, 1, 1, 2024, 12, 31, Expense, false, &totals));
    ASSERT_TRUE(ReportDao::FillItemTotals(2024, 1, 1, 2024, 12, 31, Income, true, &incomeTotals));
    ASSERT_TRUE(ReportDao::FillPropertyReport(2024, &property));
    ASSERT_TRUE(ReportDao::FillYearItemReport(2024, Expense, true, &yearHigh));
    ASSERT_TRUE(ReportDao::FillIncomeExpenseDetail(2024, 1, 1, 2024, 12, 31, &detail));
    ASSERT_TRUE(ReportDao::FillItemSums(2024, 1, 1, 2024, 12, 31, &sums));
    ASSERT_TRUE(ReportDao::FillPropertyDetail(2024, 1, 1, 2024, 12, 31, &propDetail));
    ASSERT_TRUE(ReportDao::FillPropertyItemSums(2024, 1, 1, 2024, 12, 31, &propSums));

    const QString expense = sumsRowAmount(totals, 1);
    const QString income = sumsRowAmount(incomeTotals, 2);
    ASSERT_NE(expense, "missing");
    EXPECT_EQ(property.Cell(1, 13), expense);
    EXPECT_EQ(property.Cell(0, 13), income);
    double yearSum = 0;
    for (int m = 1; m <= 12; ++m)
        yearSum += sorami::ParseDouble(sumsRowAmount(yearHigh, m));
    EXPECT_EQ(sorami::FormatMoney(yearSum), expense);
    for (const ReportGrid* g : {&detail, &sums, &propDetail, &propSums}) {
        const auto [inc, exp] = statementTotals(*g);
        EXPECT_EQ(inc, income);
        EXPECT_EQ(exp, expense);
    }

    // The status bar's period summary agrees with the period sums of the month.
    PinnedClock clock(QDate(2024, 6, 15));
    ReportGrid june;
    ASSERT_TRUE(ReportDao::FillItemTotals(2024, 6, 1, 2024, 6, 30, Expense, true, &june));
    ReportGrid juneIncome;
    ReportDao::FillItemTotals(2024, 6, 1, 2024, 6, 30, Income, true, &juneIncome);
    const QString summary = ReportDao::GetPeriodSummary();
    EXPECT_TRUE(summary.contains("지출(" + sumsRowAmount(june, 2) + ")")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("수입(" + sumsRowAmount(juneIncome, 2) + ")")) << summary.toStdString();

    // The balance sheet's net worth is the sum of the balances.
    ReportGrid sheet;
    ASSERT_TRUE(ReportDao::FillBalanceSheet(&sheet));
    EXPECT_EQ(sheet.Cell(sheet.RowCount() - 1, 6), sorami::FormatMoney(50000000 + balances[0] + balances[1]));
}

} // namespace

// Amounts in the reports read exactly as FormatMoney writes them, whole or
// not, negative or zero, with either comma grouping and with two decimals.
TEST_F(ReportDaoTest, AmountsAreWrittenAsFormatMoneyWritesThem)
{
    High(10, KindExpense, "식비", 1);
    const double amounts[] = {0, 1, -1, 999, 1000, -1000, 9999, 10000, 123456, -123456, 1234500, 12345678,
                              -99999999, 123456789012, 12.5, -0.25, 1000.75, 0.1, 1e15, 4.2e15, -7e16};
    int key = 100;
    for (double a : amounts) {
        Low(key, 10, KindExpense, u"항목%1"_s.arg(key), key);
        Tx("2024-03-05", key, Expense, 2, a);
        ++key;
    }
    for (int digits4 : {0, 1}) {
        for (int dot : {0, 1}) {
            SCOPED_TRACE(u"%1/%2"_s.arg(digits4).arg(dot).toStdString());
            sorami::Money4Digit.Set(digits4);
            sorami::bDollorDot.Set(dot);
            ReportGrid g;
            ASSERT_TRUE(ReportDao::FillItemTotals(2024, 3, 1, 2024, 3, 31, Expense, true, &g));
            ASSERT_EQ(g.RowCount(), int(std::size(amounts)) + 1);
            for (int i = 0; i < int(std::size(amounts)); ++i)
                EXPECT_EQ(g.Cell(i, 2), sorami::FormatMoney(amounts[i])) << amounts[i];
        }
    }
    sorami::Money4Digit.ResetForTesting();
    sorami::bDollorDot.ResetForTesting();
}
