#pragma once
// Helpers of the ledger-file tests: run the sqlite3 command-line tool on a
// file, read a file's bytes, make a file read-only even for root.

#include <QByteArray>
#include <QString>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace dbtest {

// Output of `sqlite3 <file> <args...>` (stdout only); exit code in *rc.
QString Sqlite3(const QString& file, const QStringList& args, int* rc = nullptr);
// "ok" when the file passes SQLite's own integrity check.
QString IntegrityCheck(const QString& file);
// The statements of `sqlite3 file .schema`, one per entry, sorted.
QStringList SchemaStatements(const QString& file);

QByteArray ReadBytes(const QString& path);
void WriteBytes(const QString& path, const QByteArray& bytes);

// Builds path from a committed SQL fixture (DB/tests/fixtures/<name>) with
// the sqlite3 tool. True on success.
bool MakeDbFromFixture(const QString& path, const QString& fixtureName);

// Opens path as the ledger of GetDB() (closing whatever was open) and
// records it as the file layer's path; CloseLedger closes it again.
void OpenLedger(const QString& path, const QString& userId = u"tester"_s);
void CloseLedger();
// A new version-6 ledger at path, left open: schema, (1,'6') and (4, hash).
void CreateFreshLedger(const QString& path);

// Makes a file unwritable for this process. Returns false when that cannot
// be done here (then the caller skips).
bool MakeReadOnly(const QString& path);
void MakeWritable(const QString& path);

} // namespace dbtest
