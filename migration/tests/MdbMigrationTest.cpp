// Bringing over a first-generation ledger: the user id, the pre-check, the
// password from the header, the copy's value texts and conversions, and that
// every failure leaves no ledger and no user behind.

#include "migration/MdbMigration.h"
#include "migration/OldLedger.h"
#include "migration/tests/MigrationFixture.h"

#include "DB/SMDao.h"
#include "DB/UserDb.h"
#include "DB/UserFiles.h"
#include "core/Amount.h"
#include "core/Crypto.h"
#include "core/DataFolder.h"
#include "core/Settings.h"
#include "testsupport/ScriptedMessageBox.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TestEnv.h"
#include "testsupport/WriteCounter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <limits>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using jetfixture::Table;
using migtest::Sql;

void dbtestWrite(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

class MdbMigrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::make_unique<sorami::test::TempFolder>();
        m_old = std::make_unique<sorami::test::TempFolder>();
        sorami::SetDataFolder(m_folder->path());
        m_boxes = std::make_unique<sorami::test::ScriptedMessageBox>();
        GetDB()->Close();
        g_CurrentUserId = u"before"_s;
        sorami::SetUserSettingsSection(u"before"_s);
    }
    void TearDown() override
    {
        migration::SetOldLedgerOpenerForTesting({});
        GetDB()->Close();
        for (const QString& name : QDir(LedgerFolder()).entryList({u"*.db"_s}, QDir::Files))
            EXPECT_EQ(Sql(LedgerFolder() + u'/' + name, u"PRAGMA integrity_check;"_s),
                      QStringList{u"ok"_s});
        m_boxes.reset();
        sorami::SetDataFolder(QString());
        m_folder.reset();
        m_old.reset();
    }
    QString LedgerFolder() const { return SMDao::GetUserDbFolder(true); }
    QString OldFile(const QString& name) const { return m_old->path() + u'/' + name; }
    QString Write(const QString& name, const QList<Table>& tables, const QString& password = u"pw"_s)
    {
        jetfixture::Options o;
        o.password = password;
        migtest::WriteJudged(OldFile(name), tables, o);
        return OldFile(name);
    }
    QStringList Users() const
    {
        QList<_tagUserDbFile> list;
        ListUserDbFiles(list);
        QStringList ids;
        for (const auto& e : list)
            ids << e.userId;
        return ids;
    }
    // Nothing made: no file in the ledger folder, the user id as before.
    void ExpectNothingMade()
    {
        EXPECT_TRUE(QDir(LedgerFolder()).entryList(QDir::Files).isEmpty())
            << QDir(LedgerFolder()).entryList(QDir::Files).join(u' ').toStdString();
        EXPECT_TRUE(Users().isEmpty());
        EXPECT_EQ(g_CurrentUserId, u"before"_s);
        EXPECT_EQ(sorami::iCalMode.Section(), u"before"_s);
        EXPECT_FALSE(GetDB()->IsOpen());
    }
    static Table& TableOf(QList<Table>& tables, const QString& name)
    {
        for (Table& t : tables)
            if (t.name == name)
                return t;
        static Table none;
        return none;
    }

    std::unique_ptr<sorami::test::TempFolder> m_folder;
    std::unique_ptr<sorami::test::TempFolder> m_old;
    std::unique_ptr<sorami::test::ScriptedMessageBox> m_boxes;
};

TEST_F(MdbMigrationTest, UserIdIsTheNameUpToItsLastDot)
{
    EXPECT_EQ(MdbUserId(u"/x/y/a.b.mdb"_s), u"a.b"_s);
    EXPECT_EQ(MdbUserId(u"/x/홍길동.mdb"_s), u"홍길동"_s);
    EXPECT_EQ(MdbUserId(u"/x/plain"_s), u"plain"_s);
}

