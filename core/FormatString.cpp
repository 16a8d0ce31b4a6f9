/*
 * Turns a printf-style format and a list of typed arguments into a QString. FormatStringImpl walks
 * the format, collects each "%" item in a Spec and hands it with the next argument to Convert.
 * Convert reads the argument through helpers such as SignedOf and DoubleOf, which turn one kind
 * into another when conversion and argument do not match. Numbers mostly go through snprintf by
 * way of CFormat, which holds the C locale for floating values. Ties are found beforehand by
 * IsRoundingTie, since the C library would round them to even.
 */
#include "core/FormatString.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <type_traits>
#include <locale.h>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace sorami::detail {

namespace {

// The C locale for number conversions, whatever the process locale is.
locale_t CLocale()
{
    static locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return loc;
}

// Puts the C locale in force for the calling thread only, and the former one back when it goes out
// of scope. setlocale would change it for the whole process.
class ScopedCLocale {
public:
    ScopedCLocale() : m_old(uselocale(CLocale())) {}
    ~ScopedCLocale() { uselocale(m_old); }

private:
    locale_t m_old;
};

template <typename... T>
std::string CFormat(const std::string& spec, T... values)
{
    // Integers do not depend on the locale (no "'" flag is passed on); only
    // floating conversions need the C locale.
    std::optional<ScopedCLocale> c;
    if constexpr ((std::is_floating_point_v<T> || ...))
        c.emplace();
    char small[128];
    // snprintf returns the full length without the closing zero, even when the text was cut. Up to
    // 127 characters thus come from this first call; from 128 on, a string of n + 1 bytes is
    // filled by a second call and the zero dropped.
    const int n = std::snprintf(small, sizeof small, spec.c_str(), values...);
    if (n < 0)
        return {};
    if (size_t(n) < sizeof small)
        return std::string(small, size_t(n));
    std::string out(size_t(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), spec.c_str(), values...);
    out.resize(size_t(n));
    return out;
}

// True when |v| lies exactly halfway between two values of the given
// precision for the conversion (f, e or g), so that the C library would round
// it to even. The exact decimal expansion is printed with 21 spare digits:
// a double that is not a tie differs from one within that many digits.
bool IsRoundingTie(double v, char conv, int precision)
{
    const double a = std::fabs(v);
    if (!std::isfinite(a) || a == 0)
        return false;
    if ((conv == 'f' || conv == 'F') && precision <= 22) {
        // Quick answer for the usual case: far from a half, no exact look.
        static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        // The table ends at 1e22, the last power of ten a double holds exactly. For 0.126 with two
        // decimals the product is about 12.6, well away from a half, and the answer is no; 0.125
        // gives 12.5 and goes on to the exact look.
        const double scaled = a * kPow10[precision];
        // The product carries one rounding (relative 2^-53); ten times that
        // is a safe margin. Larger products are judged exactly below.
        if (scaled < 4503599627370496.0) { // 2^52
            const double slack = scaled * 1e-15 + 1e-300;
            if (std::fabs(scaled - std::floor(scaled) - 0.5) > slack)
                return false;
        }
    }
    std::string digits;
    int index = 0; // position of the first dropped digit after the point
    switch (conv) {
    case 'f':
    case 'F':
        digits = CFormat("%.*f", precision + 21, a);
        index = precision;
        break;
    case 'e':
    case 'E':
        digits = CFormat("%.*e", precision + 21, a);
        index = precision;
        break;
    case 'g':
    case 'G': {
        // For g the precision counts significant digits, one of them before the point, so the
        // first dropped digit sits one place earlier than for e. C reads a precision of 0 as 1.
        const int p = precision == 0 ? 1 : precision;
        digits = CFormat("%.*e", p - 1 + 21, a);
        index = p - 1;
        break;
    }
    default:
        return false;
    }
    const size_t dot = digits.find('.');
    if (dot == std::string::npos)
        return false;
    // 0.125 with two decimals prints as 0.12500..., with the dot at 1 and the first dropped digit
    // at 4: a 5 with only zeros behind it, so a tie. 2.675 is stored as 2.67499..., has a 4 there
    // and is none.
    const size_t first = dot + 1 + size_t(index);
    if (first >= digits.size() || digits[first] != '5')
        return false;
    for (size_t k = first + 1; k < digits.size(); ++k) {
        const char ch = digits[k];
        if (ch == 'e' || ch == 'E')
            break;
        if (ch != '0')
            return false;
    }
    return true;
}

QString Latin1(const std::string& s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }

// One parsed "%" item. A width or precision of -1 means none was given, which is not the same as
// 0: "%.0f" drops the decimals, "%f" writes six.
struct Spec {
    QString flags;
    int width = -1;
    int precision = -1;
    QChar conv;
};

QString Pad(QString text, const Spec& s)
{
    if (s.width > text.size()) {
        const QString fill(s.width - text.size(), u' ');
        text = s.flags.contains(u'-') ? text + fill : fill + text;
    }
    return text;
}

// Flags "-", width 8, precision 3, length "ll" and 'd' give "%-8.3lld". The length must fit the C
// type the caller passes on, or snprintf would misread the value.
std::string NarrowSpec(const Spec& s, const char* length, char conv)
{
    std::string out = "%";
    out += s.flags.toStdString();
    if (s.width >= 0)
        out += std::to_string(s.width);
    if (s.precision >= 0)
        out += "." + std::to_string(s.precision);
    out += length;
    out += conv;
    return out;
}

// "%.Nf" of a value exactly halfway: the exact digits cut after N decimals
// and rounded up in magnitude, with the spec's sign, "#", "0" and width.
QString FixedTieAwayFromZero(const Spec& s, double v, int precision)
{
    std::string digits = CFormat("%.*f", precision + 1, std::fabs(v)); // exact: the tie ends in 5
    digits.pop_back();                                                  // drop the 5
    if (precision == 0)
        digits.pop_back(); // the point
    // Adds one to the last digit kept and carries past nines, stepping over the point: 0.125 to
    // two decimals is cut to 0.12 and becomes 0.13. For 9.5 to none, the 9 turns to 0 and the loop
    // runs off the front, so a 1 is put there: 10.
    int i = int(digits.size()) - 1;
    for (; i >= 0; --i) {
        if (digits[size_t(i)] == '.')
            continue;
        if (digits[size_t(i)] == '9') {
            digits[size_t(i)] = '0';
        } else {
            ++digits[size_t(i)];
            break;
        }
    }
    if (i < 0)
        digits.insert(digits.begin(), '1');
    if (precision == 0 && s.flags.contains(u'#'))
        digits += '.';
    std::string sign = std::signbit(v) ? "-" : s.flags.contains(u'+') ? "+" : s.flags.contains(u' ') ? " " : "";
    // The sign counts toward the width and stands before filling zeros but after filling spaces.
    // As in C, "-" beats "0".
    const int pad = s.width - int(sign.size() + digits.size());
    std::string out;
    if (pad > 0 && s.flags.contains(u'-'))
        out = sign + digits + std::string(size_t(pad), ' ');
    else if (pad > 0 && s.flags.contains(u'0'))
        out = sign + std::string(size_t(pad), '0') + digits;
    else if (pad > 0)
        out = std::string(size_t(pad), ' ') + sign + digits;
    else
        out = sign + digits;
    return Latin1(out);
}

QString TextOf(const FormatArg& a)
{
    switch (a.kind) {
    case FormatArg::Text:
        return a.s;
    case FormatArg::Char:
        return QString::fromUcs4(&a.c, 1);
    case FormatArg::Int:
        return QString::number(a.i);
    case FormatArg::UInt:
        return QString::number(a.u);
    case FormatArg::Double:
        return Latin1(CFormat("%g", a.d));
    case FormatArg::Pointer:
        return QString::number(a.u, 16).toUpper().rightJustified(16, u'0');
    }
    return {};
}

qint64 SignedOf(const FormatArg& a)
{
    switch (a.kind) {
    case FormatArg::Int:
        return a.i;
    case FormatArg::UInt:
        // A narrow unsigned value is read as 32 bits, as printf would: 4294967295 gives -1, while
        // the same number in a 64-bit argument stays positive.
        return a.is64 ? qint64(a.u) : qint64(qint32(quint32(a.u)));
    case FormatArg::Double: {
        // Turning a double outside the qint64 range into an integer is undefined in C++, so such
        // values are held at the ends of the range and NaN becomes 0. The rest lose their
        // fraction: -2.7 gives -2.
        if (std::isnan(a.d))
            return 0;
        if (a.d >= 9.2233720368547758e18)
            return std::numeric_limits<qint64>::max();
        if (a.d <= -9.2233720368547758e18)
            return std::numeric_limits<qint64>::min();
        return qint64(a.d);
    }
    case FormatArg::Char:
        return qint64(a.c);
    case FormatArg::Pointer:
        return qint64(a.u);
    case FormatArg::Text:
        return 0;
    }
    return 0;
}

quint64 UnsignedOf(const FormatArg& a)
{
    switch (a.kind) {
    case FormatArg::Int:
        // Without the cut to 32 bits an int of -1 would print under "%x" as sixteen f's instead of
        // eight.
        return a.is64 ? quint64(a.i) : quint64(quint32(qint32(a.i)));
    case FormatArg::UInt:
    case FormatArg::Pointer:
        return a.u;
    default:
        return quint64(SignedOf(a));
    }
}

double DoubleOf(const FormatArg& a)
{
    switch (a.kind) {
    case FormatArg::Double:
        return a.d;
    case FormatArg::UInt:
        // Not through SignedOf, which would turn the 32-bit value 4294967295 into -1.
        return double(a.u);
    case FormatArg::Text:
        return 0;
    default:
        return double(SignedOf(a));
    }
}

QString Convert(const Spec& s, const FormatArg& a)
{
    const char conv = char(s.conv.unicode());
    switch (conv) {
    case 'd':
    case 'i':
        // Text under a number conversion is written as text, with the width but without the
        // precision.
        if (a.kind == FormatArg::Text)
            return Pad(a.s, s);
        if (s.precision < 0 && (s.flags.isEmpty() || s.flags == u"0"_s)) {
            // The common "%d" / "%02d": no trip through the C library.
            const qint64 v = SignedOf(a);
            char buf[24];
            // Negating as unsigned also gives the right magnitude for the lowest qint64, which has
            // no positive counterpart. "%05d" of -42 has two digits and len 3, so it gets the
            // minus, two zeros and "42": "-0042".
            const auto r = std::to_chars(buf, buf + sizeof buf, v < 0 ? -(quint64(v)) : quint64(v));
            const qsizetype digits = qsizetype(r.ptr - buf);
            const qsizetype len = digits + (v < 0 ? 1 : 0);
            QString out;
            if (s.width > len && s.flags.isEmpty())
                out.fill(u' ', s.width - len);
            if (v < 0)
                out += u'-';
            if (s.width > len && !s.flags.isEmpty())
                out += QString(s.width - len, u'0');
            out += QLatin1String(buf, digits);
            return out;
        }
        return Latin1(CFormat(NarrowSpec(s, "ll", 'd'), (long long)SignedOf(a)));
    case 'u':
    case 'o':
    case 'x':
    case 'X':
        if (a.kind == FormatArg::Text)
            return Pad(a.s, s);
        return Latin1(CFormat(NarrowSpec(s, "ll", conv), (unsigned long long)UnsignedOf(a)));
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A': {
        if (a.kind == FormatArg::Text)
            return Pad(a.s, s);
        double v = DoubleOf(a);
        const int precision = s.precision >= 0 ? s.precision : 6;
        // Left to the C library, "%.0e" of 2.5 would give 2e+00; moved up to the next double it
        // gives 3e+00.
        if (IsRoundingTie(v, conv, precision)) {
            if (conv == 'f' || conv == 'F')
                return FixedTieAwayFromZero(s, v, precision);
            // e and g keep about 17 significant digits below the tie: one
            // step to the next double lands on the far side of it.
            v = std::nextafter(v, v > 0 ? std::numeric_limits<double>::infinity()
                                        : -std::numeric_limits<double>::infinity());
        }
        return Latin1(CFormat(NarrowSpec(s, "", conv), v));
    }
    case 'c':
    case 'C': {
        char32_t ch = 0;
        if (a.kind == FormatArg::Char)
            ch = a.c;
        else if (a.kind == FormatArg::Text)
            ch = a.s.isEmpty() ? 0 : a.s.at(0).unicode();
        else
            ch = char32_t(UnsignedOf(a) & 0x1FFFFF);
        return Pad(ch ? QString::fromUcs4(&ch, 1) : QString(), s);
    }
    case 's':
    case 'S':
    case 'Z': {
        QString t = TextOf(a);
        if (s.precision >= 0 && s.precision < t.size())
            t.truncate(s.precision);
        return Pad(t, s);
    }
    case 'p':
        return Pad(QString::number(a.u, 16).toUpper().rightJustified(16, u'0'), s);
    default:
        return {};
    }
}

