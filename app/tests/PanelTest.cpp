// The child view's panels: created on first show, switched by the panel
// commands, reloaded on later shows; the calendar panel's layout; timer 101.

#include "ShellFixture.h"

#include "app/Panel.h"
#include "screens/calendar/CalendarCtrl.h"
#include "screens/calendar/IncomeWnd.h"
#include "screens/calendar/PanelCal.h"
#include "core/IniFile.h"
#include "print/tests/PrintTestUtil.h"
#include "core/DataFolder.h"
#include "testsupport/WindowFrame.h"

#include <QAbstractScrollArea>
#include <QScrollArea>
#include <QDir>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

using namespace sorami;
using namespace sorami::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// A page that counts what the panel does with it.
struct Counts {
    int made = 0;
    int refreshed = 0;
    int saved = 0;
};
Counts g_counts;

class FakeBudgetPage : public QWidget {
public:
    explicit FakeBudgetPage(QWidget* parent) : QWidget(parent) { ++g_counts.made; }
    void Refresh() { ++g_counts.refreshed; }
    void SaveIfModified() { ++g_counts.saved; }
};

class PlainPage : public QWidget {
public:
    explicit PlainPage(QWidget* parent) : QWidget(parent) { ++g_counts.made; }
    void Refresh() { ++g_counts.refreshed; }
};

app::CEmptyPanelPage* Page(app::CChildView* v, PanelId panel)
{
    return static_cast<app::CEmptyPanelPage*>(v->panel(panel)->GetWnd());
}

const PanelId kAllPanels[] = {PanelId::Items,     PanelId::Calendar, PanelId::AccountKinds, PanelId::Accounts,
                              PanelId::TransList, PanelId::Report,   PanelId::Feedback,     PanelId::Budget};

} // namespace

TEST_F(ShellTest, ShowPanelCreatesOnceAndReloadsOnLaterShows)
{
    // No last panel: timer 101 shows nothing even if it fires before the
    // test stops it.
    IniWriteString(GetSettingsFilePath(), u"LastPos"_s, u"iLastPanel"_s, u"-1"_s);
    app::ShellRegistry().RemovePanel(PanelId::Report);
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    app::CChildView* v = f->view();
    f->timer(101)->stop();
    f->timer(102)->stop();
    ASSERT_EQ(v->currentPanelId(), PanelId::None);
    for (PanelId panel : kAllPanels)
        EXPECT_FALSE(v->panel(panel)->IsCreated()) << int(panel);

    // A panel whose screen the shell does not have shows the empty page
    // with its title.
    const PanelId index = PanelId::Report;
    const QString title = u"리포트 차트"_s;
    EXPECT_TRUE(v->ShowPanel(index));
    auto* grid = dynamic_cast<app::CEmptyPanelPage*>(v->panel(index)->GetWnd());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->refreshCount(), 0); // the first show loads through creation
    EXPECT_EQ(grid->title(), title);
    EXPECT_FALSE(v->ShowPanel(index));  // already current: nothing reloads
    EXPECT_EQ(grid->refreshCount(), 0);

    EXPECT_TRUE(v->ShowPanel(PanelId::Calendar));
    EXPECT_FALSE(grid->isVisible());
    EXPECT_TRUE(v->ShowPanel(index));
    EXPECT_EQ(Page(v, index), grid); // the same window, reloaded
    EXPECT_EQ(grid->refreshCount(), 1);
    EXPECT_TRUE(grid->isVisible());
    EXPECT_EQ(grid->geometry(), v->rect());

    EXPECT_FALSE(v->ShowPanel(PanelId::None));
    EXPECT_FALSE(v->ShowPanel(PanelId(8)));
    EXPECT_EQ(v->currentPanelId(), index);
}

