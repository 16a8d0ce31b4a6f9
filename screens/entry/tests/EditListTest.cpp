/*
 * Drives the in-place cell editing of CEditList with real key, mouse, focus and scroll events,
 * then reads the cells back as text. The fixture builds a visible three-row grid whose choices and
 * category lookup hold fixed data, so each expected cell can be traced to a table in SetUp. The
 * grid calls back into a recording Owner, which lets a test check both what was written and what
 * was asked of the screen. An ended edit may finish through queued steps and a timer, so tests let
 * events run, or call WaitTimer, before they look at the next editor.
 */
#include "screens/entry/EditList.h"
#include "controls/tests/ControlsTestUtil.h"
#include "core/Settings.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace sorami::screens;

namespace {

// Records each callback as a short text with the row number appended, so "low0" means that the low
// category choices were requested for row 0. The list pointer must be set before an edit can reach
// AddRow, which uses it.
struct Owner : IEditListOwner {
    CEditList* list = nullptr;
    QStringList calls;
    void LoadLowItemChoices(int row) override { calls << u"low%1"_s.arg(row); }
    void LoadAccountChoices() override { calls << u"accounts"_s; }
    void UpdateTotal() override { calls << u"total"_s; }
    void AddRow() override
    {
        calls << u"add"_s;
        // Inserting at the current count puts the new row last: with three rows it becomes row 3,
        // where the Tab tests expect the next editor.
        list->InsertItem(list->GetItemCount(), QString());
    }
    void EditDate(int row) override { calls << u"date%1"_s.arg(row); }
};

// The list and the line edit are raw pointers because the window owns them as their Qt parent.
// Tests must not delete them.
struct EditListFixture : ::testing::Test {
    QWidget window;
    QLineEdit* other = nullptr;
    CEditList* list = nullptr;
    Owner owner;