TEST_F(MdbMigrationTest, CopiesTheTablesWithTheValueTextsAndConversions)
{
    const QString path = Write(u"가계.2009.mdb"_s, migtest::SampleLedger(), u"Pass한"_s);
    ASSERT_TRUE(MigrateMdb(path, u"Pass한"_s));
    EXPECT_EQ(m_boxes->lastText(), u"[가계.2009] 사용자의 DB가 이전되었습니다."_s);
    EXPECT_EQ(Users(), QStringList{u"가계.2009"_s});
    EXPECT_EQ(g_CurrentUserId, u"가계.2009"_s);
    EXPECT_FALSE(GetDB()->IsOpen());
    const QString db = LedgerFolder() + u"/가계.2009.db"_s;

    // Accounts: a_order is the record position; REAL columns hold the
    // shortest text that reads back the same; NULL text stays ''; a NULL
    // number takes the new column's default or NULL.
    EXPECT_EQ(Sql(db, u"select a_key, a_order, a_name, a_money, typeof(a_money), a_valuemoney, quote(a_number), "
                                     "quote(a_memo), a_check, a_visible, quote(a_transday) from t_account order by a_order"_s),
              (QStringList{u"5|0|내 지갑|3.2|real|0.1|''|'it''s'|-1|1|1"_s,
                           u"3|1|국민카드|-1500.0|real|0.0|'1234'|''|-1|1|14"_s,
                           u"9|2|Bank|1.0e+15|real|0.333333333333333|''|''|-1|1|NULL"_s}));
    EXPECT_EQ(Sql(db, u"select a_valuemoney = 1.0/3.0 from t_account where a_key=9"_s),
              QStringList{u"1"_s});
    // Transfers: dates cut to ten characters, the card flag "1"/"0", currency
    // as its decimal text, quotes intact.
    EXPECT_EQ(Sql(db, u"select t_key, quote(t_date), quote(t_memo), quote(t_money), quote(t_fee), quote(t_card), t_col, t_user, "
                                     "quote(t_halburate) from t_transfer order by t_key"_s),
              (QStringList{u"1|'2008-12-31'|'점심 \"국밥\"'|8000.0|12.3456|1|-1|1|''"_s,
                           u"2|'2009-01-02'|''|3.00000000000000044408e-01|NULL|0|-1|1|'1.5'"_s,
                           u"3|NULL|''|NULL|NULL|0|-1|1|''"_s}));
    EXPECT_EQ(Sql(db, u"select t_money = 0.1 + 0.2 from t_transfer where t_key=2"_s), QStringList{u"1"_s});
    EXPECT_EQ(Sql(db, u"select pkey, isholi, islunar, name from t_dayinfo order by pkey"_s),
              (QStringList{u"1|1|0|신정"_s, u"2|1|1|추석"_s}));
    EXPECT_EQ(Sql(db, u"select pkey, quote(tdate), title, length(tmemo) from t_memo order by pkey"_s),
              (QStringList{u"1|'2009-02-03'|메모|1500"_s, u"2|NULL|plain|17"_s}));
    // t_auto: a NULL count takes the default -1 (an empty text would read as
    // a running installment), a NULL a_x stays NULL.
    EXPECT_EQ(Sql(db, u"select a_key, quote(a_next), a_count, typeof(a_count), quote(a_x), a_a1, quote(a_s1) from t_auto"_s),
              QStringList{u"1|'2009-03-01'|-1|integer|NULL|-1|''"_s});
    EXPECT_EQ(Sql(db, u"select bmemo from t_buget_memo"_s),
              (QStringList{u"한 달 예산"_s, u"두 번째 줄"_s}));
    EXPECT_EQ(Sql(db, u"select it_name, it_use, it_prop from t_item order by it_key"_s),
              (QStringList{u"식비|0|-1"_s, u"외식 'A'|0|-1"_s}));
    // No default categories or account of a new user; the co-user "본인".
    EXPECT_EQ(Sql(db, u"select count(*) from t_account"_s), QStringList{u"3"_s});
    EXPECT_EQ(Sql(db, u"select name from t_users"_s), QStringList{u"본인"_s});

    // The typed password opens the new ledger.
    EXPECT_FALSE(GetDB()->OpenUserDb(u"가계.2009"_s, QString(), sorami::HashPassword(u"pass한"_s)));
    EXPECT_TRUE(GetDB()->OpenUserDb(u"가계.2009"_s, QString(), sorami::HashPassword(u"Pass한"_s)));
    GetDB()->Close();
}

