// The shell's subscription to data changes: the status bar is recomputed once
// for a burst of changes, only after the transaction has committed, and the
// subscription ends with the frame.

#include "ShellFixture.h"

#include "DB/AccountDao.h"
#include "DB/DataChange.h"
#include "DB/DayInfoDao.h"
#include "DB/MemoDao.h"
#include "calendar/DayInfo.h"
#include "screens/CommandIds.h"
#include "testsupport/ModalWatch.h"

#include <QDialog>

using namespace sorami;
using namespace sorami::test;
using namespace Qt::Literals::StringLiterals;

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

// What a dialog above the panels writes reaches the panel shown and the
// calendar by the data layer's notices alone: the commands of the memo and
// anniversary managers ask for no reload of their own.
TEST_F(ShellTest, ChangesMadeInADialogReloadThePanelShownAndTheAnniversaries)
{
    app::CMainFrame* f = nullptr;
    app::CEmptyPanelPage* page = StartWithCountingPage(f);
    ASSERT_NE(page, nullptr);
    QCoreApplication::processEvents();
    const int before = page->refreshCount();

    // The memo manager open: a memo written, the manager closed.
    OnNextModal([](QWidget* dlg) {
        ASSERT_TRUE(MemoDao::InsertMemo(2026, 4, 10, u"장보기"_s, u"우유"_s));
        QTimer::singleShot(0, dlg, [dlg] { static_cast<QDialog*>(dlg)->reject(); });
    });
    f->OnCommand(screens::cmd::MemoAdmin);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->refreshCount() > before; }));
    const int afterMemo = page->refreshCount();

    // The anniversary manager: the anniversary written is in the calendar's
    // days at once, and the page reloads again.
    OnNextModal([](QWidget* dlg) {
        _tagDayInfoRow row;
        row.month = 4;
        row.day = 11;
        row.name = u"결혼기념일"_s;
        ASSERT_TRUE(DayInfoDao::InsertDayInfo(row));
        QTimer::singleShot(0, dlg, [dlg] { static_cast<QDialog*>(dlg)->reject(); });
    });
    f->OnCommand(screens::cmd::DayInfo);
    EXPECT_TRUE(g_UserDayNames.value(SolarDayKey(4, 11)).contains(u"결혼기념일"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->refreshCount() > afterMemo; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f->pendingStatusRefresh() == 0; }));
}
