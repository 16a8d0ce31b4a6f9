// The menus and the toolbar: ids, texts, order and separators.

#include "ShellFixture.h"

#include "app/AboutDlg.h"
#include "screens/ScreenRegistry.h"

#include <QDialog>

#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

using namespace sorami;
using namespace sorami::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Starts the main frame and compares its menu bar, toolbar, accelerators, title and command-opened
// dialogs with literal expected values. Describe flattens a list of actions into strings, so one
// list comparison covers ids, texts, order and separators together. Tests that add their own
// commands put them into the shell registry before Start(), and the frame is then examined through
// its actions. Commands are run by triggering those actions, as a menu click would.
struct Expected {
    QString title;
    QStringList items; // "id|text", or "-" for a separator
};

// An action's object name carries its command id, so the logout item becomes "32815|로그아웃". A
// separator becomes "-" whatever its name or text, which lets it match the plain "-" in the
// expected lists.
QStringList Describe(const QList<QAction*>& actions)
{
    QStringList out;
    for (QAction* a : actions)
        out << (a->isSeparator() ? u"-"_s : a->objectName() + QLatin1Char('|') + a->text());
    return out;
}

} // namespace

TEST_F(ShellTest, MenuBarHasThePopupsItemsAndSeparatorsInOrder)
{
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);

    const QList<Expected> expected = {
        {u"사용자"_s,
         {u"32826|함께 쓰기 관리"_s, u"32836|함께 쓰는 사용자 선택"_s, u"-"_s, u"32779|비밀번호 변경"_s,
          u"32815|로그아웃"_s, u"57665|소라미 종료"_s}},
        {u"거래"_s, {u"32809|예약 거래 관리"_s, u"32824|오늘 예약거래 입력창 열기"_s, u"32813|할부 거래 내역"_s}},
        {u"부가기능"_s,
         {u"32797|나의 기념일 입력"_s, u"32803|메모 관리"_s, u"32827|데이타 폴더 열기"_s,
          u"32831|데이타 폴더 변경하기"_s, u"-"_s, u"32806|항목 내보내기"_s, u"32807|항목 가져오기"_s}},
        {u"보기"_s, {u"59392|도구 모음"_s, u"59393|상태 표시줄"_s}},
        {u"도움말"_s,
         {u"57664|소라미란?"_s, u"32822|최신버전 확인하기"_s, u"32801|소라미 온라인 도움말"_s,
          u"32817|소라미 업데이트  내역 보기"_s}},
    };

    const QList<QAction*> top = f->menuBar()->actions();
    // Five popups plus the three write items that sit directly on the bar make eight. This has to
    // be an ASSERT, because the loop below indexes top by the expected list.
    ASSERT_EQ(top.size(), expected.size() + 3);
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].title.toStdString());
        ASSERT_NE(top[i]->menu(), nullptr);
        EXPECT_EQ(top[i]->text(), expected[i].title);
        EXPECT_EQ(Describe(top[i]->menu()->actions()), expected[i].items);
    }
    // The three top-level write items follow the popups.
    EXPECT_EQ(Describe(top.mid(expected.size())),
              (QStringList{u"32840|     ↙ 지출 쓰기 ↙ "_s, u"32842|  ↑ 수입 쓰기 ↑ "_s, u"32844|  〓 이체 쓰기  "_s}));
}

TEST_F(ShellTest, ToolbarHoldsTheTwelveButtonsInOrderWithTheirTooltips)
{
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    QStringList got;
    // Nothing is filtered out here, so a separator on the toolbar would add an entry of its own
    // and fail the comparison.
    for (QAction* a : f->toolBar()->actions())
        got << a->objectName() + QLatin1Char('|') + a->toolTip();
    EXPECT_EQ(got, (QStringList{u"32838|가계부 쓰기"_s, u"32775|항목코드"_s, u"32777|계좌코드"_s, u"32781|계좌현황"_s,
                                u"32774|캘린더 쓰기"_s, u"32785|그리드 쓰기"_s, u"32795|예결산"_s, u"32791|리포트 차트"_s,
                                u"32820|휴대폰 가져오기"_s, u"32833|엑셀 가져오기"_s, u"32787|옵션"_s, u"32793|피드백"_s}));
    EXPECT_EQ(f->toolBar()->windowTitle(), u"툴바"_s);
}

