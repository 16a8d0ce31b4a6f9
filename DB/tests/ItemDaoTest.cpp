// Categories: rows, lists, order, deletion, moves, use counts, details, the
// fee category and the quick-pick data.

#include "DB/AccountDao.h"
#include "DB/AccountTypeDao.h"
#include "DB/ItemDao.h"
#include "DB/tests/DaoTestLedger.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Exercises category rows through ItemDao and checks them either with direct SQL or with the DAO's
// own list calls. A high category is a row whose it_highkey is -1 and a low one carries its
// parent's key, so High has to run before Low can use the key it returns. Some tests first put an
// account or a refusing trigger beside the categories, to see what a category call does when a
// linked row is missing or a change fails.
class ItemDaoTest : public DaoTestLedger {
protected:
    // The first -1 after the order means no parent. Order defaults to 0, so siblings made without
    // one all share the same position.
    int High(int kind, const QString& name, int order = 0)
    {
        int key = -1;
        EXPECT_TRUE(ItemDao::InsertItem(kind, name, &key, order, -1, -1, QString()));
        return key;
    }
    // The kind is passed separately and not taken from the parent, so callers give the same kind
    // as for the high category.
    int Low(int kind, int high, const QString& name, int order = 0)
    {
        int key = -1;
        EXPECT_TRUE(ItemDao::InsertItem(kind, name, &key, order, high, -1, QString()));
        return key;
    }
    static QStringList Names(const QList<ItemDao::ItemEntry>& list)
    {
        QStringList out;
        for (const auto& e : list)
            out << e.name;
        return out;
    }
};

} // namespace

TEST_F(ItemDaoTest, InsertListAndUpdate)
{
    // The second category gets order 0 and the first order 1, so a list in insertion order would
    // fail the checks below.
    const int food = High(Code(ItemKind::Expense), u"식'비"_s, 1);
    const int car = High(Code(ItemKind::Expense), u"차량"_s, 0);
    const int pay = High(Code(ItemKind::Income), u"급여"_s, 0);
    int eat = -1;
    ASSERT_TRUE(ItemDao::InsertItem(Code(ItemKind::Expense), u"외식"_s, &eat, 0, food, 3, u"점심, 저녁"_s));
    ASSERT_TRUE(ItemDao::InsertItem(Code(ItemKind::Expense), u"간식"_s, nullptr, 1, food, -1, QString()));
    // In SQL, joining with || gives NULL as soon as one part is NULL, so this single comparison
    // also shows that every column was filled. Use starts at 0 and it_flag at -1.
    EXPECT_EQ(Q(u"select it_highkey || '|' || it_isincome || '|' || it_order || '|' || it_flag || '|' || "
                               "it_use || '|' || it_prop || '|' || it_memo from t_item where it_key=?1"_s,
                {eat}),
              u"%1|0|0|-1|0|3|점심, 저녁"_s.arg(food));

    QList<ItemDao::ItemEntry> list;
    ASSERT_TRUE(ItemDao::LoadItemList(Code(ItemKind::Expense), -1, list));
    EXPECT_EQ(Names(list), (QStringList{u"차량"_s, u"식'비"_s}));
    list.clear();
    ASSERT_TRUE(ItemDao::LoadItemList(Code(ItemKind::Expense), food, list));
    EXPECT_EQ(Names(list), (QStringList{u"외식"_s, u"간식"_s}));
    list.clear();
    ASSERT_TRUE(ItemDao::LoadChildList(-1, list));  // all high categories, expense kind first
    EXPECT_EQ(Names(list), (QStringList{u"차량"_s, u"식'비"_s, u"급여"_s}));
    Q_UNUSED(car);
    Q_UNUSED(pay);

    const QString memo = u"새 메모"_s;
    ASSERT_TRUE(ItemDao::UpdateItem(u"외식'2"_s, eat, 7, &memo));
    EXPECT_EQ(Q(u"select it_name || '|' || it_prop || '|' || it_memo || '|' || it_highkey from t_item "
                               "where it_key=?1"_s,
                {eat}),
              u"외식'2|7|새 메모|%1"_s.arg(food));
    // Leaving out the memo pointer clears the stored memo; it does not keep the one set by the
    // previous update.
    ASSERT_TRUE(ItemDao::UpdateItem(u"외식"_s, eat, 7));
    EXPECT_EQ(Q(u"select it_memo from t_item where it_key=?1"_s, {eat}), u""_s);
    EXPECT_EQ(m_boxes->count(), 0);
}

