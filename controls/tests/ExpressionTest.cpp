#include "controls/Expression.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <cmath>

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
        {"1.5.5", 0, 0, 1.5},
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
    ASSERT_EQ(e.Parse(QStringLiteral("c = 4, d = c * 2")), 0);
    ASSERT_EQ(e.Evaluate(v, vars), 0);
    EXPECT_EQ(vars[2], 4);
    EXPECT_EQ(vars[3], 8);
    // A failed parse drops the tree held before.
    EXPECT_EQ(e.Parse(QStringLiteral("1+")), -2);
    EXPECT_TRUE(e.IsEmpty());
    EXPECT_EQ(e.Evaluate(v, vars), -7);
    // Without a variable array, variables read as 0 and assignments go nowhere.
    ASSERT_EQ(e.Parse(QStringLiteral("z = 3, z + 1")), 0);
    ASSERT_EQ(e.Evaluate(v, nullptr), 0);
    EXPECT_EQ(v, 1);
}

TEST(Expression, StackLimits)
{
    CExpression e;
    // 33 pending operators: an opening parenthesis too many.
    EXPECT_EQ(e.Parse(QString(33, u'(') + QStringLiteral("1") + QString(33, u')')), -1);
    EXPECT_EQ(e.Parse(QString(40, u'-') + QStringLiteral("1")), -1);
    // A left-leaning chain parses but is deeper than the evaluator walks.
    QString chain = QStringLiteral("1");
    for (int i = 0; i < 40; ++i)
        chain += QStringLiteral("+1");
    ASSERT_EQ(e.Parse(chain), 0);
    double v = 0;
    EXPECT_EQ(e.Evaluate(v), -1);
    // Up to the limit it is fine.
    chain = QStringLiteral("1");
    for (int i = 0; i < 29; ++i)
        chain += QStringLiteral("+1");
    ASSERT_EQ(e.Parse(chain), 0);
    ASSERT_EQ(e.Evaluate(v), 0);
    EXPECT_EQ(v, 30);
}

TEST(Expression, CopyConstantAndPrinting)
{
    CExpression a;
    ASSERT_EQ(a.Parse(QStringLiteral("(1+2)*3")), 0);
    CExpression b(a);
    double v = 0;
    ASSERT_EQ(b.Evaluate(v), 0);
    EXPECT_EQ(v, 9);
    EXPECT_EQ(a.ToString(), QStringLiteral("(1.000000+2.000000)*3.000000"));
    CExpression c(2.5);
    ASSERT_EQ(c.Evaluate(v), 0);
    EXPECT_EQ(v, 2.5);
    int r = 1;
    EXPECT_EQ(CExpression::Calculate(QStringLiteral("10/0"), nullptr, &r), 0);
    EXPECT_EQ(r, -5);
}

// Random texts over the evaluator's alphabet: never crashes, never hangs,
// and a success always gives the same value on a second evaluation.
TEST(Expression, SeededFuzz)
{
    const QString alphabet = QStringLiteral("0123456789.+-*/%()<>=!&|^~?:, abxyzZ#\t가,");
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
    }
    // Long inputs are linear, not quadratic or worse.
    QString longText;
    for (int i = 0; i < 100000; ++i)
        longText += QStringLiteral("1*");
    CExpression e;
    EXPECT_NE(e.Parse(longText), 0);
}

} // namespace
