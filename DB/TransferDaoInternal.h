#pragma once
// The pieces the transaction files share (TransferPosting, TransferWrite,
// TransferListSql, TransferQuery, TransferRowText): not for other callers.

#include "DB/SMDao.h"
#include "DB/TransferDao.h"

#include <QString>

using namespace Qt::Literals::StringLiterals;

namespace TransferDao::detail {

// The source named in error reports of every transaction file.
inline const QString kSource = u".\\DB\\TransferDao"_s;

inline SqlDB& Conn()
{
    return GetDB()->Connection();
}

// Runs one statement on the connection; the text is kept for the report.
struct Writer {
    SqlDB& db;
    QString sql;
    void exec(const QString& text, const SqlParams& params)
    {
        sql = text;
        db.execDML(text, params);
    }
    SqlQuery query(const QString& text, const SqlParams& params)
    {
        sql = text;
        return db.execQuery(text, params);
    }
};

// A check card's stored link (a_check) in a query's column: the bank
// account, -1 when NULL, empty or not a whole number.
int StoredLink(const SqlQuery& q, int column);

// The stored row of a key (date fields included); false when there is none.
// Throws SqlException.
bool ReadRow(Writer& w, int key, _tagTransfer& out);

// The list columns and joins of one row by its key (?1).
QString TransListRowSql();

} // namespace TransferDao::detail
