// What the transaction list does to transactions: adding with write-again
// and a fee, modifying, deleting one or the ticked ones, "▼", the quick
// category menu, the row menu with its copy, conversion and colours; the
// batches judged with a sqlite3 trigger that refuses one row.

#include "screens/translist/tests/TransListFixture.h"
#include "screens/translist/tests/TransListTotalsShown.h"

#include "screens/Services.h"
#include "screens/categories/DlgItemEmb.h"
#include "screens/categories/DlgItemModal.h"

#include "DB/AccountDao.h"
#include "controls/Appearance.h"
#include "controls/ListHelpers.h"
#include "controls/UiServices.h"
#include "core/Settings.h"
#include "testsupport/ListClicks.h"
#include "testsupport/ModalWatch.h"

#include <QListWidget>
#include <QPushButton>

using namespace sorami;
using namespace sorami::screens;
using namespace Qt::Literals::StringLiterals;
using sorami::test::TotalsOfAFreshList;
using sorami::test::TotalsShown;
using sorami::test::TransListTest;

namespace {

// The palette editor's list and colour button (a dialog of the options
// feature, which this feature's tests do not include).
constexpr ControlId kPaletteList = ControlId::FromNumber(1027);
constexpr ControlId kPaletteChangeColour = ControlId::FromNumber(1067);

// The click is delivered synchronously: the button's handler, with the scripted boxes and dialogs
// it opens, has ended when this returns.
void Click(CDialog& d, TransListId id) { QTest::mouseClick(d.Item<QPushButton>(id), Qt::LeftButton); }

// Ticks a row as a click on its box does (the view has the rows).
void Tick(CDbListCtrl* list, int row)
{
    QCoreApplication::processEvents();
    // The change goes through the model's check role. A failed ASSERT leaves only this helper, so
    // the test itself would go on with the row unticked.
    ASSERT_TRUE(list->model()->setData(list->model()->index(row, 0), Qt::Checked, Qt::CheckStateRole));
}

// Right click on a cell, as the user does it.
void RightClick(CDbListCtrl* list, int row, int column)
{
    SelectListRow(list, row, true);
    list->scrollTo(list->model()->index(row, column));
    // The rectangle is in viewport coordinates, so the cell has to be scrolled into view before
    // its centre is taken.
    const QPoint at = list->visualRect(list->model()->index(row, column)).center();
    // The signal is emitted directly, and its handler runs inside the emit. The menu's answer has
    // thus been carried out when the helper returns.
    Q_EMIT list->customContextMenuRequested(at);
}

} // namespace

// Adds a row-level refusal and a view of all balances to the common fixture, for the tests that
// judge what a batch or a cancelled change leaves behind.
class TransListActionsTest : public TransListTest {
protected:
    // A trigger, made with the sqlite3 CLI, that refuses one statement kind
    // on one row.
    void Refuse(const QString& what, int key)
    {
        // raise(abort) undoes only the refused statement and leaves the surrounding transaction
        // open, so the other rows of a batch can still be committed. The trigger's name is fixed,
        // which allows one refusal per database.
        Cli(u"create trigger refuse before %1 on t_transfer when old.t_key=%2 begin select raise(abort, 'refused'); end;"_s
                .arg(what)
                .arg(key));
    }
    // A change of rows that empties the totals (a sort by a header click).
    static void ClearTotalsByAdding(CDlgTransList& dlg)
    {
        // Empties the totals by a direct call. The ASSERT proves that they are stale, so a test
        // that finds them fresh later knows that a reload has run.
        dlg.ClearTotals();
        ASSERT_TRUE(dlg.TotalsStale());
    }
    // The inner select puts the accounts in key order before they are joined, which makes two
    // results comparable as plain strings.
    QString Balances() { return Cli(u"select group_concat(a_money, '|') from (select a_money from t_account order by a_key)"_s); }
};

