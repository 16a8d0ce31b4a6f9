// Categories: rows, lists, order, deletion, moves, use counts, details, the
// fee category and the quick-pick data.

#include "DB/AccountDao.h"
#include "DB/AccountTypeDao.h"
#include "DB/ItemDao.h"
#include "DB/tests/DaoTestLedger.h"

namespace {

class ItemDaoTest : public DaoTestLedger {
protected:
    int High(int kind, const QString& name, int order = 0)
    {
        int key = -1;
        EXPECT_TRUE(ItemDao::InsertItem(kind, name, &key, order, -1, -1, QString()));
        return key;
    }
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
    const int food = High(Code(ItemKind::Expense), QStringLiteral("식'비"), 1);
    const int car = High(Code(ItemKind::Expense), QStringLiteral("차량"), 0);
    const int pay = High(Code(ItemKind::Income), QStringLiteral("급여"), 0);
    int eat = -1;
    ASSERT_TRUE(ItemDao::InsertItem(Code(ItemKind::Expense), QStringLiteral("외식"), &eat, 0, food, 3, QStringLiteral("점심, 저녁")));
    ASSERT_TRUE(ItemDao::InsertItem(Code(ItemKind::Expense), QStringLiteral("간식"), nullptr, 1, food, -1, QString()));
    EXPECT_EQ(Q(QStringLiteral("select it_highkey || '|' || it_isincome || '|' || it_order || '|' || it_flag || '|' || "
                               "it_use || '|' || it_prop || '|' || it_memo from t_item where it_key=?1"),
                {eat}),
              QStringLiteral("%1|0|0|-1|0|3|점심, 저녁").arg(food));

    QList<ItemDao::ItemEntry> list;
    ASSERT_TRUE(ItemDao::LoadItemList(Code(ItemKind::Expense), -1, list));
    EXPECT_EQ(Names(list), (QStringList{QStringLiteral("차량"), QStringLiteral("식'비")}));
    list.clear();
    ASSERT_TRUE(ItemDao::LoadItemList(Code(ItemKind::Expense), food, list));
    EXPECT_EQ(Names(list), (QStringList{QStringLiteral("외식"), QStringLiteral("간식")}));
    list.clear();
    ASSERT_TRUE(ItemDao::LoadChildList(-1, list));  // all high categories, expense kind first
    EXPECT_EQ(Names(list), (QStringList{QStringLiteral("차량"), QStringLiteral("식'비"), QStringLiteral("급여")}));
    Q_UNUSED(car);
    Q_UNUSED(pay);

