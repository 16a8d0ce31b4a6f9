#include "app/MainFrame.h"

#include "app/AboutDlg.h"
#include "app/ChildView.h"
#include "app/DataChangeHooks.h"
#include "app/ShellBridge.h"
#include "app/ShellRegistry.h"
#include "app/StatusBarCtrlEx.h"
#include "controls/Appearance.h"
#include "core/AppServices.h"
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
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace sorami::app {

namespace {

CMainFrame* g_mainFrame = nullptr;

const QString kCaption = QStringLiteral("소라미2");

namespace cmd = screens::cmd;
using screens::Shell;

// Where the commands go: the menus in order (0: a separator), the
// top-level items after them, the toolbar's buttons, and the commands
// reached by accelerator or from other windows. Texts, counters and what
// each command does come from the screen registry.
struct PopupLayout {
    const char16_t* title;
    std::initializer_list<int> ids;
};

const PopupLayout kMenus[] = {
    {u"사용자", {cmd::CoUsers, cmd::SelectCoUser, 0, cmd::ChangePassword, cmd::Logout, cmd::AppExit}},
    {u"거래", {cmd::AutoTransList, cmd::AutoTransToday, cmd::Installments}},
    {u"부가기능",
     {cmd::DayInfo, cmd::MemoAdmin, cmd::OpenDataFolder, cmd::ChangeDataFolder, 0, cmd::ItemExport, cmd::ItemImport}},
    {u"보기", {cmd::ViewToolbar, cmd::ViewStatusBar}},
    {u"도움말", {cmd::AppAbout, cmd::CheckUpdate, cmd::Help, cmd::UpdateHistory}},
};

const int kTopLevelItems[] = {cmd::WriteExpense, cmd::WriteIncome, cmd::WriteTransfer};

const int kToolbarButtons[] = {
    cmd::MultiWrite,  cmd::PanelItems,   cmd::PanelAccountKinds, cmd::PanelAccounts,
    cmd::PanelCalendar, cmd::PanelGrid,  cmd::PanelBudget,       cmd::PanelReport,
    cmd::MobileImport, cmd::ExcelImport, cmd::Options,           cmd::Feedback,
};

const int kWindowCommands[] = {cmd::SqlTest, cmd::FilePrint, cmd::Customize};

} // namespace

CMainFrame* CMainFrame::Instance() { return g_mainFrame; }

CMainFrame::CMainFrame()
{
    g_mainFrame = this;
    setObjectName(QStringLiteral("CMainFrame"));
    m_appLook = bridge::ProfileInt(QStringLiteral("ApplicationLook"), cmd::LookDefault);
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

    if (bridge::ProfileInt(QStringLiteral("InitOnce"), 0) == 0) {
        m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bridge::SetProfileInt(QStringLiteral("InitOnce"), 1);
    }
    setMinimumSize(600, 610);

    m_timer101 = new QTimer(this);
    m_timer101->setObjectName(QStringLiteral("timer101"));
    m_timer101->setSingleShot(true);
    connect(m_timer101, &QTimer::timeout, this, [this] { OnTimer(101); });
    m_timer102 = new QTimer(this);
    m_timer102->setObjectName(QStringLiteral("timer102"));
    m_timer102->setSingleShot(true);
    connect(m_timer102, &QTimer::timeout, this, [this] { OnTimer(102); });
    ArmTimers();

    if (bridge::UseItemAutocomp())
        bridge::ReloadItemAutoComp();
    bridge::CountUse(QStringLiteral("version.execute"));
    bridge::StartCounterThread();

    GetFontManager().RegisterWindow(m_statusBar);

    SetStatusRefreshHandler([] {
        if (CMainFrame* f = CMainFrame::Instance())
            f->RequestStatusRefresh();
    });
    ConnectDataChangeHooks(this);
}

CMainFrame::~CMainFrame()
{
    if (g_mainFrame == this) {
        g_mainFrame = nullptr;
        SetStatusRefreshHandler(nullptr);
    }
}

QAction* CMainFrame::MakeAction(int id)
{
    const screens::CommandRow* row = ShellRegistry().FindCommand(id);
    if (!row)
        qWarning("main frame: command %d has no registered row", id);
    auto* a = new QAction(row ? row->text : QString(), this);
    a->setObjectName(QString::number(id));
    m_actions.insert(id, a);
    connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
    return a;
}

void CMainFrame::CreateMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("59419")); // the menu bar's own id
    for (const PopupLayout& p : kMenus) {
        QMenu* menu = bar->addMenu(QString::fromUtf16(p.title));
        menu->setObjectName(QString::fromUtf16(p.title));
        for (int id : p.ids) {
            if (id == 0)
                menu->addSeparator();
            else
                menu->addAction(MakeAction(id));
        }
    }
    for (int id : kTopLevelItems)
        bar->addAction(MakeAction(id));

    action(cmd::ViewToolbar)->setCheckable(true);
    action(cmd::ViewToolbar)->setChecked(true);
    action(cmd::ViewStatusBar)->setCheckable(true);
    action(cmd::ViewStatusBar)->setChecked(true);

    for (int id : kWindowCommands)
        addAction(MakeAction(id));
    action(cmd::SqlTest)->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_T));

    m_lookGroup = new QActionGroup(this);
    for (int id = cmd::LookFirst; id <= cmd::LookLast; ++id) {
        QAction* a = MakeAction(id);
        a->setCheckable(true);
        m_lookGroup->addAction(a);
        addAction(a);
    }
}

