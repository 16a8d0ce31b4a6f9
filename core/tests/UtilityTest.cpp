/*
 * Checks the helpers that turn amounts, numbers, names and dates into text and back, and the date
 * and money arithmetic beside them. Many tests run a table of inputs with expected results; where
 * a result depends on a setting, the loop sets it first, since Money4Digit and bDollorDot are
 * global and keep the value of the row before. The instalment and accounting-period tests cover
 * whole series, in which payments add up and periods meet. Message boxes are scripted, so their
 * number and text can be checked.
 */
#include "core/Settings.h"
#include "core/Utility.h"
#include "testsupport/ScriptedMessageBox.h"
#include "testsupport/TestEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Qt::Literals::StringLiterals;

using namespace sorami;

TEST(FormatMoney, Table)
{
    struct Case {
        double amount;
        int fourDigit;
        int dollar;
        bool keepAll;
        const char* want;
    };
    // Without the dollar setting the decimals are shown as they are, so 0.125 stays; with it there
    // are exactly two, and 0.125 becomes 0.13, unless keepAll leaves 1234.5 as 1,234.5. The sign
    // is no digit when grouping: -123 gets no comma, and in groups of four -1234 gets none either,
    // while -12345 becomes -1,2345.
    const Case cases[] = {
        {1234567, 0, 0, false, "1,234,567"},
        {1234567, 1, 0, false, "123,4567"},
        {1234.5, 0, 0, false, "1,234.5"},
        {0.125, 0, 0, false, "0.125"},
        {1000, 0, 0, false, "1,000"},
        {-123456, 0, 0, false, "-123,456"},
        {-123, 0, 0, false, "-123"},
        {-1234, 0, 0, false, "-1,234"},
        {-1234, 1, 0, false, "-1234"},
        {-12345, 1, 0, false, "-1,2345"},
        {0.0000001, 0, 0, false, "0"},
        {-0.0000001, 0, 0, false, "0"}, // never "-0"
        {-0.0, 0, 0, false, "0"},
        {1234.5, 0, 1, false, "1,234.50"},
        {0, 0, 1, false, "0.00"},
        {-0.001, 0, 1, false, "0.00"},
        {0.125, 0, 1, false, "0.13"},
        {1234.5, 0, 1, true, "1,234.5"},
        {999999999999.0, 0, 0, false, "999,999,999,999"},
        {-1000000.25, 0, 0, false, "-1,000,000.25"},
        // Whole amounts up to the largest a ledger holds, and past it.
        {999999999999999.0, 0, 0, false, "999,999,999,999,999"},
        {-999999999999999.0, 1, 0, false, "-999,9999,9999,9999"},
        {1e15, 0, 0, false, "1,000,000,000,000,000"},
        {-12345678, 1, 0, true, "-1234,5678"},
        {1000, 0, 1, true, "1,000"},
        {1000, 0, 1, false, "1,000.00"},
    };
    for (const Case& c : cases) {
        Money4Digit.Set(c.fourDigit);
        bDollorDot.Set(c.dollar);
        EXPECT_EQ(FormatMoney(c.amount, c.keepAll), QString::fromUtf8(c.want)) << c.amount;
    }
}

