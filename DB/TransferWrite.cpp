// Writing transactions: each operation one savepoint, posting every row it
// adds, changes or removes to the account balances (TransferPosting).

#include "DB/DaoUtil.h"
#include "DB/DataChange.h"
#include "DB/ItemDao.h"
#include "DB/TransferDaoInternal.h"
#include "core/AppServices.h"
#include "core/Utility.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

using namespace TransferDao::detail;

namespace {

// The bank account a check card is linked to (a_check), -1 when none.
int LinkOf(Writer& w, int account)
{
    if (account < 0)
        return -1;
    SqlQuery q = w.query(u"select a_check from t_account where a_key=?1"_s, {account});
    return q.eof() ? -1 : StoredLink(q, 0);
}

// Posts an amount to an account: its balance, and its valuation when it has
// one (a_valuemoney not 0). A key without a row changes nothing.
void Post(Writer& w, int account, double amount)
{
    if (account < 0)
        return;
    w.exec(u"update t_account set a_money = coalesce(a_money, 0) + ?1, "
                          "a_valuemoney = case when a_valuemoney <> 0 then a_valuemoney + ?1 "
                          "else a_valuemoney end where a_key=?2"_s,
        {Money6(amount), account});
    AnnounceDataChange(DataKind::Account, account, ChangeOp::Updated);
}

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
    SqlQuery q = w.query(u"select at_type from t_account left outer join t_acctype "
                                        "on a_kind = at_key where a_key=?1"_s,
        {account});
    if (q.eof()) {
        GetDB()->ShowBox(u"Error 3"_s, u"소라미2"_s, sorami::MB_OK);
        return false;
    }
    return q.getIntField(0, 0) == Code(AccountTypeCode::CreditCard);
}

bool Finite(const _tagTransfer& t)
{
    return std::isfinite(t.money) && std::isfinite(t.fee);
}

// Inserts one row and posts it; returns the new key. Throws SqlException.
int InsertIn(Writer& w, _tagTransfer& t)
{
    if (t.type == Code(TransferType::Expense))
        t.card = IsCreditCardIn(w, t.from) ? 1 : 0;
    w.exec(u"insert into t_transfer (t_date, t_low, t_memo, t_from, t_to, t_money, t_type, "
                          "t_ttype, t_halbu, t_halburate, t_fee, t_card, t_user) "
                          "values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 0, ?11, ?12)"_s,
        {sorami::FormatStoredDate(t.year, t.month, t.day), t.item, t.memo, t.from, t.to, Money6(t.money), t.type, t.property,
            t.halbu, t.halburate, t.card ? 1 : 0, t.user});
    const qint64 id = w.db.lastRowId();
    if (id > INT_MAX || id < INT_MIN)
        throw SqlException(__FILE__, __LINE__, "TransferDao::InsertTransfer", SQLWRAP_ERROR,
            u"the new key does not fit an int"_s);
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
    PostRow(w, old, -1.0);
    _tagTransfer now = t;
    now.money = Money6(t.money);
    now.fee = Money6(t.fee);
    PostRow(w, now, 1.0);
    w.exec(u"update t_transfer set t_date=?1, t_low=?2, t_memo=?3, t_from=?4, t_to=?5, "
                          "t_money=?6, t_type=?7, t_ttype=?8, t_halbu=?9, t_halburate=?10, t_fee=?11, "
                          "t_card=?12 where t_key=?13"_s,
        {sorami::FormatStoredDate(t.year, t.month, t.day), t.item, t.memo, t.from, t.to, now.money, t.type, t.property, t.halbu,
            t.halburate, now.fee, t.card ? 1 : 0, t.key});
    AnnounceDataChange(DataKind::Transaction, t.key, ChangeOp::Updated);
    return true;
}

void DeleteRowIn(Writer& w, int key)
{
    w.exec(u"delete from t_transfer where t_key=?1"_s, {key});
    w.exec(u"delete from t_auto where a_halbukey=?1 and a_mode=1"_s, {key});
    AnnounceDataChange(DataKind::Transaction, key, ChangeOp::Deleted);
    if (w.db.changes() > 0)
        AnnounceDataChange(DataKind::Scheduled, kManyRows, ChangeOp::Deleted);
}

} // namespace

