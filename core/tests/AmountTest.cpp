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
        int dollar; // bDollorDot: amounts with cents
        const char* text;
        bool accepted;
        double value; // what ReadAmount leaves
    };
    const Case cases[] = {
        {0, "", true, 0},
        {0, "  ", true, 0},
        {0, "0", true, 0},
        {0, "12,500", true, 12500},
        {0, " -12,500 ", true, -12500},
        {0, "1,000,000,000,000,000", true, 1e15},
        {0, "-1,000,000,000,000,000", true, -1e15},
        {0, "1e15", true, 1e15},
        {0, "1.5e3", true, 1500},
        {0, "999,999,999,999,999", true, 999999999999999},
        {0, "1,000,000,000,000,001", false, 1000000000000001.0},
        {0, "-1,000,000,000,000,001", false, -1000000000000001.0},
        {0, "2e15", false, 2e15},
        {0, "1e16", false, 1e16},
        {0, "1.7e308", false, 1.7e308},
        {0, "-1.7e308", false, -1.7e308},
        // With cents the bound is 10^13, so that every cent is kept.
        {1, "9,999,999,999,999.99", true, 9999999999999.99},
        {1, "10,000,000,000,000", true, 1e13},
        {1, "-10,000,000,000,000.00", true, -1e13},
        {1, "10,000,000,000,000.01", false, 10000000000000.01},
        {1, "999,999,999,999,999.99", false, 999999999999999.99},
        {1, "-1e14", false, -1e14},
        {1, "12.34", true, 12.34},
        // Beyond a double: never read as nothing.
        {0, "1e400", false, kMax},
        {0, "-1e400", false, -kMax},
        {0, "0.5e309", false, kMax},
        {0, "1e99999999999999999999", false, kMax},
        // Too small to tell from zero: zero, and fine.
        {0, "1e-400", true, 0},
        {0, "-0.000001e-400", true, 0},
        {0, "0e999", true, 0},
        // No number, or not a number as a whole: refused, never read as 0
        // (or as the number it starts with).
        {0, "abc", false, 0},
        {0, "inf", false, 0},
        {0, "-inf", false, 0},
        {0, "Infinity", false, 0},
        {0, "nan", false, 0},
        {1, "NaN", false, 0},
        {0, "-", false, 0},
        {0, ".", false, 0},
        {0, "12e", false, 0},
        {0, "1e1e1", false, 0},
        {0, "1,000원", false, 0},
        {0, "1.2.3", false, 0},
        {0, "0x10", false, 0},
        {0, "1,0e00", false, 0}, // a stray "e" typed into 1,000
        {0, "1,234e5", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " dollar " << c.dollar);
        bDollorDot.Set(c.dollar);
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
        int dollar;
        double value;
        bool accepted;
    };
    const Case cases[] = {
        {0, 0, true},
        {0, 1e15, true},
        {0, -1e15, true},
        {0, std::nextafter(1e15, 2e15), false},
        {0, std::nextafter(-1e15, -2e15), false},
        {0, 1.7e308, false},
        {0, std::numeric_limits<double>::infinity(), false},
        {0, -std::numeric_limits<double>::infinity(), false},
        {0, std::numeric_limits<double>::quiet_NaN(), false},
        {1, 1e13, true},
        {1, -1e13, true},
        {1, std::nextafter(1e13, 2e13), false},
        {1, 1e15, false},
        {1, std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const Case& c : cases) {
        bDollorDot.Set(c.dollar);
        EXPECT_EQ(IsAmountInRange(c.value), c.accepted) << c.value << " dollar " << c.dollar;
        EXPECT_EQ(AmountLimit(), c.dollar ? 1e13 : 1e15);
    }
}

TEST(AmountRule, TheRefusalNamesWhereTheAmountStood)
{
    EXPECT_EQ(AmountOutOfRangeMessage(u"3번째 줄"_s),
              u"3번째 줄: 쓸 수 없는 금액입니다.\n\n금액은 -1,000,000,000,000,000부터 "
              u"1,000,000,000,000,000까지의 숫자로 쓸 수 있습니다."_s);
    // The bound that applies: with cents it is 10^13.
    bDollorDot.Set(1);
    EXPECT_EQ(AmountOutOfRangeMessage(u"금액"_s),
              u"금액: 쓸 수 없는 금액입니다.\n\n금액은 -10,000,000,000,000부터 10,000,000,000,000까지의 숫자로 "
              u"쓸 수 있습니다."_s);
    // The limit is written the way the user has amounts written.
    bDollorDot.Set(0);
    Money4Digit.Set(1);
    EXPECT_TRUE(AmountOutOfRangeMessage(u"수수료"_s).contains(u"1000,0000,0000,0000"_s));
}
