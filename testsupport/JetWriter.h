#pragma once
// A small writer of Jet 4 (Access 2000) database files, for test fixtures
// only: nothing packaged for Debian writes them. It follows the public format
// notes shipped with libmdb (header page with its RC4-masked block, creation
// date and masked password; the MSysObjects catalog on page 2; one table
// definition page per table; data pages with usage maps; memo values inline
// or on an LVAL page). No indexes, no properties. The files it writes are
// judged by mdbtools and by the mdb-reader package (tools/mdbcheck).

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

namespace jetfixture {

enum class Type { YesNo, Integer, Long, Currency, Double, DateTime, Text, Memo };

struct Column {
    QString name;
    Type type = Type::Long;
    int textLength = 255;  // characters, for Text
};

// A row's values in column order. A null QVariant is NULL. Long/Integer take
// integers, Double doubles, Currency doubles (kept to 4 decimals), DateTime
// QDateTime, YesNo bool, Text/Memo strings.
struct Table {
    QString name;
    QList<Column> columns;
    QList<QVariantList> rows;
};

struct Options {
    QString password;                 // up to 20 characters; empty = none
    QDateTime created = QDateTime(QDate(2009, 3, 14), QTime(10, 20, 30));
    bool compressText = true;         // Jet4 compressed unicode where it is shorter
};

// The file's bytes; an empty array (and error) when a value does not fit the
// writer (a row longer than a page, a memo longer than a page).
QByteArray WriteJet4(const QList<Table>& tables, const Options& options, QString* error = nullptr);
bool WriteJet4File(const QString& path, const QList<Table>& tables, const Options& options,
                   QString* error = nullptr);

// The first-generation ledger's tables, empty: t_version and the ten copied
// tables without the columns the current generation added.
QList<Table> FirstGenerationTables();
// The table of that layout with the name (its rows empty); asserts it exists.
Table FirstGenerationTable(const QString& name);

} // namespace jetfixture
