#include "DB/LedgerCheck.h"

#include "DB/SqlWrapper.h"
#include "core/Utility.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace LedgerCheck {

namespace {

bool Cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(); }

// Whether most of the file's pages are in the page cache already.
bool MostlyCached(int fd, qint64 size)
{
    if (size <= 0)
        return true;
    void* map = ::mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED)
        return false;
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> resident(size_t((size + pageSize - 1) / pageSize));
    qint64 cached = 0;
    if (::mincore(map, size_t(size), resident.data()) == 0)
        for (unsigned char r : resident)
            cached += r & 1;
    ::munmap(map, size_t(size));
    return cached * 10 >= qint64(resident.size()) * 9;
}

// Reads the file once from start to end, so that its pages are in the page
// cache before the check jumps through them (unless they are there
// already). A file larger than half the memory would not stay there: it is
// left to the check.
void ReadThrough(const QString& path, const std::atomic<bool>* cancel)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st {};
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (::fstat(fd, &st) == 0 && pages > 0 && pageSize > 0 && st.st_size <= qint64(pages) * pageSize / 2
        && !MostlyCached(fd, st.st_size)) {
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        std::vector<char> buffer(1 << 20);
        while (!Cancelled(cancel) && ::read(fd, buffer.data(), buffer.size()) > 0) {
        }
    }
    ::close(fd);
}

// A connection of the check's own on the file (never created), whose
// statements stop with SQLITE_INTERRUPT once the cancel flag is set.
class Connection {
public:
    Connection(const QString& path, const std::atomic<bool>* cancel) : m_cancel(cancel)
    {
        m_rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (m_rc != SQLITE_OK)
            return;
        sqlite3_extended_result_codes(m_db, 1);
        sqlite3_busy_timeout(m_db, 5000);
        // The check reads each page once: a small page cache serves it as
        // well as the default one, and the memory it frees at the end stays
        // with the program (some 5 MiB less over a user's day).
        sqlite3_exec(m_db, "PRAGMA cache_size=-256", nullptr, nullptr, nullptr);
        if (m_cancel)
            sqlite3_progress_handler(m_db, 10000, &Connection::Interrupt, const_cast<std::atomic<bool>*>(m_cancel));
    }
    ~Connection() { sqlite3_close_v2(m_db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* db() const { return m_db; }
    int openResult() const { return m_rc; }
    QString message() const { return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : u"out of memory"_s; }

    // Runs sql to its end; each row's columns as texts (NULL: a null
    // QString) go to row. Returns SQLite's result (SQLITE_OK when it ran
    // to its end).
    int Run(const QString& sql, const std::function<void(sqlite3_stmt*)>& row = {},
            const std::function<void(sqlite3_stmt*)>& bind = {})
    {
        sqlite3_stmt* st = nullptr;
        const QByteArray text = sql.toUtf8();
        int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &st, nullptr);
        if (rc == SQLITE_OK && bind)
            bind(st);
        int step = SQLITE_DONE;
        while (rc == SQLITE_OK && (step = sqlite3_step(st)) == SQLITE_ROW)
            if (row)
                row(st);
        const int finished = sqlite3_finalize(st);
        if (rc == SQLITE_OK && step != SQLITE_DONE)
            rc = finished != SQLITE_OK ? finished : step;
        return rc;
    }

    // The rows of a check pragma, one text each.
    int Pragma(const QString& sql, QStringList& out)
    {
        return Run(sql, [&out](sqlite3_stmt* st) { out << ColumnText(st, 0); });
    }

    static QString ColumnText(sqlite3_stmt* st, int column)
    {
        if (sqlite3_column_type(st, column) == SQLITE_NULL)
            return QString();
        return QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_text16(st, column)),
                                  sqlite3_column_bytes16(st, column) / 2);
    }

private:
    static int Interrupt(void* flag) { return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0; }

    sqlite3* m_db = nullptr;
    int m_rc = SQLITE_OK;
    const std::atomic<bool>* m_cancel = nullptr;
};

// What a failure of the check itself says about the file: nothing, when the
// file could not be read just now; damage otherwise.
Verdict VerdictOfFailure(int rc, const std::atomic<bool>* cancel)
{
    switch (rc & 0xff) {
    case SQLITE_INTERRUPT:
        return Cancelled(cancel) ? Verdict::Cancelled : Verdict::Unreadable;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return Verdict::Unreadable;
    default:
        return Verdict::Damaged;
    }
}

