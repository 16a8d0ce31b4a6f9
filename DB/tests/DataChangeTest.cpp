// Data-change announcements: once per committed transaction, after it has
// committed; nothing for a rollback; the changes of nested guards together;
// the auto-completion index follows them.

#include "DB/AccountDao.h"
#include "DB/DataChange.h"
#include "DB/ItemDao.h"
#include "DB/TransferDao.h"
#include "DB/autocomp/ItemAutoComp.h"
#include "DB/tests/DaoTestLedger.h"
#include "core/Settings.h"

#include <functional>
#include <ostream>

using namespace Qt::Literals::StringLiterals;

void PrintTo(const DataChange& c, std::ostream* os)
{
    *os << "{kind " << int(c.kind) << ", key " << c.key << ", op " << int(c.op) << "}";
}

namespace {

enum { Cash = 1, Bank = 2 };

class DataChangeTest : public DaoTestLedger {
protected:
    void SetUp() override
    {
        DaoTestLedger::SetUp();
        Exec(u"insert into t_acctype (at_key, at_name, at_type, at_order) values "
                            "(1, '현금', 1, 0), (2, '통장', 4, 1)"_s);
        Exec(u"insert into t_users (pkey, name) values (1, '본인')"_s);
        Exec(u"insert into t_account (a_key, a_kind, a_name, a_money, a_valuemoney) values "
                            "(1, 1, '지갑', 0, 0), (2, 2, '통장', 0, 0)"_s);
        Exec(u"insert into t_item (it_key, it_highkey, it_isincome, it_order, it_name, it_prop, it_memo) "
                            "values (20, -1, 0, 0, '식비', -1, ''), (21, 20, 0, 0, '외식', 2, '점심')"_s);
        m_heard.clear();
        m_sub = DataChangeSubscription([this](const DataChanges& changes) {
            // Heard only once the transaction is over.
            EXPECT_FALSE(GetDB()->Connection().inTransaction());
            m_heard.push_back(changes);
        });
    }
    void TearDown() override
    {
        m_sub.reset();
        ClearItemAutoComp();
        DaoTestLedger::TearDown();
    }

    static _tagTransfer Expense(double money, const QString& memo = u"김밥"_s)
    {
        return ExpenseRecord(money, Cash, memo, 21);
    }

    static bool Has(const DataChanges& changes, DataChange c)
    {
        return std::find(changes.begin(), changes.end(), c) != changes.end();
    }