TEST_F(ShellTest, PanelCommandsSwitchTheEightPanelsAndCheckTheirButton)
{
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    f->timer(101)->stop();
    f->timer(102)->stop();
    const QList<QPair<int, PanelId>> commands = {
        {32775, PanelId::Items},     {32774, PanelId::Calendar}, {32777, PanelId::AccountKinds},
        {32781, PanelId::Accounts},  {32785, PanelId::TransList}, {32791, PanelId::Report},
        {32795, PanelId::Budget}};
    for (const auto& [id, index] : commands) {
        SCOPED_TRACE(id);
        f->action(id)->trigger();
        EXPECT_EQ(f->view()->currentPanelId(), index);
        for (const auto& [other, unused] : commands)
            EXPECT_EQ(f->action(other)->isChecked(), other == id) << other;
        EXPECT_FALSE(f->action(32793)->isChecked());
        QWidget* w = f->view()->panel(index)->GetWnd();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
    }
    // Only one panel's windows are visible at a time.
    int visible = 0;
    for (PanelId panel : kAllPanels)
        if (QWidget* w = f->view()->panel(panel)->GetWnd(); w && w->isVisible())
            ++visible;
    EXPECT_EQ(visible, 1);
    // The toolbar button clicked as a user would.
    QWidget* button = f->toolBar()->widgetForAction(f->action(32781));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(f->view()->currentPanelId(), PanelId::Accounts);
}

// File/Print reaches the print of the panel shown, and only that: the
// accounts panel goes straight to the printer choice (no setup dialog);
// the calendar and the empty page of a panel whose screen the shell lacks
// do not print, nor does the command with no panel shown.
TEST_F(ShellTest, FilePrintReachesTheCurrentPanelsPrint)
{
    app::CMainFrame* f = StartWithoutPanel(PanelId::Report);
    ASSERT_NE(f, nullptr);
    QAction* print = f->action(screens::cmd::FilePrint);
    ASSERT_NE(print, nullptr);
    printtest::TestPrintService service(u"shell-file-print"_s);
    service.CancelEveryDialog();
    print->trigger();
    EXPECT_EQ(service.choices, 0);

    const struct {
        PanelId panel;
        int choices;
    } cases[] = {{PanelId::Accounts, 1}, {PanelId::Calendar, 0}, {PanelId::Report, 0}, {PanelId::Accounts, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.panel));
        f->view()->ShowPanel(c.panel);
        ASSERT_EQ(f->view()->currentPanelId(), c.panel);
        service.choices = 0;
        print->trigger();
        EXPECT_EQ(service.choices, c.choices);
        EXPECT_EQ(service.setups, 0);
    }
}

TEST_F(ShellTest, HidingTheBudgetPanelSavesPendingEdits)
{
    g_counts = {};
    app::CChildView view;
    view.resize(400, 300);
    app::CDlgPanel<FakeBudgetPage> budget;
    app::CDlgPanel<PlainPage> plain;
    budget.Create(&view);
    EXPECT_EQ(g_counts.made, 1);
    budget.Create(&view); // a second create does nothing
    EXPECT_EQ(g_counts.made, 1);
    budget.Hide();
    EXPECT_EQ(g_counts.saved, 1);
    plain.Create(&view);
    plain.Hide();
    EXPECT_EQ(g_counts.saved, 1);
    budget.Refresh();
    EXPECT_EQ(g_counts.refreshed, 1);
    budget.Destroy();
    EXPECT_EQ(budget.GetWnd(), nullptr);
    EXPECT_FALSE(budget.IsCreated());
}

TEST_F(ShellTest, CalendarPanelLaysOutTheSidePanes)
{
    app::CChildView view;
    view.resize(800, 600);
    screens::calendar::CPanelCal cal;
    EXPECT_EQ(cal.sideWidth, 300);
    cal.Create(&view);
    cal.Resize(800, 600);
    EXPECT_EQ(cal.calendar()->geometry(), QRect(0, 0, 500, 600));
    EXPECT_EQ(cal.incomePane()->geometry(), QRect(500, 0, 300, 200));
    EXPECT_EQ(cal.spendingPane()->geometry(), QRect(500, 200, 300, 400));

    // A view narrower than sideWidth + 20: each resize gives 20 pixels back.
    // The calendar keeps its least size; the panel scrolls to show the rest.
    view.resize(310, 600);
    cal.Resize(310, 600);
    EXPECT_EQ(cal.sideWidth, 280);
    EXPECT_EQ(cal.calendar()->width(), cal.calendar()->minimumSizeHint().width());
    EXPECT_EQ(cal.page()->width(), cal.calendar()->minimumSizeHint().width() + 280);
    EXPECT_EQ(cal.scrollArea()->geometry(), view.rect());
    cal.Resize(310, 600);
    EXPECT_EQ(cal.sideWidth, 280); // now wide enough
}