TEST_F(MdbMigrationTest, PasswordIsCheckedFromTheHeader)
{
    struct Case {
        const char* stored;
        const char* typed;
        bool ok;
    };
    const Case cases[] = {{"Secret", "Secret", true},  {"Secret", "secret", false}, {"Secret", "", false},
                          {"", "anything", true},       {"비밀번호", "비밀번호", true}, {"abc", "abcd", false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const QString id = u"u%1"_s.arg(n++);
        const QString path = Write(id + u".mdb"_s, migtest::SampleLedger(), QString::fromUtf8(c.stored));
        m_boxes->clear();
        EXPECT_EQ(MigrateMdb(path, QString::fromUtf8(c.typed)), c.ok);
        if (!c.ok) {
            ASSERT_EQ(m_boxes->count(), 1);
            const QString text = m_boxes->lastText();
            EXPECT_TRUE(text.startsWith(u"MDB 데이타베이스 초기화에 실패했습니다.\n\n다른 프로그램이 DB를 열었거나 \n"
                                                       "비밀번호가 틀릴 수 있습니다.\n\n"_s));
            EXPECT_TRUE(text.contains(migration::DescribeOpenFailure(migration::OpenFailure::WrongPassword)));
            EXPECT_FALSE(QFileInfo::exists(LedgerFolder() + u'/' + id + u".db"_s));
        }
    }
}

TEST_F(MdbMigrationTest, TypedPasswordIsMaskedWhereverItOccurs)
{
    // A password that is also part of the file's path.
    const QString path = Write(u"Data.mdb"_s, migtest::SampleLedger(), u"right"_s);
    ASSERT_FALSE(MigrateMdb(path, u"Data"_s));
    const QString text = m_boxes->lastText();
    EXPECT_FALSE(text.contains(u"Data"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"$password$.mdb"_s));
    ExpectNothingMade();
}

TEST_F(MdbMigrationTest, RefusedBeforeAnythingIsMade)
{
    // version 10, no version row, an id with a forbidden character, an
    // SQLite file named .mdb, a file that is no Jet file, a missing file.
    QList<Table> v10 = migtest::SampleLedger();
    TableOf(v10, u"t_version"_s).rows = {{1, u"10"_s}};
    QList<Table> noRow = migtest::SampleLedger();
    TableOf(noRow, u"t_version"_s).rows = {{2, u"11"_s}};
    const QString sqlite = OldFile(u"ledger.mdb"_s);
    migtest::Sql(sqlite, u"create table t(x);"_s);
    const QString text = OldFile(u"text.mdb"_s);
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5000, 'x'));
    }
    const QString badId = Write(u"a=b.mdb"_s, migtest::SampleLedger());

    struct Case {
        QString path;
        QString message;
    };
    const QList<Case> cases = {
        {Write(u"v10.mdb"_s, v10), u"옛날 db의 버전이 최신이 아닙니다."_s},
        {Write(u"norow.mdb"_s, noRow), u"옛날 db의 버전을 읽어올 수 없습니다."_s},
        {sqlite, sqlite + u" 파일은 소라미2의 db파일입니다.\n\n소라미1의 db파일은 확장자가 mdb인 파일입니다."_s},
        {badId, u"사용자 아이디에 쓸 수 없는 문자가 있습니다."_s},
        {text, migration::DescribeOpenFailure(migration::OpenFailure::NotJet)},
        {OldFile(u"missing.mdb"_s), migration::DescribeOpenFailure(migration::OpenFailure::Missing)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        m_boxes->clear();
        EXPECT_FALSE(MigrateMdb(c.path, u"pw"_s));
        ASSERT_EQ(m_boxes->count(), 1);
        EXPECT_TRUE(m_boxes->lastText().contains(c.message)) << m_boxes->lastText().toStdString();
        ExpectNothingMade();
    }
}

TEST_F(MdbMigrationTest, ExistingLedgerIsFoundWhateverTheLetterCase)
{
    const QString path = Write(u"Kim.mdb"_s, migtest::SampleLedger());
    ASSERT_TRUE(MigrateMdb(path, u"pw"_s));
    const QString again = Write(u"KIM.mdb"_s, migtest::SampleLedger());
    m_boxes->clear();
    EXPECT_FALSE(CanMigrateMdb(again));
    EXPECT_EQ(m_boxes->lastText(),
              u"'KIM' 아이디가 소라미2에 이미 있습니다.\n\n옛날 db 파일명을 변경하고 다시 시도해 보세요"_s);
    EXPECT_FALSE(MigrateMdb(again, u"pw"_s));
    EXPECT_EQ(Users(), QStringList{u"Kim"_s});
}

TEST_F(MdbMigrationTest, MissingAndEmptyTablesAreSkipped)
{
    QList<Table> tables = migtest::SampleLedger();
    tables.removeIf([](const Table& t) { return t.name == u"t_buget_memo"; });
    TableOf(tables, u"t_inputs"_s).rows.clear();
    ASSERT_TRUE(MigrateMdb(Write(u"skip.mdb"_s, tables), u"pw"_s));
    const QString db = LedgerFolder() + u"/skip.db"_s;
    EXPECT_EQ(Sql(db, u"select (select count(*) from t_buget_memo), (select count(*) from t_inputs), "
                                     "(select count(*) from t_auto)"_s),
              QStringList{u"0|0|1"_s});
}