TEST_F(TransListActionsTest, AddPresetsTheSelectedDateInsertsByDateAndWritesAgain)
{
    const int early = Tx(1, QDate(2025, 5, 10), food, cashAcc, -1, 1000, 2);
    const int late = Tx(1, QDate(2025, 5, 20), food, cashAcc, -1, 2000, 2);
    CDlgTransList dlg;
    dlg.show();
    CDbListCtrl* list = dlg.List();
    // The date of the selected row, 10 May, is what the first round should be offered.
    SelectListRow(list, RowOf(list, early), true);

    QList<QDate> presets;
    QList<int> items;
    int round = 0;
    // Stands in for the entry dialog. The request goes both ways: the list fills in the presets,
    // and the saved key, date and category go back in it.
    services->entry.enterTransaction = [&](QWidget*, screens::TransferEntryRequest& r) {
        presets << QDate(r.year, r.month, r.day);
        items << r.item;
        EXPECT_EQ(r.key, -1);
        EXPECT_EQ(r.type, TransferType::Expense);
        // The round is read here and in the amount before goOn raises it, so the rounds save 500
        // on 15 May and 501 on 31 May.
        const QDate d = round == 0 ? QDate(2025, 5, 15) : QDate(2025, 5, 31);
        r.key = Tx(1, d, grocery, cashAcc, -1, 500 + round, 2, u"새 거래"_s);
        // The saved date is handed back because the next round takes its preset from it:
        // presets[1] is 15 May, not the selected row's 10 May.
        r.year = d.year();
        r.month = d.month();
        r.day = d.day();
        r.item = grocery;
        // True after the first round and false after the second, which ends the write-again loop.
        r.goOn = ++round < 2;
        return true;
    };
    Click(dlg, TransListId::AddExpense);
    ASSERT_EQ(presets.size(), 2);
    EXPECT_EQ(presets[0], QDate(2025, 5, 10));
    EXPECT_EQ(presets[1], QDate(2025, 5, 15));
    EXPECT_EQ(items[1], grocery);
    const QList<int> keys = Keys(list);
    // By date the rows are 10, 15, 20 and 31 May, so the two new ones stand at rows 1 and 3,
    // around the later of the old ones.
    ASSERT_EQ(keys.size(), 4);
    EXPECT_EQ(keys[0], early);
    EXPECT_EQ(keys[2], late);
    // Above the sum rows, which show the new totals as a load does.
    EXPECT_EQ(RowOf(list, -1), 4);
    // 1,000 + 2,000 + 500 + 501.
    EXPECT_EQ(dlg.Grid()->GetItemText(1, 1), u"4,001"_s);
    EXPECT_EQ(TotalsShown(dlg), TotalsOfAFreshList());
    EXPECT_EQ(list->GetItemText(1, 1), u"2025-05-15"_s);
    EXPECT_EQ(list->GetItemText(1, 3), u"장보기"_s);
    EXPECT_EQ(list->GetItemText(3, 4), u"501"_s);
    // The selection ends on the row saved last, not on the first new one.
    EXPECT_EQ(list->GetSelectedRows(), QList<int>{3});
}

// In a list the user sorted by a header click, a saved or edited row takes
// its place in that order, above the sum rows.
TEST_F(TransListActionsTest, ASavedRowTakesItsPlaceInAListSortedByAHeader)
{
    const int small = Tx(1, QDate(2025, 5, 10), food, cashAcc, -1, 1000, 2);
    const int large = Tx(1, QDate(2025, 5, 20), food, cashAcc, -1, 9000, 2);
    CDlgTransList dlg;
    dlg.show();
    CDbListCtrl* list = dlg.List();
    list->OnColumnClick(4);
    // The first click sorts the amounts rising and the second turns the order round.
    list->OnColumnClick(4); // amounts falling
    ASSERT_EQ(Keys(list).mid(0, 2), (QList<int>{large, small}));
    SelectListRow(list, RowOf(list, small), true);

    services->entry.enterTransaction = [&](QWidget*, screens::TransferEntryRequest& r) {
        // The date is earlier than both others, so an insertion by date would put the row at an
        // end. Its amount of 5,000 belongs between 9,000 and 1,000.
        const QDate d(2025, 5, 1);
        r.key = Tx(1, d, grocery, cashAcc, -1, 5000, 2, u"새 거래"_s);
        r.year = d.year();
        r.month = d.month();
        r.day = d.day();
        r.goOn = false;
        return true;
    };
    Click(dlg, TransListId::AddExpense);
    // The stub does not keep the new key, so it is read from the place where the row should be;
    // the next line then checks the neighbours.
    const int added = Keys(list).value(1);
    EXPECT_EQ(Keys(list).mid(0, 3), (QList<int>{large, added, small}));
    EXPECT_EQ(list->GetItemText(1, 4), u"5,000"_s);
    EXPECT_EQ(RowOf(list, -1), 3);

    // An edit that makes the smallest the largest moves it to the top.
    _tagTransfer t;
    ASSERT_TRUE(TransferDao::GetTransfer(small, t));
    t.money = 20000;
    // No button is pressed: the list has to follow the data layer's own change. The amounts are
    // then 20,000, 9,000 and 5,000.
    ASSERT_TRUE(TransferDao::UpdateTransfer(t));
    EXPECT_EQ(Keys(list).mid(0, 3), (QList<int>{small, large, added}));
    EXPECT_EQ(RowOf(list, -1), 3);
    EXPECT_EQ(TotalsShown(dlg), TotalsOfAFreshList());
}

