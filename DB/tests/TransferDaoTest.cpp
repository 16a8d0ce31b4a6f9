// Writing transactions: the posting rules on insert, update, delete and
// conversion, the fee row, the card flag, refusals and all-or-nothing.

#include "DB/TransferDao.h"
#include "DB/DataChange.h"
#include "DB/tests/DaoTestLedger.h"
#include "DB/autocomp/ItemAutoComp.h"
#include "core/AppServices.h"
#include "core/Settings.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Runs TransferDao against a small ledger and reads the outcome back with plain SQL, so stored
// rows, balances and returned records are checked separately. SetUp seeds accounts, their types
// and the fee category. A test then builds a record with Make, passes it to insert, update, delete
// or conversion, and compares Money, Valuation or Count. Insert writes the new key, card flag and
// fee back into the record, which is why the same object can be handed to the later calls. The
// posting rules are also tested alone, without a ledger.
class TransferDaoTest : public DaoTestLedger {
protected:
    // The values must equal the a_key numbers inserted in SetUp: Cash is 1, Check 3, Other 6.
    // Reordering one side without the other makes tests look at the wrong account.
    enum { Cash = 1, Bank, Check, Credit, Valued, Other };

    void SetUp() override
    {
        DaoTestLedger::SetUp();
        // at_key and at_type differ on purpose for two rows: 통장 is key 2 with type 4, 신용카드 is key
        // 4 with type 2. Code that mixed the two columns up would set the card flag for the wrong
        // account.
        Exec(u"insert into t_acctype (at_key, at_name, at_type, at_order) values "
                            "(1, '현금', 1, 0), (2, '통장', 4, 1), (3, '체크카드', 3, 2), (4, '신용카드', 2, 3)"_s);
        Exec(u"insert into t_users (pkey, name) values (1, '본인')"_s);
        // Balances start at 0, so Money is simply the sum of what was posted. Only account 5
        // (Valued) starts with a valuation, 1000.
        Exec(u"insert into t_account (a_key, a_kind, a_name, a_money, a_valuemoney) values "
                            "(1, 1, '지갑', 0, 0), (2, 2, '통장', 0, 0), (3, 3, '체크', 0, 0), (4, 4, '신용', 0, 0), "
                            "(5, 1, '펀드', 0, 1000), (6, 2, '통장2', 0, 0)"_s);
        // Links the check card (3) to the bank account (2); income and expense on the card are
        // then posted to the bank.
        Exec(u"update t_account set a_check=2 where a_key=3"_s);
        // Fee category 21 (property 7 "고정 지출") under high category 20.
        Exec(u"insert into t_item (it_key, it_highkey, it_isincome, it_order, it_name, it_prop) values "
                            "(20, -1, 0, 0, '금융', -1), (21, 20, 0, 0, '수수료', 7)"_s);
        // Row 2 names the fee category as text. The fee row that an insert adds takes its category
        // 21 and its property 7 from here.
        Exec(u"insert into t_version values (2, '21')"_s);
        // Subscribers hear of every change once its transaction has committed;
        // m_refreshes counts the announcements (each one refreshes the status bar).
        m_changes = DataChangeSubscription([this](const DataChanges&) { ++m_refreshes; });
        // The completion words are reached through free functions and do not belong to the
        // fixture, so they are emptied before a test starts.
        FollowDataChangesInItemAutoComp();
        ClearItemAutoComp();
    }
    void TearDown() override
    {
        // The callback captures this fixture, so the subscription ends before the ledger beneath
        // it is taken down.
        m_changes.reset();
        DaoTestLedger::TearDown();
    }

    static double Money(int account)
    {
        return Q(u"select a_money from t_account where a_key=?1"_s, { account }).toDouble();
    }
    static double Valuation(int account)
    {
        return Q(u"select a_valuemoney from t_account where a_key=?1"_s, { account }).toDouble();
    }
    // The table name is joined into the statement because SQLite cannot bind an identifier as a
    // parameter.
    static int Count(const QString& table)
    {
        return Q(u"select count(*) from "_s + table).toInt();
    }
    // Property follows type: 0 gives 0, 1 gives 2, anything else 5, including the invalid types
    // some tests pass. The category is the fee category itself, so a record and its fee row share
    // t_low 21 and differ by t_ttype.
    static _tagTransfer Make(int type, double money, int from, int to, double fee = 0)
    {
        _tagTransfer t;
        t.year = 2024;
        t.month = 3;
        t.day = 15;
        t.type = type;
        t.property = type == 0 ? 0 : type == 1 ? 2 : 5;
        t.money = money;
        t.from = from;
        t.to = to;
        t.fee = fee;
        t.item = 21;
        t.memo = u"점심"_s;
        return t;
    }