// The catalog of a file the fixture writer made, read from its bytes as the
// public format notes describe it: the catalog's rows lie on the data page
// owned by the catalog's definition (page 2), one row per object in catalog
// order (MSysObjects first, then the tables in the order they were given);
// each row starts with its column count, then the fixed fields Id (the
// object's definition page), ParentId, Type and Flags.
class JetCatalog {
public:
    static constexpr int kPage = 4096;
    explicit JetCatalog(QByteArray& file) : m_file(file)
    {
        for (int p = 3; p < int(file.size() / kPage) && m_page < 0; ++p)
            if (file[p * kPage] == 0x01 && Le(p * kPage + 4, 4) == 2)
                m_page = p;
    }
    bool found() const { return m_page >= 0; }
    // Where the row's offset entry lies, and where the row starts.
    qsizetype OffsetEntry(int row) const { return qsizetype(m_page) * kPage + 14 + 2 * row; }
    qsizetype RowStart(int row) const { return qsizetype(m_page) * kPage + (Le(OffsetEntry(row), 2) & 0x1fff); }
    qsizetype RowCount() const { return qsizetype(m_page) * kPage + 12; }
    quint32 Id(int row) const { return quint32(Le(RowStart(row) + 2, 4)); }
    // Where the row's name lies (stored as compressed text: one byte a letter).
    qsizetype Name(int row, const QString& name) const
    {
        return m_file.indexOf(name.toLatin1(), RowStart(row));
    }
    int Type(int row) const { return int(Le(RowStart(row) + 10, 2)); }
    void Flip(qsizetype at, int bits) { m_file[at] = char(uchar(m_file[at]) ^ bits); }

private:
    qint64 Le(qsizetype at, int n) const
    {
        qint64 v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = (v << 8) | uchar(m_file[at + i]);
        return v;
    }
    QByteArray& m_file;
    int m_page = -1;
};

