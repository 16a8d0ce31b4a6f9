// The start-up with a scripted login, the single-instance lock, the daily
// count, logout and login again, and the window placement.

#include "ShellFixture.h"

#include "DB/UsersDao.h"
#include "app/StatusBarCtrlEx.h"
#include "core/DataFolder.h"
#include "core/IniFile.h"
#include "core/Registry.h"
#include "core/Settings.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sorami;
using namespace sorami::test;
using namespace Qt::Literals::StringLiterals;

namespace {

void WriteSetting(const QString& section, const QString& key, const QString& value)
{
    IniWriteString(GetSettingsFilePath(), section, key, value);
}

// A second copy of the program: a child process that holds the lock until
// it is killed.
pid_t HoldLockInChild(const QString& name)
{
    const QByteArray path = QFile::encodeName(app::SingleInstanceLockPath(name));
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT, 0600);
        const char ok = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? 1 : 0;
        (void)!::write(ready[1], &ok, 1);
        if (!ok)
            _exit(1);
        // Nothing of the test's output stays open in the child.
        for (int i = 0; i < 3; ++i)
            ::close(i);
        for (;;)
            pause();
    }
    char ok = 0;
    ::close(ready[1]);
    (void)!::read(ready[0], &ok, 1);
    ::close(ready[0]);
    if (!ok) {
        int status = 0;
        waitpid(pid, &status, 0);
        return -1;
    }
    return pid;
}

void KillChild(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

// Kills the child at scope end, whatever the test did.
struct ChildGuard {
    pid_t pid;
    ~ChildGuard() { KillChild(pid); }
};

} // namespace

TEST_F(ShellTest, StartupLogsInAndShowsTheMainFrame)
{
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(loginCalls, QList<int>{1}); // the start-up may fill in a remembered password
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(app::CMainFrame::Instance(), f);
    EXPECT_EQ(boxes.count(), 0);
    // The environment text of error reports is set, in its fixed form.
    EXPECT_TRUE(app::BuildEnvironmentText().contains(u" IsWow64=("_s));
}

TEST_F(ShellTest, CancelledLoginEndsWithoutFrameAndWithoutBackup)
{
    loginAnswer = [](int) { return false; };
    const QStringList before = QDir(GetDefaultBackupFolderPath()).entryList(QDir::Files);
    EXPECT_FALSE(app::TheApp().InitInstance());
    EXPECT_EQ(app::TheApp().mainFrame(), nullptr);
    EXPECT_EQ(app::CMainFrame::Instance(), nullptr);
    app::TheApp().ExitInstance();
    EXPECT_EQ(QDir(GetDefaultBackupFolderPath()).entryList(QDir::Files), before);
}

TEST_F(ShellTest, SecondCopyIsRefusedAndACrashedCopyLeavesNoStaleLock)
{
    const QString name = QString::fromLatin1(app::kSingleInstanceName);
    const pid_t other = HoldLockInChild(name);
    ChildGuard guard{other};
    ASSERT_GT(other, 0);

    EXPECT_FALSE(app::TheApp().InitInstance());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), u"소라미가 이미 실행되어 있습니다!!"_s);
    EXPECT_TRUE(loginCalls.isEmpty()); // ends before any window
    EXPECT_EQ(app::TheApp().mainFrame(), nullptr);

    // The other copy dies without cleaning up: the lock goes with it.
    KillChild(other);
    guard.pid = 0;
    EXPECT_TRUE(QFile::exists(app::SingleInstanceLockPath(name)));
    boxes.clear();
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(boxes.count(), 0);

    // Now this copy holds it: a further copy is refused.
    const pid_t third = HoldLockInChild(name);
    ChildGuard thirdGuard{third};
    EXPECT_EQ(third, -1);
}

TEST_F(ShellTest, WithOneInstanceOffSeveralCopiesStart)
{
    WriteSetting(u"Main"_s, u"bOneInstance"_s, u"0"_s);
    bOneInstance.ResetForTesting();
    const pid_t other = HoldLockInChild(QString::fromLatin1(app::kSingleInstanceName));
    ChildGuard guard{other};
    ASSERT_GT(other, 0);
    EXPECT_NE(Start(), nullptr);
    EXPECT_EQ(boxes.count(), 0);
    WriteSetting(u"Main"_s, u"bOneInstance"_s, u"1"_s);
    bOneInstance.ResetForTesting();
}