TEST_F(TransListActionsTest, AFeeShowsByItsNoticeAndCancelChangesNothing)
{
    // Names the category that the fee's own expense is booked under.
    ASSERT_TRUE(ItemDao::SetFeeItem(grocery));
    CDlgTransList dlg;
    dlg.show();
    CDbListCtrl* list = dlg.List();
    // A false return is a cancelled dialog, after which neither a row nor a reload may follow.
    services->entry.enterTransaction = [&](QWidget*, screens::TransferEntryRequest&) { return false; };
    Click(dlg, TransListId::AddIncome);
    EXPECT_EQ(Keys(list).size(), 0);
    // With no transactions the sum rows start at row 0.
    EXPECT_EQ(RowOf(list, -1), 0); // no reload took the sum rows away

    services->entry.enterTransaction = [&](QWidget*, screens::TransferEntryRequest& r) {
        _tagTransfer t;
        t.type = 2;
        t.year = 2025;
        t.month = 5;
        t.day = 2;
        t.from = bankAcc;
        t.to = cashAcc;
        t.money = 10000;
        // The fee makes InsertTransfer store a second row, an expense of 500, next to the
        // transfer.
        t.fee = 500;
        t.property = 5;
        t.item = saving;
        EXPECT_TRUE(TransferDao::InsertTransfer(t));
        // Only the transfer's key is reported. The list can learn of the fee's row by its notice
        // alone.
        r.key = t.key;
        return true;
    };
    Click(dlg, TransListId::AddTransfer);
    // The fee's expense shows by its own notice, right after the transfer,
    // as any row saved does, and the totals and sum rows count it.
    ASSERT_EQ(Keys(list).size(), 2);
    EXPECT_EQ(RowTexts(list, 1)[4], u"500"_s);
    EXPECT_EQ(RowOf(list, -1), 2);
    // The spending total is the fee's 500; the 10,000 only moved between two accounts and is not
    // spending.
    EXPECT_EQ(dlg.Grid()->GetItemText(1, 1), u"500"_s);
    const QStringList afterFee = TotalsShown(dlg);
    // A sum row's name runs on over the sub-category column, as after a load.
    EXPECT_EQ(list->columnSpan(RowOf(list, -1) + 1, 2), 2);
    EXPECT_EQ(afterFee, TotalsOfAFreshList());
    // Loads the month again, which must give the same totals as the insertion by notice did.
    Click(dlg, TransListId::ThisMonth);
    EXPECT_EQ(TotalsShown(dlg), afterFee);
}

TEST_F(TransListActionsTest, ModifyRewritesTheRowAndKeepsTheCardRule)
{
    const int card = Tx(1, QDate(2025, 5, 3), food, cardAcc, -1, 4000, 2, u"카드"_s);
    const int income = Tx(0, QDate(2025, 5, 4), salary, -1, bankAcc, 9000, 0, u"월급"_s);
    // A stray flag on an income: never "(카드)".
    Cli(u"update t_transfer set t_card=1 where t_key=%1"_s.arg(income));
    CDlgTransList dlg;
    dlg.show();
    CDbListCtrl* list = dlg.List();
    EXPECT_EQ(list->GetItemText(RowOf(list, income), 6), u"수입"_s);
    EXPECT_EQ(list->GetItemText(RowOf(list, card), 6), u"지출(카드)"_s);

    // Nothing selected.
    list->ClearSelection();
    Click(dlg, TransListId::Modify);
    EXPECT_EQ(boxes.lastText(), u"항목이 선택되지 않았습니다.."_s);

    screens::TransferEntryRequest seen;
    // Saves through the data layer, as the real dialog would, and returns true; the list must then
    // show what is stored, not what the request held.
    services->entry.enterTransaction = [&](QWidget*, screens::TransferEntryRequest& r) {
        seen = r;
        _tagTransfer t;
        EXPECT_TRUE(TransferDao::GetTransfer(r.key, t));
        t.memo = t.memo + u" 고침"_s;
        t.item = grocery;
        EXPECT_TRUE(TransferDao::UpdateTransfer(t));
        return true;
    };
    // The income comes last, so the request left in seen after the loop is the income's.
    for (int key : {card, income}) {
        SelectListRow(list, RowOf(list, key), true);
        Click(dlg, TransListId::Modify);
        EXPECT_EQ(seen.key, key);
    }
    EXPECT_EQ(seen.type, TransferType::Income);
    EXPECT_EQ(list->GetItemText(RowOf(list, card), 6), u"지출(카드)"_s);
    EXPECT_EQ(list->GetItemText(RowOf(list, card), 9), u"카드 고침"_s);
    EXPECT_EQ(list->GetItemText(RowOf(list, card), 3), u"장보기"_s);
    EXPECT_EQ(list->GetItemText(RowOf(list, income), 6), u"수입"_s);
    EXPECT_EQ(TotalsShown(dlg), TotalsOfAFreshList());
    // A double click on a sum row does not open the dialog.
    seen = {};
    // The request is emptied before the reload, so that its key tells whether the stub ran again.
    dlg.Refresh();
    // One below the first row with key -1, which is a sum row with no transaction behind it.
    SelectListRow(list, RowOf(list, -1) + 1, true);
    dlg.OnModify();
    // The key is still that of an empty request, so the entry dialog was not called.
    EXPECT_EQ(seen.key, -1);
}

TEST_F(TransListActionsTest, DeleteOneAfterTheQuestion)
{
    const int a = Tx(1, QDate(2025, 5, 3), food, cashAcc, -1, 4000, 2);
    const int b = Tx(1, QDate(2025, 5, 4), food, cashAcc, -1, 5000, 2);
    CDlgTransList dlg;
    dlg.show();
    CDbListCtrl* list = dlg.List();
    SelectListRow(list, RowOf(list, b), true);
    boxes.answer(IDNO);
    Click(dlg, TransListId::Delete);
    // The question names the date, the category path, the amount and the kind of the row, so the
    // user can see what would go.
    EXPECT_EQ(boxes.lastText(), u"2025-05-04\n식비 > 외식\n5,000\n지출\n\n정말로 삭제하겠습니까?"_s);
    EXPECT_EQ(Keys(list), (QList<int>{a, b}));
    boxes.answer(IDYES);
    Click(dlg, TransListId::Delete);
    EXPECT_EQ(Keys(list), (QList<int>{a}));
    EXPECT_EQ(Cli(u"select group_concat(t_key) from t_transfer"_s), QString::number(a));
    // The purse opened with 50,000. Deleting the second expense gives its 5,000 back and leaves
    // only the 4,000 taken off.
    EXPECT_EQ(Cli(u"select a_money from t_account where a_key=%1"_s.arg(cashAcc)), u"46000.0"_s);
}