    const QString memo = QStringLiteral("새 메모");
    ASSERT_TRUE(ItemDao::UpdateItem(QStringLiteral("외식'2"), eat, 7, &memo));
    EXPECT_EQ(Q(QStringLiteral("select it_name || '|' || it_prop || '|' || it_memo || '|' || it_highkey from t_item "
                               "where it_key=?1"),
                {eat}),
              QStringLiteral("외식'2|7|새 메모|%1").arg(food));
    ASSERT_TRUE(ItemDao::UpdateItem(QStringLiteral("외식"), eat, 7));
    EXPECT_EQ(Q(QStringLiteral("select it_memo from t_item where it_key=?1"), {eat}), QString(""));
    EXPECT_EQ(m_boxes->count(), 0);
}

TEST_F(ItemDaoTest, SortDeleteAndMoveAreAllOrNothing)
{
    const int food = High(Code(ItemKind::Expense), QStringLiteral("식비"));
    int low[3];
    for (int i = 0; i < 3; ++i)
        low[i] = Low(Code(ItemKind::Expense), food, QStringLiteral("l%1").arg(i), 0);
    ASSERT_TRUE(Item_Sort({low[2], low[0], low[1]}));
    EXPECT_EQ(Rows(QStringLiteral("select it_name from t_item where it_highkey=?1 order by it_order"), {food}),
              (QStringList{"l2", "l0", "l1"}));

    FailChangesOf(QStringLiteral("t_item"), QStringLiteral("it_key"), low[1]);
    EXPECT_FALSE(Item_Sort({low[0], low[1], low[2]}));
    EXPECT_EQ(Rows(QStringLiteral("select it_name from t_item where it_highkey=?1 order by it_order"), {food}),
              (QStringList{"l2", "l0", "l1"}));
    ASSERT_GE(m_boxes->count(), 1);
    EXPECT_TRUE(m_boxes->lastText().contains(QStringLiteral("Expr:!\"DB작업 실패!\"")));

    // Deleting a high category with its children: a child that cannot go
    // keeps the parent too.
    EXPECT_FALSE(ItemDao::DeleteItem(food, true));
    EXPECT_EQ(Q(QStringLiteral("select count(*) from t_item")), QStringLiteral("4"));

    const int other = High(Code(ItemKind::Expense), QStringLiteral("기타"));
    ASSERT_TRUE(ItemDao::MoveItem(low[0], other));
    EXPECT_EQ(Q(QStringLiteral("select it_highkey || '|' || it_order from t_item where it_key=?1"), {low[0]}),
              QStringLiteral("%1|1").arg(other));

    ASSERT_TRUE(ItemDao::DeleteItem(low[2], false));
    ASSERT_TRUE(ItemDao::DeleteItem(other, true));
    EXPECT_EQ(Rows(QStringLiteral("select it_name from t_item order by it_key")), (QStringList{"식비", "l1"}));
}

TEST_F(ItemDaoTest, UseCountsAndDetails)
{
    int kind = 0;
    ASSERT_TRUE(AccountTypeDao::InsertType(QStringLiteral("은행"), 4, 0, kind));
    _tagAccount acc;
    acc.name = QStringLiteral("월급통장");
    acc.kind = kind;
    acc.money = 5000;
    int account = 0;
    ASSERT_TRUE(AccountDao::InsertAccount(account, acc));

    const int food = High(Code(ItemKind::Expense), QStringLiteral("식비"));
    const int eat = Low(Code(ItemKind::Expense), food, QStringLiteral("외식"));
    Exec(QStringLiteral("update t_item set it_use=NULL where it_key=?1"), {eat});
    ASSERT_TRUE(ItemDao::IncrementUse(eat, account, 2));
    ASSERT_TRUE(ItemDao::IncrementUse(eat, account, 3));
    EXPECT_EQ(Q(QStringLiteral("select it_use || '|' || it_flag || '|' || it_prop from t_item where it_key=?1"), {eat}),
              QStringLiteral("2|%1|3").arg(account));
    EXPECT_FALSE(ItemDao::IncrementUse(999, account, 3));

    int high = 0, accountKey = 0, prop = 0;
    QString highName, name, memo, accountName, kindName;
    double balance = 0;
    ASSERT_TRUE(ItemDao::GetItem(eat, &high, &highName, &name, &accountKey, &prop, &memo, &accountName, &kindName,
                                 &balance));
    EXPECT_EQ(high, food);
    EXPECT_EQ(highName, QStringLiteral("식비"));
    EXPECT_EQ(name, QStringLiteral("외식"));
    EXPECT_EQ(accountKey, account);
    EXPECT_EQ(prop, 3);
    EXPECT_EQ(accountName, QStringLiteral("월급통장"));
    EXPECT_EQ(kindName, QStringLiteral("은행"));
    EXPECT_EQ(balance, 5000);

    // A high category: false, with its own outputs set.
    name.clear();
    EXPECT_FALSE(ItemDao::GetItem(food, &high, &highName, &name, &accountKey));
    EXPECT_EQ(name, QStringLiteral("식비"));
    EXPECT_EQ(high, -1);
    EXPECT_FALSE(ItemDao::GetItem(12345, &high, nullptr, nullptr, nullptr));
    // The remembered account's kind is no longer offered, or the account is
    // gone: the category is still found, with no account to propose.
    ASSERT_TRUE(AccountTypeDao::UpdateType(kind, QStringLiteral("은행"), 0));
    accountKey = 0;
    accountName.clear();
    EXPECT_TRUE(ItemDao::GetItem(eat, &high, &highName, &name, &accountKey, nullptr, nullptr, &accountName));
    EXPECT_EQ(accountKey, -1);
    EXPECT_TRUE(accountName.isEmpty());
    EXPECT_EQ(name, QStringLiteral("외식"));
    ASSERT_TRUE(AccountTypeDao::UpdateType(kind, QStringLiteral("은행"), 4));
    ASSERT_TRUE(AccountDao::DeleteAccountWithLinks(account));
    accountKey = 0;
    EXPECT_TRUE(ItemDao::GetItem(eat, nullptr, &highName, nullptr, &accountKey));
    EXPECT_EQ(accountKey, -1);
    EXPECT_EQ(highName, QStringLiteral("식비"));
    EXPECT_EQ(m_boxes->count(), 0);
}

TEST_F(ItemDaoTest, FeeCategory)
{
    EXPECT_EQ(ItemDao::GetFeeItem(), -1);
    const int fin = High(Code(ItemKind::Expense), QStringLiteral("금융"));
    const int fee = Low(Code(ItemKind::Expense), fin, QStringLiteral("수수료"));
    ASSERT_TRUE(ItemDao::SetFeeItem(fee));
    EXPECT_EQ(ItemDao::GetFeeItem(), fee);
    ASSERT_TRUE(ItemDao::SetFeeItem(fee + 100));
    EXPECT_EQ(ItemDao::GetFeeItem(), fee + 100);
    EXPECT_EQ(Q(QStringLiteral("select count(*) from t_version where pkey=2")), QStringLiteral("1"));
}

TEST_F(ItemDaoTest, QuickPickData)
{
    const int a = High(Code(ItemKind::Expense), QStringLiteral("A"), 1);
    const int b = High(Code(ItemKind::Expense), QStringLiteral("B"), 0);
    QList<int> lows;
    for (int i = 0; i < 20; ++i)
        lows << Low(Code(ItemKind::Expense), i % 2 ? a : b, QStringLiteral("x%1").arg(i, 2, 10, QChar(u'0')), i);
    Low(Code(ItemKind::Expense), a, QStringLiteral("unused"), 99);
    for (int i = 0; i < 20; ++i)
        Exec(QStringLiteral("update t_item set it_use=?1 where it_key=?2"), {i + 1, lows[i]});
    High(Code(ItemKind::Expense), QStringLiteral("빈 대분류"), 2);  // without low categories: in no quick-pick list

    QList<ItemDao::UsedItem> top;
    ASSERT_TRUE(ItemDao::LoadUsedItemsByUse(Code(ItemKind::Expense), 15, top));
    ASSERT_EQ(top.size(), 15);
    EXPECT_EQ(top[0].lowName, QStringLiteral("x19"));
    EXPECT_EQ(top[0].highName, QStringLiteral("A"));
    EXPECT_EQ(top[14].lowName, QStringLiteral("x05"));

    QList<ItemDao::UsedItem> grouped;
    ASSERT_TRUE(ItemDao::LoadUsedItemsGrouped(Code(ItemKind::Expense), grouped));
    ASSERT_EQ(grouped.size(), 20);
    EXPECT_EQ(grouped[0].highKey, b);      // B has order 0
    EXPECT_EQ(grouped[0].lowName, QStringLiteral("x00"));
    EXPECT_EQ(grouped[10].highKey, a);
    EXPECT_EQ(grouped[10].lowName, QStringLiteral("x01"));

    QList<ItemDao::UsedItem> none;
    ASSERT_TRUE(ItemDao::LoadUsedItemsByUse(Code(ItemKind::Income), 15, none));
    EXPECT_TRUE(none.isEmpty());
}
