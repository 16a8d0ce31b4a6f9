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

#include <QGuiApplication>
#include <QAbstractButton>
#include <QMessageBox>
#include <QScreen>

#include <sqlite3.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

using namespace sorami;
using namespace sorami::app;
using namespace sorami::screens;
using sorami::test::LoginDialogTest;

class LoginDialogsTest : public LoginDialogTest {
protected:
    // The whole screen, where the platform can grab it (under X, with the
    // window manager's frames), named after its size.
    static void ShotOfScreen(const QString& name, QWidget* top)
    {
        // Painted on the screen first, not only mapped.
        if (!QTest::qWaitForWindowExposed(top))
            return;
        top->repaint();
        QCoreApplication::processEvents();
        QScreen* screen = QGuiApplication::primaryScreen();
        const QPixmap shot = screen ? screen->grabWindow(0) : QPixmap();
        if (!shot.isNull() && QGuiApplication::platformName() == u"xcb")
            Shot(nullptr, u"%1-%2x%3"_s.arg(name).arg(shot.width()).arg(shot.height()), shot);
    }
    static void Shot(QWidget* w, const QString& name, const QPixmap& shot = {})
    {
        const QString dir = QStringLiteral(SORAMI_BINARY_DIR) + u"/screenshots"_s;
        QDir().mkpath(dir);
        (w ? w->grab() : shot).save(dir + u'/' + name + u".png"_s);
    }
    // A box of the program's own (Qt's message box), its text and whether
    // it lies whole on the screen; then the button with the text is pressed.
    static void Answer(QWidget* w, const QString& button, const QString& shot, QString* text)
    {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr) << w->metaObject()->className();
        *text = box->text();
        sorami::test::ExpectShowsWell(box);
        if (QScreen* screen = box->screen()) {
            EXPECT_TRUE(screen->availableGeometry().contains(box->frameGeometry()))
                << box->frameGeometry().width() << "x" << box->frameGeometry().height();
        }
        Shot(box, shot);
        ShotOfScreen(shot, box);
        for (QAbstractButton* b : box->buttons())
            if (b->text() == button) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no button " << button.toStdString();
    }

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
    } commands[] = {{screens::cmd::ChangePassword, "sorami::screens::CDlgChangePass"},
                    {screens::cmd::CoUsers, "sorami::screens::CDlgUsers"},
                    {screens::cmd::Options, "sorami::screens::CDlgOption"}};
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
                    ShotOfScreen(u"LoginCheckWait"_s, wait);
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

// An index of the ledger broken as a disk breaks it: at the login the
// program's own boxes ask whether to rebuild it (the question whole on the
// screen), say where the copy of the file went, and the login ends in the
// main window with the file whole (judged by sqlite3).
TEST_F(LoginDialogsTest, ABrokenIndexIsRebuiltOnTheWordOfTheProgramsBoxes)
{
    ASSERT_TRUE(MakeUser(u"alice"_s, u"pass1"_s));
    const QString path = LedgerPath(u"alice"_s);
    Sqlite(path, u"with recursive n(i) as (select 1 union all select i + 1 from n where i < 600) "
                 "insert into t_transfer (t_date, t_low, t_memo, t_from, t_to, t_money, t_type) "
                 "select printf('2024-%02d-%02d', i % 12 + 1, i % 28 + 1), 1, '점심', 1, -1, 8000, 1 from n;"_s);
    // Every one of the seven rows of one day: the month's first digit flipped
    // (no date any more); the question lists the first five.
    for (int row = 0; row < 7; ++row) {
        QByteArray bytes = sorami::test::FileBytes(path);
        const qsizetype at = sorami::test::FindTextInLeaves(path, u"t_transfer"_s, u"2024-01-21"_s);
        ASSERT_GE(at, 0);
        bytes[at + 11] = char(bytes[at + 11] ^ 0x4E);
        sorami::test::PutFileBytes(path, bytes);
    }
    ASSERT_NE(Sqlite(path, u"pragma integrity_check"_s), u"ok"_s);

    InstallLongWorkRunner();
    QtMessageBoxService programBoxes;
    SetMessageBoxService(&programBoxes);
    QString question, told;
    OnNextModal([&](QWidget* w) {
        auto* login = qobject_cast<CDlgLogin*>(w);
        ASSERT_NE(login, nullptr);
        login->Item<QLineEdit>(LoginId::Password)->setText(u"pass1"_s);
        OnNextModal(
            [&, login](QWidget* box) {
                Answer(box, u"예"_s, u"IndexRebuildQuestion"_s, &question);
                // The question has gone: the next box over the login window.
                OnNextModal([&](QWidget* info) { Answer(info, u"확인"_s, u"IndexRebuilt"_s, &told); }, login);
            },
            login);
        QTest::mouseClick(login->Item<QPushButton>(CDialog::IDOK), Qt::LeftButton);
    });
    const bool started = TheApp().InitInstance();
    SetMessageBoxService(&boxes);
    SetLongWorkRunner({});
    EXPECT_TRUE(question.startsWith(path + u"\n\n가계부 파일의 색인이 손상되었습니다."_s)) << question.toStdString();
    EXPECT_EQ(question.count(u"→ 색인의 날짜로 되돌립니다"_s), 5) << question.toStdString();
    EXPECT_TRUE(question.contains(u"\n... 외 2건\n"_s)) << question.toStdString();
    EXPECT_TRUE(told.startsWith(path + u"\n\n색인을 다시 만들었습니다."_s)) << told.toStdString();
    ASSERT_TRUE(started);
    EXPECT_EQ(g_CurrentUserId, u"alice"_s);
    TheApp().mainFrame()->close();
    GetDB()->Close();
    EXPECT_EQ(Sqlite(path, u"pragma integrity_check"_s), u"ok"_s);
    EXPECT_EQ(Sqlite(path, u"select count(*) from t_transfer where t_date='2024-01-21'"_s), u"7"_s);
}
