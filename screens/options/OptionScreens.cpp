// The options feature's door: the options dialog (toolbar command 32787;
// after OK the options' change notice reloads what is shown), the data
// folder (opening it and moving it elsewhere) and the palette editor the
// transaction lists ask for.

#include "screens/CommandIds.h"
#include "screens/ScreenRegistry.h"
#include "screens/ShellContext.h"
#include "screens/options/ChangeColorDlg.h"
#include "screens/options/DlgOption.h"

#include "DB/SMDao.h"
#include "DB/UserFiles.h"
#include "core/AppServices.h"
#include "core/DataFolder.h"
#include "platform/PlatformHelpers.h"

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

namespace {

const QString kCaption = u"소라미2"_s;

// Moves the data folder: the user picks a writable folder the files can go
// to, confirms, is logged out while the files move, and logs in again (in
// the new folder once the files are there, else in the old one).
void ChangeDataFolder(ShellContext& shell)
{
    if (IsUsbMode()) {
        ShowMessageBox(u"USBMode에서는 데이타폴더 변경을 할 수 없습니다.\n\n실행화일이 있는폴더의 USBMode.ini\n[Main]\nUSBMode=1\n을 지우고 다시 시도하세요."_s,
                       kCaption, MB_OK);
        return;
    }
    const QString oldFolder = GetDataFilePath();
    QString newFolder = oldFolder;
    if (!shell.PickFolder(shell.MainWindow(), u"데이타 폴더를 지정하세요"_s, newFolder) || newFolder == oldFolder)
        return;
    if (!IsFolderWritable(newFolder)) {
        ShowMessageBox(newFolder + u"\n\n폴더는 데이타저장이 되지 않는 폴더이므로 파일 쓰기가 가능한 폴더로 다시 지정하세요."_s,
                       kCaption, MB_OK);
        return;
    }
    // A target the files cannot go to, and ledgers another copy holds, are
    // refused while the user is still logged in.
    if (!CanMoveDataFolder(oldFolder, newFolder))
        return;
    const QString question =
        u"데이타폴더를\n%1\n==>\n%2\n로 변경합니다.\n\n로그아웃후 파일복사가 진행됩니다.\n계속진행하겠습니까?"_s.arg(oldFolder, newFolder);
    if (ShowMessageBox(question, kCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    shell.LogOutThenLogIn([&] {
        if (MoveDataFolderFiles(oldFolder, newFolder))
            SetDataFolder(newFolder);
    });
}

} // namespace

void RegisterOptionScreens(ScreenRegistry& registry)
{
    registry.AddCommand({.id = cmd::Options,
                         .text = u"옵션"_s,
                         .counterKey = u"mnu.option"_s,
                         .icon = u"preferences-system"_s,
                         .handler = [](ShellContext&) {
                             CDlgOption dlg(nullptr);
                             dlg.DoModal();
                         },
                         .toolbar = 110});
    registry.AddCommand({.id = cmd::OpenDataFolder,
                         .text = u"데이타 폴더 열기"_s,
                         .counterKey = u"mnu.opendbfolder"_s,
                         .handler = [](ShellContext&) { OpenDataFolderOrTell(SMDao::GetUserDbFolder(true)); },
                         .menu = MenuId::Extras,
                         .order = 30});
    registry.AddCommand({.id = cmd::ChangeDataFolder,
                         .text = u"데이타 폴더 변경하기"_s,
                         .counterKey = u"mnu.changedbfolder"_s,
                         .handler = ChangeDataFolder,
                         .menu = MenuId::Extras,
                         .order = 40});
    registry.Services().options.editHighlightColors = [](QWidget* owner) {
        CChangeColorDlg dlg(owner);
        return dlg.DoModal() == ::CDialog::IDOK;
    };
}

} // namespace sorami::screens
