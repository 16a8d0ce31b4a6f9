// The feedback feature's door: the page of the feedback panel, the
// toolbar's board button (it opens the board in the browser and is checked
// while the page shows; the page shows when the program starts on it) and
// the online help.

#include "screens/CommandIds.h"
#include "screens/Panel.h"
#include "screens/ScreenRegistry.h"
#include "screens/ShellContext.h"
#include "screens/feedback/DlgFeedback.h"

#include "core/AppServices.h"
#include "qpx/Config.h"

#include <QGuiApplication>

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

namespace {

// A page of the product's web server in the browser; without a server
// address the user is told so.
void OpenServerPage(ShellContext& shell, const QString& path)
{
    const QString url = qpx::ServerUrl(path);
    if (url.isEmpty()) {
        ShowMessageBox(u"웹 서버 주소가 설정되어 있지 않습니다."_s, u"소라미2"_s, MB_OK | MB_ICONINFORMATION);
        return;
    }
    shell.OpenUrl(QUrl(url));
}

void ShowHelpPage(ShellContext& shell)
{
    // With Ctrl held: the SQL console, without counting a use of it.
    if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) {
        shell.RunCommand(cmd::SqlTest);
        return;
    }
    OpenServerPage(shell, u"sorami/help/index.htm"_s);
}

} // namespace

void RegisterFeedbackScreens(ScreenRegistry& registry)
{
    registry.AddCommand({.id = cmd::Help, .text = u"소라미 온라인 도움말"_s, .counterKey = u"mnu.help"_s,
                         .handler = ShowHelpPage, .menu = MenuId::Help, .order = 30});
    registry.AddCommand({.id = cmd::Feedback, .text = u"피드백"_s, .counterKey = u"mnu.feedback"_s,
                         .icon = u"mail-message-new"_s, .panel = PanelId::Feedback,
                         .handler = [](ShellContext& shell) { OpenServerPage(shell, u"sm2/board/?id=12"_s); },
                         .toolbar = 120});
    registry.AddPanel(PanelId::Feedback, [] { return std::make_unique<CDlgPanel<CDlgFeedback>>(); });
}

} // namespace sorami::screens
