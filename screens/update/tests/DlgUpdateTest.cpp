// The update dialog against a real web server on 127.0.0.1: the notes, the
// hand-over of the checked setup (normal and USB parameters), the failures,
// Escape while a slowed download runs, and the details addresses.

#include "screens/update/DlgUpdate.h"
#include "UpdateSite.h"

#include "core/DataFolder.h"
#include "core/IniFile.h"
#include "qpx/UpdateChecker.h"
#include "screens/tests/ScriptedShellContext.h"
#include "testsupport/ScriptedMessageBox.h"
#include "testsupport/TestEnv.h"
#include "testsupport/ScreenCheck.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace sorami;
using namespace sorami::screens;
using namespace sorami::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Expected only where the opener refuses the file; the other failure cases compare with messages
// of their own.
const QString kFailedText = u"셋업 파일 내려받기/설치에 실패하였습니다. \n\n[자세히 보기] 수동설치해 보시기 바랍니다."_s;

// Draws the widget itself into a PNG under the build folder, so it also works from a timer while a
// download runs. The result of the save is not looked at: a picture that cannot be written fails
// no test.
void Shot(QWidget* w, const QString& name)
{
    const QString dir = QStringLiteral(SORAMI_BINARY_DIR) + u"/screenshots"_s;
    QDir().mkpath(dir);
    w->grab().save(dir + u'/' + name + u".png"_s);
}

// The server, timeout, opener and checker used here are shared by the whole process, so what SetUp
// and the tests change has to be put back in TearDown. The members are new for each test: handed
// starts empty and the opener starts out willing.
class DlgUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(site.Start());
        qpx::SetDefaultTimeoutSeconds(10);
        // Takes the desktop's place. The bytes are read at the moment of the hand-over, so the
        // tests need not rely on the file still being there later; a file that cannot be opened
        // gives empty bytes, which no comparison with SetupBytes() accepts.
        qpx::SetSetupOpener([this](const QString& path, const QString& parameters) {
            QFile f(path);
            handed.append({path, parameters, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray()});
            return openerAnswer;
        });
    }
    void TearDown() override
    {
        // A test that stopped early may have left the gate closed; opening it releases a server
        // thread that would otherwise sit out its 20 seconds in Provide.
        site.OpenGate();
        // The opener holds a pointer to this fixture and must be gone before the fixture is.
        qpx::SetSetupOpener(nullptr);
        qpx::SetDefaultTimeoutSeconds(qpx::kDefaultTimeoutSeconds);
        qpx::SetServerBaseAddress(QString());
    }

    // The update check as the start-up makes it; the version text of the dialog.
    QString Check()
    {
        // The checker outlives each test, so an error left by an earlier one is cleared first. The
        // salt has to be the one the digests in UpdateSite.h were made with, or no digest would
        // match.
        qpx::UpdateChecker& checker = ::GetUpdateChecker();
        checker.salt = QString::fromLatin1(qpx::kDefaultUpdateSalt);
        checker.ClearError();
        QString text;
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns
        // nothing.
        EXPECT_TRUE(checker.CheckForUpdate(site.url(u"sm2/version.ini"_s), false, &text, nullptr)) << checker.error;
        return text;
    }

    // Presses the update button; true when the dialog ended.
    static bool ClickUpdate(CDlgUpdate& dlg)
    {
        // The whole download runs inside this click: it returns only when the dialog has finished,
        // failed or been stopped. Whatever a test wants to do meanwhile must therefore be on a
        // timer started beforehand.
        QTest::mouseClick(dlg.Item<QPushButton>(UpdateId::Update), Qt::LeftButton);
        return !dlg.isVisible();
    }

    struct Handed {
        QString path;
        QString parameters;
        QByteArray bytes;
    };
    UpdateSite site;
    QList<Handed> handed;
    bool openerAnswer = true;
    ScriptedMessageBox boxes;
    ScriptedShellContext<> shell;
};

