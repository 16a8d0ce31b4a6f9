/*
 * Converts amounts, numbers and dates between values and text, computes month steps and accounting
 * periods, and asks the user short questions through one message-box function. Formatting an
 * amount ends in WholeMoney for whole values or in GroupDigits for the rest, and the
 * floating-point parsers all rest on ReadDouble. Grouping, decimals and the first day of the
 * accounting month come from the global settings at the time of the call, so a changed setting
 * shows in the next result. Parsers report failure by 0, an empty optional, false or an invalid
 * date, depending on the function.
 */
#include "core/Utility.h"

#include "core/AppServices.h"
#include "core/IniFile.h"
#include "core/Settings.h"
#include "qpx/NumberText.h"

#include <charconv>
#include <cmath>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace sorami {

// ---- numbers ----------------------------------------------------------------

namespace {

// The grouped digits of a whole amount, written directly: the text the
// general formatting gives, many times quicker (nearly every amount of a
// ledger is whole).
QString WholeMoney(qint64 whole)
{
    if (whole == 0)
        return u"0"_s; // -0 too: a zero carries no sign
    const int group = Money4Digit.Get() != 0 ? 4 : 3;
    const bool negative = whole < 0;
    // Negating in unsigned arithmetic stays defined even for the smallest qint64, which has no
    // positive counterpart.
    quint64 rest = negative ? 0 - quint64(whole) : quint64(whole);
    char16_t buffer[32];
    int at = 32;
    int digits = 0;
    // Fills the buffer from its end, lowest digit first, and puts a comma in front of each
    // completed group: 1234567 becomes "1,234,567" in threes and "123,4567" in fours. The 19
    // digits of a qint64 with commas and sign fit easily in 32 characters.
    while (rest != 0) {
        if (digits != 0 && digits % group == 0)
            buffer[--at] = u',';
        buffer[--at] = char16_t(u'0' + rest % 10);
        rest /= 10;
        ++digits;
    }
    if (negative)
        buffer[--at] = u'-';
    return QString(reinterpret_cast<const QChar*>(buffer + at), 32 - at);
}

} // namespace

QString FormatMoney(double amount, bool keepAllDecimals)
{
    // Below 1e15 a whole double converts to qint64 exactly. Larger amounts, fractions and NaN fail
    // this test and take the general route.
    if (bDollorDot.Get() == 0 && std::fabs(amount) < 1e15 && amount == std::trunc(amount))
        return WholeMoney(qint64(amount));
    QString text;
    // keepAllDecimals matters only while bDollorDot is on; with it off, trailing zeros are trimmed
    // in either case.
    if (bDollorDot.Get() != 0 && !keepAllDecimals) {
        text = FormatString(u"%.2f"_s, amount);
    } else {
        // "%f" writes six decimals, so 12.5 arrives as "12.500000"; the zeros are cut from the
        // fraction to give "12.5". If only the point remains, it goes too.
        text = FormatString(u"%f"_s, amount);
        const qsizetype p = text.lastIndexOf(u'.');
        if (p > 0) {
            QString fraction = text.mid(p);
            while (fraction.endsWith(u'0'))
                fraction.chop(1);
            text = fraction == u"."_s ? text.left(p) : text.left(p) + fraction;
        }
    }
    // An amount that shows as zero carries no sign.
    if (text.startsWith(u'-')) {
        // Judged on the rounded text and not on the amount: -0.001 at two decimals is "-0.00" and
        // becomes "0.00".
        bool allZero = true;
        for (QChar c : text)
            if (c.isDigit() && c != u'0')
                allZero = false;
        if (allZero)
            text.remove(0, 1);
    }
    return GroupDigits(text);
}

QString GroupDigits(const QString& number)
{
    const int group = Money4Digit.Get() != 0 ? 4 : 3;
    QString text = number;
    // Commas already present are dropped first, so text that is already grouped can be passed in,
    // also after Money4Digit has changed.
    text.remove(u',');
    qsizetype pos = text.indexOf(u'.');
    if (pos < 0)
        pos = text.size();
    // Works leftwards from the point, or from the end when there is none; after each insertion pos
    // is the leftmost comma. "1234567.5" becomes "1234,567.5" and then "1,234,567.5".
    while (pos > group) {
        // Keeps a comma from landing right after the sign: "-123456" stops at "-123,456" and does
        // not become "-,123,456".
        if (pos - group == 1 && text.startsWith(u'-'))
            break;
        text.insert(pos - group, u',');
        pos = text.indexOf(u',');
    }
    return text;
}

