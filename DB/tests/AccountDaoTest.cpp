// Accounts: balances under the postings, rows, order, check-card links, the data of
// the choosers and lists, and the balance summary.

#include "DB/AccountDao.h"
#include "DB/AccountTypeDao.h"
#include "DB/TransferDao.h"
#include "DB/tests/DaoTestLedger.h"

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// Checks account rows, and the figures built from them, against the ledger set up by
// DaoTestLedger. The helpers make a kind first and then accounts carrying its key, because the
// type of the kind decides the credit card mark and which choosers list an account. Tests write
// through the DAO classes and mostly read back with plain SQL, so an error in a DAO's reading
// cannot hide one in its writing. Boxes counted in m_boxes add up over a test, so checks for none
// stand before the step that raises one.
class AccountDaoTest : public DaoTestLedger {
protected:
    // An EXPECT, because gtest allows ASSERT only in functions returning void; after a failed
    // insert the test carries on.
    int Kind(const QString& name, int type)
    {
        int key = 0;
        EXPECT_TRUE(AccountTypeDao::InsertType(name, type, 0, key));
        return key;
    }
    // The kind key is not checked, and tests rely on this to make accounts whose kind has no row.
    // A value of 0 means no valuation.
    int Account(const QString& name, int kind, double money = 0, double value = 0, double plus = 0)
    {
        _tagAccount a;
        a.name = name;
        a.kind = kind;
        a.money = money;
        a.valuemoney = value;
        a.money_plus = plus;
        int key = 0;
        EXPECT_TRUE(AccountDao::InsertAccount(key, a));
        return key;
    }
    // An expense of 2025-01-02 from the account.
    static _tagTransfer Expense(int from, double money)
    {
        _tagTransfer t;
        t.year = 2025;
        t.month = 1;
        t.day = 2;
        t.type = Code(TransferType::Expense);
        t.from = from;
        t.money = money;
        return t;
    }
};

} // namespace

// Balances change only through the postings of the rows stored: the
// balance always, the valuation when the account has one; an amount that is
// not a number is refused before anything is written.
TEST_F(AccountDaoTest, BalancesFollowTheRowsPosted)
{
    const int cash = Kind(u"현금"_s, 1);
    const int wallet = Account(u"지갑"_s, cash, 1000);
    const int fund = Account(u"펀드"_s, cash, 500, 600);
    const auto Spend = [](int from, double money) {
        _tagTransfer t = Expense(from, money);
        return TransferDao::InsertTransfer(t);
    };
    const auto Balances = [&](int key) {
        return Q(u"select a_money || '|' || a_valuemoney from t_account where a_key=?1"_s, {key});
    };

    // 1000 - 0.1234567 is 999.8765433, and the balance is kept to six decimals: 999.876543.
    EXPECT_TRUE(Spend(wallet, 0.1234567));
    EXPECT_EQ(Balances(wallet), u"999.876543|0.0"_s);
    // Both figures drop by the amount: 500 - 100 = 400 and 600 - 100 = 500.
    EXPECT_TRUE(Spend(fund, 100));
    EXPECT_EQ(Balances(fund), u"400.0|500.0"_s);
    EXPECT_TRUE(Spend(-1, 50)); // no account: no balance to move

    // NaN needs its own case: comparisons with it are false, so a range check alone can let it
    // through, and one posting would spoil the balance.
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), double(INFINITY), -double(INFINITY)})
        EXPECT_FALSE(Spend(wallet, bad)) << bad;
    EXPECT_EQ(Balances(wallet), u"999.876543|0.0"_s);
    // Two expenses above and the one without an account, which is stored although it moves no
    // balance.
    EXPECT_EQ(Q(u"select count(*) from t_transfer"_s), u"3"_s);
    EXPECT_EQ(m_boxes->count(), 0);
}

