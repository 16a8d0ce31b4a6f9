// Amounts the program computes itself: rounding to the currency's unit and
// the payments of an installment purchase.
//
// They are computed exactly, in whole units of the currency (won, or cents
// with the decimal display): the purchase and the stored principal are taken
// as the decimals they show (the shortest text that reads back as the same
// double, which is the amount as typed), the rate as the decimal typed, and
// every sum and product is an exact fraction of 128-bit integers. Each
// rounding therefore decides on the exact value, and a half goes away from
// zero however binary doubles would have approximated it. Values whose exact
// form does not fit 128 bits (far beyond any amount the ledger lets in) are
// computed in floating point instead.

#include "core/Settings.h"
#include "core/Utility.h"
#include "qpx/NumberText.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace sorami {

namespace {

__extension__ typedef __int128 Wide;

// The finest decimal kept: amounts show at most six decimals, rates a few.
constexpr int kMaxScale = 30;

// mant / 10^scale, exactly.
struct Decimal {
    Wide mant = 0;
    int scale = 0;
};

bool Mul(Wide a, Wide b, Wide& out) { return !__builtin_mul_overflow(a, b, &out); }
bool Add(Wide a, Wide b, Wide& out) { return !__builtin_add_overflow(a, b, &out); }
bool Sub(Wide a, Wide b, Wide& out) { return !__builtin_sub_overflow(a, b, &out); }

bool Pow10(int k, Wide& out)
{
    out = 1;
    for (int i = 0; i < k; ++i)
        if (!Mul(out, 10, out))
            return false;
    return true;
}

// The exact value of a number in the C form ("-12.5e+3"); none when it does
// not fit.
std::optional<Decimal> DecimalOf(std::string_view s)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    Wide mant = 0;
    long long scale = 0;
    bool point = false;
    bool digits = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        digits = true;
        if (point)
            ++scale;
        if (!Mul(mant, 10, mant) || !Add(mant, c - '0', mant))
            return std::nullopt;
    }
    if (!digits)
        return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < s.size() && (s[i] == '-' || s[i] == '+'))
            negativeExponent = s[i++] == '-';
        long long e = 0;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
            e = std::min<long long>(e * 10 + (s[i] - '0'), 1000000);
        scale += negativeExponent ? e : -e;
    }
    if (mant == 0)
        return Decimal{};
    while (scale > 0 && mant % 10 == 0) {
        mant /= 10;
        --scale;
    }
    if (scale < 0) {
        Wide factor = 0;
        if (scale < -38 || !Pow10(int(-scale), factor) || !Mul(mant, factor, mant))
            return std::nullopt;
        scale = 0;
    }
    if (scale > kMaxScale)
        return std::nullopt;
    return Decimal{negative ? -mant : mant, int(scale)};
}

// The decimal a double shows: the shortest text that reads back as it.
std::optional<Decimal> DecimalOf(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (r.ec != std::errc())
        return std::nullopt;
    return DecimalOf(std::string_view(buffer, std::size_t(r.ptr - buffer)));
}

// num / den (den > 0) rounded to a whole number, halves away from zero.
Wide RoundDiv(Wide num, Wide den)
{
    Wide q = num / den;
    Wide r = num % den;
    if (r < 0)
        r = -r;
    if (r >= den - r)
        q += num < 0 ? -1 : 1;
    return q;
}

// Units of the currency in one of its whole amounts: 100 cents with the
// decimal display, else 1 won.
Wide UnitsPerAmount() { return bDollorDot.Get() != 0 ? 100 : 1; }

double FromUnits(Wide units) { return double(units) / double(UnitsPerAmount()); }

// A decimal in units of the currency, rounded.
bool ToUnits(const Decimal& d, Wide& out)
{
    Wide num = 0, den = 0;
    if (!Mul(d.mant, UnitsPerAmount(), num) || !Pow10(d.scale, den))
        return false;
    out = RoundDiv(num, den);
    return true;
}

// The yearly rate of a rate text, read as AddMonthlyInterest reads it: the
// decimal it starts with, commas aside. no is set when the text charges no
// interest (none, 0 or negative); false when the rate does not fit.
bool RateOf(const QString& rateText, Decimal& rate, bool& none)
{
    qsizetype end = 0;
    const std::string number = qpx::ScanNumber(rateText, end, true);
    none = number.empty();
    if (none)
        return true;
    const std::optional<Decimal> d = DecimalOf(number);
    if (!d)
        return false;
    rate = *d;
    none = rate.mant <= 0;
    return true;
}

// One installment schedule in exact form.
class ExactSchedule {
public:
    // False when a value has no exact form that fits.
    bool Read(double monthly, const QString& rateText)
    {
        const std::optional<Decimal> m = DecimalOf(monthly);
        if (!m)
            return false;
        m_monthly = *m;
        return RateOf(rateText, m_rate, m_noInterest);
    }

