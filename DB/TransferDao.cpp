/*
 * Stores transactions in t_transfer and keeps account balances in step with them, and reads them
 * back for lists, calendar, day panes and account ledgers. RowPostings turns a row into signed
 * amounts per account. Inserting applies them, deleting takes them back, and updating does both
 * around the rewrite, within one guarded write. The ledger and past-balance readers use EffectOn,
 * which follows the same rules, to walk backwards from a known balance. A change to the posting
 * rules must therefore reach both functions, or shown balances drift from stored ones.
 */
#include "DB/TransferDao.h"

#include "DB/DaoUtil.h"
#include "DB/DataChange.h"
#include "DB/ItemDao.h"
#include "DB/SMDao.h"
#include "DB/UsersDao.h"
#include "core/AppServices.h"
#include "core/Settings.h"
#include "core/Utility.h"

#include <QDate>
#include <QHash>

#include <cmath>

_tagTransfer::_tagTransfer() : user(g_CurrentCoUser) {}

namespace {

const QString kSource = QStringLiteral(".\\DB\\TransferDao");

// Amounts are stored as their six-decimal form.
double Money6(double v)
{
    // Going through text drops binary noise below the sixth decimal: 0.1 + 0.2 comes back as 0.3.
    // Posting and storing the same rounded value is what lets a later reversal cancel the posting.
    return QString::number(v, 'f', 6).toDouble();
}

QString DateText(int year, int month, int day)
{
    // Zero padding makes text order equal date order, which the SQL range conditions depend on.
    // 2024, 3, 5 gives 2024-03-05, which sorts before 2024-12-01.
    return sorami::FormatString("%04d-%02d-%02d", year, month, day);
}

SqlDB& Conn()
{
    return GetDB()->Connection();
}

// Runs one statement on the connection; the text is kept for the report.
struct Writer {
    SqlDB& db;
    QString sql;
    void exec(const QString& text, const SqlParams& params)
    {
        // The text is stored before the statement runs, because a failing statement leaves through
        // an exception and the report needs to know which one it was.
        sql = text;
        db.execDML(text, params);
    }
    SqlQuery query(const QString& text, const SqlParams& params)
    {
        sql = text;
        return db.execQuery(text, params);
    }
};

// The bank account a check card is linked to (a_check), -1 when none.
int LinkOf(Writer& w, int account)
{
    if (account < 0)
        return -1;
    SqlQuery q = w.query(QStringLiteral("select a_check from t_account where a_key=?1"), {account});
    if (q.eof())
        return -1;
    // Read as text so that NULL, empty text and anything that is not a whole number fall out as
    // "no link", while 12 is accepted whether it is stored as a number or as text.
    const QString v = q.fieldValue(0);
    if (v.isEmpty())
        return -1;
    bool ok = false;
    const int k = v.toInt(&ok);
    return ok ? k : -1;
}

// Posts an amount to an account: its balance, and its valuation when it has
// one (a_valuemoney not 0). A key without a row changes nothing.
void Post(Writer& w, int account, double amount)
{
    if (account < 0)
        return;
    // One statement moves both figures: with a_money 1000, a_valuemoney 1200 and amount -300 the
    // account ends at 700 and 900. A valuation of 0 or NULL fails the test and stays as it is, and
    // a NULL balance counts as 0.
    w.exec(QStringLiteral("update t_account set a_money = coalesce(a_money, 0) + ?1, "
                          "a_valuemoney = case when a_valuemoney <> 0 then a_valuemoney + ?1 "
                          "else a_valuemoney end where a_key=?2"),
        {Money6(amount), account});
    AnnounceDataChange(DataKind::Account, account, ChangeOp::Updated);
}

// Applies a row's postings with sign 1.0 and takes them back with -1.0. The card link is looked up
// at the moment of posting, so a reversal goes to the account the card is linked to now.
void PostRow(Writer& w, const _tagTransfer& row, double sign)
{
    const auto link = [&](int k) { return LinkOf(w, k); };
    for (const Posting& p : TransferDao::RowPostings(row, link))
        Post(w, p.account, sign * p.amount);
}

// Whether the account's kind is a credit card (type 2). A missing account
// shows "Error 3" (once the transaction has ended) and counts as not one.
bool IsCreditCardIn(Writer& w, int account)
{
    if (account < 0)
        return false;
    // The outer join keeps an account whose kind is missing: at_type is then NULL, reads as 0 and
    // means "not a credit card" without a box. No row at all means that the account itself does
    // not exist.
    SqlQuery q = w.query(QStringLiteral("select at_type from t_account left outer join t_acctype "
                                        "on a_kind = at_key where a_key=?1"),
        {account});
    if (q.eof()) {
        GetDB()->ShowBox(QStringLiteral("Error 3"), QStringLiteral("소라미2"), sorami::MB_OK);
        return false;
    }
    return q.getIntField(0, 0) == AccountTypeCode::CreditCard;
}

// The stored row of a key (date fields included); false when there is none.
bool ReadRow(Writer& w, int key, _tagTransfer& out)
{
    // The column order is tied to the field numbers read below. date() reduces a stored date with
    // a time part to its ten characters and gives NULL for text it cannot read.
    SqlQuery q = w.query(QStringLiteral("select date(t_date), t_low, t_memo, t_from, t_to, t_money, t_type, "
                                        "t_ttype, t_halbu, t_halburate, t_fee, t_col, t_user, t_card "
                                        "from t_transfer where t_key=?1"),
        {key});
    if (q.eof())
        return false;
    const QString date = q.getStringField(0);
    // Without a readable date the year, month and day already in out are kept, so the caller's
    // starting values matter.
    if (date.size() == 10) {
        out.year = date.left(4).toInt();
        out.month = date.mid(5, 2).toInt();
        out.day = date.right(2).toInt();
    }
    out.key = key;
    out.item = q.getIntField(1, 0);
    out.memo = q.getStringField(2);
    out.from = q.getIntField(3, 0);
    out.to = q.getIntField(4, 0);
    out.money = q.getFloatField(5, 0);
    out.type = q.getIntField(6, 0);
    out.property = q.getIntField(7, 0);
    out.halbu = q.getIntField(8, 0);
    out.halburate = q.getStringField(9);
    out.fee = q.getFloatField(10, 0);
    out.col = q.getIntField(11, 0);
    out.user = q.getIntField(12, 0);
    out.card = q.getIntField(13, 0) ? 1 : 0;
    return true;
}

// An infinite or NaN amount would spoil the account balance for good, since subtracting it again
// does not restore the earlier figure. The writers check this before they touch the database.
bool Finite(const _tagTransfer& t)
{
    return std::isfinite(t.money) && std::isfinite(t.fee);
}

// Inserts one row and posts it; returns the new key. Throws SqlException.
int InsertIn(Writer& w, _tagTransfer& t)
{
    // For an expense the card flag follows the kind of the paying account and overrides what the
    // caller set; other types keep the caller's flag. The result stays in t so that the caller can
    // hand it back.
    if (t.type == TransferType::Expense)
        t.card = IsCreditCardIn(w, t.from) ? 1 : 0;
    // t_fee is written as a literal 0, because InsertTransfer books a fee as a row of its own. A
    // fee stored here as well would be counted twice when the row is later reversed.
    w.exec(QStringLiteral("insert into t_transfer (t_date, t_low, t_memo, t_from, t_to, t_money, t_type, "
                          "t_ttype, t_halbu, t_halburate, t_fee, t_card, t_user) "
                          "values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 0, ?11, ?12)"),
        {DateText(t.year, t.month, t.day), t.item, t.memo, t.from, t.to, Money6(t.money), t.type, t.property,
            t.halbu, t.halburate, t.card ? 1 : 0, t.user});
    const qint64 id = w.db.lastRowId();
    // SQLite row ids have 64 bits while keys are int in the program. Throwing here undoes the
    // insert together with the rest of the transaction instead of returning a truncated key.
    if (id > INT_MAX || id < INT_MIN)
        throw SqlException(__FILE__, __LINE__, "TransferDao::InsertTransfer", SQLWRAP_ERROR,
            QStringLiteral("the new key does not fit an int"));
    // The posted record must match the stored row exactly, with fee 0 and rounded money. UpdateIn
    // and DeleteTransfer later reverse what they read from the table, not what the caller passed
    // here.
    _tagTransfer stored = t;
    stored.fee = 0;
    stored.money = Money6(t.money);
    PostRow(w, stored, 1.0);
    AnnounceDataChange(DataKind::Transaction, static_cast<int>(id), ChangeOp::Inserted);
    return static_cast<int>(id);
}

// Updates a stored row: reverses it, posts the record, rewrites the row.
// False (nothing done) when the key has no row. Throws SqlException.
bool UpdateIn(Writer& w, const _tagTransfer& t)
{
    _tagTransfer old;
    if (!ReadRow(w, t.key, old))
        return false;
    // The reversal uses the stored row, so it is right even when type or accounts change. An
    // expense of 1000 edited to 1500 on one account posts +1000 and then -1500, a net -500. Both
    // steps must share one transaction with the rewrite.
    PostRow(w, old, -1.0);
    _tagTransfer now = t;
    now.money = Money6(t.money);
    now.fee = Money6(t.fee);
    PostRow(w, now, 1.0);
    // Here t_fee is written and posted with the row, unlike on insert. The card flag is taken from
    // the record without asking for the account's kind, and t_user and t_col keep their stored
    // values.
    w.exec(QStringLiteral("update t_transfer set t_date=?1, t_low=?2, t_memo=?3, t_from=?4, t_to=?5, "
                          "t_money=?6, t_type=?7, t_ttype=?8, t_halbu=?9, t_halburate=?10, t_fee=?11, "
                          "t_card=?12 where t_key=?13"),
        {DateText(t.year, t.month, t.day), t.item, t.memo, t.from, t.to, now.money, t.type, t.property, t.halbu,
            t.halburate, now.fee, t.card ? 1 : 0, t.key});
    AnnounceDataChange(DataKind::Transaction, t.key, ChangeOp::Updated);
    return true;
}

// Removes the row and the t_auto entries tied to it, but does not touch balances. A caller that
// wants the amount taken back must post the reversal first, while the row can still be read.
void DeleteRowIn(Writer& w, int key)
{
    w.exec(QStringLiteral("delete from t_transfer where t_key=?1"), {key});
    w.exec(QStringLiteral("delete from t_auto where a_halbukey=?1 and a_mode=1"), {key});
    AnnounceDataChange(DataKind::Transaction, key, ChangeOp::Deleted);
    // changes() reports on the statement finished last, here the delete from t_auto. Another write
    // placed between the two would make this test answer for the wrong statement.
    if (w.db.changes() > 0)
        AnnounceDataChange(DataKind::Scheduled, kManyRows, ChangeOp::Deleted);
}

} // namespace