bool IsStoredDate(const QString& text)
{
    static const QRegularExpression form(u"^[0-9]{4}-[0-9]{2}-[0-9]{2}$"_s);
    return form.match(text).hasMatch() && sorami::ParseDate(text).isValid();
}

// The values of an index's columns for one row, as one text and its hash.
QString Values(sqlite3_stmt* st, int columns)
{
    QString joined;
    for (int c = 1; c <= columns; ++c) {
        if (c > 1)
            joined += u", "_s;
        const QString v = Connection::ColumnText(st, c);
        joined += v.isNull() ? u"NULL"_s : v;
    }
    return joined;
}

// The rows whose stored values differ from what the index holds for them.
QList<Disagreement> Compare(Connection& c, const QString& index, const std::atomic<bool>* cancel)
{
    QString table;
    c.Run(u"select tbl_name from sqlite_master where type='index' and name=?1"_s,
          [&](sqlite3_stmt* st) { table = Connection::ColumnText(st, 0); },
          [&](sqlite3_stmt* st) { sqlite3_bind_text16(st, 1, index.utf16(), int(index.size() * 2), SQLITE_TRANSIENT); });
    QStringList columns;
    bool expression = false;
    c.Run(u"select name from pragma_index_info(?1) order by seqno"_s,
          [&](sqlite3_stmt* st) {
              const QString name = Connection::ColumnText(st, 0);
              expression = expression || name.isNull();
              columns << name;
          },
          [&](sqlite3_stmt* st) { sqlite3_bind_text16(st, 1, index.utf16(), int(index.size() * 2), SQLITE_TRANSIENT); });
    if (table.isEmpty() || columns.isEmpty() || expression)
        return {};
    const auto quote = [](const QString& name) { return u'"' + QString(name).replace(u'"', u"\"\""_s) + u'"'; };
    QStringList quoted;
    for (const QString& col : columns)
        quoted << quote(col);
    const QString select = u"select rowid, %1 from %2 "_s.arg(quoted.join(u", "_s), quote(table));
    const int n = int(columns.size());

    // What the index holds, by row: the rows' keys and the hashes of their
    // values (a few bytes a row, whatever the values).
    std::vector<std::pair<qint64, size_t>> held;
    if (c.Run(select + u"indexed by "_s + quote(index), [&](sqlite3_stmt* st) {
            held.emplace_back(sqlite3_column_int64(st, 0), qHash(Values(st, n)));
        }) != SQLITE_OK)
        return {};
    std::sort(held.begin(), held.end());

    // The table's rows whose values the index does not hold.
    QHash<qint64, QString> stored;
    c.Run(select + u"not indexed"_s, [&](sqlite3_stmt* st) {
        if (stored.size() >= kMaxDisagreements || Cancelled(cancel))
            return;
        const qint64 rowid = sqlite3_column_int64(st, 0);
        const QString values = Values(st, n);
        const size_t hash = qHash(values);
        auto [from, to] = std::equal_range(held.begin(), held.end(), std::pair<qint64, size_t>(rowid, 0),
                                           [](const auto& a, const auto& b) { return a.first < b.first; });
        const bool same = std::any_of(from, to, [hash](const auto& e) { return e.second == hash; });
        if (from != to && !same)
            stored.insert(rowid, values);
    });
    if (stored.isEmpty())
        return {};

    QList<Disagreement> rows;
    c.Run(select + u"indexed by "_s + quote(index), [&](sqlite3_stmt* st) {
        const qint64 rowid = sqlite3_column_int64(st, 0);
        const auto it = stored.constFind(rowid);
        if (it == stored.constEnd())
            return;
        const QString indexed = Values(st, n);
        if (indexed == *it)
            return;
        Disagreement d;
        d.table = table;
        d.column = columns.join(u", "_s);
        d.rowid = rowid;
        d.stored = *it;
        d.indexed = indexed;
        d.restorable = n == 1 && !IsStoredDate(d.stored) && IsStoredDate(d.indexed);
        rows << d;
    });
    std::sort(rows.begin(), rows.end(), [](const Disagreement& a, const Disagreement& b) { return a.rowid < b.rowid; });
    return rows;
}

