/*
 * Reads numbers in two stages: ScanNumber copies the characters of a number into a plain ASCII
 * text, and NumberValue converts that text, asking OutOfRangeValue when the result does not fit a
 * double. The scan lets through only sign, digits, point and exponent, so words such as "inf",
 * which from_chars would accept, stop there.
 */
#include "qpx/NumberText.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <limits>

namespace qpx {

namespace {
bool IsCSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || (u >= 9 && u <= 13);
}
bool IsAsciiDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }
} // namespace

std::string ScanNumber(QStringView t, qsizetype& end, bool skipCommas)
{
    const qsizetype n = t.size();
    // The next index from k on that is no comma being skipped.
    const auto at = [&](qsizetype k) {
        // Each index passes through here, so a comma is skipped wherever it stands, and end also
        // lies behind commas that trail the number: "1,000," gives "1000" and end 6.
        while (skipCommas && k < n && t[k] == u',')
            ++k;
        return k;
    };
    qsizetype i = at(0);
    while (i < n && IsCSpace(t[i]))
        i = at(i + 1);
    std::string number;
    if (i < n && (t[i] == u'+' || t[i] == u'-')) {
        // A "+" is dropped because from_chars does not accept one in front.
        if (t[i] == u'-')
            number += '-';
        i = at(i + 1);
    }
    bool digits = false;
    while (i < n && IsAsciiDigit(t[i])) {
        number += char(t[i].unicode());
        i = at(i + 1);
        digits = true;
    }
    if (i < n && t[i] == u'.') {
        number += '.';
        i = at(i + 1);
        while (i < n && IsAsciiDigit(t[i])) {
            number += char(t[i].unicode());
            i = at(i + 1);
            digits = true;
        }
    }
    // Digits on either side of the point will do: "5." and ".5" are numbers, "." is not.
    if (!digits) {
        number.clear();
        return number;
    }
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        // j runs ahead while i stays at the "e", so "12em" yields "12" with end 2.
        qsizetype j = at(i + 1);
        const std::size_t mantissa = number.size();
        number += 'e';
        if (j < n && (t[j] == u'+' || t[j] == u'-')) {
            number += char(t[j].unicode());
            j = at(j + 1);
        }
        if (j < n && IsAsciiDigit(t[j])) {
            while (j < n && IsAsciiDigit(t[j])) {
                number += char(t[j].unicode());
                j = at(j + 1);
            }
            i = j;
        } else {
            number.resize(mantissa); // an "e" without digits is not part of it
        }
    }
    end = i;
    return number;
}

bool NumberValue(const std::string& number, double& value, bool saturate)
{
    if (number.empty())
        return false;
    double v = 0;
    const char* first = number.data();
    const auto r = std::from_chars(first, first + number.size(), v, std::chars_format::general);
    // from_chars gives this same error for too large and too small, so OutOfRangeValue decides:
    // "1e999" becomes the largest double, "1e-999" becomes 0.
    if (r.ec == std::errc::result_out_of_range) {
        if (!saturate)
            return false;
        v = OutOfRangeValue(QByteArray::fromStdString(number));
    } else if (r.ec != std::errc() || !std::isfinite(v)) {
        return false;
    }
    value = v;
    return true;
}

double OutOfRangeValue(const QByteArray& number)
{
    // Qt's C-locale reading gives infinity exactly when it is too large.
    const double v = QLocale::c().toDouble(QLatin1String(number));
    if (std::isinf(v))
        return std::copysign(std::numeric_limits<double>::max(), v);
    return 0;
}

} // namespace qpx
