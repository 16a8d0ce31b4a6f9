#include "controls/DbListCtrl.h"
#include "core/Settings.h"
#include "controls/tests/ControlsTestUtil.h"
#include "testsupport/TabChain.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QDate>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using namespace ctltest;
using namespace Qt::Literals::StringLiterals;

namespace {

struct ListFixture : ::testing::Test {
    CDbListCtrl list;
    void SetUp() override
    {
        list.resize(700, 300);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }
    void Columns(int n, int width = 30)
    {
        for (int i = 0; i < n; ++i)
            list.InsertColumn(i, u"C%1"_s.arg(i), LVCFMT_LEFT, width);
    }
    void Fill(int col, const QStringList& texts)
    {
        for (const QString& t : texts) {
            const int r = list.InsertItem(list.GetItemCount(), u"r%1"_s.arg(list.GetItemCount()),
                                          list.GetItemCount());
            list.SetItemText(r, col, t);
        }
    }
    // A cell to fill: a value (of its column's kind) or a text.
    struct Cell {
        Cell(double v) : isValue(true), value(v) {} // NOLINT: a number converts
        Cell(const char* t) : text(QString::fromUtf8(t)) {} // NOLINT: a text converts
        bool isValue = false;
        double value = 0;
        QString text;
    };
    // Columns of the given kinds, 80 pixels wide, named C0, C1, ...
    void KindColumns(std::initializer_list<CellKind> kinds)
    {
        QList<ListColumn> columns;
        for (CellKind k : kinds)
            columns.append({u"C%1"_s.arg(columns.size()), 80, LVCFMT_LEFT, k});
        list.SetColumns(columns);
    }
    void FillCells(int col, const std::vector<Cell>& cells)
    {
        for (const Cell& c : cells) {
            const int r = list.InsertItem(list.GetItemCount(), u"r%1"_s.arg(list.GetItemCount()),
                                          list.GetItemCount());
            if (c.isValue)
                list.SetItemValue(r, col, c.value);
            else
                list.SetItemText(r, col, c.text);
        }
    }
    QStringList Column(int col) const
    {
        QStringList out;
        for (int r = 0; r < list.GetItemCount(); ++r)
            out << list.GetItemText(r, col);
        return out;
    }
};

TEST_F(ListFixture, HeaderClicksToggleDirectionsPerColumn)
{
    Columns(4, 80);
    Fill(2, {u"b"_s, u"c"_s, u"a"_s});
    for (int r = 0; r < 3; ++r)
        list.SetItemText(r, 3, QStringList{u"y"_s, u"x"_s, u"z"_s}[r]);
    QSignalSpy before(&list, &CDbListCtrl::beforeSort), after(&list, &CDbListCtrl::afterSort);
    list.SelectRow(0, false); // "b": the selection travels with its row
    QHeaderView* h = list.horizontalHeader();
    list.PersistColumnWidths(true, u"sortTest"_s); // a named list takes header clicks

    ClickHeader(h, 2);
    EXPECT_EQ(Column(2), (QStringList{"a", "b", "c"}));
    ClickHeader(h, 2);
    EXPECT_EQ(Column(2), (QStringList{"c", "b", "a"}));
    ClickHeader(h, 3);
    EXPECT_EQ(Column(3), (QStringList{"x", "y", "z"}));
    EXPECT_TRUE(list.IsAscending(3));
    ClickHeader(h, 2); // its own last direction: descending again
    EXPECT_EQ(Column(2), (QStringList{"c", "b", "a"}));
    EXPECT_EQ(list.GetSelectedRows().size(), 1);
    EXPECT_EQ(list.GetItemText(list.GetSelectedRows().value(0), 2), u"b"_s);
    EXPECT_EQ(before.count(), 4);
    EXPECT_EQ(after.count(), 4);
    EXPECT_EQ(h->sortIndicatorSection(), 2);
    EXPECT_EQ(h->sortIndicatorOrder(), Qt::DescendingOrder);
    // Item data travels with the rows.
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(list.GetItemText(r, 0), u"r%1"_s.arg(list.GetItemData(r)));

    list.ClearSortMark();
    EXPECT_FALSE(h->isSortIndicatorShown());
    ClickHeader(h, 2); // still toggles the remembered direction
    EXPECT_EQ(Column(2), (QStringList{"a", "b", "c"}));
}

TEST_F(ListFixture, OnlyTheFirstTwentyColumnsSort)
{
    Columns(25, 20);
    Fill(19, {"2", "1"});
    list.SetItemText(0, 20, "2");
    list.SetItemText(1, 20, "1");
    list.OnColumnClick(20);
    EXPECT_EQ(Column(20), (QStringList{"2", "1"}));
    list.OnColumnClick(19);
    EXPECT_EQ(Column(19), (QStringList{"1", "2"}));
    list.DisableSortColumn(19);
    list.OnColumnClick(19);
    EXPECT_EQ(Column(19), (QStringList{"1", "2"}));
    list.EnableSort(false);
    list.SetSortType(19, CDbListCtrl::SORT_TEXT);
    list.OnColumnClick(19);
    EXPECT_EQ(Column(19), (QStringList{"1", "2"}));
}

// Each value kind sorts its values by value; texts come after them in text
// order (a text that looks like a number or a date is a text), empty cells
// last, in both directions. A text sort type orders the shown texts.
TEST_F(ListFixture, SortTypesOrderValuesThenTexts)
{
    const auto day = [](int y, int m, int d) { return double(QDate(y, m, d).toJulianDay()); };
    struct Case {
        CellKind kind;
        int type; // SORT_NONE: the kind's own
        std::vector<Cell> in;
        QStringList asc;
        QStringList desc;
    };
    const Case cases[] = {
        {CellKind::Money, CDbListCtrl::SORT_NONE, {10000, 9000, "", -500, "abc", 1234.5, "1,000"},
         {"-500", "1,234.5", "9,000", "10,000", "1,000", "abc", ""},
         {"10,000", "9,000", "1,234.5", "-500", "abc", "1,000", ""}},
        {CellKind::Count, CDbListCtrl::SORT_NONE, {1500, 20, "nan", 7, "30"}, {"7", "20", "1500", "30", "nan"},
         {"1500", "20", "7", "nan", "30"}},
        {CellKind::Percent, CDbListCtrl::SORT_NONE, {12.5, 9.5, 100, "-"}, {"9.5%", "12.5%", "100.0%", "-"},
         {"100.0%", "12.5%", "9.5%", "-"}},
        {CellKind::Date, CDbListCtrl::SORT_NONE, {day(2024, 3, 1), "nodate", day(2023, 12, 31), "2024-01-05"},
         {"2023-12-31", "2024-03-01", "2024-01-05", "nodate"}, {"2024-03-01", "2023-12-31", "nodate", "2024-01-05"}},
        // Types set by hand last: they stay with the column.
        {CellKind::Money, CDbListCtrl::SORT_TEXT, {9000, 10000, "1,000"}, {"1,000", "10,000", "9,000"},
         {"9,000", "10,000", "1,000"}},
        {CellKind::Text, CDbListCtrl::SORT_TEXT_NOCASE, {"b", "A", "a", "C"}, {"A", "a", "b", "C"},
         {"C", "b", "A", "a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind) * 10 + c.type);
        KindColumns({CellKind::Text, c.kind});
        if (c.type != CDbListCtrl::SORT_NONE)
            list.SetSortType(1, c.type);
        FillCells(1, c.in);
        list.OnColumnClick(1);
        if (!list.IsAscending(1))
            list.OnColumnClick(1);
        EXPECT_EQ(Column(1), c.asc);
        list.OnColumnClick(1);
        EXPECT_EQ(Column(1), c.desc);
        list.OnColumnClick(1); // ascending again for the next case
    }
}

// A text handed to a column of any kind stays the text it is: a number or a
// date in a text column sorts as a text, and one in a value column holds no
// value (it is neither summed nor sorted among the values).
TEST_F(ListFixture, TextsThatLookLikeValuesStayTexts)
{
    KindColumns({CellKind::Text, CellKind::Money, CellKind::Date, CellKind::Text});
    FillCells(1, {"900", 1000, "2,000", -50});
    list.SetItemText(0, 2, u"2025-01-02"_s);
    list.SetItemText(0, 3, u"900"_s);
    list.SetItemText(1, 3, u"1,000"_s);
    list.SetItemText(2, 3, u"80"_s);
    list.SetItemText(3, 3, u"7"_s);
    double v = 0;
    EXPECT_FALSE(list.GetItemValue(0, 1, v));
    EXPECT_FALSE(list.GetItemValue(2, 1, v));
    EXPECT_FALSE(list.GetItemValue(0, 2, v));
    EXPECT_FALSE(list.GetItemValue(0, 3, v));
    EXPECT_EQ(list.GetItemText(0, 1), u"900"_s); // shown as handed
    ASSERT_TRUE(list.GetItemValue(1, 1, v));
    EXPECT_EQ(v, 1000);

    // The text column: in text order, not by number.
    list.OnColumnClick(3);
    if (!list.IsAscending(3))
        list.OnColumnClick(3);
    EXPECT_EQ(Column(3), (QStringList{"1,000", "7", "80", "900"}));
    // The amounts: values first, the texts after them.
    list.OnColumnClick(1);
    if (!list.IsAscending(1))
        list.OnColumnClick(1);
    EXPECT_EQ(Column(1), (QStringList{"-50", "1,000", "2,000", "900"}));
    // Only values add up.
    AddSumRow(&list, 1);
    EXPECT_EQ(list.GetItemText(list.GetItemCount() - 1, 1), u"950"_s);
    EXPECT_EQ(list.GetItemText(list.GetItemCount() - 1, 2), QString());
    EXPECT_EQ(list.GetItemText(list.GetItemCount() - 1, 3), QString());
}

// Columns declared with kinds sort on their cells' values: amounts and counts
// by value, days by date, texts below in both directions; a sort type set by
// hand overrides the kind.
TEST_F(ListFixture, DeclaredKindsSortOnValues)
{
    list.SetColumns({{u"이름"_s, 60, LVCFMT_LEFT, CellKind::Text},
                     {u"금액"_s, 80, LVCFMT_RIGHT, CellKind::Money},
                     {u"날짜"_s, 90, LVCFMT_LEFT, CellKind::Date},
                     {u"건수"_s, 50, LVCFMT_RIGHT, CellKind::Count}});
    EXPECT_EQ(list.GetSortType(0), CDbListCtrl::SORT_TEXT);
    EXPECT_EQ(list.GetSortType(1), CDbListCtrl::SORT_MONEY);
    EXPECT_EQ(list.GetSortType(2), CDbListCtrl::SORT_DATE);
    EXPECT_EQ(list.GetSortType(3), CDbListCtrl::SORT_INT);
    const struct {
        const char16_t* name;
        double amount;      // NAN: the text below instead
        const char16_t* amountText;
        QDate date;         // invalid: "미정"
        int count;
    } rows[] = {
        {u"a", 10000, nullptr, QDate(2025, 1, 2), 12},
        {u"b", 900, nullptr, QDate(2024, 12, 31), 3},
        {u"c", -1000, nullptr, QDate(), 100},
        {u"d", NAN, u"(별도)", QDate(2025, 1, 10), 20},
    };
    for (const auto& r : rows) {
        const int at = list.InsertItem(list.GetItemCount(), QString::fromUtf16(r.name), list.GetItemCount());
        if (std::isnan(r.amount))
            list.SetItemText(at, 1, QString::fromUtf16(r.amountText));
        else
            list.SetItemValue(at, 1, r.amount);
        if (r.date.isValid())
            list.SetItemValue(at, 2, double(r.date.toJulianDay()));
        else
            list.SetItemText(at, 2, u"미정"_s);
        list.SetItemValue(at, 3, r.count);
    }
    double v = 0;
    EXPECT_FALSE(list.GetItemValue(3, 1, v)); // "(별도)" stays a text
    EXPECT_TRUE(list.GetItemValue(0, 2, v));
    EXPECT_EQ(v, double(QDate(2025, 1, 2).toJulianDay()));
    EXPECT_FALSE(list.GetItemValue(2, 2, v));
    EXPECT_EQ(list.GetItemText(0, 1), u"10,000"_s);
    EXPECT_EQ(list.GetItemText(2, 1), u"-1,000"_s);
    EXPECT_EQ(list.GetItemText(0, 2), u"2025-01-02"_s);
    EXPECT_EQ(list.GetItemText(0, 3), u"12"_s);

    const auto names = [this] { return Column(0); };
    const struct {
        int column;
        QStringList asc;
        QStringList desc;
    } sorts[] = {
        {1, {"c", "b", "a", "d"}, {"a", "b", "c", "d"}},
        {2, {"b", "a", "d", "c"}, {"d", "a", "b", "c"}},
        {3, {"b", "a", "d", "c"}, {"c", "d", "a", "b"}},
    };
    for (const auto& s : sorts) {
        SCOPED_TRACE(s.column);
        list.OnColumnClick(s.column);
        if (!list.IsAscending(s.column))
            list.OnColumnClick(s.column);
        EXPECT_EQ(names(), s.asc);
        list.OnColumnClick(s.column);
        EXPECT_EQ(names(), s.desc);
    }
    // By hand: the amounts as texts.
    list.SetSortType(1, CDbListCtrl::SORT_TEXT);
    EXPECT_EQ(list.GetSortType(1), CDbListCtrl::SORT_TEXT);
    list.OnColumnClick(1);
    if (!list.IsAscending(1))
        list.OnColumnClick(1);
    EXPECT_EQ(Column(1), (QStringList{"(별도)", "-1,000", "10,000", "900"}));

    // The sums row adds the values up.
    AddSumRow(&list, 1);
    const int sums = list.GetItemCount() - 1;
    EXPECT_EQ(list.GetItemData(sums), -1);
    EXPECT_EQ(list.GetItemText(sums, 1), u"9,900"_s);
    EXPECT_EQ(list.GetItemText(sums, 2), QString()); // days add up to nothing
    EXPECT_EQ(list.GetItemText(sums, 3), u"135"_s);
}

// For random mixes of values, texts (numbers and dates among them) and empty
// cells the sorted column is in order: values by value, then texts in text
// order, then empty cells; the sums row stays last.
TEST_F(ListFixture, RandomCellsSortValuesThenTexts)
{
    const std::vector<Cell> pool = {"", 0.0, -0.0, 1000, 9999.5, -3, "abc", "2024-01-02", "12:30", "1e3", "  42",
                                    "+7", "NaN", "가나", ".5", 1e15, -1e15, 0.5, "1,000", 42};
    QRandomGenerator rng(7);
    for (CellKind kind : {CellKind::Money, CellKind::Count, CellKind::Date, CellKind::Percent}) {
        SCOPED_TRACE(int(kind));
        KindColumns({CellKind::Text, kind});
        std::vector<Cell> in;
        for (int i = 0; i < 300; ++i)
            in.push_back(pool[size_t(rng.bounded(int(pool.size())))]);
        FillCells(1, in);
        list.InsertItem(list.GetItemCount(), u"합계"_s, -1);
        list.SetItemValue(list.GetItemCount() - 1, 1, -999999);
        for (int pass = 0; pass < 2; ++pass) {
            list.OnColumnClick(1);
            const bool asc = list.IsAscending(1);
            ASSERT_EQ(list.GetItemData(list.GetItemCount() - 1), -1);
            const auto rank = [&](int r) {
                double v = 0;
                return list.GetItemValue(r, 1, v) ? 0 : list.GetItemText(r, 1).isEmpty() ? 2 : 1;
            };
            for (int r = 0; r + 2 < list.GetItemCount(); ++r) {
                const int a = rank(r), b = rank(r + 1);
                ASSERT_LE(a, b) << "row " << r;
                if (a != b)
                    continue;
                if (a == 0) {
                    double x = 0, y = 0;
                    list.GetItemValue(r, 1, x);
                    list.GetItemValue(r + 1, 1, y);
                    if (kind == CellKind::Count)
                        x = std::trunc(x), y = std::trunc(y);
                    EXPECT_TRUE(asc ? x <= y : x >= y) << x << " " << y;
                } else if (a == 1) {
                    const int c = QString::compare(list.GetItemText(r, 1), list.GetItemText(r + 1, 1));
                    EXPECT_TRUE(asc ? c <= 0 : c >= 0);
                }
            }
        }
    }
}

TEST_F(ListFixture, ColoursTravelWithRowsAndSumRowStaysLast)
{
    KindColumns({CellKind::Text, CellKind::Money, CellKind::Text});
    FillCells(1, {300, 100, 200});
    list.SetRowColor(0, 0x0000FF);      // the 300 row, red
    list.SetCellColor(1, 2, 0x00FF00);  // the 100 row, column 2
    list.SetColumnColor(0, 0xFF0000);
    AddSumRow(&list, 1);
    ASSERT_EQ(list.GetItemCount(), 4);
    list.OnColumnClick(1);
    EXPECT_EQ(Column(1), (QStringList{"100", "200", "300", "600"}));
    COLORREF c = 0;
    ASSERT_TRUE(list.FindRowColor(2, c));
    EXPECT_EQ(c, 0x0000FFu);
    EXPECT_FALSE(list.FindRowColor(0, c));
    ASSERT_TRUE(list.GetCellColor(0, 2, c));
    EXPECT_EQ(c, 0x00FF00u);
    EXPECT_EQ(list.GetItemData(3), -1);
    EXPECT_EQ(list.GetItemText(3, 0), u"합계"_s);
    list.OnColumnClick(1);
    EXPECT_EQ(Column(1), (QStringList{"300", "200", "100", "600"}));
    // Precedence: tint > cell > column > row.
    EXPECT_EQ(list.CellBackground(2, 2), ColorFromRef(0x00FF00));
    EXPECT_EQ(list.CellBackground(2, 0), ColorFromRef(0xFF0000));
    EXPECT_EQ(list.CellBackground(0, 1), ColorFromRef(0x0000FF));
    list.SetCheckBoxes(true);
    list.SetCheckTint(true);
    list.SetCheck(2, true);
    for (int col = 0; col < 3; ++col)
        EXPECT_EQ(list.CellBackground(2, col), QColor(0xC8, 0xE6, 0xE6));
    EXPECT_FALSE(list.RemoveRowColor(1));
    EXPECT_TRUE(list.RemoveRowColor(0));
    EXPECT_FALSE(list.FindRowColor(0, c));
    // A colour set for a row that does not exist yet shows once the row is there.
    list.SetRowColor(7, 0x445566);
    EXPECT_TRUE(list.FindRowColor(7, c));
    while (list.GetItemCount() < 8)
        list.InsertItem(list.GetItemCount(), u"x"_s);
    EXPECT_EQ(list.CellBackground(7, 1), ColorFromRef(0x445566));
    EXPECT_TRUE(list.RemoveRowColor(7));
    EXPECT_EQ(list.CellBackground(7, 1), std::nullopt);
    list.ClearColors();
    EXPECT_FALSE(list.FindColumnColor(0, c));
    // DeleteAllItems clears colours; the base deletion keeps the column colours.
    list.SetColumnColor(1, 0x123456);
    static_cast<CListCtrl&>(list).DeleteAllItems();
    EXPECT_TRUE(list.FindColumnColor(1, c));
    list.DeleteAllItems();
    EXPECT_FALSE(list.FindColumnColor(1, c));
}

TEST_F(ListFixture, ColumnWidthsLoadSaveAndUnnamedHeaderIgnoresPresses)
{
    Columns(3, 50);
    sorami::WriteIniString(u"Column"_s, u"widths"_s, u"100,abc"_s);
    list.PersistColumnWidths(true, u"widths"_s);
    EXPECT_EQ(list.GetColumnWidth(0), 100);
    EXPECT_EQ(list.GetColumnWidth(1), 0);
    EXPECT_EQ(list.GetColumnWidth(2), 50);

    // Drag the divider after column 0 by 40 pixels: saved about 50 ms after release.
    list.SetColumnWidth(1, 60);
    QHeaderView* h = list.horizontalHeader();
    const QPoint edge(h->sectionViewportPosition(0) + h->sectionSize(0) - 1, h->height() / 2);
    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, edge);
    QMouseEvent move(QEvent::MouseMove, QPointF(edge + QPoint(40, 0)), h->viewport()->mapToGlobal(QPointF(edge + QPoint(40, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(h->viewport(), &move);
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, edge + QPoint(40, 0));
    EXPECT_EQ(list.GetColumnWidth(0), 140);
    EXPECT_EQ(sorami::GetIniString(u"Column"_s, u"widths"_s), u"100,abc"_s);
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return sorami::GetIniString(u"Column"_s, u"widths"_s) == u"140,60,50"_s; },
        5000));

    // A list that was never named: header clicks do nothing, dividers do not move.
    CDbListCtrl plain;
    plain.resize(300, 200);
    plain.show();
    plain.InsertColumn(0, "a", LVCFMT_LEFT, 80);
    plain.InsertColumn(1, "b", LVCFMT_LEFT, 80);
    plain.InsertItem(0, "2");
    plain.InsertItem(1, "1");
    ClickHeader(plain.horizontalHeader(), 0);
    EXPECT_EQ(plain.GetItemText(0, 0), u"2"_s);
    QHeaderView* ph = plain.horizontalHeader();
    const QPoint pedge(ph->sectionSize(0) - 1, ph->height() / 2);
    QTest::mousePress(ph->viewport(), Qt::LeftButton, {}, pedge);
    QMouseEvent pmove(QEvent::MouseMove, QPointF(pedge + QPoint(30, 0)), ph->viewport()->mapToGlobal(QPointF(pedge + QPoint(30, 0))),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ph->viewport(), &pmove);
    QTest::mouseRelease(ph->viewport(), Qt::LeftButton, {}, pedge + QPoint(30, 0));
    EXPECT_EQ(plain.GetColumnWidth(0), 80);
}

TEST_F(ListFixture, ClickBelowRowsKeepsSelection)
{
    Columns(2, 100);
    Fill(1, {"a", "b"});
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.GetSubItemRect(1, 1).center());
    EXPECT_EQ(list.GetSelectedRows(), QList<int>{1});
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(50, list.viewport()->height() - 5));
    EXPECT_EQ(list.GetSelectedRows(), QList<int>{1});
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, list.GetSubItemRect(0, 0).center());
    EXPECT_TRUE(HasMultipleSelection(&list));
    list.SelectRow(0, true);
    EXPECT_FALSE(HasMultipleSelection(&list));
    list.ClearSelection();
    EXPECT_FALSE(HasMultipleSelection(&list));
}

