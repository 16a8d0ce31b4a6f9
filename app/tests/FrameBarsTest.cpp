// The frame's bars as a user meets them: every toolbar button on show at
// every window width (labels beside the icons where they fit), the
// customised toolbar and the shown bars kept for the next start, the icons
// found whatever asked for an icon first, and the first start's placement.

#include "ShellFixture.h"

#include "core/Registry.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLayout>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include "testsupport/ModalWatch.h"

using namespace sorami;
using namespace sorami::test;
using namespace Qt::Literals::StringLiterals;

namespace {

QString ShotFile(const QString& name)
{
    const QString dir = QStringLiteral(SORAMI_BINARY_DIR) + u"/screenshots"_s;
    QDir().mkpath(dir);
    return dir + u"/frame-"_s + name + u".png"_s;
}

QToolButton* Button(app::CMainFrame* f, QAction* a)
{
    return qobject_cast<QToolButton*>(f->toolBar()->widgetForAction(a));
}

QList<QAction*> Buttons(app::CMainFrame* f)
{
    QList<QAction*> out;
    for (QAction* a : f->toolBar()->actions()) {
        if (!a->isSeparator() && a->isVisible())
            out.append(a);
    }
    return out;
}

// The toolbar as the user sees it: every shown button inside the toolbar
// (none behind its » button), labelled buttons first, and a label left off
// only where it would not have fitted.
void ExpectEveryButtonOnShow(app::CMainFrame* f, bool labels)
{
    QToolBar* bar = f->toolBar();
    auto* more = bar->findChild<QToolButton*>(u"qt_toolbar_ext_button"_s);
    EXPECT_TRUE(!more || !more->isVisible()) << "buttons behind »";
    int labelled = 0;
    bool iconOnlySeen = false;
    for (QAction* a : Buttons(f)) {
        QToolButton* b = Button(f, a);
        ASSERT_NE(b, nullptr) << a->text().toStdString();
        SCOPED_TRACE(a->text().toStdString());
        EXPECT_TRUE(b->isVisible());
        EXPECT_TRUE(bar->rect().contains(b->geometry()));
        EXPECT_EQ(a->toolTip(), a->text());
        const bool hasLabel = b->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
        if (hasLabel) {
            EXPECT_FALSE(iconOnlySeen) << "a label after a button without one";
            ++labelled;
        } else {
            iconOnlySeen = true;
            EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
        }
    }
    if (!labels) {
        EXPECT_EQ(labelled, 0);
        return;
    }
    // The first button without a label would not have fitted with one.
    const QList<QAction*> shown = Buttons(f);
    if (labelled < shown.size()) {
        QToolButton* next = Button(f, shown[labelled]);
        next->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bar->layout()->invalidate();
        EXPECT_GT(bar->layout()->sizeHint().width(), bar->width()) << shown[labelled]->text().toStdString();
        next->setToolButtonStyle(Qt::ToolButtonIconOnly);
        bar->layout()->invalidate();
    }
}

// The headless platform reads no icon theme, and a button without an icon
// shows its text whatever its style: icons as a desktop's theme gives them.
void GiveIcons(app::CMainFrame* f)
{
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::darkCyan);
    for (QAction* a : f->toolBar()->actions()) {
        if (a->icon().isNull())
            a->setIcon(QIcon(pixmap));
    }
    f->FitToolBarLabels();
}

void WaitForToolbarWidth(app::CMainFrame* f, int width)
{
    // A window manager may place the window more than once; the labels
    // follow each new width from the event loop.
    QToolBar* bar = f->toolBar();
    auto* more = bar->findChild<QToolButton*>(u"qt_toolbar_ext_button"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return bar->width() >= width - 30 && bar->width() <= width && (!more || !more->isVisible());
    })) << bar->width() << " for " << width;
    QApplication::processEvents();
}

// Answers the customise dialog: the buttons named stay unticked, the labels
// box as given, then OK.
void AnswerCustomise(const QStringList& untick, bool labels)
{
    OnNextModal([untick, labels](QWidget* w) {
        auto* dlg = qobject_cast<QDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->minimumSize(), dlg->maximumSize()); // no resize strip under a window manager
        for (QCheckBox* box : dlg->findChildren<QCheckBox*>()) {
            if (box->text() == u"텍스트 레이블 표시"_s)
                box->setChecked(labels);
            else
                box->setChecked(!untick.contains(box->text()));
        }
        dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
}

} // namespace

// At 800 pixels, maximised on the screen and at the window's least width,
// every toolbar button is on show; only the labels that fit are shown. CTest
// runs it on screens of 800x600 and 1920x1080 as well.
TEST_F(ShellTest, EveryToolbarButtonIsOnShowAtEveryWidthOnEveryScreen)
{
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    f->timer(101)->stop();
    f->timer(102)->stop();
    ASSERT_TRUE(f->toolBarLabels());
    GiveIcons(f);
    const QRect screen = f->screen()->availableGeometry();
    const QString screenName = QString::number(screen.width()) + u'x' + QString::number(screen.height());
    struct Width {
        const char* name;
        int width;
    };
    const Width widths[] = {{"least", f->minimumWidth()}, {"800", 800}, {"maximised", screen.width()}};
    for (const Width& w : widths) {
        SCOPED_TRACE(w.name);
        if (w.width > screen.width())
            continue;
        if (std::string(w.name) == "maximised") {
            f->showMaximized();
            if (QGuiApplication::platformName() != u"xcb"_s)
                f->setGeometry(screen); // no window manager to do it
        } else {
            f->showNormal();
            f->resize(w.width, 620);
        }
        WaitForToolbarWidth(f, w.width);
        ExpectEveryButtonOnShow(f, true);
        f->grab().save(ShotFile(u"toolbar-%1-on-%2"_s.arg(QString::fromLatin1(w.name), screenName)));
    }
    // Wide enough, every button carries its label.
    if (screen.width() >= 1600) {
        for (QAction* a : Buttons(f))
            EXPECT_EQ(Button(f, a)->toolButtonStyle(), Qt::ToolButtonTextBesideIcon) << a->text().toStdString();
    }
    // Without labels, icons alone.
    AnswerCustomise({}, false);
    f->OnCommand(screens::cmd::Customize);
    ExpectEveryButtonOnShow(f, false);
}

