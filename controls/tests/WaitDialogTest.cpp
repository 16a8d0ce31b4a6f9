// Work that runs off the window's thread: the window's timers and painting go
// on meanwhile, the wait box comes up only for work that takes a while, its
// cancel (a real mouse click, Escape, the close box) reaches the work, and
// the call returns only once the work has ended.

#include "controls/WaitDialog.h"
#include "controls/tests/ControlsTestUtil.h"
#include "testsupport/ModalWatch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <thread>

using namespace Qt::Literals::StringLiterals;

using sorami::ui::CWaitDialog;
using sorami::ui::RunWithWait;

namespace {

// Work that runs until it is cancelled (or until release is set).
struct UntilCancelled {
    std::atomic<bool> release{false};
    std::atomic<bool> sawCancel{false};
    std::atomic<bool> ended{false};
    void operator()(const std::atomic<bool>& cancel)
    {
        while (!cancel && !release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        sawCancel = cancel.load();
        ended = true;
    }
};

} // namespace

TEST(WaitDialog, EachWayOfCancellingReachesTheWorkAndTheCallWaitsForIt)
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    // The window's own timer keeps running while the work runs.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);

    enum How { Button, Escape, CloseBox };
    for (How how : {Button, Escape, CloseBox}) {
        SCOPED_TRACE(int(how));
        UntilCancelled work;
        int ticksWhenShown = -1;
        QString shownText;
        bool shot = false;
        sorami::test::OnNextModal([&](QWidget* w) {
            auto* box = qobject_cast<CWaitDialog*>(w);
            ASSERT_NE(box, nullptr) << w->objectName().toStdString();
            EXPECT_EQ(box->objectName(), u"waitDialog"_s);
            ticksWhenShown = ticks;
            shownText = box->findChild<QLabel*>()->text();
            if (!shot) {
                ctltest::SaveShot(box, u"WaitDialog"_s);
                shot = true;
            }
            EXPECT_FALSE(work.ended);
            if (how == Button)
                QTest::mouseClick(box->CancelButton(), Qt::LeftButton);
            else if (how == Escape)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->close();
        });
        const bool finished = RunWithWait(&window, u"휴대폰에서 저장한 내역을 가져오는 중입니다..."_s,
                                          std::ref(work));
        EXPECT_FALSE(finished);
        EXPECT_TRUE(work.ended);    // returned only after the work ended
        EXPECT_TRUE(work.sawCancel);
        EXPECT_GT(ticksWhenShown, 0);
        EXPECT_EQ(shownText, u"휴대폰에서 저장한 내역을 가져오는 중입니다..."_s);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST(WaitDialog, QuickWorkShowsNoBoxAndLongWorkThatEndsClosesItsBox)
{
    // Quick: no box ever comes up.
    bool boxSeen = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (qobject_cast<CWaitDialog*>(QApplication::activeModalWidget()))
            boxSeen = true;
    });
    watch.start(5);
    int value = 0;
    EXPECT_TRUE(RunWithWait(nullptr, u"..."_s, [&](const std::atomic<bool>&) { value = 42; }));
    EXPECT_EQ(value, 42);
    EXPECT_FALSE(boxSeen);

    // Long: the box comes, and goes by itself when the work ends.
    UntilCancelled work;
    sorami::test::OnNextModal([&](QWidget* w) {
        boxSeen = qobject_cast<CWaitDialog*>(w) != nullptr;
        work.release = true;
    });
    EXPECT_TRUE(RunWithWait(nullptr, u"..."_s, std::ref(work)));
    EXPECT_TRUE(boxSeen);
    EXPECT_FALSE(work.sawCancel);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

namespace {

// The time before a wait window shows, set for one test.
struct WaitAfter {
    explicit WaitAfter(int ms) { sorami::ui::SetWaitAfterMs(ms); }
    ~WaitAfter() { sorami::ui::SetWaitAfterMs(kDefault); }
    static constexpr int kDefault = 400;
};

} // namespace

// Work on the window's own thread: until its time has passed no window
// shows; then the wait window shows in the given words, without a cancel
// button, and each later step lets the windows paint (a timer of the window
// goes on firing); it goes when the work ends.
TEST(WaitDialog, BusyWorkOnTheWindowsThreadShowsItsWindowOnceItsTimeHasPassed)
{
    EXPECT_EQ(sorami::ui::WaitAfterMs(), WaitAfter::kDefault);
    QWidget window;
    window.resize(600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    {
        WaitAfter never(60 * 60 * 1000);
        sorami::ui::BusyWait busy(&window, u"..."_s);
        for (int i = 0; i < 100; ++i)
            busy.Tick();
        EXPECT_FALSE(busy.Shown());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }

    WaitAfter now(0);
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(1);
    {
        sorami::ui::BusyWait busy(&window, u"계좌의 거래 내역을 읽는 중입니다..."_s);
        busy.Tick();
        ASSERT_TRUE(busy.Shown());
        auto* box = qobject_cast<CWaitDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->findChild<QLabel*>()->text(), u"계좌의 거래 내역을 읽는 중입니다..."_s);
        EXPECT_FALSE(box->CancelButton()->isVisible());
        // Escape and the close box do not take it away from the work.
        QTest::keyClick(box, Qt::Key_Escape);
        box->close();
        busy.Tick();
        EXPECT_TRUE(box->isVisible());
        // Steps that go on for a while let the window's timer fire.
        const int before = ticks;
        QElapsedTimer clock;
        clock.start();
        while (ticks == before && clock.elapsed() < 5000)
            busy.Tick();
        EXPECT_GT(ticks, before);
        QTest::qWait(0);
        ctltest::SaveShot(box, u"BusyWait"_s);
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
