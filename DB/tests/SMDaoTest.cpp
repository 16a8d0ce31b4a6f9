/*
 * Checks the database access functions against a real SQLite ledger and a scripted message box.
 * SetUp creates a new ledger in a temporary folder; a test then runs statements through ExecDML,
 * ExecQuery or the Query helpers and compares return values, out-parameters and recorded boxes.
 * Rows are read back by file path through dbtest::Sqlite3, so a write counts once it has reached
 * the file. GetDB() is the one shared connection, so a test that needs the ledger elsewhere closes
 * it first.
 */
#include "DB/SMDao.h"
#include "DbTestUtil.h"
#include "core/SafeSave.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/ScriptedMessageBox.h"
#include "testsupport/SmallDisk.h"
#include "testsupport/TestEnv.h"

#include <QFile>

#include <climits>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

using namespace Qt::StringLiterals;

namespace {

const QString kHash = u"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"_s;

class BoxWatch : public sorami::test::ScriptedMessageBox {
public:
    int Show(const QString& text, const QString& caption, unsigned type) override
    {
        if (GetDB()->Connection().inTransaction())
            ++shownInTransaction;
        return ScriptedMessageBox::Show(text, caption, type);
    }
    // Must stay 0: a box inside a transaction would keep it open until the user answers.
    int shownInTransaction = 0;
};

class SMDaoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = folder.file(u"u.db"_s);
        dbtest::CreateFreshLedger(path);
    }
    void TearDown() override
    {
        dbtest::CloseLedger();
        EXPECT_EQ(boxes.shownInTransaction, 0);
        if (QFile::exists(path)) {
            EXPECT_EQ(dbtest::IntegrityCheck(path), u"ok"_s);
        }
    }
    QString Scalar(const QString& sql) { return dbtest::Sqlite3(path, {sql}).trimmed(); }

    BoxWatch boxes;
    sorami::test::TempFolder folder;
    QString path;
};

TEST_F(SMDaoTest, FailedWriteShowsTheDeveloperBoxAndChangesNothing)
{
    const QString sql = u"insert into t_memo (pkey, title) values (1, 'x')"_s;
    ASSERT_TRUE(ExecDML(sql));
    EXPECT_FALSE(ExecDML(sql));
    ASSERT_EQ(boxes.count(), 1);
    const auto& box = boxes.shown().first();
    EXPECT_EQ(box.caption, u"개발팀 확인"_s);
    EXPECT_EQ(box.type, 0x1010u);
    EXPECT_TRUE(box.text.startsWith(u"File:.\\DB\\SMDao\nLine:"_s)) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(u"\nFunc:SMDao::DbExecute<"_s));
    EXPECT_TRUE(box.text.contains(u">\nExpr:!\"SQLException !\"\n\n\n\n"_s + sql + u"\n\nfile:.\\DB\\SqlWrapper\n"_s));
    EXPECT_TRUE(box.text.endsWith(u": UNIQUE constraint failed: t_memo.pkey"_s)) << box.text.toStdString();
    // 1555 is SQLite's extended code; the plain constraint code, 19, would not tell a duplicate
    // primary key from another broken constraint.
    EXPECT_TRUE(GetDB()->GetLastError().contains(u"SQLITE_CONSTRAINT_PRIMARYKEY[1555]"_s));
    EXPECT_EQ(Scalar(u"select count(*) from t_memo"_s), u"1"_s);
}

TEST_F(SMDaoTest, VanishedFileIsNamedAtTheEndOfTheDetail)
{
    QFile::remove(path);
    EXPECT_FALSE(ExecDML(u"insert into t_nothing values (1)"_s));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().endsWith(
        u"\n\n"_s + path + u"\n파일이 존재하지 않습니다.\nUSB모드로 사용하는 경우 USB를 제거하지 마세요~"_s))
        << boxes.lastText().toStdString();
    path.clear();
}

