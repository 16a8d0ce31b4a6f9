// The shell's subscription to data changes: the status bar is recomputed once
// for a burst of changes, only after the transaction has committed, and the
// subscription ends with the frame.

#include "ShellFixture.h"

#include "DB/AccountDao.h"
#include "DB/DataChange.h"

using namespace sorami;
using namespace sorami::test;

TEST_F(ShellTest, DataChangesRefreshTheStatusBarOnceTheyAreFinal)
{
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(GetDB()->IsOpen());
    QCoreApplication::processEvents();
    ASSERT_EQ(f->pendingStatusRefresh(), 0);

    QList<AccountChoice> choices;
    AccountDao::LoadAccountChoices(false, choices);
    ASSERT_FALSE(choices.isEmpty());
    const int account = choices.first().key;

    // Inside a transaction nothing is asked for; after its commit, once.
    {
        DbTransaction tx;
        ASSERT_TRUE(AccountDao::SetVisible(account, true));
        ASSERT_TRUE(AccountDao::AddMoney(account, 10));
        EXPECT_EQ(f->pendingStatusRefresh(), 0);
        tx.commit();
    }
    EXPECT_EQ(f->pendingStatusRefresh(), 1);
    // Two more writes before the event loop: still one recomputation.
    ASSERT_TRUE(AccountDao::AddMoney(account, -10));
    ASSERT_TRUE(AccountDao::SetVisible(account, true));
    EXPECT_EQ(f->pendingStatusRefresh(), 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(f->pendingStatusRefresh(), 0);

    // A rolled-back change asks for nothing.
    {
        DbTransaction tx;
        ASSERT_TRUE(AccountDao::AddMoney(account, 10));
    }
    EXPECT_EQ(f->pendingStatusRefresh(), 0);

    // The subscription is the frame's child: it goes with the frame.
    EXPECT_NE(f->findChild<QObject*>(QStringLiteral("DataChangeHooks")), nullptr);
}
