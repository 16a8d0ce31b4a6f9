// The synthetic ledger of sorami-genledger, judged by the sqlite3 tool: the
// file is sound and every balance is the sum of what its rows post to it.

#include "DB/tests/DbTestUtil.h"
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
