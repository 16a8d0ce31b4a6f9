// The category transactions view as a user drives it: the rows of a high or
// a low category over a period, the sums, modify, delete one or the ticked
// ones (a refused row stays, a failed commit changes nothing), and the
// changed flag the report panel reads after the dialog; the ledger judged
// by the sqlite3 CLI.

#include "screens/translist/DlgTransDetail.h"
#include "screens/translist/tests/DetailTestLedger.h"

#include "screens/ScreenRegistry.h"
#include "controls/ListHelpers.h"
#include "core/Utility.h"
#include "testsupport/ScreenCheck.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>

using namespace sorami;
using namespace sorami::screens;
using namespace Qt::Literals::StringLiterals;
using sorami::test::BoxWatch;

namespace {

void Click(CDialog& d, TransDetailId id) { QTest::mouseClick(d.Item<QPushButton>(id), Qt::LeftButton); }

} // namespace

class DlgTransDetailTest : public test::DetailTestLedger {
protected:
    // Five May rows of 식비 (two low categories), one of 식비 in June, one of
    // another category in May.
    void MakeRows()
    {
        k[0] = Tr(1, 12000, bankKey, -1, "2024-05-03", Eat, u"it's"_s);
        k[1] = Tr(1, 4500, checkKey, -1, "2024-05-01", Market, u"마트"_s);
        k[2] = Tr(1, 30000, bankKey, -1, "2024-05-10", Eat, u"회식"_s, 7);
        k[3] = Tr(0, 2000, -1, bankKey, "2024-05-10", Eat, u"환불"_s); // income filed under an expense category
        k[4] = Tr(1, 8000, cashKey, -1, "2024-05-31", Market, u"시장"_s);
        outside = Tr(1, 9999, bankKey, -1, "2024-06-01", Eat);
        other = Tr(1, 7777, bankKey, -1, "2024-05-15", OtherLow);
        // A credit-card flag on income is stored, but only card expenses say so.
        ExecDML(u"update t_transfer set t_card=1 where t_key in (?1, ?2)"_s, {k[0], k[3]});
        ExecDML(u"update t_transfer set t_col=2 where t_key=?1"_s, {k[2]});
    }
    int k[5] = {};
    int outside = -1, other = -1;
};

TEST_F(DlgTransDetailTest, ListsTheCategoryOverThePeriodWithItsSums)
{
    MakeRows();
    CDlgTransDetail dlg(2024, 5, 1, 2024, 5, 31, true, Food);
    dlg.show();
    CDbListCtrl* list = dlg.List();
    EXPECT_EQ(dlg.windowTitle(), u"상세 보기"_s);
    EXPECT_EQ(RowKeys(list), (QList<int>{k[1], k[0], k[2], k[3], k[4]}));
    const QString simple = GetTransferPropertyName(2);
    EXPECT_EQ(RowTexts(list, 1), (QStringList{u"지출"_s, u"2024-05-03"_s, u"식비"_s, u"a&b <b>"_s, u"12,000"_s, QString(),
                                              simple + u"(카드)"_s, u"통장"_s, QString(), u"it's"_s, u"본인"_s}));
    EXPECT_EQ(RowTexts(list, 3).mid(4, 3), (QStringList{QString(), u"2,000"_s, GetTransferPropertyName(0)}));
    // The sums are those sqlite3 adds up over the same rows.
    const QString out = Cli(u"select sum(t_money) from t_transfer where t_type=1 and t_date between '2024-05-01' "
                            "and '2024-05-31' and t_low in (9002, 9003)"_s);
    EXPECT_EQ(out, u"54500.0"_s);
    EXPECT_EQ(dlg.Item<QLabel>(TransDetailId::Sums)->text(), u"출금합계: 54,500, 입금합계: 2,000"_s);

    // The palette colour follows its row through a sort by amount.
    COLORREF colour = 0;
    QString text;
    ASSERT_TRUE(list->FindRowColor(2, colour));
    EXPECT_EQ(colour, GetHighlightColor(2, text));
    list->OnColumnClick(4);
    const int moved = RowOf(list, k[2]);
    EXPECT_NE(moved, 2);
    ASSERT_TRUE(list->FindRowColor(moved, colour));
    EXPECT_EQ(colour, GetHighlightColor(2, text));
    for (int r = 0; r < list->GetItemCount(); ++r) {
        if (r != moved) {
            EXPECT_FALSE(list->FindRowColor(r, colour)) << r;
        }
    }

    // One low category.
    CDlgTransDetail low(2024, 5, 1, 2024, 5, 31, false, Market);
    low.show();
    EXPECT_EQ(RowKeys(low.List()), (QList<int>{k[1], k[4]}));
    EXPECT_EQ(low.Item<QLabel>(TransDetailId::Sums)->text(), u"출금합계: 12,500, 입금합계: 0"_s);

    // Tick all, then untick all.
    QTest::mouseClick(dlg.Item<QCheckBox>(TransDetailId::TickAll), Qt::LeftButton);
    for (int r = 0; r < list->GetItemCount(); ++r)
        EXPECT_TRUE(list->GetCheck(r)) << r;
    QTest::mouseClick(dlg.Item<QCheckBox>(TransDetailId::TickAll), Qt::LeftButton);
    for (int r = 0; r < list->GetItemCount(); ++r)
        EXPECT_FALSE(list->GetCheck(r)) << r;
}

