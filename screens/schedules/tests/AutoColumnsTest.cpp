// The scheduled list's column table, the cells it makes of the data layer's
// rows, and the list following each write by its key: an add, an edit, an
// entry today, a delete and a reorder reset no model and touch exactly the
// rows that changed, and the list then equals one loaded afresh.

#include "ScheduleFixture.h"

#include "screens/schedules/AutoColumns.h"
#include "screens/schedules/DlgAutoManager.h"
#include "screens/schedules/DlgAutoTrans.h"

#include "controls/DbListCtrl.h"
#include "controls/tests/ListShown.h"
#include "testsupport/ModelCounts.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace sorami;
using namespace sorami::screens::schedules;
using namespace Qt::Literals::StringLiterals;

namespace {



// The list a scheduled list opened now shows.
QStringList FreshList(bool instalments)
{
    CDlgAutoTrans fresh(false, instalments);
    fresh.show();
    return ctltest::ListShown(fresh.list());
}

class FollowingList : public test::ScheduleTest {};

} // namespace

TEST(AutoColumns, TheTableHoldsTheListsColumnsAndTheCellsTheirValues)
{
    const std::span<const RecordColumn<AutoListRow>> table = AutoColumns();
    struct Case {
        AutoCol col;
        const char16_t* title;
        CellKind kind;
        int format;
    };
    const Case cases[] = {
        {AutoCol::Kind, u"*", CellKind::Text, LVCFMT_LEFT},
        {AutoCol::Title, u"제목", CellKind::Text, LVCFMT_LEFT},
        {AutoCol::Money, u"금액", CellKind::Money, LVCFMT_RIGHT},
        {AutoCol::Next, u"다음 거래일", CellKind::Date, LVCFMT_LEFT},
        {AutoCol::Cycle, u"거래 주기", CellKind::Text, LVCFMT_LEFT},
    };
    ASSERT_EQ(table.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(Col(c.col));
        EXPECT_EQ(table[size_t(Col(c.col))].column.title, QString::fromUtf16(c.title));
        EXPECT_EQ(table[size_t(Col(c.col))].column.kind, c.kind);
        EXPECT_EQ(table[size_t(Col(c.col))].column.format, c.format);
    }

    // The cycle's text, written from the stored cycle.
    for (auto [x, y, text] : {std::tuple{0, 10, u"10일 마다"}, {1, 25, u"1개월마다 25일"}, {3, 0, u"3개월마다 마지막날"},
                              {102, 1, u"2주마다 월요일"}, {101, 0, u"1주마다 일요일"}})
        EXPECT_EQ(CycleText(x, y), QString::fromUtf16(text)) << x << "," << y;

    // The amount and a next date that is a day are values; a stored date
    // that is no day shows as it is stored; an installment shows its progress.
    AutoListRow r;
    r.type = 1;
    r.title = u"관리비"_s;
    r.money = 150000.5;
    r.next = u"2025-04-25"_s;
    r.day = int(QDate(2025, 4, 25).toJulianDay());
    r.x = 1;
    r.y = 25;
    ListCells cells = AutoListCells(r);
    EXPECT_EQ(cells[Col(AutoCol::Kind)], u"지출"_s);
    EXPECT_EQ(cells.kind(Col(AutoCol::Money)), CellKind::Money);
    EXPECT_EQ(cells.number(Col(AutoCol::Money)), 150000.5);
    EXPECT_EQ(cells.kind(Col(AutoCol::Next)), CellKind::Date);
    EXPECT_EQ(cells.number(Col(AutoCol::Next)), QDate(2025, 4, 25).toJulianDay());
    EXPECT_EQ(cells[Col(AutoCol::Cycle)], u"1개월마다 25일"_s);
    r.day = 0;
    r.next = u"2025-02-30"_s;
    r.instalment = true;
    r.progress = u"2/3개월 300,000 12%"_s;
    cells = AutoListCells(r);
    EXPECT_EQ(cells[Col(AutoCol::Kind)], u"할부"_s);
    EXPECT_EQ(cells.kind(Col(AutoCol::Next)), CellKind::Text);
    EXPECT_EQ(cells[Col(AutoCol::Next)], u"2025-02-30"_s);
    EXPECT_EQ(cells[Col(AutoCol::Cycle)], u"2/3개월 300,000 12%"_s);
}

