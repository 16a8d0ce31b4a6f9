#pragma once
// The snapshot checks every list kind must pass (the lists of controls/ and
// the grids of the screens): a list filled the same way, its columns moved
// and hidden as a user would, taken in screen order with rows and item data.

#include "controls/ListCtrl.h"
#include "controls/ListSnapshot.h"

#include <QHeaderView>
#include <gtest/gtest.h>

namespace ctltest {

template <class List> void FillSnapshotList(List& list)
{
    list.InsertColumn(0, QStringLiteral("항목"), LVCFMT_LEFT, 120);
    list.InsertColumn(1, QStringLiteral("금액"), LVCFMT_RIGHT, 90);
    list.InsertColumn(2, QStringLiteral("비고"), LVCFMT_CENTER, 60);
    list.InsertItem(0, QStringLiteral("식비"), 7);
    list.SetItemText(0, 1, QStringLiteral("12,000"));
    list.SetItemText(0, 2, QStringLiteral("카드"));
    list.InsertItem(1, QStringLiteral("합계"), -1);
    list.SetItemText(1, 1, QStringLiteral("12,000"));
}

// A list filled by FillSnapshotList: the user drags the amount column to
// the front and hides the note; the snapshot takes what the screen shows.
inline void ExpectSnapshotInScreenOrder(CListCtrl* list)
{
    list->horizontalHeader()->moveSection(1, 0);
    list->horizontalHeader()->hideSection(2);
    const ListSnapshot s = ListSnapshot::FromList(list);
    ASSERT_EQ(s.columnCount(), 3);
    ASSERT_EQ(s.rowCount(), 2);
    EXPECT_EQ(s.column(0).caption, QStringLiteral("금액"));
    EXPECT_EQ(s.column(0).format, LVCFMT_RIGHT);
    EXPECT_EQ(s.column(0).width, 90);
    EXPECT_EQ(s.column(1).caption, QStringLiteral("항목"));
    EXPECT_EQ(s.column(1).width, 120);
    EXPECT_EQ(s.column(2).caption, QStringLiteral("비고"));
    EXPECT_EQ(s.column(2).width, 0); // hidden: takes no room
    EXPECT_EQ(s.column(2).format, LVCFMT_CENTER);
    EXPECT_EQ(s.text(0, 0), QStringLiteral("12,000"));
    EXPECT_EQ(s.text(0, 1), QStringLiteral("식비"));
    EXPECT_EQ(s.text(0, 2), QStringLiteral("카드"));
    EXPECT_EQ(s.text(1, 1), QStringLiteral("합계"));
    EXPECT_EQ(s.text(1, 2), QString()); // never set
    EXPECT_EQ(s.itemData(0), 7);
    EXPECT_EQ(s.itemData(1), -1); // the sums row is an ordinary row
    EXPECT_EQ(s.text(5, 0), QString());
    EXPECT_EQ(s.text(0, 9), QString());
}

} // namespace ctltest