// A table whose catalog entry or definition is damaged is not taken for an
// absent one: the migration fails naming it and makes nothing. A damaged
// entry of an object the migration does not read changes nothing.
TEST_F(MdbMigrationTest, DamagedCatalogEntryFailsNamingTheTable)
{
    QList<Table> tables = migtest::SampleLedger();
    Table extra;
    extra.name = u"t_notes_of_mine"_s;
    extra.columns = {{u"n"_s, jetfixture::Type::Long}};
    extra.rows = {{1}};
    tables.append(extra);
    jetfixture::Options o;
    o.password = u"pw"_s;
    const QByteArray good = jetfixture::WriteJet4(tables, o);
    ASSERT_FALSE(good.isEmpty());
    const auto rowOf = [&](const QString& name) {
        for (int i = 0; i < tables.size(); ++i)
            if (tables[i].name == name)
                return i + 1;
        return -1;
    };
    {
        QByteArray probe = good;
        JetCatalog catalog(probe);
        ASSERT_TRUE(catalog.found());
        for (const QString& name : {u"t_account"_s, u"t_memo"_s}) {
            EXPECT_EQ(catalog.Type(rowOf(name)), 1) << name.toStdString();
            EXPECT_EQ(uchar(good[qsizetype(catalog.Id(rowOf(name))) * JetCatalog::kPage]), 0x02) << name.toStdString();
        }
    }

    // RowPointerFlipped: the entry's row cannot be found on its page;
    // RowsCut: the page's row count loses the entry and those after it.
    enum class Damage { RowPointerFlipped, RowsCut, TypeFlipped, NameFlipped, DefinitionPageFlipped, IdPointsAway };
    struct Case {
        const char* table;
        Damage damage;
        bool fails;
    };
    const Case cases[] = {
        {"t_account", Damage::RowPointerFlipped, true},
        {"t_memo", Damage::RowsCut, true},
        {"t_account", Damage::TypeFlipped, true},
        {"t_memo", Damage::NameFlipped, true},
        {"t_memo", Damage::DefinitionPageFlipped, true},
        {"t_account", Damage::IdPointsAway, true},
        {"t_notes_of_mine", Damage::RowPointerFlipped, false},
        {"t_notes_of_mine", Damage::RowsCut, false},
        {"t_notes_of_mine", Damage::NameFlipped, false},
        {"t_notes_of_mine", Damage::DefinitionPageFlipped, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString table = QString::fromLatin1(c.table);
        SCOPED_TRACE(u"%1 %2"_s.arg(table).arg(int(c.damage)).toStdString());
        QByteArray bytes = good;
        JetCatalog catalog(bytes);
        const int row = rowOf(table);
        switch (c.damage) {
        case Damage::RowPointerFlipped: catalog.Flip(catalog.OffsetEntry(row) + 1, 0x40); break;
        case Damage::RowsCut: bytes[catalog.RowCount()] = char(row); break;
        case Damage::NameFlipped: catalog.Flip(catalog.Name(row, table) + 3, 0x01); break;
        case Damage::TypeFlipped: catalog.Flip(catalog.RowStart(row) + 10, 0x04); break;
        case Damage::DefinitionPageFlipped: catalog.Flip(qsizetype(catalog.Id(row)) * JetCatalog::kPage, 0x01); break;
        case Damage::IdPointsAway: catalog.Flip(catalog.RowStart(row) + 2, 0x40); break;
        }
        const QString id = u"cat%1"_s.arg(n++);
        const QString path = OldFile(id + u".mdb"_s);
        dbtestWrite(path, bytes);
        m_boxes->clear();
        g_CurrentUserId = u"before"_s;
        sorami::SetUserSettingsSection(u"before"_s);
        if (!c.fails) {
            EXPECT_TRUE(MigrateMdb(path, u"pw"_s)) << m_boxes->lastText().toStdString();
            EXPECT_EQ(Sql(LedgerFolder() + u'/' + id + u".db"_s,
                          u"select (select count(*) from t_account), (select count(*) from t_memo)"_s),
                      QStringList{u"3|2"_s});
            QFile::remove(LedgerFolder() + u'/' + id + u".db"_s);
            continue;
        }
        EXPECT_FALSE(MigrateMdb(path, u"pw"_s));
        ASSERT_EQ(m_boxes->count(), 1);
        EXPECT_TRUE(m_boxes->lastText().startsWith(u"옛날 db의 %1 테이블이 손상되어 읽을 수 없습니다."_s.arg(table)))
            << m_boxes->lastText().toStdString();
        ExpectNothingMade();
    }
}

TEST_F(MdbMigrationTest, UnknownFieldFailsNamingTableAndField)
{
    QList<Table> tables = migtest::SampleLedger();
    Table& memo = TableOf(tables, u"t_memo"_s);
    memo.columns.append({u"t_extra"_s, jetfixture::Type::Long});
    for (auto& row : memo.rows)
        row.append(1);
    EXPECT_FALSE(MigrateMdb(Write(u"extra.mdb"_s, tables), u"pw"_s));
    EXPECT_EQ(m_boxes->lastText(), u"t_memo 테이블의 t_extra 필드가 새 db에 없습니다."_s);
    ExpectNothingMade();
}

// An amount beyond +-10^15 (or one that is not a number) in any amount
// column fails the whole migration naming table, row and column; nothing is
// made. The limit itself comes over.
TEST_F(MdbMigrationTest, AnAmountBeyondTheRuleFailsNamingItsRow)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* table;
        int column;
        QVariant value;
        const char* where;
    } cases[] = {
        {"t_transfer", 6, 1.7e308, "t_transfer 테이블 2번째 행의 t_money"},
        {"t_transfer", 6, -inf, "t_transfer 테이블 2번째 행의 t_money"},
        {"t_account", 10, std::numeric_limits<double>::quiet_NaN(), "t_account 테이블 2번째 행의 a_money_plus"},
        {"t_account", 5, 2e15, "t_account 테이블 2번째 행의 a_valuemoney"},
        {"t_account", 4, -1.0000000000000002e15, "t_account 테이블 2번째 행의 a_money"},
        {"t_buget", 3, -1e16, "t_buget 테이블 1번째 행의 bmoney"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        m_boxes->clear();
        QList<Table> tables = migtest::SampleLedger();
        Table& t = TableOf(tables, QString::fromLatin1(c.table));
        const int row = t.name == u"t_buget" ? 0 : 1;
        t.rows[row][c.column] = c.value;
        EXPECT_FALSE(MigrateMdb(Write(u"big.mdb"_s, tables), u"pw"_s));
        ASSERT_EQ(m_boxes->count(), 1);
        EXPECT_EQ(m_boxes->lastText(), sorami::AmountOutOfRangeMessage(QString::fromUtf8(c.where))
                                           + u"\n\n옛날 db의 금액을 고친 후 다시 시도해 보세요."_s);
        ExpectNothingMade();
    }
}

TEST_F(MdbMigrationTest, FailingInsertInTheLastTableLeavesNothingAndRetryWorks)
{
    QList<Table> tables = migtest::SampleLedger();
    Table& autos = TableOf(tables, u"t_auto"_s);
    autos.rows.append(autos.rows.first());  // duplicate a_key
    const QString path = Write(u"dup.mdb"_s, tables);
    EXPECT_FALSE(MigrateMdb(path, u"pw"_s));
    ASSERT_EQ(m_boxes->count(), 1);
    EXPECT_EQ(m_boxes->shown().last().caption, u"소라미2"_s);
    EXPECT_EQ(m_boxes->lastText(), u"옛날 db의 t_auto 테이블이 손상되어 읽을 수 없습니다.\n\n"
                                   "2번째 행의 a_key 값(1)이 앞의 행과 같습니다."_s);
    ExpectNothingMade();

    autos.rows.removeLast();
    Write(u"dup.mdb"_s, tables);
    EXPECT_TRUE(MigrateMdb(path, u"pw"_s));
    EXPECT_EQ(Users(), QStringList{u"dup"_s});
}