TEST_F(SMDaoTest, PasswordHashesAndMobileKeysNeverReachABox)
{
    EXPECT_FALSE(ExecDML(u"insert into t_version values(%1, '%2')"_s.arg(4).arg(kHash)));
    EXPECT_FALSE(ExecDML(u"update t_users set googlekey='MOBILE-KEY-77' where nosuch=1"_s));
    QString out;
    EXPECT_FALSE(QueryScalarText(u"select count(*) from t_version where pkey=4 and nam='%1'"_s.arg(kHash), out, true));
    ASSERT_EQ(boxes.count(), 3);
    for (const auto& b : boxes.shown()) {
        EXPECT_FALSE(b.text.contains(kHash)) << b.text.toStdString();
        EXPECT_FALSE(b.text.contains(u"MOBILE-KEY"_s)) << b.text.toStdString();
        // Shows that the statement is still quoted in the box with only its literal replaced;
        // leaving the statement out would pass the two checks above.
        EXPECT_TRUE(b.text.contains(u"'***'"_s));
    }
}

TEST(BlankSecretsTest, BlanksOnlyWhatCanBeASecret)
{
    // What is blanked depends on place and content: the name of row 4 in t_version and a googlekey
    // go whatever they hold, while 32 hex digits in mixed case go even from t_memo. The version
    // text '6' of row 1 stays. In 'k''ey' the doubled quote belongs to the literal; a scan that
    // stopped at it would leave the rest of the key readable.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"update t_version set name='abc' where pkey=4", "update t_version set name='***' where pkey=4"},
        {"insert into t_version  values(1, '6')", "insert into t_version  values(1, '6')"},
        {"update t_users set googlekey='k''ey', lastindex=3 where pkey=1",
         "update t_users set googlekey='***', lastindex=3 where pkey=1"},
        {"select * from t_memo where title='it''s'", "select * from t_memo where title='it''s'"},
        {"select * from t_memo where title='0123456789ABCDEF0123456789abcdef'", "select * from t_memo where title='***'"},
        {"no quotes at all", "no quotes at all"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BlankSecrets(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
}

TEST_F(SMDaoTest, BoxesWaitUntilTheOutermostTransactionHasEnded)
{
    {
        DbTransaction outer;
        ASSERT_TRUE(ExecDML(u"insert into t_memo (pkey) values (?)"_s, {1}));
        {
            // The insert repeats key 1 and fails inside inner. The box count is still 0 after
            // inner has ended, so it is the end of outer that lets the box out. Neither
            // transaction is committed, which is why the first, successful insert is gone as well.
            DbTransaction inner;
            EXPECT_FALSE(ExecDML(u"insert into t_memo (pkey) values (?)"_s, {1}));
        }
        EXPECT_EQ(boxes.count(), 0);
    } // outer rolls back, then the box comes
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(Scalar(u"select count(*) from t_memo"_s), u"0"_s);
}

TEST_F(SMDaoTest, InsertWhoseKeyDoesNotFitAnIntIsTakenBack)
{
    // The next key SQLite picks is the largest plus one, 2147483648, which an int cannot hold.
    // ExecDML must then undo the insert, turn key from 7 to 0 and name the number in the box.
    ASSERT_TRUE(ExecDML(u"insert into t_memo (pkey, title) values (?, ?)"_s, {INT_MAX, u"last"_s}));
    int key = 7;
    EXPECT_FALSE(ExecDML(u"insert into t_memo (title) values (?)"_s, {u"too far"_s}, key));
    EXPECT_EQ(key, 0);
    EXPECT_EQ(Scalar(u"select count(*) from t_memo"_s), u"1"_s);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().contains(u"2147483648"_s));

    // The same key is handed out again, which shows that the refused row really went away; had it
    // stayed, wide would be INT_MAX + 2.
    qint64 wide = 0;
    EXPECT_TRUE(ExecDML(u"insert into t_memo (title) values (?)"_s, {u"fits 64"_s}, wide));
    EXPECT_EQ(wide, qint64(INT_MAX) + 1);

    int small = 0;
    EXPECT_TRUE(ExecDML(u"insert into t_users (pkey, name) values (5, 'a')"_s, {}, small));
    EXPECT_EQ(small, 5);
}

TEST_F(SMDaoTest, QuietLookups)
{
    ASSERT_TRUE(ExecDML(u"insert into t_memo values (?, ?, ?, ?)"_s, {3, u"2024-01-02"_s, nullptr, u"m"_s}));
    // Four columns are selected but three asked for, so the fourth string must keep its text. The
    // NULL title arrives as an empty string.
    QString row[4] = {u"a"_s, u"b"_s, u"c"_s, u"untouched"_s};
    EXPECT_TRUE(QueryFirstRow(u"select pkey, tdate, title, tmemo from t_memo"_s, row, 3));
    EXPECT_EQ(row[0], u"3"_s);
    EXPECT_EQ(row[1], u"2024-01-02"_s);
    EXPECT_EQ(row[2], u""_s);
    EXPECT_EQ(row[3], u"untouched"_s);

    QString none[1] = {u"keep"_s};
    EXPECT_FALSE(QueryFirstRow(u"select title from t_memo where pkey=?"_s, {99}, none, 1));
    EXPECT_FALSE(QueryFirstRow(u"select nosuch from t_memo"_s, none, 1));
    EXPECT_EQ(none[0], u"keep"_s);

    QString text = u"keep"_s;
    EXPECT_TRUE(QueryScalarText(u"select title from t_memo"_s, text, true));
    EXPECT_EQ(text, u""_s);
    // No row found is not an error and shows nothing, even with the flag true. A failing query
    // shows a box only when the flag is true. In both cases text keeps its value.
    text = u"keep"_s;
    EXPECT_FALSE(QueryScalarText(u"select title from t_memo where pkey=?"_s, {4}, text, true));
    EXPECT_FALSE(QueryScalarText(u"select nosuch from t_memo"_s, text, false));
    EXPECT_EQ(text, u"keep"_s);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(QueryScalarText(u"select nosuch from t_memo"_s, text, true));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), u"Select Error: select nosuch from t_memo"_s);
    EXPECT_EQ(boxes.shown().last().caption, u"소라미2"_s);
}