TEST_F(ItemDaoTest, SortDeleteAndMoveAreAllOrNothing)
{
    const int food = High(Code(ItemKind::Expense), u"식비"_s);
    int low[3];
    // All three start with order 0, so any order seen later comes from Item_Sort alone.
    for (int i = 0; i < 3; ++i)
        low[i] = Low(Code(ItemKind::Expense), food, u"l%1"_s.arg(i), 0);
    ASSERT_TRUE(Item_Sort({low[2], low[0], low[1]}));
    EXPECT_EQ(Rows(u"select it_name from t_item where it_highkey=?1 order by it_order"_s, {food}),
              (QStringList{"l2", "l0", "l1"}));

    // The refused row stands in the middle of the next requested order. The list staying l2, l0,
    // l1 shows that its neighbours were not left moved either.
    FailChangesOf(u"t_item"_s, u"it_key"_s, low[1]);
    EXPECT_FALSE(Item_Sort({low[0], low[1], low[2]}));
    EXPECT_EQ(Rows(u"select it_name from t_item where it_highkey=?1 order by it_order"_s, {food}),
              (QStringList{"l2", "l0", "l1"}));
    ASSERT_GE(m_boxes->count(), 1);
    EXPECT_TRUE(m_boxes->lastText().contains(u"Expr:!\"DB작업 실패!\""_s));

    // Deleting a high category with its children: a child that cannot go
    // keeps the parent too.
    EXPECT_FALSE(ItemDao::DeleteItem(food, true));
    // Four rows are the parent and its three children: the two children that could have been
    // deleted are still there.
    EXPECT_EQ(Q(u"select count(*) from t_item"_s), u"4"_s);

    const int other = High(Code(ItemKind::Expense), u"기타"_s);
    // l0 now belongs to the other category and leaves with it below, while l2 is deleted by
    // itself. That leaves the first parent and l1, whose trigger is still in place.
    ASSERT_TRUE(ItemDao::MoveItem(low[0], other));
    EXPECT_EQ(Q(u"select it_highkey || '|' || it_order from t_item where it_key=?1"_s, {low[0]}),
              u"%1|1"_s.arg(other));

    ASSERT_TRUE(ItemDao::DeleteItem(low[2], false));
    ASSERT_TRUE(ItemDao::DeleteItem(other, true));
    EXPECT_EQ(Rows(u"select it_name from t_item order by it_key"_s), (QStringList{"식비", "l1"}));
}

TEST_F(ItemDaoTest, UseCountsAndDetails)
{
    int kind = 0;
    ASSERT_TRUE(AccountTypeDao::InsertType(u"은행"_s, 4, 0, kind));
    _tagAccount acc;
    acc.name = u"월급통장"_s;
    acc.kind = kind;
    acc.money = 5000;
    int account = 0;
    ASSERT_TRUE(AccountDao::InsertAccount(account, acc));

    const int food = High(Code(ItemKind::Expense), u"식비"_s);
    const int eat = Low(Code(ItemKind::Expense), food, u"외식"_s);
    // NULL plus 1 is NULL in SQL, so reaching a count of 2 after two calls requires an empty count
    // to be taken as 0.
    Exec(u"update t_item set it_use=NULL where it_key=?1"_s, {eat});
    ASSERT_TRUE(ItemDao::IncrementUse(eat, account, 2));
    // The second call's property 3 replaces the 2, whereas the count adds up; it_flag remembers
    // the account's key.
    ASSERT_TRUE(ItemDao::IncrementUse(eat, account, 3));
    EXPECT_EQ(Q(u"select it_use || '|' || it_flag || '|' || it_prop from t_item where it_key=?1"_s, {eat}),
              u"2|%1|3"_s.arg(account));
    // A key that matches no row is reported as a failure, not as an update of nothing.
    EXPECT_FALSE(ItemDao::IncrementUse(999, account, 3));

    int high = 0, accountKey = 0, prop = 0;
    QString highName, name, memo, accountName, kindName;
    double balance = 0;
    ASSERT_TRUE(ItemDao::GetItem(eat, &high, &highName, &name, &accountKey, &prop, &memo, &accountName, &kindName,
                                 &balance));
    EXPECT_EQ(high, food);
    EXPECT_EQ(highName, u"식비"_s);
    EXPECT_EQ(name, u"외식"_s);
    EXPECT_EQ(accountKey, account);
    EXPECT_EQ(prop, 3);
    EXPECT_EQ(accountName, u"월급통장"_s);
    EXPECT_EQ(kindName, u"은행"_s);
    EXPECT_EQ(balance, 5000);

    // A high category: false, with its own outputs set.
    name.clear();
    EXPECT_FALSE(ItemDao::GetItem(food, &high, &highName, &name, &accountKey));
    EXPECT_EQ(name, u"식비"_s);
    EXPECT_EQ(high, -1);
    // A missing key gives false just as a high category does, so the result alone cannot tell them
    // apart; the outputs can. Null output pointers are accepted.
    EXPECT_FALSE(ItemDao::GetItem(12345, &high, nullptr, nullptr, nullptr));
    // The remembered account's kind is no longer offered, or the account is
    // gone: the category is still found, with no account to propose.
    ASSERT_TRUE(AccountTypeDao::UpdateType(kind, u"은행"_s, 0));
    // Reset to a value other than -1, so that the -1 expected below must have been written by this
    // call.
    accountKey = 0;
    accountName.clear();
    EXPECT_TRUE(ItemDao::GetItem(eat, &high, &highName, &name, &accountKey, nullptr, nullptr, &accountName));
    EXPECT_EQ(accountKey, -1);
    EXPECT_TRUE(accountName.isEmpty());
    EXPECT_EQ(name, u"외식"_s);
    // The kind is offered again before the account is deleted, so the second -1 is due to the
    // missing account alone.
    ASSERT_TRUE(AccountTypeDao::UpdateType(kind, u"은행"_s, 4));
    ASSERT_TRUE(AccountDao::DeleteAccountWithLinks(account));
    accountKey = 0;
    EXPECT_TRUE(ItemDao::GetItem(eat, nullptr, &highName, nullptr, &accountKey));
    EXPECT_EQ(accountKey, -1);
    EXPECT_EQ(highName, u"식비"_s);
    EXPECT_EQ(m_boxes->count(), 0);
}