// Rows the new ledger cannot take because the old table is damaged (two rows
// with one key, a key that is no whole number) fail the migration naming
// the table and the row in the words of the other damage refusals, never
// with the developer box; nothing is made.
TEST_F(MdbMigrationTest, RowsWithBrokenKeysFailNamingTableAndRow)
{
    const struct {
        const char* table;
        int row;                  // the row whose key is changed (0-based)
        QVariant key;
        jetfixture::Type keyType; // the key column's type in the old file
        const char* why;
    } cases[] = {
        {"t_transfer", 2, 2, jetfixture::Type::Long, "3번째 행의 t_key 값(2)이 앞의 행과 같습니다."},
        {"t_account", 1, 2.5, jetfixture::Type::Double, "2번째 행의 a_key 값(2.5)이 정수가 아닙니다."},
        {"t_item", 0, u"일"_s, jetfixture::Type::Text, "1번째 행의 it_key 값(일)이 정수가 아닙니다."},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        QList<Table> tables = migtest::SampleLedger();
        Table& t = TableOf(tables, QString::fromLatin1(c.table));
        t.columns[0].type = c.keyType;
        for (int i = 0; i < t.rows.size(); ++i) {
            QVariant& key = t.rows[i][0];
            if (c.keyType == jetfixture::Type::Double)
                key = key.toDouble();
            else if (c.keyType == jetfixture::Type::Text)
                key = key.toString();
        }
        t.rows[c.row][0] = c.key;
        m_boxes->clear();
        EXPECT_FALSE(MigrateMdb(Write(u"key%1.mdb"_s.arg(n++), tables), u"pw"_s));
        ASSERT_EQ(m_boxes->count(), 1);
        EXPECT_EQ(m_boxes->shown().last().caption, u"소라미2"_s);
        EXPECT_EQ(m_boxes->lastText(), u"옛날 db의 %1 테이블이 손상되어 읽을 수 없습니다.\n\n%2"_s.arg(
                                           t.name, QString::fromUtf8(c.why)));
        ExpectNothingMade();
    }
}

// A reader that stops with an error (or kills the process) at a given record
// of a given table, reading the real file otherwise.
class BreakingTable : public migration::OldTable {
public:
    BreakingTable(std::unique_ptr<migration::OldTable> inner, int breakAt, bool kill)
        : m_inner(std::move(inner)), m_breakAt(breakAt), m_kill(kill)
    {
    }
    QStringList FieldNames() const override { return m_inner->FieldNames(); }
    bool IsTextField(int i) const override { return m_inner->IsTextField(i); }
    bool Next(QList<migration::OldValue>& values, QString* error) override
    {
        if (m_read++ == m_breakAt) {
            if (m_kill)
                ::kill(::getpid(), SIGKILL);
            *error = u"read error"_s;
            return false;
        }
        return m_inner->Next(values, error);
    }

private:
    std::unique_ptr<migration::OldTable> m_inner;
    int m_breakAt;
    bool m_kill;
    int m_read = 0;
};

class BreakingLedger : public migration::OldLedger {
public:
    BreakingLedger(std::unique_ptr<migration::OldLedger> inner, QString table, int at, bool kill)
        : m_inner(std::move(inner)), m_table(std::move(table)), m_at(at), m_kill(kill)
    {
    }
    QStringList TableNames() const override { return m_inner->TableNames(); }
    std::unique_ptr<migration::OldTable> OpenTable(const QString& name) override
    {
        auto t = m_inner->OpenTable(name);
        if (t && name == m_table)
            return std::make_unique<BreakingTable>(std::move(t), m_at, m_kill);
        return t;
    }

private:
    std::unique_ptr<migration::OldLedger> m_inner;
    QString m_table;
    int m_at;
    bool m_kill;
};

void BreakAt(const QString& table, int record, bool kill)
{
    migration::SetOldLedgerOpenerForTesting([=](const QString& p, const QString& pw, migration::OpenFailure* f) {
        auto inner = migration::OpenOldLedger(p, pw, f);
        return inner ? std::unique_ptr<migration::OldLedger>(std::make_unique<BreakingLedger>(std::move(inner), table, record, kill))
                     : nullptr;
    });
}

TEST_F(MdbMigrationTest, ReadErrorMidCopyLeavesNothing)
{
    const QString path = Write(u"broken.mdb"_s, migtest::SampleLedger());
    BreakAt(u"t_transfer"_s, 1, false);
    EXPECT_FALSE(MigrateMdb(path, u"pw"_s));
    EXPECT_EQ(m_boxes->lastText(), u"옛날 db의 t_transfer 테이블이 손상되어 읽을 수 없습니다.\n\nread error"_s);
    ExpectNothingMade();
    migration::SetOldLedgerOpenerForTesting({});
    EXPECT_TRUE(MigrateMdb(path, u"pw"_s));
}

