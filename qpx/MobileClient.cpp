#include "qpx/MobileClient.h"

#include "qpx/Config.h"
#include "qpx/MobileRequest.h"
#include "qpx/NumberText.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace qpx {

namespace {

// The leading decimal integer of a text (blanks, then a sign, then digits),
// held to the 64-bit range; 0 when there is none.
qint64 LeadingInt64(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    bool saturated = false;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const int digit = text[i].unicode() - u'0';
        if (!saturated && value > (kMax - digit) / 10)
            saturated = true;
        if (!saturated)
            value = value * 10 + digit;
    }
    if (saturated)
        return negative ? std::numeric_limits<qint64>::min() : kMax;
    return negative ? -value : value;
}

int LeadingInt(QStringView text)
{
    const qint64 v = LeadingInt64(text);
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(v);
}

// The amount of a "money" value: the decimal number that starts it (the one
// reading, NumberText.h). A number too large for a double reads as the
// largest double of its sign; a value that holds no number ("nan", "inf",
// "Infinity", text, nothing) reads as NaN. Either way the review's amount
// rule refuses it: it never turns into 0.
double MoneyValue(QStringView text)
{
    qsizetype end = 0;
    double value = 0;
    if (!NumberValue(ScanNumber(text, end), value, true))
        return std::numeric_limits<double>::quiet_NaN();
    return value;
}

} // namespace

QByteArray UrlEncodeUtf8(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
            out.append(c);
        } else if (b == ' ') {
            out.append('+');
        } else {
            out.append('%');
            out.append(hex[b >> 4]);
            out.append(hex[b & 0xF]);
        }
    }
    return out;
}

bool CheckMobileReply(const QString& reply, QString& error)
{
    if (reply.startsWith(u"[OK]\n"_s))
        return true;
    const qsizetype first = reply.indexOf(u'\n');
    if (first < 0)
        return false;
    const qsizetype next = reply.indexOf(u'\n', first + 1);
    const QString line = reply.mid(first + 1, next < 0 ? -1 : next - first - 1);
    const qsizetype eq = line.indexOf(u'=');
    if (eq > 0)
        error = u"서버응답 에러코드: %1\n"_s.arg(LeadingInt(QStringView(line).mid(eq + 1)));
    return false;
}

bool CallMobileApi(const QString& command, const QByteArray& body, QString& reply, QString& error,
                   const std::atomic<bool>* cancel)
{
    _tagHttpRequestError failure;
    QByteArray bytes;
    // Default options but the time: the reply is read whole, up to the
    // in-memory ceiling (a larger or cut reply fails as a transport
    // failure), and the whole request ends within the service's limit.
    _tagHttpRequestOption options;
    options.totalSeconds = MobileRequestSeconds();
    options.timeoutSeconds = std::min(options.timeoutSeconds, options.totalSeconds);
    options.cancel = cancel;
    if (!CallHttpRequest(&failure, MobileServiceUrl(command), &bytes, &body, &options)) {
        error = u"서버에 접속할 수 없거나, 서버에러입니다.\n\ner:%1, httpResponse:%2, lastError=%3"_s
                    .arg(failure.step)
                    .arg(failure.httpStatus)
                    .arg(failure.lastError);
        return false;
    }
    reply = QString::fromUtf8(bytes);
    return true;
}

bool MobileCreateUser(const QString& id, const QString& name, const QString& email, QString& error,
                      const std::atomic<bool>* cancel)
{
    const QByteArray body =
        "id=" + UrlEncodeUtf8(id) + "&name=" + UrlEncodeUtf8(name) + "&email=" + UrlEncodeUtf8(email);
    QString reply;
    if (!CallMobileApi(u"create_user"_s, body, reply, error, cancel))
        return false;
    return CheckMobileReply(reply, error);
}

bool MobileValidateUser(const QString& id, QString& error, int& lastIndex, const std::atomic<bool>* cancel)
{
    QString reply;
    if (!CallMobileApi(u"validate_user"_s, "id=" + UrlEncodeUtf8(id), reply, error, cancel))
        return false;
    if (!CheckMobileReply(reply, error))
        return false;
    const qsizetype at = reply.indexOf(u"lastIndex"_s);
    if (at <= 0)
        return false;
    const qsizetype eq = reply.indexOf(u'=', at);
    if (eq <= 0)
        return false;
    lastIndex = LeadingInt(QStringView(reply).mid(eq + 1).trimmed());
    return true;
}

bool MobileGetSpendHistory(const QString& id, int from, std::vector<_tagMobileEntry>* entries, QString& error,
                           const std::atomic<bool>* cancel)
{
    const QByteArray body = "id=" + UrlEncodeUtf8(id) + "&from=" + QByteArray::number(from);
    QString reply;
    if (!CallMobileApi(u"get_spendhistory"_s, body, reply, error, cancel))
        return false;
    if (!CheckMobileReply(reply, error))
        return false;
    // Lines end with "\n"; a last line without one is not complete.
    qsizetype start = reply.indexOf(u'\n') + 1;
    const QStringView all(reply);
    while (start > 0 && start < all.size()) {
        const qsizetype end = reply.indexOf(u'\n', start);
        if (end < 0)
            break;
        const QStringView line = all.mid(start, end - start);
        if (line.size() > 2 && line.front() == u'[' && line.back() == u']' && entries)
            ParseMobileEntry(line.mid(1, line.size() - 2).toString(), entries);
        start = end + 1;
    }
    return true;
}

QString MobileDateText(qint64 seconds)
{
    // Beyond what the calendar types hold, there is no date.
    constexpr qint64 kLimit = qint64(100000) * 366 * 86400;
    if (seconds > kLimit || seconds < -kLimit)
        return QString();
    const QDateTime t = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::systemTimeZone());
    if (!t.isValid())
        return QString();
    const QDate d = t.date();
    if (d.year() < kMobileFirstYear || d.year() > kMobileLastYear)
        return QString(); // a bad date, refused where the entry is saved
    return QString::asprintf("%d-%02d-%02d", d.year(), d.month(), d.day());
}

void ParseMobileEntry(const QString& pairs, std::vector<_tagMobileEntry>* entries)
{
    _tagMobileEntry entry;
    const QStringView text(pairs);
    qsizetype pos = 0;
    for (;;) {
        const qsizetype cr = pairs.indexOf(u'\r', pos);
        if (cr < 0 || cr == pos)
            break;
        const QStringView pair = text.mid(pos, cr - pos);
        const qsizetype eq = pair.indexOf(u'=');
        if (eq > 0) {
            const QStringView key = pair.left(eq);
            const QStringView value = pair.mid(eq + 1);
            if (key == u"money")
                entry.money = MoneyValue(value);
            else if (key == u"memo")
                entry.memo = value.toString();
            else if (key == u"item")
                entry.item = value.toString();
            else if (key == u"date")
                entry.date = MobileDateText(LeadingInt64(value));
            else if (key == u"account")
                entry.account = value.toString();
            else if (key == u"index")
                entry.index = LeadingInt(value);
        }
        pos = cr + 1;
    }
    if (entries && entry.index >= -1)
        entries->push_back(std::move(entry));
}

} // namespace qpx
