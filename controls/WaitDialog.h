#pragma once
// Work the window must not wait on (a request to a server that may be slow)
// runs on a thread of its own while the window goes on painting. If it has
// not finished after a moment, a small modal box says what is going on and
// offers "취소"; cancelling sets the flag the work watches and the box stays
// until the work has ended. User input meanwhile reaches only that box.
//
//     bool fetched = false;
//     const bool finished = RunWithWait(owner, u"내역을 가져오는 중입니다..."_s,
//         [&](const std::atomic<bool>& cancel) { fetched = Fetch(&cancel); });
//     if (!finished)
//         return;   // the user cancelled; Fetch has returned
//
// The work must not touch widgets; it ends soon after the flag is set.

#include "controls/Dialog.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QLabel;

namespace sorami::ui {

// The box shown while the work runs (object name "waitDialog"; its cancel
// button has the control id 2). Without a cancel flag it has no button and
// cannot be closed: it goes when the work has ended.
class CWaitDialog : public CDialog {
    Q_OBJECT
public:
    CWaitDialog(const QString& text, std::atomic<bool>& cancel, QWidget* parent = nullptr);
    explicit CWaitDialog(const QString& text, QWidget* parent = nullptr);

    QPushButton* CancelButton() const { return m_cancelButton; }

protected:
    void OnOK() override {}
    void OnCancel() override; // Escape, the close box and the button: ask the work to stop

private:
    CWaitDialog(const QString& text, std::atomic<bool>* cancel, QWidget* parent);
    std::atomic<bool>* m_cancel;
    QLabel* m_label;
    QPushButton* m_cancelButton;
};

// How long work runs before its wait window shows: 400 ms, so that the user
// sees the program at work within half a second. Tests may set it (0: at
// the first chance).
int WaitAfterMs();
void SetWaitAfterMs(int ms);

// Work that must stay on the window's thread (it reads the open ledger and
// fills a list as it reads) and may take long on a large ledger. The work
// calls Tick() between its steps; once it has run for WaitAfterMs(), a wait
// window with the text shows, and from then on Tick() lets the windows
// paint every few hundredths of a second (user input waits until the work
// has ended). The window goes with the object.
//
//     BusyWait busy(this, u"계좌 내역을 읽는 중입니다..."_s);
//     for (...) { ...one row...; busy.Tick(); }
class BusyWait {
public:
    BusyWait(QWidget* owner, const QString& text);
    ~BusyWait();
    BusyWait(const BusyWait&) = delete;
    BusyWait& operator=(const BusyWait&) = delete;

    void Tick();
    bool Shown() const { return m_box != nullptr; }

private:
    QPointer<QWidget> m_owner;
    QString m_text;
    QElapsedTimer m_clock;
    qint64 m_next = 0;
    std::unique_ptr<CWaitDialog> m_box;
};

// Runs work(cancel) on a thread of its own and returns when it has ended:
// true when it ran to its end, false when the user cancelled. The box comes
// up only when the work takes longer than graceMs.
bool RunWithWait(QWidget* owner, const QString& text, const std::function<void(const std::atomic<bool>& cancel)>& work,
                 int graceMs = 300);

// The wait cursor for the length of a scope.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace sorami::ui