TEST_F(ItemDaoTest, FeeCategory)
{
    // -1 stands for no fee category chosen yet.
    EXPECT_EQ(ItemDao::GetFeeItem(), -1);
    const int fin = High(Code(ItemKind::Expense), u"금융"_s);
    const int fee = Low(Code(ItemKind::Expense), fin, u"수수료"_s);
    ASSERT_TRUE(ItemDao::SetFeeItem(fee));
    EXPECT_EQ(ItemDao::GetFeeItem(), fee);
    // No category has this key, yet it is stored and read back: the setter does not check it
    // against t_item. The count below shows that setting again replaces the one row and adds none.
    ASSERT_TRUE(ItemDao::SetFeeItem(fee + 100));
    EXPECT_EQ(ItemDao::GetFeeItem(), fee + 100);
    EXPECT_EQ(Q(u"select count(*) from t_version where pkey=2"_s), u"1"_s);
}

TEST_F(ItemDaoTest, QuickPickData)
{
    const int a = High(Code(ItemKind::Expense), u"A"_s, 1);
    const int b = High(Code(ItemKind::Expense), u"B"_s, 0);
    // Even numbers go under B and odd ones under A, ten each, with the loop index as their order.
    QList<int> lows;
    for (int i = 0; i < 20; ++i)
        lows << Low(Code(ItemKind::Expense), i % 2 ? a : b, u"x%1"_s.arg(i, 2, 10, QChar(u'0')), i);
    Low(Code(ItemKind::Expense), a, u"unused"_s, 99);
    // The use count is index + 1: x19 has 20 and comes first, and the fifteenth place falls to x05
    // with 6. The category named "unused" stays at 0 and appears in neither list.
    for (int i = 0; i < 20; ++i)
        Exec(u"update t_item set it_use=?1 where it_key=?2"_s, {i + 1, lows[i]});
    High(Code(ItemKind::Expense), u"빈 대분류"_s, 2);  // without low categories: in no quick-pick list

    QList<ItemDao::UsedItem> top;
    ASSERT_TRUE(ItemDao::LoadUsedItemsByUse(Code(ItemKind::Expense), 15, top));
    ASSERT_EQ(top.size(), 15);
    EXPECT_EQ(top[0].lowName, u"x19"_s);
    EXPECT_EQ(top[0].highName, u"A"_s);
    EXPECT_EQ(top[14].lowName, u"x05"_s);

    QList<ItemDao::UsedItem> grouped;
    // Groups follow the high category's order, then the low one's. B fills places 0 to 9 with x00,
    // x02 up to x18, so place 10 is A's first, x01.
    ASSERT_TRUE(ItemDao::LoadUsedItemsGrouped(Code(ItemKind::Expense), grouped));
    ASSERT_EQ(grouped.size(), 20);
    EXPECT_EQ(grouped[0].highKey, b);      // B has order 0
    EXPECT_EQ(grouped[0].lowName, u"x00"_s);
    EXPECT_EQ(grouped[10].highKey, a);
    EXPECT_EQ(grouped[10].lowName, u"x01"_s);

    QList<ItemDao::UsedItem> none;
    // Finding nothing is a success with an empty list, so callers must look at the list and not at
    // the result.
    ASSERT_TRUE(ItemDao::LoadUsedItemsByUse(Code(ItemKind::Income), 15, none));
    EXPECT_TRUE(none.isEmpty());
}