TEST_F(TransListActionsTest, TickedDeleteCommitsAllButTheRefusedRow)
{
    QList<int> keys;
    for (int i = 0; i < 4; ++i)
        keys << Tx(1, QDate(2025, 5, 3 + i), food, cashAcc, -1, 1000 * (i + 1), 2);
    CDlgTransList dlg;
    dlg.show();
    CDbListCtrl* list = dlg.List();
    // The third row stays unticked, so the batch has to tell the refused row from one it was never
    // given.
    for (int i : {0, 1, 3})
        Tick(list, RowOf(list, keys[i]));
    // Set after the rows are made and before the delete, so it meets nothing but the batch.
    Refuse(u"delete"_s, keys[1]);
    const QString before = Cli(u"pragma integrity_check"_s);
    boxes.answer(IDCANCEL);
    Click(dlg, TransListId::Delete);
    EXPECT_EQ(boxes.lastText(), u"선택된 3개의 거래를 삭제하겠습니까?"_s);
    EXPECT_EQ(Keys(list).size(), 4);
    // Forgets the boxes of the cancelled try, so that index 0 is the new question and index 1 the
    // refusal.
    boxes.clear();
    boxes.answer(IDOK);
    Click(dlg, TransListId::Delete);
    // The question, then the refusal, told once the batch has ended.
    ASSERT_GE(boxes.count(), 2);
    EXPECT_TRUE(boxes.shown()[1].text.contains(u"refused"_s));
    // The second row is left because it was refused, the third because it was not ticked.
    EXPECT_EQ(Keys(list), (QList<int>{keys[1], keys[2]}));
    // The refused row keeps its tick, so the user can try it again without looking for it.
    EXPECT_TRUE(list->GetCheck(RowOf(list, keys[1])));
    EXPECT_EQ(Cli(u"select group_concat(t_key) from (select t_key from t_transfer order by t_key)"_s),
              u"%1,%2"_s.arg(keys[1]).arg(keys[2]));
    // Balance = opening + the effects of the rows left.
    EXPECT_EQ(Cli(u"select a_money from t_account where a_key=%1"_s.arg(cashAcc)), u"45000.0"_s);
    EXPECT_EQ(Cli(u"pragma integrity_check"_s), u"ok"_s);
    EXPECT_EQ(before, u"ok"_s);
    // The 2,000 is the amount of the refused row, now the only ticked one; the two deleted rows no
    // longer count here.
    EXPECT_EQ(dlg.Grid()->GetItemText(3, 5), u"2,000"_s);
}

TEST_F(TransListActionsTest, ChangeTickedCategoryTouchesExpensesOnly)
{
    const int inc = Tx(0, QDate(2025, 5, 2), salary, -1, bankAcc, 9000, 0);
    const int e1 = Tx(1, QDate(2025, 5, 3), food, cashAcc, -1, 100, 2);
    const int e2 = Tx(1, QDate(2025, 5, 4), food, cashAcc, -1, 200, 2);
    const int e3 = Tx(1, QDate(2025, 5, 5), food, cashAcc, -1, 300, 2);
    CDlgTransList dlg;
    dlg.show();
    CDbListCtrl* list = dlg.List();
    // Counts the picker's calls: it may not open before the question is answered with yes, and
    // then once for the whole batch.
    int picks = 0;
    services->categories.pickCategory = [&](QWidget*, int kind, screens::PickedCategory& p) {
        ++picks;
        EXPECT_EQ(kind, 0);
        // The names come with the key, so the list's cells can show the new category.
        p.lowKey = grocery;
        p.highName = u"식비"_s;
        p.lowName = u"장보기"_s;
        return true;
    };
    // Only an income is ticked here, which counts as no ticked expense: a message comes and no
    // picker.
    Tick(list, RowOf(list, inc));
    Click(dlg, TransListId::ChangeTicked);
    EXPECT_EQ(boxes.lastText(), u"체크된 지출거래의 분류를 한 번에 수정하는 기능입니다.\n\n체크된 지출거래가 없습니다."_s);
    EXPECT_EQ(picks, 0);

    // The income stays ticked with these three, and the question below still speaks of 3 and not
    // of 4.
    for (int k : {e1, e2, e3})
        Tick(list, RowOf(list, k));
    boxes.answer(IDNO);
    Click(dlg, TransListId::ChangeTicked);
    EXPECT_EQ(boxes.lastText(), u"체크된 3 건의 지출거래의 분류를 한 번에 수정하겠습니까?"_s);
    EXPECT_EQ(picks, 0);
    Refuse(u"update"_s, e2);
    boxes.answer(IDYES);
    Click(dlg, TransListId::ChangeTicked);
    EXPECT_EQ(picks, 1);
    // In key order the categories are the income's own, then new, old and new; the update of the
    // second expense was refused and did not stop the third.
    EXPECT_EQ(Cli(u"select group_concat(t_low) from (select t_low from t_transfer order by t_key)"_s),
              u"%1,%2,%3,%4"_s.arg(salary).arg(grocery).arg(food).arg(grocery));
    EXPECT_EQ(list->GetItemText(RowOf(list, e1), 3), u"장보기"_s);
    EXPECT_EQ(list->GetItemText(RowOf(list, e2), 3), u"외식"_s);
    EXPECT_EQ(list->GetItemText(RowOf(list, inc), 3), u"월급"_s);
    // All ticks stay, on changed, refused and skipped rows alike, so the same choice can be used
    // again.
    for (int k : {inc, e1, e2, e3})
        EXPECT_TRUE(list->GetCheck(RowOf(list, k)));
}

