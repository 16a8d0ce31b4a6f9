/*
 * Drives the SQLite wrapper against real database files: statements, cursors, bound values,
 * transactions and the exceptions they raise. The fixture opens a new file holding table t before
 * a test, then closes it and checks the file's integrity afterwards. Calls that have to fail run
 * as lambdas through Thrown, which hands the exception back so that its code and message can be
 * examined. Where the stored result matters, tests also look at the file through a separate query
 * helper or as raw bytes, so the wrapper is not its own only witness. The SqlDBFiles tests bring
 * their own folder and connection because they begin with missing, damaged or read-only files.
 */
#include "DB/SqlWrapper.h"
#include "DbTestUtil.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TestEnv.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <gtest/gtest.h>

#include <cmath>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

using namespace Qt::StringLiterals;

namespace {

class SqlWrapperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = folder.file(u"w.db"_s);
        db.open(path);
        // An integer primary key is SQLite's rowid under another name. That is why lastRowId() can
        // be compared with k, and why a row inserted without k still gets one.
        db.execDML(u"create table t (k integer primary key, s text, d real, b blob)"_s);
    }
    // Closes before checking, so the fixture's connection no longer holds the file. Tests that
    // already closed db depend on a second close() being harmless. A file that does not exist
    // skips the check and does not fail the test.
    void TearDown() override
    {
        db.close();
        if (QFile::exists(path)) {
            EXPECT_EQ(dbtest::IntegrityCheck(path), u"ok"_s);
        }
    }

    // Declared before db and so destroyed after it: the connection goes before the folder object
    // that holds its file.
    sorami::test::TempFolder folder;
    QString path;
    SqlDB db;
};

// Runs f, which must throw; returns the exception.
template <class F>
SqlException Thrown(F&& f)
{
    try {
        f();
    } catch (const SqlException& e) {
        // Returned by value, because the caught object ends with this handler.
        return e;
    }
    // A fatal assertion cannot be used in a function that returns a value. The failure is
    // recorded, and the caller goes on with a placeholder whose code is 0.
    ADD_FAILURE() << "no SqlException";
    return SqlException("", 0, "", -1, QString());
}

TEST_F(SqlWrapperTest, ConstraintViolationThrowsWithExtendedCodeName)
{
    db.execDML(u"insert into t (k, s) values (1, 'a')"_s);
    const SqlException e = Thrown([&] { db.execDML(u"insert into t (k, s) values (1, 'b')"_s); });
    // The extended code is the primary one plus a detail in the next byte: 19 + 6 * 256 = 1555.
    EXPECT_EQ(e.errorCode(), SQLITE_CONSTRAINT_PRIMARYKEY);
    EXPECT_TRUE(e.errorMessage().contains(u"func:SqlDB::execDML\nSQLITE_CONSTRAINT_PRIMARYKEY[1555]\n"_s))
        << e.errorMessage().toStdString();
    EXPECT_TRUE(e.errorMessage().endsWith(u": UNIQUE constraint failed: t.k"_s)) << e.errorMessage().toStdString();
    // The refused insert must not have replaced the first row's text.
    EXPECT_EQ(db.execScalarStr(u"select s from t where k=1"_s), u"a"_s);
}

TEST_F(SqlWrapperTest, CheckDbMessageHasTheFixedLayout)
{
    SqlDB closed;
    // Nothing was opened, so the check at the start of the call throws. The message therefore
    // names checkDB and not execDML.
    const SqlException e = Thrown([&] { closed.execDML(u"select 1"_s); });
    const QStringList lines = e.errorMessage().split(u'\n');
    // Stops here if the message is too short, since the lines below are read by index.
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[0], u"file:.\\DB\\SqlWrapper"_s);
    // Only the prefix is compared, because the number moves with each edit of the wrapper's
    // source.
    EXPECT_TRUE(lines[1].startsWith(u"line:"_s));
    EXPECT_EQ(lines[2], u"func:SqlDB::checkDB"_s);
    EXPECT_EQ(lines[3], u"SQLWRAP_ERROR[1000]"_s);
    EXPECT_TRUE(lines[4].startsWith(u"GetLastError=("_s));
    EXPECT_EQ(lines.last(), u": Database not open"_s);
    EXPECT_EQ(e.errorCode(), SQLWRAP_ERROR);
}

