// Reading and writing the text of a category file (no database here).

#include "DB/ItemFile.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace ItemFile {

namespace {

// Converts between the bytes of a category file and lists of entries or export rows. Parse checks
// the byte-order mark and size, decodes the text, then walks the lines once, carrying the current
// section, whether a high category is open and the running orders; the first bad line ends it with
// a message. Write does the reverse and relies on the order of its rows. CategoryNameProblem
// applies to a single name the same blank, control-character and length tests that Parse applies
// to lines.
const QString kUnicodeMessage = u"import할 항목파일을 유니코드 파일 포맷으로 저장후 다시 시도하세요.\n(노트패드로 열어서 다른 이름으로 저장 유니코드)"_s;

// Takes in Unicode spaces too, such as the ideographic space U+3000, so trimming removes more than
// ASCII blanks.
bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'
        || c.isSpace();
}

QString TrimEnd(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && IsBlank(s.at(n - 1)))
        --n;
    return s.left(n);
}

QString TrimStart(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && IsBlank(s.at(i)))
        ++i;
    return s.mid(i);
}

// U+FFFE and U+FFFF count as well: they are noncharacters, and U+FFFE is what a byte-order mark
// looks like with its bytes swapped.
bool HasControlChar(const QString& s)
{
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || u == 0xfffe || u == 0xffff)
            return true;
    }
    return false;
}

// A short form of a line for messages, so that an absurd line does not make
// an absurd box.
QString Shown(const QString& line)
{
    const qsizetype kMax = 60;
    return line.size() <= kMax ? line : line.left(kMax) + u"…"_s;
}

// Decodes UTF-16LE without its byte-order mark; false on an odd byte count
// or a broken surrogate pair.
bool DecodeUtf16Le(const QByteArray& bytes, QString* out)
{
    if (bytes.size() % 2 != 0)
        return false;
    const qsizetype n = bytes.size() / 2;
    QString s(n, Qt::Uninitialized);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    // The low byte comes first whatever the byte order of the machine: bytes 00 AC give 0xAC00.
    for (qsizetype i = 0; i < n; ++i)
        s[i] = QChar(char16_t(p[2 * i] | (p[2 * i + 1] << 8)));
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= n || !s.at(i + 1).isLowSurrogate())
                return false;
            // Steps over the low half of the pair; otherwise the next round would take it for a
            // lone low surrogate and refuse the text.
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    *out = s;
    return true;
}

QByteArray EncodeUtf16Le(const QString& s)
{
    QByteArray out;
    out.resize(s.size() * 2);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t u = s.at(i).unicode();
        out[2 * i] = char(u & 0xff);
        out[2 * i + 1] = char(u >> 8);
    }
    return out;
}

} // namespace

// Has to begin with "#", so that Parse skips it as a comment.
QString HeaderLine()
{
    return u"#가계부 '소라미'의 항목 내보내기 파일입니다.^^"_s;
}

// The texts must match those Parse compares with. An empty result also serves Write and the export
// as the test for an unknown kind.
QString SectionLine(int itemKind)
{
    switch (itemKind) {
    case KindExpense: return u"[지출]"_s;
    case KindIncome: return u"[수입]"_s;
    case KindTransfer: return u"[대체]"_s;
    default: return QString();
    }
}

