/*
 * Chooses the reader for a workbook by its first bytes and turns raw cell values into text.
 * OpenFirstSheet refuses by existence, size and signature before OpenXls or OpenXlsx gets the
 * path. The number, date and format helpers keep no state between calls and answer an unusable
 * value with an empty text or false. The refusal reasons take their figures from the constants of
 * SheetSource.h, so a changed bound changes its message too.
 */
#include "import/SheetSource.h"

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace sorami::importer {

FileKind DetectKind(const QByteArray& head)
{
    if (head.isEmpty())
        return FileKind::Empty;
    static const char ole2[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    // The explicit length leaves out the literal's closing NUL; a head shorter than eight bytes
    // cannot match.
    if (head.startsWith(QByteArray(ole2, 8)))
        return FileKind::Ole2;
    // A local file header, or the end record of an empty archive.
    if (head.startsWith(QByteArray("PK\x03\x04", 4)) || head.startsWith(QByteArray("PK\x05\x06", 4)))
        return FileKind::Zip;
    return FileKind::Other;
}

std::unique_ptr<SheetSource> OpenFirstSheet(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QFileInfo::exists(path) ? u"파일을 읽을 수 없습니다. (권한이 없거나 다른 프로그램이 사용 중입니다)"_s
                                        : u"파일이 없습니다."_s;
        return nullptr;
    }
    // A file of exactly kMaxFileBytes still passes.
    if (file.size() > kMaxFileBytes) {
        error = ReasonTooLarge();
        return nullptr;
    }
    // Eight bytes cover the longest signature DetectKind compares.
    const QByteArray head = file.read(8);
    file.close();
    switch (DetectKind(head)) {
    case FileKind::Empty:
        error = u"빈 파일입니다. (크기 0)"_s;
        return nullptr;
    case FileKind::Ole2:
        return OpenXls(path, error);
    case FileKind::Zip:
        return OpenXlsx(path, error);
    case FileKind::Other:
        break;
    }
    error = u"엑셀 통합 문서 형식이 아닙니다. (HTML, CSV 등 다른 형식의 파일이 엑셀 확장자로 저장되었을 수 있습니다)"_s;
    return nullptr;
}

QString NumberText(double value)
{
    if (!std::isfinite(value))
        return QString();
    // -0.0 compares equal to 0, so it gives "0" as well.
    if (value == 0)
        return u"0"_s;
    // Whole amounts (most cells of a statement) need no rounding to 15 digits.
    if (std::fabs(value) < 1e15 && value == std::trunc(value))
        return QString::number(qint64(value));
    // Rounding to 15 digits hides binary noise: 0.1 + 0.2 gives "0.3".
    QString text = QString::number(value, 'g', 15);
    // Plain digits where a spreadsheet shows them so (up to 15 digits before
    // the point); the exponent form stays for very large or small values.
    if (text.contains(u'e')) {
        const double a = std::fabs(value);
        if (a >= 1e-4 && a < 1e15) {
            // Reached when rounding lifts a value to the next power of ten: 999999999999999.875
            // became "1e+15" above. Here it is written out, cut before its 16th digit to
            // "999999999999999." and loses the point.
            text = QString::number(value, 'f', 15);
            // Cut to 15 significant digits, then trailing zeros.
            int sig = 0;
            int i = 0;
            bool started = false;
            for (; i < text.size(); ++i) {
                const QChar c = text[i];
                if (c.isDigit()) {
                    // Zeros before the first other digit are not significant; zeros after it
                    // count.
                    if (c != u'0' || started) {
                        started = true;
                        // Stops with i on the 16th significant digit, so truncate drops it and the
                        // rest. With fewer digits i ends at the size and nothing is cut.
                        if (++sig > 15)
                            break;
                    }
                }
            }
            text.truncate(i);
            // Without a point the trailing zeros belong to the whole number and must stay.
            if (text.contains(u'.')) {
                while (text.endsWith(u'0'))
                    text.chop(1);
                if (text.endsWith(u'.'))
                    text.chop(1);
            }
        } else {
            text.replace(u'e', u'E');
        }
    }
    return text;
}

QString SerialDateText(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466) // 10000-01-01
        return QString();
    double days = std::floor(serial);
    qint64 seconds = std::llround((serial - days) * 86400.0);
    // Rounding can reach a full day: 45291.999999 gives 86400 seconds, which must become 45292 at
    // midnight rather than "24:00:00".
    if (seconds >= 86400) {
        seconds -= 86400;
        days += 1;
    }
    const qint64 d = qint64(days);
    const auto ymd = [](const QDate& date) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", date.year(), date.month(), date.day());
        return QString::fromLatin1(buf);
    };
    QString datePart;
    // Day 0 is a real date in this system: 0.5 gives "1904-01-01 12:00:00", not a bare time.
    if (date1904) {
        datePart = ymd(QDate(1904, 1, 1).addDays(d));
    } else if (d == 0) {
        datePart.clear(); // a time of day only
    } else if (d == 60) {
        datePart = u"1900-02-29"_s; // the day the 1900 system counts but the calendar has not
    } else {
        // The base moves back one day after the invented 29 February: 59 is 1900-02-28 from 31
        // December, 61 is 1900-03-01 from 30 December.
        datePart = ymd(QDate(1899, 12, d < 60 ? 31 : 30).addDays(d));
    }
    QString timePart;
    // A missing date forces the time out, so serial 0 gives "00:00:00" and an empty result stays
    // reserved for no date.
    if (seconds != 0 || datePart.isEmpty())
    {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", int(seconds / 3600), int((seconds / 60) % 60),
                      int(seconds % 60));
        timePart = QString::fromLatin1(buf);
    }
    if (datePart.isEmpty())
        return timePart;
    return timePart.isEmpty() ? datePart : datePart + u' ' + timePart;
}