namespace TransferDao {

// Income and expense land on the bank account behind a check card, while a transfer posts to the
// accounts exactly as named. With card 7 linked to account 3, an expense of 1000 with fee 50 gives
// {3, -1050}. A transfer of 1000 with fee 50 from 3 to 4 gives {3, -1050} and {4, 1000}. Negative
// accounts and unknown types post nothing.
std::vector<Posting> RowPostings(const _tagTransfer& row, const std::function<int(int)>& linkOf)
{
    const auto linked = [&](int k) {
        if (k < 0)
            return k;
        // The link is followed for one step: a link of the linked account is not looked up. An
        // empty linkOf means that no account is linked.
        const int l = linkOf ? linkOf(k) : -1;
        return l >= 0 ? l : k;
    };
    std::vector<Posting> out;
    switch (TransferType(row.type)) {
    case TransferType::Income: {
        const int a = linked(row.to);
        if (a >= 0)
            out.push_back({ a, row.money });
        break;
    }
    case TransferType::Expense: {
        const int a = linked(row.from);
        if (a >= 0)
            out.push_back({ a, -(row.money + row.fee) });
        break;
    }
    case TransferType::Transfer:
        if (row.from >= 0)
            out.push_back({ row.from, -(row.money + row.fee) });
        if (row.to >= 0)
            out.push_back({ row.to, row.money });
        break;
    default:
        break;
    }
    return out;
}

// Gives the sum of the row's postings to one account. It runs once per row while ledgers and past
// balances are computed, so the caller's linkOf should answer from data it already holds.
double EffectOn(const _tagTransfer& row, int account, const std::function<int(int)>& linkOf)
{
    // The same rules as RowPostings, without building the list.
    const auto linked = [&](int k) {
        if (k < 0)
            return k;
        const int l = linkOf ? linkOf(k) : -1;
        return l >= 0 ? l : k;
    };
    if (account < 0)
        return 0;
    switch (TransferType(row.type)) {
    case TransferType::Income:
        return linked(row.to) == account ? row.money : 0;
    case TransferType::Expense:
        return linked(row.from) == account ? -(row.money + row.fee) : 0;
    case TransferType::Transfer:
        // The two parts are added because from and to may be the same account. A transfer of 1000
        // with fee 50 from an account to itself then gives -1050 + 1000 = -50, just the fee.
        return (row.from == account ? -(row.money + row.fee) : 0) + (row.to == account ? row.money : 0);
    default:
        return 0;
    }
}

// An empty result means the record may be written. An income or expense without an account is
// accepted and simply posts nothing; a transfer must name both sides. The range test relies on the
// type codes being consecutive from Income to Transfer.
QString CheckRecord(const _tagTransfer& t)
{
    if (t.type < Code(TransferType::Income) || t.type > Code(TransferType::Transfer))
        return QStringLiteral("unknown transaction type %1").arg(t.type);
    if (t.type == TransferType::Transfer && (t.from < 0 || t.to < 0))
        return QStringLiteral("a transfer needs both accounts");
    return QString();
}

} // namespace TransferDao

