#pragma once
// Fixtures of the migration tests: first-generation files written by the
// test-only Jet writer, each judged by mdbtools and mdb-reader before use, and
// the sqlite3 command line to look into the ledgers made from them.

#include "testsupport/JetWriter.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace migtest {

// Runs a program; its standard output (and exit code in rc).
QString Run(const QString& program, const QStringList& args, int* rc = nullptr);

// What mdb-reader reads from the file (password, tables with rows).
QJsonObject ReadWithMdbReader(const QString& path, QString* error = nullptr);

// Writes the tables as a Jet4 file and checks it with mdb-tables (every
// table listed), mdb-schema, mdb-export (row counts) and mdb-reader (row
// counts and the password). Adds a gtest failure when a tool disagrees.
void WriteJudged(const QString& path, const QList<jetfixture::Table>& tables, const jetfixture::Options& options);

// A first-generation ledger holding version 11 and the edge cases of the
// copy (see the .cpp).
QList<jetfixture::Table> SampleLedger();

// sqlite3 -batch with one statement; output lines.
QStringList Sql(const QString& file, const QString& sql);

} // namespace migtest