// The category picker of the batch change, driven by the mouse: a click on
// a high category lists its low categories, and a double click on one of
// them gives the ticked expenses that category.
TEST_F(TransListActionsTest, ChangeTickedCategoryPickerFollowsMouseClicks)
{
    int travelHigh = -1;
    // Makes the second high category of the expense kind and returns its key through the last
    // argument, so that another low category can be put under it.
    Low(0, u"교통"_s, u"버스"_s, &travelHigh);
    const int taxi = LowUnder(0, travelHigh, u"택시"_s);
    const int e1 = Tx(1, QDate(2025, 5, 3), food, cashAcc, -1, 100, 2);
    // Puts the real category screens in the place of the stubs, since this test is about the
    // picker's own mouse handling.
    services.Register(screens::RegisterCategoryScreens); // the real picker
    CDlgTransList dlg;
    dlg.show();
    CDbListCtrl* list = dlg.List();
    Tick(list, RowOf(list, e1));
    boxes.answer(IDYES);
    QStringList lows;
    // Has to be set before the click that opens the picker, because that click does not return
    // until the modal dialog has closed.
    sorami::test::OnNextModal([&](QWidget* w) {
        auto* picker = qobject_cast<screens::CDlgItemModal*>(w);
        ASSERT_NE(picker, nullptr);
        QListWidget* highs = picker->Page()->HighList();
        QListWidget* lowList = picker->Page()->LowList();
        ASSERT_EQ(highs->count(), 2);
        sorami::test::ClickListRow(highs, 1);
        // The texts are copied while the picker is open; the double click below closes it.
        for (int i = 0; i < lowList->count(); ++i)
            lows << lowList->item(i)->text();
        // The row is clicked only if it exists. A wrong list is then reported by the comparison
        // after the dialog.
        if (lowList->count() == 2)
            sorami::test::DoubleClickListRow(lowList, 1);
        // If the double click did not close the picker, it is cancelled here, as the test would
        // otherwise hang in the modal loop.
        if (picker->isVisible())
            picker->reject();
    });
    Click(dlg, TransListId::ChangeTicked);
    EXPECT_EQ(lows, (QStringList{u"버스"_s, u"택시"_s}));
    EXPECT_EQ(Cli(u"select t_low from t_transfer where t_key=%1"_s.arg(e1)), QString::number(taxi));
    EXPECT_EQ(list->GetItemText(RowOf(list, e1), 2), u"교통"_s);
    EXPECT_EQ(list->GetItemText(RowOf(list, e1), 3), u"택시"_s);
}

TEST_F(TransListActionsTest, QuickCategoryMenuOnColumnThreeEvenWhenTheRememberedAccountIsGone)
{
    const int e = Tx(1, QDate(2025, 5, 3), food, cashAcc, -1, 100, 2);
    // An expense with no category, for which the quick menu also opens on column 8.
    const int none = Tx(1, QDate(2025, 5, 4), -1, cashAcc, -1, 100, 2);
    // grocery remembers an account that is then deleted.
    const int gone = Add(cash, u"없어질 지갑"_s, 0);
    ASSERT_TRUE(ItemDao::IncrementUse(grocery, gone, 2));
    ASSERT_TRUE(ItemDao::IncrementUse(food, cashAcc, 2));
    ASSERT_TRUE(AccountDao::DeleteAccountWithLinks(gone));
    CDlgTransList dlg;
    dlg.show();
    CDbListCtrl* list = dlg.List();
    int menus = 0;
    QStringList rowMenu;
    // The quick category menu, which answers with an entry's id; 0 means that nothing was chosen.
    shell.popupMenuAt = [&](QWidget*, const QList<screens::PopupMenuEntry>& entries, const QPoint&) {
        ++menus;
        for (const auto& en : entries)
            if (en.text.endsWith(u"장보기"_s) && en.id > 0)
                return en.id;
        return 0;
    };
    // The ordinary row menu, which answers with an index, -1 for none. Its texts are kept to show
    // which of the two menus opened.
    shell.popupMenu = [&](QWidget*, const QStringList& texts) {
        rowMenu = texts;
        return -1;
    };
    RightClick(list, RowOf(list, e), 3);
    EXPECT_EQ(menus, 1);
    // The quick menu takes the place of the row menu on this column and does not come before it.
    EXPECT_TRUE(rowMenu.isEmpty());
    EXPECT_EQ(list->GetItemText(RowOf(list, e), 3), u"장보기"_s);
    EXPECT_EQ(Cli(u"select t_low from t_transfer where t_key=%1"_s.arg(e)), QString::number(grocery));
    // Column 8 of an uncategorised row also; of a categorised one the row menu.
    RightClick(list, RowOf(list, none), 8);
    EXPECT_EQ(menus, 2);
    EXPECT_EQ(list->GetItemText(RowOf(list, none), 2), u"식비"_s);
    // This row has had a category all along, so the same column that opened the quick menu for the
    // other row now gives the row menu.
    RightClick(list, RowOf(list, e), 8);
    EXPECT_EQ(menus, 2);
    EXPECT_FALSE(rowMenu.isEmpty());
}