    int m_refreshes = 0;
    DataChangeSubscription m_changes;
};

} // namespace

TEST(TransferDaoRules, PostingsOfEachKindOfRow)
{
    // Stands in for the account lookup: account 3 is linked to 2, and -1 means no link.
    const auto link = [](int k) { return k == 3 ? 2 : -1; };
    struct Case {
        int type, from, to;
        double money, fee;
        std::vector<Posting> expected;
    } cases[] = {
        { 0, -1, 1, 100, 0, { { 1, 100 } } },
        { 0, 9, 3, 100, 5, { { 2, 100 } } },              // income into a check card: its bank; fee not counted
        { 1, 1, -1, 100, 5, { { 1, -105 } } },
        { 1, 3, -1, 100, 0, { { 2, -100 } } },            // check card expense: the bank
        { 2, 3, 1, 100, 5, { { 3, -105 }, { 1, 100 } } }, // transfers: stored accounts, no link
        { 2, -1, 1, 100, 0, { { 1, 100 } } },
        { 0, -1, -1, 100, 0, {} },
        { 1, -1, -1, 100, 0, {} },
        { 5, 1, 2, 100, 0, {} },
    };
    // Income adds the money to the receiving account and ignores the other one, even when it is
    // set (9 in the second case). Expense takes money plus fee, 100 + 5 = 105. A side of -1 yields
    // no posting, and an unknown type such as 5 yields none at all. The comparison is ordered: a
    // transfer lists the giving account first.
    for (const Case& c : cases) {
        _tagTransfer t;
        t.type = c.type;
        t.from = c.from;
        t.to = c.to;
        t.money = c.money;
        t.fee = c.fee;
        EXPECT_EQ(TransferDao::RowPostings(t, link), c.expected) << "type " << c.type << " from " << c.from;
    }
    _tagTransfer t;
    t.type = 2;
    t.from = 1;
    // The result is the reason for refusal, empty when the record is acceptable. A transfer needs
    // both accounts; type -1 is refused even with both set.
    EXPECT_FALSE(TransferDao::CheckRecord(t).isEmpty());
    t.to = 2;
    EXPECT_TRUE(TransferDao::CheckRecord(t).isEmpty());
    t.type = -1;
    EXPECT_FALSE(TransferDao::CheckRecord(t).isEmpty());
}

// The fee becomes an expense row of its own, so Bank loses 10000 + 500. The record comes back with
// fee 0 and the key of the main row, the lower of the two; updating it later therefore does not
// post the fee a second time. The apostrophe in the memo must survive the SQL unchanged.
TEST_F(TransferDaoTest, ExpenseWithFeeStoresTwoRowsAndPostsBoth)
{
    _tagTransfer t = Make(1, 10000, Bank, -1, 500);
    t.memo = u"it's 점심"_s;
    ASSERT_TRUE(TransferDao::InsertTransfer(t));
    EXPECT_EQ(Money(Bank), -10500);
    EXPECT_EQ(t.fee, 0);
    EXPECT_EQ(t.key, Q(u"select min(t_key) from t_transfer"_s).toInt());
    EXPECT_EQ(Rows(u"select t_date, t_low, t_memo, t_from, t_to, t_money, t_type, t_ttype, t_fee, t_card "
                                  "from t_transfer order by t_key"_s),
        (QStringList { u"2024-03-15|21|it's 점심|2|-1|10000.0|1|2|0.0|0"_s,
            u"2024-03-15|21|it's 점심|2|-1|500.0|1|7|0.0|0"_s }));
    // Two rows and their postings share one transaction, hence one announcement.
    EXPECT_EQ(m_refreshes, 1);
}

