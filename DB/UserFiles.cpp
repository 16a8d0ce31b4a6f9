#include "DB/UserFiles.h"

#include "DB/LedgerLock.h"
#include "DB/SMDao.h"
#include "core/AppServices.h"
#include "core/DataFolder.h"
#include "core/FormatString.h"
#include "core/SafeSave.h"
#include "core/Settings.h"
#include "core/Utility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <memory>
#include <vector>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kSource = u".\\DB\\DaoUtil"_s;
constexpr int kGeneration = 6;

constexpr char kCopyPrefix[] = ".sorami-copy-";

// The work file of a copy, beside its target (see sorami::CreateWorkFile),
// made after what copies cut off by a kill or a crash left there has been
// removed. It is private to its owner, held until it ends, and removed
// then unless it was renamed into place.
class CopyWorkFile {
public:
    explicit CopyWorkFile(const QString& target)
    {
        const QString folder = QFileInfo(target).absolutePath();
        sorami::RemoveStaleWorkFiles(folder, kCopyPrefix);
        m_fd = sorami::CreateWorkFile(folder, kCopyPrefix, 0600, &m_name);
        m_error = m_fd < 0 ? errno : 0;
    }
    ~CopyWorkFile()
    {
        if (m_fd < 0)
            return;
        if (!m_renamed)
            ::unlink(m_name.constData());
        ::close(m_fd);
    }
    CopyWorkFile(const CopyWorkFile&) = delete;
    CopyWorkFile& operator=(const CopyWorkFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    int error() const { return m_error; }
    const QByteArray& name() const { return m_name; }
    QString path() const { return QFile::decodeName(m_name); }
    // Renames the file over dst; false with errno when that fails.
    bool RenameTo(const QString& dst)
    {
        m_renamed = std::rename(m_name.constData(), QFile::encodeName(dst).constData()) == 0;
        return m_renamed;
    }

private:
    int m_fd = -1;
    int m_error = 0;
    QByteArray m_name;
    bool m_renamed = false;
};

// Copies src to dst through a private work file in dst's folder that
// replaces dst only once it is complete: a failed copy leaves dst as it was.
// The copy is readable and writable by its owner only. *systemError gets
// the errno of a failure (0 when unknown).
bool CopyFilePrivately(const QString& src, const QString& dst, QString* error, int* systemError = nullptr)
{
    const auto fail = [&](const QString& why, int err) {
        if (error)
            *error = why;
        if (systemError)
            *systemError = err;
        return false;
    };
    const auto failErrno = [&](int err) { return fail(QString::fromLocal8Bit(std::strerror(err)), err); };
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly))
        return fail(in.errorString(), errno);
    CopyWorkFile work(dst);
    if (!work.isOpen())
        return failErrno(work.error());
    QFile out;
    if (!out.open(work.fd(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return fail(out.errorString(), errno);
    QByteArray buf;
    for (;;) {
        buf = in.read(1 << 16);
        if (buf.isEmpty())
            break;
        errno = 0;
        if (out.write(buf) != buf.size())
            return fail(out.errorString(), errno);
    }
    if (in.error() != QFileDevice::NoError)
        return fail(in.errorString(), errno);
    errno = 0;
    if (!out.flush() || ::fsync(work.fd()) != 0)
        return failErrno(errno);
    if (!work.RenameTo(dst))
        return failErrno(errno);
    return true;
}

// A ledger's copy: made through SQLite's online backup from an open
// connection on the source, so that a hot journal is rolled back first and a
// writer in another process cannot tear the copy; checked with quick_check
// and only then renamed over dst. A failed copy leaves dst as it was and no
// temporary file behind. The copy is private to its owner.
class Connection {
public:
    Connection() = default;
    ~Connection() { close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    int open(const QString& path, int flags)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
        if (m_db) {
            sqlite3_extended_result_codes(m_db, 1);
            sqlite3_busy_timeout(m_db, 5000);
        }
        return rc;
    }
    int close()
    {
        int rc = SQLITE_OK;
        if (m_db)
            rc = sqlite3_close(m_db);
        m_db = nullptr;
        return rc;
    }
    QString message() const
    {
        return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : u"out of memory"_s;
    }
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

QString SqliteFailure(int rc, const QString& message)
{
    return u"%1 (%2)"_s.arg(message, QString::fromUtf8(sqlite3_errstr(rc)));
}

// The errno behind a failed SQLite call on db: a full disk for SQLITE_FULL.
int SystemErrorOf(int rc, sqlite3* db)
{
    if ((rc & 0xff) == SQLITE_FULL)
        return ENOSPC;
    return db ? sqlite3_system_errno(db) : 0;
}

// *systemError gets the errno of a failure (0 when unknown; ENOSPC for a
// full disk).
bool CopyLedgerFile(const QString& src, const QString& dst, QString* error, int* systemError = nullptr)
{
    int failedErrno = 0;
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        if (systemError)
            *systemError = failedErrno;
        return false;
    };
    if (!QFileInfo(src).isFile())
        return fail(u"%1\n파일이 존재하지 않습니다."_s.arg(src));
    Connection from;
    int rc = from.open(src, SQLITE_OPEN_READWRITE);
    if (rc != SQLITE_OK)
        return fail(SqliteFailure(rc, from.message()));

    CopyWorkFile work(dst);
    if (!work.isOpen()) {
        failedErrno = work.error();
        return fail(QString::fromLocal8Bit(std::strerror(failedErrno)));
    }
    const QString tmp = work.path();
    // The work file itself goes when the copy fails (CopyWorkFile).
    const auto removeTemporary = [&tmp] {
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            QFile::remove(tmp + QLatin1String(suffix));
    };
    {
        Connection to;
        rc = to.open(tmp, SQLITE_OPEN_READWRITE);
        if (rc != SQLITE_OK) {
            failedErrno = SystemErrorOf(rc, to.handle());
            const QString why = SqliteFailure(rc, to.message());
            to.close();
            removeTemporary();
            return fail(why);
        }
        sqlite3_backup* backup = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
        if (!backup) {
            const QString why = to.message();
            to.close();
            removeTemporary();
            return fail(why);
        }
        // A writer in another process may hold the file for a moment: wait
        // for it (bounded), then copy every page in one step.
        for (int attempt = 0;; ++attempt) {
            rc = sqlite3_backup_step(backup, -1);
            if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && attempt < 100) {
                sqlite3_sleep(100);
                continue;
            }
            break;
        }
        const int finish = sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE || finish != SQLITE_OK) {
            failedErrno = SystemErrorOf(rc != SQLITE_DONE ? rc : finish, to.handle());
            const QString why = SqliteFailure(rc != SQLITE_DONE ? rc : finish, to.message());
            to.close();
            removeTemporary();
            return fail(why);
        }
        // The copy is checked before it may replace anything.
        QStringList problems;
        int checked = SQLITE_OK;
        if (!QuickCheckWhole(to.handle(), &problems, &checked)) {
            failedErrno = checked != SQLITE_OK ? SystemErrorOf(checked, to.handle()) : 0;
            const QString why = checked != SQLITE_OK ? SqliteFailure(checked, problems.join(u'\n'))
                                                     : u"quick_check: %1"_s.arg(problems.join(u'\n'));
            to.close();
            removeTemporary();
            return fail(why);
        }
        rc = to.close();
        if (rc != SQLITE_OK) {
            failedErrno = SystemErrorOf(rc, nullptr);
            removeTemporary();
            return fail(SqliteFailure(rc, u"close"_s));
        }
    }
    from.close();

    // A journal left beside an earlier dst belongs to that file: it must not
    // be played back into the copy.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(dst + QLatin1String(suffix));
    if (!work.RenameTo(dst)) {
        failedErrno = errno;
        return fail(QString::fromLocal8Bit(std::strerror(failedErrno)));
    }
    const int dir = ::open(QFile::encodeName(QFileInfo(dst).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// Creates one folder level (the parent must exist), private to the user.
bool MakeFolderOneLevel(const QString& path)
{
    if (QFileInfo(path).isDir())
        return true;
    if (!QDir().mkdir(path))
        return false;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                                    QFile::WriteUser | QFile::ExeUser);
    return true;
}

// Regular "*.db" files of a folder (any letter case of the extension), in
// the order the file system returns them.
QStringList DbFileNames(const QString& folder)
{
    QDir dir(folder);
    return dir.entryList({u"*.db"_s}, QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Unsorted);
}

QString WithoutDbExtension(const QString& name) { return name.left(name.size() - 3); }

QString CanonicalFolder(const QString& path)
{
    const QFileInfo fi(path);
    const QString c = fi.canonicalFilePath();
    return QDir::cleanPath(c.isEmpty() ? fi.absoluteFilePath() : c);
}

bool IsSameOrNested(const QString& a, const QString& b)
{
    const QString ca = CanonicalFolder(a);
    const QString cb = CanonicalFolder(b);
    const auto inside = [](const QString& child, const QString& parent) {
        return child.startsWith(parent.endsWith(u'/') ? parent : parent + u'/');
    };
    return ca == cb || inside(ca, cb) || inside(cb, ca);
}

struct CopyPair {
    QString source;
    QString target;
    bool ledger = false; // a ledger file of the current generation
};

} // namespace

// --- where the files are ---------------------------------------------------

QString SMDao::GetUserDbFolder(bool currentGeneration)
{
    const QString data = sorami::GetDataFilePath();
    if (currentGeneration)
        return data + u"/UserDb_%1"_s.arg(kGeneration);
    for (int n = kGeneration - 1; n >= 1; --n) {
        const QString folder = data + u"/UserDb_%1"_s.arg(n);
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return data + u"/UserDb_1"_s;
}

QString SMDao::GetUserDbPath(const QString& userId, bool currentGeneration)
{
    return GetUserDbFolder(currentGeneration) + u"/%1.db"_s.arg(userId);
}

QString SMDao::GetDefaultBackupFolder() { return sorami::GetDefaultBackupFolderPath(); }

QString SMDao::GetBackupFolder()
{
    const QString folder = sorami::backupFolder.Get();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    return GetDefaultBackupFolder();
}

// --- login list --------------------------------------------------------------

void ListUserDbFiles(QList<_tagUserDbFile>& list)
{
    const QString current = SMDao::GetUserDbFolder(true);
    sorami::MakePrivateFolder(current);
    QStringList seen;
    for (const QString& name : DbFileNames(current)) {
        const QString id = WithoutDbExtension(name);
        list.append({id, 0});
        seen << id;
    }
    for (const QString& name : DbFileNames(SMDao::GetUserDbFolder(false))) {
        const QString id = WithoutDbExtension(name);
        if (seen.contains(id, Qt::CaseSensitive))
            continue;
        list.append({id, 1});
        seen << id;
    }
}

QString GetLastUserId() { return sorami::GetIniString(u"LastPos"_s, u"sLastUser"_s, QString()); }

int LastUserIndex(const QStringList& items)
{
    const QString last = GetLastUserId();
    for (int i = 0; i < items.size(); ++i)
        if (items[i] == last)
            return i;
    return 0;
}

QString CopyOldUserDb(const _tagUserDbFile& entry)
{
    const QString source = SMDao::GetUserDbPath(entry.userId, false);
    const QString target = SMDao::GetUserDbPath(entry.userId, true);
    sorami::MakePrivateFolder(QFileInfo(target).absolutePath());
    QString error;
    if (QFileInfo(source).isFile() && !CopyLedgerFile(source, target, &error))
        SendDbErrorReport(kSource, __LINE__, u"copy %1 -> %2 failed: %3"_s.arg(source, target, error));
    return target;
}

// --- backup at exit ---------------------------------------------------------------

QString RepairCopyPath(const QString& userId)
{
    return SMDao::GetBackupFolder() + u'/' + userId + u"_고치기전_"_s
           + sorami::Now().toString(u"yyyyMMdd_HHmmss"_s) + u".db"_s;
}

bool KeepLedgerCopy(const QString& path, const QString& target, QString* error)
{
    const QString folder = QFileInfo(target).absolutePath();
    if (!MakeFolderOneLevel(folder)) {
        if (error)
            *error = u"%1\n폴더를 만들 수 없습니다."_s.arg(folder);
        return false;
    }
    return CopyLedgerFile(path, target, error);
}

bool IsBackupFileOf(const QString& name, const QString& userId)
{
    if (userId.isEmpty() || !name.startsWith(userId) || name.size() != userId.size() + 12)
        return false;
    static const QRegularExpression tail(u"^_[0-9]{8}\\.db$"_s);
    return tail.match(QStringView(name).mid(userId.size())).hasMatch();
}

int BackupUserDb()
{
    if (sorami::bBackupMDB.Get() == 0)
        return 0;
    GetDB()->Close();
    const QString id = g_CurrentUserId;
    if (id.isEmpty())
        return 1; // nobody logged in: nothing to keep

    const QString folder = SMDao::GetBackupFolder();
    QStringList old;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::NoSymLinks, QDir::Unsorted))
        if (IsBackupFileOf(name, id))
            old << folder + u'/' + name;

    const QString source = SMDao::GetUserDbPath(id, true);
    const QDate today = sorami::Today();
    const QString target = folder + u'/' + id +
                           QString::asprintf("_%04d%02d%02d.db", today.year(), today.month(), today.day());
    QString error;
    bool copied = false;
    if (!QFileInfo::exists(source))
        error = u"%1\n파일이 존재하지 않습니다."_s.arg(source);
    else if (!MakeFolderOneLevel(folder))
        error = u"%1\n폴더를 만들 수 없습니다."_s.arg(folder);
    else
        copied = CopyLedgerFile(source, target, &error);

    if (!copied) {
        SendDbErrorReport(kSource, __LINE__, u"backup %1 -> %2 failed: %3"_s.arg(source, target, error));
        sorami::AppMessageBox(u"백업 파일을 만들지 못했습니다.\n\n%1\n\n%2"_s.arg(target, error),
                              sorami::MB_ICONWARNING);
        return 1;
    }
    if (old.size() > 5) {
        std::sort(old.begin(), old.end());
        for (qsizetype i = 0; i < old.size() - 2; ++i)
            QFile::remove(old[i]);
    }
    return 1;
}