TEST_F(FollowingList, TheScheduledListFollowsEachWriteRowByRow)
{
    const int a = AddScheduled(Expense(u"가"_s, 1000), u"2025-04-01"_s, 1, 1, 0, -1, 0);
    const int b = AddScheduled(Expense(u"나"_s, 2000), u"2025-04-02"_s, 1, 2, 0, -1, 1);
    AddScheduled(Expense(u"다"_s, 3000), u"2025-04-03"_s, 1, 3, 0, -1, 2);
    CDlgAutoTrans dlg(false, false);
    CDbListCtrl* list = dlg.list();
    // The tester watches the list from before it loads.
    QAbstractItemModelTester tester(list->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    dlg.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(list->GetItemCount(), 3);
    const auto click = [&](AutoTransId id) {
        QTest::mouseClick(dlg.findChild<QPushButton*>(IdName(id)), Qt::LeftButton);
    };
    const auto rowOf = [&](int key) {
        for (int r = 0; r < list->GetItemCount(); ++r)
            if (list->GetItemData(r) == key)
                return r;
        return -1;
    };
    test::ModelCounts counts(list->model());

    // The list keeps the order the user gave it: a header click sorts nothing.
    const QStringList before = ctltest::ListShown(list);
    list->OnColumnClick(Col(AutoCol::Money));
    EXPECT_EQ(ctltest::ListShown(list), before);
    EXPECT_EQ(counts.layouts, 0);

    // Add: one row inserted at its place (the end), nothing else touched.
    templateAnswer = [](const screens::ScheduledTemplateRequest&) { return Expense(u"라"_s, 4000); };
    OnNextModal([](QWidget* w) {
        auto* m = qobject_cast<CDlgAutoManager*>(w);
        ASSERT_NE(m, nullptr);
        QTest::mouseClick(m->findChild<QPushButton*>(IdName(AutoManagerId::Write)), Qt::LeftButton);
        QTest::mouseClick(m->findChild<QPushButton*>(IdName(AutoManagerId::Save)), Qt::LeftButton);
    });
    click(AutoTransId::Add);
    QCoreApplication::processEvents();
    EXPECT_EQ(counts.resets, 0);
    EXPECT_EQ(counts.inserted, 1);
    EXPECT_EQ(counts.removed, 0);
    EXPECT_TRUE(counts.changedRows.subtract({3}).isEmpty());
    EXPECT_EQ(list->GetItemText(3, Col(AutoCol::Title)), u"라"_s);
    EXPECT_EQ(ctltest::ListShown(list), FreshList(false));

    // Edit: the one row rewritten in place; the selection stays on it.
    counts.clear();
    list->SelectRow(rowOf(b), true);
    OnNextModal([](QWidget* w) {
        auto* m = qobject_cast<CDlgAutoManager*>(w);
        ASSERT_NE(m, nullptr);
        m->findChild<QLineEdit*>(IdName(AutoManagerId::Day))->setText(u"20"_s);
        QTest::mouseClick(m->findChild<QPushButton*>(IdName(AutoManagerId::Save)), Qt::LeftButton);
    });
    click(AutoTransId::Edit);
    QCoreApplication::processEvents();
    EXPECT_EQ(counts.resets, 0);
    EXPECT_EQ(counts.inserted, 0);
    EXPECT_EQ(counts.removed, 0);
    EXPECT_EQ(counts.changedRows, QSet<int>{1});
    EXPECT_EQ(list->GetItemText(1, Col(AutoCol::Cycle)), u"1개월마다 20일"_s);
    double next = 0;
    ASSERT_TRUE(list->GetItemValue(1, Col(AutoCol::Next), next));
    EXPECT_EQ(next, QDate(2025, 4, 20).toJulianDay());
    EXPECT_EQ(list->GetSelectedRows(), QList<int>{1});
    EXPECT_EQ(ctltest::ListShown(list), FreshList(false));

    // Entering a row today moves it on a cycle: that row alone is rewritten.
    counts.clear();
    list->SelectRow(rowOf(a), true);
    boxes.answer(IDYES);
    click(AutoTransId::EnterAll);
    QCoreApplication::processEvents();
    EXPECT_EQ(Sqlite(u"select count(*) from t_transfer"_s), u"1"_s);
    EXPECT_EQ(counts.resets, 0);
    EXPECT_EQ(counts.inserted + counts.removed, 0);
    EXPECT_EQ(counts.changedRows, QSet<int>{0});
    EXPECT_EQ(list->GetItemText(0, Col(AutoCol::Next)), u"2025-05-01"_s);
    EXPECT_EQ(ctltest::ListShown(list), FreshList(false));

    // Reorder: the row leaves its place and takes the one above.
    counts.clear();
    list->SelectRow(2, true);
    click(AutoTransId::Up);
    QCoreApplication::processEvents();
    EXPECT_EQ(counts.resets, 0);
    EXPECT_EQ(counts.removed, 1);
    EXPECT_EQ(counts.inserted, 1);
    EXPECT_TRUE(counts.changedRows.subtract({1, 2}).isEmpty());
    EXPECT_EQ(list->GetItemText(1, Col(AutoCol::Title)), u"다"_s);
    EXPECT_EQ(ctltest::ListShown(list), FreshList(false));

    // Delete: the row removed, no other touched.
    counts.clear();
    list->SelectRow(rowOf(b), true);
    boxes.answer(IDYES);
    click(AutoTransId::Delete);
    QCoreApplication::processEvents();
    EXPECT_EQ(counts.resets, 0);
    EXPECT_EQ(counts.removed, 1);
    EXPECT_EQ(counts.inserted, 0);
    EXPECT_EQ(rowOf(b), -1);
    EXPECT_EQ(ctltest::ListShown(list), FreshList(false));

    // A write the list cannot place (many rows at once) reloads it once.
    counts.clear();
    ASSERT_TRUE(AutoDao::UpdateOrder({int(list->GetItemData(2)), int(list->GetItemData(1)), int(list->GetItemData(0))}));
    EXPECT_EQ(counts.resets, 1);
    EXPECT_EQ(ctltest::ListShown(list), FreshList(false));
}

// The installment history follows an entry of its row: rewritten while
// payments remain, removed by the last one.
TEST_F(FollowingList, TheInstalmentHistoryFollowsItsRowsPayments)
{
    const int key = AddInstalment(u"노트북"_s, 100000, u"2025-03-01"_s, 3, 2);
    CDlgAutoTrans dlg(false, true);
    CDbListCtrl* list = dlg.list();
    QAbstractItemModelTester tester(list->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    dlg.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(list->GetItemText(0, Col(AutoCol::Cycle)), u"2/3개월 300000 %"_s);
    test::ModelCounts counts(list->model());
    _tagAuto a;
    _tagTransfer t;
    ASSERT_TRUE(AutoDao::GetAuto(key, a, t));
    t.type = a.type;
    t.year = 2025;
    t.month = 3;
    t.day = 1;
    ASSERT_TRUE(AutoDao::EnterDue(key, t));
    EXPECT_EQ(counts.resets + counts.inserted + counts.removed, 0);
    EXPECT_EQ(counts.changedRows, QSet<int>{0});
    EXPECT_EQ(list->GetItemText(0, Col(AutoCol::Cycle)), u"3/3개월 300000 %"_s);
    EXPECT_EQ(ctltest::ListShown(list), FreshList(true));
    ASSERT_TRUE(AutoDao::GetAuto(key, a, t));
    t.type = a.type;
    t.year = 2025;
    t.month = 4;
    t.day = 1;
    ASSERT_TRUE(AutoDao::EnterDue(key, t));
    EXPECT_EQ(counts.resets, 0);
    EXPECT_EQ(counts.removed, 1);
    EXPECT_EQ(list->GetItemCount(), 0);
}
