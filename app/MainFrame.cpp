#include "app/MainFrame.h"

#include "app/AboutDlg.h"
#include "app/ChildView.h"
#include "app/DataChangeHooks.h"
#include "app/ShellRegistry.h"
#include "app/SoramiApp.h"
#include "app/StatusBarCtrlEx.h"
#include "DB/SMDao.h"
#include "DB/UsersDao.h"
#include "DB/autocomp/ItemAutoComp.h"
#include "controls/Appearance.h"
#include "controls/ControlId.h"
#include "controls/ToolBarFit.h"
#include "core/AppServices.h"
#include "core/DataFolder.h"
#include "core/Registry.h"
#include "core/Settings.h"
#include "qpx/ClickStat.h"
#include "screens/CommandIds.h"
#include "screens/Services.h"
#include "screens/ShellContext.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace sorami::app {

namespace {

CMainFrame* g_mainFrame = nullptr;

const QString kCaption = u"소라미2"_s;
// The framework's own values of the application profile live in its
// "Workspace" section; the placement and the last panel in Sorami.ini.
const QString kWorkspace = u"Workspace"_s;
const QString kLastPos = u"LastPos"_s;
const QString kLastPanel = u"iLastPanel"_s;
// The bars' state, beside the framework's other values.
const QString kToolBarShown = u"ToolBarShown"_s;
const QString kToolBarLabels = u"ToolBarTextLabels"_s;
const QString kToolBarHidden = u"ToolBarHiddenButtons"_s;
const QString kStatusBarShown = u"StatusBarShown"_s;

// A window rectangle of Sorami.ini; empty when none is stored.
QRect StoredRect(const QString& section, const QString& key)
{
    const IniRect r = CIniSection(section, GetSettingsFilePath()).GetRect(key);
    return r.IsEmpty() ? QRect() : QRect(r.left, r.top, r.Width(), r.Height());
}

namespace cmd = screens::cmd;
using screens::MenuId;
using screens::PanelId;
using screens::Shell;

// The menus of the menu bar, in order; the commands place themselves in
// them (and on the toolbar) by their rows in the screen registry. The
// items of MenuId::Bar follow the menus on the bar itself.
struct MenuTitle {
    MenuId menu;
    const char16_t* title;
};
const MenuTitle kMenus[] = {
    {MenuId::User, u"사용자"}, {MenuId::Transactions, u"거래"}, {MenuId::Extras, u"부가기능"},
    {MenuId::View, u"보기"},   {MenuId::Help, u"도움말"},
};

// The rows of a menu (or of the toolbar: menu None, toolbar >= 0) in their order.
QList<const screens::CommandRow*> RowsIn(MenuId menu, bool toolbar)
{
    QList<const screens::CommandRow*> rows;
    for (const screens::CommandRow& row : ShellRegistry().Commands()) {
        if (toolbar ? row.toolbar >= 0 : (menu != MenuId::None && row.menu == menu))
            rows.append(&row);
    }
    std::sort(rows.begin(), rows.end(), [toolbar](const screens::CommandRow* a, const screens::CommandRow* b) {
        return toolbar ? a->toolbar < b->toolbar : std::pair(a->group, a->order) < std::pair(b->group, b->order);
    });
    return rows;
}

} // namespace

CMainFrame* CMainFrame::Instance() { return g_mainFrame; }

