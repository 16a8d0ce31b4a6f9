// The report panel follows the ledger's change notices: after a write every
// kind of report is filled again and written over its rows in place (no
// reset): a row whose figures changed is rewritten, a row that came or went
// is inserted or removed alone, a list the user sorted keeps its order with
// the sums row last, and the list then equals one loaded afresh.

#include "screens/reports/tests/ReportFixture.h"

#include "screens/Panel.h"
#include "DB/TransferDao.h"
#include "controls/tests/ListShown.h"
#include "testsupport/ModelCounts.h"

#include <QAbstractItemModelTester>

#include <algorithm>

using namespace sorami;
using namespace sorami::screens;
using namespace Qt::Literals::StringLiterals;
using sorami::test::ReportScreenTest;

namespace {



_tagTransfer Expense(int low, double money, int day = 12)
{
    _tagTransfer t;
    t.year = 2026;
    t.month = 6;
    t.day = day;
    t.item = low;
    t.from = 1;
    t.money = money;
    t.type = 1;
    t.property = 2;
    return t;
}

class ReportFollows : public ReportScreenTest {
protected:
    QStringList Fresh(int position)
    {
        auto fresh = Open();
        if (position != 0)
            PickKind(*fresh, position);
        return ctltest::ListShown(fresh->List(), true);
    }
};

} // namespace

TEST_F(ReportFollows, AWriteRewritesOnlyTheRowsWhoseFiguresChanged)
{
    EXPECT_TRUE(screens::CDlgPanel<CDlgReport>().FollowsDataChanges());
    auto dlg = Open();
    CDbListCtrl* list = dlg->List();
    QAbstractItemModelTester tester(list->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The tester watches a load too.
    dlg->Refresh();
    QApplication::processEvents();
    ASSERT_EQ(Column(list, 0), (QStringList{u"식비"_s, u"교통"_s, u"합계"_s}));
    test::ModelCounts counts(list->model());

    // An expense of 교통: its row and the sums row.
    _tagTransfer bus = Expense(21, 750);
    ASSERT_TRUE(TransferDao::InsertTransfer(bus));
    QApplication::processEvents();
    EXPECT_EQ(counts.resets + counts.layouts + counts.inserted + counts.removed, 0);
    EXPECT_EQ(counts.changedRows, (QSet<int>{1, 2}));
    EXPECT_EQ(Column(list, 1), (QStringList{u"1,246,500"_s, u"2,000"_s, u"1,248,500"_s}));
    EXPECT_EQ(ctltest::ListShown(list, true), Fresh(0));

    // The first expense of 주거 this month: its row comes, alone.
    counts.clear();
    _tagTransfer rent = Expense(31, 600000);
    ASSERT_TRUE(TransferDao::InsertTransfer(rent));
    QApplication::processEvents();
    EXPECT_EQ(counts.resets, 0);
    EXPECT_EQ(counts.inserted, 1);
    EXPECT_EQ(counts.removed, 0);
    EXPECT_EQ(Column(list, 0), (QStringList{u"식비"_s, u"교통"_s, u"주거"_s, u"합계"_s}));
    EXPECT_EQ(ctltest::ListShown(list, true), Fresh(0));

    // Edited and deleted: rewritten, then removed.
    counts.clear();
    rent.money = 650000;
    ASSERT_TRUE(TransferDao::UpdateTransfer(rent));
    QApplication::processEvents();
    EXPECT_EQ(counts.resets + counts.inserted + counts.removed, 0);
    EXPECT_EQ(counts.changedRows, (QSet<int>{2, 3}));
    counts.clear();
    ASSERT_TRUE(TransferDao::DeleteTransfer(rent.key));
    QApplication::processEvents();
    EXPECT_EQ(counts.resets + counts.inserted, 0);
    EXPECT_EQ(counts.removed, 1);
    EXPECT_EQ(ctltest::ListShown(list, true), Fresh(0));

    // A run of writes in one step updates the list once.
    counts.clear();
    for (int i = 0; i < 5; ++i) {
        _tagTransfer t = Expense(11, 100);
        ASSERT_TRUE(TransferDao::InsertTransfer(t));
    }
    QApplication::processEvents();
    EXPECT_EQ(counts.resets + counts.inserted + counts.removed, 0);
    EXPECT_EQ(counts.changedRows, (QSet<int>{0, 2}));
    EXPECT_EQ(ctltest::ListShown(list, true), Fresh(0));

    // Sorted by the amount, largest first (a header click), the list keeps
    // that order through a write that changes it: 교통 goes past 식비, the
    // sums row stays last.
    list->OnColumnClick(1);
    if (list->IsAscending(1))
        list->OnColumnClick(1);
    ASSERT_EQ(list->GetSortColumn(), 1);
    ASSERT_EQ(Column(list, 0), (QStringList{u"식비"_s, u"교통"_s, u"합계"_s}));
    counts.clear();
    _tagTransfer more = Expense(21, 2000000);
    ASSERT_TRUE(TransferDao::InsertTransfer(more));
    QApplication::processEvents();
    EXPECT_EQ(counts.resets + counts.inserted + counts.removed, 0);
    EXPECT_EQ(Column(list, 0), (QStringList{u"교통"_s, u"식비"_s, u"합계"_s}));
    EXPECT_EQ(Column(list, 1), (QStringList{u"2,002,000"_s, u"1,247,000"_s, u"3,249,000"_s}));
    // The same rows as a fresh list.
    QStringList shown = ctltest::ListShown(list, true), fresh = Fresh(0);
    std::sort(shown.begin(), shown.end());
    std::sort(fresh.begin(), fresh.end());
    EXPECT_EQ(shown, fresh);
}

// Every kind of report follows a write in place and then equals a fresh one.
TEST_F(ReportFollows, EveryKindFollowsAWriteInPlace)
{
    auto dlg = Open();
    CDbListCtrl* list = dlg->List();
    auto* kinds = dlg->Item<QListWidget>(ReportId::Kinds);
    for (int position = 0; position < kinds->count(); ++position) {
        SCOPED_TRACE(position);
        PickKind(*dlg, position);
        QApplication::processEvents();
        QAbstractItemModelTester tester(list->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        test::ModelCounts counts(list->model());
        _tagTransfer t = Expense(21, 1000 + position, 14);
        ASSERT_TRUE(TransferDao::InsertTransfer(t));
        QApplication::processEvents();
        EXPECT_EQ(counts.resets, 0);
        EXPECT_EQ(ctltest::ListShown(list, true), Fresh(position));
    }
    EXPECT_EQ(boxes.count(), 0);
}