// Covers the dialog before any download: its texts, the notes, and what Enter and Escape do while
// it is idle.
TEST_F(DlgUpdateTest, ShowsTheVersionAndTheNotesAsPlainLines)
{
    site.PutVersionFile(u"보안 수정\\n<b>달력</b> 개선 & 속도\\n\\n끝"_s, site.SetupUrl());
    const QString version = Check();
    EXPECT_EQ(version, u"최신버전:2.3.0.91 (2026-12-01)"_s);
    CDlgUpdate dlg(version);
    // show() and not DoModal(), which would keep control until the dialog ends; this way the test
    // sends the clicks and keys itself and reads result() afterwards.
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.windowTitle(), u"소라미2 업데이트"_s);
    EXPECT_EQ(dlg.Item<QLabel>(UpdateId::Message)->text(), u"소라미 새 버전이 나왔습니다. 업데이트하세요~\n최신버전:2.3.0.91 (2026-12-01)"_s);
    auto* notes = dlg.Item<QPlainTextEdit>(UpdateId::Notes);
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(notes->isReadOnly());
    // Each "\n" of the text is a line break; markup stays text.
    EXPECT_EQ(notes->toPlainText(), u"보안 수정\n<b>달력</b> 개선 & 속도\n\n끝"_s);
    // Three breaks make four blocks; the third block, between the two breaks in a row, is empty.
    EXPECT_EQ(notes->document()->blockCount(), 4);
    EXPECT_EQ(dlg.Item<QPushButton>(UpdateId::Details)->text(), u"자세히 보기"_s);
    EXPECT_EQ(dlg.Item<QPushButton>(UpdateId::Update)->text(), u"업데이트 하기"_s);
    EXPECT_NE(dlg.Item<QProgressBar>(UpdateId::Progress), nullptr);

    // Idle: Enter does nothing (with the focus on the notes), Escape cancels.
    notes->setFocus();
    QTest::keyClick(notes, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.state(), CDlgUpdate::Idle);
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), CDialog::IDCANCEL);
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_EQ(site.SetupUrl(), ::GetUpdateChecker().setupUrl);
}

// The parameters depend on how the program is installed: "/S" alone, or with USB mode also the
// program folder, so that a folder /tmp/x gives "/S /D=/tmp/x".
TEST_F(DlgUpdateTest, HandsTheCheckedSetupToTheOpenerWithTheSilentParameters)
{
    sorami::test::TempFolder programFolder;
    struct Case {
        const char* name;
        bool usb;
    } cases[] = {{"installed", false}, {"usb", true}};
    // The installed case has to come first: the USB case moves the program folder to the temporary
    // one, and the loop does not move it back.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        handed.clear();
        if (c.usb) {
            SetProgramFolderForTesting(programFolder.path());
            // This entry, read from the program folder, is what switches the program to USB mode.
            ASSERT_TRUE(IniWriteString(programFolder.file(u"USBMode.ini"_s), u"Main"_s, u"USBMode"_s, u"1"_s));
        }
        site.PutVersionFile(u"새 버전"_s, site.SetupUrl());
        CDlgUpdate dlg(Check());
        dlg.infoUrl = ::GetUpdateChecker().infoUrl;
        dlg.setupUrl = ::GetUpdateChecker().setupUrl;
        dlg.show();
        ASSERT_TRUE(ClickUpdate(dlg));
        EXPECT_EQ(dlg.result(), CDialog::IDOK);
        EXPECT_EQ(dlg.state(), CDlgUpdate::SetupStarted);
        EXPECT_EQ(boxes.count(), 0);
        // ASSERT, since the lines below index the first entry.
        ASSERT_EQ(handed.size(), 1);
        EXPECT_EQ(QFileInfo(handed[0].path).fileName(), u"sorami_setup.exe"_s);
        EXPECT_EQ(handed[0].bytes, SetupBytes());
        EXPECT_EQ(handed[0].parameters, c.usb ? u"/S /D="_s + programFolder.path() : u"/S"_s);
        // Compared with the bar's own maximum, so the check holds whatever range the bar uses.
        EXPECT_EQ(dlg.Item<QProgressBar>(UpdateId::Progress)->value(), dlg.Item<QProgressBar>(UpdateId::Progress)->maximum());
    }
}