CMainFrame::CMainFrame()
{
    g_mainFrame = this;
    setObjectName(u"CMainFrame"_s);
    m_appLook = GetProfileInt(kWorkspace, u"ApplicationLook"_s, cmd::LookDefault);
    if (m_appLook < cmd::LookFirst || m_appLook > cmd::LookLast)
        m_appLook = cmd::LookDefault;

    // The frame's creation, in order.
    CreateMenus();
    SetLook(m_appLook, false);
    UpdateTitle(QString());
    m_view = new CChildView(this);
    setCentralWidget(m_view);
    CreateToolBar();
    m_statusBar = new CStatusBarCtrlEx(this);
    setStatusBar(m_statusBar);

    // The first run shows the toolbar's text labels; later runs the bars as
    // the user left them.
    if (GetProfileInt(kWorkspace, u"InitOnce"_s, 0) == 0) {
        m_labelFit->SetLabels(true);
        WriteProfileInt(kWorkspace, u"InitOnce"_s, 1);
        SaveBarState();
    } else {
        RestoreBarState();
    }
    setMinimumSize(600, 610);

    m_timer101 = new QTimer(this);
    m_timer101->setObjectName(u"timer101"_s);
    m_timer101->setSingleShot(true);
    connect(m_timer101, &QTimer::timeout, this, [this] { OnTimer(101); });
    m_timer102 = new QTimer(this);
    m_timer102->setObjectName(u"timer102"_s);
    m_timer102->setSingleShot(true);
    connect(m_timer102, &QTimer::timeout, this, [this] { OnTimer(102); });
    ArmTimers();

    // The category auto-completion reads the last year's memos, a while on a
    // large ledger: the window shows first, and it loads before anything
    // the user does in it.
    QMetaObject::invokeMethod(
        this,
        [] {
            if (bUseItemAutocomp.IsOn() && GetDB()->IsOpen())
                ReloadItemAutoComp();
        },
        Qt::QueuedConnection);
    qpx::ClickStat(u"version.execute"_s).Increment();
    qpx::SendAllClickStatAsync(nullptr);

    GetFontManager().RegisterWindow(m_statusBar);

    ConnectDataChangeHooks(this);
}

CMainFrame::~CMainFrame()
{
    if (g_mainFrame == this)
        g_mainFrame = nullptr;
}

QAction* CMainFrame::MakeAction(const screens::CommandRow& row)
{
    auto* a = new QAction(row.text, this);
    a->setObjectName(QString::number(row.id));
    if (!row.shortcut.isEmpty())
        a->setShortcut(row.shortcut);
    m_actions.insert(row.id, a);
    connect(a, &QAction::triggered, this, [this, id = row.id] { OnCommand(id); });
    return a;
}

void CMainFrame::CreateMenus()
{
    // One action a command; then the menus take theirs in their order, a
    // separator between two groups.
    for (const screens::CommandRow& row : ShellRegistry().Commands())
        MakeAction(row);
    QMenuBar* bar = menuBar();
    bar->setObjectName(IdName(FrameBarId::MenuBar));
    for (const MenuTitle& m : kMenus) {
        QMenu* menu = bar->addMenu(QString::fromUtf16(m.title));
        menu->setObjectName(QString::fromUtf16(m.title));
        const screens::CommandRow* previous = nullptr;
        for (const screens::CommandRow* row : RowsIn(m.menu, false)) {
            if (previous && previous->group != row->group)
                menu->addSeparator();
            menu->addAction(action(row->id));
            previous = row;
        }
    }
    for (const screens::CommandRow* row : RowsIn(MenuId::Bar, false))
        bar->addAction(action(row->id));
    // The commands on no menu and no toolbar are the window's own: reached
    // by their accelerators and from other windows.
    for (const screens::CommandRow& row : ShellRegistry().Commands()) {
        if (row.menu == MenuId::None && row.toolbar < 0)
            addAction(action(row.id));
    }

    action(cmd::ViewToolbar)->setCheckable(true);
    action(cmd::ViewToolbar)->setChecked(true);
    action(cmd::ViewStatusBar)->setCheckable(true);
    action(cmd::ViewStatusBar)->setChecked(true);

    m_lookGroup = new QActionGroup(this);
    for (int id = cmd::LookFirst; id <= cmd::LookLast; ++id) {
        action(id)->setCheckable(true);
        m_lookGroup->addAction(action(id));
    }
}

