#include "controls/Expression.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QRegularExpression>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Case {
    const char* text;
    int parse;
    int eval;
    double value;
};

TEST(Expression, TableOfCases)
{
    const Case cases[] = {
        {"600*9+1200-(200*3)", 0, 0, 6000},
        {"1200*3", 0, 0, 3600},
        {"-5+2", 0, 0, -3},
        {"2*-3", 0, 0, -6},
        {"- -4", 0, 0, 4},
        {"10/0", -5, -7, 0},
        {"10/(5-5)", 0, -5, 0},
        {"2+", -2, -7, 0},
        {"(1+2", -2, -7, 0},
        {"1+2)", -2, -7, 0},
        {"3 4", -2, -7, 0},
        {"0x10", -2, -7, 0},
        {"#", -3, -7, 0},
        {"", -7, -7, 0},
        {"   ", -7, -7, 0},
        {"a=5, a*2", 0, 0, 10},
        {"b*2", 0, 0, 0},
        {"5=3", -6, -7, 0},
        {"abc+1", 0, 0, 1},
        {"1<2 && 3>2", 0, 0, 1},
        {"0 && 1/x", 0, 0, 0},
        {"1 || 1/x", 0, 0, 1},
        {"1 ? 10 : 20", 0, 0, 10},
        {"0 ? 10 : 20", 0, 0, 20},
        {"1 ? 2 : 0 ? 3 : 4", 0, 0, 2},
        {"0 ? 2 : 0 ? 3 : 4", 0, 0, 4},
        {"7%2", 0, -4, 0},
        {"1<<3", 0, -4, 0},
        {"5&3", 0, -4, 0},
        {"!1", 0, -4, 0},
        // Malformed input is an error, never a value that looks right.
        {"1.5.5", -2, -7, 0},
        {"1.2.3", -2, -7, 0},
        {"1?2:3(4", -2, -7, 0},
        {"0?2:3(4", -2, -7, 0},
        {"3(4)", -2, -7, 0},
        {"(1)(2)", -2, -7, 0},
        {"(1)2", -2, -7, 0},
        {"(2", -2, -7, 0},
        {"1 ? 2 : (3", -2, -7, 0},
        {"0 && (1", -2, -7, 0},
        {"()", -2, -7, 0},
        {"2*()", -2, -7, 0},
        {"(1+)", -2, -7, 0},
        {"*2", -2, -7, 0},
        {"1 ! 2", -2, -7, 0},
        {"1 ~", -2, -7, 0},
        {"? 1 : 2", -2, -7, 0},
        {"1.", 0, 0, 1},
        {".5", -3, -7, 0},
        {"((1+2))*-(3)", 0, 0, -9},
        {"1 ? (2) : (3)", 0, 0, 2},
        {"1 : 2", -2, -7, 0},
        {"2 <= 2", 0, 0, 1},
        {"3 != 3", 0, 0, 0},
        {"1 - 2 - 3", 0, 0, -4},
        {"2 * (3 + 4)", 0, 0, 14},
        {"1e5", -2, -7, 0},
        {"\t7 *\t3", 0, 0, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CExpression e;
        EXPECT_EQ(e.Parse(QString::fromUtf8(c.text)), c.parse);
        double vars[26] = {};
        double v = -999;
        EXPECT_EQ(e.Evaluate(v, vars), c.eval);
        if (c.eval == 0) {
            EXPECT_DOUBLE_EQ(v, c.value);
        }
    }
}

TEST(Expression, AssignmentWritesVariablesAndFailedParseLeavesNothing)
{
    CExpression e;
    double vars[26] = {};
    double v = 0;
    ASSERT_EQ(e.Parse(u"c = 4, d = c * 2"_s), 0);
    ASSERT_EQ(e.Evaluate(v, vars), 0);
    EXPECT_EQ(vars[2], 4);
    EXPECT_EQ(vars[3], 8);
    // A failed parse drops the tree held before.
    EXPECT_EQ(e.Parse(u"1+"_s), -2);
    EXPECT_TRUE(e.IsEmpty());
    EXPECT_EQ(e.Evaluate(v, vars), -7);
    // Without a variable array, variables read as 0 and assignments go nowhere.
    ASSERT_EQ(e.Parse(u"z = 3, z + 1"_s), 0);
    ASSERT_EQ(e.Evaluate(v, nullptr), 0);
    EXPECT_EQ(v, 1);
}

TEST(Expression, StackLimits)
{
    CExpression e;
    // 33 pending operators: an opening parenthesis too many.
    EXPECT_EQ(e.Parse(QString(33, u'(') + u"1"_s + QString(33, u')')), -1);
    EXPECT_EQ(e.Parse(QString(40, u'-') + u"1"_s), -1);
    // A left-leaning chain parses but is deeper than the evaluator walks.
    QString chain = u"1"_s;
    for (int i = 0; i < 40; ++i)
        chain += u"+1"_s;
    ASSERT_EQ(e.Parse(chain), 0);
    double v = 0;
    EXPECT_EQ(e.Evaluate(v), -1);
    // Up to the limit it is fine.
    chain = u"1"_s;
    for (int i = 0; i < 29; ++i)
        chain += u"+1"_s;
    ASSERT_EQ(e.Parse(chain), 0);
    ASSERT_EQ(e.Evaluate(v), 0);
    EXPECT_EQ(v, 30);
}

TEST(Expression, CopyConstantAndPrinting)
{
    CExpression a;
    ASSERT_EQ(a.Parse(u"(1+2)*3"_s), 0);
    CExpression b(a);
    double v = 0;
    ASSERT_EQ(b.Evaluate(v), 0);
    EXPECT_EQ(v, 9);
    EXPECT_EQ(a.ToString(), u"(1.000000+2.000000)*3.000000"_s);
    CExpression c(2.5);
    ASSERT_EQ(c.Evaluate(v), 0);
    EXPECT_EQ(v, 2.5);
    EXPECT_EQ(a.ToString(true), u"(0x1+0x2)*0x3"_s);
    // Hexadecimal printing: the integer part in 64-bit two's complement;
    // what has none (infinite, not a number, beyond 64 bits) in decimal.
    const struct {
        double value;
        const char* text;
    } hex[] = {
        {255.9, "0xff"},
        {-1, "0xffffffffffffffff"},
        {-9223372036854775808.0, "0x8000000000000000"},
        {9223372036854775807.0, "9223372036854775808.000000"},
        {1e300, nullptr},
        {-1e19, "-10000000000000000000.000000"},
        {INFINITY, "inf"},
        {-INFINITY, "-inf"},
    };
    for (const auto& h : hex) {
        const QString t = CExpression(h.value).ToString(true);
        EXPECT_EQ(t, h.text ? QString::fromLatin1(h.text) : QString::asprintf("%f", h.value)) << h.value;
    }
    EXPECT_TRUE(CExpression(NAN).ToString(true).contains(u"nan"_s));
    int r = 1;
    EXPECT_EQ(CExpression::Calculate(u"10/0"_s, nullptr, &r), 0);
    EXPECT_EQ(r, -5);
}

// Random texts over the evaluator's alphabet: never crashes, never hangs,
// and a success always gives the same value on a second evaluation.
TEST(Expression, SeededFuzz)
{
    const QString alphabet = u"0123456789.+-*/%()<>=!&|^~?:, abxyzZ#\t가,"_s;
    QRandomGenerator rng(20241217);
    for (int round = 0; round < 200000; ++round) {
        const int len = int(rng.bounded(60));
        QString s;
        for (int i = 0; i < len; ++i)
            s += alphabet[int(rng.bounded(alphabet.size()))];
        CExpression e;
        const int p = e.Parse(s);
        ASSERT_LE(p, 0);
        ASSERT_GE(p, -7);
        double vars[26] = {};
        double v1 = 0, v2 = 0;
        const int r1 = e.Evaluate(v1, vars);
        ASSERT_GE(r1, -7);
        if (p != 0) {
            ASSERT_EQ(r1, -7);
        }
        double vars2[26] = {};
        const int r2 = e.Evaluate(v2, vars2);
        ASSERT_EQ(r1, r2);
        if (r1 == 0 && !std::isnan(v1)) {
            ASSERT_EQ(v1, v2);
        }
        if (p == 0) {
            // Whatever parses is well formed: printed back it parses again
            // (a "(" taken in as an operand would print as an open one),
            // in both printing modes without undefined conversions.
            CExpression again;
            ASSERT_EQ(again.Parse(e.ToString()), 0) << s.toStdString() << " -> " << e.ToString().toStdString();
            (void)e.ToString(true);
            // A run of digits holds at most one dot.
            ASSERT_FALSE(QRegularExpression(u"[0-9]*\\.[0-9]*\\."_s).match(s).hasMatch())
                << s.toStdString();
        }
    }
    // Long inputs are linear, not quadratic or worse.
    QString longText;
    for (int i = 0; i < 100000; ++i)
        longText += u"1*"_s;
    CExpression e;
    EXPECT_NE(e.Parse(longText), 0);
}

} // namespace