namespace {
bool IsCSpace(QChar c)
{
    // Codes 9 to 13 are tab, line feed, vertical tab, form feed and carriage return.
    const char16_t u = c.unicode();
    return u == u' ' || (u >= 9 && u <= 13);
}

// Reads the decimal number at the start of a text, after blanks, every ","
// passed over (the one reading of qpx/NumberText.h). False when there is
// none or it does not fit; with saturate, a number too large for a double
// reads as the largest double of its sign instead. end is where the number
// stops.
bool ReadDouble(QStringView t, double& value, qsizetype& end, bool saturate)
{
    qsizetype stop = 0;
    if (!qpx::NumberValue(qpx::ScanNumber(t, stop, true), value, saturate))
        return false;
    // Written only on success; on failure the caller's end keeps its value.
    end = stop;
    return true;
}

// The leading decimal number of a text; 0 when none or out of range (with
// saturate, a number too large for a double as the largest of its sign).
double LeadingDouble(QStringView t, bool saturate)
{
    double value = 0;
    qsizetype end = 0;
    return ReadDouble(t, value, end, saturate) ? value : 0;
}
} // namespace

double ParseDouble(const QString& text) { return LeadingDouble(text, false); }

double ParseDoubleSaturating(const QString& text) { return LeadingDouble(text, true); }

// Unlike ParseDoubleSaturating, this lets the caller tell a text without a number from a real 0.
std::optional<double> ParseLeadingNumberSaturating(const QString& text)
{
    double value = 0;
    qsizetype end = 0;
    if (!ReadDouble(text, value, end, true))
        return std::nullopt;
    return value;
}

namespace {
std::optional<double> WholeNumber(const QString& text, bool saturate)
{
    double value = 0;
    qsizetype end = 0;
    if (!ReadDouble(text, value, end, saturate))
        return std::nullopt;
    // After the number only blanks and commas may follow: "1,200 " is accepted, "1200x" is not.
    for (qsizetype i = end; i < text.size(); ++i)
        if (!IsCSpace(text[i]) && text[i] != u',')
            return std::nullopt;
    return value;
}
} // namespace

std::optional<double> ParseWholeNumber(const QString& text) { return WholeNumber(text, false); }

std::optional<double> ParseWholeNumberSaturating(const QString& text) { return WholeNumber(text, true); }

int ParseInt(const QString& text)
{
    // Commas go first so that a grouped number is read as one: "12,345" is passed on as "12345".
    QString t = text;
    t.remove(u',');
    return LeadingInt(t);
}

QString IntToString(int value) { return QString::number(value); }

QString DoubleToString(double value) { return FormatString(u"%f"_s, value); }

// ---- dates ------------------------------------------------------------------

QString FormatDate(int year, int month, int day) { return FormatString(u"%d-%02d-%02d"_s, year, month, day); }

QString FormatDate(const QDate& date) { return FormatDate(date.year(), date.month(), date.day()); }

QString FormatStoredDate(int year, int month, int day)
{
    // The year is padded to four digits, so for years 0 to 9999 stored dates sort as text in date
    // order. FormatDate leaves the year unpadded.
    return FormatString(u"%04d-%02d-%02d"_s, year, month, day);
}

QString FormatStoredDate(const QDate& date)
{
    return date.isValid() ? FormatStoredDate(date.year(), date.month(), date.day()) : QString();
}

QString FormatSqlDate(int year, int month, int day)
{
    return u'\'' + FormatStoredDate(year, month, day) + u'\'';
}

// Goes by the three numbers and not through the QDate form of FormatStoredDate, so an invalid
// date, whose parts are 0, gives a quoted '0000-00-00' and not empty text.
QString FormatSqlDate(const QDate& date) { return FormatSqlDate(date.year(), date.month(), date.day()); }

// Changes text in place and returns how many quotes were doubled: "it's" becomes "it''s" with
// result 1. Call it once per text, since a second call doubles them again.
int EscapeSqlQuotes(QString& text)
{
    const int count = int(text.count(u'\''));
    if (count)
        text.replace(u'\'', u"''"_s);
    return count;
}

