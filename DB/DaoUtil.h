#pragma once
// Small query helpers of the data layer that belong to no table.
//
//     int n = CountQueryRows(u"select * from t_memo where tdate=?"_s, {date});
//     QueryTable t;
//     if (FetchQueryTable(sql, t)) { t.columns; t.rows; }   // the SQL console's list
//     int y, m, d; if (ParseSqlDate(row.t_date, y, m, d)) ...

#include "DB/DataChange.h"
#include "DB/SMDao.h"
#include "DB/SqlWrapper.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <type_traits>
#include <utility>
#include <vector>

// The read loop of the data functions: runs the query and hands every row to
// row(const SqlQuery&); a row function that returns bool ends the loop by
// returning false. A failure (of the query or of a row read) takes the
// database error path (ReportDbQueryError: error report naming source and
// line, then the "DB처리중 에러발생!" box) and gives false; what the row
// function took before it stays with the caller.
//
//     return ReadRows(kSource, __LINE__, sql, {kind}, [&](const SqlQuery& q) {
//         out.append({q.getIntField(0), q.getStringField(1, QString())});
//     });
template <typename Row>
bool ReadRows(const QString& source, int line, const QString& sql, const SqlParams& params, Row&& row)
{
    try {
        SqlQuery q = ExecQuery(sql, params);
        while (!q.eof()) {
            if constexpr (std::is_same_v<std::invoke_result_t<Row&, const SqlQuery&>, bool>) {
                if (!row(std::as_const(q)))
                    break;
            } else {
                row(std::as_const(q));
            }
            q.nextRow();
        }
        return true;
    } catch (const SqlException& e) {
        ReportDbQueryError(source, line, sql, e);
        return false;
    }
}

// The first row only, handed to row(const SqlQuery&). False when the query
// yields no row, or fails (database error path as above).
template <typename Row>
bool ReadFirstRow(const QString& source, int line, const QString& sql, const SqlParams& params, Row&& row)
{
    bool found = false;
    const bool ok = ReadRows(source, line, sql, params, [&](const SqlQuery& q) {
        row(q);
        found = true;
        return false;
    });
    return ok && found;
}

// Rows the query yields, read one by one. A failure takes the database error
// path (".\DB\DaoUtil") and gives the count reached.
int CountQueryRows(const QString& sql);
int CountQueryRows(const QString& sql, const SqlParams& params);

// Any query's result as texts, for a report-style list: the column names and
// every row (NULL gives ""). False when the query has no row or no column
// (out left empty), or fails (database error path; rows read so far stay).
// The list filler of the screens (FillListFromQuery) is built on it.
struct QueryTable {
    QStringList columns;
    QList<QStringList> rows;
};
bool FetchQueryTable(const QString& sql, QueryTable& out);

// An amount as it is stored: its six-decimal form.
inline double Money6(double v)
{
    return QString::number(v, 'f', 6).toDouble();
}

// A stored date "YYYY-MM-DD": only a text of exactly 10 characters is read
// (year = characters 1-4, month = 6-7, day = 9-10, each as a decimal number);
// otherwise false and the outs untouched.
bool ParseSqlDate(const QString& text, int& year, int& month, int& day);
// The Julian day of a stored date that is a plain day ("yyyy-MM-dd", as dates
// are written, a year from 1000 on); 0 for a date with a time or one that is
// no day. The lists show such a date as a day (a value), any other as stored.
int StoredDay(const QString& stored);

// A write's result, announcing the change when the write succeeded:
//     return Announced(ExecDML(sql, {name, key}), DataKind::Memo, key, ChangeOp::Updated);
// (the key must not be an output of the write: arguments have no order).
inline bool Announced(bool ok, DataKind kind, int key, ChangeOp op)
{
    if (ok)
        AnnounceDataChange(kind, key, op);
    return ok;
}

// Gives every key its position in keys as its order, all in one transaction:
// sql binds the position as ?1 and the key as ?2. On a failure everything is
// rolled back and the SqlException goes to the caller, which reports it.
template <typename Keys>
void WriteOrder(const QString& sql, const Keys& keys)
{
    DbTransaction tx;
    int position = 0;
    for (const auto key : keys)
        GetDB()->Connection().execDML(sql, {position++, key});
    tx.commit();
}

// Runs body() as one all-or-nothing change: a transaction that commits only
// when body returns true. body keeps in sql the statement it is running, so a
// failing statement is the one named when everything has been rolled back
// and the write error path (report, developer box) is taken.
template <typename Body>
bool RunWriteTransaction(const QString& source, int line, const char* func, QString& sql, Body body)
{
    try {
        DbTransaction tx;
        if (!body())
            return false;
        tx.commit();
        return true;
    } catch (const SqlException& e) {
        ReportDbWriteError(source, line, func, sql, e);
        return false;
    }
}