// The index an integrity finding names ("row 12 missing from index X",
// "wrong # of entries in index X", ...), or an empty text.
QString IndexOfFinding(const QString& line)
{
    const qsizetype at = line.lastIndexOf(u" index "_s);
    return at < 0 ? QString() : line.mid(at + 7).trimmed();
}

} // namespace

Result Check(const QString& path, const std::atomic<bool>* cancel)
{
    Result r;
    ReadThrough(path, cancel);
    if (Cancelled(cancel)) {
        r.verdict = Verdict::Cancelled;
        return r;
    }
    Connection c(path, cancel);
    const auto failed = [&](int rc, QStringList found) {
        r.rc = rc;
        found << c.message();
        r.problems = found;
        r.verdict = VerdictOfFailure(rc, cancel);
        return r;
    };
    if (c.openResult() != SQLITE_OK)
        return failed(c.openResult(), {});

    QStringList found;
    int rc = c.Pragma(u"PRAGMA integrity_check(100)"_s, found);
    if (rc != SQLITE_OK)
        return failed(rc, found.mid(0, 10));
    if (found == QStringList{u"ok"_s}) {
        r.verdict = Verdict::Whole;
        return r;
    }
    // Broken pages, or only indexes that disagree with their tables (what
    // the quicker check does not compare)?
    QStringList structure;
    rc = c.Pragma(u"PRAGMA quick_check(10)"_s, structure);
    if (rc != SQLITE_OK)
        return failed(rc, structure);
    if (structure != QStringList{u"ok"_s}) {
        r.verdict = Verdict::Damaged;
        r.problems = structure;
        return r;
    }
    r.verdict = Verdict::IndexesDisagree;
    r.problems = found.mid(0, 10);
    for (const QString& line : found) {
        const QString index = IndexOfFinding(line);
        if (!index.isEmpty() && !r.indexes.contains(index))
            r.indexes << index;
    }
    for (const QString& index : r.indexes) {
        r.rows += Compare(c, index, cancel);
        if (Cancelled(cancel)) {
            r.verdict = Verdict::Cancelled;
            return r;
        }
    }
    if (r.rows.size() > kMaxDisagreements)
        r.rows = r.rows.mid(0, kMaxDisagreements);
    return r;
}

bool Rebuild(const QString& path, const QList<Disagreement>& rows, QString* error, const std::atomic<bool>* cancel)
{
    Connection c(path, cancel);
    const auto fail = [&](const QString& why) {
        if (c.db())
            sqlite3_exec(c.db(), "ROLLBACK", nullptr, nullptr, nullptr);
        if (error)
            *error = Cancelled(cancel) ? u"취소되었습니다."_s : why;
        return false;
    };
    if (c.openResult() != SQLITE_OK)
        return fail(c.message());
    if (c.Run(u"BEGIN IMMEDIATE"_s) != SQLITE_OK)
        return fail(c.message());
    // The indexes first, from the rows as they are; then the rows whose
    // index held the sound value get it back (through the new index).
    if (c.Run(u"REINDEX"_s) != SQLITE_OK)
        return fail(c.message());
    const auto quote = [](const QString& name) { return u'"' + QString(name).replace(u'"', u"\"\""_s) + u'"'; };
    for (const Disagreement& d : rows) {
        if (!d.restorable)
            continue;
        const int rc = c.Run(u"update %1 set %2=?1 where rowid=?2"_s.arg(quote(d.table), quote(d.column)), {},
                             [&](sqlite3_stmt* st) {
                                 sqlite3_bind_text16(st, 1, d.indexed.utf16(), int(d.indexed.size() * 2),
                                                     SQLITE_TRANSIENT);
                                 sqlite3_bind_int64(st, 2, d.rowid);
                             });
        if (rc != SQLITE_OK)
            return fail(c.message());
    }
    QStringList found;
    if (c.Pragma(u"PRAGMA integrity_check(10)"_s, found) != SQLITE_OK)
        return fail(c.message());
    if (found != QStringList{u"ok"_s})
        return fail(found.join(u'\n'));
    if (c.Run(u"COMMIT"_s) != SQLITE_OK)
        return fail(c.message());
    return true;
}