TEST_F(AccountDaoTest, CreditCardsAndCheckCardLinks)
{
    const int bank = Account(u"통장"_s, Kind(u"은행"_s, 4));
    const int card = Account(u"카드"_s, Kind(u"카드사"_s, 2));
    const int check = Account(u"체크"_s, Kind(u"체크"_s, 3));
    // No kind has key 77: the account exists, but the lookup of its type finds nothing.
    const int orphan = Account(u"종류없음"_s, 77);

    // An expense is stored as paid by credit card when its account's kind
    // is a credit card; an account without a row shows "Error 3".
    const auto PaidByCard = [&](int from) {
        _tagTransfer t = Expense(from, 1);
        EXPECT_TRUE(TransferDao::InsertTransfer(t));
        return Q(u"select t_card from t_transfer where t_key=?1"_s, {t.key});
    };
    EXPECT_EQ(PaidByCard(card), u"1"_s);
    EXPECT_EQ(PaidByCard(bank), u"0"_s);
    EXPECT_EQ(PaidByCard(orphan), u"0"_s);
    EXPECT_EQ(PaidByCard(-1), u"0"_s);
    EXPECT_EQ(m_boxes->count(), 0);
    // The transfer is still stored, with mark 0; the unknown account is only reported.
    EXPECT_EQ(PaidByCard(555), u"0"_s);
    EXPECT_EQ(m_boxes->lastText(), u"Error 3"_s);

    // -1 stands for no link. An unlinked account, a negative key and an unknown key all give it,
    // so a caller cannot tell them apart.
    EXPECT_EQ(AccountDao::GetCheckAccount(check), -1);
    EXPECT_EQ(AccountDao::GetCheckAccount(-5), -1);
    EXPECT_EQ(AccountDao::GetCheckAccount(555), -1);
    ASSERT_TRUE(AccountDao::SetCheckAccount(check, bank));
    ASSERT_TRUE(AccountDao::SetCheckAccount(card, bank));
    EXPECT_EQ(AccountDao::GetCheckAccount(check), bank);
    // A NULL link has to read as -1 too; a plain conversion to int would give 0.
    Exec(u"update t_account set a_check=NULL where a_key=?1"_s, {card});
    EXPECT_EQ(AccountDao::GetCheckAccount(card), -1);

    // Deleting with links: the row and every link to it go together, or neither.
    ASSERT_TRUE(AccountDao::SetCheckAccount(check, bank));
    // The refusal sits on the linking account, not on the bank: clearing the link fails, and the
    // bank row must then survive.
    FailChangesOf(u"t_account"_s, u"a_key"_s, check);
    EXPECT_FALSE(AccountDao::DeleteAccountWithLinks(bank));
    EXPECT_EQ(Q(u"select count(*) from t_account where a_key=?1"_s, {bank}), u"1"_s);
    EXPECT_EQ(AccountDao::GetCheckAccount(check), bank);
    Exec(u"drop trigger fail_t_account_update_%1"_s.arg(check));
    ASSERT_TRUE(AccountDao::DeleteAccountWithLinks(bank));
    EXPECT_EQ(AccountDao::GetCheckAccount(check), -1);
    EXPECT_EQ(Q(u"select count(*) from t_account where a_key=?1"_s, {bank}), u"0"_s);
}