// Each case breaks one link of the chain: the bytes, the server's answer, the address or the
// opener. The dialog must say so in exactly one box, stay open and let the user try again.
TEST_F(DlgUpdateTest, FailuresShowTheCheckersTextAndLeaveNothingBehind)
{
    QByteArray changed = SetupBytes();
    // Flips the lowest bit of one byte: (1000 * 7 + 3) % 251 is 226, which becomes 227. The length
    // stays the same, so only the digest can tell the difference.
    changed[1000] = char(changed[1000] ^ 0x01);
    struct Case {
        const char* name;
        bool serve;
        QByteArray bytes;
        // When false, version.ini has neither the setup line nor its setupHash line.
        bool withSetupUrl;
        bool openerWorks;
        QString text;
    } cases[] = {
        {"one byte changed", true, changed, true, true, u"셋업파일이 유효하지 않습니다.(유효성 검증 실패)"_s},
        {"not found", false, SetupBytes(), true, true, u"셋업 파일을 다운로드할 수 없습니다."_s},
        {"no setup address", true, SetupBytes(), false, true, u"셋업 파일의 URL을 확인할 수 없습니다."_s},
        // The desktop refused the file: no error code, the fixed text.
        {"opener failed", true, SetupBytes(), true, false, kFailedText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared at the start of a case and not at its end, because the check after the loop
        // looks at what the last case handed over. The opener's case must therefore stay last.
        handed.clear();
        boxes.clear();
        openerAnswer = c.openerWorks;
        site.SetSetup(c.serve, c.bytes);
        site.PutVersionFile(u"새 버전"_s, c.withSetupUrl ? site.SetupUrl() : QString());
        // The check succeeds in all cases, even without a setup address; the failure only shows
        // once the button is pressed.
        CDlgUpdate dlg(Check());
        dlg.show();
        // Taken just before the press, so that files left in the temporary folder by other runs do
        // not count.
        const QStringList before = DownloadsInTemp();
        EXPECT_FALSE(ClickUpdate(dlg));
        EXPECT_EQ(dlg.state(), CDlgUpdate::Failed);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.lastText(), c.text);
        EXPECT_TRUE(dlg.Item<QPushButton>(UpdateId::Update)->isEnabled());
        // With a refusing opener the file has already been handed over, so neither check applies
        // to that case.
        if (c.openerWorks) {
            EXPECT_TRUE(handed.isEmpty());
            EXPECT_EQ(DownloadsInTemp(), before);
        }
        // After a failure Escape cancels: the program runs on.
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), CDialog::IDCANCEL);
    }
    // The opener's case handed a good file over once.
    ASSERT_EQ(handed.size(), 1);
}

TEST_F(DlgUpdateTest, AfterAFailureTheButtonTriesAgainAndEnterEndsWithOk)
{
    site.SetSetup(false);
    site.PutVersionFile(u"새 버전"_s, site.SetupUrl());
    CDlgUpdate dlg(Check());
    dlg.show();
    EXPECT_FALSE(ClickUpdate(dlg));
    EXPECT_EQ(boxes.lastText(), u"셋업 파일을 다운로드할 수 없습니다."_s);
    // The server has it now: a second press downloads it.
    site.SetSetup(true);
    // The same dialog tries again without a new check: the checker still has the address and the
    // digest.
    EXPECT_TRUE(ClickUpdate(dlg));
    EXPECT_EQ(dlg.result(), CDialog::IDOK);
    EXPECT_EQ(handed.size(), 1);

    // Enter after a failure ends the dialog with IDOK, as the state table says.
    site.SetSetup(false);
    // The second check succeeds although the setup is missing, as it needs version.ini only.
    CDlgUpdate again(Check());
    again.show();
    EXPECT_FALSE(ClickUpdate(again));
    // In the idle state the same key left the dialog open. Here it gives IDOK, on which the caller
    // ends the program, while Escape after a failure gives IDCANCEL.
    QTest::keyClick(again.Item<QPlainTextEdit>(UpdateId::Notes), Qt::Key_Return);
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(again.result(), CDialog::IDOK);
}

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        // False passes the event on, so the widget still paints itself.
        return false;
    }
};

