// The dialogs plugged into the program: the start-up's login step shows the
// login dialog, and the main frame's commands open the password, co-user and
// options dialogs.

#include "screens/login/tests/LoginTestFixture.h"

#include "app/ShellRegistry.h"
#include "screens/CommandIds.h"
#include "screens/login/DlgChangePass.h"
#include "screens/login/DlgLogin.h"
#include "screens/options/DlgOption.h"
#include "screens/login/DlgUsers.h"
#include "app/MainFrame.h"
#include "app/MessageBoxService.h"
#include "app/SoramiApp.h"
#include "controls/WaitDialog.h"
#include "testsupport/ScreenCheck.h"

#include <sqlite3.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

using namespace sorami;
using namespace sorami::app;
using sorami::test::LoginDialogTest;

class LoginDialogsTest : public LoginDialogTest {
protected:
    void SetUp() override
    {
        LoginDialogTest::SetUp();
        ReleaseSingleInstance();
        TheApp().installCrashHandler = false;
        ResetShellRegistry(); // the program's own dialogs
    }
    void TearDown() override
    {
        if (CMainFrame* f = TheApp().mainFrame())
            f->close();
        TheApp().ExitInstance();
        ReleaseSingleInstance();
        LoginDialogTest::TearDown();
    }
};

TEST_F(LoginDialogsTest, StartUpLogsInThroughTheDialogAndCommandsOpenTheOthers)
{
    ASSERT_TRUE(MakeUser(u"alice"_s, u"pass1"_s));
    bool sawLogin = false;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CDlgLogin*>(w);
        sawLogin = dlg != nullptr;
        if (!dlg)
            return;
        dlg->Item<QLineEdit>(LoginId::Password)->setText(u"pass1"_s);
        QTest::mouseClick(dlg->Item<QPushButton>(CDialog::IDOK), Qt::LeftButton);
    });
    ASSERT_TRUE(TheApp().InitInstance());
    EXPECT_TRUE(sawLogin);
    CMainFrame* frame = TheApp().mainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(g_CurrentUserId, u"alice"_s);

    const struct {
        int command;
        const char* className;
    } commands[] = {{screens::cmd::ChangePassword, "sorami::app::CDlgChangePass"},
                    {screens::cmd::CoUsers, "sorami::app::CDlgUsers"},
                    {screens::cmd::Options, "sorami::app::CDlgOption"}};
    for (const auto& c : commands) {
        SCOPED_TRACE(c.className);
        QString seen;
        OnNextModal([&](QWidget* w) {
            seen = QString::fromLatin1(w->metaObject()->className());
            QTest::keyClick(w, Qt::Key_Escape);
        });
        frame->OnCommand(c.command);
        EXPECT_EQ(seen, QString::fromLatin1(c.className));
    }
}

// The check of the ledger at the login runs off the window's thread: while
// it cannot go on (here another connection holds the file), the wait window
// shows in the program's words over the login window, and once it can the
// login ends in the main window.
TEST_F(LoginDialogsTest, ASlowCheckAtTheLoginShowsTheWaitWindow)
{
    ASSERT_TRUE(MakeUser(u"alice"_s, u"pass1"_s));
    InstallLongWorkRunner();
    ui::SetWaitAfterMs(0);
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(LedgerPath(u"alice"_s).toUtf8().constData(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    QString waitText;
    bool waitWasModal = false;
    OnNextModal([&](QWidget* w) {
        auto* login = qobject_cast<CDlgLogin*>(w);
        ASSERT_NE(login, nullptr);
        login->Item<QLineEdit>(LoginId::Password)->setText(u"pass1"_s);
        OnNextModal(
            [&](QWidget* box) {
                if (auto* wait = qobject_cast<ui::CWaitDialog*>(box)) {
                    waitText = wait->findChild<QLabel*>()->text();
                    waitWasModal = wait->isModal();
                    sorami::test::ExpectShowsWell(wait, {u"가계부 파일을 확인하는 중입니다..."_s, u"취소"_s});
                    Shot(wait, u"LoginCheckWait"_s);
                }
                sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
            },
            login);
        QTest::mouseClick(login->Item<QPushButton>(CDialog::IDOK), Qt::LeftButton);
    });
    const bool started = TheApp().InitInstance();
    sqlite3_close(holder);
    ui::SetWaitAfterMs(400);
    SetLongWorkRunner({});
    EXPECT_EQ(waitText, u"가계부 파일을 확인하는 중입니다..."_s);
    EXPECT_TRUE(waitWasModal);
    ASSERT_TRUE(started);
    EXPECT_EQ(g_CurrentUserId, u"alice"_s);
}
