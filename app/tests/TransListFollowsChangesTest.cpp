// The transaction list in the real shell follows what the dialogs above it
// write row by row: saving from the several-expenses dialog, an edit, a
// delete and a run of writes reset no model and touch exactly the rows that
// changed (the shell does not reload the panel behind the dialog), and its
// totals and sum rows show after each what a list loaded afresh shows.

#include "ShellFixture.h"

#include "DB/AccountDao.h"
#include "DB/TransferBatch.h"
#include "DB/TransferDao.h"
#include "controls/DbListCtrl.h"
#include "screens/translist/DlgTransList.h"
#include "screens/translist/tests/TransListTotalsShown.h"
#include "testsupport/ModalWatch.h"
#include "testsupport/ModelCounts.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QDate>
#include <QDialog>
#include <QPushButton>
#include <QSet>

#include <algorithm>

using namespace sorami;
using namespace sorami::screens;
using namespace sorami::test;
using namespace Qt::Literals::StringLiterals;

TEST_F(ShellTest, TheTransactionListFollowsEachWriteRowByRow)
{
    app::CMainFrame* f = StartQuiet();
    ASSERT_NE(f, nullptr);
    const int account = FirstAccount();
    ASSERT_GE(account, 0);
    QList<int> seeded;
    for (int i = 0; i < 3; ++i) {
        _tagTransfer t = TodaysExpense(account, 1000 * (i + 1), -1, u"처음 %1"_s.arg(i));
        ASSERT_TRUE(TransferDao::InsertTransfer(t));
        seeded << t.key;
    }

    f->action(32785)->trigger();
    auto* panel = dynamic_cast<CDlgTransList*>(f->view()->panel(screens::PanelId::TransList)->GetWnd());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(f->view()->currentPanel()->FollowsDataChanges());
    CDbListCtrl* list = panel->List();
    // With the sum rows: they are written in their places as the totals change.
    if (auto* sums = panel->Item<QCheckBox>(TransListId::AppendSum); !sums->isChecked())
        sums->click();
    const auto rowOf = [&](int key) {
        for (int r = 0; r < list->GetItemCount(); ++r)
            if (list->GetItemData(r) == key)
                return r;
        return -1;
    };
    // The rows a change touched apart from the sum rows.
    const auto changedTransactions = [&](const ModelCounts& c) {
        QSet<int> rows = c.changedRows;
        for (int r = 0; r < list->GetItemCount(); ++r)
            if (list->GetItemData(r) == -1)
                rows.remove(r);
        return rows;
    };
    ASSERT_GE(rowOf(-1), 0);
    EXPECT_EQ(TotalsShown(*panel), TotalsOfAFreshList());
    for (int key : seeded)
        ASSERT_GE(rowOf(key), 0);
    QAbstractItemModelTester tester(list->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ModelCounts counts(list->model());
    const int rowsBefore = list->GetItemCount();

    // 멀티지출: two expenses saved at once while the dialog is open.
    std::vector<_tagTransfer> several{TodaysExpense(account, 4000, -1, u"멀티 하나"_s),
                                      TodaysExpense(account, 5000, -1, u"멀티 둘"_s)};
    OnNextModal([&](QWidget* dlg) {
        int failed = -1;
        EXPECT_TRUE(TransferDao::InsertTransfers(several, &failed));
        static_cast<QDialog*>(dlg)->reject();
    });
    panel->Item<QPushButton>(TransListId::SeveralExpenses)->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(counts.resets, 0);
    EXPECT_EQ(counts.layouts, 0);
    EXPECT_EQ(counts.inserted, 2);
    EXPECT_EQ(counts.removed, 0);
    // Only the new rows were written (a row added at the end reaches the
    // view with its cells).
    EXPECT_TRUE(changedTransactions(counts).subtract({rowOf(several[0].key), rowOf(several[1].key)}).isEmpty());
    EXPECT_EQ(list->GetItemCount(), rowsBefore + 2);
    EXPECT_EQ(list->GetItemText(rowOf(several[1].key), 9), u"멀티 둘"_s);
    EXPECT_EQ(TotalsShown(*panel), TotalsOfAFreshList());

    // 수정: the entry dialog saves a new amount of the selected row.
    counts.clear();
    const int edited = seeded[1];
    list->SelectRow(rowOf(edited), true);
    OnNextModal([&](QWidget* dlg) {
        _tagTransfer t;
        ASSERT_TRUE(TransferDao::GetTransfer(edited, t));
        t.money = 2500;
        EXPECT_TRUE(TransferDao::UpdateTransfer(t));
        static_cast<QDialog*>(dlg)->reject();
    });
    panel->Item<QPushButton>(TransListId::Modify)->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(counts.resets, 0);
    EXPECT_EQ(counts.inserted, 0);
    EXPECT_EQ(counts.removed, 0);
    EXPECT_EQ(changedTransactions(counts), QSet<int>{rowOf(edited)});
    EXPECT_EQ(list->GetItemText(rowOf(edited), 4), u"2,500"_s);
    EXPECT_EQ(TotalsShown(*panel), TotalsOfAFreshList());

    // 삭제: the selected row, after the box's yes.
    counts.clear();
    const int deleted = seeded[0];
    list->SelectRow(rowOf(deleted), true);
    panel->Item<QPushButton>(TransListId::Delete)->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(counts.resets, 0);
    EXPECT_EQ(counts.inserted, 0);
    EXPECT_EQ(counts.removed, 1);
    EXPECT_TRUE(changedTransactions(counts).isEmpty());
    EXPECT_EQ(rowOf(deleted), -1);
    EXPECT_EQ(TotalsShown(*panel), TotalsOfAFreshList());

    // An expense of the excluded property adds its sum row "지출제외속성 지출"
    // (and the grid's figure without it); deleting it takes them away again.
    counts.clear();
    _tagTransfer excluded = TodaysExpense(account, 7000, -1, u"제외"_s);
    excluded.property = Code(TransferProperty::ExcludedExpense);
    OnNextModal([&](QWidget* dlg) {
        EXPECT_TRUE(TransferDao::InsertTransfer(excluded));
        static_cast<QDialog*>(dlg)->reject();
    });
    panel->Item<QPushButton>(TransListId::SeveralExpenses)->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(counts.resets, 0);
    EXPECT_EQ(counts.inserted, 2);
    EXPECT_EQ(counts.removed, 0);
    EXPECT_EQ(panel->Grid()->GetItemText(1, 4), u"지출제외속성뺀 전체지출"_s);
    EXPECT_EQ(TotalsShown(*panel), TotalsOfAFreshList());
    counts.clear();
    list->SelectRow(rowOf(excluded.key), true);
    panel->Item<QPushButton>(TransListId::Delete)->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(counts.resets, 0);
    EXPECT_EQ(counts.inserted, 0);
    EXPECT_EQ(counts.removed, 2);
    EXPECT_EQ(panel->Grid()->GetItemText(1, 4), QString());
    EXPECT_EQ(TotalsShown(*panel), TotalsOfAFreshList());

    // A run of writes while a dialog is up: each adds its own row.
    counts.clear();
    QList<int> written;
    OnNextModal([&](QWidget* dlg) {
        for (int i = 0; i < 20; ++i) {
            _tagTransfer t = TodaysExpense(account, 100 + i, -1, u"연속 %1"_s.arg(i));
            EXPECT_TRUE(TransferDao::InsertTransfer(t));
            written << t.key;
        }
        static_cast<QDialog*>(dlg)->reject();
    });
    panel->Item<QPushButton>(TransListId::SeveralExpenses)->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(counts.resets, 0);
    EXPECT_EQ(counts.inserted, 20);
    EXPECT_EQ(counts.removed, 0);
    QSet<int> newRows;
    for (int key : written) {
        EXPECT_GE(rowOf(key), 0) << key;
        newRows.insert(rowOf(key));
    }
    EXPECT_TRUE(changedTransactions(counts).subtract(newRows).isEmpty());
    EXPECT_EQ(TotalsShown(*panel), TotalsOfAFreshList());
    // The list is in date and key order, as a reload would show it, and the
    // sum rows stay at its end.
    QList<int> keys;
    for (int r = 0; r < list->GetItemCount(); ++r)
        if (list->GetItemData(r) > 0)
            keys << int(list->GetItemData(r));
    EXPECT_EQ(rowOf(-1), keys.size());
    QList<int> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(keys, sorted);

    // The watched model sorted by amount, then loaded again.
    list->OnColumnClick(4);
    QList<double> amounts;
    for (int r = 0; r < list->GetItemCount(); ++r) {
        double amount = 0;
        if (list->GetItemData(r) > 0 && list->GetItemValue(r, 4, amount))
            amounts << amount;
    }
    ASSERT_EQ(amounts.size(), 24);
    EXPECT_TRUE(std::is_sorted(amounts.begin(), amounts.end()) || std::is_sorted(amounts.rbegin(), amounts.rend()));
    panel->Item<QPushButton>(TransListId::ThisMonth)->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(list->GetItemData(0), seeded[1]);
}