// The fee row is an expense from the record's giving account. That is -1 here, so the row is
// stored but posted nowhere and Cash keeps the full 3000, not 2900.
TEST_F(TransferDaoTest, IncomeWithFeeAndNoFromAccountPostsOnlyTheIncome)
{
    _tagTransfer t = Make(0, 3000, -1, Cash, 100);
    ASSERT_TRUE(TransferDao::InsertTransfer(t));
    EXPECT_EQ(Money(Cash), 3000);
    EXPECT_EQ(Count(u"t_transfer"_s), 2);
    EXPECT_EQ(Q(u"select t_from from t_transfer where t_key<>?1"_s, { t.key }), u"-1"_s);
}

TEST_F(TransferDaoTest, RecordsWithoutAccountsAreStoredButRefusedTransfersAreNot)
{
    _tagTransfer income = Make(0, 100, -1, -1);
    EXPECT_TRUE(TransferDao::InsertTransfer(income));
    EXPECT_EQ(Count(u"t_transfer"_s), 1);

    for (_tagTransfer bad : { Make(2, 100, Bank, -1), Make(2, 100, -1, Bank), Make(3, 100, Bank, Cash),
             Make(-1, 100, Bank, -1) }) {
        EXPECT_FALSE(TransferDao::InsertTransfer(bad));
        // With the key of an existing row, the update can only be refused for its content, not for
        // a missing key.
        bad.key = income.key;
        EXPECT_FALSE(TransferDao::UpdateTransfer(bad));
    }
    EXPECT_EQ(Count(u"t_transfer"_s), 1);
    EXPECT_EQ(Money(Bank), 0);
    EXPECT_EQ(Q(u"select t_type from t_transfer"_s), u"0"_s);
}

TEST_F(TransferDaoTest, CheckCardPostsIncomeAndExpenseToItsBankButTransfersToItself)
{
    _tagTransfer e = Make(1, 7000, Check, -1);
    ASSERT_TRUE(TransferDao::InsertTransfer(e));
    EXPECT_EQ(Money(Bank), -7000);
    EXPECT_EQ(Money(Check), 0);
    EXPECT_EQ(e.card, 0);

    _tagTransfer tr = Make(2, 1000, Check, Cash);
    ASSERT_TRUE(TransferDao::InsertTransfer(tr));
    EXPECT_EQ(Money(Check), -1000);
    tr.money = 1500;
    ASSERT_TRUE(TransferDao::UpdateTransfer(tr));
    EXPECT_EQ(Money(Check), -1500);
    EXPECT_EQ(Money(Cash), 1500);
    // The update gave back 1000 and took 1500. Deleting must return 1500 to the card itself:
    // following the bank link here would leave Check at -1500 and raise Bank to -5500.
    ASSERT_TRUE(TransferDao::DeleteTransfer(tr.key));
    EXPECT_EQ(Money(Check), 0);  // given back to the card it was taken from
    EXPECT_EQ(Money(Bank), -7000);
    EXPECT_EQ(Money(Cash), 0);

    ASSERT_TRUE(TransferDao::DeleteTransfer(e.key));
    EXPECT_EQ(Money(Bank), 0);
}

// Insert overwrites the record's flag from the giving account: Credit sets 1, and a 1 supplied for
// Bank comes back as 0.
TEST_F(TransferDaoTest, CardFlagComesFromTheAccountOnInsertOnly)
{
    _tagTransfer card = Make(1, 100, Credit, -1);
    ASSERT_TRUE(TransferDao::InsertTransfer(card));
    EXPECT_EQ(card.card, 1);
    _tagTransfer bank = Make(1, 100, Bank, -1);
    bank.card = 1;
    ASSERT_TRUE(TransferDao::InsertTransfer(bank));
    EXPECT_EQ(bank.card, 0);
    EXPECT_EQ(Rows(u"select t_card from t_transfer order by t_key"_s), (QStringList { "1", "0" }));

    card.from = Bank;  // moved to the bank: the stored flag is what the record says
    ASSERT_TRUE(TransferDao::UpdateTransfer(card));
    EXPECT_EQ(Q(u"select t_card from t_transfer where t_key=?1"_s, { card.key }), u"1"_s);
    EXPECT_EQ(Money(Credit), 0);
    // 100 from the bank expense and 100 from the one moved over from the credit card.
    EXPECT_EQ(Money(Bank), -200);
}