// The report panel's "(항목 없음)" row opens the uncategorised transactions
// of its type over its period (none, NULL, deleted, of the other kind), and
// the view's sum is what sqlite3 sums over them.
TEST_F(DlgTransDetailTest, ListsTheUncategorisedRowsOfAType)
{
    MakeRows();
    const int none = Tr(1, 1100, cashKey, -1, "2024-05-04");
    const int null = Tr(1, 2200, cashKey, -1, "2024-05-05", Eat);
    ExecDML(u"update t_transfer set t_low=NULL where t_key=?1"_s, {null});
    const int deleted = Tr(1, 3300, cashKey, -1, "2024-05-06", 777);
    const int income = Tr(1, 4400, cashKey, -1, "2024-05-07", Salary); // an expense under an income category
    const int transfer = Tr(2, 5500, bankKey, cashKey, "2024-05-08");
    Tr(1, 6600, cashKey, -1, "2024-06-02"); // after the period
    services.Register(screens::RegisterTransDetailScreens);
    const struct {
        int type;
        QList<int> keys;
        QString sums;
    } cases[] = {
        {1, {none, null, deleted, income}, u"출금합계: %1, 입금합계: 0"_s},
        {0, {k[3]}, u"출금합계: 0, 입금합계: %1"_s},
        {2, {transfer}, u"출금합계: 0, 입금합계: %1"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        QStringList keys;
        for (const int key : c.keys)
            keys << QString::number(key);
        const QString sum = Cli(u"select sum(t_money) from t_transfer where t_key in (%1)"_s.arg(keys.join(u',')));
        screens::TransDetailRequest req{2024, 5, 1, 2024, 5, 31};
        req.uncategorised = true;
        req.type = c.type;
        QList<int> shown;
        QString sums;
        OnNextModal([&](QWidget* w) {
            auto* d = qobject_cast<CDlgTransDetail*>(w);
            ASSERT_NE(d, nullptr);
            shown = RowKeys(d->List());
            sums = d->Item<QLabel>(TransDetailId::Sums)->text();
            if (c.type == 1) {
                QApplication::processEvents();
                sorami::test::ExpectShowsWell(d, {u"지갑"_s});
                Shot(d, u"TransDetail_uncategorised"_s);
            }
            Click(*d, TransDetailId::Ok);
        });
        EXPECT_FALSE(screens::RunTransDetail(nullptr, req));
        EXPECT_EQ(shown, c.keys);
        EXPECT_EQ(sums, c.sums.arg(FormatMoney(ParseDouble(sum))));
    }
}

TEST_F(DlgTransDetailTest, AnEmptyCategoryOrAPeriodThatIsNoDateShowsNothing)
{
    MakeRows();
    const struct {
        int y1, m1, d1, y2, m2, d2;
        int key;
    } cases[] = {
        {2024, 5, 1, 2024, 5, 31, Pay},     // nothing in the period
        {2024, 5, 1, 2024, 2, 30, Food},    // no such end date
        {2024, 13, 1, 2024, 5, 31, Food},   // no such start date
        {2024, 6, 2, 2024, 5, 1, Food},     // end before start
    };
    for (const auto& c : cases) {
        CDlgTransDetail dlg(c.y1, c.m1, c.d1, c.y2, c.m2, c.d2, true, c.key);
        dlg.show();
        EXPECT_EQ(dlg.List()->GetItemCount(), 0) << c.m2 << '-' << c.d2;
        EXPECT_EQ(dlg.Item<QLabel>(TransDetailId::Sums)->text(), u"출금합계: 0, 입금합계: 0"_s);
    }
    EXPECT_EQ(boxes.count(), 0);
}

// The report panel's door: the view runs modally; a change made there is
// reported however the dialog ends, and the moved row stays listed.
TEST_F(DlgTransDetailTest, ModifyRewritesTheRowAndTheChangeSurvivesEsc)
{
    MakeRows();
    services.Register(screens::RegisterTransDetailScreens);
    screens::TransferEntryRequest seen;
    services->entry.enterTransaction = [&](QWidget*, screens::TransferEntryRequest& r) {
        seen = r;
        _tagTransfer t;
        EXPECT_TRUE(TransferDao::GetTransfer(r.key, t));
        t.money = 15000;
        t.item = OtherLow; // leaves the category
        t.memo = u"<b>moved</b>"_s;
        return TransferDao::UpdateTransfer(t);
    };

    screens::TransDetailRequest req{2024, 5, 1, 2024, 5, 31, true, Food};
    QStringList rowAfter, sumsAfter;
    int resets = 0, inserted = 0;
    QSet<int> changedRows;
    QStringList addedRow;
    OnNextModal([&](QWidget* w) {
        auto* d = qobject_cast<CDlgTransDetail*>(w);
        ASSERT_NE(d, nullptr);
        // The edit reaches the list by its notice: that row alone is written.
        QAbstractItemModel* model = d->List()->model();
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++resets; });
        QObject::connect(model, &QAbstractItemModel::rowsInserted,
                         [&](const QModelIndex&, int first, int last) { inserted += last - first + 1; });
        QObject::connect(model, &QAbstractItemModel::dataChanged,
                         [&](const QModelIndex& from, const QModelIndex& to) {
                             for (int r = from.row(); r <= to.row(); ++r)
                                 changedRows.insert(r);
                         });
        SelectListRow(d->List(), 1, true);
        Click(*d, TransDetailId::Modify);
        rowAfter = RowTexts(d->List(), 1);
        sumsAfter << d->Item<QLabel>(TransDetailId::Sums)->text();
        // A transaction of the category written meanwhile comes in by its date.
        const int added = Tr(1, 700, cashKey, -1, u"2024-05-01"_s, Market, u"새 장보기"_s);
        QCoreApplication::processEvents();
        for (int r = 0; r < d->List()->GetItemCount(); ++r)
            if (d->List()->GetItemData(r) == added)
                addedRow = QStringList{QString::number(r)} + RowTexts(d->List(), r).mid(1, 4);
        QObject::disconnect(model, nullptr, nullptr, nullptr);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_TRUE(screens::RunTransDetail(nullptr, req));
    EXPECT_EQ(seen.key, k[0]);
    EXPECT_EQ(seen.type, TransferType::Expense);
    EXPECT_EQ(rowAfter.mid(2, 3), (QStringList{u"기타"_s, u"잡비"_s, u"15,000"_s}));
    EXPECT_EQ(rowAfter.value(9), u"<b>moved</b>"_s);
    EXPECT_EQ(sumsAfter, QStringList{u"출금합계: 57,500, 입금합계: 2,000"_s});
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(changedRows, QSet<int>{1});
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(addedRow, (QStringList{u"1"_s, u"2024-05-01"_s, u"식비"_s, u"장보기"_s, u"700"_s}));
    EXPECT_EQ(Balance(bankKey), OpeningPlusEffects(bankKey, 880000));

    // Cancelled in the entry dialog, closed with "확인": nothing changed.
    int asked = 0;
    services->entry.enterTransaction = [&](QWidget*, screens::TransferEntryRequest&) { return ++asked, false; };
    OnNextModal([&](QWidget* w) {
        auto* d = qobject_cast<CDlgTransDetail*>(w);
        ASSERT_NE(d, nullptr);
        SelectListRow(d->List(), 0, true);
        // A double click as the platform delivers it: press, release, double click.
        const QPoint cell = d->List()->GetSubItemRect(0, 2).center();
        QTest::mouseClick(d->List()->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(d->List()->viewport(), Qt::LeftButton, {}, cell);
        Click(*d, TransDetailId::Ok);
    });
    EXPECT_FALSE(screens::RunTransDetail(nullptr, req));
    EXPECT_EQ(asked, 1);

    // Nothing selected: the message, no entry dialog.
    int runs = 0;
    services->entry.enterTransaction = [&](QWidget*, screens::TransferEntryRequest&) { return ++runs, true; };
    CDlgTransDetail dlg(2024, 5, 1, 2024, 5, 31, true, Food);
    dlg.show();
    dlg.List()->ClearSelection();
    Click(dlg, TransDetailId::Modify);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(boxes.lastText(), u"항목이 선택되지 않았습니다.."_s);
    EXPECT_FALSE(dlg.Changed());
}

TEST_F(DlgTransDetailTest, DeleteTheSelectedRowAfterTheQuestion)
{
    MakeRows();
    CDlgTransDetail dlg(2024, 5, 1, 2024, 5, 31, true, Food);
    dlg.show();
    SelectListRow(dlg.List(), 2, true);

    boxes.answer(IDNO);
    Click(dlg, TransDetailId::Delete);
    EXPECT_EQ(boxes.lastText(), u"2024-05-10\n식비 > a&b <b>\n30,000\n회식\n\n정말로 삭제하겠습니까?"_s);
    EXPECT_EQ(dlg.List()->GetItemCount(), 5);
    EXPECT_FALSE(dlg.Changed());

    Click(dlg, TransDetailId::Delete); // yes
    EXPECT_EQ(RowKeys(dlg.List()), (QList<int>{k[1], k[0], k[3], k[4]}));
    EXPECT_TRUE(dlg.Changed());
    EXPECT_EQ(dlg.Item<QLabel>(TransDetailId::Sums)->text(), u"출금합계: 24,500, 입금합계: 2,000"_s);
    EXPECT_EQ(Cli(u"select count(*) from t_transfer where t_key=%1"_s.arg(k[2])), u"0"_s);
    EXPECT_EQ(Balance(bankKey), OpeningPlusEffects(bankKey, 880000));
}

// Three ticked rows, one of which the file refuses: one question, the
// refused row stays listed and ticked, the others go together, and no box
// comes while the transaction is open.
TEST_F(DlgTransDetailTest, TickedDeleteKeepsARefusedRowAndCommitsTheRest)
{
    MakeRows();
    ASSERT_TRUE(ExecDML(u"create trigger refuse_one before delete on t_transfer when old.t_key=%1 "
                        "begin select raise(abort, 'refused by test'); end"_s.arg(k[2])));
    CDlgTransDetail dlg(2024, 5, 1, 2024, 5, 31, true, Food);
    dlg.show();
    CDbListCtrl* list = dlg.List();
    for (int key : {k[0], k[2], k[4]})
        list->SetCheck(RowOf(list, key), true);
    SelectListRow(list, 0, true);

    BoxWatch watch;
    watch.answer(IDCANCEL);
    Click(dlg, TransDetailId::Delete);
    ASSERT_EQ(watch.count(), 1);
    EXPECT_EQ(watch.lastText(), u"선택된 3개의 거래를 삭제하겠습니까?"_s);
    EXPECT_EQ(list->GetItemCount(), 5);

    watch.clear();
    Click(dlg, TransDetailId::Delete); // OK
    EXPECT_EQ(watch.shown().first().text, u"선택된 3개의 거래를 삭제하겠습니까?"_s);
    EXPECT_GE(watch.count(), 2); // the refusal, told after the transaction
    EXPECT_FALSE(watch.openWhenShown.contains(true));
    EXPECT_EQ(RowKeys(list), (QList<int>{k[1], k[2], k[3]}));
    EXPECT_TRUE(list->GetCheck(RowOf(list, k[2])));
    EXPECT_TRUE(dlg.Changed());
    EXPECT_EQ(dlg.Item<QLabel>(TransDetailId::Sums)->text(), u"출금합계: 34,500, 입금합계: 2,000"_s);
    EXPECT_EQ(Keys(), u"%1,%2,%3,%4,%5"_s.arg(k[1]).arg(k[2]).arg(k[3]).arg(outside).arg(other));
    EXPECT_EQ(Balance(bankKey), OpeningPlusEffects(bankKey, 880000));
    EXPECT_EQ(Balance(cashKey), OpeningPlusEffects(cashKey, 0));
}

// The commit itself fails (a deferred check): the file stays as it was,
// the list is loaded again from it, and nothing counts as changed.
TEST_F(DlgTransDetailTest, AFailedCommitLeavesTheFileAndReloads)
{
    MakeRows();
    ASSERT_TRUE(ExecDML(u"pragma foreign_keys=on"_s));
    ASSERT_TRUE(ExecDML(u"create table fk_parent (id integer primary key)"_s));
    ASSERT_TRUE(ExecDML(u"create table fk_child (x integer references fk_parent(id) deferrable initially deferred)"_s));
    ASSERT_TRUE(ExecDML(u"create trigger fk_break after delete on t_transfer when old.t_key=%1 "
                        "begin insert into fk_child values (999); end"_s.arg(k[4])));
    const QString keysBefore = Keys();
    const double balanceBefore = Balance(bankKey);
    const QByteArray before = FileHash();

    CDlgTransDetail dlg(2024, 5, 1, 2024, 5, 31, true, Food);
    dlg.show();
    CDbListCtrl* list = dlg.List();
    list->SetCheck(RowOf(list, k[0]), true);
    list->SetCheck(RowOf(list, k[4]), true);
    BoxWatch watch;
    Click(dlg, TransDetailId::Delete);
    ASSERT_GE(watch.count(), 2); // the question, then the failure
    EXPECT_EQ(watch.shown().first().text, u"선택된 2개의 거래를 삭제하겠습니까?"_s);
    EXPECT_FALSE(watch.openWhenShown.contains(true));
    EXPECT_EQ(Keys(), keysBefore);
    EXPECT_EQ(Balance(bankKey), balanceBefore);
    EXPECT_EQ(FileHash(), before);
    EXPECT_EQ(RowKeys(list), (QList<int>{k[1], k[0], k[2], k[3], k[4]}));
    EXPECT_FALSE(dlg.Changed());
    ExecDML(u"drop trigger fk_break"_s);
    ExecDML(u"pragma foreign_keys=off"_s);
}

TEST_F(DlgTransDetailTest, Screenshots)
{
    MakeRows();
    for (const QSize size : {QSize(640, 300), QSize(1200, 700)}) {
        CDlgTransDetail dlg(2024, 5, 1, 2024, 5, 31, true, Food);
        dlg.show();
        dlg.resize(size);
        dlg.List()->SetCheck(1, true);
        QApplication::processEvents();
        sorami::test::ExpectShowsWell(&dlg, {u"마트"_s, u"회식"_s});
        Shot(&dlg, u"TransDetail_%1x%2"_s.arg(dlg.width()).arg(dlg.height()));
    }
}
