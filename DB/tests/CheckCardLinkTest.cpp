// Check-card links and balances: changing, clearing (also by deleting the
// linked account) a card's link moves the effect of the card's stored rows,
// all or nothing, so that every balance stays its opening balance plus the
// effects of the rows under the current links (judged by the sqlite3 CLI).

#include "testsupport/TestEnv.h"
#include "DB/AccountDao.h"
#include "DB/AccountTypeDao.h"
#include "DB/TransferDao.h"
#include "DB/tests/DaoTestLedger.h"

#include <QProcess>

using namespace Qt::Literals::StringLiterals;

namespace {

class CheckCardLinkTest : public DaoTestLedger {
protected:
    void SetUp() override
    {
        DaoTestLedger::SetUp();
        ASSERT_TRUE(AccountTypeDao::InsertType(u"통장"_s, Code(AccountTypeCode::Bank), 0, bankKind));
        ASSERT_TRUE(AccountTypeDao::InsertType(u"체크"_s, Code(AccountTypeCode::CheckCard), 1, cardKind));
        a = Account(bankKind, u"A"_s, 1000);
        b = Account(bankKind, u"B"_s, 500);
        c = Account(cardKind, u"C"_s, 0);
        ASSERT_TRUE(AccountDao::SetCheckAccount(c, a));
        // Rows of the card, posted through its link to A.
        expense100 = Row(Code(TransferType::Expense), c, -1, 100);
        Row(Code(TransferType::Income), -1, c, 30);
        expense20 = Row(Code(TransferType::Expense), c, -1, 20);
        Row(Code(TransferType::Expense), a, -1, 5); // A's own row
    }

    int Account(int kind, const QString& name, double money)
    {
        _tagAccount acc;
        acc.kind = kind;
        acc.name = name;
        acc.money = money;
        int key = -1;
        EXPECT_TRUE(AccountDao::InsertAccount(key, acc));
        return key;
    }
    int Row(int type, int from, int to, double money)
    {
        _tagTransfer t;
        t.year = 2026;
        t.month = 3;
        t.day = 1;
        t.type = type;
        t.from = from;
        t.to = to;
        t.money = money;
        t.item = 1;
        t.user = 1;
        EXPECT_TRUE(TransferDao::InsertTransfer(t));
        return t.key;
    }
    // "key|a_money|a_check" of every account, by the sqlite3 CLI.
    QString Cli(const QString& sql) const
    {
        return sorami::test::SqliteAnswer(m_path, sql);
    }
    QString Balances() const
    {
        return Cli(u"select group_concat(a_name || '=' || a_money || '@' || a_check, ' ') "
                                  "from (select * from t_account order by a_key)"_s);
    }
    // Every balance against its opening balance plus the effects of the rows
    // under the current links, computed by sqlite3 itself.
    QString Drift(const QString& openings) const
    {
        return Cli(u"with o(k, m) as (values %1), "
                       "eff(k, v) as ("
                       " select coalesce((select case when f.a_check >= 0 then f.a_check end from t_account f where f.a_key = t_from), t_from), -t_money from t_transfer where t_type=1"
                       " union all select coalesce((select case when f.a_check >= 0 then f.a_check end from t_account f where f.a_key = t_to), t_to), t_money from t_transfer where t_type=0) "
                       "select count(*) from t_account join o on o.k = a_key "
                       "where abs(a_money - (o.m + coalesce((select sum(v) from eff where eff.k = a_key), 0))) > 0.000001"_s
                       .arg(openings));
    }
    QString Openings() const
    {
        return u"(%1, 1000), (%2, 500), (%3, 0)"_s.arg(a).arg(b).arg(c);
    }

    int bankKind = -1, cardKind = -1, a = -1, b = -1, c = -1, expense100 = -1, expense20 = -1;
};

} // namespace

TEST_F(CheckCardLinkTest, ChangingTheLinkMovesTheCardRowsEffect)
{
    EXPECT_EQ(Balances(), u"A=905.0@-1 B=500.0@-1 C=0.0@%1"_s.arg(a));
    AccountDao::CardRowEffect e;
    ASSERT_TRUE(AccountDao::GetCardRowEffect(c, e));
    EXPECT_EQ(e.rows, 3);
    EXPECT_DOUBLE_EQ(e.sum, -90);
    ASSERT_TRUE(AccountDao::GetLinkedCardsEffect(a, e));
    EXPECT_EQ(e.rows, 3);
    ASSERT_TRUE(AccountDao::GetLinkedCardsEffect(b, e));
    EXPECT_EQ(e.rows, 0);

    ASSERT_TRUE(AccountDao::ChangeCheckAccount(c, b));
    EXPECT_EQ(Balances(), u"A=995.0@-1 B=410.0@-1 C=0.0@%1"_s.arg(b));
    EXPECT_EQ(Drift(Openings()), u"0"_s);

    // A later delete of an older row reverses on the account it now posts to.
    ASSERT_TRUE(TransferDao::DeleteTransfer(expense20));
    EXPECT_EQ(Balances(), u"A=995.0@-1 B=430.0@-1 C=0.0@%1"_s.arg(b));
    EXPECT_EQ(Drift(Openings()), u"0"_s);

    // The same link again moves nothing.
    ASSERT_TRUE(AccountDao::ChangeCheckAccount(c, b));
    EXPECT_EQ(Balances(), u"A=995.0@-1 B=430.0@-1 C=0.0@%1"_s.arg(b));

    // Unlinked: the card itself carries its rows.
    ASSERT_TRUE(AccountDao::ChangeCheckAccount(c, -1));
    EXPECT_EQ(Balances(), u"A=995.0@-1 B=500.0@-1 C=-70.0@-1"_s);
    EXPECT_EQ(Drift(Openings()), u"0"_s);
    EXPECT_EQ(Cli(u"pragma integrity_check"_s), u"ok"_s);
    EXPECT_EQ(m_boxes->count(), 0);
}

