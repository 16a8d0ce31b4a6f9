// The update feature's door: the download dialog that the start-up and the
// update command open when the server offers a newer version.

#include "screens/ScreenRegistry.h"
#include "screens/ShellContext.h"
#include "screens/update/DlgUpdate.h"

namespace sorami::screens {

void RegisterUpdateScreens(ScreenRegistry& registry)
{
    registry.update = [](const QString& versionText, const QString& infoUrl, const QString& setupUrl) {
        CDlgUpdate dlg(versionText, Shell().MainWindow());
        dlg.infoUrl = infoUrl;
        dlg.setupUrl = setupUrl;
        return dlg.DoModal() == CDialog::IDOK;
    };
}

} // namespace sorami::screens
