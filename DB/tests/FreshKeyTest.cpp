// New accounts, kinds, categories and co-users never take a key that a
// deleted row had while other rows still name it.

#include "DB/AccountDao.h"
#include "DB/AccountTypeDao.h"
#include "DB/ItemDao.h"
#include "DB/ItemFile.h"
#include "DB/UsersDao.h"
#include "DB/tests/DaoTestLedger.h"
#include "DB/tests/DbTestUtil.h"

using namespace Qt::Literals::StringLiterals;

using FreshKeyTest = DaoTestLedger;

// The accounts get keys 1 and 2, and a transfer names 2 as its target. Once account 2 is deleted,
// the highest key left in the account table is 1, so simply adding one would hand out 2 again and
// attach the old transfer to the new account. The next key must therefore be 3.
TEST_F(FreshKeyTest, ADeletedAccountsKeyIsNotHandedOn)
{
    int a = 0, b = 0;
    ASSERT_TRUE(AccountDao::InsertAccount(a, _tagAccount{}));
    ASSERT_TRUE(AccountDao::InsertAccount(b, _tagAccount{}));
    Exec(u"insert into t_transfer (t_date, t_from, t_to, t_money, t_type) values ('2024-01-01', -1, ?1, 5, 0)"_s,
         {b});
    ASSERT_TRUE(AccountDao::DeleteAccountWithLinks(b));
    int c = 0;
    ASSERT_TRUE(AccountDao::InsertAccount(c, _tagAccount{}));
    EXPECT_GT(c, b);
    // Without references, keys follow on as usual.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);
}

TEST_F(FreshKeyTest, KindsCategoriesAndCoUsers)
{
    int kind = 0;
    // The account stored below keeps naming this kind after the kind is deleted, so the next kind
    // must get a different key.
    ASSERT_TRUE(AccountTypeDao::InsertType(u"은행"_s, 4, 0, kind));
    _tagAccount acc;
    acc.kind = kind;
    int account = 0;
    ASSERT_TRUE(AccountDao::InsertAccount(account, acc));
    ASSERT_TRUE(AccountTypeDao::DeleteType(kind));
    int kind2 = 0;
    ASSERT_TRUE(AccountTypeDao::InsertType(u"카드"_s, 2, 0, kind2));
    EXPECT_NE(kind2, kind);

    int high = 0, low = 0;
    ASSERT_TRUE(ItemDao::InsertItem(0, u"식비"_s, &high, 0, -1, -1, QString()));
    // The new category hangs under the first one through the key that the previous insert wrote to
    // high.
    ASSERT_TRUE(ItemDao::InsertItem(0, u"외식"_s, &low, 0, high, -1, QString()));
    Exec(u"insert into t_transfer (t_date, t_low, t_money, t_type) values ('2024-01-01', ?1, 5, 1)"_s, {low});
    ASSERT_TRUE(ItemDao::DeleteItem(low, false));
    int low2 = 0;
    // The transaction above still names the deleted category's key. If this insert reused it, the
    // join with itemview further down would count 1 instead of 0.
    ASSERT_TRUE(ItemDao::InsertItem(0, u"간식"_s, &low2, 1, high, -1, QString()));
    EXPECT_GT(low2, low);
    // The transaction of the deleted category stays without a category.
    EXPECT_EQ(Q(u"select count(*) from t_transfer join itemview on t_low = lowkey"_s), u"0"_s);

    int self = 0, other = 0;
    ASSERT_TRUE(UsersDao::InsertUser(u"본인"_s, self));
    ASSERT_TRUE(UsersDao::InsertUser(u"배우자"_s, other));
    Exec(u"insert into t_transfer (t_date, t_money, t_type, t_user) values ('2024-01-01', 5, 1, ?1)"_s, {other});
    // Deleting a co-user gives its transactions to the first co-user: a new
    // co-user, whatever its key, finds none of them under its name.
    ASSERT_TRUE(UsersDao::DeleteUser(other));
    int third = 0;
    ASSERT_TRUE(UsersDao::InsertUser(u"자녀"_s, third));
    // Being above the first co-user's key is enough here. Unlike the cases above, the deleted key
    // may come back, because no transaction names it any more.
    EXPECT_GT(third, self);
    EXPECT_EQ(Q(u"select count(*) from t_transfer where t_user=?1"_s, {third}), u"0"_s);
    // The category transaction inserted earlier also has an amount of 5, so the null t_low is what
    // singles out the co-user's row.
    EXPECT_EQ(Q(u"select t_user from t_transfer where t_money=5 and t_low is null"_s), QString::number(kDefaultCoUser));
}

TEST_F(FreshKeyTest, ReplacingImportLeavesOldTransactionsWithoutCategory)
{
    // The import file is built as UTF-16 little-endian: the FF FE byte order mark, then each code
    // unit with its low byte first, independent of the host's byte order.
    QByteArray file("\xFF\xFE", 2);
    for (QChar c : u"[지출]\n식비\n\t외식\n\t간식\n"_s)
        file.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
    const QString path = m_folder->file(u"c.txt"_s);
    dbtest::WriteBytes(path, file);
    ASSERT_TRUE(Item_Import(path));
    // The key is looked up by name because the import does not return the keys it assigned.
    const QString eat = Q(u"select it_key from t_item where it_name='외식'"_s);
    Exec(u"insert into t_transfer (t_date, t_low, t_money, t_type) values ('2024-01-01', ?1, 5, 1)"_s,
         {eat.toInt()});

    ASSERT_TRUE(Item_Import(path, true));
    // Three rows are the upper category and its two entries. Six would mean that the second import
    // had added to the old ones instead of replacing them.
    EXPECT_EQ(Q(u"select count(*) from t_item"_s), u"3"_s);
    EXPECT_EQ(Q(u"select count(*) from t_transfer join itemview on t_low = lowkey"_s), u"0"_s);
    // Even the smallest new key must lie above the one the old transaction used, so none of the
    // imported categories can pick that transaction up.
    EXPECT_GT(Q(u"select min(it_key) from t_item"_s).toInt(), eat.toInt());
}