// entries must not be null; error may be. Lines collect in a local list that is handed over only
// at the end.
bool Parse(const QByteArray& bytes, QList<Entry>* entries, QString* error)
{
    entries->clear();
    auto fail = [&](const QString& message) {
        entries->clear();
        if (error)
            *error = message;
        return false;
    };

    if (bytes.size() < 2 || uchar(bytes[0]) != 0xFF || uchar(bytes[1]) != 0xFE)
        return fail(kUnicodeMessage);
    if (bytes.size() > kMaxFileBytes)
        return fail(u"항목 파일이 너무 큽니다.\n\n항목 파일은 %1MB를 넘을 수 없습니다."_s
                        .arg(kMaxFileBytes / (1024 * 1024)));
    QString text;
    if (!DecodeUtf16Le(bytes.mid(2), &text))
        return fail(kUnicodeMessage);

    enum Section { None, Category, Assets };
    Section section = None;
    int kind = 0;
    bool haveHigh = false;
    int highCounter = 0, lowCounter = 0, kindCounter = 0;
    QList<Entry> result;

    const QStringList lines = text.split(u'\n');
    for (const QString& raw : lines) {
        // Measured before trimming, so trailing blanks, a carriage return and comment lines count
        // too.
        if (raw.size() > kMaxLineLength)
            return fail(u"항목 파일의 줄이 너무 깁니다. (한 줄에 %1자까지)\n\n%2"_s
                            .arg(kMaxLineLength)
                            .arg(Shown(TrimStart(raw))));
        // Also drops the carriage return that splitting at "\n" leaves on Windows line ends.
        QString line = TrimEnd(raw);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;

        // High orders restart with each section line, and a low line needs a new high one first.
        // kindCounter is left alone, so account kinds number on across sections.
        if (line.startsWith(u'[')) {
            haveHigh = false;
            highCounter = 0;
            if (line == u"[수입]") {
                section = Category;
                kind = KindIncome;
            } else if (line == u"[대체]") {
                section = Category;
                kind = KindTransfer;
            } else if (line == u"[지출]") {
                section = Category;
                kind = KindExpense;
            } else if (line == u"[자산]") {
                section = Assets;
            } else {
                return fail(u"잘못된 항목 코드입니다.\n\n"_s + Shown(line));
            }
            continue;
        }
        if (section == None)
            return fail(u"[수입],[대체],[지출],[자산]으로 먼저 시작하지 않은 설정입니다."_s);

        // Must be read before the indent is trimmed away, as the indent alone tells a low category
        // from a high one.
        const bool isLow = line.at(0) == u' ' || line.at(0) == u'\t';
        if (isLow)
            line = TrimStart(line);
        if (isLow && (section == Assets || !haveHigh))
            return fail(u"대분류가 지정되지 않은 상태에서 소분류를 입력하려 합니다.\n\n"_s
                        + Shown(line));
        // Comes after the trimming, since the tab that marks a low line would itself be refused. A
        // tab inside a name still is.
        if (HasControlChar(line))
            return fail(u"항목 파일에 쓸 수 없는 문자가 들어 있는 줄입니다.\n\n"_s
                        + Shown(line.simplified()));

        Entry e;
        if (section == Category) {
            if (line.size() > kMaxCategoryName)
                return fail(u"항목 이름이 너무 깁니다. (%1자까지)\n\n%2"_s
                                .arg(kMaxCategoryName)
                                .arg(Shown(line)));
            e.what = isLow ? Entry::Low : Entry::High;
            e.itemKind = kind;
            e.name = line;
            // Lines A, x, y, B, z with x, y and z indented get orders 0, 0, 1, 1, 0.
            if (isLow) {
                e.order = lowCounter++;
            } else {
                e.order = highCounter++;
                lowCounter = 0;
                haveHigh = true;
            }
        } else {
            e.what = Entry::AccountKind;
            const qsizetype bar = line.indexOf(u'|');
            // "abc | 2" gives name "abc" and type 2. Without a bar, or with one in first place,
            // the whole line is the name.
            if (bar > 0) {
                e.name = TrimEnd(line.left(bar));
                const QString code = line.mid(bar + 1).trimmed();
                bool ok = false;
                const int type = code.toInt(&ok, 10);
                if (!ok || type < 0 || type >= kAccountTypeCodeCount || e.name.isEmpty())
                    return fail(u"자산 종류의 코드가 잘못되었습니다. "
                                               "(이름 뒤에 | 와 0부터 4까지의 숫자)\n\n"_s
                                + Shown(line));
                e.accountType = type;
            } else {
                e.name = line;
                e.accountType = Code(AccountTypeCode::General);
            }
            e.order = kindCounter++;
            if (e.name.size() > kMaxAccountKindName)
                return fail(u"자산 종류 이름이 너무 깁니다. (%1자까지)\n\n%2"_s
                                .arg(kMaxAccountKindName)
                                .arg(Shown(e.name)));
        }
        result.append(e);
    }

    // A file of nothing but comments and section lines ends here, before an import that replaces
    // could delete anything.
    if (result.isEmpty())
        return fail(u"항목 파일에 가져올 항목이 없습니다."_s);
    *entries = result;
    return true;
}

QString CategoryNameProblem(const QString& name)
{
    // Goes first because front() and back() below need at least one character.
    if (name.isEmpty())
        return u"이름이 비었습니다.."_s;
    if (HasControlChar(name))
        return u"항목 이름에는 탭이나 줄바꿈 같은 제어 문자를 쓸 수 없습니다."_s;
    if (IsBlank(name.front()) || IsBlank(name.back()))
        return u"항목 이름은 공백으로 시작하거나 끝날 수 없습니다."_s;
    if (name.front() == u'#' || name.front() == u'[')
        return u"항목 이름은 # 이나 [ 로 시작할 수 없습니다."_s;
    if (name.size() > kMaxCategoryName)
        return u"항목 이름이 너무 깁니다. (%1자까지)"_s.arg(kMaxCategoryName);
    return QString();
}

// Rows must come grouped by kind and then by high key, as the export query sorts them; a high key
// that returns later would get a second high line.
QByteArray Write(const QList<ExportRow>& rows)
{
    QString text = HeaderLine() + u'\n';
    int lastKind = -1;
    int lastHigh = -1;
    bool first = true;
    for (const ExportRow& r : rows) {
        const QString section = SectionLine(r.itemKind);
        if (section.isEmpty())
            continue;
        // A new kind writes its high line even when the high key is unchanged, because Parse
        // forgets the open high category at a section line.
        if (first || r.itemKind != lastKind) {
            text += section + u'\n';
            lastKind = r.itemKind;
            first = false;
            lastHigh = r.highKey;
            text += r.highName + u'\n';
        } else if (r.highKey != lastHigh) {
            lastHigh = r.highKey;
            text += r.highName + u'\n';
        }
        text += u'\t' + r.lowName + u'\n';
    }
    QByteArray out("\xFF\xFE", 2);
    out += EncodeUtf16Le(text);
    return out;
}

} // namespace ItemFile
