#pragma once
// The status-bar refresh request. Code that changes the period sums or the
// balances asks for a refresh; the main frame recomputes once when its event
// loop gets to the request, however many requests came before it.
//
// The main frame owns one CStatusRefreshRequester (given the function that
// recomputes its status bar), calls Install() once it exists, and forwards
// its own RequestStatusRefresh() to it. Lower layers call
// sorami::RequestStatusRefresh() (core/AppServices.h) or RefreshStatusBar();
// before Install() those requests change nothing.

#include <QObject>
#include <functional>

class CStatusRefreshRequester : public QObject {
    Q_OBJECT
public:
    explicit CStatusRefreshRequester(std::function<void()> recompute, QObject* parent = nullptr);
    ~CStatusRefreshRequester() override;

    // Posts the refresh once until it is handled; later requests only count.
    void RequestStatusRefresh();
    // The posted message (WM_USER+1): clears the count, then recomputes.
    void OnStatusRefresh();
    int Pending() const { return pendingStatusRefresh; }

    // Makes this the target of sorami::RequestStatusRefresh(); removed again
    // when the object goes away.
    void Install();

private:
    int pendingStatusRefresh = 0;
    std::function<void()> m_recompute;
    bool m_installed = false;
};

// Asks the main frame for a status refresh (nothing happens before it exists).
void RefreshStatusBar();
