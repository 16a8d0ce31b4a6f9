// The synthetic ledger of sorami-genledger, judged by the sqlite3 tool: the
// file is sound and every balance is the sum of what its rows post to it.

#include "DB/SMDao.h"
#include "DB/tests/DbTestUtil.h"
#include "core/Crypto.h"
#include "core/DataFolder.h"
#include "testsupport/TestEnv.h"

#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

TEST(TransferDaoGenerator, GeneratedLedgerBalancesAddUp)
{
    const QString tool = QStringLiteral(SORAMI_BINARY_DIR "/bin/sorami-genledger");
    if (!QFileInfo::exists(tool))
        GTEST_SKIP() << "sorami-genledger is not built";
    sorami::test::TempFolder folder;
    const QString file = folder.file(QStringLiteral("gen.db"));
    QProcess p;
    p.start(tool, { "--out", file, "--transactions", "3000", "--seed", "5", "--ops", "600" });
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(out.startsWith(QFileInfo(file).absoluteFilePath() + u'\n')) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("3000 inserted"))) << out.toStdString();
    EXPECT_EQ(dbtest::IntegrityCheck(file), QStringLiteral("ok"));

    // Opening balances are 0: each balance is the sum of the postings of the
    // rows (incomes and expenses through the check-card link, transfers on
    // their own accounts, fees with the money that leaves).
    const QString sql = QStringLiteral(
        "with lk as (select a_key k, case when a_check >= 0 then a_check else a_key end l from t_account), "
        "eff as (select (select l from lk where k=t_to) acc, t_money amt from t_transfer where t_type=0 "
        "union all select (select l from lk where k=t_from), -(t_money+t_fee) from t_transfer where t_type=1 "
        "union all select t_from, -(t_money+t_fee) from t_transfer where t_type=2 "
        "union all select t_to, t_money from t_transfer where t_type=2) "
        "select count(*) from t_account where abs(a_money - coalesce((select sum(amt) from eff where acc=a_key), 0)) > 0.001 "
        "or (a_valuemoney <> 0 and abs(a_valuemoney - 10000000 - a_money) > 0.001)");
    EXPECT_EQ(dbtest::Sqlite3(file, { sql }).trimmed(), QStringLiteral("0"));
    EXPECT_EQ(dbtest::Sqlite3(file, { "select count(*) from t_account" }).trimmed(), QStringLiteral("7"));
    EXPECT_EQ(dbtest::Sqlite3(file, { "select count(distinct t_type) from t_transfer" }).trimmed(), QStringLiteral("3"));
    EXPECT_NE(dbtest::Sqlite3(file, { "select count(*) from t_auto where a_mode=1" }).trimmed(), QStringLiteral("0"));
    EXPECT_NE(dbtest::Sqlite3(file, { "select count(*) from t_transfer where t_date < '2017-01-01'" }).trimmed(),
        QStringLiteral("0"));
}

TEST(TransferDaoGenerator, GeneratedLedgerOpensWithItsPassword)
{
    const QString tool = QStringLiteral(SORAMI_BINARY_DIR "/bin/sorami-genledger");
    if (!QFileInfo::exists(tool))
        GTEST_SKIP() << "sorami-genledger is not built";
    // Made straight into a data folder's ledger folder, as a user would to
    // log in with it from the login window.
    sorami::test::TempFolder data;
    sorami::SetDataFolder(data.path());
    const QString id = QStringLiteral("gen");
    const QString file = SMDao::GetUserDbPath(id, true);
    ASSERT_TRUE(file.startsWith(data.path())) << file.toStdString();
    const QString password = QStringLiteral("비번 pass'1");
    QProcess p;
    p.start(tool, { "--out", file, "--transactions", "50", "--password", password });
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(dbtest::IntegrityCheck(file), QStringLiteral("ok"));

    const QString legacy = sorami::HashUserPassword(id + password);
    EXPECT_TRUE(GetDB()->OpenUserDb(id, legacy, sorami::HashPassword(password)));
    EXPECT_EQ(g_CurrentUserId, id);
    GetDB()->Close();
    // Another password, or none, is refused.
    for (const QString& wrong : { QString(), QStringLiteral("비번"), QStringLiteral("pass'1") }) {
        EXPECT_FALSE(GetDB()->OpenUserDb(id, sorami::HashUserPassword(id + wrong), sorami::HashPassword(wrong)))
            << wrong.toStdString();
        EXPECT_FALSE(GetDB()->IsOpen());
    }

    // Without --password the ledger keeps the empty password, as before.
    QProcess q;
    const QString plain = SMDao::GetUserDbPath(QStringLiteral("plain"), true);
    q.start(tool, { "--out", plain, "--transactions", "10" });
    ASSERT_TRUE(q.waitForFinished(120000));
    ASSERT_EQ(q.exitCode(), 0) << q.readAllStandardError().toStdString();
    EXPECT_TRUE(GetDB()->OpenUserDb(QStringLiteral("plain"), QString(), sorami::HashPassword(QString())));
    GetDB()->Close();

    // A missing value is refused with the usage.
    QProcess r;
    r.start(tool, { "--out", plain, "--transactions", "10", "--password" });
    ASSERT_TRUE(r.waitForFinished(120000));
    EXPECT_EQ(r.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(r.readAllStandardError()).contains(QStringLiteral("--password")));
    sorami::SetDataFolder(QString());
}
