// Writing new rows over a list's rows in place: for each pair of old and
// new row sets, the list ends equal to the new rows, and the model tells
// exactly what changed (rows kept in place are rewritten only when their
// cells or colours changed; no reset), with QAbstractItemModelTester
// watching.

#include "controls/ListRowsInPlace.h"

#include "controls/DbListCtrl.h"
#include "testsupport/ModelCounts.h"

#include <QAbstractItemModelTester>
#include <QApplication>

#include <gtest/gtest.h>

#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace {

// A row named by its letter, showing a number.
ListRow Row(QChar name, double amount, qintptr data = 0)
{
    ListRow r;
    r.cells = ListCells{QString(name), QString()};
    r.cells.setValue(1, CellKind::Money, amount);
    r.data = data;
    return r;
}

std::vector<ListRow> Rows(const QString& names, double amount = 1)
{
    std::vector<ListRow> rows;
    for (QChar c : names)
        rows.push_back(Row(c, amount));
    return rows;
}

QString Names(const CListCtrl& list)
{
    QString out;
    for (int r = 0; r < list.GetItemCount(); ++r)
        out += list.GetItemText(r, 0);
    return out;
}

} // namespace

TEST(ListRowsInPlace, TheListBecomesTheNewRowsTouchingOnlyWhatChanged)
{
    struct Case {
        const char16_t* before;
        const char16_t* after;
        const char16_t* changed; // rows (letters) whose amount changes
        int inserted, removed, rewritten;
    };
    const Case cases[] = {
        {u"abc", u"abc", u"", 0, 0, 0},
        {u"abc", u"abc", u"b", 0, 0, 1},
        {u"abc", u"abxc", u"", 1, 0, 0},      // one row comes
        {u"abxc", u"abc", u"", 0, 1, 0},      // one row goes
        {u"", u"abc", u"", 3, 0, 0},
        {u"abc", u"", u"", 0, 3, 0},
        {u"abc", u"xbyc", u"c", 2, 1, 1},     // a row replaced, one added, one changed
        {u"abcd", u"adbc", u"", 1, 1, 0},     // a row moved: out and in again
        {u"s=s", u"s=ts=", u"", 2, 0, 0},     // rows of one name are matched in order
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((QString::fromUtf16(c.before) + u" -> "_s + QString::fromUtf16(c.after)).toStdString());
        CDbListCtrl list;
        list.SetColumns({{u"이름"_s, 80, LVCFMT_LEFT, CellKind::Text}, {u"금액"_s, 80, LVCFMT_RIGHT, CellKind::Money}});
        QAbstractItemModelTester tester(list.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        const QString before = QString::fromUtf16(c.before);
        for (const ListRow& r : Rows(before)) {
            const int at = list.InsertItem(list.GetItemCount(), QString(), r.data);
            list.SetItemCells(at, r.cells);
        }
        QApplication::processEvents();
        sorami::test::ModelCounts counts(list.model());
        std::vector<ListRow> fresh = Rows(QString::fromUtf16(c.after));
        for (ListRow& r : fresh)
            if (QString::fromUtf16(c.changed).contains(r.cells[0]))
                r.cells.setValue(1, CellKind::Money, 2);
        const RowsReplaced done =
            ReplaceRowsInPlace(&list, fresh, [](const ListRow& r) { return r.cells[0]; });
        QApplication::processEvents();
        EXPECT_EQ(Names(list), QString::fromUtf16(c.after));
        for (int r = 0; r < list.GetItemCount(); ++r) {
            double amount = 0;
            ASSERT_TRUE(list.GetItemValue(r, 1, amount));
            EXPECT_EQ(amount, fresh[size_t(r)].cells.number(1)) << r;
        }
        EXPECT_EQ(done.inserted, c.inserted);
        EXPECT_EQ(done.removed, c.removed);
        EXPECT_EQ(done.rewritten, c.rewritten);
        EXPECT_EQ(counts.resets, 0);
        EXPECT_EQ(counts.inserted, c.inserted);
        EXPECT_EQ(counts.removed, c.removed);
        // Only inserted and rewritten rows are told of.
        EXPECT_LE(counts.changedRows.size(), c.inserted + c.rewritten);
    }
}

// A list in an order of the user's keeps it: rows are matched wherever they
// stand, new ones come at the end.
TEST(ListRowsInPlace, AListInTheUsersOrderKeepsIt)
{
    CDbListCtrl list;
    list.SetColumns({{u"이름"_s, 80, LVCFMT_LEFT, CellKind::Text}, {u"금액"_s, 80, LVCFMT_RIGHT, CellKind::Money}});
    QAbstractItemModelTester tester(list.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (const ListRow& r : Rows(u"dcab"_s)) {
        const int at = list.InsertItem(list.GetItemCount(), QString(), r.data);
        list.SetItemCells(at, r.cells);
    }
    QApplication::processEvents();
    sorami::test::ModelCounts counts(list.model());
    std::vector<ListRow> fresh = Rows(u"abce"_s);
    fresh[1].cells.setValue(1, CellKind::Money, 5);
    const RowsReplaced done =
        ReplaceRowsInPlace(&list, fresh, [](const ListRow& r) { return r.cells[0]; }, true);
    QApplication::processEvents();
    EXPECT_EQ(Names(list), u"cabe"_s);
    EXPECT_EQ(std::tuple(done.inserted, done.removed, done.rewritten), std::tuple(1, 1, 1));
    EXPECT_EQ(counts.resets, 0);
    double b = 0;
    ASSERT_TRUE(list.GetItemValue(2, 1, b));
    EXPECT_EQ(b, 5);
}

// A row's colour is part of what it shows: a colour that came or went
// rewrites it; the check mark stays with the row.
TEST(ListRowsInPlace, ColoursCountAndTheCheckMarkStays)
{
    CDbListCtrl list;
    list.SetColumns({{u"이름"_s, 80, LVCFMT_LEFT, CellKind::Text}, {u"금액"_s, 80, LVCFMT_RIGHT, CellKind::Money}});
    list.SetCheckBoxes(true);
    for (const ListRow& r : Rows(u"ab"_s)) {
        const int at = list.InsertItem(list.GetItemCount(), QString(), r.data);
        list.SetItemCells(at, r.cells);
    }
    list.SetCheck(0, true);
    std::vector<ListRow> fresh = Rows(u"ab"_s);
    fresh[1].hasRowColor = true;
    fresh[1].rowColor = 0x00FF00;
    const RowsReplaced done = ReplaceRowsInPlace(&list, fresh, [](const ListRow& r) { return r.cells[0]; });
    EXPECT_EQ(done.rewritten, 1);
    EXPECT_TRUE(list.GetCheck(0));
    EXPECT_TRUE(list.listModel()->rows()[1].hasRowColor);
}