TEST_F(CheckCardLinkTest, DeletingTheLinkedAccountMovesTheEffectOntoTheCard)
{
    ASSERT_TRUE(AccountDao::DeleteAccountWithLinks(a));
    EXPECT_EQ(Balances(), u"B=500.0@-1 C=-90.0@-1"_s);
    EXPECT_EQ(Drift(u"(%1, 500), (%2, 0)"_s.arg(b).arg(c)), u"0"_s);
    // Editing an older card row now reverses on the card, where it posts.
    ASSERT_TRUE(TransferDao::DeleteTransfer(expense100));
    EXPECT_EQ(Balances(), u"B=500.0@-1 C=10.0@-1"_s);
    EXPECT_EQ(Cli(u"pragma integrity_check"_s), u"ok"_s);
}

TEST_F(CheckCardLinkTest, AFailingStatementChangesNothing)
{
    const QString before = Balances();
    // The new bank account refuses every change: the link and the old
    // account stay as they were.
    FailChangesOf(u"t_account"_s, u"a_key"_s, b);
    m_boxes->setDefaultAnswer(sorami::IDOK);
    EXPECT_FALSE(AccountDao::ChangeCheckAccount(c, b));
    EXPECT_EQ(Balances(), before);
    Exec(u"drop trigger fail_t_account_update_%1"_s.arg(b));
    Exec(u"drop trigger fail_t_account_delete_%1"_s.arg(b));

    // The card refuses: deleting its bank account is refused as a whole.
    FailChangesOf(u"t_account"_s, u"a_key"_s, c);
    EXPECT_FALSE(AccountDao::DeleteAccountWithLinks(a));
    EXPECT_EQ(Balances(), before);
    EXPECT_EQ(Cli(u"pragma integrity_check"_s), u"ok"_s);
}

// However a card's link is stored, the balances the postings leave, the
// balance at a date and the account ledger's balance column read it alike:
// a whole number links; NULL, text and a fraction do not.
TEST_F(CheckCardLinkTest, EveryReaderReadsAStoredLinkAsThePostingsDo)
{
    struct Case {
        QString stored; // the SQL value written into the card's a_check
        bool links;
    } cases[] = {
        {QString::number(a), true},
        {u"NULL"_s, false},
        {u"''"_s, false},
        {u"'x'"_s, false},
        {QString::number(a) + u".5"_s, false},
    };
    const auto money = [&](int key) { return Cli(u"select a_money from t_account where a_key=%1"_s.arg(key)).toDouble(); };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.stored.toStdString());
        Exec(u"update t_account set a_check = %1 where a_key = %2"_s.arg(cs.stored).arg(c));
        const int target = cs.links ? a : c, other = cs.links ? c : a;
        const double otherBefore = money(other);
        std::vector<int> keys;
        for (auto [day, amount] : {std::pair{1, 7.0}, std::pair{2, 11.0}}) {
            _tagTransfer t;
            t.year = 2026;
            t.month = 4;
            t.day = day;
            t.type = Code(TransferType::Expense);
            t.from = c;
            t.money = amount;
            t.item = 1;
            ASSERT_TRUE(TransferDao::InsertTransfer(t));
            keys.push_back(t.key);
        }
        EXPECT_EQ(money(other), otherBefore);
        const double now = money(target);
        double before = 0;
        ASSERT_TRUE(TransferDao::AccountBalanceAt(target, u"2026-03-31"_s, before));
        EXPECT_EQ(before, now + 18);
        std::vector<AccountLedgerRow> rows;
        ASSERT_TRUE(TransferDao::LoadAccountLedger(target, u"2026-04-01"_s, u"2026-04-02"_s, now, rows));
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].balance, now);
        EXPECT_EQ(rows[1].balance, now + 11);
        for (int key : keys)
            ASSERT_TRUE(TransferDao::DeleteTransfer(key));
    }
    EXPECT_EQ(m_boxes->count(), 0);
}
