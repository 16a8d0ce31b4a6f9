#include "controls/DbListCtrl.h"
#include "controls/ListSnapshot.h"
#include "controls/tests/ListSnapshotChecks.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

using ctltest::FillSnapshotList;

TEST(ListSnapshot, TakesColumnsInScreenOrderWithTheirRowsAndItemData)
{
    CDbListCtrl db;
    FillSnapshotList(db);
    ctltest::ExpectSnapshotInScreenOrder(&db);
}

TEST(ListSnapshot, LaterChangesOfTheListDoNotReachIt)
{
    CDbListCtrl list;
    FillSnapshotList(list);
    const ListSnapshot s = ListSnapshot::FromList(&list);
    list.SetItemText(0, 0, u"바뀜"_s);
    list.DeleteItem(1);
    list.SetColumnWidth(0, 10);
    EXPECT_EQ(s.text(0, 0), u"식비"_s);
    EXPECT_EQ(s.rowCount(), 2);
    EXPECT_EQ(s.column(0).width, 120);
    EXPECT_TRUE(ListSnapshot::FromList(nullptr).isEmpty());
}

// The snapshot keeps each column's kind and each cell's value: print and
// export read the amounts and days as values, in the columns' screen order,
// and a value changed in the list later does not reach the snapshot.
TEST(ListSnapshot, KeepsKindsAndValues)
{
    CDbListCtrl list;
    list.SetColumns({{u"날짜"_s, 80, LVCFMT_LEFT, CellKind::Date},
                     {u"금액"_s, 90, LVCFMT_RIGHT, CellKind::Money},
                     {u"메모"_s, 90, LVCFMT_LEFT, CellKind::Text}});
    list.InsertItem(0, QString(), 1);
    list.SetItemValue(0, 0, 2460000);
    list.SetItemValue(0, 1, 12000);
    list.SetItemText(0, 2, u"점심"_s);
    list.horizontalHeader()->moveSection(2, 0);
    const ListSnapshot s = ListSnapshot::FromList(&list);
    list.SetItemValue(0, 1, 5);
    ASSERT_EQ(s.columnCount(), 3);
    EXPECT_EQ(s.column(0).kind, CellKind::Text);
    EXPECT_EQ(s.column(1).kind, CellKind::Date);
    EXPECT_EQ(s.column(2).kind, CellKind::Money);
    double value = 0;
    EXPECT_FALSE(s.value(0, 0, value));
    ASSERT_TRUE(s.value(0, 1, value));
    EXPECT_EQ(value, 2460000);
    ASSERT_TRUE(s.value(0, 2, value));
    EXPECT_EQ(value, 12000);
    EXPECT_EQ(s.text(0, 2), u"12,000"_s);
    EXPECT_EQ(s.text(0, 0), u"점심"_s);
}
