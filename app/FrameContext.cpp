/*
 * Passes the screens' calls on to the main frame, which is looked up anew on each call rather than
 * kept; without a frame the queries answer false, None or null and the commands are dropped.
 */
#include "app/FrameContext.h"

#include "app/ChildView.h"
#include "app/MainFrame.h"

namespace sorami::app {

QWidget* CFrameContext::MainWindow() { return CMainFrame::Instance(); }

bool CFrameContext::ShowPanel(screens::PanelId panel)
{
    CMainFrame* f = CMainFrame::Instance();
    return f && f->ShowPanel(panel);
}

screens::PanelId CFrameContext::CurrentPanelId()
{
    CMainFrame* f = CMainFrame::Instance();
    return f ? f->view()->currentPanelId() : screens::PanelId::None;
}

screens::CPanel* CFrameContext::CurrentPanel()
{
    CMainFrame* f = CMainFrame::Instance();
    return f ? f->view()->currentPanel() : nullptr;
}

void CFrameContext::PostCommand(int id)
{
    // Queued, so the caller goes on before the command runs; OnCommand also counts its use.
    if (CMainFrame* f = CMainFrame::Instance())
        QMetaObject::invokeMethod(f, [f, id] { f->OnCommand(id); }, Qt::QueuedConnection);
}

void CFrameContext::RunCommand(int id)
{
    // Runs before returning; a command with a panel but no handler does nothing here.
    if (CMainFrame* f = CMainFrame::Instance())
        f->RunCommand(id);
}

void CFrameContext::SetTitleSuffix(const QString& suffix)
{
    if (CMainFrame* f = CMainFrame::Instance())
        f->UpdateTitle(suffix);
}

void CFrameContext::LogOutThenLogIn(const std::function<void()>& whileOut)
{
    if (CMainFrame* f = CMainFrame::Instance())
        f->LogOutThenLogIn(whileOut);
}

} // namespace sorami::app