// Valuation moves by the same difference as the balance: 1000 + 500 = 1500, then 300 more for the
// change to 800, and back to 1000 after the delete.
TEST_F(TransferDaoTest, ValuationMovesWhereverTheBalanceDoes)
{
    _tagTransfer t = Make(0, 500, -1, Valued);
    ASSERT_TRUE(TransferDao::InsertTransfer(t));
    EXPECT_EQ(Money(Valued), 500);
    EXPECT_EQ(Valuation(Valued), 1500);
    t.money = 800;
    ASSERT_TRUE(TransferDao::UpdateTransfer(t));
    EXPECT_EQ(Money(Valued), 800);
    EXPECT_EQ(Valuation(Valued), 1800);
    ASSERT_TRUE(TransferDao::DeleteTransfer(t.key));
    EXPECT_EQ(Money(Valued), 0);
    EXPECT_EQ(Valuation(Valued), 1000);
    EXPECT_EQ(Valuation(Bank), 0);
}

// An update first undoes the stored row by its stored type, accounts and fee, then posts the new
// one. Going from 3000 to 5000 gives -3000 + 3000 - 5000 = -5000. Undoing with the new values
// instead would leave the old account wrong whenever the type or account changes.
TEST_F(TransferDaoTest, UpdateReversesTheStoredRowByItsOwnType)
{
    _tagTransfer t = Make(1, 3000, Bank, -1);
    ASSERT_TRUE(TransferDao::InsertTransfer(t));
    t.money = 5000;
    ASSERT_TRUE(TransferDao::UpdateTransfer(t));
    EXPECT_EQ(Money(Bank), -5000);
    t.from = Other;
    ASSERT_TRUE(TransferDao::UpdateTransfer(t));
    EXPECT_EQ(Money(Bank), 0);
    EXPECT_EQ(Money(Other), -5000);

    // Expense -> income: the expense is given back, the income posted.
    t.type = 0;
    // The giving account is still Other, but income ignores it, so Other returns to 0.
    t.to = Cash;
    ASSERT_TRUE(TransferDao::UpdateTransfer(t));
    EXPECT_EQ(Money(Other), 0);
    EXPECT_EQ(Money(Cash), 5000);
    // Income -> transfer between two other accounts.
    t.type = 2;
    t.from = Bank;
    t.to = Other;
    // Unlike insert, an update keeps the fee in the row itself, so Bank loses 5000 + 100.
    t.fee = 100;
    ASSERT_TRUE(TransferDao::UpdateTransfer(t));
    EXPECT_EQ(Money(Cash), 0);
    EXPECT_EQ(Money(Bank), -5100);
    EXPECT_EQ(Money(Other), 5000);
    // Delete takes the stored fee back too.
    ASSERT_TRUE(TransferDao::DeleteTransfer(t.key));
    EXPECT_EQ(Money(Bank), 0);
    EXPECT_EQ(Money(Other), 0);
    // One insert, four updates and one delete, each announced once.
    EXPECT_EQ(m_refreshes, 6);
}

// An unknown key makes update, delete and read return false. Nothing is posted or announced, and
// the output record keeps what it held.
TEST_F(TransferDaoTest, MissingKeysAreRefusedAndGetTransferFails)
{
    _tagTransfer t = Make(1, 3000, Bank, -1);
    t.key = 77;
    EXPECT_FALSE(TransferDao::UpdateTransfer(t));
    EXPECT_FALSE(TransferDao::DeleteTransfer(77));
    EXPECT_EQ(Count(u"t_transfer"_s), 0);
    EXPECT_EQ(Money(Bank), 0);

    _tagTransfer out;
    out.memo = u"unchanged"_s;
    EXPECT_FALSE(TransferDao::GetTransfer(77, out));
    EXPECT_EQ(out.memo, u"unchanged"_s);
    EXPECT_EQ(m_refreshes, 0);
}

