// Installment schedules are computed exactly in whole units of the currency
// (won, or cents with the decimal display): every half is rounded away from
// zero, and the payments add up to the purchase plus the schedule's interest
// rounded once. The expected figures are worked by hand below, and Python's
// fractions module judges random schedules.

#include "core/Settings.h"
#include "core/Utility.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace sorami;

namespace {

// A payment in units of the currency (won, or cents with the decimal display).
long long Units(double amount, int dollar) { return std::llround(amount * (dollar ? 100.0 : 1.0)); }

// The payments of a purchase typed as `total`, first to last, in units.
std::vector<long long> Schedule(const QString& total, int months, const QString& rate, int dollar)
{
    if (bDollorDot.Get() != dollar)
        bDollorDot.Set(dollar);
    const double purchase = ParseDouble(total);
    const double monthly = InstalmentPrincipal(purchase, months);
    std::vector<long long> payments;
    for (int open = months; open >= 1; --open)
        payments.push_back(Units(InstalmentPayment(monthly, purchase, months, open, rate), dollar));
    return payments;
}

} // namespace

// Schedules where the exact value of a rounding is a half (or where binary
// doubles would put a half on the wrong side). Worked by hand:
// - 1,234.56 over 49 months at 19 %: principal 123,456 / 49 = 2,519.51 cents,
//   2,520; with 25 payments open the interest is 2,520 x 19 x 25 / 1,200 =
//   997.5 cents, so the 25th payment is 2,520 + 998 = 3,518 (35.18).
// - 33,055,056 won over 24 months at 15 %: principal 1,377,294; the interest
//   is 1,377,294 x 15 x (24 x 25 / 2) / 1,200 = 5,164,852.5, 5,164,853, so the
//   payments add up to 38,219,909; the last is what the other 23 leave.
// - 1,238 won over 5 months at 15 %: principal 247.6, 248; interest 15.5,
//   12.4, 9.3, 6.2 and 3.1 (46.5 in all, 47): payments 264, 260, 257, 254
//   and 1,238 + 47 - 1,035 = 250.
// - 1.13 over 2 months, no interest: 113 / 2 = 56.5 cents, 57: 0.57 and the
//   rest, 0.56.
// - 10.05 over 2 months: 1,005 / 2 = 502.5 cents, 503, then 502.
// - 1.78 over 12 months at 12 %: principal 14.83, 15 cents; with 10 payments
//   open 15 x 12 x 10 / 1,200 = 1.5 cents of interest: the third payment is
//   17; the schedule's interest is 15 x 12 x 78 / 1,200 = 11.7, 12 cents.
// - 3.34 over 4 months at 15 %: principal 83.5, 84 cents; interest 4.2, 3.15,
//   2.1 and 1.05 (10.5 in all, 11): 88, 87, 86 and 334 + 11 - 261 = 84.
TEST(ExactSchedules, HalvesAreRoundedAwayFromZero)
{
    const struct {
        int dollar;
        const char* total;
        int months;
        const char* rate;
        std::vector<std::pair<int, long long>> payments; // 1-based number, units
        long long sum;
    } cases[] = {
        {1, "1,234.56", 49, "19", {{1, 4475}, {25, 3518}, {48, 2600}, {49, 2534}}, 123456 + 48878},
        {0, "33,055,056", 24, "15", {{1, 1790482}, {23, 1411726}, {24, 1394510}}, 38219909},
        {0, "1,238", 5, "15", {{1, 264}, {2, 260}, {3, 257}, {4, 254}, {5, 250}}, 1285},
        {1, "1.13", 2, "", {{1, 57}, {2, 56}}, 113},
        {1, "10.05", 2, "", {{1, 503}, {2, 502}}, 1005},
        {1, "1.78", 12, "12", {{1, 17}, {2, 17}, {3, 17}, {4, 16}, {10, 15}, {11, 15}, {12, 13}}, 178 + 12},
        {1, "3.34", 4, "15", {{1, 88}, {2, 87}, {3, 86}, {4, 84}}, 334 + 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.total << " over " << c.months << " at " << c.rate << " dollar " << c.dollar);
        const std::vector<long long> p = Schedule(QString::fromUtf8(c.total), c.months, QString::fromUtf8(c.rate), c.dollar);
        ASSERT_EQ(int(p.size()), c.months);
        for (const auto& [number, units] : c.payments)
            EXPECT_EQ(p[size_t(number - 1)], units) << "payment " << number;
        long long sum = 0;
        for (long long units : p)
            sum += units;
        EXPECT_EQ(sum, c.sum);
    }
}

