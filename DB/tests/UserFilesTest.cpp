#include "DB/DaoUtil.h"
#include "DB/SMDao.h"
#include "DB/UserFiles.h"
#include "DbTestUtil.h"
#include "core/DataFolder.h"
#include "core/Settings.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/ScriptedMessageBox.h"
#include "testsupport/SmallDisk.h"
#include "testsupport/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

using namespace Qt::StringLiterals;

namespace {

// The rows of a ledger as the sqlite3 tool dumps them (a copy made through
// SQLite's backup differs from its source in the header's change counter).
QString Dump(const QString& path) { return dbtest::Sqlite3(path, {u".dump"_s}); }

// Leaves the ledger at path (a table t of many pages) with a hot journal: a
// child process changes and deletes committed rows and adds new ones in a
// write transaction with a tiny page cache, so that the changed pages reach
// the file itself, and is killed (SIGKILL) before it commits. Only the
// journal beside the file still holds the committed state.
void LeaveHotJournal(const QString& path)
{
    const QString out = sorami::test::RunInChild([&] {
        SqlDB db;
        db.open(path);
        db.execDML(u"pragma cache_size = 2"_s);
        db.begin();
        db.execDML(u"update t set a = replace(a, 'committed', 'uncommitd')"_s);
        db.execDML(u"delete from t where rowid % 3 = 0"_s);
        db.execDML(u"insert into t (a) with recursive n(i) as (select 1 union all select i + 1 from n where i < 300) "
                   "select 'uncommitted ' || hex(randomblob(1000)) from n"_s);
        ::kill(::getpid(), SIGKILL);
        return u"not killed"_s;
    });
    ASSERT_EQ(out, u"<child died: signal 9>"_s);
    ASSERT_GT(QFileInfo(path + u"-journal"_s).size(), 0);
}

class UserFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        data = folder.file(u"data"_s);
        QDir().mkpath(data);
        sorami::SetDataFolder(data);
    }
    void TearDown() override
    {
        dbtest::CloseLedger();
        sorami::SetDataFolder(QString());
        g_CurrentUserId.clear();
    }

    // A small real ledger file at path.
    void MakeLedger(const QString& path, const QString& tag = u"x"_s)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        dbtest::Sqlite3(path, {u"create table t (a); insert into t values ('%1');"_s.arg(tag)});
    }
    QStringList Names(const QString& dir)
    {
        QStringList n = QDir(dir).entryList(QDir::Files | QDir::Hidden);
        n.sort();
        return n;
    }

    sorami::test::ScriptedMessageBox boxes;
    sorami::test::TempFolder folder;
    QString data;
};

TEST_F(UserFilesTest, FoldersFollowTheDataFolder)
{
    EXPECT_EQ(SMDao::GetUserDbFolder(true), data + u"/UserDb_6"_s);
    EXPECT_EQ(SMDao::GetUserDbFolder(false), data + u"/UserDb_1"_s);
    QDir().mkpath(data + u"/UserDb_3"_s);
    QDir().mkpath(data + u"/UserDb_4"_s);
    EXPECT_EQ(SMDao::GetUserDbFolder(false), data + u"/UserDb_4"_s);
    EXPECT_EQ(SMDao::GetUserDbPath(u"kim.lee"_s, true), data + u"/UserDb_6/kim.lee.db"_s);
    EXPECT_EQ(SMDao::GetDefaultBackupFolder(), data + u"/BackupDb_6"_s);
    EXPECT_EQ(SMDao::GetBackupFolder(), data + u"/BackupDb_6"_s);
    const QString custom = folder.file(u"mybackups"_s);
    sorami::backupFolder.Set(custom);
    EXPECT_EQ(SMDao::GetBackupFolder(), data + u"/BackupDb_6"_s); // does not exist yet
    QDir().mkpath(custom);
    EXPECT_EQ(SMDao::GetBackupFolder(), custom);
}

TEST_F(UserFilesTest, LoginListCoversTheCurrentAndTheNewestEarlierGeneration)
{
    for (const char* f : {"UserDb_6/a.db", "UserDb_6/kim.lee.db", "UserDb_4/a.db", "UserDb_4/old.db",
                          "UserDb_4/A.db", "UserDb_3/ancient.db"})
        MakeLedger(data + u'/' + QString::fromUtf8(f));
    QDir().mkpath(data + u"/UserDb_6/dir.db"_s);
    QList<_tagUserDbFile> list;
    ListUserDbFiles(list);
    QStringList got;
    for (const auto& e : list)
        got << u"%1:%2"_s.arg(e.userId).arg(e.flag);
    got.sort();
    EXPECT_EQ(got, (QStringList{u"A:1"_s, u"a:0"_s, u"kim.lee:0"_s, u"old:1"_s}));
}

