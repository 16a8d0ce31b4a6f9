/*
 * Keeps the windows painting during long work, in two ways. RunWithWait moves the work to a thread
 * and spins an event loop on the caller's thread until a queued call reports the end; BusyWait
 * stays on the window's thread and pumps events from Tick(). Both put up a CWaitDialog only after
 * a delay, with a cancel button just for the threaded kind.
 */
#include "controls/WaitDialog.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace sorami::ui {

CWaitDialog::CWaitDialog(const QString& text, std::atomic<bool>& cancel, QWidget* parent)
    : CWaitDialog(text, &cancel, parent)
{
}

CWaitDialog::CWaitDialog(const QString& text, QWidget* parent) : CWaitDialog(text, nullptr, parent) {}

CWaitDialog::CWaitDialog(const QString& text, std::atomic<bool>* cancel, QWidget* parent)
    : CDialog(parent), m_cancel(cancel)
{
    setObjectName(u"waitDialog"_s);
    setWindowTitle(u"소라미2"_s);
    setWindowModality(Qt::ApplicationModal);
    m_label = new QLabel(text, this);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    auto* busy = new QProgressBar(this);
    busy->setRange(0, 0); // moving, without a known end
    busy->setTextVisible(false);
    m_cancelButton = MakeButton(this, IDCANCEL, u"취소"_s);
    m_cancelButton->setVisible(m_cancel != nullptr);
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { OnCancel(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancelButton);
    auto* top = new QVBoxLayout(this);
    top->addWidget(m_label);
    top->addWidget(busy);
    top->addLayout(buttons);
    setMinimumWidth(320);
}

void CWaitDialog::OnCancel()
{
    // The box goes when the work has ended, not before.
    if (!m_cancel)
        return;
    *m_cancel = true;
    // One click is enough; the box stays up until the work notices the flag.
    m_cancelButton->setEnabled(false);
    m_label->setText(u"취소하는 중입니다..."_s);
}

bool RunWithWait(QWidget* owner, const QString& text, const std::function<void(const std::atomic<bool>& cancel)>& work,
                 int graceMs)
{
    std::atomic<bool> cancel{false};
    // A plain bool will do: the queued call below sets it on this thread, the same one that reads
    // it.
    bool finished = false;
    QEventLoop loop;
    QObject receiver; // lives on this thread: the work's end is told here
    // The worker uses these locals by reference, so the function must not return before the join.
    std::thread worker([&] {
        work(cancel);
        QMetaObject::invokeMethod(
            &receiver,
            [&] {
                finished = true;
                loop.quit();
            },
            Qt::QueuedConnection);
    });

    // A moment without the box: painting and timers go on, the user's input
    // waits.
    QTimer grace;
    grace.setSingleShot(true);
    QObject::connect(&grace, &QTimer::timeout, &loop, &QEventLoop::quit);
    grace.start(graceMs);
    // Ends on the timer or on the work's end, whichever comes first; finished tells which.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    grace.stop();

    if (!finished) {
        CWaitDialog box(text, cancel, owner);
        // A caller's wait cursor would say the box cannot be used.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        box.show();
        // Repeats because the loop may return before the work has reported its end.
        while (!finished)
            loop.exec();
        box.hide();
        QApplication::restoreOverrideCursor();
    }
    // The end is posted from inside the thread, which may still be running its last lines;
    // destroying a joinable std::thread would terminate the program.
    worker.join();
    // A cancel counts even if the work still ran to its end.
    return !cancel;
}

namespace {
int g_waitAfterMs = 400;
// While the wait window shows, the windows paint this often.
constexpr qint64 kPaintEveryMs = 40;
} // namespace

int WaitAfterMs() { return g_waitAfterMs; }
void SetWaitAfterMs(int ms) { g_waitAfterMs = ms; }

BusyWait::BusyWait(QWidget* owner, const QString& text) : m_owner(owner), m_text(text), m_next(WaitAfterMs())
{
    m_clock.start();
}

BusyWait::~BusyWait()
{
    if (m_box)
        m_box->hide();
}

void BusyWait::Tick()
{
    // m_next starts as the delay before the box and later holds the next paint time, so one test
    // serves both.
    if (m_clock.elapsed() < m_next)
        return;
    if (!m_box) {
        m_box = std::make_unique<CWaitDialog>(m_text, m_owner.data());
        m_box->show();
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Measured after painting, so slow painting does not eat the pause: done at 415 ms, the next
    // turn is at 455.
    m_next = m_clock.elapsed() + kPaintEveryMs;
}

// Qt stacks override cursors, so each one set needs its restore.
WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

} // namespace sorami::ui
