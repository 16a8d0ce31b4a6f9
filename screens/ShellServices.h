#pragma once
// The seams between the program's shell (start-up, main frame) and the
// dialogs and services that other parts of the program provide. The program
// fills them in main(); tests fill them with scripted versions. A seam that
// nobody filled answers as "not available yet", so the shell runs on its own.

#include <QList>
#include <QPoint>
#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

namespace sorami::app {

struct ShellDialogs {
    // The login dialog. fillIn: whether a remembered password may be filled
    // in (1 at start-up, 0 after a logout). Returns true when a user's ledger
    // file is open and the current user id is set; false when the user left.
    std::function<bool(int fillIn)> login;
    // Co-user management (command 32826), modal.
    std::function<void()> coUsers;
    // Password change (command 32779), modal.
    std::function<void()> changePassword;
    // Options (command 32787), modal; true when closed with OK.
    std::function<bool()> options;
    // The update download dialog, given the release text and the two
    // addresses; true when the setup was downloaded and started (the
    // program then ends).
    std::function<bool(const QString& releaseText, const QString& infoUrl, const QString& setupUrl)> update;
};

// The one set of seams of the process.
ShellDialogs& GetShellDialogs();

// Says plainly that a screen of the program is not available in this build.
void ShowNotAvailableYet(const QString& what);

// The desktop's "open" for a folder, a file or a web address. Replaced by
// tests; by default QDesktopServices::openUrl.
void SetShellOpenHandler(std::function<bool(const QUrl&)> handler);
bool ShellOpen(const QUrl& url);

// The folder picker. Returns true with folder set to the chosen path; false
// (folder unchanged) when cancelled. Replaced by tests.
void SetFolderPicker(std::function<bool(QWidget* owner, const QString& caption, QString& folder)> picker);
bool PickFolder(QWidget* owner, const QString& caption, QString& folder);

// A file picker: save (ask before overwriting) or open (the file must
// exist). Returns true with path set; false when cancelled. Replaced by tests.
void SetFilePicker(std::function<bool(QWidget* owner, bool save, const QString& filter, QString& path)> picker);
bool PickFile(QWidget* owner, bool save, const QString& filter, QString& path);

// A popup menu at the mouse position: shows the texts and returns the index
// of the picked entry, or -1 when nothing was picked. Replaced by tests.
void SetPopupMenuHandler(std::function<int(QWidget* owner, const QStringList& texts)> handler);
int ShowPopupMenu(QWidget* owner, const QStringList& texts);

// One entry of a popup menu with headers and columns (the quick category
// menu, the move-to menu).
struct PopupMenuEntry {
    QString text;
    int id = 0;               // what a pick returns; 0 for entries that cannot be picked
    bool grayed = false;      // shown disabled (headers)
    bool highlighted = false; // shown in bold (headers)
    bool columnBreak = false; // starts a new column
};

// Shows the entries at a screen point (left and top aligned) and returns the
// id of the picked entry, 0 when nothing (or a grayed entry) was picked.
// Replaced by tests.
using PopupMenuExHandler = std::function<int(QWidget* owner, const QList<PopupMenuEntry>& entries, const QPoint& at)>;
void SetPopupMenuExHandler(PopupMenuExHandler handler);
int ShowPopupMenuAt(QWidget* owner, const QList<PopupMenuEntry>& entries, const QPoint& at);

} // namespace sorami::app