// Random purchases in won and in cents, over 2 to 49 months, at rates with
// up to two decimals or none: every payment agrees with the same schedule
// worked in exact fractions by Python.
TEST(ExactSchedules, AgreeWithExactFractionsOnRandomPurchases)
{
    std::mt19937_64 rng(20261218);
    auto below = [&](long long n) { return (long long)(rng() % (unsigned long long)n); };
    QByteArray lines;
    for (int i = 0; i < 20000; ++i) {
        const int dollar = i < 10000 ? 0 : 1;
        const QString total = dollar ? u"%1.%2"_s.arg(1 + below(5000000)).arg(below(100), 2, 10, QChar(u'0'))
                                     : QString::number(1000 + below(200000000));
        const int months = 2 + int(below(48));
        QString rate;
        switch (below(4)) {
        case 0: break;
        case 1: rate = QString::number(1 + below(30)); break;
        case 2: rate = u"%1.%2"_s.arg(below(30)).arg(1 + below(9)); break;
        default: rate = u"%1.%2"_s.arg(below(30)).arg(1 + below(99), 2, 10, QChar(u'0')); break;
        }
        QStringList fields{total, QString::number(months), rate.isEmpty() ? u"-"_s : rate, QString::number(dollar)};
        for (long long units : Schedule(total, months, rate, dollar))
            fields << QString::number(units);
        lines += fields.join(u' ').toLatin1() + '\n';
    }
    const QString judge = uR"(
import sys
from fractions import Fraction as F
def away(x):
    n = abs(x); q = n.numerator // n.denominator
    if n - q >= F(1, 2): q += 1
    return q if x >= 0 else -q
bad = []
for line in sys.stdin:
    f = line.split()
    total, months, rate, cents = f[0], int(f[1]), f[2], f[3] == '1'
    got = [int(x) for x in f[4:]]
    u = 100 if cents else 1
    T = F(total) * u
    R = F(0) if rate == '-' else F(rate)
    M = away(T / months)
    want = [away(M + M * R * k / 1200) for k in range(months, 1, -1)]
    interest = away(M * R * months * (months + 1) / 2 / 1200)
    repaid = T if 2 * abs(T - M * months) <= months * u else M * months
    want.append(away(repaid + interest - sum(want)))
    if got != want or sum(got) != away(T) + interest:
        bad.append(line.strip())
print(len(bad))
for b in bad[:5]: print(b)
)"_s;
    QProcess py;
    py.start(u"python3"_s, {u"-c"_s, judge});
    ASSERT_TRUE(py.waitForStarted(10000));
    py.write(lines);
    py.closeWriteChannel();
    ASSERT_TRUE(py.waitForFinished(120000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromLatin1(py.readAllStandardOutput()).trimmed(), u"0"_s);
}

// A stored principal with six decimals (a row written by an older program)
// is taken as the decimal it shows; a rate text with commas or a percent
// sign reads as its leading number, and a text that holds no number, or a
// rate of 0 or below, charges no interest.
TEST(ExactSchedules, StoredPrincipalsAndRateTexts)
{
    bDollorDot.Set(0);
    // 33,333.5 a month at 12 %, 3 payments open: 1,000.005 of interest, and
    // 34,333.505 rounds to 34,334.
    EXPECT_DOUBLE_EQ(InstalmentPayment(33333.5, 100000.5, 3, 3, u"12"_s), 34334);
    const struct {
        const char* rate;
        double first; // 100,000 over 3 months, the first payment
    } rates[] = {
        {"12", 34333}, {"12 %", 34333}, {"1,2", 34333}, {"0", 33333}, {"-5", 33333}, {"", 33333}, {"abc", 33333},
        {"0.5", 33375}, // 33,333 x 0.5 x 3 / 1,200 = 41.67
    };
    for (const auto& r : rates)
        EXPECT_DOUBLE_EQ(InstalmentPayment(33333, 100000, 3, 3, QString::fromUtf8(r.rate)), r.first) << r.rate;
}
