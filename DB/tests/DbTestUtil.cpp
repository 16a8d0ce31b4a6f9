/*
 * Builds, opens and inspects ledger files for the tests by two separate routes. Fixtures,
 * integrity checks and schema listings go through the external sqlite3 tool, so they see what is
 * on disk and not what the application's connection believes. Opening, closing and creating a
 * ledger act on the shared GetDB() object and the global user id, so one ledger is open at a time
 * and each open replaces the last. A file locked by MakeReadOnly needs MakeWritable before it can
 * be changed or removed.
 */
#include "DbTestUtil.h"

#include "DB/SMDao.h"
#include "DB/Schema.h"
#include "testsupport/TestEnv.h"

#include <QFile>
#include <QProcess>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace dbtest {

QString Sqlite3(const QString& file, const QStringList& args, int* rc)
{
    QProcess p;
    p.start(u"sqlite3"_s, QStringList{u"-batch"_s, file} + args);
    // Waits at most 60 seconds; the output and exit code are only read afterwards.
    p.waitForFinished(60000);
    if (rc)
        *rc = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString IntegrityCheck(const QString& file)
{
    return Sqlite3(file, {u"PRAGMA integrity_check;"_s}).trimmed();
}

QStringList SchemaStatements(const QString& file)
{
    const QString out = Sqlite3(file, {u".schema"_s});
    QStringList stmts;
    QString cur;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        // Blank lines are dropped between statements but kept inside one, where they belong to its
        // text.
        if (line.isEmpty() && cur.isEmpty())
            continue;
        cur += cur.isEmpty() ? line : u"\n"_s + line;
        if (line.endsWith(QLatin1Char(';'))) {
            stmts << cur;
            cur.clear();
        }
    }
    // Keeps trailing text that has no closing semicolon, so a comparison still notices it.
    if (!cur.isEmpty())
        stmts << cur;
    // Sorting makes two schemas compare equal whatever order their objects were created in.
    stmts.sort();
    return stmts;
}

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty result as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

bool MakeDbFromFixture(const QString& path, const QString& fixtureName)
{
    const QString sql = sorami::test::SourceDir() + u"/DB/tests/fixtures/"_s + fixtureName;
    int rc = -1;
    // The bail setting has to come before the read: it makes sqlite3 stop at the first SQL error
    // and exit with a non-zero code, which the return value relies on.
    Sqlite3(path, {u".bail on"_s, u".read "_s + sql}, &rc);
    return rc == 0 && QFile::exists(path);
}

void OpenLedger(const QString& path, const QString& userId)
{
    GetDB()->Close();
    GetDB()->Connection().open(path);
    GetDB()->SetPath(path);
    g_CurrentUserId = userId;
}

void CloseLedger() { GetDB()->Close(); }

void CreateFreshLedger(const QString& path)
{
    OpenLedger(path);
    SqlDB& db = GetDB()->Connection();
    // The schema and both version rows are committed together, so no half-built ledger gets
    // stored.
    SqlTransaction tx(db);
    CreateLedgerSchema(db);
    db.execDML(u"insert into t_version values(?, ?)"_s, {1, u"6"_s});
    db.execDML(u"insert into t_version values(?, ?)"_s,
               {4, u"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"_s});
    tx.commit();
}

bool MakeReadOnly(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    ::chmod(p.constData(), 0400);
    if (::geteuid() != 0)
        return true;
    // root writes through file modes; the immutable flag stops it.
    const int fd = ::open(p.constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    // The current flags are read first so that setting the immutable bit keeps the others. A file
    // system without these flags fails here, and the caller gets false.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags |= FS_IMMUTABLE_FL;
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

void MakeWritable(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    const int fd = ::open(p.constData(), O_RDONLY);
    if (fd >= 0) {
        int flags = 0;
        // The immutable bit must go before the chmod below, because the mode of an immutable file
        // cannot be changed.
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL)) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }
    ::chmod(p.constData(), 0600);
}

} // namespace dbtest