TEST_F(AccountDaoTest, RowsOrderAndTexts)
{
    _tagAccount a;
    a.kind = 3;
    a.name = u"O'Neil's \"적금\""_s;
    a.number = u"110-123"_s;
    a.money = 12.5;
    a.valuemoney = 20;
    a.rate = u"3.5%"_s;
    a.month = u"24"_s;
    a.outday = u"2027-01-31"_s;
    a.money_month = 300000;
    a.money_plus = 1.25;
    a.transday = 25;
    a.memo = u"첫 줄\n둘째 줄"_s;
    a.order = 99;  // not used
    int k1 = 0, k2 = 0;
    ASSERT_TRUE(AccountDao::InsertAccount(k1, a));
    ASSERT_TRUE(AccountDao::InsertAccount(k2, _tagAccount{}));
    // Insert sets these columns itself: the order counts up from 0, ignoring the 99 in the record,
    // the link starts at -1 and the row is visible.
    EXPECT_EQ(Rows(u"select a_key, a_order, a_check, a_visible from t_account order by a_key"_s),
              (QStringList{u"%1|0|-1|1"_s.arg(k1), u"%1|1|-1|1"_s.arg(k2)}));

    _tagAccount r;
    ASSERT_TRUE(AccountDao::GetAccount(k1, r));
    EXPECT_EQ(r.key, k1);
    EXPECT_EQ(r.kind, 3);
    EXPECT_EQ(r.name, a.name);
    EXPECT_EQ(r.number, a.number);
    EXPECT_EQ(r.money, 12.5);
    EXPECT_EQ(r.valuemoney, 20);
    EXPECT_EQ(r.rate, a.rate);
    EXPECT_EQ(r.month, a.month);
    EXPECT_EQ(r.outday, a.outday);
    EXPECT_EQ(r.money_month, 300000);
    EXPECT_EQ(r.money_plus, 1.25);
    EXPECT_EQ(r.transday, 25);
    EXPECT_EQ(r.memo, a.memo);
    EXPECT_EQ(r.order, 0);

    // A missing row: zeroed record, false.
    r.name = u"x"_s;
    // r still holds the row of k1, so the zeros below show that a failed read clears the record.
    EXPECT_FALSE(AccountDao::GetAccount(4242, r));
    EXPECT_EQ(r.key, 0);
    EXPECT_EQ(r.kind, 0);
    EXPECT_TRUE(r.name.isEmpty());

    a.name = u"새 이름"_s;
    a.money = -5;
    // Hidden before the update, to show that UpdateAccount leaves a_visible and a_order alone,
    // though the record still says 99.
    ASSERT_TRUE(AccountDao::SetVisible(k1, false));
    ASSERT_TRUE(AccountDao::UpdateAccount(k1, a));
    EXPECT_EQ(Q(u"select a_name || '|' || a_money || '|' || a_order || '|' || a_visible "
                               "from t_account where a_key=?1"_s,
                {k1}),
              u"새 이름|-5.0|0|0"_s);

    ASSERT_TRUE(AccountDao::DeleteAccountWithLinks(k2));
    EXPECT_EQ(Q(u"select count(*) from t_account"_s), u"1"_s);
    EXPECT_EQ(m_boxes->count(), 0);
}

TEST_F(AccountDaoTest, ListOrderIsStoredAllOrNothing)
{
    const int kind = Kind(u"일반"_s, 1);
    int k[4];
    for (int i = 0; i < 4; ++i)
        k[i] = Account(u"a%1"_s.arg(i), kind);
    // The position in the list becomes a_order: k[3] gets 0, k[1] 1, k[0] 2 and k[2] 3.
    ASSERT_TRUE(AccountDao::UpdateAllOrder({k[3], k[1], k[0], k[2]}));
    EXPECT_EQ(Rows(u"select a_name || ':' || a_order from t_account order by a_order"_s),
              (QStringList{"a3:0", "a1:1", "a0:2", "a2:3"}));

    // The refused row is third in the new list. Without a rollback, a0 could keep its new 0 and
    // share it with a3.
    FailChangesOf(u"t_account"_s, u"a_key"_s, k[2]);
    EXPECT_FALSE(AccountDao::UpdateAllOrder({k[0], k[1], k[2], k[3]}));
    EXPECT_EQ(Rows(u"select a_name || ':' || a_order from t_account order by a_order"_s),
              (QStringList{"a3:0", "a1:1", "a0:2", "a2:3"}));
    ASSERT_GE(m_boxes->count(), 1);
    EXPECT_TRUE(m_boxes->lastText().contains(u"UpdateAllOrder()"_s));
    EXPECT_EQ(m_boxes->shown().last().caption, u"개발팀 확인"_s);
}