TEST_F(ListFixture, SumRowAndRowDeletion)
{
    KindColumns({CellKind::Text, CellKind::Text, CellKind::Money, CellKind::Money});
    FillCells(2, {1000, "", 2500});
    AddSumRow(&list, 2);
    ASSERT_EQ(list.GetItemCount(), 4);
    EXPECT_EQ(list.GetItemText(3, 0), u"합계"_s);
    EXPECT_EQ(list.GetItemText(3, 2), u"3,500"_s);
    EXPECT_EQ(list.GetItemText(3, 3), QString());
    AddSumRow(&list, 2);
    int sums = 0;
    for (int r = 0; r < list.GetItemCount(); ++r)
        sums += list.GetItemData(r) == -1;
    EXPECT_EQ(sums, 1);

    EXPECT_TRUE(DeleteEmptyRows(&list, 2, true));
    EXPECT_EQ(list.GetItemCount(), 4);
    EXPECT_TRUE(DeleteEmptyRows(&list, 2, false));
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_FALSE(DeleteEmptyRows(&list, 2, true));
    EXPECT_EQ(list.GetItemText(2, 2), u"3,500"_s);

    list.SetItemSelected(0, true);
    list.SetItemSelected(2, true); // the sums row is never deleted this way
    DeleteSelectedRows(&list, 2);
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetItemText(0, 2), u"2,500"_s);
    EXPECT_EQ(list.GetItemText(1, 2), u"2,500"_s);
    EXPECT_EQ(list.GetItemData(1), -1);
    // No column at or after the first one given: no sums row.
    AddSumRow(&list, 9);
    EXPECT_EQ(list.GetItemCount(), 1);
}