// --- moving the data folder ----------------------------------------------------------

namespace {

// The current generation's ledger files of a data folder.
QStringList LedgerFilesOf(const QString& dataFolder)
{
    const QString ledgers = dataFolder + u"/UserDb_%1"_s.arg(kGeneration);
    QStringList paths;
    for (const QString& name : DbFileNames(ledgers))
        paths << ledgers + u'/' + name;
    return paths;
}

// Takes the lock of every ledger of the data folder (but the one this
// process has open, when skipOwn), so that no other copy of the program
// opens one while the files move. False, after the in-use message, when
// another copy holds one.
bool LockLedgersOf(const QString& dataFolder, bool skipOwn, std::vector<std::unique_ptr<LedgerLock>>& held)
{
    const QString own = skipOwn && GetDB()->IsOpen() ? CanonicalFolder(GetDB()->GetPath()) : QString();
    for (const QString& path : LedgerFilesOf(dataFolder)) {
        if (!own.isEmpty() && CanonicalFolder(path) == own)
            continue;
        auto lock = std::make_unique<LedgerLock>();
        const LedgerLock::Result result = lock->Acquire(path);
        if (result == LedgerLock::Result::Busy || result == LedgerLock::Result::Unusable) {
            sorami::AppMessageBox(LedgerInUseMessage(path, lock->Problem()), sorami::MB_ICONWARNING);
            return false;
        }
        held.push_back(std::move(lock));
    }
    return true;
}

} // namespace