// ---- writing ----
namespace TransferDao {

// Runs body(w) as one all-or-nothing operation: a savepoint that commits only
// when body returns true. A failing statement rolls everything back and takes
// the write error path with the statement that failed.
template <typename Body>
bool WriteAtomically(int line, const char* func, Body body)
{
    // The writer lives outside the body, so its text still names the failing statement after an
    // exception has left the body.
    Writer w { Conn(), QString() };
    return RunWriteTransaction(kSource, line, func, w.sql, [&] { return body(w); });
}

// Refused records return false before the database is touched. A positive fee becomes a second
// row, an expense paid from the same account. A transfer of 10000 with fee 500 from 3 to 4 is
// stored as two rows and leaves account 3 at -10500 and account 4 at +10000.
bool InsertTransfer(_tagTransfer& t)
{
    if (!CheckRecord(t).isEmpty() || !Finite(t))
        return false;
    _tagTransfer row = t;
    // The fee is rounded before the test below, so one that vanishes at six decimals, such as
    // 0.0000001, creates no row. A negative fee creates none either.
    const double fee = Money6(t.fee);
    row.fee = 0;
    _tagTransfer feeRow;
    const bool ok = WriteAtomically(__LINE__, "TransferDao::InsertTransfer", [&](Writer& w) {
        row.key = InsertIn(w, row);
        if (fee > 0) {
            feeRow.year = t.year;
            feeRow.month = t.month;
            feeRow.day = t.day;
            feeRow.money = fee;
            feeRow.type = Code(TransferType::Expense);
            feeRow.from = t.from;
            feeRow.memo = t.memo;
            feeRow.item = ItemDao::GetFeeItem();
            feeRow.card = 0;
            feeRow.property = Code(TransferProperty::Expense);
            // The fee category's own property replaces the plain expense property when it has one.
            // Without a fee category the row is stored with the negative item key and keeps the
            // default.
            if (feeRow.item >= 0) {
                int property = -1;
                int highKey = -1;
                ItemDao::GetItem(feeRow.item, &highKey, nullptr, nullptr, nullptr, &property);
                if (property >= 0)
                    feeRow.property = property;
            }
            // A failure here throws out of the body, so the main row and its postings are rolled
            // back too. No transaction is left without its fee.
            feeRow.key = InsertIn(w, feeRow);
        }
        return true;
    });
    if (!ok)
        return false;
    // The caller's record changes after success alone, so a failed call can be retried with the
    // same record. The fee is cleared because it now lives in the other row, whose key is not
    // handed back.
    t.key = row.key;
    t.fee = 0;
    t.card = row.card;
    return true;
}

// A fee stays inside the updated row and is posted with it; no separate fee row is made or
// changed. A key without a stored row gives false and leaves the balances alone.
bool UpdateTransfer(_tagTransfer& t)
{
    if (!CheckRecord(t).isEmpty() || !Finite(t))
        return false;
    if (!WriteAtomically(__LINE__, "TransferDao::UpdateTransfer", [&](Writer& w) { return UpdateIn(w, t); }))
        return false;
    return true;
}

bool DeleteTransfer(int key)
{
    const bool ok = WriteAtomically(__LINE__, "TransferDao::DeleteTransfer", [&](Writer& w) {
        _tagTransfer old;
        // The stored row must be read and reversed before it is deleted, since it is the source of
        // the amounts to take back. A missing key ends the operation here with nothing changed.
        if (!ReadRow(w, key, old))
            return false;
        PostRow(w, old, -1.0);
        DeleteRowIn(w, key);
        return true;
    });
    return ok;
}

// Deletes without posting, so the account balances keep the row's effect. Use DeleteTransfer when
// the amount should be taken back. A key without a row also counts as success.
bool DeleteRow(int key)
{
    return WriteAtomically(__LINE__, "TransferDao::DeleteRow", [&](Writer& w) {
        DeleteRowIn(w, key);
        return true;
    });
}

bool ConvertToTransfer(_tagTransfer& t)
{
    if (t.type != TransferType::Income && t.type != TransferType::Expense)
        return false;
    _tagTransfer r = t;
    // The account that this type posts to is cleared and the other one is kept. With -1 on the
    // posting side the new record has no effect on any balance while it still carries its old
    // type.
    if (r.type == TransferType::Income)
        r.to = -1;
    else
        r.from = -1;
    r.halbu = 0;
    r.halburate.clear();
    r.card = 0;
    r.fee = 0;
    r.item = -1;
    if (!Finite(r))
        return false;
    const bool ok = WriteAtomically(__LINE__, "TransferDao::ConvertToTransfer", [&](Writer& w) {
        // The type is still the old one at this point, so UpdateIn takes the old amount back and
        // posts nothing in its place. Setting the transfer type beforehand would make RowPostings
        // book the side that was kept.
        if (!UpdateIn(w, r))
            return false;
        w.exec(QStringLiteral("update t_transfer set t_type=?1, t_ttype=?2 where t_key=?3"), {TransferType::Transfer, TransferProperty::Transfer, r.key});
        return true;
    });
    if (!ok)
        return false;
    // The record follows the table after the commit: r still holds the old type and property, so
    // the two values set by the second statement are added by hand.
    t = r;
    t.type = Code(TransferType::Transfer);
    t.property = Code(TransferProperty::Transfer);
    return true;
}

// Colour plays no part in the postings, so a single update is enough and no balance has to be
// reversed.
bool SetColor(int key, int paletteIndex)
{
    if (!ExecDML(QStringLiteral("update t_transfer set t_col=?1 where t_key=?2"), {paletteIndex, key}))
        return false;
    AnnounceDataChange(DataKind::Transaction, key, ChangeOp::Updated);
    return true;
}

// The category has no effect on balances either, which is why this skips the reverse-and-repost
// path of UpdateTransfer.
bool SetItem(int key, int lowItem)
{
    if (!ExecDML(QStringLiteral("update t_transfer set t_low=?1 where t_key=?2"), {lowItem, key}))
        return false;
    AnnounceDataChange(DataKind::Transaction, key, ChangeOp::Updated);
    return true;
}

namespace {

// The batch frame: an outer guard, step(key) for every key (each runs in a
// guard of its own and returns false when it failed and was rolled back),
// then one commit. A failed begin or commit leaves the file as it was.
template <typename Step>
bool RunBatch(int line, const char* func, const std::vector<int>& keys, std::vector<int>& failed, Step step)
{
    failed.clear();
    // This text is what the report shows when the outer guard itself fails. It changes to COMMIT
    // just before the commit; the steps report their own statements.
    QString sql = QStringLiteral("BEGIN");
    try {
        DbTransaction outer;
        for (const int key : keys) {
            if (!step(key))
                failed.push_back(key);
            // A statement that ended the whole transaction (and with it the
            // steps before) leaves nothing to commit.
            if (!Conn().inTransaction()) {
                failed = keys;
                return false;
            }
        }
        sql = QStringLiteral("COMMIT");
        outer.commit();
        return true;
    } catch (const SqlException& e) {
        ReportDbWriteError(kSource, line, func, sql, e);
        failed = keys;
        return false;
    }
}

} // namespace

// A key without a row is listed as failed and the others go on. A key given twice fails the second
// time, because its row is gone by then.
bool DeleteTransfers(const std::vector<int>& keys, std::vector<int>& failed)
{
    return RunBatch(__LINE__, "TransferDao::DeleteTransfers", keys, failed, [](int key) { return DeleteTransfer(key); });
}

bool SetItems(const std::vector<int>& keys, int lowItem, std::vector<int>& failed)
{
    return RunBatch(__LINE__, "TransferDao::SetItems", keys, failed, [lowItem](int key) {
        return WriteAtomically(__LINE__, "TransferDao::SetItems", [&](Writer& w) {
            w.exec(QStringLiteral("update t_transfer set t_low=?1 where t_key=?2"), {lowItem, key});
            // SQLite counts a matched row even when the new value equals the old one, so zero
            // means that the key has no row. Returning false rolls this step back and lists the
            // key as failed.
            if (w.db.changes() <= 0)
                return false;
            AnnounceDataChange(DataKind::Transaction, key, ChangeOp::Updated);
            return true;
        });
    });
}

} // namespace TransferDao