TEST_F(ListFixture, ScreenshotWithKoreanText)
{
    list.resize(640, 220);
    const char* titles[] = {"날짜", "대분류", "소분류", "출금액", "입금액", "메모"};
    const int fmts[] = {LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_RIGHT, LVCFMT_LEFT};
    const CellKind kinds[] = {CellKind::Text, CellKind::Text, CellKind::Text, CellKind::Money, CellKind::Money,
                              CellKind::Text};
    for (int i = 0; i < 6; ++i)
        list.InsertColumn(i, ListColumn{QString::fromUtf8(titles[i]), i == 5 ? 150 : 90, fmts[i], kinds[i]});
    list.SetGridLines(true);
    const char* rows[][6] = {{"2024-05-01", "식비", "외식", "12000", "", "점심 김치찌개"},
                             {"2024-05-02", "교통비", "버스", "1500", "", "출근"},
                             {"2024-05-03", "수입", "월급", "", "3000000", "5월 급여"},
                             {"2024-05-04", "주거비", "관리비", "230000", "", "아파트 관리비"}};
    for (auto& r : rows) {
        const int i = list.InsertItem(list.GetItemCount(), QString::fromUtf8(r[0]), list.GetItemCount() + 1);
        for (int c = 1; c < 6; ++c) {
            if (kinds[c] == CellKind::Money && *r[c])
                list.SetItemValue(i, c, std::atof(r[c]));
            else
                list.SetItemText(i, c, QString::fromUtf8(r[c]));
        }
    }
    list.SetRowColor(1, 0xD3D3FF);
    list.SetColumnColor(3, RGBRef(244, 242, 235));
    AddSumRow(&list, 3);
    list.PersistColumnWidths(true, u"shot"_s);
    list.OnColumnClick(3);
    QApplication::processEvents();
    // What the picture shows: every heading and every cell whole in its
    // column, the Korean texts among them, and the sums row kept last.
    ASSERT_EQ(list.GetItemCount(), 5);
    const QFontMetrics fm = list.fontMetrics();
    QStringList shown;
    for (int c = 0; c < list.GetColumnCount(); ++c) {
        const QString title = list.model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(list.horizontalHeader()->sectionSize(c), fm.horizontalAdvance(title)) << title.toStdString();
        for (int r = 0; r < list.GetItemCount(); ++r) {
            const QString text = list.GetItemText(r, c);
            shown << text;
            EXPECT_GE(list.GetSubItemRect(r, c).width(), fm.horizontalAdvance(text)) << text.toStdString();
        }
    }
    for (const char* text : {"점심 김치찌개", "아파트 관리비", "교통비", "3,000,000"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(text))) << text;
    EXPECT_EQ(list.GetItemText(4, 3), u"243,500"_s);
    EXPECT_TRUE(SaveShot(&list, u"CDbListCtrl"_s));
}

} // namespace

// A list is one stop of its window's Tab chain, whatever it holds: Tab and
// Shift+Tab take the focus on to the next and previous control, and a round
// of Tabs from the first control comes back to it through the list.
TEST(ListTabChain, TabAndShiftTabLeaveTheList)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit(&window);
    auto* list = new CDbListCtrl(&window);
    auto* after = new QPushButton(u"확인"_s, &window);
    for (QWidget* w : {static_cast<QWidget*>(before), static_cast<QWidget*>(list), static_cast<QWidget*>(after)})
        layout->addWidget(w);
    for (int c = 0; c < 6; ++c)
        list->InsertColumn(c, u"C%1"_s.arg(c), LVCFMT_LEFT, 200);
    for (int r = 0; r < 40; ++r)
        list->InsertItem(r, u"r%1"_s.arg(r), r);
    window.resize(400, 200);
    const QStringList faults = sorami::test::TabChainFaults(&window);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();

    // From the list's last cell as from its first.
    list->setCurrentIndex(list->model()->index(39, 5));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), before);
    EXPECT_EQ(list->currentIndex(), list->model()->index(39, 5)); // the cursor stays where it was
}