// The panel numbers are stored (iLastPanel): settings written by every
// version name the same panels, and numbers no panel has name none.
TEST(PanelIds, StoredNumbersNameTheSamePanelsForGood)
{
    const struct {
        int stored;
        PanelId panel;
        QString title;
    } cases[] = {
        {0, PanelId::Items, u"항목코드"_s},      {1, PanelId::Calendar, u"캘린더 쓰기"_s},
        {2, PanelId::AccountKinds, u"계좌코드"_s}, {3, PanelId::Accounts, u"계좌현황"_s},
        {4, PanelId::TransList, u"그리드 쓰기"_s}, {5, PanelId::Report, u"리포트 차트"_s},
        {6, PanelId::Feedback, u"피드백"_s},      {7, PanelId::Budget, u"예결산"_s},
        {-1, PanelId::None, QString()},          {8, PanelId::None, QString()},
        {-7, PanelId::None, QString()},          {1000, PanelId::None, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(screens::PanelFromStored(c.stored), c.panel);
        EXPECT_EQ(app::CChildView::PanelTitle(c.panel), c.title);
        if (c.panel != PanelId::None) {
            EXPECT_EQ(screens::StoredPanel(c.panel), c.stored);
        }
    }
}

TEST_F(ShellTest, Timer101ShowsTheLastPanel)
{
    const QList<QPair<int, PanelId>> cases = {
        {7, PanelId::Budget}, {0, PanelId::Items}, {4, PanelId::TransList},
        {-1, PanelId::None},  {8, PanelId::None},  {12, PanelId::None}};
    for (const auto& [stored, shown] : cases) {
        SCOPED_TRACE(stored);
        IniWriteString(GetSettingsFilePath(), u"LastPos"_s, u"iLastPanel"_s, QString::number(stored));
        app::CMainFrame* f = Start();
        ASSERT_NE(f, nullptr);
        // The timer may already have fired while the window was being shown
        // on a loaded machine; what matters is its interval and its effect.
        EXPECT_EQ(f->timer(101)->interval(), 50);
        EXPECT_EQ(f->timer(102)->interval(), 500);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !f->timer(101)->isActive(); }, 10000));
        QApplication::processEvents();
        EXPECT_FALSE(f->timer(101)->isActive()); // one-shot
        EXPECT_EQ(f->view()->currentPanelId(), shown);
        f->close();
        app::TheApp().ExitInstance();
    }
}

namespace {

// Where every visible control of a panel lies, in view coordinates (the
// controls inside a scrolled area are the area's business).
QMap<QString, QRect> PanelControls(app::CChildView* v, PanelId index)
{
    QMap<QString, QRect> out;
    QList<QWidget*> tops;
    if (index == PanelId::Calendar) {
        for (QWidget* w : v->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible())
                tops << w;
    } else {
        tops << v->panel(index)->GetWnd();
    }
    for (QWidget* top : tops) {
        QList<QWidget*> all = top->findChildren<QWidget*>();
        all.prepend(top);
        for (QWidget* w : all) {
            if (!w->isVisibleTo(v) || w->isWindow())
                continue;
            bool scrolled = false;
            for (QWidget* p = w->parentWidget(); p && p != v; p = p->parentWidget())
                if (qobject_cast<QAbstractScrollArea*>(p))
                    scrolled = true;
            if (scrolled)
                continue;
            const QString name = QString::fromLatin1(w->metaObject()->className()) + u'/' + w->objectName() + u'#' +
                                 QString::number(out.size());
            out.insert(name, QRect(w->mapTo(v, QPoint(0, 0)), w->size()));
        }
    }
    return out;
}

QString ShotFile(const QString& name)
{
    const QString dir = QStringLiteral(SORAMI_BINARY_DIR) + u"/screenshots"_s;
    QDir().mkpath(dir);
    return dir + u"/panel-"_s + name + u".png"_s;
}

} // namespace