void CMainFrame::CreateToolBar()
{
    m_toolBar = new QToolBar(u"툴바"_s, this);
    m_toolBar->setObjectName(IdName(FrameBarId::ToolBar));
    // Icons from the desktop's icon theme, the texts beside them where they
    // fit (FitToolBarLabels) and in the tool tips.
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    UseIconTheme();
    for (const screens::CommandRow* row : RowsIn(MenuId::None, true)) {
        QAction* a = action(row->id);
        a->setToolTip(a->text());
        if (!row->icon.isEmpty())
            a->setIcon(QIcon::fromTheme(row->icon));
        if (row->panel != PanelId::None)
            a->setCheckable(true);
        m_toolBar->addAction(a);
    }
    connect(m_toolBar, &QToolBar::visibilityChanged, this,
            [this](bool visible) { action(cmd::ViewToolbar)->setChecked(visible); });
    // Shown or hidden from the bars' context menu: kept as from the menu.
    connect(m_toolBar->toggleViewAction(), &QAction::triggered, this, [this] { SaveBarState(); });
    // Labels beside the icons where they fit; a new width (the window's,
    // the font's) gives them new room.
    m_labelFit = new CToolBarLabelFit(m_toolBar);
    // On a window too narrow even for the icons the buttons left over unfold
    // below the toolbar by its » button, over the top of the panel; a button
    // picked there folds them back, as a menu closes on its choice.
    connect(m_toolBar, &QToolBar::actionTriggered, this, [this] {
        auto* more = m_toolBar->findChild<QToolButton*>(u"qt_toolbar_ext_button"_s);
        if (more && more->isChecked())
            more->click();
    });
}

void CMainFrame::FitToolBarLabels() { m_labelFit->Fit(); }

bool CMainFrame::toolBarLabels() const { return m_labelFit->Labels(); }

void CMainFrame::SaveBarState() const
{
    QStringList hidden;
    for (QAction* a : m_toolBar->actions()) {
        if (!a->isSeparator() && !a->isVisible())
            hidden << a->objectName();
    }
    WriteProfileInt(kWorkspace, kToolBarLabels, toolBarLabels() ? 1 : 0);
    WriteProfileString(kWorkspace, kToolBarHidden, hidden.join(u','));
    WriteProfileInt(kWorkspace, kToolBarShown, m_toolBar->isHidden() ? 0 : 1);
    WriteProfileInt(kWorkspace, kStatusBarShown, m_statusBar->isHidden() ? 0 : 1);
}

void CMainFrame::RestoreBarState()
{
    const QStringList hidden = GetProfileString(kWorkspace, kToolBarHidden).split(u',', Qt::SkipEmptyParts);
    for (QAction* a : m_toolBar->actions()) {
        if (!a->isSeparator())
            a->setVisible(!hidden.contains(a->objectName()));
    }
    const bool toolBarShown = GetProfileInt(kWorkspace, kToolBarShown, 1) != 0;
    m_toolBar->setVisible(toolBarShown);
    action(cmd::ViewToolbar)->setChecked(toolBarShown);
    const bool statusBarShown = GetProfileInt(kWorkspace, kStatusBarShown, 1) != 0;
    m_statusBar->setVisible(statusBarShown);
    action(cmd::ViewStatusBar)->setChecked(statusBarShown);
    m_labelFit->SetLabels(GetProfileInt(kWorkspace, kToolBarLabels, 1) != 0);
}

QMenu* CMainFrame::createPopupMenu()
{
    QMenu* menu = QMainWindow::createPopupMenu();
    if (!menu)
        menu = new QMenu(this);
    menu->addSeparator();
    menu->addAction(action(cmd::Customize));
    return menu;
}

void CMainFrame::UpdateTitle(const QString& suffix)
{
    // The user id lives on after the ledger is closed (the exit backup needs
    // it): while no ledger is open, nobody is logged in and none is named.
    if (!GetDB()->IsOpen()) {
        setWindowTitle(kCaption);
        return;
    }
    setWindowTitle(kCaption + u" - "_s + g_CurrentUserId + u"  "_s + suffix);
}

QTimer* CMainFrame::timer(int id) const
{
    return id == 101 ? m_timer101 : id == 102 ? m_timer102 : nullptr;
}

void CMainFrame::ArmTimers()
{
    m_timer101->start(50);
    m_timer102->start(500);
}

void CMainFrame::OnTimer(int id)
{
    if (id == 101) {
        // Settings of every version store the panel by its number.
        m_view->ShowPanel(screens::PanelFromStored(GetIniInt(kLastPos, kLastPanel, 0)));
        UpdatePanelChecks();
    } else if (id == 102) {
        if (const auto dueEntry = ShellRegistry().dueEntry)
            dueEntry(this);
    }
}

void CMainFrame::RequestStatusRefresh()
{
    if (m_pendingStatusRefresh++ == 0)
        QMetaObject::invokeMethod(this, [this] { OnStatusRefreshMessage(); }, Qt::QueuedConnection);
}

