// Account kinds: rows, names of the type codes, and the list order.

#include "DB/AccountTypeDao.h"
#include "DB/tests/DaoTestLedger.h"

using namespace Qt::Literals::StringLiterals;

using AccountTypeDaoTest = DaoTestLedger;

// Checks that account kinds keep their names, type codes and list order through the DAO, reading
// the table back with plain SQL. Keys come from the insert and serve the later update, delete and
// ordering calls. The order is written for a whole list in one transaction, so a failure must
// leave the earlier order standing.
TEST_F(AccountTypeDaoTest, InsertUpdateDeleteKeepNamesAsTyped)
{
    int a = 0, b = 0;
    ASSERT_TRUE(AccountTypeDao::InsertType(u"국민'은행"_s, 4, 0, a));
    ASSERT_TRUE(AccountTypeDao::InsertType(u"현대카드"_s, 2, 1, b));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    // typeof shows that the code is stored as a number and not as text.
    EXPECT_EQ(Rows(u"select at_key, at_name, at_type, at_order, typeof(at_type) from t_acctype"_s),
              (QStringList{u"1|국민'은행|4|0|integer"_s, u"2|현대카드|2|1|integer"_s}));

    // UpdateType takes no order, so at_order stays 1.
    ASSERT_TRUE(AccountTypeDao::UpdateType(b, u"현대 \"M\" 카드"_s, 3));
    EXPECT_EQ(Q(u"select at_name || '/' || at_type || '/' || at_order from t_acctype where at_key=2"_s),
              u"현대 \"M\" 카드/3/1"_s);

    QList<AccountKindRow> rows;
    ASSERT_TRUE(AccountTypeDao::LoadAllTypes(rows));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].name, u"국민'은행"_s);
    EXPECT_EQ(rows[1].type, 3);

    ASSERT_TRUE(AccountTypeDao::DeleteType(a));
    EXPECT_EQ(Q(u"select count(*) from t_acctype"_s), u"1"_s);
    EXPECT_EQ(m_boxes->count(), 0);
}

TEST_F(AccountTypeDaoTest, TypeCodeNames)
{
    const char16_t* names[] = {u"수입/지출 사용안함", u"일반", u"신용카드", u"체크카드", u"통장(계좌)"};
    for (int code = 0; code < 5; ++code)
        EXPECT_EQ(AccountTypeDao::GetTypeCodeName(code), QString::fromUtf16(names[code]));
    EXPECT_EQ(m_boxes->count(), 0);
    // The first value past the end and a negative one both give an empty name.
    for (int bad : {5, -1}) {
        EXPECT_EQ(AccountTypeDao::GetTypeCodeName(bad), QString());
        EXPECT_EQ(m_boxes->lastText(), u"iType >= TYPE_COUNT"_s);
    }
}

TEST_F(AccountTypeDaoTest, ListOrderIsStoredAllOrNothing)
{
    int k[4];
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(AccountTypeDao::InsertType(u"k%1"_s.arg(i), 1, i, k[i]));
    ASSERT_TRUE(AccountTypeDao::UpdateAllOrder({k[2], k[0], k[3], k[1]}));
    EXPECT_EQ(Rows(u"select at_name from t_acctype order by at_order"_s),
              (QStringList{"k2", "k0", "k3", "k1"}));

    // A failure part-way changes no order at all.
    FailChangesOf(u"t_acctype"_s, u"at_key"_s, k[1]);
    // k[1] is second in this list, so the new order of k[0] may already be written when the
    // refusal comes and has to be taken back.
    EXPECT_FALSE(AccountTypeDao::UpdateAllOrder({k[0], k[1], k[2], k[3]}));
    EXPECT_EQ(Rows(u"select at_name from t_acctype order by at_order"_s),
              (QStringList{"k2", "k0", "k3", "k1"}));
    EXPECT_GE(m_boxes->count(), 1);  // the developer box, after the rollback
    EXPECT_FALSE(GetDB()->Connection().inTransaction());
}