TEST(ParseNumbers, LeadingNumberReading)
{
    struct Case {
        const char* text;
        double value;
    };
    // Reads the number at the start and ignores the rest, with commas taken out first: 1e,3
    // becomes 1e3 and gives 1000. An exponent without digits is dropped, so 1e gives 1. Text
    // without a number gives 0, and so does one too large for a double, such as 1e999, instead of
    // infinity.
    const Case doubles[] = {
        {"1,234.5", 1234.5}, {"", 0},        {"1,000원", 1000},   {"  -12.5kg", -12.5}, {"+3", 3},
        {".5", 0.5},         {"5.", 5},      {"1e3", 1000},       {"1e", 1},            {"2E-2x", 0.02},
        {"abc", 0},          {"-", 0},       {"inf", 0},          {"nan", 0},           {"0x10", 0},
        {"1e999", 0},        {"-1e999", 0},  {"9,999,999,999", 9999999999.0},
        {"-.5", -0.5},       {"1,2,3.4", 123.4}, {"1.2.3", 1.2},  {"\t\n 7", 7},       {"１２", 0},
        // Every comma counts as not there, wherever it stands.
        {",5", 5},           {"-,5", -5},    {"1,e3", 1000},      {"1e,3", 1000},       {", ,7", 7},
        {"1.,5", 1.5},       {",", 0},
    };
    for (const Case& c : doubles) {
        const double v = ParseDouble(QString::fromUtf8(c.text));
        EXPECT_TRUE(std::isfinite(v)) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
    struct IntCase {
        const char* text;
        int value;
    };
    // Reading stops at the decimal point, so 1.9 gives 1 and is not rounded. A value outside the
    // int range gives 0 and is not held at the limit: 2147483647 still reads, 2147483648 does not.
    const IntCase ints[] = {
        {"1,000원", 1000}, {"-42", -42},           {" 7 days", 7},         {"", 0},
        {"1.9", 1},        {"2147483647", 2147483647}, {"-2147483648", -2147483648}, {"2147483648", 0},
        {"99999999999999999999", 0},
    };
    for (const IntCase& c : ints)
        EXPECT_EQ(ParseInt(QString::fromUtf8(c.text)), c.value) << c.text;
}

// A typed value is a number only when the whole text is one: what a user
// meant by "50만원" or "ab" is not guessed.
TEST(ParseNumbers, WholeTextNumbers)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // Commas and blanks at the ends are left out, and what remains must be a number to its last
    // character: 12 34 fails on the inner blank, 1.2.3 on the second point. A refusal is no value
    // at all, whereas ParseDouble answers 0 for abc.
    const Case cases[] = {
        {"500,000", 500000.0}, {" 15 ", 15.0},  {"-3", -3.0},         {"+3", 3.0},     {"1.5", 1.5},
        {"5.", 5.0},           {".5", 0.5},     {"1e3", 1000.0},      {"\t7\n", 7.0},  {"1,2,3", 123.0},
        {"50만원", std::nullopt}, {"ab", std::nullopt}, {"", std::nullopt}, {"  ", std::nullopt},
        {"-", std::nullopt},   {".", std::nullopt}, {"1e", std::nullopt}, {"12 34", std::nullopt},
        {"1.2.3", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"0x10", std::nullopt},
        {"1e999", std::nullopt}, {"１２", std::nullopt}, {"7일", std::nullopt},
        {"1,000,", 1000.0},    {",-5", -5.0},   {"5 ,", 5.0},         {",", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseWholeNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}

// A new or renamed entry needs a name of its own at its level; a name left
// as it was is taken, so that stored twins keep working.
TEST(Names, EmptyAndTakenNamesAreRefused)
{
    // Two entries share a name and another has blanks around it. Names are compared without outer
    // blanks on both sides, so a new 카드 clashes with the last one.
    const QStringList names{u"국민은행"_s, u"지갑"_s, u"지갑"_s, u" 카드 "_s};
    const QString empty = u"이름이 비어 있습니다. 이름을 입력하세요."_s;
    auto taken = [](const QString& n) { return u"같은 이름이 이미 있습니다: %1\n\n다른 이름을 입력하세요."_s.arg(n); };
    const struct {
        QString name;
        std::optional<QString> oldName; // none: a new entry
        QString problem;
    } cases[] = {
        {u"우리은행"_s, std::nullopt, QString()},       {u""_s, std::nullopt, empty},
        {u"   "_s, std::nullopt, empty},               {u"국민은행"_s, std::nullopt, taken(u"국민은행"_s)},
        {u" 국민은행"_s, std::nullopt, taken(u"국민은행"_s)}, {u"카드"_s, std::nullopt, taken(u"카드"_s)},
        {u"국민은행2"_s, std::nullopt, QString()},      {u"국민은행"_s, u"국민은행"_s, QString()},
        {u"지갑"_s, u"지갑"_s, QString()},          {u"국민은행"_s, u"지갑"_s, taken(u"국민은행"_s)},
        {u"지갑 "_s, u"국민은행"_s, taken(u"지갑"_s)}, {u"카드"_s, u" 카드 "_s, QString()},
        {u""_s, u"지갑"_s, empty},                  {u"새 이름"_s, u"지갑"_s, QString()},
        {u""_s, u""_s, QString()}, // stored without a name, left so
    };
    // An unchanged name passes whatever else is stored, so the twin 지갑 may keep its name and a
    // nameless entry may stay nameless; changing 지갑 to 국민은행 is refused.
    for (const auto& c : cases)
        EXPECT_EQ(NameProblem(c.name, c.oldName, names), c.problem) << c.name.toStdString() << "/" << c.oldName.value_or(u"-"_s).toStdString();
}

TEST(DateTexts, FormatsAndEscapes)
{
    EXPECT_EQ(FormatDate(2024, 3, 5), "2024-03-05");
    EXPECT_EQ(FormatSqlDate(2024, 3, 5), "'2024-03-05'");
    EXPECT_EQ(FormatSqlDate(QDate(812, 1, 2)), "'0812-01-02'");
    EXPECT_EQ(IntToString(-7), "-7");
    EXPECT_EQ(DoubleToString(0.5), "0.500000");
    QString s = u"it's"_s;
    EXPECT_EQ(EscapeSqlQuotes(s), 1);
    EXPECT_EQ(s, "it''s");
    QString t = u"''x'"_s;
    // Quotes that already stand in pairs are doubled too: three become six. The text is changed in
    // place and the number of quotes found is returned, so a second call on the same text would
    // double them again.
    EXPECT_EQ(EscapeSqlQuotes(t), 3);
    EXPECT_EQ(t, "''''x''");
    QString none = u"plain"_s;
    EXPECT_EQ(EscapeSqlQuotes(none), 0);
}

TEST(DateTexts, ParseDate)
{
    struct Case {
        const char* text;
        bool ok;
        int y, m, d;
    };
    // Parts after the third are ignored and leading zeros may be missing, but the first three must
    // form a real date: February 29 passes in 2024 and fails in 2023.
    const Case cases[] = {
        {"2024-05-06", true, 2024, 5, 6},
        {"2024-5-6", true, 2024, 5, 6},
        {"2024-05-06-07", true, 2024, 5, 6},
        {"2024-02-29", true, 2024, 2, 29},
        {"2024-5", false, 0, 0, 0},
        {"2024--06", false, 0, 0, 0},  // month 0
        {"2024-13-01", false, 0, 0, 0},
        {"2023-02-29", false, 0, 0, 0},
        {"2024-04-31", false, 0, 0, 0},
        {"2024-04-00", false, 0, 0, 0},
        {"abc-05-06", false, 0, 0, 0}, // year 0
        {"", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // No row expects -1, so it shows whether a failed parse wrote to its outputs.
        int y = -1, m = -1, d = -1;
        EXPECT_EQ(ParseDate(QString::fromUtf8(c.text), y, m, d), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(y, c.y);
            EXPECT_EQ(m, c.m);
            EXPECT_EQ(d, c.d);
        } else {
            EXPECT_EQ(y, -1) << "outputs untouched: " << c.text;
            EXPECT_EQ(m, -1);
            EXPECT_EQ(d, -1);
        }
    }
}

TEST(DateTexts, GetDateRangeComparesDates)
{
    test::ScriptedMessageBox boxes;
    _tagDateRange r;
    EXPECT_FALSE(GetDateRange("2024-01-05", "2024-01-04", r));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), u"시작날짜가 끝날짜보다 더 뒤입니다."_s);
    EXPECT_EQ(boxes.shown()[0].caption, u"소라미2"_s);

    EXPECT_TRUE(GetDateRange("2024-01-05", "2024-01-05", r));
    // As texts "2024-9-1" sorts after "2024-10-01"; as dates it is before.
    EXPECT_TRUE(GetDateRange("2024-9-1", "2024-10-01", r));
    EXPECT_EQ(r.startMonth, 9);
    EXPECT_EQ(r.endMonth, 10);
    EXPECT_FALSE(GetDateRange("2024-10-01", "2024-9-1", r));
    EXPECT_EQ(boxes.count(), 2);
    // A malformed text fails quietly.
    EXPECT_FALSE(GetDateRange("2024-1", "2024-01-05", r));
    EXPECT_FALSE(GetDateRange("2024-01-05", "2024-02-30", r));
    // Still 2: of the four refusals, the two reversed ranges showed a box and the two unreadable
    // dates did not.
    EXPECT_EQ(boxes.count(), 2);
}

TEST(Names, Tables)
{
    EXPECT_EQ(GetTransferTypeName(0), "수입");
    EXPECT_EQ(GetTransferTypeName(1), "지출");
    EXPECT_EQ(GetTransferTypeName(2), "이체");
    EXPECT_EQ(GetTransferTypeName(-1), "NULL");
    EXPECT_EQ(GetTransferTypeName(3), "NULL");
    const char* longNames[] = {"수입",      "투자수입", "지출",     "실수지출", "1회성지출", "이체",
                               "저축/투자이체", "고정지출", "저축/투자", "지출제외", "수입제외",  "부채이체"};
    const char* shortNames[] = {"수입", "투자수입", "지출", "실수", "일회", "이체",
                                "투자", "고정", "저축/투자", "지출제외", "수입제외", "부채이체"};
    // The index is the property code, so the order of both tables is fixed. They differ at 3, 4, 6
    // and 7, where the short name is an abridged one.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(GetTransferPropertyName(i), QString::fromUtf8(longNames[i]));
        EXPECT_EQ(GetTransferPropertyShortName(i), QString::fromUtf8(shortNames[i]));
    }
    EXPECT_EQ(GetTransferPropertyName(12), "NULL");
    EXPECT_EQ(GetTransferPropertyName(-1), "NULL");
    // Past the end the short name is empty, while the long one is the word NULL.
    EXPECT_EQ(GetTransferPropertyShortName(12), "");
}

