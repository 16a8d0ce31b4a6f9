#pragma once
// The shell's services as the screens see them: one interface, reached
// through Shell(). The shell installs its own context (the main window, its
// panels and the command dispatch); tests install a context of their own
// that answers pickers and menus without a window. Until something is
// installed, Shell() is the built-in context below: the desktop's services
// work, and everything that needs the main window does nothing.
//
// Two services live elsewhere, because the layers below screens use them
// too: message boxes (ShowMessageBox, core/AppServices.h) and the file
// picker (ui::PickOpenFile / ui::PickSaveFile, controls/UiServices.h). What
// the features offer each other is in the registry's service table
// (screens/Services.h).

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "screens/CommandIds.h"

#include <functional>

class QWidget;

namespace sorami::screens {

class CPanel;

// One entry of a popup menu with headers and columns (the quick category
// menu, the move-to menu).
struct PopupMenuEntry {
    QString text;
    int id = 0;               // what a pick returns; 0 for entries that cannot be picked
    bool grayed = false;      // shown disabled (headers)
    bool highlighted = false; // shown in bold (headers)
    bool columnBreak = false; // starts a new column
};

class ShellContext {
public:
    ShellContext() = default;
    virtual ~ShellContext();
    ShellContext(const ShellContext&) = delete;
    ShellContext& operator=(const ShellContext&) = delete;

    // ---- the main window ----------------------------------------------------
    // The main frame, owner of the screens' dialogs; null before it exists.
    virtual QWidget* MainWindow();
    // Switches to the panel and checks its command; false for None, the
    // panel already shown, or no main window.
    virtual bool ShowPanel(PanelId panel);
    // The panel shown (None when none), and the panel itself.
    virtual PanelId CurrentPanelId();
    virtual CPanel* CurrentPanel();
    // Runs a command of the main window (menu, toolbar) from the event loop.
    virtual void PostCommand(int id);
    // Runs a command's handler at once, without counting a use of it.
    virtual void RunCommand(int id);
    // The main window's title: "소라미2 - <user id>  <suffix>".
    virtual void SetTitleSuffix(const QString& suffix);
    // Logs the user out (every panel closes, no ledger is open), runs
    // whileOut, then shows the login; the program ends when nobody logs in.
    virtual void LogOutThenLogIn(const std::function<void()>& whileOut);

    // ---- the desktop ----------------------------------------------------------
    // The desktop's "open" for a folder, a file or a web address.
    virtual bool OpenUrl(const QUrl& url);
    // The folder picker: true with folder set to the chosen path; false
    // (folder unchanged) when cancelled.
    virtual bool PickFolder(QWidget* owner, const QString& caption, QString& folder);
    // A popup menu at the mouse position: the index of the picked text, or
    // -1 when nothing was picked. An empty text is a separator; texts show
    // as they are ("&" is no mnemonic).
    virtual int PopupMenu(QWidget* owner, const QStringList& texts);
    // A popup menu of entries at a screen point (left and top aligned): the
    // id of the picked entry, 0 when nothing (or a grayed entry) was picked.
    virtual int PopupMenuAt(QWidget* owner, const QList<PopupMenuEntry>& entries, const QPoint& at);
    // Says plainly that a screen is not available in this build:
    // "<what> 화면은 이 버전에서 아직 사용할 수 없습니다."
    virtual void NotAvailableYet(const QString& what);
};

// Opens a data folder with the desktop's opener; when nothing opens it,
// says so and names the folder, so the user can open it by hand.
void OpenDataFolderOrTell(const QString& folder);

// The installed context, or the built-in one.
ShellContext& Shell();
// Installs a context (not owned); null puts the built-in one back.
void SetShellContext(ShellContext* context);

// Installs a context for the length of a scope, then puts back the one
// that was installed before.
class ScopedShellContext {
public:
    explicit ScopedShellContext(ShellContext& context);
    ~ScopedShellContext();
    ScopedShellContext(const ScopedShellContext&) = delete;
    ScopedShellContext& operator=(const ScopedShellContext&) = delete;

private:
    ShellContext* m_previous;
};

} // namespace sorami::screens