namespace {

// The files a move of the data folder copies, each with its target: the
// settings file, the ledger files of the current generation and the
// exit-time backups. Nothing is created.
QList<CopyPair> MovePairs(const QString& oldFolder, const QString& newFolder)
{
    QList<CopyPair> pairs;
    const QString ini = oldFolder + u"/Sorami.ini"_s;
    if (QFileInfo(ini).isFile())
        pairs.append({ini, newFolder + u"/Sorami.ini"_s});

    // Only the program's own files go: ledger files of the current
    // generation, and the exit-time backups.
    const QString ledgers = oldFolder + u"/UserDb_%1"_s.arg(kGeneration);
    const QString backups = SMDao::GetBackupFolder();
    static const QRegularExpression backupName(u"^.+_[0-9]{8}\\.db$"_s);
    for (const QString& folder : {ledgers, backups}) {
        const QString part = QFileInfo(QDir::cleanPath(folder)).fileName();
        const QString targetFolder = newFolder + u'/' + part;
        for (const QString& name : DbFileNames(folder)) {
            const QString source = folder + u'/' + name;
            if (folder == backups && !backupName.match(name).hasMatch())
                continue;
            if (!sorami::IsSQLiteFile(source))
                continue;
            pairs.append({source, targetFolder + u'/' + name, folder == ledgers});
        }
    }
    return pairs;
}

// Whether target is the very file source is: the same name in the same
// folder, however that folder is reached (a link to the old folder placed
// in the new one, the same folder mounted twice). Copying it onto itself
// and then marking the source would leave no ledger at all.
bool IsSameFile(const QString& source, const QString& target)
{
    const QFileInfo s(source);
    const QFileInfo t(target);
    if (s.fileName() != t.fileName())
        return false;
    struct stat a {};
    struct stat b {};
    return ::stat(QFile::encodeName(s.absolutePath()).constData(), &a) == 0 &&
           ::stat(QFile::encodeName(t.absolutePath()).constData(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

QString CannotMoveText(const QString& oldFolder, const QString& newFolder, const QString& why)
{
    return sorami::FormatString(u"데이타폴더를\n%s\n==>\n%s\n로 옮길 수 없습니다.\n\n"_s, oldFolder, newFolder) + why;
}

// Why the copy of a file failed, in the user's words: a full disk as such.
QString CopyFailureReason(int systemError, const QString& error)
{
    if (sorami::IsDiskFullError(systemError))
        return u"디스크 공간이 부족합니다. 공간을 확보한 뒤 다시 해 보세요."_s;
    const QString guess = u"소라미가 파일쓰기 권한이 없는 폴더일 수 있습니다."_s;
    return error.isEmpty() ? guess : guess + u"\n("_s + error + u')';
}

} // namespace

bool CanMoveDataFolder(const QString& oldFolder, const QString& newFolder)
{
    if (IsSameOrNested(oldFolder, newFolder)) {
        sorami::AppMessageBox(CannotMoveText(oldFolder, newFolder, u"같은 폴더이거나 한 폴더가 다른 폴더 안에 있습니다."_s),
                              sorami::MB_ICONWARNING);
        return false;
    }
    for (const CopyPair& pair : MovePairs(oldFolder, newFolder)) {
        if (IsSameFile(pair.source, pair.target)) {
            sorami::AppMessageBox(
                CannotMoveText(oldFolder, newFolder,
                               sorami::FormatString(u"새 폴더의\n%s\n은(는) 옮길 파일\n%s\n와 같은 파일입니다. (링크로 이어진 폴더)"_s,
                                                    pair.target, pair.source)),
                sorami::MB_ICONWARNING);
            return false;
        }
    }
    std::vector<std::unique_ptr<LedgerLock>> probe;
    return LockLedgersOf(oldFolder, true, probe);
}

bool MoveDataFolderFiles(const QString& oldFolder, const QString& newFolder)
{
    if (!CanMoveDataFolder(oldFolder, newFolder))
        return false;
    // Held until the sources have their new names.
    std::vector<std::unique_ptr<LedgerLock>> held;
    if (!LockLedgersOf(oldFolder, false, held))
        return false;
    if (!QFileInfo(newFolder).isDir())
        sorami::MakePrivateFolder(newFolder);

    const QDateTime now = sorami::Now();
    QStringList copiedSources;
    for (const CopyPair& pair : MovePairs(oldFolder, newFolder)) {
        QString target = pair.target;
        sorami::MakePrivateFolder(QFileInfo(target).absolutePath());
        if (QFileInfo::exists(target)) {
            const int answer = sorami::AppMessageBox(
                sorami::FormatString(u"%s\n\n파일이 존재합니다. 덮어쓰겠습니까?"_s, target),
                sorami::MB_YESNO | sorami::MB_ICONQUESTION);
            if (answer != sorami::IDYES) {
                if (QFileInfo(target).fileName() == u"Sorami.ini"_s)
                    continue;
                const QFileInfo fi(target);
                QString base = fi.fileName();
                const qsizetype dot = base.lastIndexOf(u'.');
                if (dot > 0)
                    base.truncate(dot);
                target = fi.absolutePath() + u'/' + base +
                         sorami::FormatString(u"(%d%02d%02d_%02d%02d)"_s, now.date().year(), now.date().month(),
                                              now.date().day(), now.time().hour(), now.time().minute()) +
                         u".db"_s;
            }
        }
        const bool ledgerFile = QFileInfo(pair.source).fileName() != u"Sorami.ini"_s;
        QString error;
        int systemError = 0;
        if (ledgerFile ? CopyLedgerFile(pair.source, target, &error, &systemError)
                       : CopyFilePrivately(pair.source, target, &error, &systemError)) {
            copiedSources << pair.source;
            continue;
        }
        const QString failed = sorami::FormatString(u"%s\n\n파일이 복사실패하였습니다.\n"_s, target) +
                               CopyFailureReason(systemError, error);
        // Without one of its ledgers the new folder is no data folder to
        // switch to: the move ends here, and every source keeps its name.
        if (pair.ledger) {
            sorami::AppMessageBox(failed + u"\n\n가계부 파일을 옮기지 못해 데이타 폴더를 바꾸지 않습니다."_s,
                                  sorami::MB_OK | sorami::MB_ICONWARNING);
            return false;
        }
        const int answer = sorami::AppMessageBox(failed + u"\n계속 진행하겠습니까?"_s,
                                                 sorami::MB_YESNO | sorami::MB_ICONINFORMATION);
        if (answer != sorami::IDYES)
            return false;
    }

    const QString stamp = sorami::FormatString(u".(%04d%02d%02d_%02d%02d).backup"_s, now.date().year(), now.date().month(),
                                               now.date().day(), now.time().hour(), now.time().minute());
    for (const QString& source : copiedSources)
        QFile::rename(source, source + stamp);
    return true;
}