TEST(Months, AddMonthAndAddMonths)
{
    QDate d(2024, 1, 31);
    // The second argument is the wanted day, held at the length of the new month: 31 becomes 29 in
    // February 2024 and 28 in 2023.
    AddMonth(d, 31);
    EXPECT_EQ(d, QDate(2024, 2, 29));
    d = QDate(2023, 1, 31);
    AddMonth(d, 31);
    EXPECT_EQ(d, QDate(2023, 2, 28));
    d = QDate(2024, 1, 31);
    // The day comes from the argument and not from a stop in February, so two months on from
    // January 31 is March 31, not March 29.
    AddMonths(d, 2, 31);
    EXPECT_EQ(d, QDate(2024, 3, 31));
    d = QDate(2024, 12, 15);
    // Day 0 asks for the last day of the month, and December runs on into the next year.
    AddMonth(d, 0);
    EXPECT_EQ(d, QDate(2025, 1, 31));
    d = QDate(2024, 3, 10);
    AddMonth(d, 5);
    EXPECT_EQ(d, QDate(2024, 4, 5));
    d = QDate(2024, 3, 10);
    // Without a positive number of months nothing changes, not even the day, so the 5 is ignored.
    AddMonths(d, 0, 5);
    EXPECT_EQ(d, QDate(2024, 3, 10));
    AddMonths(d, -3, 5);
    EXPECT_EQ(d, QDate(2024, 3, 10));
    QDateTime t(QDate(2024, 1, 31), QTime(13, 45, 10));
    // The time of day is reset to midnight. 13 months on from January 2024 is February 2025, whose
    // 28 days cut the 30 short.
    AddMonths(t, 13, 30);
    EXPECT_EQ(t, QDateTime(QDate(2025, 2, 28), QTime(0, 0)));
}

