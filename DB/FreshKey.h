#pragma once
// Keys of new rows that no stored reference has ever named.
//
// SQLite gives a new row the largest key plus one, so deleting the row with
// the largest key and then adding a row hands its key on: transactions that
// still name a deleted account, category or co-user (they keep the key on
// purpose) would silently belong to the new row, and their postings would
// move the new account's balance. A new account, account kind, category or
// co-user therefore gets a key above every key its table holds and every key
// that other rows refer to.

#include <QString>

namespace FreshKey {

// SQL for the largest key each kind of row has or is referred to by.
QString AccountSql();
QString AccountKindSql();
QString ItemSql();
QString CoUserSql();

// The largest value the query gives, plus one (1 when it gives NULL). The
// query must have one column and one row. Throws SqlException.
qint64 Next(const QString& maxSql);
// The same, but -1 when the query fails (the caller then lets SQLite choose).
qint64 NextOrNone(const QString& maxSql);

} // namespace FreshKey
