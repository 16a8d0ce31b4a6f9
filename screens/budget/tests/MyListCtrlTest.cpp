/*
 * Drives a CMyListCtrl through real mouse clicks and key presses and checks when its in-place
 * editor opens, writes back or gives up an edit. The fixture builds a fresh ten-row grid for each
 * fixture test, with column 4 as the only editable one, and the tests read cells back as formatted
 * text. Further tests cover saving and restoring column widths through the settings store and the
 * shared snapshot check. Several checks run without pumping events first, so they also require the
 * write to be done when the call returns.
 */
#include "core/Settings.h"
#include "screens/budget/MyListCtrl.h"
#include "controls/tests/ControlsTestUtil.h"
#include "controls/tests/ListSnapshotChecks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace sorami::screens;

namespace {

// Both child widgets have window as their parent, so destroying the fixture frees them and the
// tests delete nothing.
struct BudgetFixture : ::testing::Test {
    QWidget window;
    CMyListCtrl* grid = nullptr;
    QLineEdit* other = nullptr;
    void SetUp() override
    {
        auto* lay = new QVBoxLayout(&window);
        grid = new CMyListCtrl(&window);
        other = new QLineEdit(&window);
        lay->addWidget(grid);
        lay->addWidget(other);
        window.resize(640, 260);
        const char* titles[] = {"항목", "3월", "4월", "5월", "예산", "결산"};
        for (int i = 0; i < 6; ++i)
            grid->InsertColumn(i, QString::fromUtf8(titles[i]), i == 0 ? LVCFMT_LEFT : LVCFMT_RIGHT, 95);
        const char* items[] = {"식비", "교통비", "주거비", "통신비", "의료비", "교육비", "경조사", "여가", "저축", "기타"};
        for (int r = 0; r < 10; ++r) {
            grid->InsertItem(r, QString::fromUtf8(items[r]));
            // Text depends on the row: row 1 gets "20,000" in column 4 and "2,500" in column 5.
            // The expectations below rely on these values.
            grid->SetItemText(r, 4, u"%1,000"_s.arg((r + 1) * 10));
            grid->SetItemText(r, 5, u"%1,500"_s.arg(r + 1));
        }
        grid->SetEditable(4, true);
        window.show();
        // A fatal failure in SetUp makes gtest skip the test body, so no clicks are sent to a
        // window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // The click goes to the viewport because that is the widget that receives an item view's mouse
    // events. The row must be scrolled into view for its centre to be hit.
    void Click(int row, int col) { QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->GetSubItemRect(row, col).center()); }
    QLineEdit* Ed() { return grid->Editor(); }
};

TEST_F(BudgetFixture, EnterWritesEscapeCancels)
{
    QSignalSpy written(grid, &CMyListCtrl::cellWritten);
    Click(1, 4);
    ASSERT_TRUE(grid->EditorVisible());
    EXPECT_EQ(Ed()->objectName(), u"1001"_s);
    EXPECT_EQ(Ed()->text(), u"20,000"_s);
    ctltest::SaveShot(&window, u"CMyListCtrl"_s);
    // Typing replaces the opened text instead of adding to it, and the write adds the thousands
    // comma: 55000 over "20,000" ends as "55,000".
    QTest::keyClicks(Ed(), u"55000"_s);
    QTest::keyClick(Ed(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(grid->GetItemText(1, 4), u"55,000"_s);
    EXPECT_FALSE(grid->EditorVisible());
    EXPECT_EQ(written.count(), 1);
    QTest::keyClick(grid, Qt::Key_Return); // a second Enter does nothing
    QApplication::processEvents();
    EXPECT_EQ(written.count(), 1);

    Click(2, 4);
    QTest::keyClicks(Ed(), u"1"_s);
    QTest::keyClick(Ed(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(grid->EditorVisible());
    // Row 2 still shows its starting value, and the signal count stays at 1 because a cancelled
    // edit is not reported as written.
    EXPECT_EQ(grid->GetItemText(2, 4), u"30,000"_s);
    EXPECT_EQ(written.count(), 1);

    // Columns that are not editable open nothing.
    Click(2, 5);
    EXPECT_FALSE(grid->EditorVisible());
}

TEST_F(BudgetFixture, MovingAwayWritesTheEdit)
{
    QSignalSpy written(grid, &CMyListCtrl::cellWritten);
    Click(0, 4);
    QTest::keyClicks(Ed(), u"7"_s);
    Click(3, 4); // another editable cell: the first is written, the editor moves
    QApplication::processEvents();
    EXPECT_EQ(grid->GetItemText(0, 4), u"7"_s);
    EXPECT_TRUE(grid->EditorVisible());
    EXPECT_EQ(grid->CurrentRow(), 3);
    EXPECT_GE(written.count(), 1);

    QTest::keyClicks(Ed(), u"8"_s);
    // Clicking a header takes no cell, so here the edit must be written and the editor closed,
    // unlike the click on another editable cell above.
    ctltest::ClickHeader(grid->horizontalHeader(), 2);
    EXPECT_EQ(grid->GetItemText(3, 4), u"8"_s);
    EXPECT_FALSE(grid->EditorVisible());

    Click(4, 4);
    QTest::keyClicks(Ed(), u"9"_s);
    // The list must overflow the small window for this step to work: setValue with an unchanged
    // value emits no signal, so a maximum of 0 would test nothing.
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    EXPECT_EQ(grid->GetItemText(4, 4), u"9"_s);
    // Back to the top, so that the next clicks land on visible rows.
    grid->verticalScrollBar()->setValue(0);

    Click(5, 4);
    QTest::keyClicks(Ed(), u"10"_s);
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(grid->GetItemText(5, 4), u"10"_s);

    Click(6, 4);
    QTest::keyClicks(Ed(), u"11"_s);
    grid->CommitPendingEdit();
    EXPECT_EQ(grid->GetItemText(6, 4), u"11"_s);
}

TEST_F(BudgetFixture, TabWalksEditableCellsAndSkipsReadOnlyRows)
{
    // With row 2 locked and only column 4 editable, Tab from row 1 must land on row 3, and Backtab
    // must jump back over the same row.
    grid->SetReadOnlyRow(2);
    Click(1, 4);
    QTest::keyClicks(Ed(), u"5"_s);
    QTest::keyClick(Ed(), Qt::Key_Tab);
    EXPECT_EQ(grid->GetItemText(1, 4), u"5"_s);
    EXPECT_EQ(grid->CurrentRow(), 3);
    EXPECT_EQ(grid->CurrentCol(), 4);
    EXPECT_TRUE(grid->EditorVisible());
    QTest::keyClick(Ed(), Qt::Key_Backtab);
    EXPECT_EQ(grid->CurrentRow(), 1);
    Click(2, 4); // a read-only row opens nothing
    EXPECT_FALSE(grid->EditorVisible());
    // Passing -1 lifts the lock, so the same cell opens again.
    grid->SetReadOnlyRow(-1);
    Click(2, 4);
    EXPECT_TRUE(grid->EditorVisible());
    // The last cell stays where it is.
    Click(9, 4);
    QTest::keyClick(Ed(), Qt::Key_Tab);
    EXPECT_EQ(grid->CurrentRow(), 9);
}

TEST_F(BudgetFixture, ColumnWidthsAtLeastTen)
{
    // The stored list is shorter than the six columns and its first width is below the minimum.
    // Column 0 is raised to 10, column 1 takes 120 and column 2 keeps the 95 it was inserted with.
    sorami::WriteIniString(u"Column"_s, u"buget"_s, u"5,120"_s);
    grid->PersistColumnWidths(true, u"buget"_s);
    EXPECT_EQ(grid->GetColumnWidth(0), 10);
    EXPECT_EQ(grid->GetColumnWidth(1), 120);
    EXPECT_EQ(grid->GetColumnWidth(2), 95);
    grid->SetColumnWidth(2, 77);
    // No name is given here: saving reuses the one from the load above, and writes the widths in
    // use, so the 5 comes back as 10.
    grid->PersistColumnWidths(false);
    EXPECT_EQ(sorami::GetIniString(u"Column"_s, u"buget"_s),
              u"10,120,77,95,95,95"_s);
    // A list that was never given a name must come through a save and a load with its width
    // unchanged.
    CMyListCtrl unnamed;
    unnamed.InsertColumn(0, "a", LVCFMT_LEFT, 50);
    unnamed.PersistColumnWidths(false);
    unnamed.PersistColumnWidths(true);
    EXPECT_EQ(unnamed.GetColumnWidth(0), 50);
}

} // namespace

// The budget grid hands print and export what the screen shows, as every
// list does.
TEST(MyListCtrlSnapshot, TakesColumnsInScreenOrderWithTheirRowsAndItemData)
{
    CMyListCtrl grid;
    ctltest::FillSnapshotList(grid);
    ctltest::ExpectSnapshotInScreenOrder(&grid);
}
