// The amount rule: which texts and values may enter the ledger, the reading
// that keeps a number too large for a double from turning into 0, and the
// refusal text.

#include "core/Amount.h"
#include "core/Settings.h"
#include "core/Utility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace sorami;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr double kMax = std::numeric_limits<double>::max();

} // namespace

TEST(AmountRule, TextsThatMayEnterAndTextsThatMayNot)
{
    struct Case {
        const char* text;
        bool accepted;
        double value; // what ReadAmount leaves
    };
    const Case cases[] = {
        {"", true, 0},
        {"0", true, 0},
        {"12,500", true, 12500},
        {"-12,500", true, -12500},
        {"1,000,000,000,000,000", true, 1e15},
        {"-1,000,000,000,000,000", true, -1e15},
        {"1e15", true, 1e15},
        {"999,999,999,999,999.99", true, 999999999999999.99},
        {"1,000,000,000,000,001", false, 1000000000000001.0},
        {"-1,000,000,000,000,001", false, -1000000000000001.0},
        {"2e15", false, 2e15},
        {"1.7e308", false, 1.7e308},
        {"-1.7e308", false, -1.7e308},
        // Beyond a double: never read as nothing.
        {"1e400", false, kMax},
        {"-1e400", false, -kMax},
        {"0.5e309", false, kMax},
        {"1e99999999999999999999", false, kMax},
        // Too small to tell from zero: zero, and fine.
        {"1e-400", true, 0},
        {"-0.000001e-400", true, 0},
        {"0e999", true, 0},
        // No number at all reads as 0, as everywhere else.
        {"abc", true, 0},
        {"inf", true, 0},
        {"nan", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        double value = -1;
        EXPECT_EQ(ReadAmount(text, value), c.accepted);
        EXPECT_DOUBLE_EQ(value, c.value);
        EXPECT_EQ(IsAmountTextInRange(text), c.accepted);
    }
}

TEST(AmountRule, ANumberOfThreeHundredAndTenDigitsIsRefused)
{
    // What an amount edit holds once a user keeps typing digits.
    const QString digits = u'9' + QString(309, u'0');
    double value = 0;
    EXPECT_FALSE(ReadAmount(digits, value));
    EXPECT_EQ(value, kMax);
    EXPECT_EQ(ParseDouble(digits), 0); // the plain reading still gives nothing
    EXPECT_EQ(ParseDoubleSaturating(u"-"_s + digits), -kMax);
}

TEST(AmountRule, ValuesThatMayEnter)
{
    struct Case {
        double value;
        bool accepted;
    };
    const Case cases[] = {
        {0, true},
        {1e15, true},
        {-1e15, true},
        {std::nextafter(1e15, 2e15), false},
        {std::nextafter(-1e15, -2e15), false},
        {1.7e308, false},
        {std::numeric_limits<double>::infinity(), false},
        {-std::numeric_limits<double>::infinity(), false},
        {std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAmountInRange(c.value), c.accepted) << c.value;
}

TEST(AmountRule, TheRefusalNamesWhereTheAmountStood)
{
    EXPECT_EQ(AmountOutOfRangeMessage(u"3번째 줄"_s),
              u"3번째 줄: 허용 범위를 벗어난 금액입니다.\n\n금액은 -1,000,000,000,000,000부터 "
              u"1,000,000,000,000,000까지 쓸 수 있습니다."_s);
    // The limit is written the way the user has amounts written.
    Money4Digit.Set(1);
    EXPECT_TRUE(AmountOutOfRangeMessage(u"수수료"_s).contains(u"1000,0000,0000,0000"_s));
}
