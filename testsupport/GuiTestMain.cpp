#include "testsupport/TestEnv.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Under a window manager started beside the tests (scripts/
// with-window-manager.sh), the tests begin once it frames windows: a probe
// window is shown until it has a frame (shown again, should the manager
// have come after it).
bool WaitForWindowManager()
{
    QWidget probe;
    probe.resize(120, 80);
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        probe.show();
        if (QTest::qWaitFor([&] { return probe.frameGeometry() != probe.geometry(); }, 2000))
            return true;
        probe.hide();
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    sorami::test::InitTestHome();
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIntValue("SORAMI_TEST_WINDOW_MANAGER") == 1 && !WaitForWindowManager()) {
        fprintf(stderr, "No window manager framed a window.\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
