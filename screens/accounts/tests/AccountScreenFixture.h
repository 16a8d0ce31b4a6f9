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

using namespace Qt::Literals::StringLiterals;

namespace sorami::test {

class AccountScreenTest : public LoginDialogTest {
protected:
    void SetUp() override
    {
        LoginDialogTest::SetUp();
        ASSERT_TRUE(MakeUser(u"alice"_s, u"pass1"_s));
        ScriptedMessageBox quiet;
        ASSERT_TRUE(GetDB()->OpenUserDb(u"alice"_s, QString(), HashPassword(u"pass1"_s)));
        ASSERT_TRUE(ExecDML(u"delete from t_account"_s));
        ASSERT_TRUE(ExecDML(u"delete from t_acctype"_s));
        ASSERT_TRUE(AccountTypeDao::InsertType(u"은행"_s, Code(AccountTypeCode::Bank), 0, bank));
        ASSERT_TRUE(AccountTypeDao::InsertType(u"신용"_s, Code(AccountTypeCode::CreditCard), 1, credit));
        ASSERT_TRUE(AccountTypeDao::InsertType(u"체크"_s, Code(AccountTypeCode::CheckCard), 2, check));
        ASSERT_TRUE(AccountTypeDao::InsertType(u"현금"_s, Code(AccountTypeCode::General), 3, cash));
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
    QString Cli(const QString& sql) { return Sqlite(LedgerPath(u"alice"_s), sql); }

    int bank = -1, credit = -1, check = -1, cash = -1;
    int refreshes = 0;
    DataChangeSubscription changes;
};

} // namespace sorami::test
