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

namespace dbtest {

QString Sqlite3(const QString& file, const QStringList& args, int* rc)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), QStringList{QStringLiteral("-batch"), file} + args);
    p.waitForFinished(60000);
    if (rc)
        *rc = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString IntegrityCheck(const QString& file)
{
    return Sqlite3(file, {QStringLiteral("PRAGMA integrity_check;")}).trimmed();
}

QStringList SchemaStatements(const QString& file)
{
    const QString out = Sqlite3(file, {QStringLiteral(".schema")});
    QStringList stmts;
    QString cur;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        if (line.isEmpty() && cur.isEmpty())
            continue;
        cur += cur.isEmpty() ? line : QStringLiteral("\n") + line;
        if (line.endsWith(QLatin1Char(';'))) {
            stmts << cur;
            cur.clear();
        }
    }
    if (!cur.isEmpty())
        stmts << cur;
    stmts.sort();
    return stmts;
}

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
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
    const QString sql = sorami::test::SourceDir() + QStringLiteral("/DB/tests/fixtures/") + fixtureName;
    int rc = -1;
    Sqlite3(path, {QStringLiteral(".bail on"), QStringLiteral(".read ") + sql}, &rc);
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
    SqlTransaction tx(db);
    CreateLedgerSchema(db);
    db.execDML(QStringLiteral("insert into t_version values(?, ?)"), {1, QStringLiteral("6")});
    db.execDML(QStringLiteral("insert into t_version values(?, ?)"),
               {4, QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef")});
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
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL)) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }
    ::chmod(p.constData(), 0600);
}

} // namespace dbtest
