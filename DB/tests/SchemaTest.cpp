/*
 * Checks how a new ledger gets its tables and how older ones are upgraded. SetUp creates a new
 * ledger and keeps its schema statements as the yardstick. Most tests then build an old ledger
 * from an SQL fixture, may change it through dbtest::Sqlite3, and run OpenLedger, UpgradeDb and
 * CloseLedger before they compare schema, rows or raw bytes. A full upgrade has to end at version
 * text 6 with the schema of a new ledger; a refused one has to leave the bytes alone. The shared
 * GetDB() connection is closed before bytes are read, so that nothing is pending.
 */
#include "DB/SMDao.h"
#include "DB/Schema.h"
#include "DbTestUtil.h"
#include "core/SafeSave.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/ScriptedMessageBox.h"
#include "testsupport/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

using namespace Qt::StringLiterals;

namespace {

// Records boxes, and whether a transaction was open when each was shown.
class RecordingBox : public sorami::test::ScriptedMessageBox {
public:
    int Show(const QString& text, const QString& caption, unsigned type) override
    {
        if (GetDB()->Connection().inTransaction())
            ++shownInTransaction;
        return ScriptedMessageBox::Show(text, caption, type);
    }
    int shownInTransaction = 0;
};

QString Scalar(const QString& file, const QString& sql) { return dbtest::Sqlite3(file, {sql}).trimmed(); }

class SchemaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fresh = folder.file(u"fresh.db"_s);
        dbtest::CreateFreshLedger(fresh);
        dbtest::CloseLedger();
        freshSchema = dbtest::SchemaStatements(fresh);
    }
    void TearDown() override
    {
        dbtest::CloseLedger();
        EXPECT_EQ(boxes.shownInTransaction, 0);
        // Goes through whatever ledgers a test left in the folder, those of refused upgrades
        // included, so a fixture may be altered but must stay a sound SQLite file.
        for (const QString& f : QDir(folder.path()).entryList({u"*.db"_s}, QDir::Files))
            EXPECT_EQ(dbtest::IntegrityCheck(folder.file(f)), u"ok"_s) << f.toStdString();
    }
    QString Fixture(int version, const QString& name = QString())
    {
        const QString path = folder.file(name.isEmpty() ? u"v%1.db"_s.arg(version) : name);
        // EXPECT rather than ASSERT, because googletest's fatal checks return without a value and
        // cannot stand in a function that returns one. The caller therefore goes on even if the
        // fixture could not be built.
        EXPECT_TRUE(dbtest::MakeDbFromFixture(path, u"ledger_v%1.sql"_s.arg(version)));
        return path;
    }

    RecordingBox boxes;
    sorami::test::TempFolder folder;
    QString fresh;
    QStringList freshSchema;
};