TEST_F(TransListActionsTest, RowMenuEntriesCopyAsTodayAndColours)
{
    // The name has an ampersand and the memo below has angle brackets. Menus read the first as a
    // shortcut mark and rich text reads the second as markup, so both must come through as typed.
    ASSERT_TRUE(ItemDao::UpdateItem(u"a&b"_s, foodHigh, -1));
    _tagTransfer t;
    t.type = 1;
    t.year = 2025;
    t.month = 5;
    t.day = 3;
    t.item = food;
    t.from = cardAcc;
    t.money = 120000;
    t.property = 2;
    t.memo = u"<b>"_s;
    // Set to values that are not the defaults, so that the copy can be seen to drop them.
    t.halbu = 3;
    t.halburate = u"5"_s;
    ASSERT_TRUE(TransferDao::InsertTransfer(t));
    // A row later than today's 15 May, so the copy's place by date lies between two rows and not
    // at the end.
    Tx(1, QDate(2025, 5, 20), food, cashAcc, -1, 100, 2);
    CDlgTransList dlg;
    dlg.show();
    CDbListCtrl* list = dlg.List();
    QStringList menu;
    // Captured by reference, so each later assignment decides what the next right click chooses;
    // -1 chooses nothing.
    int answer = -1;
    shell.popupMenu = [&](QWidget*, const QStringList& texts) {
        menu = texts;
        return answer;
    };
    RightClick(list, RowOf(list, t.key), 0);
    const int palette = GetHighlightColorCount();
    ASSERT_GT(palette, 2);
    // Ten entries stand before the palette on this column and two after it, so palette entry n is
    // at index 10 + n.
    ASSERT_EQ(menu.size(), 2 + 2 + 4 + 2 + palette + 2);
    EXPECT_EQ(menu[0], u"이 거래를 대체거래(이체)로 변경하기.."_s);
    EXPECT_EQ(menu[1], QString());
    EXPECT_EQ(menu[2], u"[a&b] 대분류 거래만 보기"_s);
    EXPECT_EQ(menu[7], u"[ <b> / a&b->외식 / 120,000 ] 오늘 거래로 입력하기"_s);
    EXPECT_EQ(menu[8], u"잔고 추적"_s);
    EXPECT_EQ(menu[9], QString());
    QString description;
    GetHighlightColor(1, description);
    // Palette entry 1, at 10 + 1.
    EXPECT_EQ(menu[11], description);
    EXPECT_EQ(menu.last(), u"색/설명 변경하기"_s);
    // On any column but the first the conversion and its separator are missing, so every index is
    // two lower. The answers below are found in this shorter menu and hold only for right clicks
    // on column 1.
    RightClick(list, RowOf(list, t.key), 1);
    EXPECT_EQ(menu[0], u"[a&b] 대분류 거래만 보기"_s);

    // Copy as today's: the source stays, no schedule comes with it.
    answer = menu.indexOf(u"[ <b> / a&b->외식 / 120,000 ] 오늘 거래로 입력하기"_s);
    RightClick(list, RowOf(list, t.key), 1);
    EXPECT_EQ(Cli(u"select count(*) from t_transfer where t_memo='<b>'"_s), u"2"_s);
    // The newest row with this memo is the copy. It has today's date, halbu 0, an empty halburate
    // between the two bars, and the card flag kept.
    EXPECT_EQ(Cli(u"select t_date || '|' || t_halbu || '|' || t_halburate || '|' || t_card from t_transfer "
                  "where t_memo='<b>' order by t_key desc limit 1"_s),
              u"2025-05-15|0||1"_s);
    EXPECT_EQ(Keys(list).size(), 3);
    // The copy is selected after it is made, which is how its row is found here.
    const int copyRow = list->GetSelectedRows().value(0);
    EXPECT_EQ(list->GetItemText(copyRow, 1), u"2025-05-15"_s);
    EXPECT_EQ(list->GetItemText(copyRow + 1, 1), u"2025-05-20"_s);

    // Colours: a palette entry, then none.
    answer = menu.indexOf(description);
    RightClick(list, RowOf(list, t.key), 1);
    // The stored value is the palette index, not the colour itself.
    EXPECT_EQ(Cli(u"select t_col from t_transfer where t_key=%1"_s.arg(t.key)), u"1"_s);
    COLORREF c = 0;
    EXPECT_TRUE(list->FindRowColor(RowOf(list, t.key), c));
    // The colour is kept in two places, the list's row and the dialog's map by key. Both have to
    // follow a change, here and when it is removed.
    EXPECT_TRUE(dlg.RowColors().contains(t.key));
    answer = menu.indexOf(u"컬러 없애기"_s);
    RightClick(list, RowOf(list, t.key), 1);
    // -1 is stored for no colour, since 0 is a palette index.
    EXPECT_EQ(Cli(u"select t_col from t_transfer where t_key=%1"_s.arg(t.key)), u"-1"_s);
    EXPECT_FALSE(list->FindRowColor(RowOf(list, t.key), c));
    EXPECT_FALSE(dlg.RowColors().contains(t.key));

    // "소분류 거래만 보기" narrows to the category, filter kind unchanged.
    answer = 1;
    RightClick(list, RowOf(list, t.key), 1);
    // The source, its copy and the purse's expense share one sub-category, so narrowing to it
    // keeps all three.
    EXPECT_EQ(Keys(list).size(), 3);
    // The tracker of the from-account, then a reload.
    int tracked = -2;
    services->transList.balanceTracker = [&](QWidget*, int account) { tracked = account; };
    answer = menu.indexOf(u"잔고 추적"_s);
    RightClick(list, RowOf(list, t.key), 1);
    EXPECT_EQ(tracked, cardAcc);
}

