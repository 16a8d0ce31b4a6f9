#include "testsupport/TestEnv.h"

#include <QProcess>

#include "core/AppServices.h"
#include "core/DataFolder.h"
#include "core/Settings.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace sorami::test {

namespace {
// The process's temporary root; each home lives in a numbered folder of it
// and stays until the process ends (a suite fixture may keep files in the
// home its first test had).
std::unique_ptr<QTemporaryDir> g_root;
QString g_home;
int g_homes = 0;

// Points HOME, the XDG folders and TMPDIR at a new empty folder of the root.
void EnterFreshHome()
{
    const QString base = g_root->path() + u"/"_s + QString::number(++g_homes);
    const auto mk = [&](const QString& sub) {
        const QString p = base + u"/"_s + sub;
        QDir().mkpath(p);
        return p.toLocal8Bit();
    };
    setenv("HOME", mk(u"home"_s).constData(), 1);
    setenv("XDG_CONFIG_HOME", mk(u"home/.config"_s).constData(), 1);
    setenv("XDG_DATA_HOME", mk(u"home/.local/share"_s).constData(), 1);
    setenv("XDG_CACHE_HOME", mk(u"home/.cache"_s).constData(), 1);
    setenv("XDG_STATE_HOME", mk(u"home/.local/state"_s).constData(), 1);
    setenv("XDG_DESKTOP_DIR", mk(u"home/Desktop"_s).constData(), 1);
    const QByteArray runtime = mk(u"runtime"_s);
    QFile::setPermissions(QString::fromLocal8Bit(runtime), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
    setenv("TMPDIR", mk(u"tmp"_s).constData(), 1);
    g_home = base + u"/home"_s;
}

// What one test leaves in the process (settings read or set, the kept data
// folder, a pinned clock, files in the home) is gone before the next starts,
// so a test passes the same run alone, run whole or shuffled.
class FreshStatePerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { ResetProcessState(); }
    void OnTestEnd(const ::testing::TestInfo&) override { ResetProcessState(); }

    static void ResetProcessState()
    {
        EnterFreshHome();
        ResetFoldersForTesting();
        ResetAllSettingsForTesting();
        SetNowOverride(std::nullopt);
        SetLongWorkRunner({});
    }
};
} // namespace

void InitTestHome()
{
    if (g_root)
        return;
    g_root = std::make_unique<QTemporaryDir>(QDir::tempPath() + u"/sorami-test-XXXXXX"_s);
    EnterFreshHome();
    setenv("SORAMI_TEST", "1", 1);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStatePerTest);
}

QString TestHome() { return g_root ? g_home : QString(); }

TempFolder::TempFolder() : m_dir(TestHome() + u"/../tmp/folder-XXXXXX"_s) {}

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
    p.start(u"sqlite3"_s, {file, sql});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

qsizetype FindTextInLeaves(const QString& file, const QString& tree, const QString& text)
{
    const QByteArray bytes = FileBytes(file);
    const int page = SqliteAnswer(file, u"pragma page_size"_s).toInt();
    const QByteArray needle(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    const QStringList pages =
        SqliteAnswer(file, u"select pageno from dbstat where name='%1' and pagetype='leaf' order by pageno"_s.arg(tree))
            .split(u'\n', Qt::SkipEmptyParts);
    for (const QString& no : pages) {
        const qsizetype start = qsizetype(no.toInt() - 1) * page;
        const qsizetype at = bytes.indexOf(needle, start);
        if (page > 0 && at >= 0 && at + needle.size() <= start + page)
            return at;
    }
    return -1;
}

} // namespace sorami::test