// The window is resized while another panel shows; the panel shown next is
// laid out for the window it is shown in: every control inside the view,
// none empty, and the same places a resize while it shows would give.
// CTest runs the tests named ...OnEveryScreen on screens of 800x600 and
// 1920x1080 as well.
TEST_F(ShellTest, PanelsShownAfterAResizeWhileHiddenFitTheWindowOnEveryScreen)
{
    IniWriteString(GetSettingsFilePath(), u"LastPos"_s, u"iLastPanel"_s, u"-1"_s);
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    f->timer(101)->stop();
    f->timer(102)->stop();
    app::CChildView* v = f->view();
    const QRect screen = f->screen()->availableGeometry();
    const QString screenName = QString::number(screen.width()) + u'x' + QString::number(screen.height());
    const bool realWindows = QGuiApplication::platformName() == u"xcb"_s;
    // Maximised, or a window of 800x600 (as far as its minimum allows).
    const auto place = [&](bool maximised) {
        if (maximised) {
            f->showMaximized();
            if (!realWindows) // no window manager to do it
                f->setGeometry(screen);
        } else {
            f->showNormal();
            f->resize(QSize(800, 600).expandedTo(f->minimumSize()));
        }
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return maximised ? f->isMaximized() && f->width() >= screen.width() - 20
                             : f->size() == QSize(800, 600).expandedTo(f->minimumSize());
        }));
        QApplication::processEvents();
    };
    for (int n = 0; n < screens::kPanelCount; ++n) {
        const PanelId index = PanelId(n);
        // Shown once at another size, so that the page was laid out before.
        f->showNormal();
        f->resize(1000, 700);
        v->ShowPanel(index);
        QApplication::processEvents();
        for (const bool maximised : {false, true}) {
            const QString sizeName = maximised ? u"maximised"_s : u"800x600"_s;
            SCOPED_TRACE((app::CChildView::PanelTitle(index) + u' ' + sizeName + u" on "_s + screenName).toStdString());
            // Another panel shows while the window changes size.
            v->ShowPanel(n == 0 ? PanelId::Calendar : PanelId::Items);
            QApplication::processEvents();
            f->showNormal();
            f->resize(maximised ? QSize(640, 620) : QSize(1300, 900));
            QApplication::processEvents();
            place(maximised);
            v->ShowPanel(index);
            QApplication::processEvents();

            const QMap<QString, QRect> shown = PanelControls(v, index);
            ASSERT_FALSE(shown.isEmpty());
            for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
                EXPECT_FALSE(it.value().isEmpty()) << it.key().toStdString();
                EXPECT_TRUE(v->rect().contains(it.value())) << it.key().toStdString() << " at (" << it.value().x()
                                                            << "," << it.value().y() << " " << it.value().width()
                                                            << "x" << it.value().height() << ") in a view of "
                                                            << v->width() << "x" << v->height();
            }
            f->grab().save(ShotFile(QString::number(n) + u'-' + sizeName + u"-on-"_s + screenName));

            // A resize while it shows lays it out the same way.
            place(!maximised);
            place(maximised);
            EXPECT_EQ(PanelControls(v, index), shown);
        }
    }
}

// 피드백 without a server address says so and shows no board; its button
// does not stay pressed beside the current panel's.
TEST_F(ShellTest, AfterTheFeedbackBoardTheToolbarShowsOnlyTheCurrentPanel)
{
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    f->timer(101)->stop();
    f->timer(102)->stop();
    const QList<QPair<int, int>> panelButtons = {{32775, 0}, {32774, 1}, {32777, 2}, {32781, 3},
                                                 {32785, 4}, {32791, 5}, {32795, 7}, {32793, 6}};
    for (const int current : {32785, 32774}) {
        SCOPED_TRACE(current);
        QTest::mouseClick(f->toolBar()->widgetForAction(f->action(current)), Qt::LeftButton);
        boxes.clear();
        QTest::mouseClick(f->toolBar()->widgetForAction(f->action(32793)), Qt::LeftButton);
        EXPECT_EQ(boxes.lastText(), u"웹 서버 주소가 설정되어 있지 않습니다."_s);
        QApplication::processEvents();
        for (const auto& [id, index] : panelButtons) {
            EXPECT_EQ(f->action(id)->isChecked(), id == current) << id;
            auto* button = qobject_cast<QToolButton*>(f->toolBar()->widgetForAction(f->action(id)));
            if (button) {
                EXPECT_EQ(button->isChecked(), id == current) << id;
            }
        }
    }
}

