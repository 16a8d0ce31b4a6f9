/*
 * Turns the bytes of an ini file into text, the text into a flat list of classified lines, and
 * looks values up in that list by index. ReadIniValue runs the whole chain for one value:
 * DecodeIniBytes, ParseIniText, IniLookup, then the cut to maxChars. Nothing is cached, so a
 * caller wanting several values saves work by parsing once and calling IniLookup on the list. Each
 * line keeps its original text, and a value is extracted from it only at lookup.
 */
#include "qpx/IniRead.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <iconv.h>

using namespace Qt::Literals::StringLiterals;

namespace qpx {

namespace {

// If iconv has no CP949 converter, the bytes are read as UTF-8 with replacement characters, so the
// caller still gets text.
QString DecodeCp949(const QByteArray& bytes)
{
    iconv_t cd = iconv_open("UTF-16LE", "CP949");
    if (cd == iconv_t(-1))
        return QString::fromUtf8(bytes);
    QByteArray out;
    // Two output bytes per input byte suffice: a one-byte or two-byte character becomes one UTF-16
    // unit, and so does a replacement mark. 10 bytes get a buffer of 36.
    out.resize(bytes.size() * 2 + 16);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char* dst = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        // iconv moves the pointers and counts past what it converted, even when it fails, so the
        // loop resumes at the offending byte. Skipping one byte there guarantees progress, also
        // for a character cut off at the end.
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) == size_t(-1)) {
            if (errno == E2BIG)
                break; // cannot happen: every byte gives at most one unit
            // A byte that is not CP949: keep going with a replacement mark.
            ++in;
            --inLeft;
            if (outLeft >= 2) {
                *dst++ = char(0xFD);
                *dst++ = char(0xFF);
                outLeft -= 2;
            }
        }
    }
    iconv_close(cd);
    // outLeft is the unused tail. For "ab" the buffer is 20 bytes with 16 left over, which leaves
    // 4 bytes, or 2 characters.
    out.resize(out.size() - qsizetype(outLeft));
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(out.constData()), out.size() / 2);
}

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

QString TrimBlanks(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b).toString();
}

// The marks are tested first because the bytes FF and FE are invalid in UTF-8 and would send a
// UTF-16 file to the CP949 fallback. A file with a UTF-8 mark stays UTF-8 even if some of its
// bytes are invalid.
QString DecodeIniBytes(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder dec(QStringConverter::Utf16BE);
        return dec.decode(bytes.mid(2));
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    // Stateless makes a sequence cut off at the end count as an error instead of waiting for more
    // input, so such a file also goes to CP949.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return DecodeCp949(bytes);
}

QString UnquoteIniValue(const QString& raw)
{
    QString v = TrimBlanks(raw);
    // The size test keeps a lone quote from matching itself. Blanks inside the quotes survive, as
    // trimming happens before the quotes are removed.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

IniLine ParseIniLine(const QString& text)
{
    IniLine line;
    line.text = text;
    const QString t = TrimBlanks(text);
    if (t.isEmpty() || t.startsWith(u';'))
        return line;
    // Text after the first "]" is ignored. A line with "[" but no "]" stays Other, even if it
    // contains "=".
    if (t.startsWith(u'[')) {
        const qsizetype close = t.indexOf(u']');
        if (close > 0) {
            line.kind = IniLine::Section;
            line.name = TrimBlanks(QStringView(t).mid(1, close - 1));
        }
        return line;
    }
    const qsizetype eq = t.indexOf(u'=');
    if (eq > 0) {
        const QString key = TrimBlanks(QStringView(t).left(eq));
        if (!key.isEmpty()) {
            line.kind = IniLine::Key;
            line.name = key;
        }
    }
    return line;
}

QList<IniLine> ParseIniText(const QString& text, QString* eol)
{
    QList<IniLine> lines;
    if (eol)
        *eol = text.contains(u"\r\n"_s) ? u"\r\n"_s : u"\n"_s;
    if (text.isEmpty())
        return lines;
    QString normal = text;
    // CR LF has to be replaced before the single CR, or each CR LF would become two line ends and
    // add an empty line.
    normal.replace(u"\r\n"_s, u"\n"_s);
    normal.replace(u'\r', u'\n');
    QStringList parts = normal.split(u'\n');
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast(); // the line end of the last line
    lines.reserve(parts.size());
    for (const QString& p : parts)
        lines.append(ParseIniLine(p));
    return lines;
}

int IniFindSection(const QList<IniLine>& lines, const QString& section)
{
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].kind == IniLine::Section && SameName(lines[i].name, section))
            return i;
    return -1;
}

// The result is exclusive and equals lines.size() for the last section.
int IniSectionEnd(const QList<IniLine>& lines, int header)
{
    int i = header + 1;
    while (i < lines.size() && lines[i].kind != IniLine::Section)
        ++i;
    return i;
}

int IniFindKey(const QList<IniLine>& lines, int header, const QString& key)
{
    const int end = IniSectionEnd(lines, header);
    for (int i = header + 1; i < end; ++i)
        if (lines[i].kind == IniLine::Key && SameName(lines[i].name, key))
            return i;
    return -1;
}

// found tells a key with an empty value from a missing one, which the returned text cannot do when
// def is empty.
QString IniLookup(const QList<IniLine>& lines, const QString& section, const QString& key, const QString& def,
                  bool* found)
{
    if (found)
        *found = false;
    const int h = IniFindSection(lines, section);
    if (h < 0)
        return def;
    const int k = IniFindKey(lines, h, TrimBlanks(key));
    if (k < 0)
        return def;
    if (found)
        *found = true;
    // A Key line is certain to contain "=", and the first one splits it: "a=b=c" gives "b=c".
    const QString& text = lines[k].text;
    return UnquoteIniValue(text.mid(text.indexOf(u'=') + 1));
}

QString IniTextValue(const QString& text, const QString& section, const QString& key, const QString& def,
                     int maxChars)
{
    bool found = false;
    QString value = IniLookup(ParseIniText(text), section, key, def, &found);
    // One place is kept for a terminator: maxChars 8 leaves 7 characters. def is returned uncut,
    // and maxChars 0 means no limit.
    if (found && maxChars > 0 && value.size() > maxChars - 1)
        value.truncate(maxChars - 1);
    return value;
}

QString ReadIniValue(const QString& path, const QString& section, const QString& key, const QString& def,
                     int maxChars, qint64 maxFileBytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return def;
    if (maxFileBytes >= 0 && f.size() > maxFileBytes)
        return def;
    // The read is bounded again, so a file that grows after the size check still yields at most
    // maxFileBytes.
    return IniTextValue(DecodeIniBytes(f.read(maxFileBytes >= 0 ? maxFileBytes : f.size())), section, key, def,
                        maxChars);
}

} // namespace qpx
