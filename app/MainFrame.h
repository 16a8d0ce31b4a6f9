#pragma once
// The program's one top-level window: menu bar, toolbar, status bar and the
// child view with the panels. Every menu and toolbar command arrives here.

#include <QMainWindow>
#include <QMap>
#include <QPointer>

#include <functional>

class QAction;
class QActionGroup;
class QTimer;
class QToolBar;

namespace sorami::screens {
class ScreenRegistry;
}

namespace sorami::app {

class CChildView;
class CStatusBarCtrlEx;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    CMainFrame();
    ~CMainFrame() override;

    // The main frame of the process, or null before the start-up made it.
    static CMainFrame* Instance();

    // Title "소라미2 - <user id>  <suffix>".
    void UpdateTitle(const QString& suffix);

    // Coalesced request for a status-bar recomputation: many requests before
    // the event loop gets to the first cost one recomputation.
    void RequestStatusRefresh();
    // Asks for the current panel to reload (handled from the event loop).
    void PostPanelRefresh();

    // Runs a command of the menus, toolbar or accelerators, as its row in
    // the screen registry says: counts its use, then runs its handler or
    // shows its panel; a command with neither is "not available yet".
    void OnCommand(int id);
    // Shows the panel of that index and checks its command.
    bool ShowPanel(int index);
    // The write commands: the entry dialog of the type (0 income, 1 expense,
    // 2 transfer) opens again after every "저장후 다시 입력" with the saved
    // date and category, until the user closes it or saves with "저 장";
    // then the current panel reloads.
    void EntryLoop(int type);

    // Placement from section "LastPos" of Sorami.ini, clamped to the
    // screens that exist now; shows the frame.
    void RestorePlacementAndShow();
    // Stores the placement and the current panel in section "LastPos".
    void SavePlacement();

    // Arms the one-shot timers 101 (50 ms, last panel) and 102 (500 ms, due
    // scheduled rows).
    void ArmTimers();

    CChildView* view() const { return m_view; }
    CStatusBarCtrlEx* statusBarEx() const { return m_statusBar; }
    QToolBar* toolBar() const { return m_toolBar; }
    QAction* action(int id) const { return m_actions.value(id); }
    QTimer* timer(int id) const;
    int pendingStatusRefresh() const { return m_pendingStatusRefresh; }
    int appLook() const { return m_appLook; }

    // Clamps a window rectangle to the screens that exist now: a rectangle
    // that lies mostly off every screen is moved onto the nearest screen,
    // and one larger than that screen's work area is shrunk to it.
    // frame: the window manager's frame around the client rectangle.
    static QRect ClampToScreens(const QRect& clientRect, const QMargins& frame = QMargins());

protected:
    void closeEvent(QCloseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    QMenu* createPopupMenu() override;

private:
    void CreateMenus();
    void CreateToolBar();
    QAction* MakeAction(int id);
    void OnTimer(int id);
    void OnStatusRefreshMessage();
    void SetLook(int id, bool store);
    void UpdatePanelChecks();

    // The shell's own command flows (RegisterShellCommands).
    friend void RegisterShellCommands(screens::ScreenRegistry& registry);
    void LogoutAndLogin();
    // Logs out, runs whileOut with no ledger open, then shows the login.
    void LogOutThenLogIn(const std::function<void()>& whileOut);
    void Exit();
    void SelectCoUser();
    void CheckUpdate();
    void ToggleToolBar();
    void ToggleStatusBar();
    void ShowAbout();
    void ExportItems();
    void ImportItems();
    void OpenDueTransactionsCommand();
    void ChangeDataFolder();
    void OpenDataFolder();
    void OpenDueTransactions(bool fromCommand);
    void FilePrint();
    void Customize();
    void ShowHelpPage();
    void ShowUpdateHistory();
    void OpenFeedbackBoard();

    CChildView* m_view = nullptr;
    CStatusBarCtrlEx* m_statusBar = nullptr;
    QToolBar* m_toolBar = nullptr;
    QMap<int, QAction*> m_actions;
    QActionGroup* m_lookGroup = nullptr;
    QTimer* m_timer101 = nullptr;
    QTimer* m_timer102 = nullptr;
    int m_pendingStatusRefresh = 0;
    int m_appLook = 193;
    bool m_closing = false;
};

} // namespace sorami::app
