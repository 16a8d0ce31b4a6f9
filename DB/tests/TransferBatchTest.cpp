// Several transactions saved as one: everything or nothing, the co-user's
// fetched index in the same transaction and never lowered; judged with the
// sqlite3 tool on the file.

#include "DB/TransferBatch.h"
#include "DB/UsersDao.h"
#include "DB/tests/DaoTestLedger.h"
#include "DB/tests/DbTestUtil.h"

using namespace Qt::Literals::StringLiterals;

class TransferBatchTest : public DaoTestLedger {
protected:
    void SetUp() override
    {
        DaoTestLedger::SetUp();
        Exec(u"insert into t_acctype (at_key, at_name, at_type, at_order) values (1, '현금', 1, 0), "
                            "(2, '카드', 2, 1)"_s);
        Exec(u"insert into t_account (a_key, a_kind, a_name, a_money, a_valuemoney) values "
                            "(10, 1, '지갑', 100000, 0), (11, 2, '신용카드', 0, 0)"_s);
        int key = 0;
        ASSERT_TRUE(UsersDao::InsertUser(u"본인"_s, key));
        ASSERT_TRUE(UsersDao::InsertUser(u"엄마"_s, key));
    }

    static _tagTransfer Expense(int day, double money, int from, const QString& memo)
    {
        _tagTransfer t;
        t.year = 2026;
        t.month = 12;
        t.day = day;
        t.type = 1;
        t.property = 2;
        t.from = from;
        t.money = money;
        t.memo = memo;
        t.user = 2;
        return t;
    }

    QString Cli(const QString& sql) { return dbtest::Sqlite3(m_path, {sql}).trimmed(); }
};

TEST_F(TransferBatchTest, AllRowsAndTheIndexInOneTransaction)
{
    std::vector<_tagTransfer> rows{Expense(1, 5000, 10, u"김밥"_s),
                                   Expense(2, 12000, 11, u"택시"_s), Expense(3, 0, -1, QString())};
    _tagTransfer income;
    income.year = 2026;
    income.month = 12;
    income.day = 4;
    income.type = 0;
    income.property = 0;
    income.to = 10;
    income.money = 30000;
    income.user = 2;
    rows.push_back(income);
    int failed = 7;
    ASSERT_TRUE(TransferDao::InsertTransfers(rows, &failed, TransferDao::FetchedIndex{2, 41}));
    EXPECT_EQ(failed, -1);
    for (const _tagTransfer& t : rows)
        EXPECT_GT(t.key, 0);
    EXPECT_EQ(rows[1].card, 1); // paid with the credit card
    EXPECT_EQ(m_boxes->count(), 0);

    EXPECT_EQ(Cli(u"select count(*) from t_transfer where t_user=2"_s), u"4"_s);
    EXPECT_EQ(Cli(u"select t_date, t_memo, t_money, t_type, t_card from t_transfer order by t_key"_s),
              u"2026-12-01|김밥|5000.0|1|0\n2026-12-02|택시|12000.0|1|1\n2026-12-03||0.0|1|0\n"
                             "2026-12-04||30000.0|0|0"_s);
    EXPECT_EQ(Cli(u"select lastindex from t_users where pkey=2"_s), u"41"_s);
    // Every balance is its opening balance plus the rows' postings.
    EXPECT_EQ(Cli(u"select a_money from t_account order by a_key"_s), u"125000.0\n-12000.0"_s);

    // A smaller index never lowers the stored one; a larger one raises it.
    std::vector<_tagTransfer> more{Expense(5, 1, 10, u"a"_s)};
    ASSERT_TRUE(TransferDao::InsertTransfers(more, nullptr, TransferDao::FetchedIndex{2, 30}));
    EXPECT_EQ(Cli(u"select lastindex from t_users where pkey=2"_s), u"41"_s);
    std::vector<_tagTransfer> none;
    ASSERT_TRUE(TransferDao::InsertTransfers(none, nullptr, TransferDao::FetchedIndex{2, 50}));
    EXPECT_EQ(Cli(u"select lastindex from t_users where pkey=2"_s), u"50"_s);
}

TEST_F(TransferBatchTest, AFailingRowLeavesNothingBehind)
{
    // The third row's insert is refused by the file itself.
    Exec(u"create trigger refuse_row before insert on t_transfer when new.t_memo = 'boom' "
                        "begin select raise(abort, 'refused by test'); end"_s);
    std::vector<_tagTransfer> rows{Expense(1, 5000, 10, u"김밥"_s),
                                   Expense(2, 12000, 11, u"택시"_s),
                                   Expense(3, 700, 10, u"boom"_s),
                                   Expense(4, 900, 10, u"after"_s)};
    const std::vector<_tagTransfer> given = rows;
    int failed = -1;
    EXPECT_FALSE(TransferDao::InsertTransfers(rows, &failed, TransferDao::FetchedIndex{2, 99}));
    EXPECT_EQ(failed, 2);
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].key, given[i].key) << i; // the records are as given
    // The failure was told once, after the rollback.
    ASSERT_EQ(m_boxes->count(), 1);
    EXPECT_TRUE(m_boxes->lastText().contains(u"refused by test"_s)) << m_boxes->lastText().toStdString();

    EXPECT_EQ(Cli(u"select count(*) from t_transfer"_s), u"0"_s);
    EXPECT_EQ(Cli(u"select a_money from t_account order by a_key"_s), u"100000.0\n0.0"_s);
    EXPECT_EQ(Cli(u"select lastindex from t_users where pkey=2"_s), u"-1"_s);

    // A refused index update takes the rows back too.
    Exec(u"drop trigger refuse_row"_s);
    FailChangesOf(u"t_users"_s, u"pkey"_s, 2);
    rows = given;
    failed = 5;
    EXPECT_FALSE(TransferDao::InsertTransfers(rows, &failed, TransferDao::FetchedIndex{2, 99}));
    EXPECT_EQ(failed, -1);
    EXPECT_EQ(Cli(u"select count(*) from t_transfer"_s), u"0"_s);
    EXPECT_EQ(Cli(u"select a_money from t_account order by a_key"_s), u"100000.0\n0.0"_s);

    // Without the index, the same rows go in.
    EXPECT_TRUE(TransferDao::InsertTransfers(rows, &failed));
    EXPECT_EQ(Cli(u"select count(*) from t_transfer"_s), u"4"_s);
    EXPECT_EQ(Cli(u"select sum(t_money) from t_transfer"_s), u"18600.0"_s);
    EXPECT_EQ(Cli(u"select a_money from t_account order by a_key"_s), u"93400.0\n-12000.0"_s);
}