TEST_F(MdbMigrationTest, KilledRunLeavesNoUserAndRetryWorks)
{
    const QString path = Write(u"killed.mdb"_s, migtest::SampleLedger());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        BreakAt(u"t_dayinfo"_s, 1, true);
        MigrateMdb(path, u"pw"_s);
        ::_exit(0);  // not reached: killed mid-copy
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(QFileInfo::exists(MigrationBuildPath(u"killed"_s)));  // the leftover
    EXPECT_TRUE(Users().isEmpty());
    EXPECT_TRUE(CanMigrateMdb(path));
    EXPECT_TRUE(MigrateMdb(path, u"pw"_s));
    EXPECT_EQ(Users(), QStringList{u"killed"_s});
    EXPECT_FALSE(QFileInfo::exists(MigrationBuildPath(u"killed"_s)));
    EXPECT_EQ(Sql(LedgerFolder() + u"/killed.db"_s, u"select count(*) from t_dayinfo"_s),
              QStringList{u"2"_s});
}

// A migration killed outright (kill -9) at any step of writing the new
// ledger leaves every ledger of the folder whole: the user already there is
// untouched, and the new user either does not exist yet (the migration can
// be run again) or has the whole migrated ledger. sqlite3 judges each file.
TEST_F(MdbMigrationTest, KilledAtAnyWriteLeavesEveryLedgerWhole)
{
    ASSERT_TRUE(GetDB()->CreateUserDb(u"keep"_s, sorami::HashPassword(u"1234"_s), false));
    GetDB()->Close();
    const QString keep = LedgerFolder() + u"/keep.db"_s;
    const QStringList keepDump = Sql(keep, u".dump"_s);
    const QString path = Write(u"moved.mdb"_s, migtest::SampleLedger());
    const QString moved = LedgerFolder() + u"/moved.db"_s;
    const auto reset = [&] {
        UserDb::RemoveLedgerFiles(moved);
        UserDb::RemoveLedgerFiles(MigrationBuildPath(u"moved"_s));
        QFile::remove(moved + u".lock"_s);
        QFile::remove(MigrationBuildPath(u"moved"_s) + u".lock"_s);
    };
    // Killed just before SQLite's k-th file step, or right after the
    // migration when it made fewer; k = 0 runs it whole and says how many
    // steps it made.
    const auto run = [&](int k) {
        sorami::test::ChildAtWork child([&] {
            sorami::test::CountFileWrites(k, [](int) { sorami::test::PauseInChild(u"step"_s); });
            const bool ok = MigrateMdb(path, u"pw"_s);
            if (k > 0)
                sorami::test::PauseInChild(u"step"_s);
            sorami::test::PauseInChild(ok ? u"done %1"_s.arg(sorami::test::FileWritesSoFar())
                                          : u"failed"_s);
        });
        const QString word = child.WaitForPause();
        if (word == u"step") {
            child.Kill();
            return -1;
        }
        child.Resume();
        EXPECT_EQ(child.Finish(), u"exit 0"_s);
        EXPECT_TRUE(word.startsWith(u"done "_s)) << word.toStdString();
        return word.mid(5).toInt();
    };

    const int steps = run(0);
    ASSERT_GT(steps, 10);
    const QStringList movedDump = Sql(moved, u".dump"_s);
    ASSERT_FALSE(movedDump.isEmpty());

    bool sawNone = false;
    bool sawWhole = false;
    for (int k = 1; k <= steps + 1; ++k) {
        SCOPED_TRACE(k);
        reset();
        ASSERT_EQ(run(k), -1);
        for (const QString& name : QDir(LedgerFolder()).entryList({u"*.db"_s, u"*.migrating"_s}, QDir::Files))
            EXPECT_EQ(Sql(LedgerFolder() + u'/' + name, u"PRAGMA integrity_check;"_s),
                      QStringList{u"ok"_s}) << name.toStdString();
        EXPECT_EQ(Sql(keep, u".dump"_s), keepDump);
        const QStringList users = Users();
        if (users.contains(u"moved"_s)) {
            EXPECT_EQ(Sql(moved, u".dump"_s), movedDump);
            sawWhole = true;
            continue;
        }
        EXPECT_EQ(users, QStringList{u"keep"_s});
        sawNone = true;
        // Run again, it brings the ledger over whole.
        m_boxes->clear();
        EXPECT_TRUE(MigrateMdb(path, u"pw"_s)) << m_boxes->lastText().toStdString();
        EXPECT_EQ(Sql(moved, u".dump"_s), movedDump);
    }
    EXPECT_TRUE(sawNone);
    EXPECT_TRUE(sawWhole);
}

