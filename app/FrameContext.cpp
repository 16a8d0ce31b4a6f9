#include "app/FrameContext.h"

#include "app/ChildView.h"
#include "app/MainFrame.h"

namespace sorami::app {

QWidget* CFrameContext::MainWindow() { return CMainFrame::Instance(); }

bool CFrameContext::ShowPanel(int index)
{
    CMainFrame* f = CMainFrame::Instance();
    return f && f->ShowPanel(index);
}

int CFrameContext::CurrentPanelIndex()
{
    CMainFrame* f = CMainFrame::Instance();
    return f ? f->view()->currentIndex() : -1;
}

screens::CPanel* CFrameContext::CurrentPanel()
{
    CMainFrame* f = CMainFrame::Instance();
    return f ? f->view()->currentPanel() : nullptr;
}

void CFrameContext::PostPanelRefresh()
{
    if (CMainFrame* f = CMainFrame::Instance())
        f->PostPanelRefresh();
}

void CFrameContext::RequestStatusRefresh()
{
    if (CMainFrame* f = CMainFrame::Instance())
        f->RequestStatusRefresh();
}

void CFrameContext::PostCommand(int id)
{
    if (CMainFrame* f = CMainFrame::Instance())
        QMetaObject::invokeMethod(f, [f, id] { f->OnCommand(id); }, Qt::QueuedConnection);
}

} // namespace sorami::app