TEST_F(TransListActionsTest, ConvertToTransferAndCancelPutsItBack)
{
    const int e = Tx(1, QDate(2025, 5, 3), food, cashAcc, -1, 7000, 2, u"잘못"_s);
    // The whole row, every column, because a conversion that is cancelled has to put back more
    // than the type.
    const QString rowBefore = Cli(u"select * from t_transfer where t_key=%1"_s.arg(e));
    const QString balances = Balances();
    CDlgTransList dlg;
    dlg.show();
    CDbListCtrl* list = dlg.List();
    // Index 0 on column 0 is the conversion entry.
    shell.popupMenu = [&](QWidget*, const QStringList&) { return 0; };
    services->entry.enterTransaction = [&](QWidget*, screens::TransferEntryRequest& r) {
        EXPECT_EQ(r.key, e);
        EXPECT_EQ(r.type, TransferType::Transfer);
        // The conversion is already stored when the entry dialog opens, so a cancel has to undo it
        // and not just leave things alone.
        EXPECT_EQ(Cli(u"select t_type from t_transfer where t_key=%1"_s.arg(e)), u"2"_s);
        return false;
    };
    boxes.answer(IDCANCEL);
    RightClick(list, RowOf(list, e), 0);
    EXPECT_EQ(boxes.lastText(), u"[ 잘못 / 식비->외식 / 7,000 ]\n\n대체거래로 변경하겠습니까?"_s);
    // A refused question changes nothing; the stored type is still that of an expense.
    EXPECT_EQ(Cli(u"select t_type from t_transfer where t_key=%1"_s.arg(e)), u"1"_s);
    boxes.answer(IDOK);
    RightClick(list, RowOf(list, e), 0);
    EXPECT_EQ(Cli(u"select * from t_transfer where t_key=%1"_s.arg(e)), rowBefore);
    // The accounts are compared too, as changing the type takes back and applies amounts.
    EXPECT_EQ(Balances(), balances);
    EXPECT_EQ(list->GetItemText(RowOf(list, e), 0), u"지출"_s);
    EXPECT_EQ(list->GetItemText(RowOf(list, e), 3), u"외식"_s);

    // Completed: the row shows the transfer.
    services->entry.enterTransaction = [&](QWidget*, screens::TransferEntryRequest& r) {
        _tagTransfer t;
        EXPECT_TRUE(TransferDao::GetTransfer(r.key, t));
        // An expense has no to-account, so the completed transfer sets both sides and a category
        // of its own kind.
        t.from = bankAcc;
        t.to = cashAcc;
        t.item = saving;
        EXPECT_TRUE(TransferDao::UpdateTransfer(t));
        return true;
    };
    boxes.answer(IDOK);
    RightClick(list, RowOf(list, e), 0);
    EXPECT_EQ(list->GetItemText(RowOf(list, e), 0), u"이체"_s);
    EXPECT_EQ(list->GetItemText(RowOf(list, e), 7), u"월급통장"_s);
    EXPECT_EQ(list->GetItemText(RowOf(list, e), 8), u"지갑"_s);
    // Balance = opening + effects: the bank paid the purse.
    EXPECT_EQ(Balances(), u"993000.0|0.0|57000.0"_s);
}

TEST_F(TransListActionsTest, SeveralExpensesReloadOnlyWhenSaved)
{
    CDlgTransList dlg;
    dlg.show();
    QDate asked;
    // Decides whether the stub saves a row and reports it, so one stub serves both the cancelled
    // and the saved round.
    bool save = false;
    services->expenses.enterOnDate = [&](QWidget*, int y, int m, int d) {
        asked = QDate(y, m, d);
        if (save)
            Tx(1, QDate(2025, 5, 9), food, cashAcc, -1, 10, 2);
        return save;
    };
    Click(dlg, TransListId::SeveralExpenses);
    // The entry is offered the fixture's today, as no row is selected in the empty list.
    EXPECT_EQ(asked, QDate(2025, 5, 15));
    save = true;
    Click(dlg, TransListId::SeveralExpenses);
    EXPECT_EQ(Keys(dlg.List()).size(), 1);
}