TEST(SqlExceptionNames, CodesAreNamedAsSQLiteSpellsThem)
{
    // Extended codes must keep their own names and not be reduced to the primary one. 25 and 100
    // are the named neighbours of the gap in which 26, 27 and 99 give the fallback name.
    const struct {
        int code;
        const char* name;
    } cases[] = {
        {0, "SQLITE_OK"},
        {13, "SQLITE_FULL"},
        {25, "SQLITE_RANGE"},
        {26, "UNKNOWN_ERROR"},
        {27, "UNKNOWN_ERROR"},
        {99, "UNKNOWN_ERROR"},
        {100, "SQLITE_ROW"},
        {101, "SQLITE_DONE"},
        {1000, "SQLWRAP_ERROR"},
        {SQLITE_CONSTRAINT_UNIQUE, "SQLITE_CONSTRAINT_UNIQUE"},
        {SQLITE_IOERR_WRITE, "SQLITE_IOERR_WRITE"},
        {SQLITE_READONLY_DBMOVED, "SQLITE_READONLY_DBMOVED"},
        {SQLITE_BUSY_TIMEOUT, "SQLITE_BUSY_TIMEOUT"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqlException::errorCodeAsString(c.code), QString::fromLatin1(c.name)) << c.code;
}

// New files keep texts in UTF-16 as all ledgers so far; a file made in
// UTF-8 elsewhere keeps UTF-8, and a Korean text reads back whole from both.
TEST_F(SqlWrapperTest, NewFilesAreUtf16AndExistingFilesKeepTheirEncoding)
{
    db.execDML(u"insert into t (s) values (?)"_s, {u"가계부 ☕"_s});
    db.close();
    EXPECT_EQ(sorami::test::SqliteAnswer(path, u"pragma encoding"_s), u"UTF-16le"_s);

    const QString other = folder.file(u"utf8.db"_s);
    sorami::test::SqliteAnswer(other, u"create table t (s text); insert into t values ('가계부 ☕');"_s);
    SqlDB second;
    second.open(other);
    second.execDML(u"insert into t (s) values (?)"_s, {u"소라미"_s});
    // Ordering by rowid puts the row written outside the wrapper first and the wrapper's own row
    // second.
    SqlQuery q = second.execQuery(u"select s from t order by rowid"_s);
    EXPECT_EQ(q.getStringField(0), u"가계부 ☕"_s);
    q.nextRow();
    EXPECT_EQ(q.getStringField(0), u"소라미"_s);
    // The cursor is finished before its connection closes; SQLite's plain close refuses while a
    // statement is still alive.
    q.finalize();
    second.close();
    EXPECT_EQ(sorami::test::SqliteAnswer(other, u"pragma encoding"_s), u"UTF-8"_s);
    EXPECT_EQ(sorami::test::SqliteAnswer(other, u"select group_concat(s, '|') from t"_s), u"가계부 ☕|소라미"_s);
    db.open(path);
}

TEST_F(SqlWrapperTest, QueryWithoutRowsIsAtEofAndKnowsItsColumns)
{
    // Column count and names belong to the prepared statement, not to a row, so they can be read
    // even though t is empty.
    SqlQuery q = db.execQuery(u"select k, s, d from t"_s);
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.numFields(), 3);
    EXPECT_EQ(q.fieldName(1), u"s"_s);
}