// The server holds back the second half of the setup, which keeps the dialog in its downloading
// state for as long as the timer needs to try the keys.
TEST_F(DlgUpdateTest, EscapeAndTheCloseBoxDoNothingWhileTheDownloadRuns)
{
    site.PutVersionFile(u"1. 달력에서 음력 기념일 표시\\n2. 예산 화면 속도 개선\\n3. 엑셀 가져오기 오류 수정\\n4. 화면 글꼴 설정 유지"_s,
                        site.SetupUrl());
    // Must be closed before the button is pressed, or the setup would arrive in one go.
    site.CloseGate();
    CDlgUpdate dlg(Check());
    dlg.resize(460, 360);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    auto* bar = dlg.Item<QProgressBar>(UpdateId::Progress);
    PaintCounter counter;
    bar->installEventFilter(&counter);

    // Each of these starts with a value that fails its check below, so a timer that never got to
    // its work cannot pass for a good result.
    bool checked = false;
    int stateSeen = -1;
    bool visibleAfterEscape = false;
    bool visibleAfterClose = false;
    bool buttonEnabled = true;
    int valueSeen = 0;
    QTimer poll;
    poll.setInterval(20);
    // Runs from the events the dialog handles during the download. It only notes what it sees; the
    // checks follow after the click has returned.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The first half has arrived and the server holds the rest.
        if (checked || bar->value() < 450)
            return;
        checked = true;
        poll.stop();
        valueSeen = bar->value();
        stateSeen = dlg.state();
        buttonEnabled = dlg.Item<QPushButton>(UpdateId::Update)->isEnabled();
        Shot(&dlg, u"DlgUpdate-downloading"_s);
        QTest::keyClick(&dlg, Qt::Key_Escape);
        visibleAfterEscape = dlg.isVisible();
        // Sends the same close event as the close box of the window.
        dlg.close();
        visibleAfterClose = dlg.isVisible();
        QTest::keyClick(dlg.Item<QPlainTextEdit>(UpdateId::Notes), Qt::Key_Return);
        // Comes last, so that all the keys above arrive while the download is still held; the
        // second half then follows and the click can end.
        site.OpenGate();
    });
    poll.start();
    EXPECT_TRUE(ClickUpdate(dlg));
    ASSERT_TRUE(checked);
    EXPECT_EQ(stateSeen, CDlgUpdate::Downloading);
    EXPECT_GE(valueSeen, 450);
    // Half of the 262144 bytes puts the bar near 500; the range leaves room for rounding and for
    // the size of the last block.
    EXPECT_LE(valueSeen, 550);
    EXPECT_FALSE(buttonEnabled);
    EXPECT_TRUE(visibleAfterEscape);
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_GT(counter.paints, 1); // the bar was painted while the download ran
    // An Escape or close that had taken effect would have left IDCANCEL here.
    EXPECT_EQ(dlg.result(), CDialog::IDOK);
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed[0].bytes, SetupBytes());
}

// While the download runs, its own button (a real click) stops it, with
// the server still sending: the dialog stands as before the download,
// nothing is handed over or left in the temporary folder, nothing is said;
// a second press downloads again.
TEST_F(DlgUpdateTest, TheCancelButtonStopsTheDownloadAndLeavesNothing)
{
    // A setup dripped one byte every 20 ms: about twenty seconds in all.
    const QByteArray setup(1000, 'S');
    qpxtest::DripServer drip(qpxtest::DripServer::Head("Content-Length: 1000\r\n"), setup, 20);
    ASSERT_TRUE(drip.Start());
    // The digest in the version file belongs to SetupBytes() and not to these bytes. That does not
    // matter, as this download never gets as far as the digest check.
    site.PutVersionFile(u"새 버전"_s, drip.url(u"dl/sorami_setup.exe"_s));
    CDlgUpdate dlg(Check());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_FALSE(dlg.CancelDownloadButton()->isVisible());
    const QStringList before = DownloadsInTemp();
    bool clicked = false;
    bool cancelShown = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Twenty bytes take about 0.4 seconds, so the download is well under way and far from its
        // end when the button is clicked.
        if (clicked || drip.sent() < 20)
            return;
        clicked = true;
        poll.stop();
        cancelShown = dlg.CancelDownloadButton()->isVisible() && dlg.CancelDownloadButton()->isEnabled();
        Shot(&dlg, u"DlgUpdate-cancel"_s);
        // This click happens inside the unfinished click on the update button; ClickUpdate below
        // returns once the download has really stopped.
        QTest::mouseClick(dlg.CancelDownloadButton(), Qt::LeftButton);
    });
    poll.start();
    EXPECT_FALSE(ClickUpdate(dlg));
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(cancelShown);
    EXPECT_LT(drip.sent(), setup.size()); // stopped while the server was still sending
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.state(), CDlgUpdate::Idle);
    EXPECT_TRUE(dlg.Item<QPushButton>(UpdateId::Update)->isEnabled());
    EXPECT_FALSE(dlg.CancelDownloadButton()->isVisible());
    EXPECT_EQ(dlg.Item<QProgressBar>(UpdateId::Progress)->value(), 0);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_EQ(DownloadsInTemp(), before);
    // A stop by the user is not a failure, so no error code stays behind in the shared checker.
    EXPECT_EQ(::GetUpdateChecker().error, 0);

    // Idle again: a new press downloads in full from a server that sends.
    site.PutVersionFile(u"새 버전"_s, site.SetupUrl());
    // The new check is needed: it gives the checker the address of the full setup in place of the
    // slow one.
    CDlgUpdate again(Check());
    again.show();
    EXPECT_TRUE(ClickUpdate(again));
    EXPECT_EQ(again.result(), CDialog::IDOK);
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed[0].bytes, SetupBytes());
}

