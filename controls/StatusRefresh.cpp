/*
 * Folds repeated refresh requests into one queued call: the first posts it, later ones just raise
 * the count until the handler runs.
 */
#include "controls/StatusRefresh.h"

#include "core/AppServices.h"

CStatusRefreshRequester::CStatusRefreshRequester(std::function<void()> recompute, QObject* parent)
    : QObject(parent), m_recompute(std::move(recompute))
{
}

CStatusRefreshRequester::~CStatusRefreshRequester()
{
    // The installed handler captures this, so it must not outlive the object.
    if (m_installed)
        sorami::SetStatusRefreshHandler(nullptr);
}

void CStatusRefreshRequester::RequestStatusRefresh()
{
    if (pendingStatusRefresh == 0) {
        ++pendingStatusRefresh;
        QMetaObject::invokeMethod(this, &CStatusRefreshRequester::OnStatusRefresh, Qt::QueuedConnection);
    } else {
        ++pendingStatusRefresh;
    }
}

void CStatusRefreshRequester::OnStatusRefresh()
{
    // Cleared before recomputing, so a request made meanwhile posts a new refresh.
    pendingStatusRefresh = 0;
    if (m_recompute)
        m_recompute();
}

void CStatusRefreshRequester::Install()
{
    m_installed = true;
    sorami::SetStatusRefreshHandler([this] { RequestStatusRefresh(); });
}

void RefreshStatusBar() { sorami::RequestStatusRefresh(); }