TEST(Interest, DecimalRate)
{
    // Simple interest for the part of a year: 1,200,000 at 5 % over 12 months adds 60,000, and at
    // 3 % over 6 months 18,000.
    EXPECT_DOUBLE_EQ(AddMonthlyInterest(1200000, 12, "5"), 1260000);
    EXPECT_DOUBLE_EQ(AddMonthlyInterest(1200000, 12, "5.5"), 1266000); // 5.5 %, not 5 %
    EXPECT_DOUBLE_EQ(AddMonthlyInterest(1200000, 6, "3"), 1218000);
    for (const char* none : {"0", "-3", "", "abc"})
        EXPECT_DOUBLE_EQ(AddMonthlyInterest(1200000, 12, QString::fromUtf8(none)), 1200000) << none;
}

TEST(ComputedAmounts, RoundToTheCurrencyUnitHalvesAwayFromZero)
{
    const struct {
        int dollar;
        double amount;
        double rounded;
    } cases[] = {
        {0, 34332.99, 34333},  {0, 500.5, 501},       {0, -500.5, -501},   {0, 104583.333333, 104583},
        {0, 0.49, 0},          {0, 7, 7},             {1, 34.3299, 34.33}, {1, 0.125, 0.13},
        {1, -0.125, -0.13},    {1, 33.9966, 34},      {1, 12.3, 12.3},
        // Halves of the decimal shown, though the double lies a hair below.
        {1, 1.005, 1.01},      {1, -1.005, -1.01},    {1, 2.675, 2.68},    {0, 0.5, 1},
    };
    for (const auto& c : cases) {
        bDollorDot.Set(c.dollar);
        EXPECT_DOUBLE_EQ(RoundMoney(c.amount), c.rounded) << c.amount << " dollar " << c.dollar;
        EXPECT_DOUBLE_EQ(MoneyUnit(), c.dollar ? 0.01 : 1.0);
    }
}

