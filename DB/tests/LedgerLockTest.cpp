// One writer per ledger: a ledger open in one process (or by one file layer)
// is refused to every other, whatever their runtime folders; the lock dies
// with its process; and writers that share a file anyway (tools, tests)
// wait for each other instead of losing writes.

#include "DB/LedgerLock.h"
#include "DB/SMDao.h"
#include "DB/tests/DbTestUtil.h"
#include "core/DataFolder.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/ScriptedMessageBox.h"
#include "testsupport/TestEnv.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;

using namespace Qt::StringLiterals;

namespace {

const QString kForm = u"0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF"_s;

class LedgerLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sorami::SetDataFolder(folder.path());
        GetDB()->Close();
        ASSERT_TRUE(GetDB()->CreateUserDb(u"u"_s, kForm, true));
        path = GetDB()->GetPath();
        boxes.clear();
    }
    void TearDown() override
    {
        GetDB()->Close();
        g_CurrentUserId.clear();
        sorami::SetDataFolder(QString());
        EXPECT_EQ(dbtest::IntegrityCheck(path), u"ok"_s);
    }
    // What another file layer makes of opening the ledger: "opened" or the
    // box it showed.
    QString OpenElsewhere()
    {
        sorami::test::ScriptedMessageBox seen;
        SMDao other;
        if (other._Open(path)) {
            other.Close();
            return u"opened"_s;
        }
        return seen.lastText();
    }

    sorami::test::TempFolder folder;
    sorami::test::ScriptedMessageBox boxes;
    QString path;
};

const QString kRefusal = u"\n\n이 가계부 파일은 다른 소라미에서 이미 열려 있습니다.\n그 소라미를 닫은 뒤 다시 열어 주세요."_s;

TEST_F(LedgerLockTest, ASecondOpenIsRefusedUntilTheFirstCloses)
{
    // Another process (its own runtime folder makes no difference: the lock
    // lies beside the ledger) and another file layer of this process.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.file(u"other-runtime"_s)));
    EXPECT_EQ(sorami::test::RunInChild([&] { return OpenElsewhere(); }), path + kRefusal);
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(OpenElsewhere(), path + kRefusal);
    EXPECT_TRUE(QFileInfo::exists(LedgerLock::LockFilePath(path)));

    // Our own layer may open it again (a new login) ...
    EXPECT_TRUE(GetDB()->OpenUserDb(u"u"_s, QString(), kForm));
    EXPECT_EQ(boxes.count(), 0);
    // ... and once it is closed anybody may, and no lock file is left.
    GetDB()->Close();
    EXPECT_FALSE(QFileInfo::exists(LedgerLock::LockFilePath(path)));
    EXPECT_EQ(sorami::test::RunInChild([&] { return OpenElsewhere(); }), u"opened"_s);
    EXPECT_EQ(OpenElsewhere(), u"opened"_s);
}

TEST_F(LedgerLockTest, TheLockDiesWithItsProcess)
{
    GetDB()->Close();
    // A process that holds the ledger is killed outright.
    const QString out = sorami::test::RunInChild([&] {
        SMDao holder;
        if (!holder._Open(path))
            return u"not opened"_s;
        ::kill(::getpid(), SIGKILL);
        return u"not killed"_s;
    });
    ASSERT_EQ(out, u"<child died: signal 9>"_s);
    EXPECT_TRUE(GetDB()->OpenUserDb(u"u"_s, QString(), kForm));
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
    EXPECT_EQ(OpenElsewhere(), path + kRefusal);
}

