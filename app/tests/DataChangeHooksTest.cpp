// The shell's subscription to data changes: the status bar is recomputed once
// for a burst of changes, only after the transaction has committed, and the
// subscription ends with the frame; a panel open behind a dialog follows
// the dialog's writes.

#include "ShellFixture.h"

#include "DB/AccountDao.h"
#include "DB/DataChange.h"
#include "DB/DayInfoDao.h"
#include "DB/MemoDao.h"
#include "calendar/DayInfo.h"
#include "screens/CommandIds.h"
#include "testsupport/ModalWatch.h"

#include <QDialog>
#include "DB/TransferDao.h"
#include "DB/UsersDao.h"
#include "controls/DbListCtrl.h"
#include "screens/login/DlgUsers.h"
#include "screens/translist/DlgTransList.h"

#include <QDate>
#include <QListWidget>
#include <QPushButton>

using namespace sorami;
using namespace sorami::screens;
using namespace sorami::test;
using namespace Qt::Literals::StringLiterals;

TEST_F(ShellTest, DataChangesRefreshTheStatusBarOnceTheyAreFinal)
{
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(GetDB()->IsOpen());
    QCoreApplication::processEvents();
    ASSERT_EQ(f->pendingStatusRefresh(), 0);

    const int account = FirstAccount();
    ASSERT_GE(account, 0);

    // Inside a transaction nothing is asked for; after its commit, once.
    {
        DbTransaction tx;
        ASSERT_TRUE(AccountDao::SetVisible(account, true));
        ASSERT_TRUE(AccountDao::SetVisible(account, false));
        EXPECT_EQ(f->pendingStatusRefresh(), 0);
        tx.commit();
    }
    EXPECT_EQ(f->pendingStatusRefresh(), 1);
    // Two more writes before the event loop: still one recomputation.
    ASSERT_TRUE(AccountDao::SetVisible(account, false));
    ASSERT_TRUE(AccountDao::SetVisible(account, true));
    EXPECT_EQ(f->pendingStatusRefresh(), 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(f->pendingStatusRefresh(), 0);

    // A rolled-back change asks for nothing.
    {
        DbTransaction tx;
        ASSERT_TRUE(AccountDao::SetVisible(account, false));
    }
    EXPECT_EQ(f->pendingStatusRefresh(), 0);

    // The subscription is the frame's child: it goes with the frame.
    EXPECT_NE(f->findChild<QObject*>(u"DataChangeHooks"_s), nullptr);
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

// A co-user deleted from its dialog: the transaction list open behind it
// shows the co-user's rows under the first co-user while the dialog is open.
TEST_F(ShellTest, DeletingACoUserRefreshesTheOpenTransactionList)
{
    app::CMainFrame* f = StartQuiet();
    ASSERT_NE(f, nullptr);
    int spouse = 0;
    ASSERT_TRUE(UsersDao::InsertUser(u"배우자"_s, spouse));
    ASSERT_GE(FirstAccount(), 0);
    _tagTransfer t = TodaysExpense(FirstAccount(), 1234, -1, u"함께 쓴 돈"_s);
    t.user = spouse;
    ASSERT_TRUE(TransferDao::InsertTransfer(t));

    f->action(32785)->trigger();
    auto* panel = f->view()->panel(screens::PanelId::TransList)->GetWnd()->findChild<CDlgTransList*>();
    if (!panel)
        panel = dynamic_cast<CDlgTransList*>(f->view()->panel(screens::PanelId::TransList)->GetWnd());
    ASSERT_NE(panel, nullptr);
    CDbListCtrl* list = panel->List();
    const auto userOfRow = [&]() -> QString {
        for (int r = 0; r < list->GetItemCount(); ++r)
            if (list->GetItemData(r) == t.key)
                return list->GetItemText(r, list->GetColumnCount() - 1);
        return u"<no row>"_s;
    };
    ASSERT_EQ(userOfRow(), u"배우자"_s);

    QString seenWhileOpen;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<screens::CDlgUsers*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        driver.stop();
        auto* users = dlg->Item<QListWidget>(screens::UsersId::List);
        for (int r = 0; r < users->count(); ++r)
            if (users->item(r)->data(Qt::UserRole).toInt() == spouse)
                users->setCurrentRow(r);
        boxes.answer(IDYES);
        QTest::mouseClick(dlg->Item<QPushButton>(screens::UsersId::Delete), Qt::LeftButton);
        (void)QTest::qWaitFor([&] { return userOfRow() == u"본인"_s; }, 5000);
        seenWhileOpen = userOfRow();
        dlg->reject();
    });
    driver.start();
    f->action(32826)->trigger();
    EXPECT_EQ(seenWhileOpen, u"본인"_s);
    EXPECT_EQ(SqliteAnswer(GetDB()->GetPath(), u"select t_user from t_transfer where t_memo='함께 쓴 돈'"_s),
              u"1"_s);
}