// ---- reading ----
namespace {

// The condition of each list filter; ?3 is the key or the search text.
const char* const kFilterConditions[kTransListFilterCount] = {
    "",                                          // 0 all
    " and (t_type=0 or t_type=1)",               // 1 income and expense
    " and t_type=0",                             // 2 income
    " and t_type=1",                             // 3 expense
    " and t_type=1 and t_ttype=7",               // 4 fixed
    " and t_type=1 and t_ttype<>7",              // 5 expenses but fixed ones
    " and t_type=1 and t_card=1",                // 6 card expenses
    " and t_type=1 and t_ttype=4",               // 7 one-off
    " and t_type=1 and t_ttype=3",               // 8 "실수 지출"
    " and t_type=2",                             // 9 transfers
    " and t_low=-1",                             // 10 uncategorised
    " and (t_from=?3 or t_to=?3)",               // 11 one account
    "",                                          // 12 (turned into 13 or 14)
    " and highkey=?3",                           // 13 one high category
    " and t_low=?3",                             // 14 one low category
    " and t_memo like '%' || ?3 || '%'",         // 15 memo contains
    "",                                          // 16 (turned into a property code)
    " and t_type=1 and t_ttype=8",               // 17 savings/investment
    " and t_type=1 and t_ttype=2",               // 18 simple expenses
    " and t_type=2 and t_ttype=6",               // 19 investment transfers
    " and t_type=1 and t_ttype=9",               // 20 excluded expenses
    " and t_type=0 and t_ttype=10",              // 21 excluded income
    " and t_type=2 and t_ttype=11",              // 22 debt transfers
};

// ReadListRow reads these columns by position, 0 to 17, and AccountLedgerSql appends its own as 18
// to 20. Adding or moving a column here means adjusting the numbers in both readers.
const char* const kListColumns =
    "select t_type, t_low, t_money, t_ttype, t_memo, t_key, t_card, t_date, t_from, t_to, t_col, t_user, "
    "highname, lowname, highkey, name, fa.a_name as fromname, ta.a_name as toname";

// Outer joins keep a transaction whose category, co-user or account is missing; its names are then
// NULL. t_account is joined twice, so the aliases fa and ta are needed to tell the two sides
// apart.
const char* const kListJoins =
    " from t_transfer left outer join itemview on t_low = lowkey"
    " left outer join t_users on pkey = t_user"
    " left outer join t_account as fa on fa.a_key = t_from"
    " left outer join t_account as ta on ta.a_key = t_to";

// Names joined to the rows, kept per key while one result is read: rows of
// the same category, account or co-user share one copy of the text.
struct NameCache {
    struct Item {
        QString high;
        QString low;
        int highKey = -1;
    };
    QHash<int, Item> items;
    QHash<int, QString> accounts;
    QHash<int, QString> users;
    // Rows come in date order: a date like the previous row's shares its text.
    QString lastDate;
    // Memos repeat (the same lunch, the same bill): each is kept once.
    QHash<QString, QString> memos;