void CMainFrame::OnStatusRefreshMessage()
{
    m_pendingStatusRefresh = 0;
    m_statusBar->Refresh();
}

void CMainFrame::focusInEvent(QFocusEvent* event)
{
    QMainWindow::focusInEvent(event);
    m_view->setFocus();
}

bool CMainFrame::ShowPanel(PanelId panel)
{
    const bool shown = m_view->ShowPanel(panel);
    UpdatePanelChecks();
    return shown;
}

void CMainFrame::UpdatePanelChecks()
{
    const PanelId current = m_view->currentPanelId();
    for (const screens::CommandRow& row : ShellRegistry().Commands()) {
        QAction* a = row.panel != PanelId::None ? action(row.id) : nullptr;
        if (!a)
            continue;
        a->setCheckable(true);
        a->setChecked(row.panel == current);
    }
}

void CMainFrame::SetLook(int id, bool store)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_appLook = id;
    // The visual styles map onto Qt's styles and palettes; the ids and the
    // stored value stay those of the program.
    const bool classic = id <= 191;
    if (QStyle* style = QStyleFactory::create(classic ? u"Windows"_s : u"Fusion"_s))
        QApplication::setStyle(style);
    QPalette pal = QApplication::style()->standardPalette();
    auto tint = [&pal](QColor window, QColor button) {
        pal.setColor(QPalette::Window, window);
        pal.setColor(QPalette::Button, button);
    };
    switch (id) {
    case 194: tint(QColor(0xD5, 0xE4, 0xF2), QColor(0xC4, 0xD9, 0xF0)); break; // blue
    case 195: tint(QColor(0x53, 0x53, 0x53), QColor(0x6B, 0x6B, 0x6B));
        pal.setColor(QPalette::WindowText, Qt::white);
        pal.setColor(QPalette::ButtonText, Qt::white);
        break; // black
    case 196: tint(QColor(0xE8, 0xEA, 0xEE), QColor(0xDA, 0xDD, 0xE3)); break; // silver
    case 197: tint(QColor(0xD9, 0xEE, 0xF3), QColor(0xC3, 0xE4, 0xEC)); break; // aqua
    default: break;
    }
    QApplication::setPalette(pal);
    if (QAction* a = action(id))
        a->setChecked(true);
    if (store)
        WriteProfileInt(kWorkspace, u"ApplicationLook"_s, id);
    QApplication::restoreOverrideCursor();
}

void CMainFrame::OnCommand(int id)
{
    const screens::CommandRow* row = ShellRegistry().FindCommand(id);
    if (!row) {
        qWarning("main frame: no command %d", id);
        return;
    }
    if (!row->counterKey.isEmpty())
        qpx::ClickStat(row->counterKey).Increment();
    if (row->handler) {
        // A copy: the handler may replace the registry's rows.
        const screens::CommandHandler handler = row->handler;
        const bool panelButton = row->panel != PanelId::None;
        const QPointer<CMainFrame> self(this);
        handler(Shell());
        // A click checks a panel's button whatever its handler did: the
        // buttons show the panel that is current.
        if (panelButton && self)
            UpdatePanelChecks();
        return;
    }
    if (row->panel != PanelId::None) {
        ShowPanel(row->panel);
        return;
    }
    Shell().NotAvailableYet(row->text);
}

void CMainFrame::RunCommand(int id)
{
    if (const screens::CommandRow* row = ShellRegistry().FindCommand(id); row && row->handler) {
        const screens::CommandHandler handler = row->handler;
        handler(Shell());
    }
}

