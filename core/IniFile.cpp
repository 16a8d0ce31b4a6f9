/*
 * Reads and edits INI files as a list of lines, so an edit changes only the lines it concerns.
 * IniDocument loads a file into m_lines, looks up or changes entries there and writes all lines
 * back; parsing and lookup are left to the qpx functions. The free functions do this for a single
 * request, loading the file again on each call. Those that write run through ChangeIniFile, which
 * asks for a lock file first, then loads, changes and saves.
 */
#include "core/IniFile.h"

#include "qpx/IniRead.h"

#include "core/SafeSave.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace sorami {

namespace {

using qpx::IsBlank;
using qpx::TrimBlanks;

// A line break left in a name or value would split the entry, and the rest would be read as a line
// of its own.
QString OneLine(const QString& s)
{
    QString t = s;
    for (QChar& c : t)
        if (c == u'\r' || c == u'\n')
            c = u' ';
    return t;
}

// Serialises read-change-write cycles on one file between processes.
class FileLock {
public:
    explicit FileLock(const QString& path) : m_lock(path + u".lock"_s)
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

// Reading is the shared reader's (qpx/IniRead): the program, the update
// check and the installer plug-in read every file alike.
QString DecodeIniBytes(const QByteArray& bytes) { return qpx::DecodeIniBytes(bytes); }

QString UnquoteIniValue(const QString& raw) { return qpx::UnquoteIniValue(raw); }

// Takes blanks, one sign, then digits up to the first other character: " 12abc" gives 12, "abc"
// gives 0. A number outside the int range gives 0 as well.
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
        // One more than the largest int may pass, since "-2147483648" needs it; without the minus,
        // the check after the loop turns it down. Stopping here also keeps qint64 from overflowing
        // on long digit runs.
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

void IniDocument::SetText(const QString& text) { m_lines = qpx::ParseIniText(text, &m_eol); }

bool IniDocument::Load(const QString& path)
{
    // Emptied first, so a failed load leaves no old lines behind. A missing file counts as loaded
    // and empty, which lets the first write create it.
    m_lines.clear();
    m_eol = u"\n"_s;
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
    // Looked up before the new file takes the old one's place, so the rights carry over; a new
    // file is open to its owner only. They are set before the commit, so the file does not appear
    // under its name with other rights.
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

int IniDocument::FindSection(const QString& section) const { return qpx::IniFindSection(m_lines, section); }

int IniDocument::SectionEnd(int header) const { return qpx::IniSectionEnd(m_lines, header); }

int IniDocument::FindKey(int header, const QString& key) const { return qpx::IniFindKey(m_lines, header, key); }

QString IniDocument::Value(const QString& section, const QString& key, const QString& def, bool* found) const
{
    return qpx::IniLookup(m_lines, section, key, def, found);
}

// A key with nothing after "=" gives def, like a missing one; a value that is no number gives 0,
// not def.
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
        header.text = u"["_s + header.name + u"]"_s;
        m_lines.append(header);
        h = int(m_lines.size()) - 1;
    }
    const int existing = FindKey(h, k);
    if (existing >= 0) {
        Line& l = m_lines[existing];
        const QString& text = l.text;
        // The text up to and including "=" is kept, and with it the key's spelling: "Name = old"
        // set to "new" becomes "Name =new".
        l.text = text.left(text.indexOf(u'=') + 1) + v;
        return;
    }
    // After the last non-blank line of the section.
    int at = SectionEnd(h);
    // Keeps the blank lines that part this section from the next behind the new key: with [A],
    // x=1, a blank line and [B], at goes from 3 to 2, right after x=1. The header itself is the
    // limit.
    while (at - 1 > h && TrimBlanks(m_lines[at - 1].text).isEmpty())
        --at;
    Line line;
    line.kind = Line::Key;
    line.name = k;
    line.text = k + u"="_s + v;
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
    // Takes the header and every line up to SectionEnd, whatever its kind.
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

QString IniReadString(const QString& file, const QString& section, const QString& key, const QString& def)
{
    IniDocument doc;
    // The result is not looked at: after a failed load the document is empty and the lookup runs
    // on no lines.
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
    // Loaded after asking for the lock: with lines read earlier, Save would write back an old
    // state and undo what another process had saved in between.
    IniDocument doc;
    if (!doc.Load(file))
        return false; // never replace a file that could not be read
    change(doc);
    // Runs even if the change found nothing to remove, so the result tells whether the file was
    // written, not whether the key was there.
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