bool ParseDate(const QString& text, int& year, int& month, int& day)
{
    const QStringList parts = text.split(u'-');
    if (parts.size() < 3)
        return false;
    const int y = LeadingInt(parts[0]);
    const int m = LeadingInt(parts[1]);
    const int d = LeadingInt(parts[2]);
    // Year and month are checked before the QDate is built, so the day is compared with a real
    // month length: 2023-02-29 is refused, 2024-02-29 accepted. The outputs are written only after
    // this test.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > QDate(y, m, 1).daysInMonth())
        return false;
    year = y;
    month = m;
    day = d;
    return true;
}

QDate ParseDate(const QString& text)
{
    int y = 0, m = 0, d = 0;
    return ParseDate(text, y, m, d) ? QDate(y, m, d) : QDate();
}

bool GetDateRange(const QString& startText, const QString& endText, _tagDateRange& range)
{
    _tagDateRange r;
    if (!ParseDate(startText, r.startYear, r.startMonth, r.startDay))
        return false;
    if (!ParseDate(endText, r.endYear, r.endMonth, r.endDay))
        return false;
    // Assigned before the order check: a reversed range still reaches the caller along with false,
    // while unreadable text leaves range untouched. Only the reversed case shows a message. Equal
    // dates are a valid range of one day.
    range = r;
    if (QDate(r.endYear, r.endMonth, r.endDay) < QDate(r.startYear, r.startMonth, r.startDay)) {
        AppMessageBox(u"시작날짜가 끝날짜보다 더 뒤입니다."_s, MB_OK);
        return false;
    }
    return true;
}

// ---- names ------------------------------------------------------------------

QString GetTransferTypeName(int type)
{
    switch (type) {
    case 0:
        return u"수입"_s;
    case 1:
        return u"지출"_s;
    case 2:
        return u"이체"_s;
    default:
        return u"NULL"_s;
    }
}

QString GetTransferPropertyName(int property)
{
    // Indexed by property, 0 to 11; the table in GetTransferPropertyShortName must keep the same
    // order. Out of range, this one gives "NULL" and the short one an empty string.
    static const char16_t* const names[] = {u"수입",      u"투자수입", u"지출",     u"실수지출",
                                            u"1회성지출", u"이체",     u"저축/투자이체", u"고정지출",
                                            u"저축/투자", u"지출제외", u"수입제외", u"부채이체"};
    if (property < 0 || property >= int(std::size(names)))
        return u"NULL"_s;
    return QString::fromUtf16(names[property]);
}

QString GetTransferPropertyShortName(int property)
{
    static const char16_t* const names[] = {u"수입",      u"투자수입", u"지출",     u"실수", u"일회", u"이체",
                                            u"투자",      u"고정",     u"저축/투자", u"지출제외", u"수입제외",
                                            u"부채이체"};
    if (property < 0 || property >= int(std::size(names)))
        return QString();
    return QString::fromUtf16(names[property]);
}

// ---- months, interest, periods ----------------------------------------------

void AddMonth(QDate& date, int day)
{
    if (!date.isValid())
        return;
    // Steps from the first of the month, so a long month cannot affect the step. The wanted day is
    // then cut to the new month's length: 2024-01-31 with day 31 gives 2024-02-29, and a further
    // step with 31 gives 2024-03-31. A day of 0 or less means the last day.
    const QDate first = QDate(date.year(), date.month(), 1).addMonths(1);
    if (!first.isValid())
        return;
    const int length = first.daysInMonth();
    const int d = (day <= 0 || day > length) ? length : day;
    date = QDate(first.year(), first.month(), d);
}

void AddMonth(QDateTime& date, int day)
{
    QDate d = date.date();
    AddMonth(d, day);
    // The time of day is dropped: the result is midnight.
    date = QDateTime(d, QTime(0, 0));
}

void AddMonths(QDate& date, int count, int day)
{
    for (int i = 0; i < count; ++i)
        AddMonth(date, day);
}

void AddMonths(QDateTime& date, int count, int day)
{
    // Returns before the conversion below, so a count of 0 keeps the time of day.
    if (count <= 0)
        return;
    QDate d = date.date();
    AddMonths(d, count, day);
    date = QDateTime(d, QTime(0, 0));
}

double AddMonthlyInterest(double amount, int months, const QString& rateText)
{
    if (rateText.isEmpty())
        return amount;
    const double rate = ParseDouble(rateText);
    // Written as a negation so that NaN is turned away together with zero and negative rates.
    if (!(rate > 0))
        return amount;
    // Simple interest at a yearly percentage: 1000000 for 6 months at "3.5" earns 17500 and gives
    // 1017500.
    return amount + rate * (double(months) * amount) / 100.0 / 12.0;
}

