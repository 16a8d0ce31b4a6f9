#pragma once
// The snapshot checks every list kind must pass (the lists of controls/ and
// the grids of the screens): a list filled the same way, its columns moved
// and hidden as a user would, taken in screen order with rows and item data.

#include "controls/ListCtrl.h"
#include "controls/ListSnapshot.h"

#include <QHeaderView>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace ctltest {

template <class List> void FillSnapshotList(List& list)
{
    list.InsertColumn(0, u"항목"_s, LVCFMT_LEFT, 120);
    list.InsertColumn(1, u"금액"_s, LVCFMT_RIGHT, 90);
    list.InsertColumn(2, u"비고"_s, LVCFMT_CENTER, 60);
    list.InsertItem(0, u"식비"_s, 7);
    list.SetItemText(0, 1, u"12,000"_s);
    list.SetItemText(0, 2, u"카드"_s);
    list.InsertItem(1, u"합계"_s, -1);
    list.SetItemText(1, 1, u"12,000"_s);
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
    EXPECT_EQ(s.column(0).caption, u"금액"_s);
    EXPECT_EQ(s.column(0).format, LVCFMT_RIGHT);
    EXPECT_EQ(s.column(0).width, 90);
    EXPECT_EQ(s.column(1).caption, u"항목"_s);
    EXPECT_EQ(s.column(1).width, 120);
    EXPECT_EQ(s.column(2).caption, u"비고"_s);
    EXPECT_EQ(s.column(2).width, 0); // hidden: takes no room
    EXPECT_EQ(s.column(2).format, LVCFMT_CENTER);
    EXPECT_EQ(s.text(0, 0), u"12,000"_s);
    EXPECT_EQ(s.text(0, 1), u"식비"_s);
    EXPECT_EQ(s.text(0, 2), u"카드"_s);
    EXPECT_EQ(s.text(1, 1), u"합계"_s);
    EXPECT_EQ(s.text(1, 2), QString()); // never set
    EXPECT_EQ(s.itemData(0), 7);
    EXPECT_EQ(s.itemData(1), -1); // the sums row is an ordinary row
    EXPECT_EQ(s.text(5, 0), QString());
    EXPECT_EQ(s.text(0, 9), QString());
}

} // namespace ctltest