    // From and to names share one map, since a key has the same name on either side. The column is
    // read when the key is first met. Copy the returned reference at once: the next insert may
    // move the entries.
    const QString& Account(const SqlQuery& q, int key, int column)
    {
        auto it = accounts.find(key);
        if (it == accounts.end())
            it = accounts.insert(key, q.getStringField(column));
        return *it;
    }
};

void ReadListRow(const SqlQuery& q, TransListRow& r, NameCache& names)
{
    r.type = q.getIntField(0, 0);
    r.low = q.getIntField(1, 0);
    r.money = q.getFloatField(2, 0);
    r.property = q.getIntField(3, 0);
    r.memo = q.getStringField(4);
    if (!r.memo.isEmpty()) {
        // QString shares its buffer on assignment, so replacing the fresh text with the kept one
        // frees the duplicate. Long lists then hold one buffer for each distinct memo.
        auto memo = names.memos.constFind(r.memo);
        if (memo == names.memos.constEnd())
            memo = names.memos.insert(r.memo, r.memo);
        r.memo = *memo;
    }
    r.key = q.getIntField(5, 0);
    r.card = q.getIntField(6, 0);
    r.date = q.getStringField(7);
    if (r.date == names.lastDate)
        r.date = names.lastDate;
    else
        names.lastDate = r.date;
    r.from = q.getIntField(8, 0);
    r.to = q.getIntField(9, 0);
    r.col = q.getIntField(10, -1);
    r.user = q.getIntField(11, 0);
    // The key decides whether the name columns are read at all, so a cache must not outlive its
    // result. A category renamed between two loads would otherwise keep its old name.
    auto item = names.items.find(r.low);
    if (item == names.items.end())
        item = names.items.insert(r.low, { q.getStringField(12), q.getStringField(13), q.getIntField(14, -1) });
    r.highName = item->high;
    r.lowName = item->low;
    r.highKey = item->highKey;
    auto user = names.users.find(r.user);
    if (user == names.users.end())
        user = names.users.insert(r.user, q.getStringField(15));
    r.userName = *user;
    r.fromName = names.Account(q, r.from, 16);
    r.toName = names.Account(q, r.to, 17);
}

// The totals overlap on purpose of their meaning: a fixed expense of 5000 paid by card adds 5000
// to expense, card and fixed alike, and excluded amounts are still part of income or expense. Do
// not add the partial sums together. s is added to, so the caller supplies the starting values.
void AddToTotals(const TransListRow& r, TransListTotals& s)
{
    if (r.type == TransferType::Income) {
        s.income += r.money;
        if (r.property == TransferProperty::ExcludedIncome)
            s.excludedIncome += r.money;
    } else if (r.type == TransferType::Expense) {
        s.expense += r.money;
        if (r.card)
            s.card += r.money;
        switch (TransferProperty(r.property)) {
        case TransferProperty::Fixed: s.fixed += r.money; break;
        case TransferProperty::OneOff: s.oneOff += r.money; break;
        case TransferProperty::Mistake: s.mistake += r.money; break;
        case TransferProperty::Saving: s.saving += r.money; break;
        case TransferProperty::ExcludedExpense: s.excludedExpense += r.money; break;
        default: break;
        }
    } else if (r.type == TransferType::Transfer && r.property == TransferProperty::InvestTransfer) {
        s.investTransfer += r.money;
    }
}

QString PropertyWithCard(const TransListRow& r)
{
    QString p = sorami::GetTransferPropertyName(r.property);
    if (r.type == TransferType::Expense && r.card)
        p += QStringLiteral("(카드)");
    return p;
}

QString MonthStart(int year, int month)
{
    return DateText(year, month, 1);
}

QString NextMonthStart(int year, int month)
{
    // Used as an open upper bound, which spares the month's length: December 2024 runs from
    // 2024-12-01 up to but not including 2025-01-01.
    return month >= 12 ? DateText(year + 1, 1, 1) : DateText(year, month + 1, 1);
}

} // namespace