TEST_F(SchemaTest, NewFileHasEveryTableTheViewAndTheDateIndexVerbatim)
{
    EXPECT_EQ(Scalar(fresh, u"select count(*) from sqlite_master where type='table'"_s), u"12"_s);
    EXPECT_EQ(Scalar(fresh, u"select group_concat(name) from sqlite_master where type='view'"_s), u"itemview"_s);
    EXPECT_EQ(Scalar(fresh, u"select group_concat(name) from sqlite_master where type='index'"_s),
              u"tranfer_date_idx"_s);
    EXPECT_EQ(Scalar(fresh, u"select pkey || '=' || name from t_version order by pkey"_s),
              u"1=6\n4=0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"_s);

    // SQLite keeps each statement's own text, blanks and tabs included; only
    // the leading "create <kind>" and the blanks around it are normalised.
    dbtest::OpenLedger(fresh);
    // For a new file the rowid follows the order of creation, so stored[i] and expected[i] are the
    // same object. The 14 are the 12 tables, one view and one index counted above.
    SqlQuery q = ExecQuery(u"select sql from sqlite_master order by rowid"_s);
    QStringList stored;
    while (!q.eof()) {
        stored << q.getStringField(0);
        q.nextRow();
    }
    ASSERT_EQ(stored.size(), 14);
    const QStringList& expected = LedgerSchemaStatements();
    static const QRegularExpression lead(u"^create\\s+(table|view|index)\\s+"_s,
                                         QRegularExpression::CaseInsensitiveOption);
    // Turns "create  table t_x (a) " into "TABLE t_x (a)": the kind in capitals, then the text
    // after the match. trimmed() also drops blanks at the end, which is why the trailing blank of
    // statement 12 is checked on the expected text below.
    const auto norm = [](QString s) {
        const auto m = lead.match(s);
        return (m.captured(1).toUpper() + u' ' + s.mid(m.capturedEnd())).trimmed();
    };
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(norm(stored[i]), norm(expected[i]))
            << stored[i].toStdString() << "\n" << expected[i].toStdString();
    EXPECT_TRUE(expected[4].contains(u"t_to\t\tinteger"_s));
    EXPECT_TRUE(expected[12].endsWith(u"high_t.it_key "_s));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(SchemaTest, OlderFilesUpgradeToTheFreshSchemaKeepingTheirData)
{
    // A version 3 file gets orders equal to the keys, such as 5:5, with -1 in a_check and 1 in
    // a_visible. The later fixtures end with orders that differ from the keys, such as 1:30, and
    // version 5 with an a_visible of 0; a copy that filled in the version 3 values instead would
    // be noticed.
    const struct {
        int version;
        const char* orders; // a_key:a_order after the upgrade
        const char* checks;
        const char* visible;
    } cases[] = {
        {3, "1:1,3:3,5:5", "-1,-1,-1", "1,1,1"},
        {4, "1:30,3:20,5:10", "-1,5,1", "1,1,1"},
        {5, "1:30,5:10", "-1,1", "1,0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const QString path = Fixture(c.version);
        const QString transfersBefore = Scalar(path, u"select * from t_transfer order by t_key"_s);
        // The columns are named because the upgrade can add others to t_account, so select * would
        // differ before and after. t_transfer keeps its columns and can be compared whole.
        const QString accountsBefore =
            Scalar(path, u"select a_key, a_kind, a_name, a_number, a_money, a_valuemoney, a_rate, a_month, a_outday, "
                         "a_money_month, a_money_plus, a_transday, a_memo from t_account order by a_key"_s);

        dbtest::OpenLedger(path);
        EXPECT_TRUE(GetDB()->UpgradeDb());
        dbtest::CloseLedger();

        EXPECT_EQ(dbtest::SchemaStatements(path), freshSchema);
        EXPECT_EQ(Scalar(path, u"select name from t_version where pkey=1"_s), u"6"_s);
        EXPECT_EQ(Scalar(path, u"select group_concat(a_key || ':' || a_order) from (select * from t_account order by a_key)"_s),
                  QString::fromUtf8(c.orders));
        EXPECT_EQ(Scalar(path, u"select group_concat(a_check) from (select * from t_account order by a_key)"_s),
                  QString::fromUtf8(c.checks));
        EXPECT_EQ(Scalar(path, u"select group_concat(a_visible) from (select * from t_account order by a_key)"_s),
                  QString::fromUtf8(c.visible));
        EXPECT_EQ(Scalar(path, u"select a_key, a_kind, a_name, a_number, a_money, a_valuemoney, a_rate, a_month, "
                               "a_outday, a_money_month, a_money_plus, a_transday, a_memo from t_account order by a_key"_s),
                  accountsBefore);
        EXPECT_EQ(Scalar(path, u"select * from t_transfer order by t_key"_s), transfersBefore);
        // A step renames the old table to t_account_old before it copies; no such leftover may
        // stay.
        EXPECT_EQ(Scalar(path, u"select count(*) from sqlite_master where name like '%_old'"_s), u"0"_s);
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(SchemaTest, UpgradeOfAnUpgradedOrFreshFileChangesNothing)
{
    const QString path = Fixture(5);
    dbtest::OpenLedger(path);
    ASSERT_TRUE(GetDB()->UpgradeDb());
    dbtest::CloseLedger();
    for (const QString& f : {path, fresh}) {
        // SQLite raises a change counter in the file header with a committed write, so even
        // rewriting the same version text would show up as a difference.
        const QByteArray before = dbtest::ReadBytes(f);
        dbtest::OpenLedger(f);
        EXPECT_TRUE(GetDB()->UpgradeDb());
        dbtest::CloseLedger();
        EXPECT_EQ(dbtest::ReadBytes(f), before);
    }
}

TEST_F(SchemaTest, VersionFiveFileThatAlreadyHasTheIndexStillUpgrades)
{
    const QString path = Fixture(5);
    // The step from 5 to 6 adds this index, so its name is already taken here. That must not fail
    // the upgrade, and the schema must come out as in a new file.
    dbtest::Sqlite3(path, {u"create index tranfer_date_idx on t_transfer(t_date)"_s});
    dbtest::OpenLedger(path);
    EXPECT_TRUE(GetDB()->UpgradeDb());
    dbtest::CloseLedger();
    EXPECT_EQ(Scalar(path, u"select name from t_version where pkey=1"_s), u"6"_s);
    EXPECT_EQ(dbtest::SchemaStatements(path), freshSchema);
}

TEST_F(SchemaTest, EmptyAccountTableIsRebuiltEmpty)
{
    const QString path = Fixture(3);
    // GetColumnList returns nothing for a table without rows, as ColumnListNeedsARow shows, so an
    // empty t_account is a case of its own.
    dbtest::Sqlite3(path, {u"delete from t_account"_s});
    dbtest::OpenLedger(path);
    EXPECT_TRUE(GetDB()->UpgradeDb());
    dbtest::CloseLedger();
    EXPECT_EQ(dbtest::SchemaStatements(path), freshSchema);
    EXPECT_EQ(Scalar(path, u"select count(*) from t_account"_s), u"0"_s);
}

TEST_F(SchemaTest, OddVersionTextsAreRelabelledWithoutSteps)
{
    // 2 lies below the first step, which starts at 3, and the other two are not numbers. All three
    // get the new label and true, while the tables stay as in the fixture.
    for (const char* version : {"2", "abc", ""}) {
        SCOPED_TRACE(version);
        const QString path = Fixture(3, u"odd.db"_s);
        dbtest::Sqlite3(path, {u"update t_version set name='%1' where pkey=1"_s.arg(QString::fromUtf8(version))});
        dbtest::OpenLedger(path);
        EXPECT_TRUE(GetDB()->UpgradeDb());
        dbtest::CloseLedger();
        EXPECT_EQ(Scalar(path, u"select name from t_version where pkey=1"_s), u"6"_s);
        // no step ran: the old t_account is still there, no index
        EXPECT_EQ(Scalar(path, u"select count(*) from pragma_table_info('t_account') where name='a_order'"_s), u"0"_s);
        EXPECT_EQ(Scalar(path, u"select count(*) from sqlite_master where type='index'"_s), u"0"_s);
        QFile::remove(path);
    }
}

TEST_F(SchemaTest, NewerFileIsOpenedAsItIs)
{
    const QString path = Fixture(5);
    // 7 is above the current 6. True here means that the ledger may be used, not that anything was
    // upgraded.
    dbtest::Sqlite3(path, {u"update t_version set name='7' where pkey=1"_s});
    const QByteArray before = dbtest::ReadBytes(path);
    dbtest::OpenLedger(path);
    EXPECT_TRUE(GetDB()->UpgradeDb());
    dbtest::CloseLedger();
    EXPECT_EQ(dbtest::ReadBytes(path), before);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(SchemaTest, FileWithoutVersionRowIsNotTouched)
{
    const QString path = Fixture(3);
    dbtest::Sqlite3(path, {u"delete from t_version where pkey=1"_s});
    const QByteArray before = dbtest::ReadBytes(path);
    dbtest::OpenLedger(path);
    // Unlike a newer file, a missing version row gives false: without it there is nothing to tell
    // which steps are due.
    EXPECT_FALSE(GetDB()->UpgradeDb());
    dbtest::CloseLedger();
    EXPECT_EQ(dbtest::ReadBytes(path), before);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().contains(path));
}

TEST_F(SchemaTest, FileWithoutVersionTableShowsSelectError)
{
    const QString path = folder.file(u"plain.db"_s);
    dbtest::Sqlite3(path, {u"create table other (x)"_s});
    dbtest::OpenLedger(path);
    EXPECT_FALSE(GetDB()->UpgradeDb());
    dbtest::CloseLedger();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), u"Select Error: select name from t_version where pkey=1"_s);
}

// A failure anywhere in the path leaves the whole file as it was: version,
// tables and rows. The boxes come only after the rollback.
TEST_F(SchemaTest, FailedUpgradeIsAllOrNothing)
{
    // func is the function named in the first box. A failing copy is reported from
    // SMDao::DbExecute, while the index and rename failures are reported under the step that ran
    // them.
    struct Case {
        const char* name;
        int version;
        const char* damage; // run on the fixture before the upgrade
        const char* func;   // on the developer box
    };
    const Case cases[] = {
        // t_account has a column today's table lacks: the copy fails (3 -> 4)
        {"copy", 3, "alter table t_account add column a_legacy integer", "SMDao::DbExecute"},
        // no t_transfer: 3 -> 4 and 4 -> 5 succeed, the index step fails
        {"index", 3, "drop table t_transfer", "db_5_to_6"},
        // a table is in the way of the rename
        {"rename", 4, "create table t_account_old (x)", "db_4_to_5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes from the round before would upset first() and the count. shownInTransaction is not
        // reset by this and still covers the rounds together.
        boxes.clear();
        const QString path = Fixture(c.version, QString::fromUtf8(c.name) + u".db"_s);
        dbtest::Sqlite3(path, {QString::fromUtf8(c.damage)});
        const QByteArray before = dbtest::ReadBytes(path);
        dbtest::OpenLedger(path);
        EXPECT_FALSE(GetDB()->UpgradeDb());
        // Checked before CloseLedger, since closing the connection would end an open transaction
        // and hide it.
        EXPECT_FALSE(GetDB()->Connection().inTransaction());
        dbtest::CloseLedger();
        EXPECT_EQ(dbtest::ReadBytes(path), before);
        ASSERT_GE(boxes.count(), 2);
        EXPECT_EQ(boxes.shown().first().caption, u"개발팀 확인"_s);
        EXPECT_EQ(boxes.shown().first().type, 0x1010u);
        EXPECT_TRUE(boxes.shown().first().text.contains(u"Func:%1<"_s.arg(QString::fromUtf8(c.func))))
            << boxes.shown().first().text.toStdString();
        EXPECT_TRUE(boxes.lastText().contains(u"파일은 바뀌지 않았습니다."_s));
    }
}

TEST_F(SchemaTest, FullDiskDuringUpgradeLeavesTheFileAsItWas)
{
    const QString path = Fixture(3);
    {
        // enough accounts that the copy needs new pages
        QStringList rows;
        // 390 accounts with a memo of 200 letters each, about 78,000 bytes. The copy needs as much
        // again while the old table is still there, which the size limit below does not allow.
        for (int i = 10; i < 400; ++i)
            rows << u"insert into t_account (a_key, a_name, a_memo) values (%1, 'acc%1', '%2');"_s.arg(i).arg(QString(200, u'm'));
        dbtest::Sqlite3(path, {u"begin;"_s + rows.join(u' ') + u"commit;"_s});
    }
    const QByteArray before = dbtest::ReadBytes(path);
    // The disk is full for real: in a child process no file may grow beyond
    // the ledger's present size (RLIMIT_FSIZE).
    const QString out = sorami::test::RunInChild(
        [&] {
            dbtest::OpenLedger(path);
            const bool upgraded = GetDB()->UpgradeDb();
            dbtest::CloseLedger();
            QStringList texts;
            for (const auto& b : boxes.shown())
                texts << b.text;
            return u"%1|%2"_s.arg(upgraded ? "upgraded" : "refused", texts.join(u"|"_s));
        },
        before.size());
    EXPECT_TRUE(out.startsWith(u"refused|"_s)) << out.toStdString();
    // Told plainly, without the developers' box.
    EXPECT_TRUE(out.contains(sorami::DiskFullMessage())) << out.toStdString();
    EXPECT_FALSE(out.contains(u"Func:"_s)) << out.toStdString();
    EXPECT_TRUE(out.contains(u"파일은 바뀌지 않았습니다."_s)) << out.toStdString();
    EXPECT_EQ(dbtest::ReadBytes(path), before);
    // A journal left behind would be played back by SQLite at the next open, so the file would not
    // yet be settled.
    EXPECT_FALSE(QFile::exists(path + u"-journal"_s));
}

TEST_F(SchemaTest, ReadOnlyFileFailsTheUpgradeUnchanged)
{
    const QString path = Fixture(4);
    const QByteArray before = dbtest::ReadBytes(path);
    if (!dbtest::MakeReadOnly(path))
        GTEST_SKIP() << "cannot make a file read-only here";
    dbtest::OpenLedger(path);
    EXPECT_FALSE(GetDB()->UpgradeDb());
    dbtest::CloseLedger();
    dbtest::MakeWritable(path);
    EXPECT_EQ(dbtest::ReadBytes(path), before);
    ASSERT_GE(boxes.count(), 1);
    // The ledger could be opened and its version read; it is the first write that SQLite refuses.
    EXPECT_TRUE(boxes.shown().first().text.contains(u"SQLITE_READONLY"_s));
}

TEST_F(SchemaTest, CreateLedgerSchemaNestsInTheCallersTransaction)
{
    const QString path = folder.file(u"nested.db"_s);
    dbtest::OpenLedger(path);
    {
        // tx goes out of scope without commit() and rolls back. CreateLedgerSchema must therefore
        // not commit on its own, or tables would remain.
        DbTransaction tx;
        CreateLedgerSchema(GetDB()->Connection());
        // the caller changes its mind: nothing of the schema stays
    }
    EXPECT_EQ(Scalar(path, u"select count(*) from sqlite_master"_s), u"0"_s);
    {
        DbTransaction tx;
        CreateLedgerSchema(GetDB()->Connection());
        tx.commit();
    }
    dbtest::CloseLedger();
    QStringList schema = dbtest::SchemaStatements(path);
    EXPECT_EQ(schema, freshSchema);
}

TEST_F(SchemaTest, ColumnListNeedsARow)
{
    dbtest::OpenLedger(fresh);
    EXPECT_EQ(GetColumnList(u"t_users"_s), QString());
    ASSERT_TRUE(ExecDML(u"insert into t_users (name) values (?)"_s, {u"본인"_s}));
    EXPECT_EQ(GetColumnList(u"t_users"_s), u"pkey, name, googlekey, lastindex"_s);
    // The argument is one table name; the part after the semicolon must not run as a second
    // statement.
    EXPECT_THROW(GetColumnList(u"t_users; drop table t_item"_s), SqlException);
}

TEST(QuoteSqlIdentifierTest, QuotesAndDoublesQuotes)
{
    EXPECT_EQ(QuoteSqlIdentifier(u"a_key"_s), u"\"a_key\""_s);
    // Each of the three inner quotes is doubled, giving six, and one is added at either end.
    EXPECT_EQ(QuoteSqlIdentifier(u"a\"b\"\""_s), u"\"a\"\"b\"\"\"\"\""_s);
    EXPECT_EQ(QuoteSqlIdentifier(QString()), u"\"\""_s);
}

// Column names are read from the file being upgraded: an old ledger whose
// account table carries a column named like SQL cannot make the upgrade run
// that SQL (here: replace every account with a forged one). The name stays
// a name; the current table has no such column, so the upgrade is refused
// and the file stays as it was.
TEST_F(SchemaTest, HostileColumnNamesInAnOldFileStayNames)
{
    const QString forged = u"select 9, 1, 'forged', null, 0, 0, null, null, null, null, null, 1, null, -1, 1"_s;
    // With its bracket the first name would end a bare column list and start the forged select;
    // the second first ends a quoted name. The -- turns the rest of the line into a comment. With
    // the final 1 the select gives 16 values, as many as the 13 account columns compared in the
    // upgrade test plus a_order, a_check and a_visible.
    const QString names[] = {
        // spliced as it is
        u"a_visible) "_s + forged + u", 1 --"_s,
        // put in quotes without doubling the quote it holds
        u"a_visible\") "_s + forged + u", 1 --"_s,
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString path = Fixture(4, u"hostile.db"_s);
        QString escaped = name;
        escaped.replace(u'"', u"\"\""_s);
        int rc = -1;
        dbtest::Sqlite3(path, {u"alter table t_account add column \"%1\" text"_s.arg(escaped)}, &rc);
        // If the column could not be added, the upgrade would simply succeed and the failure would
        // point to the wrong place.
        ASSERT_EQ(rc, 0);
        const QString accounts = Scalar(path, u"select * from t_account order by a_key"_s);
        const QByteArray before = dbtest::ReadBytes(path);

        boxes.clear();
        dbtest::OpenLedger(path);
        EXPECT_FALSE(GetDB()->UpgradeDb());
        dbtest::CloseLedger();
        EXPECT_EQ(Scalar(path, u"select * from t_account order by a_key"_s), accounts);
        EXPECT_EQ(Scalar(path, u"select count(*) from t_account where a_name = 'forged'"_s), u"0"_s);
        EXPECT_EQ(Scalar(path, u"select name from t_version where pkey=1"_s), u"4"_s);
        EXPECT_EQ(dbtest::ReadBytes(path), before);
        ASSERT_GE(boxes.count(), 1);
        EXPECT_TRUE(boxes.lastText().contains(u"파일은 바뀌지 않았습니다."_s));
        QFile::remove(path);
    }
}

} // namespace