TEST_F(MdbMigrationTest, DamagedFilesGetTheOpenFailureMessage)
{
    jetfixture::Options o;
    o.password = u"pw"_s;
    const QByteArray good = jetfixture::WriteJet4(migtest::SampleLedger(), o);
    ASSERT_FALSE(good.isEmpty());
    QRandomGenerator rng(20260317);
    QList<QByteArray> headerBroken = {QByteArray(), good.left(100), good.left(0x98),
                                      QByteArray(8192, '\0')};
    QByteArray random(16384, '\0');
    for (char& c : random)
        c = char(rng.bounded(256));
    headerBroken << random;
    int n = 0;
    for (const QByteArray& bytes : headerBroken) {
        SCOPED_TRACE(n);
        const QString path = OldFile(u"h%1.mdb"_s.arg(n++));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        m_boxes->clear();
        EXPECT_FALSE(MigrateMdb(path, u"pw"_s));
        ASSERT_EQ(m_boxes->count(), 1);
        EXPECT_TRUE(m_boxes->lastText().startsWith(u"MDB 데이타베이스 초기화에 실패했습니다."_s));
        ExpectNothingMade();
    }
    // Truncated after the header and mutated past it: never a crash; a
    // failure leaves nothing behind.
    QList<QByteArray> damaged;
    for (int cut : {4096, 4096 * 2 + 100, 4096 * 3, int(good.size()) / 2, int(good.size()) - 4096})
        damaged << good.left(cut);
    for (int i = 0; i < 40; ++i) {
        QByteArray m = good;
        for (int k = 0; k < 20; ++k)
            m[4096 + int(rng.bounded(int(good.size()) - 4096))] = char(rng.bounded(256));
        damaged << m;
    }
    for (const QByteArray& bytes : damaged) {
        SCOPED_TRACE(n);
        const QString id = u"d%1"_s.arg(n++);
        const QString path = OldFile(id + u".mdb"_s);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        if (!MigrateMdb(path, u"pw"_s)) {
            EXPECT_FALSE(QFileInfo::exists(LedgerFolder() + u'/' + id + u".db"_s));
            EXPECT_FALSE(QFileInfo::exists(MigrationBuildPath(id)));
        }
        GetDB()->Close();
    }
}

// Mutated copies of a ledger with many transactions: whatever a run of
// random bytes breaks, a migration that fails says so in one plain box
// (never the developer box) and leaves nothing behind.
TEST_F(MdbMigrationTest, MutatedFilesAreRefusedInPlainWords)
{
    QList<Table> tables = migtest::SampleLedger();
    Table& transfers = TableOf(tables, u"t_transfer"_s);
    for (int k = 4; k <= 800; ++k)
        transfers.rows << QVariantList{k, QDateTime(QDate(2009, 1 + k % 12, 1 + k % 28), QTime(0, 0)), 2,
                                       u"메모 %1"_s.arg(k), 3, -1, 1000.0 * k, 1, 0, 0, QVariant(), 0.0, false};
    jetfixture::Options o;
    o.password = u"pw"_s;
    const QByteArray good = jetfixture::WriteJet4(tables, o);
    ASSERT_FALSE(good.isEmpty());
    QRandomGenerator rng(42);
    int failed = 0;
    // Under AddressSanitizer each copy takes some twenty times as long.
    const int files = sorami::test::kUnderAddressSanitizer ? 30 : 100;
    for (int i = 0; i < files; ++i) {
        SCOPED_TRACE(i);
        QByteArray bytes = good;
        const int changes = 1 + int(rng.bounded(20));
        for (int k = 0; k < changes; ++k)
            bytes[4096 + int(rng.bounded(int(good.size()) - 4096))] = char(rng.bounded(256));
        const QString id = u"m%1"_s.arg(i);
        const QString path = OldFile(id + u".mdb"_s);
        dbtestWrite(path, bytes);
        m_boxes->clear();
        if (MigrateMdb(path, u"pw"_s)) {
            QFile::remove(LedgerFolder() + u'/' + id + u".db"_s);
            continue;
        }
        ++failed;
        ASSERT_EQ(m_boxes->count(), 1);
        EXPECT_EQ(m_boxes->shown().last().caption, u"소라미2"_s) << m_boxes->lastText().toStdString();
        // In the user's words, naming the table.
        const QString text = m_boxes->lastText();
        EXPECT_TRUE(text.contains(u"t_"_s)
                    && std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'가' && c <= u'힣'; }))
            << text.toStdString();
        EXPECT_FALSE(QFileInfo::exists(LedgerFolder() + u'/' + id + u".db"_s));
        EXPECT_FALSE(QFileInfo::exists(MigrationBuildPath(id)));
        GetDB()->Close();
    }
    // The mutations did break files (and keys among them).
    EXPECT_GT(failed, files / 5);
}

} // namespace
