/*
 * Checks the replaceable clock and message box: a pinned clock rules Today() until its scope ends,
 * and a scripted box answers ShowMessageBox and keeps a record of what was shown.
 */
#include "core/AppServices.h"
#include "testsupport/ScriptedMessageBox.h"
#include "testsupport/TestEnv.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace sorami;

TEST(AppServices, PinnedClockDrivesToday)
{
    {
        test::PinnedClock clock(QDate(2024, 2, 29));
        EXPECT_EQ(Today(), QDate(2024, 2, 29));
    }
    EXPECT_EQ(Today(), QDate::currentDate());
}

TEST(AppServices, ScriptedBoxesAnswerInOrderThenByKind)
{
    test::ScriptedMessageBox boxes;
    // One answer is queued: the first Yes/No box uses it, and the next two boxes get their kind's
    // default, IDYES and IDOK.
    boxes.answer(IDNO);
    EXPECT_EQ(ShowMessageBox("a", "c", MB_YESNO), IDNO);
    EXPECT_EQ(ShowMessageBox("b", "c", MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(ShowMessageBox("c", "c", MB_OK), IDOK);
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.shown()[0].text, "a");
}

TEST(AppServices, TestsRunInPrivateHome)
{
    const QString home = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    EXPECT_TRUE(home.startsWith(test::TestHome())) << home.toStdString();
    EXPECT_TRUE(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).startsWith(test::TestHome()));
}