TEST_F(SMDaoTest, QueryErrorPathShowsTheInformationBox)
{
    const QString sql = u"select nosuch from t_account"_s;
    try {
        // ExecQuery throws and shows nothing itself; the catcher passes the exception to
        // ReportDbQueryError, whose box has another type and caption than that of a failed write.
        SqlQuery q = ExecQuery(sql);
        FAIL();
    } catch (const SqlException& e) {
        ReportDbQueryError(u".\\DB\\AccountDao"_s, __LINE__, sql, e);
    }
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.shown().last().type, 0x40u);
    EXPECT_EQ(boxes.shown().last().caption, u"소라미2"_s);
    EXPECT_TRUE(boxes.lastText().startsWith(u"DB처리중 에러발생!\n\n"_s + sql + u"\n\nfile:"_s));
    EXPECT_TRUE(boxes.lastText().endsWith(u": no such column: nosuch"_s));
}

TEST_F(SMDaoTest, FailedCloseIsReportedNotShownAndKeepsTheFileOpen)
{
    {
        // A live query keeps its statement open, and SQLite refuses to close a connection with
        // open statements. Once the scope has ended the query, the second Close succeeds.
        SqlQuery open = ExecQuery(u"select * from t_version"_s);
        GetDB()->Close();
        EXPECT_TRUE(GetDB()->IsOpen());
    }
    GetDB()->Close();
    EXPECT_FALSE(GetDB()->IsOpen());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(SMDaoTest, WritesWithoutAnOpenFileFailCleanly)
{
    dbtest::CloseLedger();
    EXPECT_FALSE(ExecDML(u"insert into t_memo (pkey) values (1)"_s));
    int key = 3;
    EXPECT_FALSE(ExecDML(u"insert into t_memo (pkey) values (1)"_s, {}, key));
    EXPECT_EQ(key, 0);
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_TRUE(boxes.lastText().endsWith(u": Database not open"_s));
    EXPECT_THROW(DbTransaction(), SqlException);
}

// A ledger write on a full disk (for real: in a child process no file may
// grow beyond the ledger's present size) fails, keeps the file whole and
// tells the user plainly, without the developers' box.
TEST_F(SMDaoTest, FullDiskWriteFailsAndLeavesTheFileWhole)
{
    dbtest::CloseLedger();
    const QByteArray before = dbtest::ReadBytes(path);
    // The child has its own memory, so its boxes and flags are out of reach here and come back as
    // text.
    const QString out = sorami::test::RunInChild(
        [&] {
            dbtest::OpenLedger(path);
            bool failed = false;
            for (int i = 0; i < 100 && !failed; ++i)
                failed = !ExecDML(u"insert into t_memo (title) values (?)"_s, {QString(3000, u'z')});
            int key = 0;
            const bool keyed = ExecDML(u"insert into t_memo (title) values (?)"_s, {QString(3000, u'z')}, key);
            dbtest::CloseLedger();
            QStringList seen;
            for (const auto& b : boxes.shown())
                seen << b.caption + u':' + b.text;
            // The flags have opposite senses: failed is true on failure, keyed on success. Two
            // failed writes therefore read "failed failed".
            return u"%1 %2|%3"_s.arg(failed ? "failed" : "written", keyed ? "written" : "failed", seen.join(u'|'));
        },
        before.size());
    const QString plain = u"소라미2:"_s + sorami::DiskFullMessage();
    EXPECT_EQ(out, u"failed failed|"_s + plain + u'|' + plain);
    // Equal bytes also mean that no insert of the loop got through before the limit struck.
    EXPECT_EQ(dbtest::ReadBytes(path), before);
    dbtest::OpenLedger(path);
}

// The same on a disk that is really full (a small tmpfs): SQLite names it
// SQLITE_FULL.
TEST_F(SMDaoTest, FullTmpfsWriteShowsThePlainMessage)
{
    sorami::test::SmallDisk disk(256);
    if (!disk.available())
        GTEST_SKIP() << disk.why().toStdString();
    dbtest::CloseLedger();
    const QString small = disk.file(u"u.db"_s);
    ASSERT_TRUE(QFile::copy(path, small));
    dbtest::OpenLedger(small);
    bool failed = false;
    for (int i = 0; i < 200 && !failed; ++i)
        failed = !ExecDML(u"insert into t_memo (title) values (?)"_s, {QString(3000, u'z')});
    EXPECT_TRUE(failed);
    EXPECT_EQ(GetDB()->GetLastError().contains(u"SQLITE_FULL"_s), true) << GetDB()->GetLastError().toStdString();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), sorami::DiskFullMessage());
    EXPECT_EQ(boxes.shown().last().caption, u"소라미2"_s);
    // disk ends with the test body, before TearDown, so its ledger is closed here. TearDown looks
    // at path alone, hence the separate integrity check.
    dbtest::CloseLedger();
    EXPECT_EQ(dbtest::IntegrityCheck(small), u"ok"_s);
    dbtest::OpenLedger(path);
}

} // namespace

namespace {

// A single braced value is a parameter list, never an out-parameter.
TEST_F(SMDaoTest, BracedSingleValueIsBound)
{
    // {key} could also initialise an int reference. If that picked the overload that returns a
    // key, ?1 would stay unbound, the row would not get pkey 7 and key would be overwritten.
    int key = 7;
    ASSERT_TRUE(ExecDML(u"insert into t_users (pkey, name) values (?1, 'x')"_s, {key}));
    EXPECT_EQ(Scalar(u"select count(*) from t_users where pkey=7"_s), u"1"_s);
    qint64 wide = 8;
    ASSERT_TRUE(ExecDML(u"delete from t_users where pkey<>?1"_s, {wide}));
    EXPECT_EQ(key, 7);
}

} // namespace