TEST_F(TransferDaoTest, GetTransferReadsEveryField)
{
    _tagTransfer t = Make(1, 1234.5, Credit, -1);
    t.halbu = 3;
    t.halburate = u"5"_s;
    t.user = 2;
    t.memo = u"여러 줄\n메모 'x'"_s;
    ASSERT_TRUE(TransferDao::InsertTransfer(t));
    // The colour is written by its own call after the insert, since it needs the key of the stored
    // row.
    ASSERT_TRUE(TransferDao::SetColor(t.key, 4));
    _tagTransfer r;
    ASSERT_TRUE(TransferDao::GetTransfer(t.key, r));
    EXPECT_EQ(r.key, t.key);
    EXPECT_EQ(r.year, 2024);
    EXPECT_EQ(r.month, 3);
    EXPECT_EQ(r.day, 15);
    EXPECT_EQ(r.item, 21);
    EXPECT_EQ(r.memo, t.memo);
    EXPECT_EQ(r.from, Credit);
    EXPECT_EQ(r.to, -1);
    EXPECT_EQ(r.money, 1234.5);
    EXPECT_EQ(r.type, 1);
    EXPECT_EQ(r.property, 2);
    EXPECT_EQ(r.halbu, 3);
    EXPECT_EQ(r.halburate, u"5"_s);
    EXPECT_EQ(r.fee, 0);
    EXPECT_EQ(r.col, 4);
    EXPECT_EQ(r.user, 2);
}

// Only entries with a_mode 1 and this row's key go. The entry of mode 0 with the same key stays,
// as does the one of mode 1 for another key. Subtracting the key in the query keeps the expected
// text independent of its actual value.
TEST_F(TransferDaoTest, DeleteRemovesTheInstallmentScheduleOnly)
{
    _tagTransfer t = Make(1, 9000, Credit, -1);
    ASSERT_TRUE(TransferDao::InsertTransfer(t));
    Exec(u"insert into t_auto (a_mode, a_halbukey, a_count) values (1, ?1, 2), (0, ?1, -1), (1, ?2, 2)"_s,
        { t.key, t.key + 100 });
    ASSERT_TRUE(TransferDao::DeleteTransfer(t.key));
    EXPECT_EQ(Rows(u"select a_mode, a_halbukey - ?1 from t_auto order by a_key"_s, { t.key }),
        (QStringList { "0|0", "1|100" }));
    EXPECT_EQ(Money(Credit), 0);
}

TEST_F(TransferDaoTest, ConversionGivesAmountAndFeeBackAndLeavesABareTransfer)
{
    _tagTransfer t = Make(1, 20000, Bank, -1);
    t.halbu = 3;
    t.halburate = u"4"_s;
    ASSERT_TRUE(TransferDao::InsertTransfer(t));
    t.fee = 1000;  // an edited row keeps its fee
    ASSERT_TRUE(TransferDao::UpdateTransfer(t));
    EXPECT_EQ(Money(Bank), -21000);

    // Gives back 20000 + 1000, then clears accounts, category, fee and installment data in the
    // row. The record's own type and property change too, so it already counts as a transfer when
    // passed in again.
    ASSERT_TRUE(TransferDao::ConvertToTransfer(t));
    EXPECT_EQ(Money(Bank), 0);
    EXPECT_EQ(t.type, 2);
    EXPECT_EQ(t.property, 5);
    EXPECT_EQ(Rows(u"select t_type, t_ttype, t_from, t_to, t_low, t_fee, t_halbu, t_halburate, t_card "
                                  "from t_transfer"_s),
        (QStringList { "2|5|-1|-1|-1|0.0|0||0" }));
    // A transfer is not converted again.
    EXPECT_FALSE(TransferDao::ConvertToTransfer(t));

    // Income into the check card was posted to its bank, so conversion must take the 700 back from
    // there.
    _tagTransfer income = Make(0, 700, -1, Check);
    ASSERT_TRUE(TransferDao::InsertTransfer(income));
    EXPECT_EQ(Money(Bank), 700);
    ASSERT_TRUE(TransferDao::ConvertToTransfer(income));
    EXPECT_EQ(Money(Bank), 0);
}