bool IsConversion(QChar c)
{
    static const QString convs = u"diuoxXcCsSZfFeEgGaApn"_s;
    return convs.contains(c);
}

} // namespace

QString FormatStringImpl(QStringView format, const FormatArg* args, qsizetype count)
{
    QString out;
    out.reserve(format.size() + 16 * count);
    qsizetype next = 0;
    // A "*" uses up an argument before the value does: "%*.*f" takes width, precision and value in
    // that order. With none left it reads 0.
    const auto takeInt = [&]() -> int {
        if (next >= count)
            return 0;
        return int(SignedOf(args[next++]));
    };

    const qsizetype n = format.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar ch = format[i];
        if (ch != u'%') {
            out += ch;
            ++i;
            continue;
        }
        const qsizetype start = i++;
        if (i < n && format[i] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        Spec s;
        while (i < n && QStringView(u"-+ #0").contains(format[i]))
            s.flags += format[i++];
        if (i < n && format[i] == u'*') {
            s.width = takeInt();
            // C reads a negative "*" width as the "-" flag plus the width: -8 means left-aligned
            // in 8. A negative "*" precision, further down, counts as none given.
            if (s.width < 0) {
                s.flags += u'-';
                s.width = -s.width;
            }
            ++i;
        } else {
            while (i < n && format[i].isDigit() && format[i].unicode() < 128) {
                s.width = (s.width < 0 ? 0 : s.width) * 10 + (format[i].unicode() - '0');
                // Capped at each digit, so a long run of digits cannot overflow the int.
                if (s.width > 1000000)
                    s.width = 1000000;
                ++i;
            }
        }
        if (i < n && format[i] == u'.') {
            ++i;
            s.precision = 0;
            if (i < n && format[i] == u'*') {
                s.precision = takeInt();
                if (s.precision < 0)
                    s.precision = -1;
                ++i;
            } else {
                while (i < n && format[i].isDigit() && format[i].unicode() < 128) {
                    s.precision = s.precision * 10 + (format[i].unicode() - '0');
                    if (s.precision > 1000000)
                        s.precision = 1000000;
                    ++i;
                }
            }
        }
        // Length modifiers carry no meaning here: the argument knows its type.
        while (i < n) {
            const QChar m = format[i];
            if (m == u'h' || m == u'l' || m == u'L' || m == u'q' || m == u'j' || m == u'z' || m == u't' ||
                m == u'w') {
                ++i;
            } else if (m == u'I') {
                ++i;
                if (format.mid(i).startsWith(u"64") || format.mid(i).startsWith(u"32"))
                    i += 2;
            } else {
                break;
            }
        }
        // Only the part read so far is copied; the character that stopped it is handled by the
        // next round. "50%" keeps its "%", and "%y" gives "%" now and "y" next. Arguments already
        // taken by a "*" stay used.
        if (i >= n || !IsConversion(format[i])) {
            // Not a conversion: the text stands as it is.
            out += format.mid(start, i - start);
            continue;
        }
        s.conv = format[i++];
        // Recognised only to be dropped: nothing is written and no argument is taken.
        if (s.conv == u'n')
            continue;
        if (next >= count)
            continue; // a missing argument writes nothing
        out += Convert(s, args[next++]);
    }
    return out;
}

} // namespace sorami::detail
