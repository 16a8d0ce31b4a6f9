/*
 * Turns a ledger change notice into a status bar refresh and, while a modal dialog is open, a
 * reload of the current panel. The refresh is requested from the frame on every notice; the reload
 * goes through the event loop, with one flag shared between the notice and the queued call to keep
 * a second from being queued.
 */
#include "app/DataChangeHooks.h"

#include "DB/DataChange.h"
#include "DB/DayInfoDao.h"
#include "DB/autocomp/ItemAutoComp.h"
#include "app/ChildView.h"
#include "app/MainFrame.h"

#include <QApplication>
#include <QObject>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace sorami::app {

namespace {

// Lives as a child of the frame: the subscription ends with it.
class DataChangeHooks : public QObject {
public:
    explicit DataChangeHooks(CMainFrame* frame)
        : QObject(frame), m_frame(frame), m_subscription([this](const DataChanges&) { OnChanges(); })
    {
        setObjectName(u"DataChangeHooks"_s);
    }

private:
    void OnChanges()
    {
        if (!m_frame)
            return;
        m_frame->RequestStatusRefresh();
        // The dialog is looked for when the notice arrives, as it may be closed by the time the
        // queued reload runs.
        if (!QApplication::activeModalWidget() || m_panelReloadPending)
            return;
        // A panel that follows the notices itself has its changes already.
        if (m_frame->view() && m_frame->view()->currentPanel()
            && m_frame->view()->currentPanel()->FollowsDataChanges())
            return;
        m_panelReloadPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the reload, so that a change announced during it can queue
                // another.
                m_panelReloadPending = false;
                if (m_frame && m_frame->view())
                    m_frame->view()->RefreshCurrentPanel();
            },
            Qt::QueuedConnection);
    }

    QPointer<CMainFrame> m_frame;
    DataChangeSubscription m_subscription;
    bool m_panelReloadPending = false;
};

} // namespace

void ConnectDataChangeHooks(CMainFrame* frame)
{
    FollowDataChangesInItemAutoComp();
    DayInfoDao::FollowDataChangesInUserDayInfo();
    new DataChangeHooks(frame);
}

} // namespace sorami::app