namespace TransferDao {

// Both dates are inclusive. Whether ?3 occurs depends on the filter, so the caller has to bind two
// or three values to match. A filter out of range gives a null text.
QString TransListSql(int filter)
{
    if (filter < 0 || filter >= kTransListFilterCount)
        return QString();
    return QLatin1String(kListColumns) + QLatin1String(kListJoins)
        + QStringLiteral(" where t_date >= ?1 and t_date <= ?2") + QLatin1String(kFilterConditions[filter])
        + QStringLiteral(" order by t_date, t_key");
}

QString AccountLedgerSql()
{
    // These three extra columns are numbers 18, 19 and 20 for the ledger reader. The order is
    // newest first because that reader starts from the closing balance and works back in time.
    return QLatin1String(kListColumns) + QStringLiteral(", fa.a_check as fromcheck, ta.a_check as tocheck, t_fee")
        + QLatin1String(kListJoins)
        // Rows whose from or to account is the account or a card linked to it
        // (the same rows as "t_from, t_to, fromcheck or tocheck is the
        // account", tested before the joins).
        + QStringLiteral(" where t_date >= ?1 and t_date <= ?2"
                         " and (t_from in (select ?3 union select a_key from t_account where a_check = ?3)"
                         " or t_to in (select ?3 union select a_key from t_account where a_check = ?3))"
                         " order by t_date desc, t_key desc");
}

QString DayListSql(bool incomePane)
{
    // The test for key -1 belongs in the join: uncategorised rows stay in the list with empty
    // names, while the same test in the where clause would drop them. The income pane takes
    // everything that is not an expense, transfers included.
    return QStringLiteral("select t_type, h.it_name, l.it_name, t_money, t_ttype, t_memo, t_key, t_card from t_transfer "
                          "left outer join t_item as l on l.it_key = t_low and l.it_key <> -1 "
                          "left outer join t_item as h on h.it_key = l.it_highkey "
                          "where t_date = ?1 and %1 order by t_key")
        .arg(incomePane ? QStringLiteral("t_type <> 1") : QStringLiteral("t_type = 1"));
}

QStringList MonthSql()
{
    // LoadMonth picks these statements by position: card expenses, sums by property, sums by day
    // and type, and memos. Each takes the first day of the month and the first day of the next
    // one.
    return {
        QStringLiteral("select sum(t_money) from t_transfer where t_date >= ?1 and t_date < ?2 "
                       "and t_type=1 and t_card=1"),
        QStringLiteral("select t_ttype, sum(t_money) from t_transfer where t_date >= ?1 and t_date < ?2 "
                       "group by t_ttype"),
        QStringLiteral("select cast(strftime('%d', t_date) as integer), t_type, sum(t_money) from t_transfer "
                       "where t_date >= ?1 and t_date < ?2 group by 1, 2"),
        QStringLiteral("select cast(strftime('%d', tdate) as integer), title from t_memo "
                       "where tdate >= ?1 and tdate < ?2 order by pkey"),
    };
}

bool GetTransfer(int key, _tagTransfer& out)
{
    Writer w { Conn(), QString() };
    try {
        // Reading into a copy keeps out unchanged if a read throws halfway. The copy starts from
        // out, so its date fields survive when the stored date cannot be read.
        _tagTransfer r = out;
        if (!ReadRow(w, key, r))
            return false;
        out = r;
        return true;
    } catch (const SqlException& e) {
        ReportDbQueryError(kSource, __LINE__, w.sql, e);
        return false;
    }
}

bool LoadTransferList(int startYear, int startMonth, int startDay, int endYear, int endMonth, int endDay,
    int filter, const QString& text, int key, std::vector<TransListRow>& out, TransListTotals* totals)
{
    if (filter < 0 || filter >= kTransListFilterCount)
        return false;
    // A bound that is no real date selects nothing sensible: load nothing.
    if (!QDate(startYear, startMonth, startDay).isValid() || !QDate(endYear, endMonth, endDay).isValid())
        return false;
    const QString sql = TransListSql(filter);
    // The number of values must equal the statement's parameters, so a third one is added for just
    // those filters whose condition contains ?3. An extra value would make the query fail.
    SqlParams params { DateText(startYear, startMonth, startDay), DateText(endYear, endMonth, endDay) };
    if (filter == TransListFilter::Account || filter == TransListFilter::HighItem || filter == TransListFilter::LowItem)
        params.emplace_back(key);
    else if (filter == TransListFilter::Memo)
        params.emplace_back(text);
    NameCache names;
    // Rows are appended and totals added up as they arrive, without clearing what is there. Pass
    // empty ones for a fresh list; after a failed read they may hold the rows read so far.
    return ReadRows(kSource, __LINE__, sql, params, [&](const SqlQuery& q) {
        TransListRow r;
        ReadListRow(q, r, names);
        if (totals)
            AddToTotals(r, *totals);
        out.push_back(std::move(r));
    });
}

// Fills the calendar in four separate reads, so a failing one leaves its own part unfilled and the
// others still run. The result is true in each case. The days are reset first because the sums
// below are added to them.
bool LoadMonth(int year, int month, TransferCalMonth& data)
{
    for (_tagCalDayData& d : data.days)
        d = _tagCalDayData();
    const QString from = MonthStart(year, month);
    const QString to = NextMonthStart(year, month);

    // Card expenses (a quiet lookup: a failure leaves the text).
    QString card;
    const QStringList sqls = MonthSql();
    // A sum over no rows still yields one row, holding NULL. The text is then empty, converts to
    // 0, and a month without card expenses shows a formatted zero.
    if (QueryFirstRow(sqls[0], {from, to}, &card, 1))
        data.cardExpense = sorami::FormatMoney(card.toDouble());

    QString sql = sqls[1];
    double sums[12] = {};
    const bool summed = ReadRows(kSource, __LINE__, sql, {from, to}, [&](const SqlQuery& q) {
        // The property code is the index into sums. Codes outside 0 to 11 are skipped, which keeps
        // the array access within bounds.
        const int p = q.getIntField(0, 0);
        if (p >= 0 && p < 12)
            sums[p] = q.getFloatField(1, 0);
    });
    if (summed) {
        const double income = sums[0] + sums[1];
        // Excluded expenses (9) are left out here, as excluded income (10) is left out of income.
        // With sums 100, 20, 30, 50 and 40 for codes 2, 3, 4, 7 and 8 the total is 240, the
        // non-fixed part 190 and the variable part 150.
        const double all = sums[2] + sums[3] + sums[4] + sums[7] + sums[8];
        data.fixedExpense = sorami::FormatMoney(sums[7]);
        data.nonFixedExpense = sorami::FormatMoney(all - sums[7]);
        data.income = sorami::FormatMoney(income);
        data.allExpense = sorami::FormatMoney(all);
        data.investTransfer = sorami::FormatMoney(sums[6]);
        data.variableExpense = sorami::FormatMoney(all - sums[7] - sums[8]);
        data.savingExpense = sorami::FormatMoney(sums[8]);
    }

    sql = sqls[2];
    ReadRows(kSource, __LINE__, sql, {from, to}, [&](const SqlQuery& q) {
        const int day = q.getIntField(0, 0);
        const int type = q.getIntField(1, -1);
        const double sum = q.getFloatField(2, 0);
        // The day of the month is the index itself, so the 5th goes to days[5]. A date that
        // strftime cannot read gives NULL and lands in entry 0. The bounds test guards the array.
        if (day >= 0 && day < 40) {
            _tagCalDayData& d = data.days[day];
            if (type == TransferType::Income)
                d.income += sum;
            else if (type == TransferType::Expense)
                d.expense += sum;
            else if (type == TransferType::Transfer)
                d.transfer += sum;
        }
    });

    sql = sqls[3];
    ReadRows(kSource, __LINE__, sql, {from, to}, [&](const SqlQuery& q) {
        const int day = q.getIntField(0, 0);
        if (day >= 0 && day < 40) {
            _tagCalDayData& d = data.days[day];
            // Several memos of one day become lines of one text in key order. The break goes in
            // before a further memo, so the text does not end with an empty line.
            if (!d.memos.isEmpty())
                d.memos += QLatin1Char('\n');
            d.memos += q.getStringField(1);
        }
    });
    return true;
}

bool LoadDayList(int year, int month, int day, bool incomePane, std::vector<DayListRow>& out)
{
    const QString sql = DayListSql(incomePane);
    ReadRows(kSource, __LINE__, sql, {DateText(year, month, day)}, [&](const SqlQuery& q) {
        DayListRow r;
        r.type = q.getIntField(0, 0);
        r.highName = q.getStringField(1);
        r.lowName = q.getStringField(2);
        r.money = q.getFloatField(3, 0);
        r.property = q.getIntField(4, 0);
        r.memo = q.getStringField(5);
        r.key = q.getIntField(6, 0);
        r.card = q.getIntField(7, 0);
        out.push_back(std::move(r));
    });
    return true;
}

bool LoadAccountLedger(int account, const QString& startDate, const QString& endDate, double balance,
    std::vector<AccountLedgerRow>& out)
{
    return ForEachAccountLedgerRow(account, startDate, endDate, balance,
        [&out](AccountLedgerRow& r) { out.push_back(std::move(r)); });
}

// balance must be the account's balance at the end of endDate, as AccountBalanceAt computes it.
// Rows come newest first and carry the balance after them: starting at 700, an expense of 300
// shows 700 and the next older row shows 1000.
bool ForEachAccountLedgerRow(int account, const QString& startDate, const QString& endDate, double balance,
    const std::function<void(AccountLedgerRow&)>& fn)
{
    const QString sql = AccountLedgerSql();
    double b = balance;
    NameCache names;
    return ReadRows(kSource, __LINE__, sql, {startDate, endDate, account}, [&](const SqlQuery& q) {
        AccountLedgerRow r;
        ReadListRow(q, r, names);
        // a_check: -1 when NULL or empty text (as the link rule reads it).
        r.fromCheck = q.fieldDataType(18) == 3 ? -1 : q.getIntField(18, -1);
        r.toCheck = q.fieldDataType(19) == 3 ? -1 : q.getIntField(19, -1);
        r.balance = b;
        // Step back over the row by exactly what it did to the account.
        _tagTransfer t;
        t.type = r.type;
        t.from = r.from;
        t.to = r.to;
        t.money = r.money;
        t.fee = q.getFloatField(20, 0);
        // The links come from the joined columns, so no query is needed per row. For card 7 linked
        // to account 3, the ledger of 3 counts the card's expenses, while in the ledger of 7 they
        // have no effect.
        const auto link = [&](int k) { return k == r.from ? r.fromCheck : k == r.to ? r.toCheck : -1; };
        // This must come before fn, because the link reads r and fn may move the row's contents
        // away.
        b -= EffectOn(t, account, link);
        fn(r);
    });
}

bool LoadTransListRow(int key, TransListRow& out)
{
    const QString sql = QLatin1String(kListColumns) + QLatin1String(kListJoins) + QStringLiteral(" where t_key = ?1");
    NameCache names;
    // Uses the same column list as the full lists, so a single row can be refreshed in place with
    // identical content and names.
    return ReadFirstRow(kSource, __LINE__, sql, {key}, [&](const SqlQuery& q) { ReadListRow(q, out, names); });
}

// Starts from the present balance and undoes whatever happened after endDate. With 1000 now and an
// income of 200 the day after, the balance at endDate is 800. Transactions on endDate itself
// remain counted. balance is written on success alone.
bool AccountBalanceAt(int account, const QString& endDate, double& balance)
{
    double b = 0;
    if (!ReadFirstRow(kSource, __LINE__, QStringLiteral("select a_money from t_account where a_key=?1"), {account},
            [&](const SqlQuery& q) { b = q.getFloatField(0, 0); }))
        return false;
    const QString sql = QStringLiteral(
        "select t_type, t_from, t_to, t_money, t_fee, fa.a_check, ta.a_check from t_transfer"
        " left outer join t_account as fa on fa.a_key = t_from"
        " left outer join t_account as ta on ta.a_key = t_to"
        " where t_date > ?1"
        " and (t_from in (select ?2 union select a_key from t_account where a_check = ?2)"
        " or t_to in (select ?2 union select a_key from t_account where a_check = ?2))");
    const bool ok = ReadRows(kSource, __LINE__, sql, {endDate, account}, [&](const SqlQuery& q) {
        _tagTransfer t;
        // A NULL type must not read as 0, which is the income code. With -1 EffectOn returns 0 and
        // the row is ignored; missing accounts become -1 for the same reason.
        t.type = q.getIntField(0, -1);
        t.from = q.getIntField(1, -1);
        t.to = q.getIntField(2, -1);
        t.money = q.getFloatField(3, 0);
        t.fee = q.getFloatField(4, 0);
        // a_check as the postings read it (LinkOf).
        const auto check = [&](int column) {
            bool ok = false;
            const int k = q.fieldValue(column).toInt(&ok);
            return ok ? k : -1;
        };
        const int fromCheck = check(5);
        const int toCheck = check(6);
        const auto link = [&](int k) { return k == t.from ? fromCheck : k == t.to ? toCheck : -1; };
        b -= EffectOn(t, account, link);
    });
    if (!ok)
        return false;
    balance = b;
    return true;
}

// The amount as the lists show it. A list of a year repeats its amounts many
// times: the texts of the last few thousand amounts are kept (for the
// grouping and decimal settings they were made with).
QString ListMoney(double amount)
{
    struct Cache {
        QHash<double, QString> texts;
        int group = -1;
        int dot = -1;
    };
    // Each thread has its own cache, so no lock is needed. The price is that every thread formats
    // an amount once for itself.
    static thread_local Cache cache;
    const int group = sorami::Money4Digit.Get();
    const int dot = sorami::bDollorDot.Get();
    // The settings are compared on each call because a cached text is right just for the grouping
    // and decimals it was made with. Past 4096 entries the whole cache is dropped, which bounds
    // its memory without tracking which amounts were used last.
    if (group != cache.group || dot != cache.dot || cache.texts.size() > 4096) {
        cache.texts.clear();
        cache.group = group;
        cache.dot = dot;
    }
    auto it = cache.texts.constFind(amount);
    if (it != cache.texts.constEnd())
        return *it;
    const QString text = sorami::FormatMoney(amount);
    cache.texts.insert(amount, text);
    return text;
}

QStringList TransListRowTexts(const TransListRow& r)
{
    const QString money = ListMoney(r.money);
    // The order is that of the list's columns. The amount goes into one of two neighbouring
    // columns, the first for expenses and the second for income and transfers, and the other stays
    // empty.
    return { sorami::GetTransferTypeName(r.type), r.date, r.highName, r.lowName,
        r.type == TransferType::Expense ? money : QString(), r.type == TransferType::Expense ? QString() : money, PropertyWithCard(r),
        r.fromName, r.toName, r.memo, r.userName };
}

QStringList AccountLedgerRowTexts(const AccountLedgerRow& r)
{
    const QString money = sorami::FormatMoney(r.money);
    // Same order as TransListRowTexts with the running balance inserted after the two amount
    // columns, so the columns behind it sit one place further right than in the plain list.
    return { sorami::GetTransferTypeName(r.type), r.date, r.highName, r.lowName,
        r.type == TransferType::Expense ? money : QString(), r.type == TransferType::Expense ? QString() : money,
        sorami::FormatMoney(r.balance), PropertyWithCard(r), r.fromName, r.toName, r.memo, r.userName };
}

QStringList DayListRowTexts(const DayListRow& r, bool incomePane)
{
    const QString category = r.highName + QStringLiteral(" > ") + r.lowName;
    // Both panes have four columns but in a different order: here a type mark comes first and no
    // property is shown. The mark separates income from the transfers that share this pane.
    if (incomePane)
        return { r.type == TransferType::Income ? QStringLiteral("수") : QStringLiteral("이"), category,
            sorami::FormatMoney(r.money), r.memo };
    QString p = sorami::GetTransferPropertyShortName(r.property);
    if (r.card)
        p += QStringLiteral("(카)");
    return { category, sorami::FormatMoney(r.money), p, r.memo };
}

int DayListSelection(int selectRow, int rowCount)
{
    if (rowCount <= 0)
        return -1;
    // Keeps a valid selection and otherwise falls back to the last row. With 5 rows, 2 stays 2,
    // while 7 and -1 both give 4. An empty list gives -1, no selection.
    return selectRow >= 0 && selectRow < rowCount ? selectRow : rowCount - 1;
}

} // namespace TransferDao

QString GetPropertyName(int property)
{
    switch (TransferProperty(property)) {
    case TransferProperty::Expense: return QStringLiteral("단순 지출");
    case TransferProperty::Mistake: return QStringLiteral("실수 지출");
    case TransferProperty::OneOff: return QStringLiteral("1회성 지출");
    case TransferProperty::Fixed: return QStringLiteral("고정 지출");
    case TransferProperty::Saving: return QStringLiteral("저축/투자");
    case TransferProperty::ExcludedExpense: return QStringLiteral("지출 제외");
    case TransferProperty::ExcludedIncome: return QStringLiteral("수입 제외");
    // Properties without a case above, those of transfers among them, give a null text, so callers
    // must be ready for an empty name.
    default: return QString();
    }
}