// Every payment of an installment schedule is whole in the currency's unit,
// and the payments add up to the purchase plus the schedule's interest; the
// last payment takes what rounding left. Worked by hand: 100,000 over three
// months at 12 % is a principal of 33,333 with 999.99, 666.66 and 333.33 of
// interest (1,999.98 in all, 2,000 rounded).
TEST(ComputedAmounts, InstalmentSchedulesAreWholeAndAddUp)
{
    // Interest is taken on the principal still owed. In the twelve-month row the first payment is
    // 10,000 + 350 and the last would be 10,000 + 29, but the payments must come to 122,275, so it
    // is 10,028. Without interest the last can be smaller too: 1,001 in two parts is 501 and then
    // 500.
    const struct {
        int dollar;
        double total;
        int months;
        const char* rate;
        std::vector<double> payments; // first to last
    } cases[] = {
        {0, 100000, 3, "12", {34333, 34000, 33667}},
        {0, 100000, 3, "", {33333, 33333, 33334}},
        {0, 1001, 2, "", {501, 500}},
        {0, 300000, 3, "12", {103000, 102000, 101000}},
        {0, 120000, 12, "3.5", {10350, 10321, 10292, 10263, 10233, 10204, 10175, 10146, 10117, 10088, 10058, 10028}},
        {1, 100, 3, "12", {34.33, 34.00, 33.67}},
        {1, 100, 3, "", {33.33, 33.33, 33.34}},
    };
    for (const auto& c : cases) {
        bDollorDot.Set(c.dollar);
        const QString rate = QString::fromUtf8(c.rate);
        SCOPED_TRACE(testing::Message() << c.total << " over " << c.months << " at " << c.rate << " dollar " << c.dollar);
        const double monthly = InstalmentPrincipal(c.total, c.months);
        ASSERT_EQ(int(c.payments.size()), c.months);
        // The fourth argument counts the payments still to make, this one included, so it falls
        // from months to 1, and 1 marks the last payment, which evens out the sum.
        for (int i = 0; i < c.months; ++i)
            EXPECT_DOUBLE_EQ(InstalmentPayment(monthly, c.total, c.months, c.months - i, rate), c.payments[i])
                << "payment " << i + 1;
    }
}

// A stored row whose purchase text does not fit its principal (written by
// an older program or migrated) repays the principal it holds.
TEST(ComputedAmounts, InstalmentWithoutAFittingTotalRepaysItsPrincipal)
{
    bDollorDot.Set(0);
    // 33,333 + 333.33 is rounded to 33,666. With a fitting total of 100,000 the last payment is
    // 33,667, as in the table above, since it makes up for the unit lost in dividing.
    EXPECT_DOUBLE_EQ(InstalmentPayment(33333, 0, 3, 1, u"12"_s), 33666);
    // Three times 33,333 is nowhere near 5,000,000, so the total is ignored instead of being
    // loaded onto the last payment.
    EXPECT_DOUBLE_EQ(InstalmentPayment(33333, 5000000, 3, 1, QString()), 33333);
    EXPECT_DOUBLE_EQ(InstalmentPayment(33333, 100000, -1, 1, QString()), 33333);
    EXPECT_DOUBLE_EQ(InstalmentPayment(33333, 100000, -1, 1, u"12"_s), 33666);
}

