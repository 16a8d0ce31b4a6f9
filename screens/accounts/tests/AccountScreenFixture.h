#pragma once
// Shared set-up of the account screens' tests: a logged-in ledger with four
// account kinds (bank, credit card, check card, cash) and no accounts, a
// counter of status refresh requests, and helpers that add accounts and
// read the ledger with the sqlite3 CLI.

#include "screens/login/tests/LoginTestFixture.h"

#include "DB/DataChange.h"
#include "DB/AccountDao.h"
#include "DB/AccountTypeDao.h"
#include "DB/SqlWrapper.h"
#include "core/AppServices.h"

namespace sorami::test {

class AccountScreenTest : public LoginDialogTest {
protected:
    void SetUp() override
    {
        LoginDialogTest::SetUp();
        ASSERT_TRUE(MakeUser(QStringLiteral("alice"), QStringLiteral("pass1")));
        ScriptedMessageBox quiet;
        ASSERT_TRUE(GetDB()->OpenUserDb(QStringLiteral("alice"), QString(), HashPassword(QStringLiteral("pass1"))));
        ASSERT_TRUE(ExecDML(QStringLiteral("delete from t_account")));
        ASSERT_TRUE(ExecDML(QStringLiteral("delete from t_acctype")));
        ASSERT_TRUE(AccountTypeDao::InsertType(QStringLiteral("은행"), Code(AccountTypeCode::Bank), 0, bank));
        ASSERT_TRUE(AccountTypeDao::InsertType(QStringLiteral("신용"), Code(AccountTypeCode::CreditCard), 1, credit));
        ASSERT_TRUE(AccountTypeDao::InsertType(QStringLiteral("체크"), Code(AccountTypeCode::CheckCard), 2, check));
        ASSERT_TRUE(AccountTypeDao::InsertType(QStringLiteral("현금"), Code(AccountTypeCode::General), 3, cash));
        // The screens ask for no reload: the accounts' change notices, which
        // the status bar and the panels reload on, are what is counted.
        changes = DataChangeSubscription([this](const DataChanges& c) { refreshes += Touches(c, DataKind::Account); });
    }
    void TearDown() override
    {
        changes.reset();
        LoginDialogTest::TearDown();
    }

    int Add(int kind, const QString& name, double money, double valuation = 0, double profit = 0)
    {
        _tagAccount a;
        a.kind = kind;
        a.name = name;
        a.money = money;
        a.valuemoney = valuation;
        a.money_plus = profit;
        int key = -1;
        const int counted = refreshes; // the test's own rows are not the screen's notices
        EXPECT_TRUE(AccountDao::InsertAccount(key, a));
        refreshes = counted;
        return key;
    }
    QString Cli(const QString& sql) { return Sqlite(LedgerPath(QStringLiteral("alice")), sql); }

    int bank = -1, credit = -1, check = -1, cash = -1;
    int refreshes = 0;
    DataChangeSubscription changes;
};

} // namespace sorami::test