TEST_F(SqlWrapperTest, NullColumnsGiveExactlyTheCallersNullValue)
{
    db.execDML(u"insert into t (k) values (1)"_s);
    SqlQuery q = db.execQuery(u"select s, d, k from t"_s);
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.getStringField(0, u"(none)"_s), u"(none)"_s);
    // Without a null value from the caller the result is a null QString. Comparing with an empty
    // string would not show this, as Qt treats the two as equal.
    EXPECT_TRUE(q.getStringField(0).isNull());
    EXPECT_TRUE(q.fieldValue(0).isNull());
    EXPECT_EQ(q.getFloatField(1, -2.5), -2.5);
    EXPECT_EQ(q.getIntField(u"s"_s, 7), 7);
    EXPECT_TRUE(q.fieldIsNull(u"d"_s));
    EXPECT_EQ(q.getIntField(2), 1);
}

TEST_F(SqlWrapperTest, BadFieldIndexOrNameThrows)
{
    SqlQuery q = db.execQuery(u"select k, s from t"_s);
    // Two columns make 0 and 1 valid, so 2 is the first index past the end. The table is empty as
    // well, yet the error is about the index.
    for (int bad : {2, -1}) {
        const SqlException e = Thrown([&] { q.fieldValue(bad); });
        EXPECT_EQ(e.errorCode(), SQLWRAP_ERROR);
        EXPECT_TRUE(e.errorMessage().endsWith(u": Invalid field index requested"_s));
        EXPECT_TRUE(e.errorMessage().contains(u"func:SqlQuery::fieldValue\n"_s));
    }
    // The message names the typed getter the caller used, not a shared helper behind it.
    const SqlException byType = Thrown([&] { q.getIntField(5); });
    EXPECT_TRUE(byType.errorMessage().contains(u"func:SqlQuery::getIntField\n"_s));
    // Field names are matched by case: K does not find k, although SQL itself would accept it.
    const SqlException byName = Thrown([&] { q.fieldIndex(u"K"_s); });
    EXPECT_TRUE(byName.errorMessage().endsWith(u": Invalid field name requested"_s));
}

TEST_F(SqlWrapperTest, BoundValuesRoundTripUnchanged)
{
    // Both kinds of quote, a semicolon and a comment mark: pasted into the SQL text, this would
    // end the literal early.
    const QString tricky = u"김's \"memo\"; drop table t; --"_s;
    // The length is given because the first byte is zero, where a plain C string would end.
    const QByteArray bytes("\x00\x01\xff'", 4);
    // Needs more than 32 bits; cut to 32 it would read back as 3.
    const qint64 big = (qint64(1) << 40) + 3;
    db.execDML(u"insert into t (k, s, d, b) values (?, ?, ?, ?)"_s, {big, tricky, 1234.5, SqlValue::blob(bytes)});
    EXPECT_EQ(db.lastRowId(), big);
    // Two values serve three columns, as ?2 is used twice. The date is stored as ISO text, which
    // is read back from s below.
    db.execDML(u"insert into t (k, s, d) values (?1, ?2, ?2)"_s, {2, QDate(2024, 3, 5)});
    db.execDML(u"insert into t (k, s) values (?, ?)"_s, {3, nullptr});
    db.execDML(u"insert into t (k, s) values (?, ?)"_s, {4, QString()}); // a null QString is still text
    // A NULL would make the whole concatenation NULL, so "text0" proves an empty text was stored.
    EXPECT_EQ(db.execScalarStr(u"select typeof(s) || length(s) from t where k=4"_s), u"text0"_s);

    SqlQuery q = db.execQuery(u"select k, s, d, b from t where k=?"_s, {big});
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.getInt64Field(0), big);
    EXPECT_EQ(q.getStringField(1), tricky);
    EXPECT_EQ(q.getFloatField(2), 1234.5);
    EXPECT_EQ(q.getBlobField(3), bytes);
    EXPECT_EQ(db.execScalarStr(u"select s from t where k=2"_s), u"2024-03-05"_s);
    EXPECT_TRUE(db.execQuery(u"select s from t where k=3"_s).fieldIsNull(0));
    SqlQuery like = db.execQuery(u"select count(*) from t where s like '%' || ?1 || '%'"_s, {u"drop table"_s});
    EXPECT_EQ(like.getIntField(0), 1);
    EXPECT_TRUE(db.tableExists(u"t"_s));
}

