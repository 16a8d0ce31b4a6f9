#include "core/IniFile.h"

#include "core/SafeSave.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStringDecoder>

#include <iconv.h>
#include <limits>

namespace sorami {

namespace {

QString DecodeCp949(const QByteArray& bytes)
{
    iconv_t cd = iconv_open("UTF-16LE", "CP949");
    if (cd == iconv_t(-1))
        return QString::fromUtf8(bytes);
    QByteArray out;
    out.resize(bytes.size() * 2 + 16);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char* dst = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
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
    out.resize(out.size() - qsizetype(outLeft));
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(out.constData()), out.size() / 2);
}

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

QString OneLine(const QString& s)
{
    QString t = s;
    for (QChar& c : t)
        if (c == u'\r' || c == u'\n')
            c = u' ';
    return t;
}

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Serialises read-change-write cycles on one file between processes.
class FileLock {
public:
    explicit FileLock(const QString& path) : m_lock(path + QStringLiteral(".lock"))
    {
        m_lock.setStaleLockTime(10000);
        m_locked = m_lock.tryLock(5000);
    }
    ~FileLock()
    {
        if (m_locked)
            m_lock.unlock();
    }

private:
    QLockFile m_lock;
    bool m_locked = false;
};

} // namespace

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
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return DecodeCp949(bytes);
}

QString UnquoteIniValue(const QString& raw)
{
    QString v = TrimBlanks(raw);
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

int LeadingInt(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || (text[i].unicode() >= 9 && text[i].unicode() <= 13)))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    qint64 value = 0;
    while (i < n && text[i].unicode() >= '0' && text[i].unicode() <= '9') {
        value = value * 10 + (text[i].unicode() - '0');
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            return 0;
        ++i;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return 0;
    return int(value);
}

IniDocument::Line IniDocument::ParseLine(const QString& text)
{
    Line line;
    line.text = text;
    const QString t = TrimBlanks(text);
    if (t.isEmpty() || t.startsWith(u';'))
        return line;
    if (t.startsWith(u'[')) {
        const qsizetype close = t.indexOf(u']');
        if (close > 0) {
            line.kind = Line::Section;
            line.name = TrimBlanks(QStringView(t).mid(1, close - 1));
        }
        return line;
    }
    const qsizetype eq = t.indexOf(u'=');
    if (eq > 0) {
        const QString key = TrimBlanks(QStringView(t).left(eq));
        if (!key.isEmpty()) {
            line.kind = Line::Key;
            line.name = key;
        }
    }
    return line;
}

void IniDocument::SetText(const QString& text)
{
    m_lines.clear();
    m_eol = text.contains(QStringLiteral("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    if (text.isEmpty())
        return;
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normal.replace(u'\r', u'\n');
    QStringList parts = normal.split(u'\n');
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast(); // the line end of the last line
    for (const QString& p : parts)
        m_lines.append(ParseLine(p));
}

bool IniDocument::Load(const QString& path)
{
    m_lines.clear();
    m_eol = QStringLiteral("\n");
    QFile f(path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly))
        return false;
    SetText(DecodeIniBytes(f.readAll()));
    return true;
}

QString IniDocument::ToText() const
{
    QString out;
    for (const Line& l : m_lines) {
        out += l.text;
        out += m_eol;
    }
    return out;
}

bool IniDocument::Save(const QString& path) const
{
    QFileInfo info(path);
    const bool existed = info.exists();
    const QFileDevice::Permissions perms =
        existed ? info.permissions() : (QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        TellSaveFailed(path, 0, f.errorString());
        return false;
    }
    // The old file is replaced only once every byte of the new one is on
    // the disk: a full disk leaves it as it was.
    int err = 0;
    if (!WriteFully(f, ToText().toUtf8(), &err)) {
        TellSaveFailed(path, err, f.errorString());
        return false;
    }
    f.setPermissions(perms);
    if (!f.commit()) {
        TellSaveFailed(path, 0, f.errorString());
        return false;
    }
    NoteSaved(path);
    return true;
}

int IniDocument::FindSection(const QString& section) const
{
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind == Line::Section && SameName(m_lines[i].name, section))
            return i;
    return -1;
}

int IniDocument::SectionEnd(int header) const
{
    int i = header + 1;
    while (i < m_lines.size() && m_lines[i].kind != Line::Section)
        ++i;
    return i;
}

int IniDocument::FindKey(int header, const QString& key) const
{
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (m_lines[i].kind == Line::Key && SameName(m_lines[i].name, key))
            return i;
    return -1;
}