void RegisterShellCommands(screens::ScreenRegistry& registry)
{
    // The frame's own commands run on the main frame of the process.
    const auto on = [](void (CMainFrame::*flow)()) {
        return [flow](screens::ShellContext&) {
            if (CMainFrame* f = CMainFrame::Instance())
                (f->*flow)();
        };
    };
    const screens::CommandRow rows[] = {
        {.id = cmd::Logout, .text = u"로그아웃"_s, .counterKey = u"mnu.logout"_s,
         .handler = on(&CMainFrame::LogoutAndLogin), .menu = MenuId::User, .group = 1, .order = 20},
        {.id = cmd::AppExit, .text = u"소라미 종료"_s, .handler = on(&CMainFrame::Exit), .menu = MenuId::User,
         .group = 1, .order = 30},
        {.id = cmd::ViewToolbar, .text = u"도구 모음"_s, .handler = on(&CMainFrame::ToggleToolBar),
         .menu = MenuId::View, .order = 10},
        {.id = cmd::ViewStatusBar, .text = u"상태 표시줄"_s, .handler = on(&CMainFrame::ToggleStatusBar),
         .menu = MenuId::View, .order = 20},
        {.id = cmd::AppAbout, .text = u"소라미란?"_s, .handler = on(&CMainFrame::ShowAbout), .menu = MenuId::Help,
         .order = 10},
        {.id = cmd::FilePrint, .text = u"인쇄"_s, .handler = on(&CMainFrame::FilePrint)},
        {.id = cmd::Customize, .text = u"사용자 지정..."_s, .handler = on(&CMainFrame::Customize)},
    };
    for (const screens::CommandRow& row : rows)
        registry.AddCommand(row);
    for (int id = cmd::LookFirst; id <= cmd::LookLast; ++id) {
        registry.AddCommand({.id = id, .text = u"Look %1"_s.arg(id), .handler = [id](screens::ShellContext&) {
                                 if (CMainFrame* f = CMainFrame::Instance())
                                     f->SetLook(id, true);
                             }});
    }
}

void CMainFrame::Exit() { close(); }

void CMainFrame::ToggleToolBar()
{
    m_toolBar->setVisible(m_toolBar->isHidden());
    action(cmd::ViewToolbar)->setChecked(!m_toolBar->isHidden());
    SaveBarState();
}

void CMainFrame::ToggleStatusBar()
{
    m_statusBar->setVisible(m_statusBar->isHidden());
    action(cmd::ViewStatusBar)->setChecked(!m_statusBar->isHidden());
    SaveBarState();
}

void CMainFrame::ShowAbout()
{
    CAboutDlg dlg(nullptr);
    dlg.exec();
}

void CMainFrame::LogoutAndLogin() { LogOutThenLogIn({}); }

void CMainFrame::LogOutThenLogIn(const std::function<void()>& whileOut)
{
    // Nothing of the user who leaves stays on screen: the current panel is
    // hidden (a pending budget edit is saved) and every panel is closed.
    const PanelId current = m_view->currentPanelId();
    if (current != PanelId::None)
        WriteIniInt(kLastPos, kLastPanel, screens::StoredPanel(current));
    m_timer101->stop();
    m_timer102->stop();
    m_view->ClearPanels();
    UpdatePanelChecks();
    GetDB()->Close();
    g_CurrentCoUser = kDefaultCoUser;
    m_statusBar->Clear();
    UpdateTitle(QString());
    if (whileOut)
        whileOut();

    const auto login = ShellRegistry().login;
    const bool ok = login ? login(0) : false;
    if (!ok) {
        OnCommand(cmd::AppExit);
        return;
    }
    UpdateTitle(QString());
    ArmTimers();
    if (bUseItemAutocomp.IsOn())
        ReloadItemAutoComp();
    m_view->RefreshCurrentPanel();
    RequestStatusRefresh();
}

void CMainFrame::FilePrint()
{
    if (CPanel* panel = m_view->currentPanel())
        panel->OnFilePrint();
}

void CMainFrame::Customize()
{
    // The toolbar's buttons, each shown or hidden, and the text labels.
    QDialog dlg(this);
    dlg.setObjectName(u"customize"_s);
    dlg.setWindowTitle(u"사용자 지정"_s);
    auto* layout = new QVBoxLayout(&dlg);
    layout->setSizeConstraint(QLayout::SetFixedSize); // a small fixed dialog
    QList<QPair<QCheckBox*, QAction*>> boxes;
    for (QAction* a : m_toolBar->actions()) {
        if (a->isSeparator())
            continue;
        auto* box = new QCheckBox(a->text(), &dlg);
        box->setChecked(a->isVisible());
        layout->addWidget(box);
        boxes.append({box, a});
    }
    auto* labels = new QCheckBox(u"텍스트 레이블 표시"_s, &dlg);
    labels->setChecked(toolBarLabels());
    layout->addWidget(labels);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Ok)->setText(u"확인"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"취소"_s);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (dlg.exec() != QDialog::Accepted)
        return;
    for (auto& [box, a] : boxes)
        a->setVisible(box->isChecked());
    m_labelFit->SetLabels(labels->isChecked());
    SaveBarState();
}

