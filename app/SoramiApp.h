#pragma once
// The application object: drives the start-up before the event loop runs
// and the backup at exit.

#include <QString>
#include <memory>

namespace sorami::app {

class CMainFrame;

class CSoramiApp {
public:
    CSoramiApp();
    ~CSoramiApp();

    // The start-up, in order: environment text, single instance, counters,
    // crash handler, network, update check, daily count, login, main frame.
    // False ends the program before the event loop (ExitInstance still runs).
    bool InitInstance();
    // The backup of the ledger file at exit; returns the exit code.
    int ExitInstance();

    CMainFrame* mainFrame() const { return m_frame.get(); }

    // Whether the crash handler is installed (the program: yes; tests: no).
    bool installCrashHandler = true;
    // Visual style id (189..197), kept by the main frame.
    int appLook = 193;
    bool hiColorIcons = true;

private:
    void DailyCount();
    std::unique_ptr<CMainFrame> m_frame;
};

// The one application object of the process.
CSoramiApp& TheApp();

// Name of the single-instance lock.
inline constexpr const char* kSingleInstanceName = "{EB0CC476-F3E1-4CEF-bd95-B573427D7416}_2";

// Takes the per-user lock of that name: false when another running copy
// holds it. The lock is an flock'ed file in the user's runtime folder; the
// kernel drops it when the holder ends, however it ends, so a crashed copy
// never leaves it stuck. Kept for the life of the process. True also when
// the lock file cannot be made at all (the program then runs unguarded).
bool CheckSingleInstance(const QString& name);
QString SingleInstanceLockPath(const QString& name);
// Gives the lock back (tests only).
void ReleaseSingleInstance();

// The program as the desktop knows it: the application name (on X11 the
// class of every window, which the desktop file's StartupWMClass names),
// the desktop file, and the program's icon for the application and so for
// every window. Called in main() right after the application object.
inline constexpr const char* kApplicationName = "Sorami2";
void SetApplicationIdentity();

// Names the icon theme that stands in for a desktop that names none (Breeze,
// installed with the program). Qt keeps the theme of its first icon lookup,
// so this runs before any window asks for an icon (a message box does):
// SetApplicationIdentity calls it.
void UseIconTheme();

// Makes Korean the locale Qt's own dialogs format with, whatever the
// machine's: the default locale, and the dates of the file pickers (which
// follow the system locale Qt reads from the environment once). Called
// first in main(), before the application object exists; the environment
// and the C library's locale are left as they were.
void UseKoreanLocale();

// Loads Qt's own Korean texts (standard buttons, the colour, font, file and
// folder pickers) from Qt's translations folder, and the few words of the
// file pickers that translation lacks; once per process. False when the
// translation is not installed (Qt's English texts then stay).
bool LoadQtTranslations();

// The environment text that tags error reports.
QString BuildEnvironmentText();
// Points the usage counters, the crash reports and the phone service at the
// server addresses of the settings (empty: nothing is sent).
void ConfigureCounters();

} // namespace sorami::app