    // The principal with `open` months' interest (AddMonthlyInterest), in
    // units, rounded.
    bool Payment(long long open, Wide& out) const
    {
        if (m_noInterest)
            return ToUnits(m_monthly, out);
        // monthly * (1 + rate * open / 1200) = mant * (1200 * 10^rs + rateMant * open) / (1200 * 10^(ms + rs))
        Wide rs = 0, base = 0, factor = 0, num = 0, den = 0;
        if (!Pow10(m_rate.scale, rs) || !Mul(rs, 1200, base) || !Mul(m_rate.mant, open, factor)
            || !Add(base, factor, factor) || !Mul(m_monthly.mant, UnitsPerAmount(), num) || !Mul(num, factor, num)
            || !Pow10(m_monthly.scale, den) || !Mul(den, base, den))
            return false;
        out = RoundDiv(num, den);
        return true;
    }

    // The interest of the whole schedule: a month's interest on the
    // principal of every payment still open, summed over the months
    // (months, months - 1, ... 1 payments open), in units, rounded once.
    bool Interest(int months, Wide& out) const
    {
        out = 0;
        if (m_noInterest)
            return true;
        const Wide openMonths = Wide(months) * (months + 1) / 2;
        Wide num = 0, den = 0, rs = 0;
        if (!Mul(m_monthly.mant, UnitsPerAmount(), num) || !Mul(num, m_rate.mant, num) || !Mul(num, openMonths, num)
            || !Pow10(m_rate.scale, rs) || !Pow10(m_monthly.scale, den) || !Mul(den, rs, den) || !Mul(den, 1200, den))
            return false;
        out = RoundDiv(num, den);
        return true;
    }

    // The last payment of a schedule of `months` (>= 2): what the principal
    // repaid and the schedule's interest leave after the other payments.
    bool LastPayment(double total, int months, Wide& out) const
    {
        Wide paid = 0;
        for (int open = months; open >= 2; --open) {
            Wide p = 0;
            if (!Payment(open, p) || !Add(paid, p, paid))
                return false;
        }
        Wide interest = 0;
        if (!Interest(months, interest))
            return false;
        const std::optional<Decimal> t = DecimalOf(total);
        if (!t)
            return false;
        // Purchase and principals on one scale: units * 10^k.
        const int k = std::max(t->scale, m_monthly.scale);
        const Wide u = UnitsPerAmount();
        Wide scale = 0, tf = 0, mf = 0, purchase = 0, principals = 0, slack = 0, rest = 0;
        if (!Sub(interest, paid, rest) || !Pow10(k, scale) || !Pow10(k - t->scale, tf) || !Pow10(k - m_monthly.scale, mf)
            || !Mul(t->mant, u, purchase) || !Mul(purchase, tf, purchase) || !Mul(m_monthly.mant, u, principals)
            || !Mul(principals, mf, principals) || !Mul(principals, months, principals)
            || !Mul(Wide(months) * u, scale, slack) || !Mul(rest, scale, rest))
            return false;
        // The purchase when the principal is its rounded share (within half
        // an amount a month), else what the principals add up to.
        Wide gap = purchase - principals;
        if (gap < 0)
            gap = -gap;
        Wide twice = 0;
        const bool share = Mul(gap, 2, twice) && twice <= slack;
        Wide num = 0;
        if (!Add(share ? purchase : principals, rest, num))
            return false;
        out = RoundDiv(num, scale);
        return true;
    }

private:
    Decimal m_monthly;
    Decimal m_rate;
    bool m_noInterest = true;
};

// The floating-point forms, for values beyond the exact ones.
double RoundMoneyInexact(double amount)
{
    if (bDollorDot.Get() != 0)
        return std::round(amount * 100.0) / 100.0;
    return std::round(amount);
}

double InstalmentPaymentInexact(double monthly, double total, int months, int remaining, const QString& rateText)
{
    if (remaining != 1 || months < 2)
        return RoundMoneyInexact(AddMonthlyInterest(monthly, remaining, rateText));
    const double repaid = std::abs(total - monthly * months) <= months * 0.5 ? total : monthly * months;
    double interest = 0;
    double paid = 0;
    for (int open = months; open >= 1; --open) {
        interest += AddMonthlyInterest(monthly, open, rateText) - monthly;
        if (open >= 2)
            paid += RoundMoneyInexact(AddMonthlyInterest(monthly, open, rateText));
    }
    return RoundMoneyInexact(repaid + RoundMoneyInexact(interest) - paid);
}

} // namespace

double RoundMoney(double amount)
{
    Wide units = 0;
    if (const std::optional<Decimal> d = DecimalOf(amount); d && ToUnits(*d, units))
        return FromUnits(units);
    return RoundMoneyInexact(amount);
}

double InstalmentPrincipal(double total, int months)
{
    const int n = months > 0 ? months : 1;
    if (const std::optional<Decimal> t = DecimalOf(total)) {
        Wide num = 0, den = 0;
        if (Mul(t->mant, UnitsPerAmount(), num) && Pow10(t->scale, den) && Mul(den, n, den))
            return FromUnits(RoundDiv(num, den));
    }
    return RoundMoneyInexact(total / n);
}

double InstalmentPayment(double monthly, double total, int months, int remaining, const QString& rateText)
{
    ExactSchedule s;
    Wide units = 0;
    if (s.Read(monthly, rateText)
        && (remaining != 1 || months < 2 ? s.Payment(remaining, units) : s.LastPayment(total, months, units)))
        return FromUnits(units);
    return InstalmentPaymentInexact(monthly, total, months, remaining, rateText);
}

} // namespace sorami
