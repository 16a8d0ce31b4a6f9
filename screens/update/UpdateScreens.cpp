// The update feature's door: the update check at start-up and from its
// command, the download dialog when the server offers a newer version, and
// the release notes shipped with the program.

#include "screens/CommandIds.h"
#include "screens/ScreenRegistry.h"
#include "screens/ShellContext.h"
#include "screens/update/DlgUpdate.h"

#include "core/AppServices.h"
#include "core/DataFolder.h"
#include "core/Settings.h"
#include "qpx/Config.h"
#include "qpx/UpdateChecker.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

namespace {

const QString kCaption = u"소라미2"_s;

QString VersionFileUrl() { return qpx::ServerUrl(u"sm2/version.ini"_s); }

// The download dialog for the checked version; true when the setup was
// handed over and the program is to end.
bool RunUpdateDialog(const qpx::UpdateChecker& checker, const QString& versionText)
{
    CDlgUpdate dlg(versionText, Shell().MainWindow());
    dlg.infoUrl = checker.infoUrl;
    dlg.setupUrl = checker.setupUrl;
    return dlg.DoModal() == CDialog::IDOK;
}

// The start-up's step: a checked setup is handed to the desktop through the
// shell's "open" (never executed by the program; the installer's options
// mean nothing to the desktop's opener and are left out); then the check,
// when the user wants it and a server is configured.
bool StartupUpdate()
{
    qpx::UpdateChecker& checker = ::GetUpdateChecker();
    if (checker.salt.isEmpty())
        checker.salt = QString::fromLatin1(qpx::kDefaultUpdateSalt);
    qpx::SetSetupOpener([](const QString& path, const QString&) { return Shell().OpenUrl(QUrl::fromLocalFile(path)); });
    if (!bRunAutoupdate.IsOn() || VersionFileUrl().isEmpty())
        return false;
    QString text;
    bool major = false;
    if (!checker.CheckForUpdate(VersionFileUrl(), false, &text, &major))
        return false;
    // Closing the dialog without installing goes on with the start-up.
    return RunUpdateDialog(checker, text);
}

// The command: the download dialog for a newer version, else the check's
// error or the versions side by side. The main window closes once the
// setup was handed over.
void CheckForUpdate(ShellContext& shell)
{
    qpx::UpdateChecker& checker = ::GetUpdateChecker();
    checker.ClearError();
    QString text;
    bool major = false;
    if (checker.CheckForUpdate(VersionFileUrl(), false, &text, &major)) {
        if (RunUpdateDialog(checker, text)) {
            if (QWidget* main = shell.MainWindow())
                QMetaObject::invokeMethod(main, &QWidget::close, Qt::QueuedConnection);
        }
        return;
    }
    const QString error = checker.GetErrorText();
    if (!error.isEmpty()) {
        ShowMessageBox(error, kCaption, MB_OK);
        return;
    }
    ShowMessageBox(u"현재버전: %1\n서버버전: %2(%3)\n\n"_s.arg(checker.installedVersion, checker.serverVersion, checker.date)
                       + u"최신버전의 소라미를 사용하고 있습니다.\n\n"_s,
                   kCaption, MB_OK);
}

// The release notes shipped with the program: UpdateHistory.txt beside the
// program, else in the data folder of the installation (share/sorami2
// beside bin/); empty when neither exists.
QString UpdateHistoryPath()
{
    const QString name = u"UpdateHistory.txt"_s;
    for (const QString& candidate :
         {GetProgramFilePath(name), GetProgramFilePath(QStringLiteral(SORAMI_DATA_FROM_BIN "/") + name)}) {
        if (!candidate.isEmpty() && QFileInfo(candidate).isFile())
            return QDir::cleanPath(candidate);
    }
    return {};
}

void ShowUpdateHistory(ShellContext& shell)
{
    const QString file = UpdateHistoryPath();
    if (file.isEmpty()) {
        ShowMessageBox(u"업데이트 내역 파일(UpdateHistory.txt)을 찾을 수 없습니다.\n\n프로그램을 다시 설치하면 함께 설치됩니다."_s,
                       kCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    if (!shell.OpenUrl(QUrl::fromLocalFile(file)))
        ShowMessageBox(u"업데이트 내역 파일을 열 수 없습니다.\n\n"_s + file
                           + u"\n\n텍스트 파일을 여는 프로그램이 없거나 실행되지 않았습니다."_s,
                       kCaption, MB_OK | MB_ICONWARNING);
}

} // namespace

void RegisterUpdateScreens(ScreenRegistry& registry)
{
    registry.AddCommand({.id = cmd::CheckUpdate, .text = u"최신버전 확인하기"_s, .counterKey = u"mnu.autoupdate"_s,
                         .handler = CheckForUpdate, .menu = MenuId::Help, .order = 20});
    registry.AddCommand({.id = cmd::UpdateHistory, .text = u"소라미 업데이트  내역 보기"_s,
                         .counterKey = u"mnu.devhistory"_s, .handler = ShowUpdateHistory, .menu = MenuId::Help,
                         .order = 40});
    registry.update = &StartupUpdate;
}

} // namespace sorami::screens