// Changes to the Cash account are made to fail, and each operation is then led into it. Insert,
// update and delete must each undo whatever they had already written, including the posting to
// Bank.
TEST_F(TransferDaoTest, FailingPostingLeavesNothingBehind)
{
    _tagTransfer seed = Make(1, 1000, Bank, -1);
    ASSERT_TRUE(TransferDao::InsertTransfer(seed));
    FailChangesOf(u"t_account"_s, u"a_key"_s, Cash);
    const QStringList before = Rows(u"select * from t_transfer order by t_key"_s);

    _tagTransfer ins = Make(2, 500, Bank, Cash);
    EXPECT_FALSE(TransferDao::InsertTransfer(ins));
    EXPECT_EQ(ins.key, -1);
    _tagTransfer upd = seed;
    upd.from = Cash;
    EXPECT_FALSE(TransferDao::UpdateTransfer(upd));
    _tagTransfer conv = Make(0, 300, -1, Bank);
    ASSERT_TRUE(TransferDao::InsertTransfer(conv));
    const QStringList before2 = Rows(u"select * from t_transfer order by t_key"_s);
    // Plain SQL redirects the stored row to Cash, because the DAO itself could not post there. The
    // delete then fails when it tries to take the 300 back.
    Exec(u"update t_transfer set t_to=?1 where t_key=?2"_s, { int(Cash), conv.key });
    EXPECT_FALSE(TransferDao::DeleteTransfer(conv.key));
    // -1000 from the seed and +300 from the second insert; the three failed calls left no trace.
    EXPECT_EQ(Money(Bank), -700);
    EXPECT_EQ(Count(u"t_transfer"_s), 2);
    EXPECT_EQ(before.size() + 1, before2.size());
    EXPECT_FALSE(GetDB()->Connection().inTransaction());
    // The developer box came after the rollback.
    EXPECT_GE(m_boxes->count(), 3);
}

TEST_F(TransferDaoTest, AutoCompletionIsFedWhenTheSettingIsOn)
{
    _tagTransfer t = Make(1, 100, Cash, -1);
    t.memo = u"커피"_s;
    ASSERT_TRUE(TransferDao::InsertTransfer(t));
    const ItemAutoCompMap* map = GetItemAutoCompMap(1);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->count(21), 1u);
    EXPECT_EQ(map->at(21)->words.count(u"커피"_s), 1u);

    // Words from the first insert are dropped, so an empty entry below proves that neither the
    // insert nor the update fed the map.
    ClearItemAutoComp();
    sorami::bUseItemAutocomp.Set(0);
    ASSERT_TRUE(TransferDao::InsertTransfer(t));
    t.memo = u"차"_s;
    ASSERT_TRUE(TransferDao::UpdateTransfer(t));
    EXPECT_EQ(GetItemAutoCompMap(1)->count(21), 0u);
    // The setting is shared by the whole process, so it is turned on again for later tests.
    sorami::bUseItemAutocomp.Set(1);
}

TEST_F(TransferDaoTest, SetColorAndSetItemTouchNoBalance)
{
    _tagTransfer t = Make(1, 100, Cash, -1);
    ASSERT_TRUE(TransferDao::InsertTransfer(t));
    // Drops the announcement of the insert, leaving only those of the two setters to be counted.
    m_refreshes = 0;
    ASSERT_TRUE(TransferDao::SetColor(t.key, 3));
    ASSERT_TRUE(TransferDao::SetItem(t.key, 20));
    EXPECT_EQ(Rows(u"select t_col, t_low from t_transfer"_s), (QStringList { "3|20" }));
    EXPECT_EQ(Money(Cash), -100);
    EXPECT_EQ(m_refreshes, 2); // each a change of the row, announced after its statement
}

TEST_F(TransferDaoTest, InABatchOnlyTheFailingEntryIsLeftOut)
{
    // A screen that saves many rows holds one transaction; each entry is
    // all-or-nothing inside it.
    FailChangesOf(u"t_account"_s, u"a_key"_s, Credit);
    {
        DbTransaction tx;
        _tagTransfer a = Make(1, 1000, Cash, -1);
        // The fee means two rows would be written for this entry; the later count of 2 shows that
        // neither stayed.
        _tagTransfer bad = Make(1, 5000, Credit, -1, 300);
        _tagTransfer c = Make(0, 700, -1, Bank);
        EXPECT_TRUE(TransferDao::InsertTransfer(a));
        EXPECT_FALSE(TransferDao::InsertTransfer(bad));
        EXPECT_TRUE(TransferDao::InsertTransfer(c));
        EXPECT_EQ(m_boxes->count(), 0); // the report waits for the end of the batch
        tx.commit();
    }
    EXPECT_EQ(m_boxes->count(), 1);
    EXPECT_EQ(Count(u"t_transfer"_s), 2);
    EXPECT_EQ(Money(Cash), -1000);
    EXPECT_EQ(Money(Bank), 700);
    EXPECT_EQ(Money(Credit), 0);
}