// A NULL field reads as exactly the null value asked for, 0 by default;
// every stored type reads as SQLite converts it.
TEST_F(SqlWrapperTest, TypedReadsOfNullAndOfEveryStoredType)
{
    SqlQuery q = db.execQuery(u"select NULL, 7, 2.5, '12abc', x'01'"_s);
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.getIntField(0), 0);
    EXPECT_EQ(q.getIntField(0, -1), -1);
    EXPECT_EQ(q.getInt64Field(0), 0);
    EXPECT_EQ(q.getInt64Field(0, -7), -7);
    EXPECT_EQ(q.getFloatField(0), 0.0);
    // 0.0 and -0.0 compare equal, so only the sign bit tells them apart.
    EXPECT_FALSE(std::signbit(q.getFloatField(0)));
    EXPECT_EQ(q.getFloatField(0, 1.5), 1.5);
    EXPECT_TRUE(std::signbit(q.getFloatField(0, -0.0)));
    EXPECT_TRUE(q.fieldIsNull(0)); // still NULL after the reads
    // SQLite's conversions: 2.5 is cut to 2, '12abc' gives its leading number 12, and the blob's
    // single byte is not a digit and gives 0.
    const struct {
        int column;
        int asInt;
        double asFloat;
    } cases[] = {{1, 7, 7.0}, {2, 2, 2.5}, {3, 12, 12.0}, {4, 0, 0.0}};
    for (const auto& c : cases) {
        // Two different null values must make no difference to a stored value. With -1 the blob's
        // 0 is shown to come from the conversion and not from the null default.
        for (const double nullValue : {0.0, -1.0}) {
            EXPECT_EQ(q.getIntField(c.column, int(nullValue)), c.asInt) << c.column;
            EXPECT_EQ(q.getInt64Field(c.column, qint64(nullValue)), c.asInt) << c.column;
            EXPECT_EQ(q.getFloatField(c.column, nullValue), c.asFloat) << c.column;
        }
    }
}

TEST_F(SqlWrapperTest, WrongNumberOfBoundValuesIsRefused)
{
    // SQLite reads an unbound parameter as NULL, so without the count check the row (1, NULL)
    // would go in silently.
    const SqlException e = Thrown([&] { db.execDML(u"insert into t (k, s) values (?, ?)"_s, {1}); });
    EXPECT_EQ(e.errorCode(), SQLWRAP_ERROR);
    EXPECT_EQ(db.execScalar(u"select count(*) from t"_s), 0);
}

TEST_F(SqlWrapperTest, SecondStatementInOneTextIsRefusedAndNothingRuns)
{
    // SQLite compiles just the first statement of a text and hands back the rest. Unless that rest
    // is examined first, the insert would run and the drop would be ignored.
    const SqlException e = Thrown([&] { db.execDML(u"insert into t (k) values (1); drop table t"_s); });
    EXPECT_EQ(e.errorCode(), SQLWRAP_ERROR);
    EXPECT_TRUE(db.tableExists(u"t"_s));
    EXPECT_EQ(db.execScalar(u"select count(*) from t"_s), 0);
    Thrown([&] { db.execQuery(u"select 1; select 2"_s); });
    // Blanks, semicolons and comments after the statement are fine.
    db.execDML(u"insert into t (k) values (1);  ; -- done\n /* really */ "_s);
    EXPECT_EQ(db.execScalar(u"select count(*) from t"_s), 1);
    // A text with only a comment compiles to no statement and no SQLite error, so the code
    // expected is the wrapper's own.
    EXPECT_EQ(Thrown([&] { db.execDML(u"  -- nothing"_s); }).errorCode(), SQLWRAP_ERROR);
}

