#include "testsupport/TestEnv.h"

#include <QProcess>

#include "core/AppServices.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>

namespace sorami::test {

namespace {
std::unique_ptr<QTemporaryDir> g_home;
}

void InitTestHome()
{
    if (g_home)
        return;
    g_home = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/sorami-test-XXXXXX");
    const QString root = g_home->path();
    const auto mk = [&](const char* sub) {
        const QString p = root + "/" + sub;
        QDir().mkpath(p);
        return p.toLocal8Bit();
    };
    setenv("HOME", mk("home").constData(), 1);
    setenv("XDG_CONFIG_HOME", mk("home/.config").constData(), 1);
    setenv("XDG_DATA_HOME", mk("home/.local/share").constData(), 1);
    setenv("XDG_CACHE_HOME", mk("home/.cache").constData(), 1);
    setenv("XDG_STATE_HOME", mk("home/.local/state").constData(), 1);
    setenv("XDG_DESKTOP_DIR", mk("home/Desktop").constData(), 1);
    const QByteArray runtime = mk("runtime");
    QFile::setPermissions(QString::fromLocal8Bit(runtime), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
    setenv("TMPDIR", mk("tmp").constData(), 1);
    setenv("SORAMI_TEST", "1", 1);
}

QString TestHome() { return g_home ? g_home->path() + "/home" : QString(); }

TempFolder::TempFolder() : m_dir(TestHome() + "/../tmp/folder-XXXXXX") {}

PinnedClock::PinnedClock(const QDateTime& now) { SetNowOverride(now); }
PinnedClock::PinnedClock(const QDate& today) { SetNowOverride(QDateTime(today, QTime(12, 0))); }
PinnedClock::~PinnedClock() { SetNowOverride(std::nullopt); }
void PinnedClock::set(const QDateTime& now) { SetNowOverride(now); }

int FileMode(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void PutFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size()) << path.toStdString();
}

QStringList FolderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QString SourceDir() { return QStringLiteral(SORAMI_TESTSUPPORT_SOURCE_DIR); }

QString SqliteAnswer(const QString& file, const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {file, sql});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace sorami::test