// Nothing is fetched here: the shell's opener only records the address, so no server has to listen
// on the port named in the cases.
TEST_F(DlgUpdateTest, DetailsOpenOnlyWebAddresses)
{
    struct Case {
        const char* name;
        QString server;
        QString info;
        QString opened; // empty: nothing opened
    } cases[] = {
        {"empty: the board", u"http://127.0.0.1:9/"_s, QString(), u"http://127.0.0.1:9/sm2/board/?id=12"_s},
        {"empty without a server", QString(), QString(), QString()},
        {"https page", u"http://127.0.0.1:9/"_s, u"https://example.org/sorami/2.3.0.91.html"_s,
         u"https://example.org/sorami/2.3.0.91.html"_s},
        {"http page", QString(), u"http://127.0.0.1:9/notes"_s, u"http://127.0.0.1:9/notes"_s},
        {"file address", u"http://127.0.0.1:9/"_s, u"file:///etc/passwd"_s, QString()},
        {"program", u"http://127.0.0.1:9/"_s, u"/usr/bin/xterm"_s, QString()},
        {"other scheme", u"http://127.0.0.1:9/"_s, u"javascript:alert(1)"_s, QString()},
    };
    QList<QUrl> opened;
    // Set once for all cases; the list it fills is cleared for each.
    shell.openUrl = [&](const QUrl& url) {
        opened.append(url);
        return false; // a failed open shows nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        qpx::SetServerBaseAddress(c.server);
        CDlgUpdate dlg(u"최신버전:2.3.0.91 (2026-12-01)"_s);
        dlg.infoUrl = c.info;
        dlg.show();
        QTest::mouseClick(dlg.Item<QPushButton>(UpdateId::Details), Qt::LeftButton);
        if (c.opened.isEmpty())
            EXPECT_TRUE(opened.isEmpty());
        else
            EXPECT_EQ(opened, QList<QUrl>{QUrl(c.opened)});
        EXPECT_EQ(boxes.count(), 0);
        EXPECT_TRUE(dlg.isVisible());
        // The details button leaves the dialog idle, ready for a download.
        EXPECT_EQ(dlg.state(), CDlgUpdate::Idle);
    }
}

// Long notes in a small, a middle and a large window, to show that the layout holds at each size.
TEST_F(DlgUpdateTest, Screenshots)
{
    site.PutVersionFile(u"1. 달력에서 음력 기념일을 표시합니다.\\n2. 예산 화면이 빨라졌습니다.\\n3. 엑셀 가져오기에서 날짜 열 오류를 고쳤습니다.\\n4. 화면 글꼴 설정이 유지됩니다.\\n5. 계좌 현황의 잔액 표시를 고쳤습니다.\\n6. 도움말을 새로 썼습니다.\\n7. 그 밖의 작은 오류를 고쳤습니다."_s,
                        site.SetupUrl());
    const QString version = Check();
    for (const QSize size : {QSize(320, 240), QSize(440, 340), QSize(900, 640)}) {
        CDlgUpdate dlg(version);
        dlg.resize(size);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        sorami::test::ExpectShowsWell(&dlg);
        // The name carries the size the dialog really has, which can be larger than the one asked
        // for when its minimum size does not allow that.
        Shot(&dlg, u"DlgUpdate-%1x%2"_s.arg(dlg.width()).arg(dlg.height()));
        // Closes the idle dialog before the next size is shown.
        dlg.reject();
    }
}

} // namespace
