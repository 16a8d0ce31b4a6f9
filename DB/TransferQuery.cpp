// Reading transactions: one row, the transaction list with its totals, the
// calendar month, the day lists, the account ledger and a balance at a date.

#include "DB/DaoUtil.h"
#include "DB/TransferDaoInternal.h"
#include "core/Utility.h"

#include <QDate>
#include <QHash>

#include <limits>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

using namespace TransferDao::detail;

namespace {

// What a stored row did to one account's balance, the links of its two
// accounts read with the row.
double EffectOfRow(const _tagTransfer& t, int account, int fromCheck, int toCheck)
{
    // EffectOn asks for a link only for an account of this row, so the two joined values are
    // enough and no query runs per row. An expense of 100 with fee 5 from card 7 linked to 3 gives
    // -105 for account 3 and 0 for account 7.
    return TransferDao::EffectOn(t, account, [&](int k) { return k == t.from ? fromCheck : k == t.to ? toCheck : -1; });
}

// Names joined to the rows, kept per key while one result is read: rows of
// the same category, account or co-user share one copy of the text.
struct NameCache {
    struct Item {
        QString high;
        QString low;
        int highKey = -1;
    };
    // Keyed by the low category, although the entry also holds the high category's name and key,
    // which follow from it.
    QHash<int, Item> items;
    QHash<int, QString> accounts;
    QHash<int, QString> users;
    // Rows come in date order: a date like the previous row's shares its text.
    QString lastDate;
    // Belongs to lastDate and must change together with it. The starting pair, an empty date and
    // 0, already gives the right day for a row without a date.
    int lastDay = 0;
    // Memos repeat (the same lunch, the same bill): each is kept once.
    QHash<QString, QString> memos;