TEST_F(SqlWrapperTest, FailingNextRowDropsTheStatement)
{
    db.execDML(u"insert into t (k) values (1)"_s);
    // The smallest 64-bit integer has no positive counterpart, so abs() fails on it. Descending
    // order puts key 1 first: the query opens well and the second step fails.
    db.execDML(u"insert into t (k) values (-9223372036854775808)"_s);
    {
        SqlQuery q = db.execQuery(u"select abs(k) from t order by k desc"_s);
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(q.getIntField(0), 1);
        const SqlException e = Thrown([&] { q.nextRow(); });
        EXPECT_TRUE(e.errorMessage().contains(u"func:SqlQuery::nextRow\n"_s));
        // After the failed step even eof() throws, so a loop on eof() cannot mistake the error for
        // the end of the rows.
        const SqlException after = Thrown([&] { q.eof(); });
        EXPECT_TRUE(after.errorMessage().endsWith(u": Null Virtual Machine pointer"_s));
    } // destroying it does nothing
    db.close();
    db.close(); // closing a closed connection does nothing
}

TEST_F(SqlWrapperTest, MovingACursorLeavesTheSourceWithoutStatement)
{
    db.execDML(u"insert into t (k) values (1)"_s);
    SqlQuery a = db.execQuery(u"select k from t"_s);
    SqlQuery b;
    // Covers assignment into an empty cursor; the constructor form follows below with c.
    b = std::move(a);
    EXPECT_EQ(b.getIntField(0), 1);
    EXPECT_TRUE(Thrown([&] { a.numFields(); }).errorMessage().endsWith(u": Null Virtual Machine pointer"_s));
    SqlQuery c(std::move(b));
    EXPECT_FALSE(c.eof());
    // Checked at compile time: a copy would give one SQLite handle two owners.
    static_assert(!std::is_copy_constructible_v<SqlDB> && !std::is_copy_assignable_v<SqlDB>);
    static_assert(!std::is_copy_constructible_v<SqlQuery> && std::is_move_assignable_v<SqlQuery>);
}

TEST_F(SqlWrapperTest, StatementBindsAndRuns)
{
    SqlStatement st = db.compileStatement(u"insert into t (k, s, d, b) values (?, ?, ?, ?)"_s);
    // The same statement is bound and run three times with no reset in between, so execDML() has
    // to leave it ready for new values. Parameters count from 1.
    for (int i = 1; i <= 3; ++i) {
        st.bind(1, i);
        st.bind(2, QString::number(i));
        st.bind(3, i * 0.5);
        st.bindNull(4);
        EXPECT_EQ(st.execDML(), 1);
    }
    const SqlException e = Thrown([&] { st.bind(9, 1); });
    // The statement has four parameters. The code is SQLite's own for a bad index, not
    // SQLWRAP_ERROR.
    EXPECT_EQ(e.errorCode(), SQLITE_RANGE);
    EXPECT_TRUE(e.errorMessage().endsWith(u": Error binding int param"_s));
    st.finalize();
    EXPECT_TRUE(Thrown([&] { st.execDML(); }).errorMessage().endsWith(u"Null Virtual Machine pointer"_s));
    EXPECT_EQ(db.execScalar(u"select sum(k) from t"_s), 6);
}