// A feature's new command takes the place its row names: the menu, the
// group (a separator before a group of its own) and the order, and the
// toolbar place, between the rows that were there.
TEST_F(ShellTest, ANewCommandRowPlacesItselfInTheMenuAndOnTheToolbar)
{
    using screens::MenuId;
    screens::ScreenRegistry& registry = app::ShellRegistry();
    // Order 15 has to land between the export and import items of group 1, and toolbar place 65
    // between buttons 32785 and 32795.
    ASSERT_TRUE(registry.AddCommand({.id = 40001, .text = u"가운데"_s, .menu = MenuId::Extras, .group = 1,
                                     .order = 15, .toolbar = 65}));
    // No other help item is in group 2, so this row has to bring a separator with it.
    ASSERT_TRUE(registry.AddCommand({.id = 40002, .text = u"끝 무리"_s, .menu = MenuId::Help, .group = 2}));
    ASSERT_TRUE(registry.AddCommand({.id = 40003, .text = u"단축키만"_s, .shortcut = QKeySequence(u"Ctrl+F9"_s)}));
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);

    QMenu* extras = f->menuBar()->findChild<QMenu*>(u"부가기능"_s);
    QMenu* help = f->menuBar()->findChild<QMenu*>(u"도움말"_s);
    ASSERT_TRUE(extras && help);
    // The first four entries (32797, 32803, 32827, 32831) are skipped, so the list starts at the
    // separator that opens the second group.
    EXPECT_EQ(Describe(extras->actions()).mid(4),
              (QStringList{u"-"_s, u"32806|항목 내보내기"_s, u"40001|가운데"_s, u"32807|항목 가져오기"_s}));
    // The four items that were there fill positions 0 to 3; the new separator and command follow
    // at 4 and 5.
    EXPECT_EQ(Describe(help->actions()).mid(4), (QStringList{u"-"_s, u"40002|끝 무리"_s}));
    QStringList buttons;
    for (QAction* a : f->toolBar()->actions())
        buttons << a->objectName();
    // Button 32785 is sixth, at index 5, so three entries from there show the new button and both
    // neighbours.
    EXPECT_EQ(buttons.mid(5, 3), (QStringList{u"32785"_s, u"40001"_s, u"32795"_s}));
    // On no menu and no toolbar: the window's own action, with its accelerator.
    QAction* own = f->action(40003);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(f->actions().contains(own));
    EXPECT_EQ(own->shortcut(), QKeySequence(u"Ctrl+F9"_s));
}

TEST_F(ShellTest, SqlConsoleHasItsAccelerator)
{
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    // Looked up by object name among the frame's descendants, so the action need not be on a menu
    // or the toolbar.
    QAction* sql = f->findChild<QAction*>(QString::number(screens::cmd::SqlTest));
    ASSERT_NE(sql, nullptr);
    EXPECT_EQ(sql->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_T));
}

TEST_F(ShellTest, ViewCommandsToggleToolbarAndStatusBar)
{
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    QAction* tb = f->action(59392);
    QAction* sb = f->action(59393);
    ASSERT_TRUE(tb && sb);
    // Both bars start out shown, so the first trigger hides and the second brings back.
    tb->trigger();
    EXPECT_FALSE(f->toolBar()->isVisible());
    EXPECT_FALSE(tb->isChecked());
    tb->trigger();
    EXPECT_TRUE(f->toolBar()->isVisible());
    EXPECT_TRUE(tb->isChecked());
    sb->trigger();
    EXPECT_FALSE(f->statusBar()->isVisible());
    sb->trigger();
    EXPECT_TRUE(f->statusBar()->isVisible());
}

TEST_F(ShellTest, TitleCarriesUserAndSuffix)
{
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->windowTitle().startsWith(u"소라미2 - "_s));
    // The caller passes the suffix alone; the two spaces before it come from UpdateTitle.
    f->UpdateTitle(u"(엄마)"_s);
    EXPECT_TRUE(f->windowTitle().endsWith(u"  (엄마)"_s));
}

TEST_F(ShellTest, AboutBoxSqlConsoleAndSeveralExpensesOpenFromTheirCommands)
{
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    QStringList opened;
    QTimer closer;
    closer.setInterval(20);
    // Each dialog keeps trigger() from returning until it closes, so the timer does its work from
    // inside the dialog's event loop. It must be running before the first command is triggered, or
    // nothing would close the dialog.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* about = qobject_cast<app::CAboutDlg*>(modal))
                opened << about->windowTitle() + u"|"_s + about->versionLine();
            else
                opened << modal->windowTitle();
            // Rejecting ends the dialog, which lets the blocked trigger() return and the next
            // command run.
            static_cast<QDialog*>(modal)->reject();
        }
    });
    closer.start();
    f->action(57664)->trigger();
    f->action(32783)->trigger();
    f->action(32838)->trigger(); // the several-expenses dialog
    // Checked before the indexing below; the entries stand in the order of the three triggers.
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[2], u"여러 지출을 한 번에 입력하기"_s);
    // Only the start and end of the version line are compared, which leaves the version number
    // free to change.
    EXPECT_TRUE(opened[0].startsWith(u"소라미2 정보|PC용 가계부 소프트웨어 소라미2(Sorami) Version "_s));
    EXPECT_TRUE(opened[0].endsWith(u" (Unicode)"_s));
    EXPECT_EQ(opened[1], u"Test sql"_s);
}