TEST_F(ShellTest, QtsOwnDialogsSpeakKoreanAfterStartUp)
{
    ASSERT_NE(Start(), nullptr);
    // Standard buttons, and the texts of Qt's own pickers, come from Qt's
    // Korean translation.
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), u"취소"_s);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), u"확인"_s);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Save)->text(), u"저장"_s);
    QColorDialog colors;
    EXPECT_NE(colors.windowTitle(), u"Select Color"_s) << colors.windowTitle().toStdString();
    // Qt's own file picker, for the eye.
    QFileDialog files(nullptr, QString(), TestHome());
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.show();
    QDir().mkpath(QStringLiteral(SORAMI_BINARY_DIR "/screenshots"));
    files.grab().save(QStringLiteral(SORAMI_BINARY_DIR "/screenshots/qt-filedialog-ko.png"));
}

TEST_F(ShellTest, DailyCountIsRecordedOncePerDay)
{
    PinnedClock clock(QDate(2024, 3, 5));
    SetAppRegInt(u"log"_s, 64); // March 4th
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(GetAppRegInt(u"log"_s, 0), 65u);
}

TEST_F(ShellTest, LogoutClosesPanelsAndLoginAgainRearmsTheTimers)
{
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f->timer(101)->isActive() && !f->timer(102)->isActive(); }, 10000)); // both timers have fired
    QApplication::processEvents();
    EXPECT_FALSE(f->timer(101)->isActive());
    EXPECT_FALSE(f->timer(102)->isActive());
    f->view()->ShowPanel(PanelId::TransList);
    QPointer<QWidget> grid = f->view()->panel(PanelId::TransList)->GetWnd();
    ASSERT_TRUE(grid);

    bool panelsGoneAtLogin = false;
    bool ledgerClosedAtLogin = false;
    int coUserAtLogin = 0;
    loginAnswer = [&](int) {
        panelsGoneAtLogin = grid.isNull() && f->view()->currentPanelId() == PanelId::None;
        ledgerClosedAtLogin = !GetDB()->IsOpen() && f->statusBarEx()->summary()->text().isEmpty();
        coUserAtLogin = g_CurrentCoUser;
        return OpenLedger(userId);
    };
    g_CurrentCoUser = 3; // a co-user picked by the user who leaves
    f->action(32815)->trigger();
    EXPECT_EQ(loginCalls, (QList<int>{1, 0})); // no remembered password after a logout
    EXPECT_TRUE(panelsGoneAtLogin);
    EXPECT_TRUE(ledgerClosedAtLogin);
    EXPECT_EQ(coUserAtLogin, 1); // the co-user of the user who left is forgotten
    EXPECT_TRUE(GetDB()->IsOpen());
    EXPECT_TRUE(f->timer(101)->isActive());
    EXPECT_TRUE(f->timer(102)->isActive());
    EXPECT_EQ(IniReadInt(GetSettingsFilePath(), u"LastPos"_s, u"iLastPanel"_s, -9), 4);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f->timer(101)->isActive(); }, 10000)); // timer 101 has fired
    QApplication::processEvents();
    EXPECT_EQ(f->view()->currentPanelId(), PanelId::TransList); // back on the panel of before
    EXPECT_NE(f->view()->panel(PanelId::TransList)->GetWnd(), nullptr);
    EXPECT_TRUE(f->isVisible());
}

TEST_F(ShellTest, TitleNamesNobodyWhileLoggedOutAndTheNewUserAfter)
{
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), u"소라미2 - "_s + userId + u"  "_s);
    const QString leaving = userId;
    const QString next = userId + u"b"_s;
    QString titleAtLogin;
    loginAnswer = [&](int) {
        titleAtLogin = f->windowTitle();
        return OpenLedger(next);
    };
    f->action(32815)->trigger();
    // While the login dialog is up, nobody is logged in.
    EXPECT_EQ(titleAtLogin, u"소라미2"_s);
    EXPECT_FALSE(titleAtLogin.contains(leaving));
    EXPECT_EQ(f->windowTitle(), u"소라미2 - "_s + next + u"  "_s);
}

TEST_F(ShellTest, CancelledLoginAfterLogoutEndsTheProgram)
{
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    loginAnswer = [](int) { return false; };
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    f->action(32815)->trigger();
    EXPECT_FALSE(f->isVisible());
}