TEST_F(SqlWrapperTest, TransactionGuardsNestAndRollBackTheirOwnPart)
{
    {
        SqlTransaction outer(db);
        db.execDML(u"insert into t (k) values (1)"_s);
        {
            SqlTransaction inner(db);
            db.execDML(u"insert into t (k) values (2)"_s);
        } // inner rolled back
        {
            SqlTransaction inner(db);
            db.execDML(u"insert into t (k) values (3)"_s);
            inner.commit();
        }
        // The inner commit only hands its row to the outer guard; the transaction stays open until
        // that one ends.
        EXPECT_TRUE(db.inTransaction());
        outer.commit();
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.execScalar(u"select group_concat(k) from t"_s), 1); // "1,3" parses as 1
    EXPECT_EQ(db.execScalarStr(u"select group_concat(k) from t order by k"_s), u"1,3"_s);

    try {
        SqlTransaction outer(db);
        db.execDML(u"insert into t (k) values (4)"_s);
        SqlTransaction inner(db);
        // The exception destroys inner first and then outer, neither committed, so row 4 is lost
        // as well, though its own insert had succeeded.
        db.execDML(u"insert into t (k) values (1)"_s); // duplicate key: throws
        inner.commit();
        outer.commit();
        FAIL();
    } catch (const SqlException&) {
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.execScalarStr(u"select group_concat(k) from t order by k"_s), u"1,3"_s);

    int ended = 0;
    // The handler runs when the whole transaction ends, not for a nested commit. Guard a is not
    // committed here, so the single call comes from a rollback.
    db.setTransactionEndHandler([&] { ++ended; });
    {
        SqlTransaction a(db);
        SqlTransaction b(db);
        b.commit();
        EXPECT_EQ(ended, 0);
    }
    EXPECT_EQ(ended, 1);
}

TEST_F(SqlWrapperTest, CommittedDataIsSeenByAnotherConnection)
{
    {
        SqlTransaction tx(db);
        db.execDML(u"insert into t (k, s) values (?, ?)"_s, {7, u"seven"_s});
        tx.commit();
    }
    EXPECT_EQ(dbtest::Sqlite3(path, {u"select s from t where k=7"_s}).trimmed(), u"seven"_s);
}

// A full disk, for real: in a child process every write beyond the ledger's
// present size fails (RLIMIT_FSIZE), as on a disk with no room left.
TEST_F(SqlWrapperTest, FullDiskFailsTheStatementAndKeepsTheFile)
{
    db.execDML(u"insert into t (k, s) values (1, 'kept')"_s);
    // Closed so that the bytes read next are the complete file. Their count is also the size limit
    // for the child.
    db.close();
    const QByteArray before = dbtest::ReadBytes(path);
    const QString out = sorami::test::RunInChild(
        [&] {
            SqlDB child;
            child.open(path);
            // Stored as UTF-16 this is 10000 bytes a row, and 198 rows are tried, so the file has
            // to grow beyond its limit.
            const QString big(5000, u'x');
            const SqlException e = Thrown([&] {
                SqlTransaction tx(child);
                for (int i = 2; i < 200; ++i)
                    child.execDML(u"insert into t (k, s) values (?, ?)"_s, {i, big});
                tx.commit();
            });
            // Thrown has returned, so the guard inside the lambda is already destroyed. The state
            // reported is the one after the rollback, along with the rows that are left.
            return u"%1 %2 %3 %4"_s.arg(SqlException::errorCodeAsString(e.errorCode()))
                .arg(e.lastError())
                .arg(child.inTransaction() ? "open" : "ended")
                .arg(child.execScalarStr(u"select group_concat(s) from t"_s));
        },
        before.size());
    // SQLite names a short write SQLITE_FULL and a refused one (EFBIG, as
    // here) SQLITE_IOERR_WRITE.
    EXPECT_TRUE(out == u"SQLITE_IOERR_WRITE %1 ended kept"_s.arg(EFBIG) || out.startsWith(u"SQLITE_FULL "_s))
        << out.toStdString();
    EXPECT_EQ(dbtest::ReadBytes(path), before);
    // A journal left behind would mean that the rollback had not been completed.
    EXPECT_FALSE(QFile::exists(path + u"-journal"_s));
    db.open(path);
    EXPECT_EQ(db.execScalarStr(u"select group_concat(s) from t"_s), u"kept"_s);
}

