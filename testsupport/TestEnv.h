#pragma once
// Every test runs in a home of its own: HOME, the XDG folders and TMPDIR
// point into a temporary folder made by the test main (a new one for each
// test), so no test reads or writes the user's files or another test's.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

namespace sorami::test {

// Whether the tests run under AddressSanitizer: its shadow memory and its
// quarantine of freed blocks make a process's memory figures meaningless,
// and every allocation, process start and freed block many times slower.
#ifdef __SANITIZE_ADDRESS__
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

// Sets up the private home; called by the test mains before Qt starts.
// From then on every test starts (and ends) in a state of its own: a new
// empty home, the settings, the kept folders and the clock back to their
// defaults, so a test needs no reset of these in its fixture.
void InitTestHome();
// The private home of the running test.
QString TestHome();

// A fresh empty folder under the private home, removed at scope end.
class TempFolder {
public:
    TempFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// Pins the program's clock for the lifetime of the object.
class PinnedClock {
public:
    explicit PinnedClock(const QDateTime& now);
    explicit PinnedClock(const QDate& today);
    ~PinnedClock();
    void set(const QDateTime& now);
};

// The permission bits of a file or folder (e.g. 0600), -1 when missing.
int FileMode(const QString& path);

// A file's bytes ("<unreadable>" when it cannot be read), and a file made
// with the given bytes (a failed test when it cannot be written).
QByteArray FileBytes(const QString& path);
void PutFileBytes(const QString& path, const QByteArray& bytes);
// Every name in a folder, hidden ones and links included, sorted.
QStringList FolderEntries(const QString& folder);

// The source tree, for committed fixtures.
QString SourceDir();

// The sqlite3 tool's answer to one statement on a file (its output, trimmed):
// the independent judge of what the program wrote.
QString SqliteAnswer(const QString& file, const QString& sql);

// Where text first stands, as a ledger stores it (UTF-16), in a leaf page of
// the table or index named (the pages as the sqlite3 tool's dbstat lists
// them); -1 when nowhere. Tests flip bytes there, as a failing disk would.
qsizetype FindTextInLeaves(const QString& file, const QString& tree, const QString& text);

// An amount typed too long for a double (1 and 400 zeros), and the same
// digits as the amount edit groups them.
struct TypedAmount {
    QString typed;
    QString grouped;
};
inline TypedAmount TooLongForADouble()
{
    return {u"1"_s + QString(400, u'0'), u"10"_s + u",000"_s.repeated(133)};
}

} // namespace sorami::test