    std::vector<DataChanges> m_heard;
    DataChangeSubscription m_sub;
};

TEST_F(DataChangeTest, EachWriteIsAnnouncedOnceAfterItsCommit)
{
    struct Case {
        const char* what;
        std::size_t writes; // Dao writes the case makes: one announcement each
        // Runs the writes; returns the change the last one must announce.
        std::function<DataChange()> write;
    };
    const std::vector<Case> cases = {
        {"transaction insert", 1,
         [] {
             _tagTransfer t = Expense(100);
             EXPECT_TRUE(TransferDao::InsertTransfer(t));
             return DataChange{DataKind::Transaction, t.key, ChangeOp::Inserted};
         }},
        {"transaction insert with a fee row", 1,
         [] {
             Exec(u"insert or replace into t_version values (2, '21')"_s);
             _tagTransfer t = Expense(100);
             t.fee = 5;
             EXPECT_TRUE(TransferDao::InsertTransfer(t));
             return DataChange{DataKind::Transaction, t.key, ChangeOp::Inserted};
         }},
        {"transaction update", 2,
         [] {
             _tagTransfer t = Expense(100);
             EXPECT_TRUE(TransferDao::InsertTransfer(t));
             t.money = 300;
             EXPECT_TRUE(TransferDao::UpdateTransfer(t));
             return DataChange{DataKind::Transaction, t.key, ChangeOp::Updated};
         }},
        {"transaction delete", 2,
         [] {
             _tagTransfer t = Expense(100);
             EXPECT_TRUE(TransferDao::InsertTransfer(t));
             EXPECT_TRUE(TransferDao::DeleteTransfer(t.key));
             return DataChange{DataKind::Transaction, t.key, ChangeOp::Deleted};
         }},
        {"conversion to a transfer", 2,
         [] {
             _tagTransfer t = Expense(100);
             EXPECT_TRUE(TransferDao::InsertTransfer(t));
             EXPECT_TRUE(TransferDao::ConvertToTransfer(t));
             return DataChange{DataKind::Transaction, t.key, ChangeOp::Updated};
         }},
        {"account insert", 1,
         [] {
             _tagAccount a;
             a.kind = 1;
             a.name = u"비상금"_s;
             int key = 0;
             EXPECT_TRUE(AccountDao::InsertAccount(key, a));
             return DataChange{DataKind::Account, key, ChangeOp::Inserted};
         }},
        {"account update", 1,
         [] {
             _tagAccount a;
             EXPECT_TRUE(AccountDao::GetAccount(Bank, a));
             a.name = u"월급통장"_s;
             EXPECT_TRUE(AccountDao::UpdateAccount(Bank, a));
             return DataChange{DataKind::Account, int(Bank), ChangeOp::Updated};
         }},
        {"account delete with its links", 1,
         [] {
             EXPECT_TRUE(AccountDao::DeleteAccountWithLinks(Bank));
             return DataChange{DataKind::Account, int(Bank), ChangeOp::Deleted};
         }},
        {"category insert", 1,
         [] {
             int key = 0;
             EXPECT_TRUE(ItemDao::InsertItem(0, u"간식"_s, &key, 1, 20, 2, QString()));
             return DataChange{DataKind::Category, key, ChangeOp::Inserted};
         }},
        {"category update", 1,
         [] {
             EXPECT_TRUE(ItemDao::UpdateItem(u"외식비"_s, 21, 2));
             return DataChange{DataKind::Category, 21, ChangeOp::Updated};
         }},
        {"category delete with its children", 1,
         [] {
             EXPECT_TRUE(ItemDao::DeleteItem(20, true));
             return DataChange{DataKind::Category, 20, ChangeOp::Deleted};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case on a fresh ledger.
        TearDown();
        SetUp();
        // One announcement per write, the last naming the change once.
        const DataChange expected = c.write();
        ASSERT_EQ(m_heard.size(), c.writes) << ::testing::PrintToString(m_heard);
        const DataChanges& last = m_heard.back();
        EXPECT_TRUE(Has(last, expected));
        EXPECT_EQ(std::count(last.begin(), last.end(), expected), 1);
    }
}

TEST_F(DataChangeTest, OneWriteIsOneAnnouncementCarryingWhatItChanged)
{
    _tagTransfer t = Expense(100);
    ASSERT_TRUE(TransferDao::InsertTransfer(t));
    ASSERT_EQ(m_heard.size(), 1u);
    // The row and the balance it moved.
    EXPECT_EQ(m_heard[0], (DataChanges{{DataKind::Account, Cash, ChangeOp::Updated},
                                       {DataKind::Transaction, t.key, ChangeOp::Inserted}}));

    m_heard.clear();
    t.money = 200;
    ASSERT_TRUE(TransferDao::UpdateTransfer(t));
    ASSERT_TRUE(TransferDao::DeleteTransfer(t.key));
    ASSERT_EQ(m_heard.size(), 2u);
    EXPECT_TRUE(Has(m_heard[0], {DataKind::Transaction, t.key, ChangeOp::Updated}));
    EXPECT_TRUE(Has(m_heard[1], {DataKind::Transaction, t.key, ChangeOp::Deleted}));

    // A single statement outside any guard is heard right after it.
    m_heard.clear();
    ASSERT_TRUE(AccountDao::SetVisible(Bank, false));
    ASSERT_EQ(m_heard.size(), 1u);
    EXPECT_EQ(m_heard[0], (DataChanges{{DataKind::Account, Bank, ChangeOp::Updated}}));
}

TEST_F(DataChangeTest, NestedGuardsAnnounceOnceAfterTheOutermostCommit)
{
    _tagTransfer a = Expense(100);
    _tagTransfer b = Expense(200);
    {
        DbTransaction outer;
        ASSERT_TRUE(TransferDao::InsertTransfer(a));
        {
            DbTransaction inner;
            ASSERT_TRUE(TransferDao::InsertTransfer(b));
            ASSERT_TRUE(AccountDao::SetVisible(Bank, false));
            inner.commit();
        }
        EXPECT_TRUE(m_heard.empty());
        outer.commit();
    }
    ASSERT_EQ(m_heard.size(), 1u);
    const DataChanges& c = m_heard[0];
    EXPECT_TRUE(Has(c, {DataKind::Transaction, a.key, ChangeOp::Inserted}));
    EXPECT_TRUE(Has(c, {DataKind::Transaction, b.key, ChangeOp::Inserted}));
    EXPECT_TRUE(Has(c, {DataKind::Account, Bank, ChangeOp::Updated}));
    // The cash account was posted twice but is named once.
    EXPECT_EQ(std::count(c.begin(), c.end(), DataChange{DataKind::Account, Cash, ChangeOp::Updated}), 1);
}

TEST_F(DataChangeTest, ARollbackAnnouncesNothing)
{
    {
        DbTransaction tx;
        _tagTransfer t = Expense(100);
        ASSERT_TRUE(TransferDao::InsertTransfer(t));
        ASSERT_TRUE(ItemDao::UpdateItem(u"외식비"_s, 21, 2));
        // no commit
    }
    EXPECT_TRUE(m_heard.empty());
    EXPECT_EQ(DataChangeHub::Instance().pendingCount(), 0u);

    // A failing write takes its own announcement back with it.
    FailChangesOf(u"t_account"_s, u"a_key"_s, Cash);
    _tagTransfer t = Expense(100);
    EXPECT_FALSE(TransferDao::InsertTransfer(t));
    EXPECT_TRUE(m_heard.empty());
    EXPECT_EQ(DataChangeHub::Instance().pendingCount(), 0u);
}

TEST_F(DataChangeTest, AnInnerRollbackDropsOnlyItsOwnChanges)
{
    // A batch: one outer guard, each entry all-or-nothing inside it.
    FailChangesOf(u"t_account"_s, u"a_key"_s, Bank);
    _tagTransfer good = Expense(100);
    _tagTransfer bad = Expense(200);
    bad.from = Bank;
    {
        DbTransaction tx;
        ASSERT_TRUE(TransferDao::InsertTransfer(good));
        ASSERT_FALSE(TransferDao::InsertTransfer(bad));
        {
            DbTransaction inner;
            ASSERT_TRUE(ItemDao::UpdateItem(u"외식비"_s, 21, 2));
            inner.rollback();
        }
        tx.commit();
    }
    ASSERT_EQ(m_heard.size(), 1u);
    EXPECT_EQ(m_heard[0], (DataChanges{{DataKind::Account, Cash, ChangeOp::Updated},
                                       {DataKind::Transaction, good.key, ChangeOp::Inserted}}));
}

TEST_F(DataChangeTest, PlainTransactionsAnnounceOnCommitOnly)
{
    SqlDB& db = GetDB()->Connection();
    db.begin();
    ASSERT_TRUE(AccountDao::SetVisible(Bank, false));
    EXPECT_TRUE(m_heard.empty());
    db.rollback();
    EXPECT_TRUE(m_heard.empty());

    db.begin();
    ASSERT_TRUE(AccountDao::SetVisible(Bank, false));
    db.commit();
    ASSERT_EQ(m_heard.size(), 1u);
    EXPECT_EQ(m_heard[0], (DataChanges{{DataKind::Account, Bank, ChangeOp::Updated}}));
}

TEST_F(DataChangeTest, SubscribersComeAndGo)
{
    int second = 0;
    {
        DataChangeSubscription sub([&](const DataChanges&) { ++second; });
        ASSERT_TRUE(AccountDao::SetVisible(Bank, false));
        EXPECT_EQ(second, 1);
    }
    ASSERT_TRUE(AccountDao::SetVisible(Bank, true));
    EXPECT_EQ(second, 1);
    EXPECT_EQ(m_heard.size(), 2u);

    // A subscriber that ends another one during an announcement: the other
    // one hears no more, from this announcement on.
    int third = 0;
    DataChangeSubscription victim;
    DataChangeSubscription killer([&](const DataChanges&) { victim.reset(); });
    victim = DataChangeSubscription([&](const DataChanges&) { ++third; });
    ASSERT_TRUE(AccountDao::SetVisible(Bank, false));
    EXPECT_EQ(third, 0);
    EXPECT_FALSE(victim.active());

    // A subscriber may write: its change is announced in its own right.
    int echoes = 0;
    DataChangeSubscription writer([&](const DataChanges& c) {
        if (Touches(c, DataKind::Account) && echoes++ == 0) {
            EXPECT_TRUE(ItemDao::UpdateItem(u"외식비"_s, 21, 2));
        }
    });
    m_heard.clear();
    ASSERT_TRUE(AccountDao::SetVisible(Bank, true));
    // The first subscriber heard the account change, then, while the writer
    // was handling it, the category change.
    ASSERT_EQ(m_heard.size(), 2u);
    EXPECT_TRUE(Touches(m_heard[0], DataKind::Account));
    EXPECT_TRUE(Touches(m_heard[1], DataKind::Category));
}

TEST_F(DataChangeTest, TheAutoCompletionIndexFollowsTheChanges)
{
    FollowDataChangesInItemAutoComp();
    FollowDataChangesInItemAutoComp(); // once is enough; a second call adds nothing
    ClearItemAutoComp();
    const auto entry = [](int type, int key) -> const ItemAutoCompEntry* {
        const ItemAutoCompMap* map = GetItemAutoCompMap(type);
        const auto it = map->find(key);
        return it == map->end() ? nullptr : it->second.get();
    };

    // A new transaction's memo, split as a new one ("," and blanks).
    _tagTransfer t = Expense(100, u"김밥 천국,분식"_s);
    ASSERT_TRUE(TransferDao::InsertTransfer(t));
    ASSERT_NE(entry(1, 21), nullptr);
    EXPECT_EQ(entry(1, 21)->words.count(u"천국"_s), 1u);
    EXPECT_EQ(entry(1, 21)->words.count(u"분식"_s), 1u);
    // A changed one's, split at the long separator set ("(" splits, short
    // pieces are dropped).
    t.memo = u"떡볶이(매운맛)"_s;
    ASSERT_TRUE(TransferDao::UpdateTransfer(t));
    EXPECT_EQ(entry(1, 21)->words.count(u"매운맛)"_s), 1u);

    // Nothing is heard of a rolled-back one.
    {
        DbTransaction tx;
        _tagTransfer r = Expense(100, u"취소된메모"_s);
        ASSERT_TRUE(TransferDao::InsertTransfer(r));
    }
    EXPECT_EQ(entry(1, 21)->words.count(u"취소된메모"_s), 0u);

    // Categories: a new low category is entered with its names and words,
    // a renamed one made again, a deleted one leaves.
    int key = 0;
    ASSERT_TRUE(ItemDao::InsertItem(0, u"간식"_s, &key, 1, 20, 2, u"과자"_s));
    ASSERT_NE(entry(1, key), nullptr);
    EXPECT_EQ(entry(1, key)->highName, u"식비"_s);
    EXPECT_EQ(entry(1, key)->words.count(u"과자"_s), 1u);
    ASSERT_TRUE(ItemDao::UpdateItem(u"군것질"_s, key, 2));
    EXPECT_EQ(entry(1, key)->lowName, u"군것질"_s);
    ASSERT_TRUE(ItemDao::DeleteItem(key, false));
    EXPECT_EQ(entry(1, key), nullptr);
    // A high category deleted with its children takes them out of the index.
    ASSERT_NE(entry(1, 21), nullptr);
    ASSERT_TRUE(ItemDao::DeleteItem(20, true));
    EXPECT_EQ(entry(1, 21), nullptr);

    // With the setting off the index is left alone.
    sorami::bUseItemAutocomp.Set(0);
    _tagTransfer off = Expense(100, u"설정꺼짐"_s);
    ASSERT_TRUE(TransferDao::InsertTransfer(off));
    sorami::bUseItemAutocomp.Set(1);
    EXPECT_EQ(entry(1, 21), nullptr); // with it on, the memo would have made the entry again
}

// The bookkeeping alone, on a hub of the test's own.
TEST(DataChangeHubTest, LevelsFollowTheGuards)
{
    DataChangeHub hub;
    std::vector<DataChanges> heard;
    hub.subscribe([&](const DataChanges& c) { heard.push_back(c); });
    const DataChange a{DataKind::Memo, 1, ChangeOp::Inserted};
    const DataChange b{DataKind::Memo, 2, ChangeOp::Inserted};
    const DataChange c{DataKind::Memo, 3, ChangeOp::Inserted};

    hub.announce(a, 1, true);          // outer guard
    hub.announce(b, 2, true);          // first inner guard
    hub.guardEnded(2, true, true);     // released: b now belongs to the outer guard
    hub.announce(c, 2, true);          // a second inner guard
    hub.guardEnded(2, false, true);    // rolled back: c goes, b stays
    EXPECT_TRUE(heard.empty());
    hub.guardEnded(1, true, false);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], (DataChanges{a, b}));

    hub.announce(a, 1, true);
    hub.announce(a, 1, true);
    hub.guardEnded(1, true, false);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1], (DataChanges{a}));

    hub.announce(a, 0, false);
    EXPECT_EQ(heard.size(), 3u);
}

} // namespace