TEST(SqlDBFiles, NewFileIsPrivateToItsOwner)
{
    sorami::test::TempFolder folder;
    SqlDB db;
    db.open(folder.file(u"n.db"_s));
    db.execDML(u"create table a (x)"_s);
    db.close();
    // Qt reports the owner's rights and the current user's separately, so both pairs appear. Exact
    // equality rules out rights for group and others.
    EXPECT_EQ(QFileInfo(folder.file(u"n.db"_s)).permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

TEST(SqlDBFiles, OpenInMissingFolderThrowsAndCreatesNothing)
{
    sorami::test::TempFolder folder;
    SqlDB db;
    // SQLite creates a missing file but not a missing folder.
    const QString path = folder.file(u"gone/x.db"_s);
    const SqlException e = Thrown([&] { db.open(path); });
    // The low byte holds the primary code, so a more detailed variant passes too: 526 & 0xff is
    // 14, SQLITE_CANTOPEN.
    EXPECT_EQ(e.errorCode() & 0xff, SQLITE_CANTOPEN);
    EXPECT_TRUE(e.errorMessage().contains(u"func:SqlDB::open\n"_s));
    EXPECT_FALSE(db.isOpen());
    EXPECT_FALSE(QFile::exists(path));
}

TEST(SqlDBFiles, NonSQLiteAndTruncatedFilesFailCleanlyAndStayUnchanged)
{
    sorami::test::TempFolder folder;
    const QString text = folder.file(u"text.db"_s);
    dbtest::WriteBytes(text, QByteArray("This is not a ledger, just some words.\n").repeated(200));

    const QString cut = folder.file(u"cut.db"_s);
    {
        SqlDB db;
        db.open(cut);
        db.execDML(u"create table a (x, y)"_s);
        for (int i = 0; i < 300; ++i)
            db.execDML(u"insert into a values (?, ?)"_s, {i, QString(300, u'y')});
        db.close();
    }
    QByteArray whole = dbtest::ReadBytes(cut);
    // The first third keeps the file header and drops later pages, so the file still looks like a
    // database until those are needed.
    dbtest::WriteBytes(cut, whole.left(whole.size() / 3));

    for (const QString& path : {text, cut}) {
        const QByteArray before = dbtest::ReadBytes(path);
        SqlDB db;
        // Opening has to succeed even for these files: SQLite reads the content only when a
        // statement needs it, so the error belongs to the lambda below.
        db.open(path);
        const SqlException e = Thrown([&] {
            SqlQuery q = db.execQuery(u"select count(*) from a"_s);
            while (!q.eof())
                q.nextRow();
            // Reached only if the count came through; one of the two has to fail.
            db.execDML(u"insert into a values (1, 2)"_s);
        });
        EXPECT_NE(e.errorCode(), 0);
        db.close();
        EXPECT_EQ(dbtest::ReadBytes(path), before) << path.toStdString();
    }
}

TEST(SqlDBFiles, ReadOnlyFileRefusesWritesAndStaysUnchanged)
{
    sorami::test::TempFolder folder;
    const QString path = folder.file(u"ro.db"_s);
    {
        SqlDB db;
        db.open(path);
        db.execDML(u"create table a (x)"_s);
        db.execDML(u"insert into a values (1)"_s);
    }
    // The block above has destroyed its connection, so these are the final bytes of the file.
    const QByteArray before = dbtest::ReadBytes(path);
    if (!dbtest::MakeReadOnly(path))
        GTEST_SKIP() << "cannot make a file read-only here";
    {
        SqlDB db;
        db.open(path);
        // Reading must still work; only the insert is refused.
        EXPECT_EQ(db.execScalar(u"select x from a"_s), 1);
        const SqlException e = Thrown([&] { db.execDML(u"insert into a values (2)"_s); });
        EXPECT_EQ(e.errorCode() & 0xff, SQLITE_READONLY);
    }
    dbtest::MakeWritable(path);
    EXPECT_EQ(dbtest::ReadBytes(path), before);
    EXPECT_EQ(dbtest::IntegrityCheck(path), u"ok"_s);
}

} // namespace