TEST_F(AccountDaoTest, ChoosersListsAndHiddenAccounts)
{
    const int general = Kind(u"일반"_s, 1);
    const int bankKind = Kind(u"은행"_s, 4);
    const int savings = Kind(u"적금"_s, 0);
    const int cash = Account(u"지갑"_s, general, 10);
    const int bank = Account(u"통장"_s, bankKind, 20);
    Account(u"적금통장"_s, savings, 30);         // type 0: never in a chooser
    const int orphan = Account(u"고아"_s, 77, 40);  // missing kind: listed
    const int hidden = Account(u"숨김"_s, bankKind, 50);
    const int zeroKind = Account(u"종류0"_s, 0, 60);  // a_kind 0
    ASSERT_TRUE(AccountDao::SetVisible(hidden, false));

    QList<AccountChoice> all;
    // Six accounts less the type 0 savings and the hidden one.
    EXPECT_EQ(AccountDao::LoadAccountChoices(false, all), 4);
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all[0].key, cash);
    EXPECT_EQ(all[0].kindName, u"일반"_s);
    EXPECT_EQ(AccountDao::ChoiceText(all[0]), u"일반 > 지갑 (10)"_s);
    EXPECT_EQ(all[1].typeCode, 4);
    EXPECT_EQ(all[2].key, orphan);
    EXPECT_TRUE(all[2].kindName.isEmpty());
    EXPECT_EQ(all[3].key, zeroKind);

    QList<AccountChoice> banks;
    // For the number of choices use the size of the list, not this return value.
    EXPECT_EQ(AccountDao::LoadAccountChoices(true, banks), 4);  // rows read, skipped ones included
    ASSERT_EQ(banks.size(), 1);
    EXPECT_EQ(banks[0].key, bank);

    std::vector<_tagAccount> loaded;
    ASSERT_TRUE(AccountDao::LoadAllAccounts(loaded));
    EXPECT_EQ(loaded.size(), 4u);  // visible, a_kind <> 0 (the type-0 kind's account included)

    // CRLF and LF each become a single slash in the list text.
    Exec(u"update t_account set a_memo=?1 where a_key=?2"_s, {u"첫 줄\r\n둘째\n셋째"_s, cash});
    QList<AccountListRow> rows;
    ASSERT_TRUE(AccountDao::LoadAccountListRows(rows));
    // Only the hidden account is missing; the one with a_kind 0 is listed, unlike in
    // LoadAllAccounts.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].listMemo(), u"첫 줄/둘째/셋째"_s);
    EXPECT_EQ(rows[0].kindName, u"일반"_s);
    EXPECT_EQ(rows[0].balance, 10);

    // The loader appends, so the entry already present stays first and a caller that reloads must
    // clear the list itself.
    QList<HiddenAccount> hiddenRows{{-7, u"kept"_s}};
    ASSERT_TRUE(AccountDao::LoadHiddenAccounts(hiddenRows));
    ASSERT_EQ(hiddenRows.size(), 2);
    EXPECT_EQ(hiddenRows[1].key, hidden);
    EXPECT_EQ(hiddenRows[1].name, u"숨김"_s);
}

TEST_F(AccountDaoTest, BalanceSummary)
{
    const int kind = Kind(u"일반"_s, 1);
    Account(u"a"_s, kind, 100);
    Account(u"b"_s, kind, -30);
    Account(u"c"_s, kind, 50, 80);
    // Capital adds the positive balances (100 + 50), debt the negative one. Valuation takes c at
    // 80 instead of 50, giving 180, and net is 180 - 30 = 150.
    BalanceSummaryValues v = AccountDao::GetBalanceSummaryValues();
    EXPECT_EQ(v.capital, 150);
    EXPECT_EQ(v.debt, -30);
    EXPECT_EQ(v.valuation, 180);
    EXPECT_EQ(v.longTerm, 180);
    EXPECT_EQ(v.net, 150);
    QString texts[5];
    AccountDao::GetBalanceSummary(texts);
    EXPECT_EQ(texts[0], u"자본: 150"_s);
    EXPECT_EQ(texts[1], u"부채: -30"_s);
    EXPECT_EQ(texts[2], u"평가: 180"_s);
    EXPECT_EQ(texts[3], u"장기: 180"_s);
    EXPECT_EQ(texts[4], u"실질: 150"_s);

    // Profits count for long-term only where the balance is >= 0 and there is
    // no valuation; hidden accounts count nowhere.
    Account(u"d"_s, kind, 0, 0, 7);
    Account(u"e"_s, kind, 10, 5, 1000);
    const int h = Account(u"h"_s, kind, 1e6);
    ASSERT_TRUE(AccountDao::SetVisible(h, false));
    // d adds only its profit of 7, to long-term. e adds 10 to capital and 5 to valuation, but its
    // 1000 is left out: 180 + 5 + 7 = 192, and net is 185 - 30 = 155.
    v = AccountDao::GetBalanceSummaryValues();
    EXPECT_EQ(v.capital, 160);
    EXPECT_EQ(v.valuation, 185);
    EXPECT_EQ(v.longTerm, 192);
    EXPECT_EQ(v.net, 155);

    // An empty ledger sums to zeros.
    Exec(u"delete from t_account"_s);
    // SQL sum() over no rows gives NULL, which has to come out as 0.
    v = AccountDao::GetBalanceSummaryValues();
    EXPECT_EQ(v.capital, 0);
    EXPECT_EQ(v.longTerm, 0);
    EXPECT_EQ(m_boxes->count(), 0);
}