TEST_F(ShellTest, StatusRefreshRequestsAreCoalesced)
{
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    QCoreApplication::processEvents();
    const int before = f->statusBarEx()->refreshCount();
    for (int i = 0; i < 10; ++i)
        RequestStatusRefresh(); // as the data layer asks
    EXPECT_EQ(f->pendingStatusRefresh(), 10);
    EXPECT_EQ(f->statusBarEx()->refreshCount(), before);
    QCoreApplication::processEvents();
    EXPECT_EQ(f->statusBarEx()->refreshCount(), before + 1);
    EXPECT_EQ(f->pendingStatusRefresh(), 0);
    RequestStatusRefresh(); // a later request posts again
    QCoreApplication::processEvents();
    EXPECT_EQ(f->statusBarEx()->refreshCount(), before + 2);
}

TEST_F(ShellTest, StatusRefreshBeforeTheFrameExistsDoesNothing)
{
    ASSERT_EQ(app::CMainFrame::Instance(), nullptr);
    RequestStatusRefresh();
    QCoreApplication::processEvents();
    SUCCEED();
}

TEST_F(ShellTest, PlacementIsStoredAndRestored)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    const QRect placed(screen.x() + 40, screen.y() + 30, 700, 640);
    f->setGeometry(placed);
    f->view()->ShowPanel(PanelId::Report);
    f->close();
    app::TheApp().ExitInstance();
    EXPECT_EQ(IniReadString(GetSettingsFilePath(), u"LastPos"_s, u"rcPos"_s, QString()),
              u"%1,%2,%3,%4"_s.arg(placed.left()).arg(placed.top()).arg(placed.left() + 700).arg(placed.top() + 640));
    EXPECT_EQ(IniReadInt(GetSettingsFilePath(), u"LastPos"_s, u"bZoomed"_s, -1), 0);
    EXPECT_EQ(IniReadInt(GetSettingsFilePath(), u"LastPos"_s, u"iLastPanel"_s, -1), 5);

    f = Start();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->geometry(), placed);
}

TEST_F(ShellTest, PlacementOffEveryScreenIsClampedOntoOne)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        QString stored;
        const char* what;
    };
    const QList<Case> cases = {
        {u"5000,4000,5800,4700"_s, "far beyond the right and bottom"},
        {u"-3000,-2000,-2200,-1300"_s, "far beyond the left and top"},
        {u"%1,10,%2,700"_s.arg(screen.right() - 100).arg(screen.right() + 700), "mostly beyond the right edge"},
        {u"0,0,%1,%2"_s.arg(screen.width() * 3).arg(screen.height() * 3), "larger than the screen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSetting(u"LastPos"_s, u"bZoomed"_s, u"0"_s);
        WriteSetting(u"LastPos"_s, u"rcPos"_s, c.stored);
        app::CMainFrame* f = Start();
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(screen.contains(f->frameGeometry())) << screen.width() << "x" << screen.height() << " " << f->geometry().x() << "," << f->geometry().y() << " "
                                                    << f->geometry().width() << "x" << f->geometry().height();
        f->close();
        app::TheApp().ExitInstance();
    }
}

TEST_F(ShellTest, ZoomedFrameOpensMaximisedAndEmptyPositionKeepsTheDefault)
{
    WriteSetting(u"LastPos"_s, u"bZoomed"_s, u"1"_s);
    WriteSetting(u"LastPos"_s, u"rcPos"_s, u"10,10,700,700"_s);
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isMaximized());
    f->close();
    app::TheApp().ExitInstance();
    EXPECT_EQ(IniReadInt(GetSettingsFilePath(), u"LastPos"_s, u"bZoomed"_s, -1), 1);

    WriteSetting(u"LastPos"_s, u"bZoomed"_s, u"0"_s);
    WriteSetting(u"LastPos"_s, u"rcPos"_s, QString());
    f = Start();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->isMaximized());
    EXPECT_GE(f->width(), 600);
    EXPECT_GE(f->height(), 610);
}

TEST_F(ShellTest, ClosingAMinimisedFrameStoresTheRestoredRectangle)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    const QRect placed(screen.x() + 20, screen.y() + 20, 650, 620);
    f->setGeometry(placed);
    f->showMinimized();
    f->close();
    app::TheApp().ExitInstance();
    EXPECT_EQ(IniReadString(GetSettingsFilePath(), u"LastPos"_s, u"rcPos"_s, QString()),
              u"%1,%2,%3,%4"_s.arg(placed.left()).arg(placed.top()).arg(placed.left() + 650).arg(placed.top() + 620));
}
