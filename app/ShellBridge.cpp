/*
 * Forwards the shell's calls to the settings, profile, ledger and network code, and turns the
 * lower layers' types into Qt types and small structs of its own. It keeps no state: values live
 * in the settings, the global current user and co-user, the database object and an update checker
 * shared by the start-up check and the menu command. Order matters at start-up, because
 * ConfigureCounters sets the server address from which the crash handler's and the update check's
 * addresses are built.
 */
#include "app/ShellBridge.h"

#include "app/AboutDlg.h"
#include "app/ShellRegistry.h"
#include "controls/UiServices.h"
#include "screens/ShellContext.h"
#include "core/AppServices.h"
#include "core/DataFolder.h"
#include "core/Registry.h"
#include "core/Settings.h"
#include "qpx/ClickStat.h"
#include "qpx/Config.h"
#include "qpx/CrashHandler.h"
#include "qpx/UpdateChecker.h"
#include "DB/AccountDao.h"
#include "DB/AutoDao.h"
#include "DB/ItemFile.h"
#include "DB/ReportDao.h"
#include "DB/SMDao.h"
#include "DB/UserFiles.h"
#include "DB/UsersDao.h"
#include "platform/EnvironmentProbes.h"
#include "platform/PlatformHelpers.h"
#include "DB/autocomp/ItemAutoComp.h"
#include "core/Utility.h"
#include "qpx/HttpClient.h"
#include "qpx/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