    // Reads the column only when the key is new. The reference points into the hash and a later
    // insert can move it, so callers copy the text at once.
    const QString& Account(const SqlQuery& q, int key, int column)
    {
        auto it = accounts.find(key);
        if (it == accounts.end())
            it = accounts.insert(key, q.getStringField(column));
        return *it;
    }
};

// Reads columns 0 to 17 by position, in the order of kListColumns. The ledger statement appends
// its extra columns after these, so a column inserted in the middle shifts every later index here
// and there.
void ReadListRow(const SqlQuery& q, TransListRow& r, NameCache& names)
{
    r.type = q.getIntField(0, 0);
    r.low = q.getIntField(1, 0);
    r.money = q.getFloatField(2, 0);
    r.property = q.getIntField(3, 0);
    r.memo = q.getStringField(4);
    if (!r.memo.isEmpty()) {
        auto memo = names.memos.constFind(r.memo);
        if (memo == names.memos.constEnd())
            memo = names.memos.insert(r.memo, r.memo);
        // Swaps the text just read for the cached copy, so that equal memos share one buffer and
        // the new one is released.
        r.memo = *memo;
    }
    r.key = q.getIntField(5, 0);
    r.card = q.getIntField(6, 0);
    r.date = q.getStringField(7);
    if (r.date == names.lastDate) {
        r.date = names.lastDate;
    } else {
        names.lastDate = r.date;
        // The date text is parsed only when it differs from the previous row's, so a run of rows
        // on one day costs one parse.
        names.lastDay = StoredDay(r.date);
    }
    r.day = names.lastDay;
    r.from = q.getIntField(8, 0);
    r.to = q.getIntField(9, 0);
    r.col = q.getIntField(10, -1);
    r.user = q.getIntField(11, 0);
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

// The sums overlap on purpose: a fixed expense of 100 paid by credit card adds 100 to expense,
// card and fixed alike. Both the list load and the totals load add through here, which keeps their
// results equal.
void AddToTotals(const TransListRow& r, TransListTotals& s)
{
    if (r.type == Code(TransferType::Income)) {
        s.income += r.money;
        if (r.property == Code(TransferProperty::ExcludedIncome))
            s.excludedIncome += r.money;
    } else if (r.type == Code(TransferType::Expense)) {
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
    } else if (r.type == Code(TransferType::Transfer) && r.property == Code(TransferProperty::InvestTransfer)) {
        // Transfers with another property count in no total.
        s.investTransfer += r.money;
    }
}

QString MonthStart(int year, int month)
{
    return sorami::FormatStoredDate(year, month, 1);
}

// Gives the excluded end of the month's range, so no month length is needed: December 2024 ends
// before the first of January 2025.
QString NextMonthStart(int year, int month)
{
    return month >= 12 ? sorami::FormatStoredDate(year + 1, 1, 1) : sorami::FormatStoredDate(year, month + 1, 1);
}

} // namespace

namespace TransferDao::detail {

int StoredLink(const SqlQuery& q, int column)
{
    if (q.fieldDataType(column) == SQLITE_INTEGER) {
        const qint64 v = q.getInt64Field(column);
        // The range is tested before the cast, so a stored 3000000000 gives -1 and not a wrapped
        // account key.
        return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max() ? int(v) : -1;
    }
    bool ok = false;
    // Values not stored as integers go through a conversion: the text "12" gives 12, while "12a"
    // fails and gives -1.
    const int k = q.fieldValue(column).toInt(&ok);
    return ok ? k : -1;
}

} // namespace TransferDao::detail

namespace TransferDao {

bool GetTransfer(int key, _tagTransfer& out)
{
    // Declared outside the try block so that the handler can still report the statement that was
    // running.
    Writer w { Conn(), QString() };
    try {
        // The row is read into a copy, so a failure halfway cannot leave the caller's record
        // partly overwritten.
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

namespace {

// The statement and parameters of the transaction list of a period and a
// filter; false for a filter or a date it refuses.
bool TransListQuery(int startYear, int startMonth, int startDay, int endYear, int endMonth, int endDay, int filter,
    const QString& text, int key, QString& sql, SqlParams& params, bool totalsOnly = false)
{
    if (filter < 0 || filter >= kTransListFilterCount)
        return false;
    // A bound that is no real date selects nothing sensible: load nothing.
    if (!QDate(startYear, startMonth, startDay).isValid() || !QDate(endYear, endMonth, endDay).isValid())
        return false;
    // Both statements share joins, condition and order and differ only in their columns, so the
    // parameters below fit either one.
    sql = totalsOnly ? TransListTotalsSql(filter) : TransListSql(filter);
    params = { sorami::FormatStoredDate(startYear, startMonth, startDay), sorami::FormatStoredDate(endYear, endMonth, endDay) };
    // Only these filters and the memo search use ?3; the others get just the two dates.
    // LoadTransferListRow relies on this when it adds its own parameter.
    if (filter == Code(TransListFilter::Account) || filter == Code(TransListFilter::HighItem) || filter == Code(TransListFilter::LowItem)
        || filter == Code(TransListFilter::Uncategorised))
        params.emplace_back(key);
    else if (filter == Code(TransListFilter::Memo))
        params.emplace_back(text);
    return true;
}

} // namespace

bool LoadTransferList(int startYear, int startMonth, int startDay, int endYear, int endMonth, int endDay,
    int filter, const QString& text, int key, std::vector<TransListRow>& out, TransListTotals* totals)
{
    QString sql;
    SqlParams params;
    if (!TransListQuery(startYear, startMonth, startDay, endYear, endMonth, endDay, filter, text, key, sql, params))
        return false;
    NameCache names;
    // Rows and totals grow together while reading, so after a failing query both hold the rows
    // read up to then.
    return ReadRows(kSource, __LINE__, sql, params, [&](const SqlQuery& q) {
        TransListRow r;
        ReadListRow(q, r, names);
        if (totals)
            AddToTotals(r, *totals);
        out.push_back(std::move(r));
    });
}

bool LoadTransferListTotals(int startYear, int startMonth, int startDay, int endYear, int endMonth, int endDay,
    int filter, const QString& text, int key, TransListTotals& totals)
{
    // Cleared before the arguments are checked, so a refused call leaves zeros and not the sums of
    // an earlier one.
    totals = TransListTotals();
    QString sql;
    SqlParams params;
    if (!TransListQuery(startYear, startMonth, startDay, endYear, endMonth, endDay, filter, text, key, sql, params, true))
        return false;
    // Summed aside and handed over only after a complete read; a query that fails midway would
    // otherwise leave partial totals.
    TransListTotals sum;
    TransListRow r;
    const bool ok = ReadRows(kSource, __LINE__, sql, params, [&](const SqlQuery& q) {
        // These positions are those of kTotalsColumns, not of the list. The four fields are all
        // that AddToTotals looks at, so one row object serves the whole result.
        r.type = q.getIntField(0, 0);
        r.money = q.getFloatField(1, 0);
        r.property = q.getIntField(2, 0);
        r.card = q.getIntField(3, 0);
        AddToTotals(r, sum);
    });
    if (ok)
        totals = sum;
    return ok;
}

bool LoadTransferListRow(int startYear, int startMonth, int startDay, int endYear, int endMonth, int endDay,
    int filter, const QString& text, int key, int rowKey, TransListRow& out, bool& found)
{
    found = false;
    QString sql;
    SqlParams params;
    if (!TransListQuery(startYear, startMonth, startDay, endYear, endMonth, endDay, filter, text, key, sql, params))
        return false;
    // The list's statement narrowed to the one key (?4, after the filter's ?3).
    const qsizetype order = sql.lastIndexOf(u" order by "_s);
    // The condition has to stand before the order clause to be valid SQL. The last " order by " is
    // the statement's own, even if a filter condition should contain one.
    sql.insert(order < 0 ? sql.size() : order, u" and t_key = ?4"_s);
    // Parameters bind by position, so the key must be the fourth. The income filter brings only
    // two dates and gets an unused third entry; the account filter already has three.
    if (params.size() < 3)
        params.resize(3);
    params.emplace_back(rowKey);
    NameCache names;
    TransListRow r;
    bool ok = ReadRows(kSource, __LINE__, sql, params, [&](const SqlQuery& q) {
        ReadListRow(q, r, names);
        found = true;
    });
    // The caller's row is replaced only by a match. A row the list leaves out gives true with
    // found false.
    if (found)
        out = std::move(r);
    return ok;
}

bool LoadMonth(int year, int month, TransferCalMonth& data)
{
    // Only the day records are reset. The month texts keep their old content when the query that
    // fills them fails.
    for (_tagCalDayData& d : data.days)
        d = _tagCalDayData();
    const QString from = MonthStart(year, month);
    const QString to = NextMonthStart(year, month);

    // Card expenses (a quiet lookup: a failure leaves the text).
    QString card;
    const QStringList sqls = MonthSql();
    if (QueryFirstRow(sqls[0], {from, to}, &card, 1))
        data.cardExpense = sorami::FormatMoney(card.toDouble());

    QString sql = sqls[1];
    // Indexed by property code, 0 to 11. Properties without rows in the month stay 0, and codes
    // outside the array are dropped.
    double sums[12] = {};
    const bool summed = ReadRows(kSource, __LINE__, sql, {from, to}, [&](const SqlQuery& q) {
        const int p = q.getIntField(0, 0);
        if (p >= 0 && p < 12)
            sums[p] = q.getFloatField(1, 0);
    });
    if (summed) {
        const auto sum = [&](TransferProperty p) { return sums[Code(p)]; };
        using P = TransferProperty;
        // Excluded income and excluded expenses are in neither sum, so they do not affect the
        // month texts.
        const double income = sum(P::Income) + sum(P::InvestIncome);
        const double all = sum(P::Expense) + sum(P::Mistake) + sum(P::OneOff) + sum(P::Fixed) + sum(P::Saving);
        data.fixedExpense = sorami::FormatMoney(sum(P::Fixed));
        data.nonFixedExpense = sorami::FormatMoney(all - sum(P::Fixed));
        data.income = sorami::FormatMoney(income);
        data.allExpense = sorami::FormatMoney(all);
        data.incomeLessExpense = sorami::FormatMoney(income - all);
        data.investTransfer = sorami::FormatMoney(sum(P::InvestTransfer));
        // With 100 simple, 300 fixed and 200 saving, all is 600, the non-fixed part 300 and the
        // variable part 100.
        data.variableExpense = sorami::FormatMoney(all - sum(P::Fixed) - sum(P::Saving));
        data.savingExpense = sorami::FormatMoney(sum(P::Saving));
    }

    sql = sqls[2];
    // These sums go by type and not by property, so excluded amounts do count here. The days of a
    // month can therefore add up to more than its income and expense texts.
    ReadRows(kSource, __LINE__, sql, {from, to}, [&](const SqlQuery& q) {
        const int day = q.getIntField(0, 0);
        const int type = q.getIntField(1, -1);
        const double sum = q.getFloatField(2, 0);
        // The day of the month is the index itself, so the 1st is in slot 1. The test keeps an odd
        // value from writing outside the array.
        if (day >= 0 && day < 40) {
            _tagCalDayData& d = data.days[day];
            if (type == Code(TransferType::Income))
                d.income += sum;
            else if (type == Code(TransferType::Expense))
                d.expense += sum;
            else if (type == Code(TransferType::Transfer))
                d.transfer += sum;
        }
    });

    sql = sqls[3];
    ReadRows(kSource, __LINE__, sql, {from, to}, [&](const SqlQuery& q) {
        const int day = q.getIntField(0, 0);
        if (day >= 0 && day < 40) {
            _tagCalDayData& d = data.days[day];
            // The line break goes in front of each further title, so the text does not end with
            // one.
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
    // Rows are appended, so a caller that reuses the vector clears it first. After a failure, the
    // rows read so far remain.
    ReadRows(kSource, __LINE__, sql, {sorami::FormatStoredDate(year, month, day)}, [&](const SqlQuery& q) {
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
    // Moving the row out is fine because the reader does not touch it again after the callback.
    return ForEachAccountLedgerRow(account, startDate, endDate, balance,
        [&out](AccountLedgerRow& r) { out.push_back(std::move(r)); });
}

bool ForEachAccountLedgerRow(int account, const QString& startDate, const QString& endDate, double balance,
    const std::function<void(AccountLedgerRow&)>& fn)
{
    const QString sql = AccountLedgerSql();
    // Starts as the balance after the newest row and walks back in time. This works only because
    // the statement sorts newest first.
    double b = balance;
    NameCache names;
    return ReadRows(kSource, __LINE__, sql, {startDate, endDate, account}, [&](const SqlQuery& q) {
        AccountLedgerRow r;
        ReadListRow(q, r, names);
        // Columns 18 to 20 are the two links and the fee that AccountLedgerSql adds behind the
        // list columns.
        r.fromCheck = StoredLink(q, 18);
        r.toCheck = StoredLink(q, 19);
        // Taken before the step back, so the row shows the balance after it. From 1000, an income
        // of 200 shows 1000 and the next older row 800; if that is an expense of 50 with fee 1,
        // the row before it shows 851.
        r.balance = b;
        // Step back over the row by exactly what it did to the account.
        _tagTransfer t;
        t.type = r.type;
        t.from = r.from;
        t.to = r.to;
        t.money = r.money;
        t.fee = q.getFloatField(20, 0);
        // The effect can be 0: a transfer from a card linked to this account is listed, but
        // transfers follow no link, so the balance stays.
        b -= EffectOfRow(t, account, r.fromCheck, r.toCheck);
        // Comes last because the callback may move the row's contents away.
        fn(r);
    });
}

bool LoadTransListRow(int key, TransListRow& out)
{
    const QString sql = TransListRowSql();
    NameCache names;
    // No period or filter applies here, unlike LoadTransferListRow. The row is read straight into
    // the caller's record.
    return ReadFirstRow(kSource, __LINE__, sql, {key}, [&](const SqlQuery& q) { ReadListRow(q, out, names); });
}

bool AccountBalanceAt(int account, const QString& endDate, double& balance)
{
    double b = 0;
    // The walk back starts from the stored balance, so an account without a row ends the call
    // before any transaction is read.
    if (!ReadFirstRow(kSource, __LINE__, u"select a_money from t_account where a_key=?1"_s, {account},
            [&](const SqlQuery& q) { b = q.getFloatField(0, 0); }))
        return false;
    // Rows dated on the end date itself are not selected and so stay in the balance. The account
    // condition must match that of AccountLedgerSql, or the two would disagree. No order is
    // needed, since the effects are only summed.
    const QString sql = u"select t_type, t_from, t_to, t_money, t_fee, fa.a_check, ta.a_check from t_transfer"
        " left outer join t_account as fa on fa.a_key = t_from"
        " left outer join t_account as ta on ta.a_key = t_to"
        " where t_date > ?1"
        " and (t_from in (select ?2 union select a_key from t_account where a_check = ?2)"
        " or t_to in (select ?2 union select a_key from t_account where a_check = ?2))"_s;
    const bool ok = ReadRows(kSource, __LINE__, sql, {endDate, account}, [&](const SqlQuery& q) {
        _tagTransfer t;
        // The defaults of -1 for type and accounts make the posting rule skip what is not there.
        t.type = q.getIntField(0, -1);
        t.from = q.getIntField(1, -1);
        t.to = q.getIntField(2, -1);
        t.money = q.getFloatField(3, 0);
        t.fee = q.getFloatField(4, 0);
        // From a balance of 1000, a later income of 300 and a later expense of 100 lead back to
        // 800.
        b -= EffectOfRow(t, account, StoredLink(q, 5), StoredLink(q, 6));
    });
    if (!ok)
        return false;
    // Set only after every later row was read; a partly reversed sum would be the balance of no
    // date.
    balance = b;
    return true;
}
} // namespace TransferDao