TEST(AccountingPeriod, Table)
{
    struct Case {
        QDate today;
        int basis;
        QDate start, end;
    };
    // The period holding today begins on the basis day and ends the day before the next one
    // begins. Where a month lacks that day, the period starts on the first of the following month,
    // so basis 31 on March 15 gives March 1. Basis 0 means the last day of the month, which gives
    // February 29 instead. The negative basis works like 1, the calendar month.
    const Case cases[] = {
        {{2024, 3, 24}, 25, {2024, 2, 25}, {2024, 3, 24}},
        {{2024, 3, 25}, 25, {2024, 3, 25}, {2024, 4, 24}},
        {{2024, 2, 10}, 31, {2024, 1, 31}, {2024, 2, 29}},
        {{2024, 3, 15}, 31, {2024, 3, 1}, {2024, 3, 30}},
        {{2024, 1, 31}, 30, {2024, 1, 30}, {2024, 2, 29}},
        {{2024, 3, 1}, 30, {2024, 3, 1}, {2024, 3, 29}},
        {{2024, 3, 15}, 0, {2024, 2, 29}, {2024, 3, 30}},
        {{2024, 3, 31}, 0, {2024, 3, 31}, {2024, 4, 29}},
        {{2024, 1, 5}, 10, {2023, 12, 10}, {2024, 1, 9}},
        {{2023, 12, 31}, 0, {2023, 12, 31}, {2024, 1, 30}},
        {{2024, 7, 1}, 1, {2024, 7, 1}, {2024, 7, 31}},
        {{2024, 2, 29}, 1, {2024, 2, 1}, {2024, 2, 29}},
        {{2024, 5, 20}, -4, {2024, 5, 1}, {2024, 5, 31}},
    };
    for (const Case& c : cases) {
        QDate s, e;
        GetAccountingPeriodFor(c.today, c.basis, s, e);
        EXPECT_EQ(s, c.start) << c.today.toString(Qt::ISODate).toStdString() << " B=" << c.basis;
        EXPECT_EQ(e, c.end) << c.today.toString(Qt::ISODate).toStdString() << " B=" << c.basis;
    }
}

TEST(AccountingPeriod, ReadsClockAndSetting)
{
    // Fixes today, since GetAccountingPeriod takes no date. The 24th is one day before the basis
    // day, so the period began in February.
    test::PinnedClock clock(QDate(2024, 3, 24));
    bBasisDay.Set(25);
    int sy, sm, sd, ey, em, ed;
    GetAccountingPeriod(sy, sm, sd, ey, em, ed);
    EXPECT_EQ(FormatDate(sy, sm, sd), "2024-02-25");
    EXPECT_EQ(FormatDate(ey, em, ed), "2024-03-24");
    // Consecutive periods meet without gap or overlap, whatever the first day.
    for (int b = 0; b <= 31; ++b) {
        QDate day(2023, 12, 1);
        QDate s, e;
        GetAccountingPeriodFor(day, b, s, e);
        // Fourteen steps from December 2023 pass a leap February and a turn of the year. Each asks
        // for the day after the last end, which must itself be a first day.
        for (int i = 0; i < 14; ++i) {
            QDate s2, e2;
            GetAccountingPeriodFor(e.addDays(1), b, s2, e2);
            ASSERT_EQ(s2, e.addDays(1)) << "B=" << b;
            ASSERT_LE(s2, e2);
            s = s2;
            e = e2;
        }
    }
}

TEST(MessageBoxes, CaptionAndConfirmDelete)
{
    test::ScriptedMessageBox boxes;
    // Answers only the first box; the second ConfirmDelete has no scripted answer and still
    // returns true.
    boxes.answer(IDNO);
    EXPECT_FALSE(ConfirmDelete("계좌"));
    EXPECT_EQ(boxes.lastText(), u"계좌\n\n정말로 삭제하겠습니까?"_s);
    EXPECT_EQ(boxes.shown()[0].type, unsigned(MB_YESNO | MB_ICONQUESTION));
    EXPECT_TRUE(ConfirmDelete("x"));
    EXPECT_EQ(AppMessageBox("hi", MB_OK), IDOK);
    EXPECT_EQ(boxes.shown().last().caption, u"소라미2"_s);
}
