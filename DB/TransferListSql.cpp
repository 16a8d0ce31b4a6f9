// The SQL of the transaction lists, the calendar month and the day lists:
// the statements apart from how their rows are read and shown.

#include "DB/TransferDaoInternal.h"

#include "DB/ItemFiling.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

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
    nullptr,                                     // 10 uncategorised (ItemFiling); ?3 the type or -1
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

const char* const kListColumns =
    "select t_type, t_low, t_money, t_ttype, t_memo, t_key, t_card, t_date, t_from, t_to, t_col, t_user, "
    "highname, lowname, highkey, name, fa.a_name as fromname, ta.a_name as toname";

// What the totals read of each row (AddToTotals' fields).
const char* const kTotalsColumns = "select t_type, t_money, t_ttype, t_card";

const char* const kListJoins =
    " from t_transfer left outer join itemview on t_low = lowkey"
    " left outer join t_users on pkey = t_user"
    " left outer join t_account as fa on fa.a_key = t_from"
    " left outer join t_account as ta on ta.a_key = t_to";

} // namespace

namespace TransferDao {

namespace {

// The list's rows of a period and filter with the given columns, in the
// list's order.
QString TransListSqlWith(const char* columns, int filter)
{
    if (filter < 0 || filter >= kTransListFilterCount)
        return QString();
    const QString condition = filter == Code(TransListFilter::Uncategorised)
        ? u" and (?3 < 0 or t_type = ?3) and "_s + ItemFiling::UncategorisedSql()
        : QLatin1String(kFilterConditions[filter]);
    return QLatin1String(columns) + QLatin1String(kListJoins)
        + u" where t_date >= ?1 and t_date <= ?2"_s + condition + u" order by t_date, t_key"_s;
}

} // namespace

QString TransListSql(int filter) { return TransListSqlWith(kListColumns, filter); }

QString TransListTotalsSql(int filter) { return TransListSqlWith(kTotalsColumns, filter); }

QString AccountLedgerSql()
{
    return QLatin1String(kListColumns) + u", fa.a_check as fromcheck, ta.a_check as tocheck, t_fee"_s
        + QLatin1String(kListJoins)
        // Rows whose from or to account is the account or a card linked to it
        // (the same rows as "t_from, t_to, fromcheck or tocheck is the
        // account", tested before the joins).
        + u" where t_date >= ?1 and t_date <= ?2"
                         " and (t_from in (select ?3 union select a_key from t_account where a_check = ?3)"
                         " or t_to in (select ?3 union select a_key from t_account where a_check = ?3))"
                         " order by t_date desc, t_key desc"_s;
}

QString DayListSql(bool incomePane)
{
    return u"select t_type, h.it_name, l.it_name, t_money, t_ttype, t_memo, t_key, t_card from t_transfer "
                          "left outer join t_item as l on l.it_key = t_low and l.it_key <> -1 "
                          "left outer join t_item as h on h.it_key = l.it_highkey "
                          "where t_date = ?1 and %1 order by t_key"_s
        .arg(incomePane ? u"t_type <> 1"_s : u"t_type = 1"_s);
}

QStringList MonthSql()
{
    return {
        u"select sum(t_money) from t_transfer where t_date >= ?1 and t_date < ?2 "
                       "and t_type=1 and t_card=1"_s,
        u"select t_ttype, sum(t_money) from t_transfer where t_date >= ?1 and t_date < ?2 "
                       "group by t_ttype"_s,
        u"select cast(strftime('%d', t_date) as integer), t_type, sum(t_money) from t_transfer "
                       "where t_date >= ?1 and t_date < ?2 group by 1, 2"_s,
        u"select cast(strftime('%d', tdate) as integer), title from t_memo "
                       "where tdate >= ?1 and tdate < ?2 order by pkey"_s,
    };
}

namespace detail {

QString TransListRowSql()
{
    return QLatin1String(kListColumns) + QLatin1String(kListJoins) + u" where t_key = ?1"_s;
}

} // namespace detail

} // namespace TransferDao