// What the user made of the toolbar and which bars are shown hold at the
// next start, and back again.
TEST_F(ShellTest, CustomisedToolbarAndShownBarsAreKeptForTheNextStart)
{
    struct State {
        const char* what;
        QStringList hidden; // buttons unticked
        bool labels;
        bool toolBar;
        bool statusBar;
    };
    const State states[] = {
        {"two buttons off, no labels, both bars hidden", {u"옵션"_s, u"피드백"_s}, false, false, false},
        {"everything back", {}, true, true, true},
        {"labels only off, status bar hidden", {}, false, true, false},
        {"one button off, toolbar hidden", {u"그리드 쓰기"_s}, true, false, true},
    };
    for (const State& s : states) {
        SCOPED_TRACE(s.what);
        app::CMainFrame* f = Start();
        ASSERT_NE(f, nullptr);
        f->timer(101)->stop();
        f->timer(102)->stop();
        AnswerCustomise(s.hidden, s.labels);
        f->OnCommand(screens::cmd::Customize);
        if (f->toolBar()->isHidden() == s.toolBar)
            f->action(screens::cmd::ViewToolbar)->trigger();
        if (f->statusBar()->isHidden() == s.statusBar)
            f->action(screens::cmd::ViewStatusBar)->trigger();
        f->close();
        app::TheApp().ExitInstance();

        f = Start();
        ASSERT_NE(f, nullptr);
        f->timer(101)->stop();
        f->timer(102)->stop();
        GiveIcons(f);
        QApplication::processEvents();
        EXPECT_EQ(f->toolBar()->isVisible(), s.toolBar);
        EXPECT_EQ(f->action(screens::cmd::ViewToolbar)->isChecked(), s.toolBar);
        EXPECT_EQ(f->statusBar()->isVisible(), s.statusBar);
        EXPECT_EQ(f->action(screens::cmd::ViewStatusBar)->isChecked(), s.statusBar);
        EXPECT_EQ(f->toolBarLabels(), s.labels);
        for (QAction* a : f->toolBar()->actions()) {
            if (!a->isSeparator()) {
                EXPECT_EQ(a->isVisible(), !s.hidden.contains(a->text())) << a->text().toStdString();
            }
        }
        if (s.toolBar)
            ExpectEveryButtonOnShow(f, s.labels);
        f->close();
        app::TheApp().ExitInstance();
    }
}

// The bars' menu of the toolbar (its right-click menu) hides the toolbar
// for the next start as well.
TEST_F(ShellTest, ToolbarHiddenFromItsOwnMenuStaysHidden)
{
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    f->toolBar()->toggleViewAction()->trigger();
    EXPECT_FALSE(f->toolBar()->isVisible());
    EXPECT_FALSE(f->action(screens::cmd::ViewToolbar)->isChecked());
    f->close();
    app::TheApp().ExitInstance();
    f = Start();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->toolBar()->isVisible());
}

// A message box before the main window (the new user's warning) asks for an
// icon first; the toolbar's icons are found all the same. Needs the
// desktop's icon folders: CTest runs it under a window manager.
TEST_F(ShellTest, ToolbarIconsShowAfterAnEarlierIconLookup)
{
    if (QGuiApplication::platformName() != u"xcb"_s)
        GTEST_SKIP() << "the headless platform reads no icon theme";
    // What main() does first, then what the message box does.
    app::SetApplicationIdentity();
    (void)QIcon::fromTheme(u"dialog-warning"_s);
    (void)QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    for (QAction* a : Buttons(f)) {
        SCOPED_TRACE(a->text().toStdString());
        EXPECT_FALSE(a->icon().isNull());
        EXPECT_FALSE(a->icon().pixmap(22).isNull());
    }
}

// The first start (nothing stored) opens at the designed size in the middle
// of the work area, or maximised on a work area smaller than that. CTest
// runs it on screens of 800x600 and 1920x1080 as well.
TEST_F(ShellTest, FirstStartFitsTheWorkAreaOnEveryScreen)
{
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    const QRect area = f->screen()->availableGeometry();
    const QSize designed = app::CMainFrame::kDesignedSize;
    const bool small = area.width() < designed.width() || area.height() < designed.height();
    EXPECT_EQ(f->isMaximized(), small) << area.width() << "x" << area.height();
    if (!small) {
        EXPECT_EQ(f->size(), designed);
        EXPECT_TRUE(area.contains(f->frameGeometry()));
        EXPECT_LE(std::abs(f->geometry().center().x() - area.center().x()), 20);
    }
    // Maximised or not, it goes back to a size that fits the work area.
    EXPECT_TRUE(area.contains(f->normalGeometry())) << f->normalGeometry().width() << "x" << f->normalGeometry().height();
    f->close();
    app::TheApp().ExitInstance();
    EXPECT_EQ(IniReadInt(GetSettingsFilePath(), u"LastPos"_s, u"bZoomed"_s, -1), small ? 1 : 0);
}
