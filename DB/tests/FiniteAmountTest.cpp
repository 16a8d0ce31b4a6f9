// The data layer never stores an amount or a balance that is not a finite
// number: not through the Dao's postings (a sum that overflows included), not
// through any statement on the connection, on a new file as on one opened
// from disk. The sqlite3 tool reads what the file holds.

#include "DB/AccountDao.h"
#include "DB/SMDao.h"
#include "DB/TransferDao.h"
#include "DB/UserDb.h"
#include "DB/tests/DaoTestLedger.h"
#include "DB/tests/DbTestUtil.h"
#include "core/DataFolder.h"
#include "testsupport/ScriptedMessageBox.h"
#include "testsupport/TestEnv.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace {

class FiniteAmountTest : public DaoTestLedger {
protected:
    void SetUp() override
    {
        DaoTestLedger::SetUp();
        Exec(u"insert into t_acctype (at_key, at_name, at_type, at_order) values (1, '현금', 1, 0)"_s);
        Exec(u"insert into t_users (pkey, name) values (1, '본인')"_s);
        Exec(u"insert into t_account (a_key, a_kind, a_name, a_money, a_valuemoney, a_money_month, "
                            "a_money_plus) values (1, 1, '지갑', 0, 0, 0, 0), (2, 1, '금고', 0, 100, 0, 0)"_s);
    }

    static _tagTransfer Expense(double money, int from) { return ExpenseRecord(money, from, u"큰 금액"_s); }
    // What the file holds, read by the sqlite3 tool.
    QString Cli(const QString& sql) const { return dbtest::Sqlite3(m_path, {sql}).trimmed(); }
};

} // namespace

TEST_F(FiniteAmountTest, ABalanceThatWouldOverflowRefusesTheRowAndDeletingRepairsIt)
{
    _tagTransfer first = Expense(1.7e308, 1);
    ASSERT_TRUE(TransferDao::InsertTransfer(first)); // huge, but a number
    // The second would take the balance past the largest double.
    _tagTransfer second = Expense(1.7e308, 1);
    EXPECT_FALSE(TransferDao::InsertTransfer(second));
    EXPECT_EQ(Cli(u"select count(*) from t_transfer"_s), u"1"_s);
    EXPECT_EQ(Cli(u"select a_money = -1.7e308, abs(a_money) < 9e999 from t_account where a_key=1"_s),
              u"1|1"_s);
    // Taking the first row back brings the balance back where it was.
    ASSERT_TRUE(TransferDao::DeleteTransfer(first.key));
    EXPECT_EQ(Cli(u"select a_money from t_account where a_key=1"_s), u"0.0"_s);
    EXPECT_EQ(Cli(u"select count(*) from t_transfer"_s), u"0"_s);
}

TEST_F(FiniteAmountTest, NoStatementStoresAnInfiniteAmount)
{
    Exec(u"insert into t_transfer (t_key, t_date, t_money, t_fee, t_type, t_from, t_to) "
                        "values (1, '2024-03-15', 100, 0, 1, 1, -1)"_s);
    Exec(u"insert into t_buget (pkey, yearmonth, item, bmoney) values (1, 202403, 1, 1000)"_s);
    const QString before = Cli(u"select group_concat(a_money || ',' || a_valuemoney || ',' || a_money_month || ',' || a_money_plus, ';') "
        "from t_account; select t_money || ',' || t_fee from t_transfer; select bmoney from t_buget"_s);
    const char* statements[] = {
        "update t_account set a_money = 9e999 where a_key = 1",
        "update t_account set a_money = a_money - 1.7e308 - 1.7e308",
        "update t_account set a_valuemoney = a_valuemoney * 1e308 * 10",
        "update t_account set a_money_month = '1e999'",
        "update t_account set a_money_plus = -9e999",
        "insert into t_account (a_key, a_name, a_money) values (9, 'x', 1e400)",
        "update t_transfer set t_money = 1e999",
        "update t_transfer set t_fee = -1e999",
        "insert into t_transfer (t_key, t_money, t_fee) values (2, 0, 9e999)",
        "update t_buget set bmoney = bmoney * 1e308 * 1e308",
        "insert into t_buget (yearmonth, item, bmoney) values (202404, 1, -9e999)",
    };
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(Exec(QString::fromLatin1(sql)), SqlException);
    }
    const QString after = Cli(u"select group_concat(a_money || ',' || a_valuemoney || ',' || a_money_month || ',' || a_money_plus, ';') "
        "from t_account; select t_money || ',' || t_fee from t_transfer; select bmoney from t_buget"_s);
    EXPECT_EQ(after, before);
    EXPECT_EQ(Cli(u"select count(*) from t_account where a_key=9"_s), u"0"_s);
    // Finite values and NULL go in as before.
    Exec(u"update t_account set a_money = -1.7e308, a_money_plus = null where a_key = 2"_s);
    EXPECT_EQ(Cli(u"select a_money, a_money_plus is null from t_account where a_key=2"_s),
              u"-1.7e+308|1"_s);
}

// The guard is the connection's, not the file's: a ledger opened from disk
// gets it at login, and the file itself carries nothing new.
TEST(FiniteAmountLogin, ALedgerOpenedAtLoginIsGuardedTooAndItsSchemaIsUnchanged)
{
    sorami::test::TempFolder folder;
    sorami::SetDataFolder(folder.path());
    sorami::test::ScriptedMessageBox boxes;
    GetDB()->Close();
    const QString form = u"0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF"_s;
    ASSERT_TRUE(GetDB()->CreateUserDb(u"finite"_s, form, true));
    const QString path = GetDB()->GetPath();
    GetDB()->Close();
    const QStringList schema = dbtest::SchemaStatements(path);

    ASSERT_TRUE(GetDB()->OpenUserDb(u"finite"_s, QString(), form));
    EXPECT_FALSE(ExecDML(u"insert into t_account (a_name, a_money) values ('x', 9e999)"_s));
    EXPECT_TRUE(ExecDML(u"insert into t_account (a_name, a_money) values ('y', 1.7e308)"_s));
    GetDB()->Close();
    EXPECT_EQ(dbtest::Sqlite3(path, {u"select group_concat(a_name) from t_account"_s}).trimmed(),
              u"y"_s);
    EXPECT_EQ(dbtest::SchemaStatements(path), schema);
    sorami::SetDataFolder(QString());
}