QRect CMainFrame::ClampToScreens(const QRect& clientRect, const QMargins& frame)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty() || clientRect.isEmpty())
        return clientRect;
    const QRect rect = clientRect.marginsAdded(frame);
    // The screen that shows most of the rectangle, else the nearest one.
    QScreen* best = nullptr;
    qint64 bestArea = 0;
    for (QScreen* s : screens) {
        const QRect in = s->availableGeometry().intersected(rect);
        const qint64 area = qint64(in.width()) * in.height();
        if (area > bestArea) {
            bestArea = area;
            best = s;
        }
    }
    if (!best) {
        qint64 bestDist = -1;
        for (QScreen* s : screens) {
            const QPoint d = s->availableGeometry().center() - rect.center();
            const qint64 dist = qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
            if (bestDist < 0 || dist < bestDist) {
                bestDist = dist;
                best = s;
            }
        }
    }
    const QRect area = best->availableGeometry();
    const int w = qMin(rect.width(), area.width());
    const int h = qMin(rect.height(), area.height());
    const int x = qBound(area.left(), rect.left(), area.left() + area.width() - w);
    const int y = qBound(area.top(), rect.top(), area.top() + area.height() - h);
    return QRect(x, y, w, h).marginsRemoved(frame);
}

void CMainFrame::RestorePlacementAndShow()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) {
        // On a small screen the least size leaves room for the window
        // manager's frame (title bar and borders), so that the window,
        // maximised or not, shows its status bar.
        const QSize avail = screen->availableGeometry().size() - QSize(20, 60);
        setMinimumSize(qMin(600, avail.width()), qMin(610, avail.height()));
    }
    const QRect rc = StoredRect(kLastPos, u"rcPos"_s);
    const bool zoomed = GetIniInt(kLastPos, u"bZoomed"_s, 0) != 0;
    if (rc.isEmpty() && !zoomed && screen) {
        // The first start: the designed size in the middle of the work area,
        // or the whole work area (maximised) where it is smaller than that;
        // either way the place to go back to from maximised.
        const QRect area = screen->availableGeometry();
        const QSize size = kDesignedSize.boundedTo(area.size());
        QRect first(QPoint(0, 0), size);
        first.moveCenter(area.center());
        setGeometry(ClampToScreens(first));
        if (area.width() < kDesignedSize.width() || area.height() < kDesignedSize.height()) {
            showMaximized();
            raise();
            activateWindow();
            return;
        }
    }
    if (zoomed) {
        if (!rc.isEmpty())
            setGeometry(ClampToScreens(rc));
        showMaximized();
    } else {
        if (!rc.isEmpty())
            setGeometry(ClampToScreens(rc));
        show();
        // The window manager's frame is known once shown: keep it on screen
        // too, at the first start as well.
        const QRect inner = geometry();
        const QRect outer = frameGeometry();
        const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                             outer.bottom() - inner.bottom());
        if (!frame.isNull())
            setGeometry(ClampToScreens(rc.isEmpty() ? inner : rc, frame));
    }
    raise();
    activateWindow();
}

void CMainFrame::SavePlacement()
{
    if (isMinimized())
        showNormal();
    const bool zoomed = isMaximized();
    WriteIniInt(kLastPos, u"bZoomed"_s, zoomed ? 1 : 0);
    const QRect rc = zoomed ? normalGeometry() : geometry();
    if (!rc.isEmpty()) {
        // A window rectangle: right and bottom are exclusive.
        CIniSection(kLastPos, GetSettingsFilePath())
            .WriteRect(u"rcPos"_s, IniRect{rc.x(), rc.y(), rc.x() + rc.width(), rc.y() + rc.height()});
    }
    WriteIniInt(kLastPos, kLastPanel, screens::StoredPanel(m_view->currentPanelId()));
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (!m_closing) {
        m_closing = true;
        m_timer101->stop();
        m_timer102->stop();
        m_view->HideCurrentPanel();
        SavePlacement();
        ClearItemAutoComp();
    }
    event->accept();
}

} // namespace sorami::app