TEST_F(UserFilesTest, LoginListCreatesTheCurrentFolder)
{
    QList<_tagUserDbFile> list;
    ListUserDbFiles(list);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(QFileInfo(data + u"/UserDb_6"_s).isDir());
}

TEST_F(UserFilesTest, LastUserIsSelectedByExactText)
{
    sorami::WriteIniString(u"LastPos"_s, u"sLastUser"_s, u"kim"_s);
    EXPECT_EQ(LastUserIndex({u"a"_s, u"Kim"_s, u"kim"_s}), 2);
    EXPECT_EQ(LastUserIndex({u"a"_s, u"kimi"_s}), 0);
}

TEST_F(UserFilesTest, OldFileIsCopiedIntoTheCurrentGeneration)
{
    MakeLedger(data + u"/UserDb_5/u.db"_s, u"old"_s);
    MakeLedger(data + u"/UserDb_6/u.db"_s, u"stale"_s);
    const QString dest = CopyOldUserDb({u"u"_s, 1});
    EXPECT_EQ(dest, data + u"/UserDb_6/u.db"_s);
    EXPECT_EQ(Dump(dest), Dump(data + u"/UserDb_5/u.db"_s));
    EXPECT_EQ(QFileInfo(dest).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(dbtest::IntegrityCheck(dest), u"ok"_s);
    EXPECT_EQ(CopyOldUserDb({u"nobody"_s, 1}), data + u"/UserDb_6/nobody.db"_s);
    EXPECT_FALSE(QFile::exists(data + u"/UserDb_6/nobody.db"_s));
    EXPECT_EQ(Names(data + u"/UserDb_6"_s), (QStringList{u"u.db"_s}));
}

TEST_F(UserFilesTest, BackupKeepsTheNewestCopiesOfThatUserOnly)
{
    const QString ledger = data + u"/UserDb_6/u.db"_s;
    MakeLedger(ledger, u"today"_s);
    const QString backups = data + u"/BackupDb_6"_s;
    QDir().mkpath(backups);
    for (int d = 1; d <= 6; ++d)
        MakeLedger(backups + u"/u_2024010%1.db"_s.arg(d));
    const QStringList others{u"u_x_20240101.db"_s, u"uu_20240101.db"_s, u"u_2024010.db"_s, u"u_20240101.db.bak"_s,
                             u"U_20240101.db"_s, u"u_2024O101.db"_s};
    for (const QString& o : others)
        dbtest::WriteBytes(backups + u'/' + o, "keep");

    sorami::test::PinnedClock clock(QDate(2024, 1, 7));
    dbtest::OpenLedger(ledger, u"u"_s);
    EXPECT_EQ(BackupUserDb(), 1);
    EXPECT_FALSE(GetDB()->IsOpen());

    QStringList expected = others;
    expected << u"u_20240105.db"_s << u"u_20240106.db"_s << u"u_20240107.db"_s;
    expected.sort();
    EXPECT_EQ(Names(backups), expected);
    const QString copy = backups + u"/u_20240107.db"_s;
    EXPECT_EQ(Dump(copy), Dump(ledger));
    EXPECT_EQ(QFileInfo(copy).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(dbtest::IntegrityCheck(copy), u"ok"_s);
    EXPECT_EQ(boxes.count(), 0);

    // a second exit the same day replaces that day's copy; three old copies: nothing pruned
    dbtest::Sqlite3(ledger, {u"insert into t values ('later')"_s});
    EXPECT_EQ(BackupUserDb(), 1);
    EXPECT_EQ(Names(backups), expected);
    EXPECT_EQ(dbtest::Sqlite3(copy, {u"select count(*) from t"_s}).trimmed(), u"2"_s);
}

TEST_F(UserFilesTest, BackupWithFiveOldCopiesDeletesNothing)
{
    MakeLedger(data + u"/UserDb_6/u.db"_s);
    const QString backups = data + u"/BackupDb_6"_s;
    for (int d = 1; d <= 5; ++d)
        MakeLedger(backups + u"/u_2024010%1.db"_s.arg(d));
    sorami::test::PinnedClock clock(QDate(2024, 1, 7));
    g_CurrentUserId = u"u"_s;
    EXPECT_EQ(BackupUserDb(), 1);
    EXPECT_EQ(Names(backups).size(), 6);
}

TEST_F(UserFilesTest, BackupOffDoesNothing)
{
    MakeLedger(data + u"/UserDb_6/u.db"_s);
    dbtest::OpenLedger(data + u"/UserDb_6/u.db"_s, u"u"_s);
    sorami::bBackupMDB.Set(0);
    EXPECT_EQ(BackupUserDb(), 0);
    EXPECT_TRUE(GetDB()->IsOpen());
    EXPECT_FALSE(QFileInfo::exists(data + u"/BackupDb_6"_s));
}

TEST_F(UserFilesTest, FailedBackupIsReportedAndDeletesNothing)
{
    const QString ledger = data + u"/UserDb_6/u.db"_s;
    MakeLedger(ledger);
    dbtest::Sqlite3(ledger, {u"insert into t select zeroblob(20000)"_s});
    const QString backups = data + u"/BackupDb_6"_s;
    for (int d = 1; d <= 6; ++d)
        MakeLedger(backups + u"/u_2024010%1.db"_s.arg(d));
    const QStringList before = Names(backups);
    sorami::test::PinnedClock clock(QDate(2024, 1, 7));
    g_CurrentUserId = u"u"_s;
    // The disk fills up during the copy: in a child process no file may
    // grow beyond 8 KiB.
    const QString out = sorami::test::RunInChild(
        [&] {
            const int r = BackupUserDb();
            return u"%1 %2|%3"_s.arg(r).arg(boxes.count()).arg(boxes.lastText());
        },
        8192);
    EXPECT_EQ(Names(backups), before); // no partial copy, no temporary file, nothing pruned
    EXPECT_TRUE(out.startsWith(u"1 1|백업 파일을 만들지 못했습니다.\n\n"_s + backups + u"/u_20240107.db"_s)) << out.toStdString();
    EXPECT_EQ(dbtest::IntegrityCheck(ledger), u"ok"_s);
}

// A ledger left with a hot journal (a writer killed before it committed)
// is copied as its last committed state, whole, by each of the three
// copies: the exit backup, the data-folder move and the earlier
// generation's copy.
TEST_F(UserFilesTest, LedgerWithAHotJournalIsCopiedAsCommitted)
{
    sorami::test::PinnedClock clock(QDateTime(QDate(2024, 1, 7), QTime(9, 30)));
    const QString target = folder.file(u"new"_s);
    const struct {
        const char* name;
        QString ledger;
        std::function<QString()> copy; // returns the copy's path
    } cases[] = {
        {"backup", data + u"/UserDb_6/u.db"_s,
         [&] {
             g_CurrentUserId = u"u"_s;
             EXPECT_EQ(BackupUserDb(), 1);
             return data + u"/BackupDb_6/u_20240107.db"_s;
         }},
        {"move", data + u"/UserDb_6/u.db"_s,
         [&] {
             EXPECT_TRUE(MoveDataFolderFiles(data, target));
             return target + u"/UserDb_6/u.db"_s;
         }},
        {"earlier generation", data + u"/UserDb_5/u.db"_s, [&] { return CopyOldUserDb({u"u"_s, 1}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(data).removeRecursively();
        QDir(target).removeRecursively();
        QDir().mkpath(data);
        MakeLedger(c.ledger, u"committed"_s);
        dbtest::Sqlite3(c.ledger, {u"insert into t (a) with recursive n(i) as (select 1 union all select i + 1 "
                                   "from n where i < 300) select printf('committed %04d ', i) || hex(zeroblob(500)) "
                                   "from n"_s});
        const QString committed = Dump(c.ledger);
        LeaveHotJournal(c.ledger);
        boxes.clear();
        const QString copy = c.copy();
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
        EXPECT_EQ(dbtest::IntegrityCheck(copy), u"ok"_s);
        EXPECT_EQ(Dump(copy), committed);
        EXPECT_EQ(dbtest::Sqlite3(copy, {u"select count(*) from t where a like 'committed%'"_s}).trimmed(), u"301"_s);
        EXPECT_FALSE(QFileInfo::exists(copy + u"-journal"_s));
    }
}

// A backup taken while another process keeps writing the ledger is a
// consistent copy; were it not, it would be reported and no older backup
// pruned.
TEST_F(UserFilesTest, BackupWhileAnotherProcessWritesIsWhole)
{
    const QString ledger = data + u"/UserDb_6/u.db"_s;
    MakeLedger(ledger);
    const QString backups = data + u"/BackupDb_6"_s;
    for (int d = 1; d <= 6; ++d)
        MakeLedger(backups + u"/u_2024010%1.db"_s.arg(d));
    g_CurrentUserId = u"u"_s;

    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // Each transaction replaces every row: 200 rows of varying size.
        SqlDB db;
        db.open(ledger);
        for (int round = 0; round < 150; ++round) {
            try {
                SqlTransaction tx(db);
                db.execDML(u"delete from t"_s);
                db.execDML(u"insert into t (a) with recursive n(i) as (select 1 union all select i + 1 from n "
                           "where i < 200) select hex(randomblob(abs(random() % 2000))) from n"_s);
                tx.commit();
            } catch (const SqlException&) {
                ::_exit(1);
            }
        }
        ::_exit(0);
    }
    for (int day = 10; day < 16; ++day) {
        sorami::test::PinnedClock clock(QDate(2024, 1, day));
        const QStringList before = Names(backups);
        boxes.clear();
        EXPECT_EQ(BackupUserDb(), 1);
        const QString copy = backups + u"/u_202401%1.db"_s.arg(day);
        if (boxes.count() > 0) {
            EXPECT_TRUE(boxes.lastText().startsWith(u"백업 파일을 만들지 못했습니다."_s));
            EXPECT_EQ(Names(backups), before);
            continue;
        }
        EXPECT_EQ(dbtest::IntegrityCheck(copy), u"ok"_s) << day;
        const QString rows = dbtest::Sqlite3(copy, {u"select count(*) from t"_s}).trimmed();
        EXPECT_TRUE(rows == u"1"_s || rows == u"200"_s) << rows.toStdString();
    }
    int status = 0;
    ::waitpid(writer, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A copy that fails its check (here: the ledger itself is damaged) is not
// kept, is reported, and no older backup is pruned.
TEST_F(UserFilesTest, BackupThatFailsItsCheckIsReportedAndPrunesNothing)
{
    const QString ledger = data + u"/UserDb_6/u.db"_s;
    MakeLedger(ledger);
    dbtest::Sqlite3(ledger, {u"create index t_a on t(a); insert into t (a) with recursive n(i) as (select 1 union all "
                             "select i + 1 from n where i < 500) select 'row ' || i from n;"_s});
    // Damage the index's last page: the table reads, the check does not pass.
    QByteArray bytes = dbtest::ReadBytes(ledger);
    ASSERT_GT(bytes.size(), 4 * 4096);
    bytes.replace(bytes.size() - 4096 + 8, 200, QByteArray(200, '\x7f'));
    dbtest::WriteBytes(ledger, bytes);
    ASSERT_NE(dbtest::IntegrityCheck(ledger), u"ok"_s);

    const QString backups = data + u"/BackupDb_6"_s;
    for (int d = 1; d <= 6; ++d)
        MakeLedger(backups + u"/u_2024010%1.db"_s.arg(d));
    const QStringList before = Names(backups);
    sorami::test::PinnedClock clock(QDate(2024, 1, 7));
    g_CurrentUserId = u"u"_s;
    EXPECT_EQ(BackupUserDb(), 1);
    EXPECT_EQ(Names(backups), before);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(u"백업 파일을 만들지 못했습니다."_s));
    EXPECT_TRUE(boxes.lastText().contains(u"quick_check"_s)) << boxes.lastText().toStdString();
}

// A backup cut off by a kill (at shutdown, say) leaves its work file in the
// backup folder, the size of a ledger; the next copy there removes it, and
// what its database left beside it, but not the work file of a copy still
// at work in another process, nor a file of the user's that only looks alike.
TEST_F(UserFilesTest, CopiesRemoveWhatCopiesCutOffLeftBehind)
{
    sorami::test::PinnedClock clock(QDate(2024, 1, 7));
    g_CurrentUserId = u"alice"_s;
    MakeLedger(data + u"/UserDb_6/alice.db"_s);
    const QString backups = data + u"/BackupDb_6"_s;
    QDir().mkpath(backups);
    const QString stale = backups + u"/.sorami-copy-k3x9q1"_s;
    dbtest::WriteBytes(stale, QByteArray(64 * 1024, 'x'));
    dbtest::WriteBytes(stale + u"-journal"_s, "journal of the cut-off copy");
    dbtest::WriteBytes(backups + u"/.sorami-copy-notes.txt"_s, "the user's");
    const QString running = backups + u"/.sorami-copy-r7running"_s;
    sorami::test::ChildAtWork other([&] {
        const int fd = ::open(QFile::encodeName(running).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd >= 0 && ::flock(fd, LOCK_EX) == 0)
            sorami::test::PauseInChild(u"copying"_s);
    });
    ASSERT_EQ(other.WaitForPause(), u"copying"_s);

    EXPECT_EQ(BackupUserDb(), 1);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(Names(backups),
              (QStringList{u".sorami-copy-notes.txt"_s, u".sorami-copy-r7running"_s, u"alice_20240107.db"_s}));
    other.Kill();
    other.Finish();
}

TEST_F(UserFilesTest, BackupAfterTheDataFolderVanishedIsReported)
{
    const QString usb = folder.file(u"usb"_s);
    MakeLedger(usb + u"/UserDb_6/u.db"_s);
    sorami::SetDataFolder(usb);
    sorami::ResetAllSettingsForTesting();
    g_CurrentUserId = u"u"_s;
    SMDao::GetDefaultBackupFolder(); // worked out while the stick was there
    QDir(usb).removeRecursively();
    EXPECT_EQ(BackupUserDb(), 1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().contains(u"파일이 존재하지 않습니다."_s)) << boxes.lastText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(usb)); // nothing re-created where the stick was
}

TEST_F(UserFilesTest, MoveRefusesTheSameOrANestedFolder)
{
    MakeLedger(data + u"/UserDb_6/a.db"_s);
    for (const QString& target : {data, data + u"/"_s, data + u"/sub"_s, QFileInfo(data).absolutePath()}) {
        boxes.clear();
        EXPECT_FALSE(MoveDataFolderFiles(data, target)) << target.toStdString();
        EXPECT_EQ(boxes.count(), 1);
    }
    EXPECT_FALSE(QFileInfo::exists(data + u"/sub"_s));
    EXPECT_EQ(Names(data + u"/UserDb_6"_s), (QStringList{u"a.db"_s}));
}

TEST_F(UserFilesTest, MoveTakesOnlyTheProgramsFilesAndMarksTheSources)
{
    dbtest::WriteBytes(data + u"/Sorami.ini"_s, "[Main]\r\nbBackupMDB=1\r\n");
    MakeLedger(data + u"/UserDb_6/a.db"_s);
    MakeLedger(data + u"/UserDb_6/b.db"_s);
    dbtest::WriteBytes(data + u"/UserDb_6/fake.db"_s, "not a ledger");
    dbtest::WriteBytes(data + u"/UserDb_6/notes.txt"_s, "mine");
    MakeLedger(data + u"/BackupDb_6/a_20240101.db"_s);
    MakeLedger(data + u"/BackupDb_6/random.db"_s);
    const QString target = folder.file(u"new"_s);

    sorami::test::PinnedClock clock(QDateTime(QDate(2024, 1, 7), QTime(9, 30)));
    EXPECT_TRUE(MoveDataFolderFiles(data, target));
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(Names(target), (QStringList{u"Sorami.ini"_s}));
    EXPECT_EQ(Names(target + u"/UserDb_6"_s), (QStringList{u"a.db"_s, u"b.db"_s}));
    EXPECT_EQ(Names(target + u"/BackupDb_6"_s), (QStringList{u"a_20240101.db"_s}));
    EXPECT_EQ(dbtest::IntegrityCheck(target + u"/UserDb_6/a.db"_s), u"ok"_s);
    const QString stamp = u".(20240107_0930).backup"_s;
    EXPECT_EQ(Names(data), (QStringList{u"Sorami.ini"_s + stamp}));
    EXPECT_EQ(Names(data + u"/UserDb_6"_s),
              (QStringList{u"a.db"_s + stamp, u"b.db"_s + stamp, u"fake.db"_s, u"notes.txt"_s}));
    EXPECT_EQ(Names(data + u"/BackupDb_6"_s), (QStringList{u"a_20240101.db"_s + stamp, u"random.db"_s}));
}

TEST_F(UserFilesTest, MoveAsksBeforeReplacing)
{
    dbtest::WriteBytes(data + u"/Sorami.ini"_s, "[Main]\r\nold=1\r\n");
    MakeLedger(data + u"/UserDb_6/a.db"_s, u"from old"_s);
    MakeLedger(data + u"/UserDb_6/b.db"_s, u"from old"_s);
    const QString target = folder.file(u"new"_s);
    QDir().mkpath(target);
    dbtest::WriteBytes(target + u"/Sorami.ini"_s, "[Main]\r\nnew=1\r\n");
    MakeLedger(target + u"/UserDb_6/a.db"_s, u"in new"_s);
    MakeLedger(target + u"/UserDb_6/b.db"_s, u"in new"_s);

    sorami::test::PinnedClock clock(QDateTime(QDate(2024, 1, 7), QTime(9, 5)));
    // Sorami.ini: keep the target's; a.db: keep it, copy beside it; b.db: replace
    struct ByName : sorami::test::ScriptedMessageBox {
        int Show(const QString& text, const QString& caption, unsigned type) override
        {
            ScriptedMessageBox::Show(text, caption, type);
            return text.contains(u"/b.db"_s) ? sorami::IDYES : sorami::IDNO;
        }
    } answers;
    EXPECT_TRUE(MoveDataFolderFiles(data, target));
    ASSERT_EQ(answers.count(), 3);
    EXPECT_EQ(answers.shown()[0].text, target + u"/Sorami.ini\n\n파일이 존재합니다. 덮어쓰겠습니까?"_s);
    EXPECT_EQ(answers.shown()[0].type, 0x24u);
    EXPECT_EQ(dbtest::ReadBytes(target + u"/Sorami.ini"_s), QByteArray("[Main]\r\nnew=1\r\n"));
    EXPECT_EQ(Names(target + u"/UserDb_6"_s), (QStringList{u"a(20240107_0905).db"_s, u"a.db"_s, u"b.db"_s}));
    EXPECT_EQ(dbtest::Sqlite3(target + u"/UserDb_6/a.db"_s, {u"select a from t"_s}).trimmed(), u"in new"_s);
    EXPECT_EQ(dbtest::Sqlite3(target + u"/UserDb_6/a(20240107_0905).db"_s, {u"select a from t"_s}).trimmed(),
              u"from old"_s);
    EXPECT_EQ(dbtest::Sqlite3(target + u"/UserDb_6/b.db"_s, {u"select a from t"_s}).trimmed(), u"from old"_s);
    EXPECT_TRUE(QFileInfo::exists(data + u"/Sorami.ini"_s)); // skipped: keeps its name
}

// A copy that fails: a ledger's failure ends the move (the new folder would
// have no such ledger to switch to), and so does the user's No after any
// other file's failure; then every source keeps its name. A backup that
// cannot go is left where it is when the user goes on.
TEST_F(UserFilesTest, FailedCopyEndsTheMoveUnlessTheUserGoesOnPastABackup)
{
    struct Case {
        const char* what;
        const char* blocked;      // where a folder stands at a target's name
        QList<int> answers;       // replace? then: continue?
        bool moved;
        QString lastBox;          // how the last box ends
        unsigned lastType;
    };
    const Case cases[] = {
        {"a ledger, the user would go on", "UserDb_6/b.db", {sorami::IDYES}, false,
         u"가계부 파일을 옮기지 못해 데이타 폴더를 바꾸지 않습니다."_s, 0x30u},
        {"a backup, the user says no", "BackupDb_6/a_20240101.db", {sorami::IDYES, sorami::IDNO}, false,
         u"계속 진행하겠습니까?"_s, 0x44u},
        {"a backup, the user goes on", "BackupDb_6/a_20240101.db", {sorami::IDYES, sorami::IDYES}, true,
         u"계속 진행하겠습니까?"_s, 0x44u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sorami::test::TempFolder scratch;
        const QString old = scratch.file(u"old"_s);
        QDir().mkpath(old);
        sorami::SetDataFolder(old);
        sorami::ResetDefaultBackupFolderForTesting(); // the backups go with this data folder
        MakeLedger(old + u"/UserDb_6/a.db"_s);
        MakeLedger(old + u"/UserDb_6/b.db"_s);
        MakeLedger(old + u"/BackupDb_6/a_20240101.db"_s);
        const QString target = scratch.file(u"new"_s);
        const QString blocked = target + u'/' + QString::fromLatin1(c.blocked);
        QDir().mkpath(blocked); // its copy cannot succeed

        sorami::test::PinnedClock clock(QDateTime(QDate(2024, 1, 7), QTime(9, 30)));
        boxes.clear();
        for (int a : c.answers)
            boxes.answer(a);
        EXPECT_EQ(MoveDataFolderFiles(old, target), c.moved);
        ASSERT_EQ(boxes.count(), 2);
        const QString last = boxes.lastText();
        EXPECT_TRUE(last.startsWith(blocked + u"\n\n파일이 복사실패하였습니다.\n"_s)) << last.toStdString();
        EXPECT_TRUE(last.endsWith(c.lastBox)) << last.toStdString();
        EXPECT_EQ(boxes.shown().last().type, c.lastType);
        const QString stamp = u".(20240107_0930).backup"_s;
        if (c.moved) {
            EXPECT_EQ(Names(old + u"/UserDb_6"_s), (QStringList{u"a.db"_s + stamp, u"b.db"_s + stamp}));
            EXPECT_EQ(Names(old + u"/BackupDb_6"_s), QStringList{u"a_20240101.db"_s});
        } else {
            EXPECT_EQ(Names(old + u"/UserDb_6"_s), (QStringList{u"a.db"_s, u"b.db"_s}));
            EXPECT_EQ(Names(old + u"/BackupDb_6"_s), QStringList{u"a_20240101.db"_s});
        }
        dbtest::CloseLedger();
    }
}

// A target disk that is full: the box says so (not that the folder may not
// be written), the move ends and nothing is marked.
TEST_F(UserFilesTest, FullTargetDiskIsToldAsSuch)
{
    sorami::test::SmallDisk disk(256);
    if (!disk.available())
        GTEST_SKIP() << disk.why().toStdString();
    for (const bool withSettings : {false, true}) {
        SCOPED_TRACE(withSettings ? "the settings file first" : "a ledger first");
        QFile::remove(data + u"/Sorami.ini"_s);
        if (withSettings)
            dbtest::WriteBytes(data + u"/Sorami.ini"_s, "[Main]\r\nbBackupMDB=1\r\n" + QByteArray(8192, ';'));
        const QString ledger = data + u"/UserDb_6/a.db"_s;
        QFile::remove(ledger);
        MakeLedger(ledger);
        dbtest::Sqlite3(ledger, {u"insert into t select hex(randomblob(400)) from (with recursive n(i) as "
                                 "(select 1 union all select i + 1 from n where i < 1000) select i from n);"_s});
        const QString target = disk.file(u"new"_s);
        QDir().mkpath(target);
        disk.Fill(4096);
        boxes.clear();
        boxes.answer(sorami::IDNO); // continue after the settings file? no
        EXPECT_FALSE(MoveDataFolderFiles(data, target));
        ASSERT_EQ(boxes.count(), 1);
        const QString text = boxes.lastText();
        EXPECT_TRUE(text.contains(u"디스크 공간이 부족합니다."_s)) << text.toStdString();
        EXPECT_FALSE(text.contains(u"권한"_s)) << text.toStdString();
        EXPECT_EQ(Names(data + u"/UserDb_6"_s), QStringList{u"a.db"_s});
        EXPECT_EQ(dbtest::IntegrityCheck(ledger), u"ok"_s);
        disk.Unfill();
        QDir(target).removeRecursively();
    }
}

// A new folder whose ledger folder is a link to the old one holds the very
// files that would move: the move is refused before anything is copied or
// marked, and the only ledger stays as it was.
TEST_F(UserFilesTest, TargetThatIsTheSourceThroughALinkIsRefused)
{
    MakeLedger(data + u"/UserDb_6/a.db"_s, u"the only copy"_s);
    const QString target = folder.file(u"new"_s);
    QDir().mkpath(target);
    ASSERT_TRUE(QFile::link(data + u"/UserDb_6"_s, target + u"/UserDb_6"_s));

    EXPECT_FALSE(CanMoveDataFolder(data, target));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().contains(target + u"/UserDb_6/a.db"_s)) << boxes.lastText().toStdString();
    boxes.clear();
    EXPECT_FALSE(MoveDataFolderFiles(data, target));
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(Names(data + u"/UserDb_6"_s), QStringList{u"a.db"_s});
    EXPECT_EQ(dbtest::Sqlite3(data + u"/UserDb_6/a.db"_s, {u"select a from t"_s}).trimmed(), u"the only copy"_s);
}

// While another copy of the program holds one of the ledgers, the data
// folder does not move: the in-use message names that ledger and nothing is
// copied or renamed. Once the other copy lets go, the move goes through.
TEST_F(UserFilesTest, MoveIsRefusedWhileAnotherCopyHoldsALedger)
{
    MakeLedger(data + u"/UserDb_6/a.db"_s);
    MakeLedger(data + u"/UserDb_6/b.db"_s);
    const QString held = data + u"/UserDb_6/b.db"_s;
    const QString target = folder.file(u"new"_s);
    sorami::test::ChildAtWork other([&] {
        SMDao copy;
        if (copy._Open(held))
            sorami::test::PauseInChild(u"open"_s);
    });
    ASSERT_EQ(other.WaitForPause(), u"open"_s);

    EXPECT_FALSE(CanMoveDataFolder(data, target));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), LedgerInUseMessage(held));
    boxes.clear();
    EXPECT_FALSE(MoveDataFolderFiles(data, target));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), LedgerInUseMessage(held));
    EXPECT_FALSE(QFileInfo::exists(target + u"/UserDb_6"_s));
    EXPECT_EQ(Names(data + u"/UserDb_6"_s), (QStringList{u"a.db"_s, u"b.db"_s, u"b.db.lock"_s}));

    other.Resume();
    EXPECT_EQ(other.Finish(), u"exit 0"_s);
    boxes.clear();
    EXPECT_TRUE(MoveDataFolderFiles(data, target));
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(Names(target + u"/UserDb_6"_s), (QStringList{u"a.db"_s, u"b.db"_s}));
    // No lock file is left behind in either folder.
    for (const QString& name : Names(data + u"/UserDb_6"_s))
        EXPECT_FALSE(name.endsWith(u".lock"_s)) << name.toStdString();
}

