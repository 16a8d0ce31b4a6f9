// The synthetic ledger of sorami-genledger, judged by the sqlite3 tool: the
// file is sound and every balance is the sum of what its rows post to it,
// also when the generator is killed in the middle of its writes.

#include "DB/SMDao.h"
#include "DB/tests/DbTestUtil.h"
#include "core/Crypto.h"
#include "core/DataFolder.h"
#include "testsupport/TestEnv.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

using namespace Qt::Literals::StringLiterals;

namespace {
QString BalancesOffSql();
} // namespace

TEST(TransferDaoGenerator, GeneratedLedgerBalancesAddUp)
{
    const QString tool = QStringLiteral(SORAMI_BINARY_DIR "/bin/sorami-genledger");
    if (!QFileInfo::exists(tool))
        GTEST_SKIP() << "sorami-genledger is not built";
    sorami::test::TempFolder folder;
    const QString file = folder.file(u"gen.db"_s);
    QProcess p;
    p.start(tool, { "--out", file, "--transactions", "3000", "--seed", "5", "--ops", "600" });
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(out.startsWith(QFileInfo(file).absoluteFilePath() + u'\n')) << out.toStdString();
    EXPECT_TRUE(out.contains(u"3000 inserted"_s)) << out.toStdString();
    EXPECT_EQ(dbtest::IntegrityCheck(file), u"ok"_s);

    EXPECT_EQ(dbtest::Sqlite3(file, { BalancesOffSql() }).trimmed(), u"0"_s);
    EXPECT_EQ(dbtest::Sqlite3(file, { "select count(*) from t_account" }).trimmed(), u"7"_s);
    EXPECT_EQ(dbtest::Sqlite3(file, { "select count(distinct t_type) from t_transfer" }).trimmed(), u"3"_s);
    EXPECT_NE(dbtest::Sqlite3(file, { "select count(*) from t_auto where a_mode=1" }).trimmed(), u"0"_s);
    EXPECT_NE(dbtest::Sqlite3(file, { "select count(*) from t_transfer where t_date < '2017-01-01'" }).trimmed(),
        u"0"_s);
}

// Killed outright (SIGKILL) in the middle of its big writes, the generator
// leaves a ledger that SQLite finds whole (its journal rolls the unfinished
// batch back) and whose every balance is still the sum of its rows.
TEST(TransferDaoGenerator, KilledMidWriteLeavesAWholeBalancedLedger)
{
    const QString tool = QStringLiteral(SORAMI_BINARY_DIR "/bin/sorami-genledger");
    if (!QFileInfo::exists(tool))
        GTEST_SKIP() << "sorami-genledger is not built";
    // Kill points: once the ledger has grown past 1, 2 and 3 MB, each while
    // a batch is being committed: its journal is hot (its header is written,
    // the batch's pages are going into the file). Where that moment is too
    // short to catch, any moment with a journal does.
    static const QByteArray kHotJournal = QByteArray::fromHex("d9d505f920a163d7");
    for (const qint64 grownPast : { 1 << 20, 2 << 20, 3 << 20 }) {
        SCOPED_TRACE(grownPast);
        sorami::test::TempFolder folder;
        // The generator works in a private folder under the temporary
        // folder: point that here to find the ledger it is writing.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"TMPDIR"_s, folder.path());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(tool, { "--out", folder.file(u"never.db"_s), "--transactions", "5000000", "--seed", "9" });
        ASSERT_TRUE(p.waitForStarted());
        QString ledger;
        bool killed = false;
        bool hot = false;
        QElapsedTimer clock;
        clock.start();
        while (!killed && p.state() == QProcess::Running && clock.elapsed() < 60000) {
            QThread::usleep(500);
            if (ledger.isEmpty()) {
                QDirIterator it(folder.path(), { u"genledger.db"_s }, QDir::Files, QDirIterator::Subdirectories);
                if (it.hasNext())
                    ledger = it.next();
                continue;
            }
            if (QFileInfo(ledger).size() <= grownPast)
                continue;
            QFile journal(ledger + u"-journal"_s);
            if (!journal.open(QIODevice::ReadOnly))
                continue;
            hot = journal.read(8) == kHotJournal;
            if (hot || clock.elapsed() > 20000) {
                ::kill(pid_t(p.processId()), SIGKILL);
                killed = true;
            }
        }
        ASSERT_TRUE(killed) << "the generator was not caught writing";
        p.waitForFinished(10000);
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
        ASSERT_FALSE(ledger.isEmpty());

        // The sqlite3 tool plays a hot journal back before it checks.
        EXPECT_EQ(dbtest::IntegrityCheck(ledger), u"ok"_s);
        if (hot) {
            EXPECT_FALSE(QFileInfo::exists(ledger + u"-journal"_s));
        }
        EXPECT_NE(dbtest::Sqlite3(ledger, { "select count(*) from t_transfer" }).trimmed(), u"0"_s);
        EXPECT_EQ(dbtest::Sqlite3(ledger, { BalancesOffSql() }).trimmed(), u"0"_s);
    }
}