QString DropMidnight(const QString& text)
{
    // 19 is ten characters of date plus the nine compared here; the date part itself is not
    // checked.
    if (text.size() == 19 && text.endsWith(u" 00:00:00"_s))
        return text.left(10);
    return text;
}

bool IsBuiltinDateFormat(int id)
{
    // 14-22 and 45-47 everywhere; 27-36 and 50-58 are the East Asian
    // locales' date formats (a Korean spreadsheet uses them).
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

bool IsDateFormatCode(const QString& code)
{
    // The first section, without literals, escapes, fills, colours and
    // locale tags; a date or time part letter left over makes it a date.
    QString plain;
    bool quoted = false;
    int bracket = 0;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            if (c == u'"')
                quoted = false;
            continue;
        }
        if (c == u'"') {
            quoted = true;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // Skips the character after the mark too, so the "d" in "\d" does not count as a day.
            ++i;
        } else if (c == u'[') {
            ++bracket;
            // Elapsed time ([h], [mm], [ss]) is a time format.
            const int close = code.indexOf(u']', i);
            // Added whole here because the loop ignores characters while bracket is above 0.
            // "[Red]" adds nothing; "[hh]" adds "hh".
            const QString inner = close > i ? code.mid(i + 1, close - i - 1).toLower() : QString();
            if (!inner.isEmpty() && (inner.count(u'h') == inner.size() || inner.count(u'm') == inner.size()
                                     || inner.count(u's') == inner.size()))
                plain += inner;
        } else if (c == u']') {
            if (bracket > 0)
                --bracket;
        } else if (bracket == 0) {
            // Only a semicolon outside quotes and brackets ends the section.
            if (c == u';')
                break;
            plain += c.toLower();
        }
    }
    // "General" must leave here, or its "g" would pass for an era year below.
    if (plain.isEmpty() || plain == u"general"_s)
        return false;
    for (const QChar c : plain) {
        if (c == u'd' || c == u'm' || c == u'y' || c == u'h' || c == u's')
            return true;
    }
    // Era years ("e", "g") of the East Asian calendars, unless the "e" is
    // the exponent of a scientific format.
    if (plain.contains(u'g'))
        return true;
    // "0.00E+00" arrives in lower case and holds "e+", so it stays a number.
    if (plain.contains(u'e') && !plain.contains(u"e+"_s) && !plain.contains(u"e-"_s))
        return true;
    return false;
}

