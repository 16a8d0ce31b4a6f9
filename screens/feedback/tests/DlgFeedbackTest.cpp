// The feedback page of panel 6: with and without a server address, through
// the panel factory the feature registers; it opens the board only when
// asked, follows the panel's size and keeps itself across hide and show.

#include "screens/feedback/DlgFeedback.h"

#include "qpx/Config.h"
#include "screens/Panel.h"
#include "screens/ScreenRegistry.h"
#include "screens/tests/ScriptedShellContext.h"
#include "testsupport/ScriptedMessageBox.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace sorami;
using namespace sorami::screens;
using namespace Qt::Literals::StringLiterals;

namespace {

class DlgFeedbackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell.openUrl = [this](const QUrl& url) {
            opened.append(url);
            return true;
        };
    }
    void TearDown() override { qpx::SetServerBaseAddress(QString()); }

    // Panel 6 as the shell makes it: from the registered factory, inside a view.
    std::unique_ptr<CPanel> MakePanel()
    {
        ScreenRegistry registry;
        RegisterAllScreens(registry);
        return registry.MakePanel(screens::PanelId::Feedback);
    }
    static void Shot(QWidget* w, const QString& name)
    {
        const QString dir = QStringLiteral(SORAMI_BINARY_DIR) + u"/screenshots"_s;
        QDir().mkpath(dir);
        w->grab().save(dir + u'/' + name + u".png"_s);
    }

    QList<QUrl> opened;
    test::ScriptedMessageBox boxes;
    test::ScriptedShellContext<> shell;
};

TEST_F(DlgFeedbackTest, WithAServerTheButtonOpensTheBoardAndNothingElseDoes)
{
    qpx::SetServerBaseAddress(u"http://127.0.0.1:9/"_s);
    QWidget view;
    view.resize(700, 500);
    view.show();
    std::unique_ptr<CPanel> panel = MakePanel();
    ASSERT_NE(panel, nullptr);
    panel->Create(&view);
    panel->SetSize(700, 500);
    panel->Show();
    auto* page = qobject_cast<CDlgFeedback*>(panel->GetWnd());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    EXPECT_EQ(page->objectName(), u"153"_s);
    EXPECT_EQ(page->findChild<QLabel*>(u"feedbackText"_s)->text(),
              u"소라미 피드백 게시판은 사용하시는 웹 브라우저에서 열립니다. 질문이나 제안을 남겨 주세요."_s);
    EXPECT_EQ(page->findChild<QLabel*>(u"boardAddress"_s)->text(), u"http://127.0.0.1:9/sm2/board/?id=12"_s);
    auto* open = page->findChild<QPushButton*>(u"openBoard"_s);
    EXPECT_EQ(open->text(), u"게시판 열기"_s);
    EXPECT_TRUE(open->isEnabled());
    // Made and shown: nothing opened by itself; Enter and Escape do nothing.
    QTest::keyClick(page, Qt::Key_Return);
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(page->isVisible());

    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(u"http://127.0.0.1:9/sm2/board/?id=12"_s)});
    EXPECT_EQ(boxes.count(), 0);

    // Hidden and shown again (another panel and back) and reloaded: the
    // same page, nothing opened again.
    panel->Hide();
    EXPECT_FALSE(page->isVisible());
    panel->Show();
    panel->Refresh();
    EXPECT_EQ(panel->GetWnd(), page);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(opened.size(), 1);

    // The page fills the view at every size.
    for (const QSize size : {QSize(300, 200), QSize(1200, 800)}) {
        view.resize(size);
        panel->SetSize(size.width(), size.height());
        EXPECT_EQ(page->geometry(), QRect(QPoint(0, 0), size));
        Shot(&view, u"DlgFeedback-%1x%2"_s.arg(size.width()).arg(size.height()));
    }
}

TEST_F(DlgFeedbackTest, WithoutAServerTheButtonIsOffAndNothingIsSent)
{
    qpx::SetServerBaseAddress(QString());
    CDlgFeedback page;
    page.resize(500, 300);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_TRUE(page.boardAddress().isEmpty());
    EXPECT_EQ(page.findChild<QLabel*>(u"boardAddress"_s)->text(), u"웹 서버 주소가 설정되어 있지 않습니다."_s);
    auto* open = page.findChild<QPushButton*>(u"openBoard"_s);
    EXPECT_FALSE(open->isEnabled());
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_TRUE(opened.isEmpty());
    Shot(&page, u"DlgFeedback-noserver"_s);
}

} // namespace