namespace {

// Accounts whose balance is not the sum of what the rows post to it (or
// whose valuation does not follow it). Opening balances are 0: each balance
// is the sum of the postings of the rows (incomes and expenses through the
// check-card link, transfers on their own accounts, fees with the money that
// leaves).
QString BalancesOffSql()
{
    return u"with lk as (select a_key k, case when a_check >= 0 then a_check else a_key end l from t_account), "
        "eff as (select (select l from lk where k=t_to) acc, t_money amt from t_transfer where t_type=0 "
        "union all select (select l from lk where k=t_from), -(t_money+t_fee) from t_transfer where t_type=1 "
        "union all select t_from, -(t_money+t_fee) from t_transfer where t_type=2 "
        "union all select t_to, t_money from t_transfer where t_type=2) "
        "select count(*) from t_account where abs(a_money - coalesce((select sum(amt) from eff where acc=a_key), 0)) > 0.001 "
        "or (a_valuemoney <> 0 and abs(a_valuemoney - 10000000 - a_money) > 0.001)"_s;
}

} // namespace

TEST(TransferDaoGenerator, GeneratedLedgerOpensWithItsPassword)
{
    const QString tool = QStringLiteral(SORAMI_BINARY_DIR "/bin/sorami-genledger");
    if (!QFileInfo::exists(tool))
        GTEST_SKIP() << "sorami-genledger is not built";
    // Made straight into a data folder's ledger folder, as a user would to
    // log in with it from the login window.
    sorami::test::TempFolder data;
    sorami::SetDataFolder(data.path());
    const QString id = u"gen"_s;
    const QString file = SMDao::GetUserDbPath(id, true);
    ASSERT_TRUE(file.startsWith(data.path())) << file.toStdString();
    const QString password = u"비번 pass'1"_s;
    QProcess p;
    p.start(tool, { "--out", file, "--transactions", "50", "--password", password });
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(dbtest::IntegrityCheck(file), u"ok"_s);

    const QString legacy = sorami::HashUserPassword(id + password);
    EXPECT_TRUE(GetDB()->OpenUserDb(id, legacy, sorami::HashPassword(password)));
    EXPECT_EQ(g_CurrentUserId, id);
    GetDB()->Close();
    // Another password, or none, is refused.
    for (const QString& wrong : { QString(), u"비번"_s, u"pass'1"_s }) {
        EXPECT_FALSE(GetDB()->OpenUserDb(id, sorami::HashUserPassword(id + wrong), sorami::HashPassword(wrong)))
            << wrong.toStdString();
        EXPECT_FALSE(GetDB()->IsOpen());
    }

    // Without --password the ledger keeps the empty password, as before.
    QProcess q;
    const QString plain = SMDao::GetUserDbPath(u"plain"_s, true);
    q.start(tool, { "--out", plain, "--transactions", "10" });
    ASSERT_TRUE(q.waitForFinished(120000));
    ASSERT_EQ(q.exitCode(), 0) << q.readAllStandardError().toStdString();
    EXPECT_TRUE(GetDB()->OpenUserDb(u"plain"_s, QString(), sorami::HashPassword(QString())));
    GetDB()->Close();

    // A missing value is refused with the usage.
    QProcess r;
    r.start(tool, { "--out", plain, "--transactions", "10", "--password" });
    ASSERT_TRUE(r.waitForFinished(120000));
    EXPECT_EQ(r.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(r.readAllStandardError()).contains(u"--password"_s));
    sorami::SetDataFolder(QString());
}
