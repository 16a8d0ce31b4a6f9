#include "controls/DbListCtrl.h"
#include "controls/ListSnapshot.h"
#include "controls/tests/ListSnapshotChecks.h"

#include <gtest/gtest.h>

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
    list.SetItemText(0, 0, QStringLiteral("바뀜"));
    list.DeleteItem(1);
    list.SetColumnWidth(0, 10);
    EXPECT_EQ(s.text(0, 0), QStringLiteral("식비"));
    EXPECT_EQ(s.rowCount(), 2);
    EXPECT_EQ(s.column(0).width, 120);
    EXPECT_TRUE(ListSnapshot::FromList(nullptr).isEmpty());
}