    void SetUp() override
    {
        auto* lay = new QVBoxLayout(&window);
        list = new CEditList(&window);
        other = new QLineEdit(&window);
        lay->addWidget(list);
        lay->addWidget(other);
        window.resize(900, 300);
        owner.list = list;
        list->SetOwner(&owner);
        // The kind decides which editor a cell gets: 1 gives a combo box, 2 the auto-completing
        // memo edit, 3 the amount edit. Column 3 has kind 0 and still opens a plain line edit,
        // while column 10, also 0, is handed to the owner.
        list->SetColumnKindCallback([](int c) {
            if (c == 0 || c == 2 || c == 4 || c == 6)
                return 1;
            return c == 8 ? 2 : c == 9 ? 3 : 0;
        });
        // Each untitled column of width 0 holds the key of the choice shown to its left. Picking
        // 교통비 in column 0, for example, writes "2" into column 1.
        const char* titles[] = {"대분류", "", "소분류", "", "결제계정", "", "속성", "", "메모", "금액", "날짜"};
        const int widths[] = {90, 0, 90, 0, 160, 0, 80, 0, 150, 90, 90};
        for (int i = 0; i < 11; ++i)
            list->InsertColumn(i, QString::fromUtf8(titles[i]), i == 9 ? LVCFMT_RIGHT : LVCFMT_LEFT, widths[i]);
        // Texts and keys are parallel lists and must stay in the same order. Choice list n serves
        // column 2n, so list 2 fills the account in column 4 and its key in column 5.
        list->m_choiceTexts[0] = {u"식비"_s, u"교통비"_s};
        list->m_choiceData[0] = {1, 2};
        list->m_choiceTexts[1] = {u"외식"_s, u"점심"_s};
        list->m_choiceData[1] = {21, 22};
        list->m_choiceTexts[2] = {u"현금 (일반, 0)"_s, u"신한카드 (신용카드, 100,000)"_s};
        list->m_choiceData[2] = {4, 5};
        list->m_choiceTexts[3] = {u"단순 지출"_s, u"고정 지출"_s};
        list->m_choiceData[3] = {2, 7};
        // Key 21 carries -1 for both account and property, key 22 carries account 5 and property
        // 7. The two cover a category without defaults and one with them; any other key is
        // reported as unknown.
        list->SetCategoryLookup([](int key, EditListCategory& c) {
            if (key == 21) {
                c = {1, u"식비"_s, u"외식"_s, -1, -1, {}, {}, 0};
                return true;
            }
            if (key == 22) {
                c = {1, u"식비"_s, u"점심"_s, 5, 7, u"신한카드"_s,
                     u"신용카드"_s, 100000};
                return true;
            }
            return false;
        });
        // Row 2 is the last row at the start of every test, which is what makes Tab from its
        // amount cell append a row.
        for (int r = 0; r < 3; ++r)
            list->InsertItem(r, QString());
        window.show();
        // Focus changes, clicks and cell geometry need a window that is really on screen. A
        // failure here skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Both helpers ask the list again on every call, since the editor changes from cell to cell.
    // They return null when nothing is open or when the open editor is of the other type.
    QLineEdit* Edit() { return qobject_cast<QLineEdit*>(list->CurrentEditor()); }
    QComboBox* Combo() { return qobject_cast<QComboBox*>(list->CurrentEditor()); }
    // Lets the list take the steps an ended edit queued (each may queue
    // one more), then waits for its 50 ms timer to fire, however late a
    // loaded machine runs it.
    void WaitTimer()
    {
        for (int generation = 0; generation < 3; ++generation)
            QApplication::processEvents();
        // Polls instead of sleeping a fixed time; the 10 seconds are only an upper limit.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !list->IsEditPending(); }, 10000));
        QApplication::processEvents();
    }
};

TEST_F(EditListFixture, EscapeCancelsEverythingElseCommits)
{
    list->SetItemText(0, 8, u"old"_s);
    list->EditCell(0, 8);
    ASSERT_NE(Edit(), nullptr);
    EXPECT_EQ(Edit()->objectName(), u"4660"_s);
    QTest::keyClicks(Edit(), u"new"_s);
    QTest::keyClick(Edit(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(list->GetItemText(0, 8), u"old"_s);
    WaitTimer();
    EXPECT_EQ(list->CurrentEditor(), nullptr);

    // Focus moving elsewhere writes the text.
    list->EditCell(1, 8);
    QTest::keyClicks(Edit(), u"lunch"_s);
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(list->GetItemText(1, 8), u"lunch"_s);

    // A scroll writes the text.
    for (int r = 0; r < 40; ++r)
        list->InsertItem(list->GetItemCount(), QString());
    // With 43 rows the 300 pixel window has something to scroll, so setting the bar to 5 really
    // moves it.
    list->EditCell(2, 8);
    QTest::keyClicks(Edit(), u"bus"_s);
    list->verticalScrollBar()->setValue(5);
    QApplication::processEvents();
    EXPECT_EQ(list->GetItemText(2, 8), u"bus"_s);
    EXPECT_EQ(list->CurrentEditor(), nullptr);
    list->verticalScrollBar()->setValue(0);

    // A header click writes the text.
    list->EditCell(0, 8);
    QTest::keyClicks(Edit(), u"x"_s);
    ctltest::ClickHeader(list->horizontalHeader(), 8);
    QApplication::processEvents();
    EXPECT_EQ(list->GetItemText(0, 8), u"x"_s);

    // A screen saving first writes the pending edit.
    list->EditCell(1, 9);
    QTest::keyClicks(Edit(), u"2500"_s);
    list->CommitPendingEdit();
    // Read without running events first: CommitPendingEdit must have written the cell by the time
    // it returns, grouped as 2,500.
    EXPECT_EQ(list->GetItemText(1, 9), u"2,500"_s);
    EXPECT_TRUE(owner.calls.contains(u"total"_s));
}

TEST_F(EditListFixture, TabWalksMemoAmountAndAppendsRows)
{
    list->EditCell(2, 8);
    ctltest::TypeText(Edit(), u"커피"_s);
    QTest::keyClick(Edit(), Qt::Key_Tab);
    WaitTimer();
    ASSERT_NE(Edit(), nullptr);
    EXPECT_EQ(list->GetItemText(2, 8), u"커피"_s);
    EXPECT_EQ(list->m_nPendingCol, 9);
    EXPECT_EQ(list->CurrentEditor()->geometry().left(), list->GetSubItemRect(2, 9).left());
    QTest::keyClicks(Edit(), u"4500"_s);
    // The grouping is applied while typing, before the edit ends.
    EXPECT_EQ(Edit()->text(), u"4,500"_s);
    QTest::keyClick(Edit(), Qt::Key_Tab); // last row: a new row, its memo
    WaitTimer();
    EXPECT_EQ(list->GetItemText(2, 9), u"4,500"_s);
    EXPECT_TRUE(owner.calls.contains(u"add"_s));
    EXPECT_EQ(list->GetItemCount(), 4);
    EXPECT_EQ(list->m_nPendingRow, 3);
    EXPECT_EQ(list->m_nPendingCol, 8);
    ASSERT_NE(Edit(), nullptr);
    ctltest::SaveShot(&window, u"CEditList"_s);

    // Tab elsewhere only ends the edit.
    list->EditCell(0, 3);
    QTest::keyClicks(Edit(), u"9"_s);
    QTest::keyClick(Edit(), Qt::Key_Tab);
    WaitTimer();
    EXPECT_EQ(list->CurrentEditor(), nullptr);
    EXPECT_EQ(list->GetItemText(0, 3), u"9"_s);

    // The date column asks the owner.
    EXPECT_EQ(list->EditCell(1, 10), nullptr);
    QApplication::processEvents();
    // EditCell returns null for the date column, as the owner does the editing; its call is looked
    // for only after events have run.
    EXPECT_TRUE(owner.calls.contains(u"date1"_s));
}

TEST_F(EditListFixture, AmountFirstWhenTheOptionSaysSo)
{
    // With this setting at 1, Tab from the last amount opens the amount of the new row (row 3,
    // column 9) and not its memo in column 8.
    sorami::bTransMoneyFocus.Set(1);
    list->EditCell(2, 9);
    QTest::keyClicks(Edit(), u"12"_s);
    QTest::keyClick(Edit(), Qt::Key_Tab);
    WaitTimer();
    EXPECT_EQ(list->GetItemCount(), 4);
    EXPECT_EQ(list->m_nPendingRow, 3);
    EXPECT_EQ(list->m_nPendingCol, 9);
    ASSERT_NE(qobject_cast<CDbEditItem*>(Edit()), nullptr);
    // After the account, the amount is next when it is empty.
    list->CommitPendingEdit();
    list->EditCell(0, 4);
    Combo()->setCurrentIndex(0);
    // Return makes the selected entry the choice: index 0 of the account list has key 4, which
    // lands in column 5.
    QTest::keyClick(Combo(), Qt::Key_Return);
    WaitTimer();
    EXPECT_EQ(list->GetItemText(0, 5), u"4"_s);
    EXPECT_EQ(list->m_nPendingCol, 9);
    sorami::bTransMoneyFocus.Set(0);
}

TEST_F(EditListFixture, ChoicesFillDependentCells)
{
    // Filled beforehand to show that a new high category clears the low category and its key.
    list->SetItemText(0, 2, u"외식"_s);
    list->SetItemText(0, 3, u"21"_s);
    list->EditCell(0, 0);
    QComboBox* combo = Combo();
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->view()->isVisible());
    EXPECT_GE(combo->view()->width(), QFontMetrics(combo->font()).horizontalAdvance(u"교통비"_s));
    QTest::keyClick(combo->view(), Qt::Key_Down);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(list->GetItemText(0, 0), u"교통비"_s);
    EXPECT_EQ(list->GetItemText(0, 1), u"2"_s);
    EXPECT_EQ(list->GetItemText(0, 2), QString());
    EXPECT_EQ(list->GetItemText(0, 3), QString());
    // The owner only records this request, so the low choices stay 외식 and 점심 for the next step.
    EXPECT_TRUE(owner.calls.contains(u"low0"_s));
    WaitTimer();
    ASSERT_NE(Combo(), nullptr); // the low category opens next
    EXPECT_EQ(list->m_nPendingCol, 2);

    // Low category whose property is -1: "단순 지출"; account still empty: account next.
    combo = Combo();
    EXPECT_EQ(combo->currentIndex(), 0);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(list->GetItemText(0, 2), u"외식"_s);
    EXPECT_EQ(list->GetItemText(0, 3), u"21"_s);
    // Key 21 has property -1, which falls back to key 2, 단순 지출. Its account is -1 too, so columns
    // 4 and 5 stay empty and the account editor opens next.
    EXPECT_EQ(list->GetItemText(0, 6), u"단순 지출"_s);
    EXPECT_EQ(list->GetItemText(0, 7), u"2"_s);
    WaitTimer();
    EXPECT_EQ(list->m_nPendingCol, 4);
    ASSERT_NE(Combo(), nullptr);
    // Escape in the drop-down keeps the cell.
    QTest::keyClick(Combo()->view(), Qt::Key_Escape);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(list->GetItemText(0, 4), QString());

    // With the account cells filled, choosing a low category opens no account editor.
    list->SetItemText(1, 4, u"현금 (일반, 0)"_s);
    list->SetItemText(1, 5, u"4"_s);
    list->EditCell(1, 2);
    Combo()->setCurrentIndex(1);
    QTest::keyClick(Combo(), Qt::Key_Return); // Enter on the combo itself
    QApplication::processEvents();
    QApplication::processEvents();
    // Index 1 is key 22, whose property 7 is 고정 지출.
    EXPECT_EQ(list->GetItemText(1, 6), u"고정 지출"_s);
    WaitTimer();
    EXPECT_EQ(list->CurrentEditor(), nullptr);

    // The 3 picks the choice list behind column 6, not column 3. Key 99 is not in that list and is
    // refused; key 7 is, and its text appears in column 6.
    EXPECT_FALSE(list->SetCellData(2, 3, 99));
    EXPECT_TRUE(list->SetCellData(2, 3, 7));
    EXPECT_EQ(list->GetItemText(2, 6), u"고정 지출"_s);
}

TEST_F(EditListFixture, ClicksAmountTextAndGrowth)
{
    // The check box strip of column 0 opens nothing.
    const QRect cell = list->GetSubItemRect(1, 0);
    // Eight pixels from the left edge lies inside the check box strip.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 8, cell.center().y()));
    QApplication::processEvents();
    EXPECT_EQ(list->CurrentEditor(), nullptr);
    // A click on the amount cell opens the amount editor, grouped.
    list->SetItemText(1, 9, u"1000"_s);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->GetSubItemRect(1, 9).center());
    ASSERT_NE(Edit(), nullptr);
    EXPECT_EQ(Edit()->text(), u"1,000"_s);
    EXPECT_NE(qobject_cast<CDbEditItem*>(Edit()), nullptr);
    // The memo editor grows with its text but not past the list's edge.
    list->EditCell(1, 8);
    const int before = Edit()->width();
    // 200 wide characters need far more room than the viewport has, so the growth must hit its
    // limit; the committed text is still complete.
    ctltest::TypeText(Edit(), QString(200, u'가'));
    EXPECT_GT(Edit()->width(), before);
    EXPECT_LE(Edit()->geometry().right(), list->viewport()->width());
    QTest::keyClick(Edit(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(list->GetItemText(1, 8), QString(200, u'가'));
}

// The auto-completing memo cell reports its key releases (as an expense) to
// the handler of its own grid only; without a handler, and in the other
// kinds of cell, nothing is reported; switched off, it reports nothing.
TEST_F(EditListFixture, TheAutoCellReportsKeysToItsOwnGridsHandler)
{
    // A second grid with its own handler would reveal key reports that reach the wrong grid. Being
    // a local, it is destroyed before the window and leaves the window's child list by itself.
    CEditList second(&window);
    QStringList reported, secondReported;
    list->EditCell(1, 8);
    QTest::keyClicks(Edit(), u"a"_s); // no handler yet
    list->SetAutoCompleteKeyHandler([&](QLineEdit* edit, int type, QKeyEvent* e) {
        EXPECT_EQ(edit, Edit());
        reported << u"%1:%2"_s.arg(type).arg(e->text());
    });
    second.SetAutoCompleteKeyHandler([&](QLineEdit*, int, QKeyEvent*) { secondReported << QString(); });
    QTest::keyClicks(Edit(), u"bc"_s);
    // The "a" typed before the handler was set is missing, and each later key is reported once,
    // with type 1.
    EXPECT_EQ(reported, (QStringList{u"1:b"_s, u"1:c"_s}));
    qobject_cast<CAutoEditItem*>(Edit())->SetAutoComplete(false);
    QTest::keyClicks(Edit(), u"d"_s);
    list->EditCell(1, 9); // the amount cell
    QTest::keyClicks(Edit(), u"5"_s);
    EXPECT_EQ(reported.size(), 2);
    EXPECT_TRUE(secondReported.isEmpty());
}

TEST_F(EditListFixture, AutoCompletePickFillsTheRow)
{
    list->SetItemText(0, 5, u"5"_s);
    // Row 0 now spends 30,000 from account 5. The lookup gives that account 100,000, so picking
    // key 22 in row 1 shows 100,000 - 30,000 = 70,000.
    list->SetTypedAmount(0, 9, u"30,000"_s); // as typed into the amount cell
    list->EditCell(1, 8);
    ASSERT_NE(qobject_cast<CAutoEditItem*>(Edit()), nullptr);
    // Called by name, so the method must stay known to Qt's meta-object system with an int
    // argument. List and test share a thread, so the row is filled before the next line.
    QMetaObject::invokeMethod(list, "OnAutoCompletePick", Q_ARG(int, 22));
    EXPECT_EQ(list->GetItemText(1, 0), u"식비"_s);
    EXPECT_EQ(list->GetItemText(1, 1), u"1"_s);
    EXPECT_EQ(list->GetItemText(1, 2), u"점심"_s);
    EXPECT_EQ(list->GetItemText(1, 3), u"22"_s);
    EXPECT_EQ(list->GetItemText(1, 4), u"신한카드 (신용카드, 70,000)"_s);
    EXPECT_EQ(list->GetItemText(1, 5), u"5"_s);
    EXPECT_EQ(list->GetItemText(1, 6), u"고정 지출"_s);
    list->OnAutoCompletePick(999); // unknown: nothing changes
    EXPECT_EQ(list->GetItemText(1, 2), u"점심"_s);
    // Delete removes the focused row.
    list->CommitPendingEdit();
    list->SelectRow(0, true);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(list->GetItemCount(), 2);
}

} // namespace