namespace sorami::app {

QString AppVersionText() { return qpx::g_AppVersion; }

namespace bridge {

// ---- settings file and profile -------------------------------------------

int IniInt(const QString& section, const QString& key, int def) { return GetIniInt(section, key, def); }
// The qualifier is needed: the bare name would find this function first and call itself without
// end. The same holds for the other forwarders here that share their target's name.
void WriteIniInt(const QString& section, const QString& key, int value) { sorami::WriteIniInt(section, key, value); }

QRect IniRect(const QString& section, const QString& key)
{
    const sorami::IniRect r = CIniSection(section, GetSettingsFilePath()).GetRect(key);
    // An empty rectangle comes back as a null QRect, so its position is dropped along with its
    // size.
    if (r.IsEmpty())
        return {};
    // Edges become position and size: left 10, top 20, right 110, bottom 70 gives a QRect at (10,
    // 20), 100 wide and 50 high.
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// The edges are computed as position plus size because QRect::right() and bottom() are one less: x
// 10 with width 100 must store 110, where right() gives 109. With those, each save and load would
// shrink the window by a pixel.
void WriteIniRect(const QString& section, const QString& key, const QRect& rect)
{
    // A window rectangle: right and bottom are exclusive.
    CIniSection(section, GetSettingsFilePath())
        .WriteRect(key, sorami::IniRect{rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height()});
}

// The framework's own values of the application profile live in its
// "Workspace" section.
int ProfileInt(const QString& name, int def) { return GetProfileInt(QStringLiteral("Workspace"), name, def); }
void SetProfileInt(const QString& name, int value) { WriteProfileInt(QStringLiteral("Workspace"), name, value); }
// The store holds unsigned 32-bit values, so a negative number travels as its bit pattern: -1 is
// passed as 4294967295 and converts back to -1.
int RegInt(const QString& name, int def) { return int(GetAppRegInt(name, quint32(def))); }
void SetRegInt(const QString& name, int value) { SetAppRegInt(name, quint32(value)); }

// ---- counters, network, start-up -----------------------------------------

void CountUse(const QString& key) { qpx::ClickStat(key).Increment(); }
void SendCounterNow(const QString& key) { qpx::ClickStat(key).Send(1); }
void StartCounterThread() { qpx::SendAllClickStatAsync(nullptr); }

void ConfigureCounters()
{
    // The web server and the mobile-entry service come from the settings
    // (empty: nothing is sent). Everything that posts is configured after this.
    qpx::SetServerBaseAddress(serverAddress.Get().trimmed());
    qpx::SetMobileServiceAddress(mobileAddress.Get().trimmed());
    // ServerUrl builds on the base address set above, so this call cannot move ahead of it.
    qpx::SetClickStatConfig(qpx::kCurrentUserRoot, QStringLiteral("Software\\Sorami2\\ClickStat"),
                            qpx::ServerUrl(QStringLiteral("qpx/clickstat.php?proj=SM2")));
}

void InstallCrashHandler()
{
    // Both addresses are built during this call; a server address set later does not change them.
    qpx::InstallCrashHandler(QStringLiteral("소라미2"), QStringLiteral("SM2"), qpx::g_AppVersion,
                             qpx::ServerUrl(QStringLiteral("qpx/upload_dump.php?proj=SM2")),
                             qpx::ServerUrl(QStringLiteral("qpx/logging.php?proj=SM2")));
}
void InitNetwork() { qpx::InitNetwork(); }
void ConfigureUpdateChecker()
{
    // A salt that is already set is kept; the default only fills an empty one.
    if (::GetUpdateChecker().salt.isEmpty())
        ::GetUpdateChecker().salt = QString::fromLatin1(qpx::kDefaultUpdateSalt);
    // A checked setup is handed to the desktop through the shell's "open"
    // (never executed by the program). The installer's options mean nothing
    // to the desktop's opener and are left out.
    qpx::SetSetupOpener([](const QString& path, const QString&) {
        // fromLocalFile keeps characters such as "#" and "%" as part of the file name, where
        // parsing the path as a URL would read a fragment or an escape.
        return screens::Shell().OpenUrl(QUrl::fromLocalFile(path));
    });
}

bool StartupUpdateCheck()
{
    qpx::UpdateChecker& checker = ::GetUpdateChecker();
    QString text;
    bool major = false;
    // A failed check ends here just like an up-to-date program, so an error does not hold up the
    // start-up or show a message.
    if (!checker.CheckForUpdate(qpx::ServerUrl(QStringLiteral("sm2/version.ini")), false, &text, &major))
        return false;
    const auto update = ShellRegistry().update;
    // Without the download dialog the start-up goes on, as when the user
    // closes it without installing.
    return update && update(text, checker.infoUrl, checker.setupUrl);
}

void HttpGet(const QString& url)
{
    // The caller gets no result, so it cannot tell whether the request succeeded.
    qpx::HttpClient client(url);
    client.Request(nullptr, nullptr);
}

QString ServerUrl(const QString& path) { return qpx::ServerUrl(path); }

Environment ProbeEnvironment()
{
    Environment env;
    env.uac = qpx::IsUACEnabled();
    env.admin = qpx::IsAdministrator();
    env.usbMode = IsUsbMode();
    env.wow64 = qpx::IsWow64();
    env.browserName = qpx::GetIEVersionName();
    env.osName = qpx::GetWindowsVersionName();
    return env;
}
void SetEnvironmentText(const QString& text) { qpx::g_EnvironmentText = text; }
QString AppVersion() { return qpx::g_AppVersion; }
bool OneInstance() { return bOneInstance.IsOn(); }
bool RunAutoupdate() { return bRunAutoupdate.IsOn(); }
void BackupUserDb() { ::BackupUserDb(); }

// ---- ledger ----------------------------------------------------------------

QString CurrentUserId() { return g_CurrentUserId; }
void CloseLedger() { GetDB()->Close(); }
void ResetCurrentCoUser() { g_CurrentCoUser = kDefaultCoUser; }
bool LedgerOpen() { return GetDB()->IsOpen(); }
bool UseItemAutocomp() { return bUseItemAutocomp.IsOn(); }
void ReloadItemAutoComp() { ::ReloadItemAutoComp(); }
void ClearItemAutoComp() { ::ClearItemAutoComp(); }
int DueAutoRowCount()
{
    // The rows are loaded afresh on each call and nothing is cached, so the count follows changes
    // in the ledger at the cost of a full load.
    std::vector<AutoListRow> rows;
    AutoDao::LoadAutoList(false, true, rows);
    return int(rows.size());
}
bool LoadCoUsers(QList<CoUser>& users)
{
    std::vector<_tagUser> all;
    if (!UsersDao::LoadAllUsers(all))
        return false;
    // Cleared only once the load has succeeded: on false the caller's list still holds its former
    // entries.
    users.clear();
    for (const _tagUser& u : all)
        users.append({u.key, u.name, u.mobileKey});
    return true;
}

// The key is not checked here against the ledger's co-users; it should be one that LoadCoUsers
// returned.
void SetCurrentCoUser(int key) { g_CurrentCoUser = key; }
QString PeriodSummaryText() { return ReportDao::GetPeriodSummary(); }
QList<AccountLine> AccountLines()
{
    QList<AccountChoice> choices;
    AccountDao::LoadAccountChoices(false, choices);
    QList<AccountLine> lines;
    // One arg() call fills the three places in a single pass, so an account named "50%3" stays as
    // written; chained calls would put the balance inside the name.
    for (const AccountChoice& c : choices)
        lines.append({c.key, QStringLiteral("%1 > %2 (%3)").arg(c.kindName, c.name, FormatMoney(c.balance))});
    return lines;
}
int BalanceAccount1() { return iJango1.Get(); }
int BalanceAccount2() { return iJango2.Get(); }

// ---- data folder -------------------------------------------------------------

QString DataFolder() { return GetDataFilePath(); }
QString UserDbFolder() { return SMDao::GetUserDbFolder(true); }
bool IsUsbMode() { return sorami::IsUsbMode(); }
bool IsFolderWritable(const QString& folder) { return sorami::IsFolderWritable(folder); }
bool CanMoveDataFolder(const QString& oldFolder, const QString& newFolder)
{
    return ::CanMoveDataFolder(oldFolder, newFolder);
}
bool MoveDataFolderFiles(const QString& oldFolder, const QString& newFolder)
{
    return ::MoveDataFolderFiles(oldFolder, newFolder);
}
void SetDataPath(const QString& folder) { SetDataFolder(folder); }

// ---- commands of other parts -------------------------------------------------

void ExportItems(QWidget* owner)
{
    ShowMessageBox(ItemDao::ExportIntroText(), QStringLiteral("소라미2"), MB_OK | MB_ICONINFORMATION);
    const QString path = ui::PickSaveFile(owner, QString(), QString(), QString());
    // An empty path, as from a cancelled picker, ends the command before anything is exported.
    if (path.isEmpty())
        return;
    ItemDao::ExportItemsToFile(path);
}

// False stands for an empty path as well as for an import that returned false, so the result alone
// does not tell a caller which it was.
bool ImportItems(QWidget* owner)
{
    const QString path = ui::PickOpenFile(owner, QString(), QString(), QString());
    if (path.isEmpty())
        return false;
    return ItemDao::ImportItemsFromFile(path);
}
bool CheckForUpdateCommand(QWidget*)
{
    qpx::UpdateChecker& checker = ::GetUpdateChecker();
    // The start-up check uses the same checker, so an error it left must go first; otherwise the
    // test of GetErrorText below could report that old failure for a check that went well.
    checker.ClearError();
    QString text;
    bool major = false;
    const bool newer = checker.CheckForUpdate(qpx::ServerUrl(QStringLiteral("sm2/version.ini")), false, &text, &major);
    if (newer) {
        const auto update = ShellRegistry().update;
        // The user asked for this check, so a missing download dialog is answered with a message,
        // where the start-up check passes over it silently.
        if (!update) {
            screens::Shell().NotAvailableYet(QStringLiteral("업데이트 내려받기"));
            return false;
        }
        return update(text, checker.infoUrl, checker.setupUrl);
    }
    // No newer version and a failed check both arrive here as false; the error text tells them
    // apart.
    const QString error = checker.GetErrorText();
    if (!error.isEmpty()) {
        ShowMessageBox(error, QStringLiteral("소라미2"), MB_OK);
        return false;
    }
    ShowMessageBox(QStringLiteral("현재버전: %1\n서버버전: %2(%3)\n\n").arg(checker.installedVersion, checker.serverVersion, checker.date)
                       + QStringLiteral("최신버전의 소라미를 사용하고 있습니다.\n\n"),
                   QStringLiteral("소라미2"), MB_OK);
    return false;
}

QString UpdateHistoryPath()
{
    const QString name = QStringLiteral("UpdateHistory.txt");
    // The first candidate that is a file wins, so a copy beside the program hides the installed
    // one, and a folder of that name is passed over. The macro must expand to a string literal,
    // since it is joined with "/" at compile time. cleanPath then resolves the step up from the
    // program's folder: /opt/bin/../share/sorami2 becomes /opt/share/sorami2.
    for (const QString& candidate :
         {GetProgramFilePath(name), GetProgramFilePath(QStringLiteral(SORAMI_DATA_FROM_BIN "/") + name)}) {
        if (!candidate.isEmpty() && QFileInfo(candidate).isFile())
            return QDir::cleanPath(candidate);
    }
    return {};
}

} // namespace bridge
} // namespace sorami::app