namespace {

QString ErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Why a file or a folder refuses writing, from the system's error.
QString ReasonOfErrno(int error, bool folder, const QString& journal, const QString& folderPath)
{
    const QString why = u"저장할 때마다 소라미는 가계부 파일 옆에 잠깐 쓰는 파일(%1)을 만듭니다.\n\n폴더:\n%2"_s
                            .arg(QFileInfo(journal).fileName(), folderPath);
    switch (error) {
    case EROFS:
        return u"가계부 파일이 읽기 전용으로 연결된 장치(USB 메모리, CD 등)에 있습니다.\n\n"
               "장치를 쓸 수 있게 다시 연결하거나, 파일을 쓸 수 있는 폴더로 옮긴 뒤 다시 로그인하세요."_s;
    case EPERM:
        return folder ? u"가계부 파일이 있는 폴더가 바꿀 수 없도록 잠겨 있습니다(변경 불가 속성). "_s + why
                            + u"\n\n관리자가 잠금을 풀거나(chattr -i), [데이타폴더 변경]으로 쓸 수 있는 폴더로 "
                              "옮긴 뒤 다시 로그인하세요."_s
                      : u"가계부 파일이 바꿀 수 없도록 잠겨 있습니다(변경 불가 속성).\n\n"
                        "관리자가 잠금을 푼(chattr -i) 뒤 다시 로그인하세요."_s;
    case EACCES:
        return folder ? u"가계부 파일이 있는 폴더에 쓰기 권한이 없습니다. "_s + why
                            + u"\n\n폴더에 쓰기 권한을 주거나, [데이타폴더 변경]으로 쓸 수 있는 폴더로 옮긴 뒤 "
                              "다시 로그인하세요."_s
                      : u"가계부 파일에 쓰기 권한이 없습니다(읽기 전용 파일).\n\n"
                        "파일에 쓰기 권한을 준(chmod u+w) 뒤 다시 로그인하세요."_s;
    default:
        return (folder ? u"가계부 파일이 있는 폴더에 파일을 만들 수 없습니다(%1). "_s.arg(ErrnoText(error)) + why
                       : u"가계부 파일을 쓰기로 열 수 없습니다(%1)."_s.arg(ErrnoText(error)));
    }
}

} // namespace

QString WhyNotWritable(sqlite3* db, const QString& path)
{
    // A write that is taken back: the write lock, then page 1 changed (which
    // makes SQLite create its journal beside the file), then ROLLBACK.
    int version = 0;
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            version = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        rc = sqlite3_exec(db, QByteArray("PRAGMA user_version = " + QByteArray::number(version)).constData(), nullptr,
                          nullptr, nullptr);
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            return QString();
        if ((rc & 0xff) != SQLITE_READONLY && (rc & 0xff) != SQLITE_CANTOPEN && (rc & 0xff) != SQLITE_IOERR
            && (rc & 0xff) != SQLITE_PERM)
            return u"SQLite가 알린 이유: %1"_s.arg(message);
    } else if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) {
        return QString(); // another process is writing: the file can be written
    }
    const QString sqliteMessage = QString::fromUtf8(sqlite3_errmsg(db));
    const QByteArray file = QFile::encodeName(path);

    // A file format newer than this SQLite writes is opened for reading only.
    {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray head = f.read(20);
            if (head.size() == 20 && (uchar(head[18]) > 2 || uchar(head[19]) > 2))
                return u"파일 머리에 적힌 형식 번호(쓰기 %1, 읽기 %2)가 이 프로그램이 쓸 수 있는 형식보다 "
                       "높습니다. 더 새로운 프로그램이 만든 파일이거나 머리 부분이 손상된 파일입니다.\n\n"
                       "이 파일을 만든 프로그램에서 열거나, 백업 파일을 쓰세요."_s
                    .arg(uchar(head[18]))
                    .arg(uchar(head[19]));
        }
    }
    // The file itself.
    const int fd = ::open(file.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return ReasonOfErrno(errno, false, QString(), QString());
    ::close(fd);
    // The folder, where SQLite makes its journal.
    const QString folder = QFileInfo(path).absolutePath();
    QByteArray probe = QFile::encodeName(folder + u"/.sorami-write-XXXXXX"_s);
    const int tmp = ::mkstemp(probe.data());
    if (tmp < 0)
        return ReasonOfErrno(errno, true, path + u"-journal"_s, folder);
    ::close(tmp);
    ::unlink(probe.constData());
    return u"SQLite가 알린 이유: %1"_s.arg(sqliteMessage);
}

} // namespace LedgerCheck
