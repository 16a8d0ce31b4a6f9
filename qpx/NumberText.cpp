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

QByteArray ScanNumber(QStringView t, qsizetype& end)
{
    qsizetype i = 0;
    const qsizetype n = t.size();
    while (i < n && IsCSpace(t[i]))
        ++i;
    QByteArray number;
    if (i < n && (t[i] == u'+' || t[i] == u'-')) {
        if (t[i] == u'-')
            number += '-';
        ++i;
    }
    bool digits = false;
    while (i < n && IsAsciiDigit(t[i])) {
        number += char(t[i++].unicode());
        digits = true;
    }
    if (i < n && t[i] == u'.') {
        number += '.';
        ++i;
        while (i < n && IsAsciiDigit(t[i])) {
            number += char(t[i++].unicode());
            digits = true;
        }
    }
    if (!digits)
        return QByteArray();
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        qsizetype j = i + 1;
        QByteArray exponent("e");
        if (j < n && (t[j] == u'+' || t[j] == u'-'))
            exponent += char(t[j++].unicode());
        if (j < n && IsAsciiDigit(t[j])) {
            while (j < n && IsAsciiDigit(t[j]))
                exponent += char(t[j++].unicode());
            number += exponent;
            i = j;
        }
    }
    end = i;
    return number;
}

bool NumberValue(const QByteArray& number, double& value, bool saturate)
{
    if (number.isEmpty())
        return false;
    double v = 0;
    const char* first = number.constData();
    const auto r = std::from_chars(first, first + number.size(), v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        if (!saturate)
            return false;
        v = OutOfRangeValue(number);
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