bool IniDocument::HasSection(const QString& section) const { return FindSection(section) >= 0; }

bool IniDocument::HasKey(const QString& section, const QString& key) const
{
    const int h = FindSection(section);
    return h >= 0 && FindKey(h, key) >= 0;
}

QString IniDocument::Value(const QString& section, const QString& key, const QString& def, bool* found) const
{
    if (found)
        *found = false;
    const int h = FindSection(section);
    if (h < 0)
        return def;
    const int k = FindKey(h, TrimBlanks(key));
    if (k < 0)
        return def;
    if (found)
        *found = true;
    const QString& text = m_lines[k].text;
    return UnquoteIniValue(text.mid(text.indexOf(u'=') + 1));
}

int IniDocument::IntValue(const QString& section, const QString& key, int def) const
{
    bool found = false;
    const QString v = Value(section, key, QString(), &found);
    if (!found || v.isEmpty())
        return def;
    return LeadingInt(v);
}

void IniDocument::SetValue(const QString& section, const QString& key, const QString& value)
{
    const QString k = OneLine(TrimBlanks(key));
    const QString v = OneLine(value);
    int h = FindSection(section);
    if (h < 0) {
        Line header;
        header.kind = Line::Section;
        header.name = OneLine(TrimBlanks(section));
        header.text = QStringLiteral("[") + header.name + QStringLiteral("]");
        m_lines.append(header);
        h = int(m_lines.size()) - 1;
    }
    const int existing = FindKey(h, k);
    if (existing >= 0) {
        Line& l = m_lines[existing];
        const QString& text = l.text;
        l.text = text.left(text.indexOf(u'=') + 1) + v;
        return;
    }
    // After the last non-blank line of the section.
    int at = SectionEnd(h);
    while (at - 1 > h && TrimBlanks(m_lines[at - 1].text).isEmpty())
        --at;
    Line line;
    line.kind = Line::Key;
    line.name = k;
    line.text = k + QStringLiteral("=") + v;
    m_lines.insert(at, line);
}

void IniDocument::RemoveKey(const QString& section, const QString& key)
{
    const int h = FindSection(section);
    if (h < 0)
        return;
    const int k = FindKey(h, TrimBlanks(key));
    if (k >= 0)
        m_lines.removeAt(k);
}

void IniDocument::RemoveSection(const QString& section)
{
    const int h = FindSection(section);
    if (h < 0)
        return;
    const int end = SectionEnd(h);
    m_lines.remove(h, end - h);
}

QStringList IniDocument::Keys(const QString& section) const
{
    QStringList keys;
    const int h = FindSection(section);
    if (h < 0)
        return keys;
    const int end = SectionEnd(h);
    for (int i = h + 1; i < end; ++i)
        if (m_lines[i].kind == Line::Key)
            keys.append(m_lines[i].name);
    return keys;
}

QStringList IniDocument::Sections() const
{
    QStringList names;
    for (const Line& l : m_lines)
        if (l.kind == Line::Section)
            names.append(l.name);
    return names;
}

QString IniReadString(const QString& file, const QString& section, const QString& key, const QString& def)
{
    IniDocument doc;
    doc.Load(file);
    return doc.Value(section, key, def);
}

int IniReadInt(const QString& file, const QString& section, const QString& key, int def)
{
    IniDocument doc;
    doc.Load(file);
    return doc.IntValue(section, key, def);
}

namespace {
template <typename Change>
bool ChangeIniFile(const QString& file, Change change)
{
    if (file.isEmpty())
        return false;
    // The lock file keeps processes apart; the mutex keeps this process's
    // threads apart (a lock file is not meant for threads of one process).
    static QMutex threads;
    QMutexLocker guard(&threads);
    FileLock lock(file);
    IniDocument doc;
    if (!doc.Load(file))
        return false; // never replace a file that could not be read
    change(doc);
    return doc.Save(file);
}
} // namespace

bool IniWriteString(const QString& file, const QString& section, const QString& key, const QString& value)
{
    return ChangeIniFile(file, [&](IniDocument& d) { d.SetValue(section, key, value); });
}

bool IniDeleteKey(const QString& file, const QString& section, const QString& key)
{
    return ChangeIniFile(file, [&](IniDocument& d) { d.RemoveKey(section, key); });
}

bool IniDeleteSection(const QString& file, const QString& section)
{
    return ChangeIniFile(file, [&](IniDocument& d) { d.RemoveSection(section); });
}

} // namespace sorami
