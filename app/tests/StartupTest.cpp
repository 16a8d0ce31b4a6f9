// The start-up with a scripted login, the single-instance lock, the daily
// count, logout and login again, and the window placement.

#include "ShellFixture.h"

#include "DB/DataChange.h"
#include "DB/UsersDao.h"
#include "app/StatusBarCtrlEx.h"
#include "core/DataFolder.h"
#include "core/IniFile.h"
#include "core/Registry.h"
#include "core/Settings.h"

#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QMimeDatabase>
#include <QProcess>
#include <QGuiApplication>
#include <QIcon>
#include <QSettings>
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

// Qt's own file picker lists dates and kinds of file in Korean, whatever
// the machine's locale says, in a process started as the program starts;
// the environment and the C library's locale stay as the machine set them.
// The kinds come from the shared MIME database's Korean names.
TEST(StartUpLocale, QtsOwnFilePickerListsDatesAndKindsInKorean)
{
    TempFolder folder;
    QFile note(folder.file(u"note.txt"_s));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("가계부\n");
    note.close();
    ASSERT_TRUE(note.open(QIODevice::ReadOnly));
    ASSERT_TRUE(note.setFileTime(QDateTime(QDate(2025, 12, 17), QTime(15, 4)), QFileDevice::FileModificationTime));
    note.close();
    ASSERT_TRUE(QDir(folder.path()).mkdir(u"영수증"_s));
    const QDateTime stamp = QFileInfo(note.fileName()).lastModified();
    const QString date = QLocale(QLocale::Korean, QLocale::SouthKorea).toString(stamp, QLocale::ShortFormat);
    // The shared MIME database's Korean name of plain text.
    const QString mime = u"일반 텍스트 문서"_s;

    const QList<QPair<const char*, QStringList>> machines = {
        {"English", {u"LANG=en_US.UTF-8"_s}},
        {"English for everything", {u"LANG=C.UTF-8"_s, u"LC_ALL=en_GB.UTF-8"_s}},
        {"German dates", {u"LANG=C.UTF-8"_s, u"LC_TIME=de_DE.UTF-8"_s}},
        {"C", {}},
    };
    for (const auto& [name, vars] : machines) {
        SCOPED_TRACE(name);
        auto run = [&](bool plain) {
            QProcess probe;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            for (const char* v : {"LANG", "LANGUAGE", "LC_ALL", "LC_TIME", "LC_MESSAGES", "LC_NUMERIC", "LC_CTYPE"})
                env.remove(QString::fromLatin1(v));
            for (const QString& v : vars)
                env.insert(v.section(u'=', 0, 0), v.section(u'=', 1));
            env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
            probe.setProcessEnvironment(env);
            QStringList args{folder.path(), u"2"_s};
            if (plain)
                args << u"plain"_s;
            probe.start(QStringLiteral(SORAMI_BINARY_DIR "/bin/sorami_locale_probe"), args);
            EXPECT_TRUE(probe.waitForFinished(60000));
            EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
            return QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        };
        const QStringList out = run(false);
        ASSERT_EQ(out.size(), 5) << out.join(u'|').toStdString();
        EXPECT_EQ(out[0], u"note.txt\t"_s + mime + u'\t' + date);
        EXPECT_EQ(out[1], u"영수증\t폴더\t"_s + out[1].section(u'\t', 2));
        EXPECT_FALSE(out[1].contains(u"Folder"_s));
        // The machine's settings are untouched: the environment, and the
        // C library's locale a Qt program gets there anyway.
        const QStringList plain = run(true);
        ASSERT_EQ(plain.size(), 5);
        EXPECT_EQ(out.mid(2), plain.mid(2));
        auto value = [&](const char* var) {
            for (const QString& v : vars)
                if (v.startsWith(QString::fromLatin1(var) + u'='))
                    return v;
            return QString::fromLatin1(var) + u"=(unset)"_s;
        };
        EXPECT_EQ(out[3], value("LC_ALL"));
        EXPECT_EQ(out[4], value("LC_TIME"));
    }
}

