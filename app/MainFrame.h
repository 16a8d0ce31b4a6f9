#pragma once
// The program's one top-level window: menu bar, toolbar, status bar and the
// child view with the panels. Every menu and toolbar command arrives here.

#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QSize>

#include <functional>

class QAction;
class QActionGroup;
class QTimer;
class QToolBar;
class CToolBarLabelFit;

#include "screens/CommandIds.h"

namespace sorami::screens {
class ScreenRegistry;
struct CommandRow;
}

namespace sorami::app {

class CChildView;
class CStatusBarCtrlEx;

// The ids of the frame's bars (the toolbar carries the id of the command
// that shows and hides it).
enum class FrameBarId : int {
    ToolBar = screens::cmd::ViewToolbar,
    MenuBar = 59419,
};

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

    // Runs a command of the menus, toolbar or accelerators, as its row in
    // the screen registry says: counts its use, then runs its handler or
    // shows its panel; a command with neither is "not available yet".
    void OnCommand(int id);
    // Runs a command's handler without counting its use (a command that
    // opens another's screen).
    void RunCommand(int id);
    // Shows the panel and checks its command.
    bool ShowPanel(screens::PanelId panel);
    // Logs out (the current panel is stored, every panel closes, the ledger
    // closes), runs whileOut with no ledger open, then shows the login; ends
    // the program when nobody logs in.
    void LogOutThenLogIn(const std::function<void()>& whileOut);

    // Placement from section "LastPos" of Sorami.ini, clamped to the
    // screens that exist now; shows the frame.
    void RestorePlacementAndShow();
    // Stores the placement and the current panel in section "LastPos".
    void SavePlacement();

    // Arms the one-shot timers 101 (50 ms, last panel) and 102 (500 ms, due
    // scheduled rows).
    void ArmTimers();

    // The toolbar's customised state: the buttons shown, whether they carry
    // their text labels, and whether the toolbar and the status bar are
    // shown. Kept in the application profile with the framework's other
    // values; written when the user changes them and when the frame closes.
    void SaveBarState() const;
    bool toolBarLabels() const;
    // Gives the toolbar's buttons their labels beside the icons where the
    // toolbar has room for them (CToolBarLabelFit), as it does by itself
    // when the toolbar changes size.
    void FitToolBarLabels();

    CChildView* view() const { return m_view; }
    CStatusBarCtrlEx* statusBarEx() const { return m_statusBar; }
    QToolBar* toolBar() const { return m_toolBar; }
    QAction* action(int id) const { return m_actions.value(id); }
    QTimer* timer(int id) const;
    int pendingStatusRefresh() const { return m_pendingStatusRefresh; }
    int appLook() const { return m_appLook; }

    // The window size the panels are laid out for: a work area smaller than
    // it opens the frame maximised at the first start.
    static constexpr QSize kDesignedSize{1024, 768};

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
    QAction* MakeAction(const screens::CommandRow& row);
    void OnTimer(int id);
    void OnStatusRefreshMessage();
    void SetLook(int id, bool store);
    void UpdatePanelChecks();
    void RestoreBarState();

    // The shell's own command flows (RegisterShellCommands).
    friend void RegisterShellCommands(screens::ScreenRegistry& registry);
    void LogoutAndLogin();
    void Exit();
    void ToggleToolBar();
    void ToggleStatusBar();
    void ShowAbout();
    void FilePrint();
    void Customize();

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
    CToolBarLabelFit* m_labelFit = nullptr;
};

} // namespace sorami::app
