#pragma once
// The shell's few calls into the lower layers, gathered in one place: the
// settings file, the application profile, the ledger file and the counters.

#include <QRect>
#include <QString>
#include <QStringList>
#include <QList>

class QWidget;

namespace sorami::app::bridge {

// Sorami.ini in the data folder.
int IniInt(const QString& section, const QString& key, int def);
void WriteIniInt(const QString& section, const QString& key, int value);
QRect IniRect(const QString& section, const QString& key);
void WriteIniRect(const QString& section, const QString& key, const QRect& rect);

// The application profile (per-user store of the program).
int ProfileInt(const QString& name, int def);
void SetProfileInt(const QString& name, int value);

// Usage counter of a feature.
void CountUse(const QString& key);

// The logged-in user's id (empty before the first login).
QString CurrentUserId();
// Closes the ledger file.
void CloseLedger();
// Resets the co-user of new transactions to the first one.
void ResetCurrentCoUser();
// Whether a ledger file is open.
bool LedgerOpen();

// Settings the shell reads.
bool UseItemAutocomp();
// Loads / clears the category auto-completion.
void ReloadItemAutoComp();
void ClearItemAutoComp();

// Number of scheduled or installment rows due today (or earlier).
int DueAutoRowCount();

struct CoUser {
    int key = 0;
    QString name;
    QString mobileKey;
};
// All co-users of the open ledger; false when they could not be read.
bool LoadCoUsers(QList<CoUser>& users);
void SetCurrentCoUser(int key);

// The status bar's data: the period summary text and the account lines.
QString PeriodSummaryText();
struct AccountLine {
    int key = 0;
    QString text;
};
QList<AccountLine> AccountLines();
int BalanceAccount1(); // iJango1
int BalanceAccount2(); // iJango2

// Start-up.
struct Environment {
    bool uac = false;
    bool admin = false;
    bool usbMode = false;
    bool wow64 = false;
    QString browserName;
    QString osName;
};
Environment ProbeEnvironment();
void SetEnvironmentText(const QString& text);
QString AppVersion();
bool OneInstance();     // [Main] bOneInstance
bool RunAutoupdate();   // [Main] bRunAutoupdate
void ConfigureCounters();
void InstallCrashHandler();
void InitNetwork();
void ConfigureUpdateChecker();
// The start-up's update check; true when the setup was started.
bool StartupUpdateCheck();
int RegInt(const QString& name, int def);
void SetRegInt(const QString& name, int value);
void HttpGet(const QString& url);
// Posts one usage counter at once, with count 1.
void SendCounterNow(const QString& key);
// The exit-time backup of the ledger file.
void BackupUserDb();

// Starts the thread that sends the usage counters.
void StartCounterThread();

// Data folder and ledger files.
QString DataFolder();
QString UserDbFolder();
bool IsUsbMode();
bool IsFolderWritable(const QString& folder);
bool CanMoveDataFolder(const QString& oldFolder, const QString& newFolder);
bool MoveDataFolderFiles(const QString& oldFolder, const QString& newFolder);
void SetDataPath(const QString& folder);

// The product's web server address joined with a path; empty when no
// server is configured.
QString ServerUrl(const QString& path);

// Commands whose work lies in other parts of the program.
void ExportItems(QWidget* owner);
bool ImportItems(QWidget* owner);
// True when the setup was started and the program is to end.
bool CheckForUpdateCommand(QWidget* owner);

// The release notes shipped with the program: UpdateHistory.txt beside the
// program, else in the data folder of the installation (share/sorami2 beside
// bin/); empty when neither exists.
QString UpdateHistoryPath();

} // namespace sorami::app::bridge