void CMainFrame::CreateToolBar()
{
    m_toolBar = new QToolBar(QStringLiteral("툴바"), this);
    m_toolBar->setObjectName(QStringLiteral("59392"));
    // Icons from the desktop's icon theme, the texts beside them (or as
    // tool tips only, as the customise dialog says).
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    // Outside a desktop session no theme is named: the program installs
    // Breeze (scripts/deps.txt), so its icons stand in for the missing ones.
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == u"hicolor")
        QIcon::setFallbackThemeName(QStringLiteral("breeze"));
    for (int id : kToolbarButtons) {
        QAction* a = MakeAction(id);
        a->setToolTip(a->text());
        if (const screens::CommandRow* row = ShellRegistry().FindCommand(id)) {
            if (!row->icon.isEmpty())
                a->setIcon(QIcon::fromTheme(row->icon));
            if (row->panel >= 0)
                a->setCheckable(true);
        }
        m_toolBar->addAction(a);
    }
    connect(m_toolBar, &QToolBar::visibilityChanged, this,
            [this](bool visible) { action(cmd::ViewToolbar)->setChecked(visible); });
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
    if (!bridge::LedgerOpen()) {
        setWindowTitle(kCaption);
        return;
    }
    setWindowTitle(kCaption + QStringLiteral(" - ") + bridge::CurrentUserId() + QStringLiteral("  ") + suffix);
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
        const int last = bridge::IniInt(QStringLiteral("LastPos"), QStringLiteral("iLastPanel"), 0);
        if (last >= 0)
            m_view->ShowPanel(last);
        UpdatePanelChecks();
    } else if (id == 102) {
        OpenDueTransactions(false);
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

void CMainFrame::PostPanelRefresh()
{
    QMetaObject::invokeMethod(this, [this] { m_view->RefreshCurrentPanel(); }, Qt::QueuedConnection);
}

void CMainFrame::focusInEvent(QFocusEvent* event)
{
    QMainWindow::focusInEvent(event);
    m_view->setFocus();
}

bool CMainFrame::ShowPanel(int index)
{
    const bool shown = m_view->ShowPanel(index);
    UpdatePanelChecks();
    return shown;
}

void CMainFrame::UpdatePanelChecks()
{
    const int current = m_view->currentIndex();
    for (const screens::CommandRow& row : ShellRegistry().Commands()) {
        QAction* a = row.panel >= 0 ? action(row.id) : nullptr;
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
    if (QStyle* style = QStyleFactory::create(classic ? QStringLiteral("Windows") : QStringLiteral("Fusion")))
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
        bridge::SetProfileInt(QStringLiteral("ApplicationLook"), id);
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
        bridge::CountUse(row->counterKey);
    if (row->handler) {
        // A copy: the handler may replace the registry's rows.
        const screens::CommandHandler handler = row->handler;
        handler(Shell());
        return;
    }
    if (row->panel >= 0) {
        ShowPanel(row->panel);
        return;
    }
    Shell().NotAvailableYet(row->text);
}

void RegisterShellCommands(screens::ScreenRegistry& registry)
{
    using namespace Qt::Literals::StringLiterals;
    // The frame's own commands run on the main frame of the process.
    const auto on = [](void (CMainFrame::*flow)()) {
        return [flow](screens::ShellContext&) {
            if (CMainFrame* f = CMainFrame::Instance())
                (f->*flow)();
        };
    };
    const auto entry = [](int type) {
        return [type](screens::ShellContext&) {
            if (CMainFrame* f = CMainFrame::Instance())
                f->EntryLoop(type);
        };
    };
    const screens::CommandRow rows[] = {
        // 사용자
        {.id = cmd::SelectCoUser, .text = u"함께 쓰는 사용자 선택"_s, .counterKey = u"mnu.selectuser"_s,
         .handler = on(&CMainFrame::SelectCoUser)},
        {.id = cmd::Logout, .text = u"로그아웃"_s, .counterKey = u"mnu.logout"_s,
         .handler = on(&CMainFrame::LogoutAndLogin)},
        {.id = cmd::AppExit, .text = u"소라미 종료"_s, .handler = on(&CMainFrame::Exit)},
        // 거래
        {.id = cmd::AutoTransToday, .text = u"오늘 예약거래 입력창 열기"_s, .counterKey = u"mnu.autotransfer"_s,
         .handler = on(&CMainFrame::OpenDueTransactionsCommand)},
        // The write commands (top-level menu items).
        {.id = cmd::WriteExpense, .text = u"     ↙ 지출 쓰기 ↙ "_s, .handler = entry(1)},
        {.id = cmd::WriteIncome, .text = u"  ↑ 수입 쓰기 ↑ "_s, .handler = entry(0)},
        {.id = cmd::WriteTransfer, .text = u"  〓 이체 쓰기  "_s, .handler = entry(2)},
        // 부가기능
        {.id = cmd::OpenDataFolder, .text = u"데이타 폴더 열기"_s, .counterKey = u"mnu.opendbfolder"_s,
         .handler = on(&CMainFrame::OpenDataFolder)},
        {.id = cmd::ChangeDataFolder, .text = u"데이타 폴더 변경하기"_s, .counterKey = u"mnu.changedbfolder"_s,
         .handler = on(&CMainFrame::ChangeDataFolder)},
        {.id = cmd::ItemExport, .text = u"항목 내보내기"_s, .counterKey = u"mnu.itemexport"_s,
         .handler = on(&CMainFrame::ExportItems)},
        {.id = cmd::ItemImport, .text = u"항목 가져오기"_s, .counterKey = u"mnu.itemimport"_s,
         .handler = on(&CMainFrame::ImportItems)},
        // 보기
        {.id = cmd::ViewToolbar, .text = u"도구 모음"_s, .handler = on(&CMainFrame::ToggleToolBar)},
        {.id = cmd::ViewStatusBar, .text = u"상태 표시줄"_s, .handler = on(&CMainFrame::ToggleStatusBar)},
        // 도움말
        {.id = cmd::AppAbout, .text = u"소라미란?"_s, .handler = on(&CMainFrame::ShowAbout)},
        {.id = cmd::CheckUpdate, .text = u"최신버전 확인하기"_s, .counterKey = u"mnu.autoupdate"_s,
         .handler = on(&CMainFrame::CheckUpdate)},
        {.id = cmd::Help, .text = u"소라미 온라인 도움말"_s, .counterKey = u"mnu.help"_s,
         .handler = on(&CMainFrame::ShowHelpPage)},
        {.id = cmd::UpdateHistory, .text = u"소라미 업데이트  내역 보기"_s, .counterKey = u"mnu.devhistory"_s,
         .handler = on(&CMainFrame::ShowUpdateHistory)},
        // toolbar (the phone entries are the several-expenses screen's)
        // The feedback button is checked while panel 6 shows; the command
        // opens the feedback board on the web.
        {.id = cmd::Feedback, .text = u"피드백"_s, .counterKey = u"mnu.feedback"_s, .icon = u"mail-message-new"_s,
         .panel = 6, .handler = on(&CMainFrame::OpenFeedbackBoard)},
        // others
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

void CMainFrame::EntryLoop(int type)
{
    screens::TransferEntryRequest request;
    request.type = type;
    request.key = -1;
    request.year = request.month = request.day = -1;
    request.item = -1;
    for (;;) {
        request.key = -1;
        request.goOn = false;
        if (!screens::RunTransferEntry(this, request) || !request.goOn)
            break;
    }
    m_view->RefreshCurrentPanel();
}

void CMainFrame::ToggleToolBar()
{
    m_toolBar->setVisible(!m_toolBar->isVisible());
    action(cmd::ViewToolbar)->setChecked(m_toolBar->isVisible());
}

void CMainFrame::ToggleStatusBar()
{
    m_statusBar->setVisible(!m_statusBar->isVisible());
    action(cmd::ViewStatusBar)->setChecked(m_statusBar->isVisible());
}

void CMainFrame::ShowAbout()
{
    CAboutDlg dlg(nullptr);
    dlg.exec();
}

void CMainFrame::ExportItems() { bridge::ExportItems(this); }

void CMainFrame::ImportItems()
{
    if (bridge::ImportItems(this))
        m_view->RefreshCurrentPanel();
}

void CMainFrame::OpenDueTransactionsCommand() { OpenDueTransactions(true); }

void CMainFrame::OpenDueTransactions(bool fromCommand)
{
    const int due = bridge::DueAutoRowCount();
    if (due > 0) {
        const auto dueEntry = ShellRegistry().dueEntry;
        if (!dueEntry) {
            Shell().NotAvailableYet(QStringLiteral("오늘 예약거래 입력"));
            return;
        }
        dueEntry(this);
        m_view->RefreshCurrentPanel();
        return;
    }
    if (fromCommand)
        ShowMessageBox(QStringLiteral("오늘 날짜로 자동거래 건이 존재하지 않습니다."), kCaption, MB_OK);
}

void CMainFrame::LogoutAndLogin() { LogOutThenLogIn({}); }

void CMainFrame::LogOutThenLogIn(const std::function<void()>& whileOut)
{
    // Nothing of the user who leaves stays on screen: the current panel is
    // hidden (a pending budget edit is saved) and every panel is closed.
    const int current = m_view->currentIndex();
    if (current >= 0)
        bridge::WriteIniInt(QStringLiteral("LastPos"), QStringLiteral("iLastPanel"), current);
    m_timer101->stop();
    m_timer102->stop();
    m_view->ClearPanels();
    UpdatePanelChecks();
    bridge::CloseLedger();
    bridge::ResetCurrentCoUser();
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
    if (bridge::UseItemAutocomp())
        bridge::ReloadItemAutoComp();
    m_view->RefreshCurrentPanel();
    RequestStatusRefresh();
}

void CMainFrame::SelectCoUser()
{
    QList<bridge::CoUser> users;
    if (!bridge::LoadCoUsers(users))
        return;
    if (users.size() == 1) {
        if (ShowMessageBox(QStringLiteral("함께 쓰는 사용자가 1명만 등록되어 있습니다.\n\n함께쓰는 사용자 관리에서 추가하세요."),
                           kCaption, MB_OKCANCEL) == IDOK)
            Shell().PostCommand(cmd::CoUsers);
        return;
    }
    if (users.isEmpty())
        return;
    QStringList names;
    for (const auto& u : users)
        names << u.name;
    const int picked = Shell().PopupMenu(this, names);
    if (picked < 0 || picked >= users.size())
        return;
    bridge::SetCurrentCoUser(users[picked].key);
    UpdateTitle(QStringLiteral("(%1)").arg(users[picked].name));
}

void CMainFrame::CheckUpdate()
{
    if (bridge::CheckForUpdateCommand(this))
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void CMainFrame::OpenDataFolder() { screens::OpenDataFolderOrTell(bridge::UserDbFolder()); }

void CMainFrame::ChangeDataFolder()
{
    if (bridge::IsUsbMode()) {
        ShowMessageBox(QStringLiteral("USBMode에서는 데이타폴더 변경을 할 수 없습니다.\n\n실행화일이 있는폴더의 USBMode.ini\n[Main]\nUSBMode=1\n을 지우고 다시 시도하세요."),
                       kCaption, MB_OK);
        return;
    }
    const QString oldFolder = bridge::DataFolder();
    QString newFolder = oldFolder;
    if (!Shell().PickFolder(this, QStringLiteral("데이타 폴더를 지정하세요"), newFolder) || newFolder == oldFolder)
        return;
    if (!bridge::IsFolderWritable(newFolder)) {
        ShowMessageBox(newFolder + QStringLiteral("\n\n폴더는 데이타저장이 되지 않는 폴더이므로 파일 쓰기가 가능한 폴더로 다시 지정하세요."),
                       kCaption, MB_OK);
        return;
    }
    // A target the files cannot go to, and ledgers another copy holds, are
    // refused while the user is still logged in.
    if (!bridge::CanMoveDataFolder(oldFolder, newFolder))
        return;
    const QString question =
        QStringLiteral("데이타폴더를\n%1\n==>\n%2\n로 변경합니다.\n\n로그아웃후 파일복사가 진행됩니다.\n계속진행하겠습니까?")
            .arg(oldFolder, newFolder);
    if (ShowMessageBox(question, kCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Whether the move succeeds or stops, the login follows: in the new
    // folder once the files are there, else in the old one.
    LogOutThenLogIn([&] {
        if (bridge::MoveDataFolderFiles(oldFolder, newFolder))
            bridge::SetDataPath(newFolder);
    });
}

void CMainFrame::ShowHelpPage()
{
    if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) {
        // The SQL console, without counting a use of it.
        if (const screens::CommandRow* row = ShellRegistry().FindCommand(cmd::SqlTest); row && row->handler) {
            const screens::CommandHandler handler = row->handler;
            handler(Shell());
        }
        return;
    }
    const QString url = bridge::ServerUrl(QStringLiteral("sorami/help/index.htm"));
    if (url.isEmpty()) {
        ShowMessageBox(QStringLiteral("웹 서버 주소가 설정되어 있지 않습니다."), kCaption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    Shell().OpenUrl(QUrl(url));
}

void CMainFrame::OpenFeedbackBoard()
{
    const QString url = bridge::ServerUrl(QStringLiteral("sm2/board/?id=12"));
    if (url.isEmpty()) {
        ShowMessageBox(QStringLiteral("웹 서버 주소가 설정되어 있지 않습니다."), kCaption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    Shell().OpenUrl(QUrl(url));
}

void CMainFrame::ShowUpdateHistory()
{
    const QString file = bridge::UpdateHistoryPath();
    if (file.isEmpty()) {
        ShowMessageBox(QStringLiteral("업데이트 내역 파일(UpdateHistory.txt)을 찾을 수 없습니다.\n\n프로그램을 다시 설치하면 함께 설치됩니다."),
                       kCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    if (!Shell().OpenUrl(QUrl::fromLocalFile(file)))
        ShowMessageBox(QStringLiteral("업데이트 내역 파일을 열 수 없습니다.\n\n") + file
                           + QStringLiteral("\n\n텍스트 파일을 여는 프로그램이 없거나 실행되지 않았습니다."),
                       kCaption, MB_OK | MB_ICONWARNING);
}

void CMainFrame::FilePrint()
{
    CPanel* panel = m_view->currentPanel();
    QWidget* w = panel ? panel->GetWnd() : nullptr;
    if (!w)
        return;
    // A panel that prints has a slot OnFilePrint().
    if (w->metaObject()->indexOfMethod("OnFilePrint()") >= 0)
        QMetaObject::invokeMethod(w, "OnFilePrint");
}

void CMainFrame::Customize()
{
    // The toolbar's buttons, each shown or hidden, and the text labels.
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("customize"));
    dlg.setWindowTitle(QStringLiteral("사용자 지정"));
    auto* layout = new QVBoxLayout(&dlg);
    QList<QPair<QCheckBox*, QAction*>> boxes;
    for (QAction* a : m_toolBar->actions()) {
        if (a->isSeparator())
            continue;
        auto* box = new QCheckBox(a->text(), &dlg);
        box->setChecked(a->isVisible());
        layout->addWidget(box);
        boxes.append({box, a});
    }
    auto* labels = new QCheckBox(QStringLiteral("텍스트 레이블 표시"), &dlg);
    labels->setChecked(m_toolBar->toolButtonStyle() != Qt::ToolButtonIconOnly);
    layout->addWidget(labels);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("확인"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("취소"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (dlg.exec() != QDialog::Accepted)
        return;
    for (auto& [box, a] : boxes)
        a->setVisible(box->isChecked());
    m_toolBar->setToolButtonStyle(labels->isChecked() ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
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
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QSize avail = s->availableGeometry().size();
        setMinimumSize(qMin(600, avail.width()), qMin(610, avail.height()));
    }
    if (bridge::IniInt(QStringLiteral("LastPos"), QStringLiteral("bZoomed"), 0) != 0) {
        showMaximized();
    } else {
        const QRect rc = bridge::IniRect(QStringLiteral("LastPos"), QStringLiteral("rcPos"));
        if (!rc.isEmpty())
            setGeometry(ClampToScreens(rc));
        show();
        // The window manager's frame is known once shown: keep it on screen too.
        const QRect inner = geometry();
        const QRect outer = frameGeometry();
        const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                             outer.bottom() - inner.bottom());
        if (!rc.isEmpty() && !frame.isNull())
            setGeometry(ClampToScreens(rc, frame));
    }
    raise();
    activateWindow();
}

void CMainFrame::SavePlacement()
{
    if (isMinimized())
        showNormal();
    const bool zoomed = isMaximized();
    bridge::WriteIniInt(QStringLiteral("LastPos"), QStringLiteral("bZoomed"), zoomed ? 1 : 0);
    const QRect rc = zoomed ? normalGeometry() : geometry();
    if (!rc.isEmpty())
        bridge::WriteIniRect(QStringLiteral("LastPos"), QStringLiteral("rcPos"), rc);
    bridge::WriteIniInt(QStringLiteral("LastPos"), QStringLiteral("iLastPanel"), m_view->currentIndex());
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (!m_closing) {
        m_closing = true;
        m_timer101->stop();
        m_timer102->stop();
        m_view->HideCurrentPanel();
        SavePlacement();
        bridge::ClearItemAutoComp();
    }
    event->accept();
}

} // namespace sorami::app
