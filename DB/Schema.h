#pragma once
// The ledger file's schema (version 6) and the upgrade of older files.
//
// A new file: open it, then, inside the caller's transaction if it has one,
//     CreateLedgerSchema(GetDB()->Connection());   // tables, view and date index
// and write the version row (1, '6') and the password row (4, ...).
// An existing file: SMDao::UpgradeDb() after the password check.

#include <QString>
#include <QStringList>

class SqlDB;

// The schema version this program writes.
constexpr int kLedgerSchemaVersion = 6;

// The schema statements, entries 0 to 13 (entry 5 is the date index of
// t_transfer, "create index tranfer_date_idx on t_transfer(t_date)").
const QStringList& LedgerSchemaStatements();
// What runs on a new file: every entry in order, the date index included.
QStringList LedgerCreationList();
// Runs the creation list on an open, empty file as one all-or-nothing unit
// (a savepoint, so it nests inside the caller's transaction). Throws
// SqlException.
void CreateLedgerSchema(SqlDB& db);

// Makes the connection refuse any row of t_transfer, t_account or t_buget
// whose amount or balance is not a finite number (+-Inf; SQLite keeps NaN as
// NULL): such an insert or update fails with "amount is not a finite
// number", whatever statement makes it (a sum that overflows included), so a
// balance can never become infinite. The guard lives in the connection's
// temporary schema, not in the file; CreateLedgerSchema and SMDao::UpgradeDb
// set it, and a table missing from the file is passed over. Throws
// SqlException.
void GuardAmountColumns(SqlDB& db);

// The steps of the upgrade, on GetDB()'s connection. Each is all-or-nothing;
// a failure rolls the step back, shows the developer box (once no
// transaction is open any more) and returns false.
bool db_3_to_4();
bool db_4_to_5();
bool db_5_to_6();

// Column names of a table joined by ", ", read from "select * from <table>";
// empty when the table has no rows. Throws SqlException. The names are the
// file's own: put them into SQL only through QuoteSqlIdentifier.
QString GetColumnList(const QString& table);
// The same names one by one.
QStringList GetColumnNames(const QString& table);

// An identifier as SQL text: in double quotes, embedded double quotes doubled.
QString QuoteSqlIdentifier(const QString& name);