namespace {

// The program's identity, undone when the test ends: the other tests run
// as a plain Qt program.
struct IdentityGuard {
    QString name = QCoreApplication::applicationName();
    QString desktop = QGuiApplication::desktopFileName();
    QIcon icon = QGuiApplication::windowIcon();
    ~IdentityGuard()
    {
        QCoreApplication::setApplicationName(name);
        QGuiApplication::setDesktopFileName(desktop);
        QGuiApplication::setWindowIcon(icon);
    }
};

QImage IconImage(const QIcon& icon)
{
    return icon.pixmap(QSize(48, 48)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// What xprop says of a window's property.
QString XProperty(WId window, const char* property)
{
    QProcess xprop;
    xprop.start(u"xprop"_s, {u"-id"_s, QString::number(window), QString::fromLatin1(property)});
    EXPECT_TRUE(xprop.waitForFinished(30000));
    return QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
}

} // namespace

// The icon installed with the program is the icon of the application and of
// every window. Run once more on an X server with a window manager, where
// xprop reads the icon the windows carry.
TEST_F(ShellTest, EveryWindowCarriesTheProgramsIcon)
{
    IdentityGuard guard;
    app::SetApplicationIdentity();

    const QImage installed = IconImage(QIcon(QStringLiteral(SORAMI_SOURCE_DIR "/data/sorami.svg")));
    ASSERT_FALSE(installed.isNull());
    ASSERT_NE(installed.pixelColor(24, 24).alpha(), 0); // the SVG was drawn
    EXPECT_EQ(IconImage(QGuiApplication::windowIcon()), installed);

    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    QDialog dialog(f);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        SCOPED_TRACE(w->metaObject()->className());
        EXPECT_EQ(IconImage(w->windowIcon()), installed);
        if (QGuiApplication::platformName() == u"xcb"_s) {
            EXPECT_TRUE(XProperty(w->winId(), "_NET_WM_ICON").startsWith(u"_NET_WM_ICON(CARDINAL) = \tIcon ("_s));
        }
    }
}

// The desktop file names the class of the program's windows, so that a
// desktop puts the running program under its launcher, and the icon and the
// desktop file that are installed. On an X server the program itself is
// started and xprop reads the class of its first window.
TEST(ProgramIdentity, TheLauncherNamesTheClassOfTheProgramsWindows)
{
    QSettings launcher(QStringLiteral(SORAMI_SOURCE_DIR "/data/sorami.desktop"), QSettings::IniFormat);
    launcher.beginGroup(u"Desktop Entry"_s);
    const QString wmClass = launcher.value(u"StartupWMClass"_s).toString();
    EXPECT_EQ(wmClass.toStdString(), app::kApplicationName);
    EXPECT_EQ(launcher.value(u"Icon"_s).toString().toStdString(), "sorami");
    {
        IdentityGuard guard;
        app::SetApplicationIdentity();
        EXPECT_EQ(QGuiApplication::desktopFileName() + u".desktop"_s, u"sorami.desktop"_s);
    }
    if (QGuiApplication::platformName() != u"xcb"_s)
        return; // no X server to ask

    TempFolder home;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, home.path());
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        env.remove(QString::fromLatin1(v));
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(SORAMI_BINARY_DIR "/bin/Sorami"), {});
    ASSERT_TRUE(program.waitForStarted(30000));
    // Its first window (the login) once it is on the screen.
    QString window;
    const bool shown = QTest::qWaitFor(
        [&] {
            QProcess search;
            search.start(u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(program.processId())});
            search.waitForFinished(30000);
            window = QString::fromLatin1(search.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
            return !window.isEmpty();
        },
        60000);
    if (shown) {
        // WM_CLASS(STRING) = "instance", "class"
        const QString seen = XProperty(window.toULongLong(), "WM_CLASS");
        EXPECT_TRUE(seen.endsWith(u", \""_s + wmClass + u'"')) << seen.toStdString();
    }
    program.kill();
    program.waitForFinished(30000);
    ASSERT_TRUE(shown) << program.readAllStandardError().toStdString();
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
    QSignalSpy fired101(f->timer(101), &QTimer::timeout);
    QSignalSpy fired102(f->timer(102), &QTimer::timeout);
    f->action(32815)->trigger();
    EXPECT_EQ(loginCalls, (QList<int>{1, 0})); // no remembered password after a logout
    EXPECT_TRUE(panelsGoneAtLogin);
    EXPECT_TRUE(ledgerClosedAtLogin);
    EXPECT_EQ(coUserAtLogin, 1); // the co-user of the user who left is forgotten
    EXPECT_TRUE(GetDB()->IsOpen());
    EXPECT_EQ(IniReadInt(GetSettingsFilePath(), u"LastPos"_s, u"iLastPanel"_s, -9), 4);
    // Both timers run again after the login, however late a loaded machine
    // runs them.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired101.count() == 1 && fired102.count() == 1; }, 10000));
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
        AnnounceDataChange(DataKind::Account, kManyRows, ChangeOp::Updated); // as a write outside a transaction does
    EXPECT_EQ(f->pendingStatusRefresh(), 10);
    EXPECT_EQ(f->statusBarEx()->refreshCount(), before);
    QCoreApplication::processEvents();
    EXPECT_EQ(f->statusBarEx()->refreshCount(), before + 1);
    EXPECT_EQ(f->pendingStatusRefresh(), 0);
    AnnounceDataChange(DataKind::Account, kManyRows, ChangeOp::Updated); // a later change posts again
    QCoreApplication::processEvents();
    EXPECT_EQ(f->statusBarEx()->refreshCount(), before + 2);
}

TEST_F(ShellTest, StatusRefreshBeforeTheFrameExistsDoesNothing)
{
    ASSERT_EQ(app::CMainFrame::Instance(), nullptr);
    AnnounceDataChange(DataKind::Account, kManyRows, ChangeOp::Updated);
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

TEST_F(ShellTest, ZoomedFrameOpensMaximisedAndEmptyPositionOpensAsAtTheFirstStart)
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
    const QRect area = f->screen()->availableGeometry();
    const QSize designed = app::CMainFrame::kDesignedSize;
    EXPECT_EQ(f->isMaximized(), area.width() < designed.width() || area.height() < designed.height());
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