double MoneyUnit() { return bDollorDot.Get() != 0 ? 0.01 : 1.0; }

// With basisDay 25 and today 2024-03-10, the period runs from 2024-02-25 to 2024-03-24. Day 0
// stands for the last day of the month: on 2024-03-31 the period runs from that day to 2024-04-29.
void GetAccountingPeriodFor(const QDate& today, int basisDay, QDate& start, QDate& end)
{
    const int b = basisDay < 0 ? 1 : basisDay;
    const int y = today.year(), m = today.month(), d = today.day();
    // Step 1: the start month.
    QDate startMonth(y, m, 1);
    // Before this month's basis day the period began last month. A basis day longer than this
    // month always lands here, so the fallback to the first of today's month below is reached only
    // with startMonth one month back.
    const bool before = b == 0 ? d < today.daysInMonth() : d < b;
    if (before)
        startMonth = startMonth.addMonths(-1);
    // Step 2: the start day.
    if (b == 0)
        start = QDate(startMonth.year(), startMonth.month(), startMonth.daysInMonth());
    else if (b <= startMonth.daysInMonth())
        start = QDate(startMonth.year(), startMonth.month(), b);
    else
        start = QDate(y, m, 1);
    // Steps 3 and 4: the end.
    const QDate endMonth = startMonth.addMonths(1);
    const int endLength = endMonth.daysInMonth();
    // The end is the day before the next basis day. If the end month is too short for it, the
    // period fills that month: with day 31, 2024-03-31 to 2024-04-30, and the next one starts on
    // 2024-05-01.
    if (b == 0)
        end = QDate(endMonth.year(), endMonth.month(), endLength).addDays(-1);
    else if (b > endLength)
        end = QDate(endMonth.year(), endMonth.month(), endLength);
    else
        end = QDate(endMonth.year(), endMonth.month(), b).addDays(-1);
}

void GetAccountingPeriod(int& startYear, int& startMonth, int& startDay, int& endYear, int& endMonth, int& endDay)
{
    QDate start, end;
    GetAccountingPeriodFor(Today(), bBasisDay.Get(), start, end);
    startYear = start.year();
    startMonth = start.month();
    startDay = start.day();
    endYear = end.year();
    endMonth = end.month();
    endDay = end.day();
}

// ---- message boxes ------------------------------------------------------------

int AppMessageBox(const QString& text, unsigned type)
{
    return ShowMessageBox(text, u"소라미2"_s, type);
}

bool ConfirmDelete(const QString& text)
{
    // Only Yes counts as consent; any other answer leaves the item alone.
    return AppMessageBox(text + u"\n\n정말로 삭제하겠습니까?"_s, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

QString NameProblem(const QString& name, const std::optional<QString>& oldName, const QStringList& names)
{
    // An unchanged name passes before the other tests, even if it is empty or already occurs
    // twice.
    if (oldName && name == *oldName)
        return QString();
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return u"이름이 비어 있습니다. 이름을 입력하세요."_s;
    // When renaming, the first entry equal to the old name is the item itself and is skipped once;
    // a second such entry still counts as a clash. For a new name there is nothing to skip.
    bool ownSkipped = !oldName;
    for (const QString& n : names) {
        if (!ownSkipped && n == *oldName) {
            ownSkipped = true;
            continue;
        }
        // Both sides are trimmed, so names differing only in outer blanks clash; upper and lower
        // case stay distinct. The caller's name itself is not trimmed.
        if (n.trimmed() == wanted)
            return u"같은 이름이 이미 있습니다: %1\n\n다른 이름을 입력하세요."_s.arg(wanted);
    }
    return QString();
}

bool AcceptName(const QString& name, const std::optional<QString>& oldName, const QStringList& names)
{
    const QString problem = NameProblem(name, oldName, names);
    if (problem.isEmpty())
        return true;
    AppMessageBox(problem, MB_OK | MB_ICONWARNING);
    return false;
}

bool AskToAllowZeroAmounts()
{
    // The second button is the default, so pressing Enter declines. Yes is stored in bAllowZero
    // and therefore lasts beyond this entry.
    if (AppMessageBox(u"금액이 0원입니다.\n앞으로도 금액 0원 거래를 허용하겠습니까?"_s,
                      MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2)
        != IDYES)
        return false;
    bAllowZero.Set(1);
    return true;
}

} // namespace sorami
