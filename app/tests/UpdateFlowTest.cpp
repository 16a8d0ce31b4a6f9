// The update dialog and the feedback page inside the running program: the
// start-up's check (bRunAutoupdate) and command 32822 against a product
// server on 127.0.0.1, the checked setup handed to the shell's open, and
// panel 6 when the program starts on it.

#include "ShellFixture.h"

#include "core/DataFolder.h"
#include "core/IniFile.h"
#include "core/Settings.h"
#include "qpx/Config.h"
#include "qpx/UpdateChecker.h"
#include "screens/feedback/DlgFeedback.h"
#include "screens/update/DlgUpdate.h"
#include "screens/update/tests/UpdateSite.h"

#include <QApplication>
#include <QPushButton>

using namespace sorami;
using namespace sorami::test;
using namespace Qt::Literals::StringLiterals;

namespace {

class UpdateFlowTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(site.Start());
        site.PutVersionFile(u"새 버전\\n달력 개선"_s, site.SetupUrl());
        serverAddress.Set(site.base());
        shell.openUrl = [this](const QUrl& url) {
            opened.append(url);
            return true;
        };
    }
    void TearDown() override
    {
        m_driver.stop();
        ShellTest::TearDown();
        serverAddress.Set(QString());
        bRunAutoupdate.Set(1);
        qpx::SetSetupOpener(nullptr);
        qpx::SetServerBaseAddress(QString());
    }

    // Answers the update dialog once it is up: presses the update button
    // (install) or Escape.
    void AnswerUpdateDialog(bool install)
    {
        m_driver.setInterval(20);
        QObject::disconnect(&m_driver, nullptr, nullptr, nullptr);
        QObject::connect(&m_driver, &QTimer::timeout, [this, install] {
            auto* dlg = qobject_cast<screens::CDlgUpdate*>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible())
                return;
            m_driver.stop();
            ++dialogs;
            versionLabel = dlg->Item<QWidget>(screens::UpdateId::Message)->property("text").toString();
            if (install)
                QTest::mouseClick(dlg->Item<QPushButton>(screens::UpdateId::Update), Qt::LeftButton);
            else
                QTest::keyClick(dlg, Qt::Key_Escape);
        });
        m_driver.start();
    }

    // The one file handed to the shell's open, which must be the setup.
    void ExpectSetupHandedOver()
    {
        ASSERT_EQ(opened.size(), 1);
        ASSERT_TRUE(opened[0].isLocalFile());
        QFile f(opened[0].toLocalFile());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), SetupBytes());
    }

    UpdateSite site;
    QList<QUrl> opened;
    int dialogs = 0;
    QString versionLabel;

private:
    QTimer m_driver;
};

TEST_F(UpdateFlowTest, StartupEndsBeforeTheMainWindowOnceTheSetupIsHandedOver)
{
    bRunAutoupdate.Set(1);
    AnswerUpdateDialog(true);
    EXPECT_FALSE(app::TheApp().InitInstance());
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(versionLabel, u"소라미 새 버전이 나왔습니다. 업데이트하세요~\n최신버전:2.3.0.91 (2026-12-01)"_s);
    EXPECT_EQ(app::TheApp().mainFrame(), nullptr);
    EXPECT_TRUE(loginCalls.isEmpty());
    ExpectSetupHandedOver();
}

TEST_F(UpdateFlowTest, StartupGoesOnWhenTheDialogIsCancelled)
{
    bRunAutoupdate.Set(1);
    AnswerUpdateDialog(false);
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(loginCalls, QList<int>{1});
    EXPECT_TRUE(opened.isEmpty());

    // Without the option nothing is checked at start-up.
    f->close();
    app::TheApp().ExitInstance();
    bRunAutoupdate.Set(0);
    dialogs = 0;
    AnswerUpdateDialog(false);
    app::CMainFrame* again = Start();
    ASSERT_NE(again, nullptr);
    // Nor later: the start-up runs to its end (both start-up timers fired).
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !again->timer(101)->isActive() && !again->timer(102)->isActive(); }, 10000));
    EXPECT_EQ(dialogs, 0);
}

TEST_F(UpdateFlowTest, CommandClosesTheProgramOnlyAfterTheSetupIsHandedOver)
{
    bRunAutoupdate.Set(0);
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);

    // Cancelled: the program runs on.
    AnswerUpdateDialog(false);
    f->action(32822)->trigger();
    EXPECT_EQ(dialogs, 1);
    QCoreApplication::sendPostedEvents(); // a close the command queued has run
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(opened.isEmpty());

    // A setup that fails its digest: the box, nothing handed over, and
    // Escape leaves the program running.
    QByteArray changed = SetupBytes();
    changed[7] = char(changed[7] ^ 0x20);
    site.SetSetup(true, changed);
    AnswerUpdateDialog(true);
    boxes.clear();
    // The box answers at once; then Escape ends the dialog.
    QTimer escape;
    escape.setInterval(20);
    QObject::connect(&escape, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<screens::CDlgUpdate*>(QApplication::activeModalWidget());
        if (dlg && dlg->state() == screens::CDlgUpdate::Failed) {
            escape.stop();
            QTest::keyClick(dlg, Qt::Key_Escape);
        }
    });
    escape.start();
    f->action(32822)->trigger();
    EXPECT_EQ(boxes.lastText(), u"셋업파일이 유효하지 않습니다.(유효성 검증 실패)"_s);
    QCoreApplication::sendPostedEvents(); // a close the command queued has run
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(opened.isEmpty());

    // Installed: the setup goes to the shell's open and the main window closes.
    site.SetSetup(true);
    AnswerUpdateDialog(true);
    f->action(32822)->trigger();
    ExpectSetupHandedOver();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f->isVisible(); }, 5000));
}

TEST_F(UpdateFlowTest, ProgramStartedOnPanelSixShowsTheFeedbackPage)
{
    bRunAutoupdate.Set(0);
    IniWriteString(GetSettingsFilePath(), u"LastPos"_s, u"iLastPanel"_s, u"6"_s);
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f->timer(101)->isActive(); }, 10000));
    QApplication::processEvents();
    ASSERT_EQ(f->view()->currentPanelId(), PanelId::Feedback);
    auto* page = qobject_cast<screens::CDlgFeedback*>(f->view()->currentPanel()->GetWnd());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->boardAddress(), site.base() + u"sm2/board/?id=12"_s);
    EXPECT_TRUE(opened.isEmpty()); // nothing opened by itself

    // Resizing the main window resizes the page.
    for (const QSize size : {QSize(640, 480), QSize(1100, 780)}) {
        f->resize(size);
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->size() == f->view()->size(); }, 2000));
        EXPECT_EQ(page->geometry(), f->view()->rect());
        f->view()->grab().save(QStringLiteral(SORAMI_BINARY_DIR) + u"/screenshots/Panel6-%1x%2.png"_s.arg(size.width()).arg(size.height()));
    }

    // Another panel and back: the same page, nothing opened.
    ASSERT_TRUE(shell.ShowPanel(PanelId::Accounts));
    EXPECT_FALSE(page->isVisible());
    ASSERT_TRUE(shell.ShowPanel(PanelId::Feedback));
    EXPECT_EQ(f->view()->currentPanel()->GetWnd(), page);
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(opened.isEmpty());

    // The page's button and the toolbar's board command open the same address.
    QTest::mouseClick(page->findChild<QPushButton*>(u"openBoard"_s), Qt::LeftButton);
    f->action(32793)->trigger();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], opened[1]);
}

} // namespace