namespace TransferDao::detail {

bool ReadRow(Writer& w, int key, _tagTransfer& out)
{
    SqlQuery q = w.query(u"select date(t_date), t_low, t_memo, t_from, t_to, t_money, t_type, "
                                        "t_ttype, t_halbu, t_halburate, t_fee, t_col, t_user, t_card "
                                        "from t_transfer where t_key=?1"_s,
        {key});
    if (q.eof())
        return false;
    const QString date = q.getStringField(0);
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

} // namespace TransferDao::detail

namespace TransferDao {

// Runs body(w) as one all-or-nothing operation: a savepoint that commits only
// when body returns true. A failing statement rolls everything back and takes
// the write error path with the statement that failed.
template <typename Body>
bool WriteAtomically(int line, const char* func, Body body)
{
    Writer w { Conn(), QString() };
    return RunWriteTransaction(kSource, line, func, w.sql, [&] { return body(w); });
}

bool InsertTransfer(_tagTransfer& t)
{
    if (!CheckRecord(t).isEmpty() || !Finite(t))
        return false;
    _tagTransfer row = t;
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
            if (feeRow.item >= 0) {
                int property = -1;
                int highKey = -1;
                ItemDao::GetItem(feeRow.item, &highKey, nullptr, nullptr, nullptr, &property);
                if (property >= 0)
                    feeRow.property = property;
            }
            feeRow.key = InsertIn(w, feeRow);
        }
        return true;
    });
    if (!ok)
        return false;
    t.key = row.key;
    t.fee = 0;
    t.card = row.card;
    return true;
}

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
        if (!ReadRow(w, key, old))
            return false;
        PostRow(w, old, -1.0);
        DeleteRowIn(w, key);
        return true;
    });
    return ok;
}

bool DeleteRow(int key)
{
    return WriteAtomically(__LINE__, "TransferDao::DeleteRow", [&](Writer& w) {
        DeleteRowIn(w, key);
        return true;
    });
}

bool ConvertToTransfer(_tagTransfer& t)
{
    if (t.type != Code(TransferType::Income) && t.type != Code(TransferType::Expense))
        return false;
    _tagTransfer r = t;
    if (r.type == Code(TransferType::Income))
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
        if (!UpdateIn(w, r))
            return false;
        w.exec(u"update t_transfer set t_type=?1, t_ttype=?2 where t_key=?3"_s, {TransferType::Transfer, TransferProperty::Transfer, r.key});
        return true;
    });
    if (!ok)
        return false;
    t = r;
    t.type = Code(TransferType::Transfer);
    t.property = Code(TransferProperty::Transfer);
    return true;
}

bool SetColor(int key, int paletteIndex)
{
    if (!ExecDML(u"update t_transfer set t_col=?1 where t_key=?2"_s, {paletteIndex, key}))
        return false;
    AnnounceDataChange(DataKind::Transaction, key, ChangeOp::Updated);
    return true;
}

bool SetItem(int key, int lowItem)
{
    if (!ExecDML(u"update t_transfer set t_low=?1 where t_key=?2"_s, {lowItem, key}))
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
    QString sql = u"BEGIN"_s;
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
        sql = u"COMMIT"_s;
        outer.commit();
        return true;
    } catch (const SqlException& e) {
        ReportDbWriteError(kSource, line, func, sql, e);
        failed = keys;
        return false;
    }
}

} // namespace

bool DeleteTransfers(const std::vector<int>& keys, std::vector<int>& failed)
{
    return RunBatch(__LINE__, "TransferDao::DeleteTransfers", keys, failed, [](int key) { return DeleteTransfer(key); });
}

bool SetItems(const std::vector<int>& keys, int lowItem, std::vector<int>& failed)
{
    return RunBatch(__LINE__, "TransferDao::SetItems", keys, failed, [lowItem](int key) {
        return WriteAtomically(__LINE__, "TransferDao::SetItems", [&](Writer& w) {
            w.exec(u"update t_transfer set t_low=?1 where t_key=?2"_s, {lowItem, key});
            if (w.db.changes() <= 0)
                return false;
            AnnounceDataChange(DataKind::Transaction, key, ChangeOp::Updated);
            return true;
        });
    });
}

} // namespace TransferDao
