/*
 * Reads and writes the account rows of t_account and moves balances when a card changes the
 * account it posts to. Plain reads and writes are one statement each, while changing a card's link
 * or deleting an account runs several steps in one write transaction. Those steps share local
 * helpers: CardEffectIn sums a card's stored rows, PostIn adds such a sum to an account, and a
 * shared sql variable names the statement at work for the error report. Columns are matched by
 * position, so column lists, readers and parameter lists have to change together. Successful
 * writes are announced as data changes.
 */
#include "DB/AccountDao.h"

#include "DB/DaoUtil.h"
#include "DB/FreshKey.h"
#include "DB/LedgerCodes.h"
#include "DB/SMDao.h"
#include "core/AppServices.h"
#include "core/Utility.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kSource = u".\\DB\\AccountDao"_s;

// False when one of the four amounts is NaN or infinite. InsertAccount and UpdateAccount then
// return false before any statement runs, so such a value cannot get into the balances and the
// sums over them.
bool Finite(const _tagAccount& a)
{
    return std::isfinite(a.money) && std::isfinite(a.valuemoney) && std::isfinite(a.money_month)
        && std::isfinite(a.money_plus);
}

// The order is that of ?1 to ?12 in both the insert and the update statement. The callers append
// what follows: order and key for the insert (?13, ?14), the key alone for the update (?13). A
// field added here shifts those numbers in both.
SqlParams RecordParams(const _tagAccount& a)
{
    return {a.kind, a.name, a.number, Money6(a.money), Money6(a.valuemoney), a.rate, a.month, a.outday,
            Money6(a.money_month), Money6(a.money_plus), a.transday, a.memo};
}

// A failing query also gives 0, so the result does not tell a failure from an empty sum.
double SumOf(const QString& sql)
{
    QString text;
    if (!QueryScalarText(sql, text, true))
        return 0;
    return text.toDouble();  // NULL (no rows) reads as 0
}

// Every column of an account, in the order ReadAccountRow reads them.
const QString kAccountColumns = u"select a_key, a_kind, a_name, a_number, a_money, a_valuemoney, a_rate, a_month, a_outday, "
    "a_money_month, a_money_plus, a_transday, a_memo, a_order from t_account"_s;

// Fields are taken by their position in kAccountColumns. A column put into the middle of that list
// shifts every index after it.
_tagAccount ReadAccountRow(const SqlQuery& q)
{
    _tagAccount a;
    a.key = q.getIntField(0);
    a.kind = q.getIntField(1);
    a.name = q.getStringField(2, QString());
    a.number = q.getStringField(3, QString());
    a.money = q.getFloatField(4);
    a.valuemoney = q.getFloatField(5);
    a.rate = q.getStringField(6, QString());
    a.month = q.getStringField(7, QString());
    a.outday = q.getStringField(8, QString());
    a.money_month = q.getFloatField(9);
    a.money_plus = q.getFloatField(10);
    a.transday = q.getIntField(11);
    a.memo = q.getStringField(12, QString());
    a.order = q.getIntField(13);
    return a;
}

// Net effect of a card's rows on the account they post to: income into the
// card adds, expense out of it (with its fee) takes away.
const QString kCardEffectSql = u"select count(*), coalesce(sum(case when t_type=0 then t_money else -(t_money + coalesce(t_fee, 0)) end), 0) "
    "from t_transfer where (t_type=0 and t_to=?1) or (t_type=1 and t_from=?1)"_s;

// Posts an amount to an account the way the transaction postings do: its
// balance, and its valuation when it has one.
// sql names the statement for the error path.
void PostIn(QString& sql, int account, double amount)
{
    // A negative key stands for no account, and a zero amount would change nothing; sql is left as
    // it was in both cases.
    if (account < 0 || amount == 0)
        return;
    // With balance 1000 and valuation 1500, an amount of -200 gives 800 and 1300. A valuation of 0
    // means none and stays 0, and a NULL one stays NULL because the comparison is not true.
    // coalesce lets a NULL balance count from 0; without it the sum would be NULL.
    sql = u"update t_account set a_money = coalesce(a_money, 0) + ?1, "
                         "a_valuemoney = case when a_valuemoney <> 0 then a_valuemoney + ?1 else a_valuemoney end "
                         "where a_key=?2"_s;
    GetDB()->Connection().execDML(sql, {Money6(amount), account});
}

