/*
 * Finds an unused key by adding one to the largest key found in a table or in the columns that
 * refer to it. The Sql functions supply the query that Next runs; an empty table contributes NULL,
 * which the outer max ignores.
 */
#include "DB/FreshKey.h"

#include "DB/SMDao.h"

using namespace Qt::Literals::StringLiterals;

namespace FreshKey {

QString AccountSql()
{
    return u"select max(k) from (select max(a_key) as k from t_account "
                          "union all select max(a_check) from t_account "
                          "union all select max(t_from) from t_transfer "
                          "union all select max(t_to) from t_transfer)"_s;
}

QString AccountKindSql()
{
    return u"select max(k) from (select max(at_key) as k from t_acctype "
                          "union all select max(a_kind) from t_account)"_s;
}

QString ItemSql()
{
    // SetFeeItem binds the fee category as text, and SQLite sorts text above numbers, so without
    // the cast it could win the max.
    return u"select max(k) from (select max(it_key) as k from t_item "
                          "union all select max(it_highkey) from t_item "
                          "union all select max(t_low) from t_transfer "
                          "union all select max(item) from t_buget "
                          "union all select max(cast(name as integer)) from t_version where pkey=2)"_s;
}

QString CoUserSql()
{
    return u"select max(k) from (select max(pkey) as k from t_users "
                          "union all select max(t_user) from t_transfer)"_s;
}

qint64 Next(const QString& maxSql)
{
    SqlQuery q = GetDB()->Connection().execQuery(maxSql);
    const qint64 top = q.eof() ? 0 : q.getInt64Field(0, 0);
    // A top of 41 gives 42; a top of -1 gives 1, not 0.
    return top < 0 ? 1 : top + 1;
}

qint64 NextOrNone(const QString& maxSql)
{
    try {
        return Next(maxSql);
    } catch (const SqlException&) {
        return -1;
    }
}

} // namespace FreshKey