TEST(ParseSqlDateTest, OnlyTenCharacterTexts)
{
    const struct {
        const char* text;
        bool ok;
        int y, m, d;
    } cases[] = {
        {"2024-03-05", true, 2024, 3, 5},
        {"1999-12-31", true, 1999, 12, 31},
        {"2024-3-5", false, -1, -1, -1},
        {"", false, -1, -1, -1},
        {"2024-03-05 ", false, -1, -1, -1},
    };
    for (const auto& c : cases) {
        int y = -1, m = -1, d = -1;
        EXPECT_EQ(ParseSqlDate(QString::fromUtf8(c.text), y, m, d), c.ok) << c.text;
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(d, c.d);
    }
}

class QueryHelpersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dbtest::CreateFreshLedger(folder.file(u"q.db"_s));
        ExecDML(u"insert into t_memo values (1, '2024-01-01', 'a', NULL)"_s);
        ExecDML(u"insert into t_memo values (2, '2024-01-02', NULL, 'm')"_s);
    }
    void TearDown() override { dbtest::CloseLedger(); }
    sorami::test::ScriptedMessageBox boxes;
    sorami::test::TempFolder folder;
};

TEST_F(QueryHelpersTest, CountAndTable)
{
    EXPECT_EQ(CountQueryRows(u"select * from t_memo"_s), 2);
    EXPECT_EQ(CountQueryRows(u"select * from t_memo where tdate=?"_s, {QDate(2024, 1, 2)}), 1);
    QueryTable t;
    ASSERT_TRUE(FetchQueryTable(u"select pkey, title, tmemo from t_memo order by pkey"_s, t));
    EXPECT_EQ(t.columns, (QStringList{u"pkey"_s, u"title"_s, u"tmemo"_s}));
    ASSERT_EQ(t.rows.size(), 2);
    EXPECT_EQ(t.rows[0], (QStringList{u"1"_s, u"a"_s, u""_s}));
    EXPECT_EQ(t.rows[1], (QStringList{u"2"_s, u""_s, u"m"_s}));
    EXPECT_FALSE(FetchQueryTable(u"select * from t_memo where pkey=99"_s, t));
    EXPECT_TRUE(t.columns.isEmpty());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(QueryHelpersTest, FailuresTakeTheDatabaseErrorPath)
{
    EXPECT_EQ(CountQueryRows(u"select nosuch from t_memo"_s), 0);
    QueryTable t;
    EXPECT_FALSE(FetchQueryTable(u"select nosuch from t_memo"_s, t));
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_TRUE(boxes.lastText().startsWith(u"DB처리중 에러발생!\n\nselect nosuch from t_memo\n\n"_s));
}

} // namespace