// A batch whose commit fails (a deferred reference, checked at COMMIT, still
// names one of the rows) leaves the file exactly as it was and reloads the
// list; no box is shown while the transaction is open.
TEST_F(TransListActionsTest, AFailedCommitChangesNothingAndReloads)
{
    // Notes for every box whether the connection has an open transaction, then lets the scripted
    // box answer as usual.
    struct Watch : test::ScriptedMessageBox {
        QList<bool> openAtShow;
        int Show(const QString& text, const QString& caption, unsigned type) override
        {
            openAtShow << GetDB()->Connection().inTransaction();
            return ScriptedMessageBox::Show(text, caption, type);
        }
    } watch;
    QList<int> keys;
    for (int i = 0; i < 3; ++i)
        keys << Tx(1, QDate(2025, 5, 3 + i), food, cashAcc, -1, 1000, 2);
    // Because the reference is deferred, each delete succeeds and only the COMMIT fails. The whole
    // batch is lost then, not just the row that is referred to.
    Cli(u"create table t_ref (k integer references t_transfer(t_key) deferrable initially deferred);"
        "insert into t_ref values (%1);"_s.arg(keys[2]));
    // SQLite keeps this switch per connection, so it has to be set on the program's own one; the
    // command line tool would change only its own.
    ASSERT_TRUE(ExecDML(u"PRAGMA foreign_keys=ON"_s));
    // Keys and balances in one string, taken before the dialog acts, so a single comparison covers
    // the rows and their effects on the accounts.
    const QString before = Cli(u"select group_concat(t_key) from t_transfer"_s) + Balances();
    CDlgTransList dlg;
    dlg.show();
    CDbListCtrl* list = dlg.List();
    for (int k : keys)
        Tick(list, RowOf(list, k));
    // Makes the totals stale first; the check for fresh ones below would otherwise pass without a
    // reload.
    ClearTotalsByAdding(dlg);
    watch.answer(IDOK);
    Click(dlg, TransListId::Delete);
    EXPECT_EQ(Cli(u"select group_concat(t_key) from t_transfer"_s) + Balances(), before);
    EXPECT_EQ(Keys(list), keys);
    EXPECT_FALSE(dlg.TotalsStale()); // reloaded: totals and sum rows are back
    EXPECT_NE(RowOf(list, -1), -1);
    ASSERT_GE(watch.openAtShow.size(), 2); // the question, then the failure
    EXPECT_TRUE(watch.shown()[1].text.contains(u"FOREIGN KEY"_s)) << watch.shown()[1].text.toStdString();
    // SQLite leaves the transaction open when a COMMIT is refused for this reason, so the rollback
    // must come before the failure is told. A box waits for the user and would hold the file
    // locked meanwhile.
    for (bool open : watch.openAtShow)
        EXPECT_FALSE(open);
    EXPECT_EQ(Cli(u"pragma integrity_check"_s), u"ok"_s);
    // Undoes the switch on this connection, so what follows does not meet the extra table's
    // reference.
    ExecDML(u"PRAGMA foreign_keys=OFF"_s);
}

// "색/설명 변경하기": Esc changes nothing; a new colour saved with OK shows on
// the rows that carry the entry after the reload.
TEST_F(TransListActionsTest, ColourEditorFromTheRowMenu)
{
    const int e = Tx(1, QDate(2025, 5, 3), food, cashAcc, -1, 100, 2);
    // The row carries palette entry 1, the one that is edited below.
    ASSERT_TRUE(TransferDao::SetColor(e, 1));
    services.Register(screens::RegisterOptionScreens); // the real palette editor
    CDlgTransList dlg;
    dlg.show();
    CDbListCtrl* list = dlg.List();
    // The entry is found by its text, since its index depends on the size of the palette.
    shell.popupMenu = [&](QWidget*, const QStringList& texts) { return int(texts.indexOf(u"색/설명 변경하기"_s)); };
    QString description;
    const COLORREF before = GetHighlightColor(1, description);
    // Set before the right click, which blocks until the editor has closed.
    OnNextModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    RightClick(list, RowOf(list, e), 1);
    EXPECT_EQ(GetHighlightColor(1, description), before);

    // Replaces the system's colour dialog, which a test cannot drive, with an answer given at
    // once.
    ui::SetColourPicker([](QWidget*, COLORREF& c) {
        c = 0x00FF00;
        return true;
    });
    OnNextModal([](QWidget* w) {
        auto* d = qobject_cast<CDialog*>(w);
        ASSERT_NE(d, nullptr);
        // Row 1 of the editor's list is palette entry 1, so it must be current before the colour
        // button is pressed.
        d->Item<QListWidget>(kPaletteList)->setCurrentRow(1);
        d->Item<QPushButton>(kPaletteChangeColour)->click();
        // The new colour takes effect only with OK, as the Esc above has shown that closing alone
        // changes nothing.
        d->Item<QPushButton>(CDialog::IDOK)->click();
    });
    RightClick(list, RowOf(list, e), 1);
    ui::SetColourPicker(nullptr);
    EXPECT_EQ(GetHighlightColor(1, description), COLORREF(0x00FF00));
    COLORREF shown = 0;
    // The row still stores index 1; its colour changes because the reload looks the index up in
    // the palette again.
    ASSERT_TRUE(list->FindRowColor(RowOf(list, e), shown));
    EXPECT_EQ(shown, COLORREF(0x00FF00));
    SetHighlightColor(1, before, description); // the palette lives in the process
}