// Income of 500 into the card and an expense of 300 with a fee of 10 give rows 2 and sum 190. A
// card without rows gives 0 and 0. Errors go to the caller, so that a transaction around the call
// can fail as a whole.
AccountDao::CardRowEffect CardEffectIn(int card)
{
    SqlQuery q = GetDB()->Connection().execQuery(kCardEffectSql, {card});
    AccountDao::CardRowEffect e;
    if (!q.eof()) {
        e.rows = q.getIntField(0);
        e.sum = q.getFloatField(1);
    }
    return e;
}

int LinkIn(int card)
{
    SqlQuery q = GetDB()->Connection().execQuery(u"select a_check from t_account where a_key=?1"_s,
                                                 {card});
    if (q.eof())
        return -1;
    // An empty or non-numeric a_check fails the conversion and counts as no link, the same as a
    // missing row. Without the check it would read as account 0.
    bool ok = false;
    const int k = q.fieldValue(0).toInt(&ok);
    return ok ? k : -1;
}

} // namespace

namespace AccountDao {

bool GetCardRowEffect(int card, CardRowEffect& out)
{
    // Cleared first, so that a failing query leaves zeros and not the values of an earlier call.
    out = CardRowEffect();
    try {
        out = CardEffectIn(card);
        return true;
    } catch (const SqlException& e) {
        ReportDbQueryError(kSource, __LINE__, kCardEffectSql, e);
        return false;
    }
}

bool GetLinkedCardsEffect(int bankKey, CardRowEffect& out)
{
    out = CardRowEffect();
    const QString sql = u"select a_key from t_account where a_check=?1"_s;
    try {
        SqlQuery q = ExecQuery(sql, {bankKey});
        // The keys are read to the end before the query per card starts. The totals in out grow
        // card by card, so they are complete only when the result is true.
        QList<int> cards;
        while (!q.eof()) {
            cards.append(q.getIntField(0));
            q.nextRow();
        }
        for (int card : cards) {
            const CardRowEffect e = CardEffectIn(card);
            out.rows += e.rows;
            out.sum += e.sum;
        }
        return true;
    } catch (const SqlException& e) {
        ReportDbQueryError(kSource, __LINE__, sql, e);
        return false;
    }
}

bool ChangeCheckAccount(int card, int bankKey)
{
    // The lambda holds sql by reference and sets it before each step, so the error report can name
    // the statement that failed and not just the first one.
    QString sql = u"select a_check from t_account where a_key=?1"_s;
    return RunWriteTransaction(kSource, __LINE__, "AccountDao::ChangeCheckAccount", sql, [&] {
        const int oldLink = LinkIn(card);
        // An unlinked card posts to itself, so both ends fall back to the card's own key. Linking
        // card 7 to bank account 3 gives from 7 and to 3; unlinking it again gives from 3 and to
        // 7. When the link stays the same, from equals to and no balance moves.
        const int from = oldLink >= 0 ? oldLink : card;
        const int to = bankKey >= 0 ? bankKey : card;
        if (from != to) {
            sql = kCardEffectSql;
            // One sum serves both postings, so what leaves one account arrives at the other. With
            // rows worth -200, the old account gets 200 back and the new one loses 200.
            const CardRowEffect e = CardEffectIn(card);
            PostIn(sql, from, -e.sum);
            PostIn(sql, to, e.sum);
            AnnounceDataChange(DataKind::Account, from, ChangeOp::Updated);
            AnnounceDataChange(DataKind::Account, to, ChangeOp::Updated);
        }
        // Written last, because LinkIn above needs the old link to know where the rows posted
        // before.
        sql = u"update t_account set a_check=?1 where a_key=?2"_s;
        GetDB()->Connection().execDML(sql, {bankKey, card});
        AnnounceDataChange(DataKind::Account, card, ChangeOp::Updated);
        return true;
    });
}

int GetCheckAccount(int key)
{
    if (key < 0)
        return -1;
    QString value;
    if (!QueryFirstRow(u"select a_check from t_account where a_key=?1"_s, {key}, &value, 1))
        return -1;
    bool ok = false;
    const int bank = value.toInt(&ok);
    return ok ? bank : -1;
}

bool SetCheckAccount(int key, int bankKey)
{
    return Announced(ExecDML(u"update t_account set a_check=?1 where a_key=?2"_s, {bankKey, key}),
                     DataKind::Account, key, ChangeOp::Updated);
}

bool GetAccount(int key, _tagAccount& out)
{
    const QString sql = kAccountColumns + u" where a_key=?1"_s;
    // The defaults of the struct are kind 1 and transday 1, so both are set to 0 by hand; a
    // missing row then does not look like an account of kind 1. When a row is found, the whole
    // record is replaced.
    out = _tagAccount();
    out.key = 0;
    out.kind = 0;
    out.transday = 0;
    return ReadFirstRow(kSource, __LINE__, sql, {key}, [&](const SqlQuery& q) { out = ReadAccountRow(q); });
}

bool InsertAccount(int& newKey, const _tagAccount& a)
{
    if (!Finite(a))
        return false;
    // A largest a_order of 4 gives 5. In an empty table max() is NULL, the text is empty and order
    // stays 0; it also stays 0 when the query fails.
    QString top;
    int order = 0;
    if (QueryScalarText(u"select max(a_order) from t_account"_s, top, true) && !top.isEmpty())
        order = top.toInt() + 1;
    SqlParams p = RecordParams(a);
    p.push_back(order);
    // Without a fresh key, ?14 gets an empty value in place of a number. The announcement
    // therefore uses newKey, which the insert fills in, and not key.
    const qint64 key = FreshKey::NextOrNone(FreshKey::AccountSql());
    if (key > 0)
        p.emplace_back(key);
    else
        p.emplace_back();
    if (!ExecDML(u"insert into t_account (a_kind, a_name, a_number, a_money, a_valuemoney, "
                                "a_rate, a_month, a_outday, a_money_month, a_money_plus, a_transday, a_memo, "
                                "a_order, a_key) values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)"_s,
                 p, newKey))
        return false;
    AnnounceDataChange(DataKind::Account, newKey, ChangeOp::Inserted);
    return true;
}

bool UpdateAccount(int key, const _tagAccount& a)
{
    if (!Finite(a))
        return false;
    SqlParams p = RecordParams(a);
    p.push_back(key);
    // The announcement stands behind &&, so a failed update is not announced.
    return ExecDML(u"update t_account set a_kind=?1, a_name=?2, a_number=?3, a_money=?4, "
                                  "a_valuemoney=?5, a_rate=?6, a_month=?7, a_outday=?8, a_money_month=?9, "
                                  "a_money_plus=?10, a_transday=?11, a_memo=?12 where a_key=?13"_s,
                   p) && Announced(true, DataKind::Account, key, ChangeOp::Updated);
}

bool DeleteAccountWithLinks(int key)
{
    // The order of steps matters: the cards are looked up and their effects moved while a_check
    // still names the deleted account. Clearing the links first would leave no way to find the
    // cards.
    QString sql = u"delete from t_account where a_key=?1"_s;
    const bool ok = RunWriteTransaction(kSource, __LINE__, "AccountDao::DeleteAccountWithLinks", sql, [&] {
        GetDB()->Connection().execDML(sql, {key});
        // The cards that paid through the deleted account now post to
        // themselves: their rows' effect moves onto them.
        sql = u"select a_key from t_account where a_check=?1"_s;
        QList<int> cards;
        {
            // The inner block ends the life of the query before the updates below begin.
            SqlQuery q = GetDB()->Connection().execQuery(sql, {key});
            while (!q.eof()) {
                cards.append(q.getIntField(0));
                q.nextRow();
            }
        }
        for (int card : cards) {
            // Set again for each card, because PostIn replaces the text with its own update
            // statement.
            sql = kCardEffectSql;
            const CardRowEffect e = CardEffectIn(card);
            // Nothing is taken from the other side, since the deleted row took its balance with
            // it. A card with balance 0 and rows worth -300 ends at -300.
            PostIn(sql, card, e.sum);
            AnnounceDataChange(DataKind::Account, card, ChangeOp::Updated);
        }
        sql = u"update t_account set a_check=-1 where a_check=?1"_s;
        GetDB()->Connection().execDML(sql, {key});
        return true;
    });
    return Announced(ok, DataKind::Account, key, ChangeOp::Deleted);
}

bool SetVisible(int key, bool shown)
{
    return Announced(ExecDML(u"update t_account set a_visible=?1 where a_key=?2"_s, {shown ? 1 : 0, key}),
                     DataKind::Account, key, ChangeOp::Updated);
}

bool UpdateAllOrder(const QList<int>& keys)
{
    const QString sql = u"update t_account set a_order=?1 where a_key=?2"_s;
    try {
        WriteOrder(sql, keys);
        // One announcement with kManyRows stands for the whole list in place of one per key.
        AnnounceDataChange(DataKind::Account, kManyRows, ChangeOp::Updated);
        return true;
    } catch (const SqlException& e) {
        const QString hint = GetDB()->GetMissingFileHint();
        SendDbErrorReport(kSource, __LINE__,
                          u"%1\n\n%2%3"_s.arg(u"UpdateAllOrder()"_s, e.errorMessage(), hint));
        ShowDeveloperBox(kSource, __LINE__, "AccountDao::UpdateAllOrder",
                         u"\n\n%1\n\n%2%3"_s.arg(u"UpdateAllOrder()"_s, e.errorMessage(), hint));
        return false;
    }
}

bool LoadAllAccounts(std::vector<_tagAccount>& out)
{
    // A NULL a_kind is left out as well, because NULL <> 0 is not true in SQL.
    const QString sql = kAccountColumns + u" where a_visible=1 and a_kind<>0 order by a_order, a_key"_s;
    return ReadRows(kSource, __LINE__, sql, {}, [&](const SqlQuery& q) {
        out.push_back(ReadAccountRow(q));
    });
}

int LoadAccountChoices(bool bankOnly, QList<AccountChoice>& out)
{
    // The left join keeps accounts whose kind row is gone: at_name and at_type are then NULL, and
    // ifnull turns the type into -1. This keeps a missing kind apart from type 0, which the where
    // clause drops.
    const QString sql = u"select a_key, at_name, a_name, a_money, ifnull(at_type, -1) from t_account "
        "left join t_acctype on a_kind = at_key "
        "where a_visible=1 and (at_type is null or at_type<>0) order by a_order, a_key"_s;
    int read = 0;
    const bool ok = ReadRows(kSource, __LINE__, sql, {}, [&](const SqlQuery& q) {
        AccountChoice c;
        c.key = q.getIntField(0);
        c.kindName = q.getStringField(1, QString());
        c.name = q.getStringField(2, QString());
        c.balance = q.getFloatField(3);
        const int type = q.getIntField(4);
        c.typeCode = type < 0 ? 0 : type;
        // Counted before the bank filter. With five accounts, two of them of the bank type,
        // bankOnly appends two and the function still returns 5. A missing kind has type -1 here
        // and so fails the filter, although its typeCode is 0.
        ++read;
        if (!bankOnly || type == Code(AccountTypeCode::Bank))
            out.append(c);
    });
    return ok ? read : 0;
}

bool LoadAccountListRows(QList<AccountListRow>& out)
{
    // Accounts whose kind has type 0 are listed here, unlike in LoadAccountChoices, as only the
    // visibility is tested.
    const QString sql = u"select a_key, at_name, a_name, a_money, a_valuemoney, a_rate, a_money_plus, a_number, "
        "a_money_month, a_memo from t_account left join t_acctype on a_kind = at_key "
        "where a_visible=1 order by a_order, a_key"_s;
    return ReadRows(kSource, __LINE__, sql, {}, [&](const SqlQuery& q) {
        AccountListRow r;
        r.key = q.getIntField(0);
        r.kindName = q.getStringField(1, QString());
        r.name = q.getStringField(2, QString());
        r.balance = q.getFloatField(3);
        r.valuation = q.getFloatField(4);
        r.rate = q.getStringField(5, QString());
        r.profit = q.getFloatField(6);
        r.number = q.getStringField(7, QString());
        r.monthly = q.getFloatField(8);
        r.memo = q.getStringField(9, QString());
        out.append(r);
    });
}

bool LoadHiddenAccounts(QList<HiddenAccount>& out)
{
    const QString sql =
        u"select a_key, a_name from t_account where a_visible=0 order by a_order, a_key"_s;
    return ReadRows(kSource, __LINE__, sql, {}, [&](const SqlQuery& q) {
        out.append({q.getIntField(0), q.getStringField(1, QString())});
    });
}

bool LoadAccountNames(QStringList& out)
{
    return ReadRows(kSource, __LINE__, u"select a_name from t_account order by a_order, a_key"_s, {},
                    [&](const SqlQuery& q) { out.append(q.getStringField(0, QString())); });
}

bool CountAccountTransactions(int key, int& count)
{
    // Stays 0 when the query fails, so the result has to be checked before a 0 is taken as no
    // transactions. A transaction with the account on both sides counts once.
    count = 0;
    return ReadRows(kSource, __LINE__,
                    u"select count(*) from t_transfer where t_from=?1 or t_to=?1"_s, {key},
                    [&](const SqlQuery& q) { count = q.getIntField(0); });
}

BalanceSummaryValues GetBalanceSummaryValues()
{
    // Take A with balance 1000, valuation 1500 and profit 80, B with balance 500, no valuation and
    // profit 50, and C with balance -300. Capital is 1500, debt -300, valuation 1500 + 500 = 2000,
    // longTerm 2000 + 50 = 2050 and net 1700. A's profit is left out because A has a valuation.
    BalanceSummaryValues v;
    v.capital = SumOf(u"select sum(a_money) from t_account where a_visible=1 and a_money>0"_s);
    v.debt = SumOf(u"select sum(a_money) from t_account where a_visible=1 and a_money<0"_s);
    v.valuation = SumOf(u"select sum(case when a_valuemoney>0 then a_valuemoney else a_money end) from t_account "
        "where a_visible=1 and a_money>0"_s);
    // An account with balance 0 adds its profit here although it adds nothing to the valuation,
    // because this test is >= 0 and the one above is > 0.
    v.longTerm = v.valuation + SumOf(u"select sum(a_money_plus) from t_account where a_visible=1 and a_money>=0 and a_valuemoney<=0 "
        "and a_money_plus<>0"_s);
    v.net = v.valuation + v.debt;
    return v;
}

QString ChoiceText(const AccountChoice& c)
{
    // The three texts go in with one arg call, which replaces them in a single pass; a "%2" inside
    // an account name is therefore not taken for a placeholder.
    return u"%1 > %2 (%3)"_s.arg(c.kindName, c.name, sorami::FormatMoney(c.balance));
}

void GetBalanceSummary(QString texts[5])
{
    // Read once, so that the five texts come from the same set of sums. The caller's array needs
    // room for five texts.
    const BalanceSummaryValues v = GetBalanceSummaryValues();
    texts[0] = u"자본: "_s + sorami::FormatMoney(v.capital);
    texts[1] = u"부채: "_s + sorami::FormatMoney(v.debt);
    texts[2] = u"평가: "_s + sorami::FormatMoney(v.valuation);
    texts[3] = u"장기: "_s + sorami::FormatMoney(v.longTerm);
    texts[4] = u"실질: "_s + sorami::FormatMoney(v.net);
}

} // namespace AccountDao