// On a window too narrow for the toolbar's icons the buttons left over are reached
// through its » button; picking a panel there folds the toolbar back, so
// that it no longer covers the top of the panel it showed.
TEST_F(ShellTest, APanelPickedFromTheToolbarsOverflowFoldsTheToolbarBack)
{
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    f->timer(101)->stop();
    f->timer(102)->stop();
    f->showNormal();
    f->resize(f->minimumWidth(), 610);
    QToolBar* bar = f->toolBar();
    // Icons as large as some desktops set them (the headless platform reads
    // no icon theme: plain ones stand in): even without their labels panel
    // buttons are left over.
    QPixmap plain(100, 100);
    plain.fill(Qt::darkCyan);
    for (QAction* a : bar->actions()) {
        if (a->icon().isNull())
            a->setIcon(QIcon(plain));
    }
    bar->setIconSize(QSize(100, 100));
    auto* more = bar->findChild<QToolButton*>(u"qt_toolbar_ext_button"_s);
    ASSERT_NE(more, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return more->isVisible(); }));
    // The panel buttons the toolbar has no room for, as the user meets them.
    QList<QAction*> leftOver;
    const auto findLeftOver = [&] {
        leftOver.clear();
        for (QAction* a : bar->actions()) {
            if (a->isCheckable() && !bar->widgetForAction(a)->isVisible())
                leftOver.append(a);
        }
        return leftOver.size() >= 2;
    };
    ASSERT_TRUE(QTest::qWaitFor(findLeftOver));
    const int foldedHeight = bar->height();
    for (QAction* a : leftOver) {
        SCOPED_TRACE(a->text().toStdString());
        QTest::mouseClick(more, Qt::LeftButton);
        QWidget* button = bar->widgetForAction(a);
        ASSERT_TRUE(QTest::qWaitFor([&] { return button->isVisible() && bar->height() > foldedHeight; }));
        boxes.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        // 피드백 without a server address only says so.
        EXPECT_EQ(a->isChecked(), a != f->action(32793));
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar->height() == foldedHeight; }));
        EXPECT_FALSE(more->isChecked());
        EXPECT_FALSE(button->isVisible());
        const QRect view(f->view()->mapTo(f, QPoint(0, 0)), f->view()->size());
        EXPECT_FALSE(bar->geometry().intersects(view));
    }
}

// On a screen of 800x600 the main window, at the first start and maximised,
// lies inside the screen with its frame, and its status bar shows. CTest
// runs it on such a screen under a window manager, which draws the frame.
TEST_F(ShellTest, OnASmallScreenTheWindowShowsItsStatusBarAtFirstStartAndMaximised)
{
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    f->timer(101)->stop();
    f->timer(102)->stop();
    const bool realWindows = QGuiApplication::platformName() == u"xcb"_s;
    const QRect screen = f->screen()->availableGeometry();
    const auto outer = [&] { return sorami::test::OuterFromWindowManager(f); };
    const auto barShown = [&] {
        QStatusBar* bar = f->statusBar();
        return QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    };
    const auto expectInside = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(f->statusBar()->isVisible());
        // The window manager frames and places the window a moment after
        // it shows (longer on a busy machine).
        const bool inside = QTest::qWaitFor(
            [&] {
                return sorami::test::FramedByWindowManager(f) && screen.contains(outer())
                       && screen.contains(barShown());
            },
            20000);
        EXPECT_TRUE(inside) << outer().x() << "," << outer().y() << " " << outer().width() << "x" << outer().height()
                            << " on " << screen.width() << "x" << screen.height() << ", status bar at y "
                            << barShown().y() << ".." << barShown().bottom();
    };
    expectInside("first start");
    f->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f->isMaximized(); }));
    if (realWindows) {
        (void)QTest::qWaitFor([&] { return outer().width() >= screen.width(); });
    }
    expectInside("maximised");
    f->grab().save(ShotFile(u"small-screen-maximised"_s));
}