// A lock file that cannot be used is no lock: neither this process nor a
// second one opens the ledger, each tells why in the in-use message, and
// whatever stands at the lock file's name is left as it is.
TEST_F(LedgerLockTest, AnUnusableLockFileRefusesEveryOpen)
{
    GetDB()->Close();
    const QString lockPath = LedgerLock::LockFilePath(path);
    const QByteArray ledger = dbtest::ReadBytes(path);
    struct Case {
        const char* name;
        std::function<bool()> make; // false: cannot be made here
        QString problem;
    };
    const QString elsewhere = folder.file(u"elsewhere.lock"_s);
    const Case cases[] = {
        {"a folder", [&] { return QDir().mkdir(lockPath); }, u"폴더입니다"_s},
        {"a link to a file", [&] {
             dbtest::WriteBytes(elsewhere, QByteArray());
             return QFile::link(elsewhere, lockPath);
         }, u"심볼릭 링크입니다"_s},
        {"a dangling link", [&] { return QFile::link(folder.file(u"nothing-here"_s), lockPath); }, u"심볼릭 링크입니다"_s},
        {"another user's file", [&] {
             dbtest::WriteBytes(lockPath, QByteArray());
             return ::geteuid() == 0 && ::chown(QFile::encodeName(lockPath).constData(), 65534, 65534) == 0;
         }, u"다른 사용자의 파일입니다"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.make()) {
            QDir(lockPath).removeRecursively();
            QFile::remove(lockPath);
            std::printf("[ SKIPPED  ] %s cannot be made here\n", c.name);
            continue;
        }
        const QString refusal = LedgerInUseMessage(path, c.problem);
        EXPECT_TRUE(refusal.contains(lockPath) && refusal.contains(c.problem));
        EXPECT_EQ(OpenElsewhere(), refusal);
        EXPECT_EQ(sorami::test::RunInChild([&] { return OpenElsewhere(); }), refusal);
        boxes.clear();
        EXPECT_FALSE(GetDB()->OpenUserDb(u"u"_s, QString(), kForm));
        EXPECT_EQ(boxes.lastText(), refusal);
        EXPECT_FALSE(GetDB()->IsOpen());
        EXPECT_EQ(dbtest::ReadBytes(path), ledger);
        // Left as it was.
        const QFileInfo there(lockPath);
        EXPECT_TRUE(there.exists() || there.isSymLink());
        QDir(lockPath).removeRecursively();
        QFile::remove(lockPath);
        QFile::remove(elsewhere);
    }
    // With the name free again the ledger opens as before.
    EXPECT_TRUE(GetDB()->OpenUserDb(u"u"_s, QString(), kForm));
}

// Four processes write one file through the wrapper at once (bypassing the
// ledger lock, as tools and tests may): every transaction reads, then
// writes; none is lost.
TEST(SharedFileWriters, FourWritersLoseNothing)
{
    sorami::test::TempFolder folder;
    const QString path = folder.file(u"shared.db"_s);
    {
        SqlDB db;
        db.open(path);
        db.execDML(u"create table t (k integer primary key, writer integer, n integer, pad text)"_s);
    }
    constexpr int kWriters = 4;
    constexpr int kEach = 60;
    std::vector<pid_t> pids;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int lost = 0;
            try {
                SqlDB db;
                db.open(path);
                for (int i = 0; i < kEach; ++i) {
                    try {
                        SqlTransaction tx(db);
                        SqlQuery q = db.execQuery(u"select count(*) from t where writer = ?"_s, {w});
                        const int n = q.getIntField(0);
                        q.finalize();
                        db.execDML(u"insert into t (writer, n, pad) values (?, ?, hex(randomblob(300)))"_s, {w, n});
                        tx.commit();
                    } catch (const SqlException&) {
                        ++lost;
                    }
                }
            } catch (const SqlException&) {
                lost = kEach;
            }
            ::_exit(lost > 100 ? 100 : lost);
        }
        pids.push_back(pid);
    }
    for (pid_t pid : pids) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "transactions lost by one writer";
    }
    EXPECT_EQ(dbtest::IntegrityCheck(path), u"ok"_s);
    EXPECT_EQ(dbtest::Sqlite3(path, {u"select count(*), count(distinct writer || '/' || n) from t"_s}).trimmed(),
              u"%1|%1"_s.arg(kWriters * kEach));
}

} // namespace