QString CellName(int row, int column)
{
    // Gives one letter only, so column must be below kColumns: 25 is "Z", 26 would be "[".
    return QString(QChar(u'A' + column)) + QString::number(row);
}

namespace {

// 1234567 -> "1,234,567".
QString Grouped(qint64 n)
{
    // Expects n not negative, since a minus sign would be counted as a digit. Working from the
    // right keeps the positions still to come valid.
    QString digits = QString::number(n);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u',');
    return digits;
}

} // namespace

QString ReasonDamaged() { return u"파일이 손상되었거나 끝이 잘려 있습니다."_s; }
QString ReasonTooLarge()
{
    return u"파일이 너무 큽니다. (파일 %1MB, 압축을 푼 내용 %2MB까지 읽습니다)"_s.arg(kMaxFileBytes >> 20)
        .arg(kMaxPartBytes >> 20);
}
QString ReasonTooManyRows() { return u"시트의 행이 너무 많습니다. (%1행까지 읽습니다)"_s.arg(Grouped(kMaxRows)); }
QString ReasonPassword() { return u"암호로 보호된 파일입니다. 암호를 해제하고 저장한 뒤 다시 시도해 주세요."_s; }
QString ReasonDtd() { return u"허용되지 않는 XML 문서 형식 선언(DTD)이 들어 있습니다."_s; }
QString ReasonTooDeep()
{
    return u"XML 요소가 너무 깊이 중첩되어 있습니다. (%1단계까지 읽습니다)"_s.arg(kMaxXmlDepth);
}
QString ReasonTokenTooLong()
{
    return u"XML 태그나 글자, 주석 하나가 너무 깁니다. (하나에 %1MB까지 읽습니다)"_s.arg(kMaxXmlToken >> 20);
}
QString ReasonTooMuchWork()
{
    // The arguments fill the placeholders in number order, so their order must follow the text;
    // the shifts turn bytes into MB and KB.
    return u"시트의 행 수에 비해 파일 내용이 너무 많습니다. (XML 요소 %1개와 행마다 %2개, 압축을 푼 내용 %3MB와 "
           u"행마다 %4KB까지 읽습니다)"_s.arg(Grouped(kBaseElements))
        .arg(kElementsPerRow)
        .arg(kBaseBytes >> 20)
        .arg(kBytesPerRow >> 10);
}
QString ReasonTooMuchText()
{
    return u"시트의 글자가 너무 많습니다. (모든 셀의 글자를 합쳐 %1자까지 읽습니다)"_s.arg(Grouped(kMaxSheetChars));
}
QString ReasonTooManyStrings()
{
    return u"공유 문자열이 너무 많습니다. (%1개까지 읽습니다)"_s.arg(Grouped(kMaxSharedStrings));
}
QString ReasonSharedStringTooLong()
{
    return u"공유 문자열 하나의 글자가 너무 깁니다. (하나에 %1자까지 읽습니다)"_s.arg(Grouped(kMaxCellChars));
}
QString ReasonCellTooLong(int row, int column)
{
    return u"%1 셀의 글자가 너무 깁니다. (셀 하나에 %2자까지 읽습니다)"_s.arg(CellName(row, column),
                                                                          Grouped(kMaxCellChars));
}
QString ReasonTooManyCells()
{
    // The limit counts the header row too: 100,001 rows of 26 columns show as "2,600,026".
    return u"시트의 셀이 너무 많습니다. (A~Z열에서 %1개까지 읽습니다)"_s.arg(Grouped(kMaxXlsCells));
}

} // namespace sorami::importer
