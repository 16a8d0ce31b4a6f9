/*
 * Builds Jet4 database files from in-memory tables and checks them with independent readers before
 * a test relies on them. WriteJudged writes the file, then passes it through the mdbtools programs
 * and mdb-reader, comparing names, row counts and password with the input. SampleLedger supplies
 * rows for such a file, and Sql queries a SQLite file. The external programs are all started
 * through Run, so its time limit and its UTF-8 decoding hold for every tool.
 */
#include "migration/tests/MigrationFixture.h"

#include "testsupport/TestEnv.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace migtest {

using jetfixture::Table;

QString Run(const QString& program, const QStringList& args, int* rc)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        p.kill();
    // A program ended by a crash has no exit code of its own, so it is reported as -1, which
    // callers comparing with 0 see as a failure.
    if (rc)
        *rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

QJsonObject ReadWithMdbReader(const QString& path, QString* error)
{
    const QString tool = sorami::test::SourceDir() + u"/tools/mdbcheck"_s;
    // Checked before node starts, so that a missing npm package yields a setup hint rather than a
    // general read failure. error is written only on failure and never cleared, so pass in an
    // empty string if you test it afterwards.
    if (!QDir(tool + u"/node_modules/mdb-reader"_s).exists()) {
        if (error)
            *error = u"mdb-reader is not installed: run scripts/setup.sh (npm ci in tools/mdbcheck)"_s;
        return {};
    }
    int rc = 0;
    const QString out = Run(u"node"_s, {tool + u"/mdbcheck.mjs"_s, path}, &rc);
    if (rc != 0 && error)
        *error = u"mdb-reader failed on %1"_s.arg(path);
    // Output that is not JSON parses to a null document, whose object is empty; without looking at
    // error, that cannot be told from a file with nothing in it.
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

// The ASSERT macros return from this function only, so the calling test runs on after a fatal
// failure unless it checks for one itself.
void WriteJudged(const QString& path, const QList<Table>& tables, const jetfixture::Options& options)
{
    QString error;
    ASSERT_TRUE(jetfixture::WriteJet4File(path, tables, options, &error)) << error.toStdString();

    int rc = 0;
    // The option -1 prints one name per line. The lists are compared in order, so the tables must
    // be listed in the order they were written.
    const QStringList listed = Run(u"mdb-tables"_s, {u"-1"_s, path}, &rc)
                                   .split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(rc, 0);
    QStringList names;
    for (const Table& t : tables)
        names << t.name;
    EXPECT_EQ(listed, names) << "mdb-tables";
    const QString schema = Run(u"mdb-schema"_s, {path}, &rc);
    EXPECT_EQ(rc, 0);

    const QJsonObject read = ReadWithMdbReader(path, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(read.value(u"password"_s).toString(), options.password) << "mdb-reader getPassword()";
    const QJsonObject readTables = read.value(u"tables"_s).toObject();
    for (const Table& t : tables) {
        EXPECT_TRUE(schema.contains(u"CREATE TABLE [%1]"_s.arg(t.name))) << t.name.toStdString();
        // mdb-export: a header line and one line per row (no value here has a
        // line break).
        const QStringList lines =
            Run(u"mdb-export"_s, {path, t.name}, &rc).split(u'\n', Qt::SkipEmptyParts);
        EXPECT_EQ(rc, 0);
        // A line break inside a value splits its row over several output lines: the t_buget_memo
        // row of SampleLedger would give three lines where header plus one row makes two. Such
        // tables skip the line count and rely on the mdb-reader count below.
        bool multiline = false;
        for (const auto& row : t.rows)
            for (const QVariant& v : row)
                multiline = multiline || v.toString().contains(u'\n');
        if (!multiline) {
            EXPECT_EQ(lines.size(), t.rows.size() + 1) << "mdb-export " << t.name.toStdString();
        }
        EXPECT_EQ(readTables.value(t.name).toObject().value(u"rows"_s).toArray().size(), t.rows.size())
            << "mdb-reader " << t.name.toStdString();
    }
}

// The table definitions come from the Jet writer, and rows are filled in by table name; a table
// not named here keeps the rows it came with. Values are matched to columns by position. The rows
// include account ids out of order (5, 3, 9), numbers held as text, doubles such as 0.1 + 0.2 that
// have no short decimal form, a transfer with nothing but its id, quotes in both styles and a memo
// of 1500 characters.
QList<Table> SampleLedger()
{
    QList<Table> tables = jetfixture::FirstGenerationTables();
    const QVariant null;
    for (Table& t : tables) {
        if (t.name == u"t_version")
            t.rows = {{1, u"11"_s}, {2, u"소라미"_s}};
        else if (t.name == u"t_item")
            t.rows = {{1, -1, 0, 1, 0, u"식비"_s}, {2, 1, 0, 1, 0, u"외식 'A'"_s}};
        else if (t.name == u"t_acctype")
            t.rows = {{1, u"현금"_s, 0, 1}};
        else if (t.name == u"t_account")
            t.rows = {{5, 1, u"내 지갑"_s, null, 3.2, 0.1, u"2.5"_s, null, null, 0.0, 0.0, 1,
                       u"it's"_s},
                      {3, 2, u"국민카드"_s, u"1234"_s, -1500.0, 0.0, null, u"1"_s,
                       u"15"_s, 0.0, 0.0, 14, null},
                      {9, 1, u"Bank"_s, null, 1e15, 1.0 / 3.0, null, null, null, null, null, null, null}};
        else if (t.name == u"t_transfer")
            t.rows = {{1, QDateTime(QDate(2008, 12, 31), QTime(23, 59, 58)), 2, u"점심 \"국밥\""_s, 5, 0,
                       8000.0, 1, 0, 0, null, 12.3456, true},
                      {2, QDateTime(QDate(2009, 1, 2), QTime(0, 0)), 2, null, 3, 0, 0.1 + 0.2, 1, 0, 3,
                       u"1.5"_s, null, false},
                      {3, null, null, null, null, null, null, null, null, null, null, null, null}};
        else if (t.name == u"t_inputs")
            t.rows = {{1, u"마트"_s, 1, 0}};
        else if (t.name == u"t_buget")
            t.rows = {{1, 200901, 1, 300000.0, 0, null}};
        else if (t.name == u"t_buget_memo")
            t.rows = {{200901, u"한 달 예산\n두 번째 줄"_s}};
        else if (t.name == u"t_dayinfo")
            t.rows = {{1, 1, 1, true, false, u"신정"_s}, {2, 8, 15, true, true, u"추석"_s}};
        else if (t.name == u"t_memo")
            t.rows = {{1, QDateTime(QDate(2009, 2, 3), QTime(8, 30)), u"메모"_s,
                       u"긴 메모 "_s.repeated(300)},
                      {2, null, u"plain"_s, u"compressible text"_s}};
        else if (t.name == u"t_auto")
            t.rows = {{1, 0, 1, u"월세"_s, null, 2, QDateTime(QDate(2009, 3, 1), QTime(12, 0)), null, 0,
                       null, null, null, null, null, 0}};
    }
    return tables;
}

// Empty lines are dropped, so a row whose only column is empty does not appear, and a value with a
// line break takes several entries. The exit code is not passed on.
QStringList Sql(const QString& file, const QString& sql)
{
    return Run(u"sqlite3"_s, {u"-batch"_s, file, sql}).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace migtest
