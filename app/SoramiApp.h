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

// Loads Qt's own Korean texts (standard buttons, the colour, font, file and
// folder pickers) from Qt's translations folder; once per process. False
// when the translation is not installed (Qt's English texts then stay).
bool LoadQtTranslations();

// The environment text that tags error reports.
QString BuildEnvironmentText();
// Points the usage counters, the crash reports and the phone service at the
// server addresses of the settings (empty: nothing is sent).
void ConfigureCounters();

} // namespace sorami::app
