// Creating and opening a user's ledger file: what a new file holds, the
// password forms, refused ids and files, that a failed creation leaves no
// file behind, and what a login does with a ledger that is not sound.

#include "DB/ItemDao.h"
#include "DB/ItemFile.h"
#include "DB/SMDao.h"
#include "DB/UserDb.h"
#include "DB/UsersDao.h"
#include "DB/tests/DbTestUtil.h"
#include "core/AppServices.h"
#include "core/DataFolder.h"
#include "core/Settings.h"
#include "testsupport/ScriptedMessageBox.h"
#include "testsupport/SmallDisk.h"
#include "testsupport/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <sys/mount.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kForm = u"0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF"_s;
const QString kLegacy = u"FEDCBA9876543210FEDCBA9876543210FEDCBA9876543210FEDCBA9876543210"_s;

class UserDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::make_unique<sorami::test::TempFolder>();
        sorami::SetDataFolder(m_folder->path());
        m_boxes = std::make_unique<sorami::test::ScriptedMessageBox>();
        GetDB()->Close();
    }
    void TearDown() override
    {
        GetDB()->Close();
        // Every ledger a test leaves passes SQLite's own check.
        const QDir folder(m_folder->path() + "/UserDb_6");
        for (const QString& name : folder.entryList({u"*.db"_s}, QDir::Files)) {
            if (sorami::IsSQLiteFile(folder.filePath(name))) {
                EXPECT_EQ(dbtest::IntegrityCheck(folder.filePath(name)), u"ok"_s) << name.toStdString();
            }
        }
        ItemDao::SetDefaultItemFilePathForTest(QString());
        m_boxes.reset();
        sorami::SetDataFolder(QString());
        m_folder.reset();
    }
    QString UserPath(const QString& id) const { return m_folder->path() + "/UserDb_6/" + id + ".db"; }
    static QStringList Sql(const QString& file, const QString& sql)
    {
        return dbtest::Sqlite3(file, {sql}).split(u'\n', Qt::SkipEmptyParts);
    }
    QStringList LedgerFiles() const
    {
        return QDir(m_folder->path() + "/UserDb_6").entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }

    std::unique_ptr<sorami::test::TempFolder> m_folder;
    std::unique_ptr<sorami::test::ScriptedMessageBox> m_boxes;
};

} // namespace

TEST_F(UserDbTest, ANewFileHoldsItsDefaultDataAndStaysOpen)
{
    g_CurrentCoUser = 3;
    m_boxes->answer(sorami::IDYES);  // the default categories
    ASSERT_TRUE(GetDB()->CreateUserDb(u"홍길동"_s, kForm, false));
    EXPECT_EQ(m_boxes->count(), 1);
    EXPECT_EQ(m_boxes->lastText(), u"기본 항목코드를 입력하겠습니까?"_s);
    EXPECT_TRUE(GetDB()->IsOpen());
    const QString path = UserPath(u"홍길동"_s);
    EXPECT_EQ(GetDB()->GetPath(), path);
    EXPECT_EQ(g_CurrentUserId, u"홍길동"_s);
    EXPECT_EQ(g_CurrentCoUser, 1);
    EXPECT_EQ(sorami::iJango1.Section(), u"홍길동"_s);
    EXPECT_EQ(sorami::bAppendSum.Section(), u"홍길동"_s);
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);

    // The new file as the sqlite3 tool sees it (the program's connection is
    // still open: the data must already be committed).
    const int fee = ItemDao::GetFeeItem();
    EXPECT_EQ(Sql(path, "select pkey || '=' || name from t_version order by pkey"),
              (QStringList{"1=6", u"2=%1"_s.arg(fee), "4=" + kForm}));
    EXPECT_EQ(Sql(path, u"select it_name from t_item where it_key=%1"_s.arg(fee)), QStringList{"수수료"});
    EXPECT_GE(Sql(path, "select count(*) from itemview").value(0).toInt(), 30);
    EXPECT_GE(Sql(path, "select count(*) from t_acctype").value(0).toInt(), 5);
    EXPECT_EQ(Sql(path, "select a_key, a_kind, a_name, a_money, a_order, a_transday, a_visible, a_check from t_account"),
              QStringList{"1|1|내 지갑|0.0|0|1|1|-1"});
    EXPECT_EQ(Sql(path, "select at_type from t_acctype where at_key=1"), QStringList{"1"});
    EXPECT_EQ(Sql(path, "select pkey, name, ifnull(googlekey, 'null'), lastindex from t_users"),
              QStringList{"1|본인|null|-1"});
    GetDB()->Close();
    EXPECT_EQ(dbtest::IntegrityCheck(path), u"ok"_s);
}

TEST_F(UserDbTest, WithoutDefaultsAndWhenMigrating)
{
    m_boxes->answer(sorami::IDNO);
    ASSERT_TRUE(GetDB()->CreateUserDb(u"a"_s, kForm, false));
    GetDB()->Close();
    const QString a = UserPath(u"a"_s);
    EXPECT_EQ(Sql(a, "select count(*) from t_item"), QStringList{"0"});
    EXPECT_EQ(Sql(a, "select pkey from t_version order by pkey"), (QStringList{"1", "4"}));
    EXPECT_EQ(Sql(a, "select a_name from t_account"), QStringList{"내 지갑"});

    m_boxes->clear();
    ASSERT_TRUE(GetDB()->CreateUserDb(u"b"_s, kForm, true));
    EXPECT_EQ(m_boxes->count(), 0);  // nothing asked when migrating
    GetDB()->Close();
    const QString b = UserPath(u"b"_s);
    EXPECT_EQ(Sql(b, "select pkey || '=' || name from t_version order by pkey"), (QStringList{"1=6", "4=" + kForm}));
    EXPECT_EQ(Sql(b, "select (select count(*) from t_item) || '|' || (select count(*) from t_account) || '|' || "
                     "(select count(*) from t_acctype)"),
              QStringList{"0|0|0"});
    EXPECT_EQ(Sql(b, "select pkey || '|' || name from t_users"), QStringList{"1|본인"});
    EXPECT_EQ(dbtest::IntegrityCheck(b), u"ok"_s);

    // A refused default file: the user is made without categories and told why.
    ItemDao::SetDefaultItemFilePathForTest(m_folder->file("bad.txt"));
    dbtest::WriteBytes(m_folder->file("bad.txt"), QByteArray("[지출]\n"));
    m_boxes->clear();
    m_boxes->answer(sorami::IDYES);
    ASSERT_TRUE(GetDB()->CreateUserDb(u"c"_s, kForm, false));
    ASSERT_EQ(m_boxes->count(), 2);
    EXPECT_TRUE(m_boxes->lastText().startsWith(u"import할 항목파일을 유니코드"_s));
    GetDB()->Close();
    EXPECT_EQ(Sql(UserPath(u"c"_s), "select count(*) from t_item"), QStringList{"0"});
}

TEST_F(UserDbTest, AnExistingUserIsRefusedWhateverTheLetterCase)
{
    m_boxes->setDefaultAnswer(sorami::IDNO);
    ASSERT_TRUE(GetDB()->CreateUserDb(u"Kim"_s, kForm, false));
    GetDB()->Close();
    const QByteArray before = dbtest::ReadBytes(UserPath(u"Kim"_s));
    for (const QString& id : {u"Kim"_s, u"kim"_s, u"KIM"_s}) {
        m_boxes->clear();
        EXPECT_FALSE(GetDB()->CreateUserDb(id, u"OTHER"_s, false));
        ASSERT_EQ(m_boxes->count(), 1);
        EXPECT_EQ(m_boxes->lastText(), UserPath(u"Kim"_s) +
                                           u"\n\n 파일이 이미 존재합니다. \n\n다른 사용자 아이디를 입력하십시요."_s);
        EXPECT_FALSE(GetDB()->IsOpen());
    }
    EXPECT_EQ(dbtest::ReadBytes(UserPath(u"Kim"_s)), before);
    EXPECT_EQ(LedgerFiles(), QStringList{"Kim.db"});

    // Logging in with another letter case opens the same file, under its own name.
    ASSERT_TRUE(GetDB()->OpenUserDb(u"kIM"_s, QString(), kForm));
    EXPECT_EQ(g_CurrentUserId, u"Kim"_s);
    EXPECT_EQ(GetDB()->GetPath(), UserPath(u"Kim"_s));
}

TEST_F(UserDbTest, UnsafeIdsAreRefused)
{
    const QString bad[] = {QString(), u"."_s, u".."_s, u"a/b"_s,
                           u"../x"_s, u"a\\b"_s, u"[Main]"_s,
                           u"a]b"_s, u"a=b"_s, u"a\nb"_s,
                           u"a\tb"_s, QString(QChar(0)) + "x", u" kim"_s,
                           u"kim "_s, QString(200, u'가')};
    for (const QString& id : bad) {
        SCOPED_TRACE(id.toStdString());
        QString reason;
        EXPECT_FALSE(UserDb::IsValidUserId(id, &reason));
        EXPECT_FALSE(reason.isEmpty());
        m_boxes->clear();
        EXPECT_FALSE(GetDB()->CreateUserDb(id, kForm, false));
        EXPECT_EQ(m_boxes->count(), 1);
        EXPECT_EQ(m_boxes->lastText(), reason);
        EXPECT_FALSE(GetDB()->OpenUserDb(id, QString(), kForm));
    }
    EXPECT_TRUE(LedgerFiles().isEmpty());
    EXPECT_FALSE(QFile::exists(m_folder->path() + "/x.db"));
    for (const char16_t* good : {u"kim", u"홍길동", u"a.b", u"John Smith", u"x-1_2"})
        EXPECT_TRUE(UserDb::IsValidUserId(QString::fromUtf16(good)));
}

TEST_F(UserDbTest, AFailedCreationLeavesNoFile)
{
    // SQLite cannot write its journal beside the file: the first write fails
    // after the file was made.
    QDir().mkpath(m_folder->path() + "/UserDb_6/lee.db-journal");
    m_boxes->setDefaultAnswer(sorami::IDYES);
    EXPECT_FALSE(GetDB()->CreateUserDb(u"lee"_s, kForm, false));
    EXPECT_FALSE(QFile::exists(UserPath(u"lee"_s)));
    EXPECT_FALSE(GetDB()->IsOpen());
    EXPECT_EQ(m_boxes->lastText(), u"알 수 없는 이유로 소라미 데이타 파일 생성에 실패하였습니다"_s);

    // The file cannot be made at all (the user folder is a file): the user is
    // asked whether to use the default data folder.
    m_boxes->clear();
    auto other = std::make_unique<sorami::test::TempFolder>();
    sorami::SetDataFolder(other->path());
    dbtest::WriteBytes(other->path() + "/UserDb_6", QByteArray("not a folder"));
    m_boxes->setDefaultAnswer(sorami::IDNO);  // no defaults, keep the data folder
    EXPECT_FALSE(GetDB()->CreateUserDb(u"park"_s, kForm, false));
    EXPECT_TRUE(m_boxes->lastText().startsWith(u"소라미 데이타 파일 생성에 실패하였습니다."_s))
        << m_boxes->lastText().toStdString();
    EXPECT_EQ(sorami::GetDataFilePath(), other->path());  // "no" stored nothing
    EXPECT_FALSE(GetDB()->IsOpen());
    // "Yes" makes the default data folder the data folder.
    m_boxes->clear();
    m_boxes->answer(sorami::IDNO);
    m_boxes->setDefaultAnswer(sorami::IDYES);
    EXPECT_FALSE(GetDB()->CreateUserDb(u"park"_s, kForm, false));
    EXPECT_EQ(sorami::GetDataFilePath(), sorami::GetDefaultDataFolder());
}

TEST_F(UserDbTest, OpeningChecksFileAndPassword)
{
    m_boxes->setDefaultAnswer(sorami::IDNO);
    ASSERT_TRUE(GetDB()->CreateUserDb(u"choi"_s, kForm, false));
    GetDB()->Close();

    // Wrong password: false, nothing left open.
    EXPECT_FALSE(GetDB()->OpenUserDb(u"choi"_s, kLegacy, u"WRONG"_s));
    EXPECT_FALSE(GetDB()->IsOpen());

    g_CurrentUserId = u"someone"_s;
    g_CurrentCoUser = 7;
    ASSERT_TRUE(GetDB()->OpenUserDb(u"choi"_s, QString(), kForm));
    EXPECT_EQ(g_CurrentUserId, u"choi"_s);
    EXPECT_EQ(g_CurrentCoUser, 1);
    EXPECT_EQ(sorami::iCalMode.Section(), u"choi"_s);

    EXPECT_FALSE(GetDB()->ChangePassword(u"choi"_s, u"BAD"_s, u"BAD"_s,
                                         u"NEW"_s));
    ASSERT_TRUE(GetDB()->ChangePassword(u"choi"_s, kForm, kForm, u"NEWFORM"_s));
    GetDB()->Close();
    EXPECT_FALSE(GetDB()->OpenUserDb(u"choi"_s, QString(), kForm));
    ASSERT_TRUE(GetDB()->OpenUserDb(u"choi"_s, QString(), u"NEWFORM"_s));
    GetDB()->Close();

    // Missing, empty and foreign files.
    m_boxes->clear();
    EXPECT_FALSE(GetDB()->OpenUserDb(u"nobody"_s, QString(), kForm));
    EXPECT_EQ(m_boxes->lastText(), u"DB 파일이 존재하지 않습니다.\n\n"_s + UserPath(u"nobody"_s));
    for (const QByteArray& bytes : {QByteArray(), QByteArray("SQLit"), QByteArray("Hello, this is not a ledger")}) {
        dbtest::WriteBytes(UserPath(u"odd"_s), bytes);
        m_boxes->clear();
        EXPECT_FALSE(GetDB()->OpenUserDb(u"odd"_s, QString(), kForm));
        EXPECT_EQ(m_boxes->lastText(), UserPath(u"odd"_s) + u"\n\n파일은 소라미2의 DB파일이 아닙니다."_s);
        EXPECT_FALSE(GetDB()->IsOpen());
        EXPECT_EQ(dbtest::ReadBytes(UserPath(u"odd"_s)), bytes);
    }
    EXPECT_EQ(dbtest::IntegrityCheck(UserPath(u"choi"_s)), u"ok"_s);
}

TEST_F(UserDbTest, TheLegacyPasswordFormIsConvertedAtTheFirstLogin)
{
    m_boxes->setDefaultAnswer(sorami::IDNO);
    ASSERT_TRUE(GetDB()->CreateUserDb(u"old"_s, kForm, true));
    GetDB()->Close();
    const QString path = UserPath(u"old"_s);
    dbtest::Sqlite3(path, {u"delete from t_version where pkey=4; insert into t_version values (3, '%1');"_s.arg(kLegacy)});

    EXPECT_FALSE(GetDB()->OpenUserDb(u"old"_s, u"OTHER"_s, kForm));
    EXPECT_EQ(Sql(path, "select pkey from t_version order by pkey"), (QStringList{"1", "3"}));

    ASSERT_TRUE(GetDB()->OpenUserDb(u"old"_s, kLegacy, kForm));
    GetDB()->Close();
    EXPECT_EQ(Sql(path, "select pkey || '=' || name from t_version order by pkey"), (QStringList{"1=6", "4=" + kForm}));
    ASSERT_TRUE(GetDB()->OpenUserDb(u"old"_s, u"ignored"_s, kForm));
}

TEST_F(UserDbTest, OpeningUpgradesAnOlderFile)
{
    m_boxes->setDefaultAnswer(sorami::IDNO);
    ASSERT_TRUE(GetDB()->CreateUserDb(u"v5"_s, kForm, false));
    GetDB()->Close();
    const QString path = UserPath(u"v5"_s);
    dbtest::Sqlite3(path, {u"drop index if exists tranfer_date_idx; update t_version set name='5' where pkey=1;"_s});
    ASSERT_TRUE(GetDB()->OpenUserDb(u"v5"_s, QString(), kForm));
    GetDB()->Close();
    EXPECT_EQ(Sql(path, "select name from t_version where pkey=1"), QStringList{"6"});
    EXPECT_EQ(Sql(path, "select name from sqlite_master where type='index' and name='tranfer_date_idx'"),
              QStringList{"tranfer_date_idx"});
}

// A ledger that is cut short, has a broken header or broken pages inside is
// named damaged at login, with the folder of its backups, and is neither
// opened nor written to; the password is never blamed. sqlite3 judges that
// each mutated copy really is damaged.
TEST_F(UserDbTest, DamagedLedgersAreNamedAndLeftAsTheyAre)
{
    m_boxes->setDefaultAnswer(sorami::IDNO);
    ASSERT_TRUE(GetDB()->CreateUserDb(u"kim"_s, kForm, false));
    GetDB()->Close();
    const QString path = UserPath(u"kim"_s);
    // Enough rows for a tree of several pages.
    dbtest::Sqlite3(path, {u"with recursive n(i) as (select 1 union all select i + 1 from n where i < 600) "
                              "insert into t_transfer (t_date, t_low, t_memo, t_from, t_to, t_money, t_type) "
                              "select printf('2024-%02d-%02d', i % 12 + 1, i % 28 + 1), 1, printf('메모 %d %s', i, "
                              "hex(randomblob(30))), 1, -1, i * 100, 0 from n;"_s});
    ASSERT_EQ(dbtest::IntegrityCheck(path), u"ok"_s);
    const QByteArray whole = dbtest::ReadBytes(path);
    const int page = Sql(path, u"pragma page_size"_s).value(0).toInt();
    const int root = Sql(path, u"select pageno from dbstat where name='t_transfer' and pagetype='internal' limit 1"_s)
                         .value(0).toInt();
    const int leaf = Sql(path, u"select pageno from dbstat where name='t_transfer' and pagetype='leaf' "
                                              "order by pageno limit 1 offset 2"_s)
                         .value(0).toInt();
    const int indexLeaf = Sql(path, u"select pageno from dbstat where name='tranfer_date_idx' and pagetype='leaf' "
                                                   "order by pageno limit 1 offset 1"_s)
                              .value(0).toInt();
    ASSERT_GT(page, 0);
    ASSERT_GT(root, 1);
    ASSERT_GT(leaf, 1);
    ASSERT_GT(indexLeaf, 1);
    ASSERT_GT(whole.size(), 8 * page);
    const auto at = [&](int pageNo, int offset) { return qsizetype(pageNo - 1) * page + offset; };

    struct Case {
        const char* name;
        std::function<QByteArray()> make;
    };
    const Case cases[] = {
        {"cut to half its pages", [&] { return whole.left(whole.size() / page / 2 * page); }},
        {"cut inside a page", [&] { return whole.left(whole.size() / 2 + 100); }},
        {"cut to its first page", [&] { return whole.left(page); }},
        {"page size in the header broken", [&] {
             QByteArray b = whole;
             b[16] = 0;
             b[17] = 3;
             return b;
         }},
        {"schema format in the header broken", [&] {
             QByteArray b = whole;
             b[47] = 9;
             return b;
         }},
        {"type of the schema page flipped", [&] {
             QByteArray b = whole;
             b[100] = char(b[100] ^ 0x20);
             return b;
         }},
        {"type of an inner page flipped", [&] {
             QByteArray b = whole;
             b[at(root, 0)] = char(b[at(root, 0)] ^ 0x01);
             return b;
         }},
        {"cell pointer of a leaf flipped", [&] {
             QByteArray b = whole;
             b[at(leaf, 8)] = char(b[at(leaf, 8)] ^ 0x10);
             return b;
         }},
        // Broken pages of an index are damage too, not a rebuild's work.
        {"cell pointer of an index leaf flipped", [&] {
             QByteArray b = whole;
             b[at(indexLeaf, 8)] = char(b[at(indexLeaf, 8)] ^ 0x10);
             return b;
         }},
        {"a leaf zeroed", [&] {
             QByteArray b = whole;
             b.replace(at(leaf, 0), page, QByteArray(page, '\0'));
             return b;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray damaged = c.make();
        dbtest::WriteBytes(path, damaged);
        // The independent judge: sqlite3 finds the copy damaged too.
        EXPECT_NE(dbtest::Sqlite3(path, {u"pragma quick_check;"_s}).trimmed(), u"ok"_s);
        dbtest::WriteBytes(path, damaged);

        m_boxes->clear();
        EXPECT_FALSE(GetDB()->OpenUserDb(u"kim"_s, kLegacy, kForm));
        EXPECT_FALSE(GetDB()->LastOpenRefusedPassword());
        EXPECT_FALSE(GetDB()->IsOpen());
        EXPECT_EQ(m_boxes->count(), 1);
        const QString text = m_boxes->lastText();
        EXPECT_TRUE(text.startsWith(path + u"\n\n가계부 파일이 손상되어 열지 않았습니다."_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"백업 파일이 있는 폴더:\n"_s + SMDao::GetBackupFolder() + u'\n'))
            << text.toStdString();
        EXPECT_EQ(dbtest::ReadBytes(path), damaged);
        EXPECT_FALSE(QFileInfo::exists(path + u"-journal"_s));
    }

    // The whole file opens as before.
    dbtest::WriteBytes(path, whole);
    m_boxes->clear();
    EXPECT_TRUE(GetDB()->OpenUserDb(u"kim"_s, kLegacy, kForm));
    EXPECT_EQ(m_boxes->count(), 0);
    GetDB()->Close();
}

// --- a ledger that is not sound ------------------------------------------------

namespace {

const QString kCheckWords = u"가계부 파일을 확인하는 중입니다..."_s;
const QString kRebuildWords = u"가계부 파일의 색인을 다시 만드는 중입니다..."_s;
// The date that rows 48, 132, ..., 552 of the ledger below carry.
const QString kDate = u"2024-01-21"_s;

// What a login does with a ledger that is not sound: indexes that disagree
// with their tables (which a quick check does not see) are found and, on the
// user's word and after a copy, rebuilt; a ledger that can be read but not
// written is refused saying why; the check runs as long work in the
// program's words and can be cancelled. sqlite3 judges the files.
class LedgerCheckTest : public UserDbTest {
protected:
    // The user "kim" with 600 transactions over 2024, closed.
    QString MakeLedger()
    {
        m_boxes->setDefaultAnswer(sorami::IDNO);
        EXPECT_TRUE(GetDB()->CreateUserDb(u"kim"_s, kForm, false));
        GetDB()->Close();
        const QString path = SMDao::GetUserDbPath(u"kim"_s, true);
        dbtest::Sqlite3(path, {u"with recursive n(i) as (select 1 union all select i + 1 from n where i < 600) "
                                  "insert into t_transfer (t_date, t_low, t_memo, t_from, t_to, t_money, t_type) "
                                  "select printf('2024-%02d-%02d', i % 12 + 1, i % 28 + 1), 1, printf('메모 %d', i), 1, "
                                  "-1, i * 100, 0 from n;"_s});
        EXPECT_EQ(dbtest::IntegrityCheck(path), u"ok"_s);
        m_boxes->clear();
        return path;
    }
    static int Count(const QString& path, const QString& how, const QString& date)
    {
        return Sql(path, u"select count(*) from t_transfer %1 where t_date='%2'"_s.arg(how, date)).value(0).toInt();
    }
    QStringList RepairCopies() const
    {
        return QDir(SMDao::GetBackupFolder()).entryList({u"kim_고치기전_*.db"_s}, QDir::Files);
    }

};

} // namespace

// A flipped key in the date index, and a flipped stored date (into no date,
// and into another date): sqlite3's quick check passes each file, its
// integrity check does not. The login names the damage and offers the
// rebuild; "no" leaves the file as it was; "yes" keeps a copy of the file as
// it was, rebuilds the index (a stored date that is no date gets the index's
// back) and logs in, after which periods count every row again.
TEST_F(LedgerCheckTest, IndexDamageIsOfferedARebuildAfterACopy)
{
    const QString path = MakeLedger();
    const QByteArray whole = dbtest::ReadBytes(path);
    const int rows = Count(path, u"not indexed"_s, kDate);
    ASSERT_EQ(rows, 7);

    enum class Side { Index, Table };
    struct Case {
        const char* name;
        Side side;
        int byte;        // byte of the date's UTF-16 text that is flipped
        char mask;
        int afterwards;  // rows of kDate after the rebuild
        const char* listed; // what the question lists of the row
    };
    const Case cases[] = {
        // "2024-01-20" in the index for a row of 2024-01-21: the stored date stands.
        {"index key flipped", Side::Index, 18, 0x01, rows,
         "저장된 날짜 '2024-01-21', 색인의 날짜 '2024-01-20' → 저장된 값을 그대로 둡니다"},
        // "2024-丰1-21": no date, the index holds the right one.
        {"stored date flipped into no date", Side::Table, 11, 0x4E, rows, "→ 색인의 날짜로 되돌립니다"},
        // "2024-01-20": a date, so the stored value stands.
        {"stored date flipped into another date", Side::Table, 18, 0x01, rows - 1,
         "저장된 날짜 '2024-01-20', 색인의 날짜 '2024-01-21' → 저장된 값을 그대로 둡니다"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray damaged = whole;
        const qsizetype at =
            sorami::test::FindTextInLeaves(path, c.side == Side::Index ? u"tranfer_date_idx"_s : u"t_transfer"_s, kDate);
        ASSERT_GE(at, 0);
        damaged[at + c.byte] = char(damaged[at + c.byte] ^ c.mask);
        dbtest::WriteBytes(path, damaged);
        // The judge: only the full check sees it.
        ASSERT_EQ(Sql(path, u"pragma quick_check"_s), QStringList{u"ok"_s});
        ASSERT_NE(dbtest::IntegrityCheck(path), u"ok"_s);
        dbtest::WriteBytes(path, damaged);

        // "No": nothing opened, nothing written, no copy.
        m_boxes->clear();
        m_boxes->answer(sorami::IDNO);
        EXPECT_FALSE(GetDB()->OpenUserDb(u"kim"_s, QString(), kForm));
        EXPECT_FALSE(GetDB()->IsOpen());
        EXPECT_FALSE(GetDB()->LastOpenRefusedPassword());
        ASSERT_EQ(m_boxes->count(), 1);
        const QString question = m_boxes->lastText();
        EXPECT_TRUE(question.startsWith(path + u"\n\n가계부 파일의 색인이 손상되었습니다."_s)) << question.toStdString();
        EXPECT_TRUE(question.contains(u"다음 이름으로 복사해 둡니다:\n"_s + SMDao::GetBackupFolder() + u"/kim_고치기전_"_s))
            << question.toStdString();
        EXPECT_TRUE(question.endsWith(u"색인을 다시 만들까요?"_s));
        EXPECT_TRUE(question.contains(u"저장된 값이 색인과 다른 행이 있습니다."_s)) << question.toStdString();
        EXPECT_TRUE(question.contains(QString::fromUtf8(c.listed))) << question.toStdString();
        EXPECT_EQ(dbtest::ReadBytes(path), damaged);
        EXPECT_TRUE(RepairCopies().isEmpty());

        // "Yes": a copy of the damaged file, the index rebuilt, logged in.
        m_boxes->clear();
        m_boxes->answer(sorami::IDYES);
        ASSERT_TRUE(GetDB()->OpenUserDb(u"kim"_s, QString(), kForm));
        ASSERT_EQ(m_boxes->count(), 2);
        const QStringList copies = RepairCopies();
        ASSERT_EQ(copies.size(), 1);
        const QString copy = SMDao::GetBackupFolder() + u'/' + copies.first();
        EXPECT_EQ(m_boxes->lastText(),
                  path + u"\n\n색인을 다시 만들었습니다. 고치기 전의 파일은 다음 이름으로 남겨 두었습니다:\n"_s + copy);
        GetDB()->Close();
        EXPECT_EQ(dbtest::IntegrityCheck(path), u"ok"_s);
        EXPECT_EQ(Count(path, QString(), kDate), c.afterwards);
        EXPECT_EQ(Count(path, u"not indexed"_s, kDate), c.afterwards);
        EXPECT_EQ(Sql(path, u"select count(*) from t_transfer where t_date between '2024-01-01' and '2024-01-31'"_s),
                  Sql(path, u"select count(*) from t_transfer not indexed where t_date between '2024-01-01' and "
                            "'2024-01-31'"_s));
        // The copy is the file as it was.
        EXPECT_EQ(Sql(copy, u"pragma quick_check"_s), QStringList{u"ok"_s});
        EXPECT_NE(dbtest::IntegrityCheck(copy), u"ok"_s);
        QFile::remove(copy);
        dbtest::WriteBytes(path, whole);
    }
}

// Only the user who may open the file has it repaired: with a wrong
// password nothing is offered and nothing changes.
TEST_F(LedgerCheckTest, AWrongPasswordIsOfferedNothing)
{
    const QString path = MakeLedger();
    const QByteArray whole = dbtest::ReadBytes(path);
    QByteArray damaged = whole;
    const qsizetype at = sorami::test::FindTextInLeaves(path, u"tranfer_date_idx"_s, kDate);
    ASSERT_GE(at, 0);
    damaged[at + 18] = char(damaged[at + 18] ^ 0x01);
    dbtest::WriteBytes(path, damaged);
    EXPECT_FALSE(GetDB()->OpenUserDb(u"kim"_s, QString(), u"WRONG"_s));
    EXPECT_TRUE(GetDB()->LastOpenRefusedPassword());
    EXPECT_EQ(m_boxes->count(), 0);
    EXPECT_EQ(dbtest::ReadBytes(path), damaged);
    dbtest::WriteBytes(path, whole);
}

// The check, and the rebuild, run as long work in the program's words; a
// cancelled one leaves the file as it was and opens nothing.
TEST_F(LedgerCheckTest, CheckAndRebuildRunAsLongWorkAndCanBeCancelled)
{
    const QString path = MakeLedger();
    QStringList asked;
    QString cancelAt;
    sorami::SetLongWorkRunner([&](const QString& text, const sorami::LongWork& work) {
        asked << text;
        std::atomic<bool> cancel{text == cancelAt};
        work(cancel);
        return !cancel;
    });
    ASSERT_TRUE(GetDB()->OpenUserDb(u"kim"_s, QString(), kForm));
    GetDB()->Close();
    EXPECT_EQ(asked, QStringList{kCheckWords});

    const QByteArray whole = dbtest::ReadBytes(path);
    QByteArray damaged = whole;
    const qsizetype at = sorami::test::FindTextInLeaves(path, u"tranfer_date_idx"_s, kDate);
    ASSERT_GE(at, 0);
    damaged[at + 18] = char(damaged[at + 18] ^ 0x01);
    for (const QString& cancelled : {kCheckWords, kRebuildWords}) {
        SCOPED_TRACE(cancelled.toStdString());
        dbtest::WriteBytes(path, damaged);
        asked.clear();
        cancelAt = cancelled;
        m_boxes->clear();
        m_boxes->setDefaultAnswer(sorami::IDYES);
        EXPECT_FALSE(GetDB()->OpenUserDb(u"kim"_s, QString(), kForm));
        EXPECT_FALSE(GetDB()->IsOpen());
        EXPECT_FALSE(GetDB()->LastOpenRefusedPassword());
        EXPECT_EQ(asked.last(), cancelled);
        // Only the question, when the check had ended.
        EXPECT_EQ(m_boxes->count(), cancelled == kCheckWords ? 0 : 1);
        EXPECT_EQ(dbtest::ReadBytes(path), damaged);
        EXPECT_TRUE(RepairCopies().isEmpty());
    }
    dbtest::WriteBytes(path, whole);
}

// A ledger that can be read but not written is refused at the login in
// plain words (never the developer box at the first save), and the file is
// left as it was; once it can be written again, the login works.
TEST_F(LedgerCheckTest, LedgersThatCannotBeWrittenAreRefusedSayingWhy)
{
    struct Case {
        const char* name;
        // Makes the ledger unwritable; false where that cannot be done here.
        std::function<bool(const QString& path)> make;
        std::function<void(const QString& path)> undo;
        const char* reason;
    };
    QByteArray whole;
    const Case cases[] = {
        {"a newer file format", [&](const QString& path) {
             QByteArray b = dbtest::ReadBytes(path);
             b[18] = 3;
             dbtest::WriteBytes(path, b);
             return true;
         },
         [&](const QString& path) { dbtest::WriteBytes(path, whole); },
         "파일 머리에 적힌 형식 번호(쓰기 3, 읽기 1)가 이 프로그램이 쓸 수 있는 형식보다 높습니다."},
        {"an immutable file", [](const QString& path) { return sorami::test::MakeImmutable(path); },
         [](const QString& path) { sorami::test::MakeMutable(path); },
         "가계부 파일이 바꿀 수 없도록 잠겨 있습니다(변경 불가 속성)."},
        {"an immutable folder", [](const QString& path) { return sorami::test::MakeImmutable(QFileInfo(path).path()); },
         [](const QString& path) { sorami::test::MakeMutable(QFileInfo(path).path()); },
         "가계부 파일이 있는 폴더가 바꿀 수 없도록 잠겨 있습니다(변경 불가 속성). 저장할 때마다 소라미는 가계부 파일 "
         "옆에 잠깐 쓰는 파일(kim.db-journal)을 만듭니다."},
        {"a read-only file for its owner", [](const QString& path) {
             return ::geteuid() != 0 && QFile::setPermissions(path, QFile::ReadOwner);
         },
         [](const QString& path) { QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner); },
         "가계부 파일에 쓰기 권한이 없습니다(읽기 전용 파일)."},
    };
    const QString path = MakeLedger();
    whole = dbtest::ReadBytes(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.make(path)) {
            std::printf("[   SKIP   ] %s cannot be made here\n", c.name);
            continue;
        }
        const QByteArray before = dbtest::ReadBytes(path);
        m_boxes->clear();
        EXPECT_FALSE(GetDB()->OpenUserDb(u"kim"_s, QString(), kForm));
        EXPECT_FALSE(GetDB()->IsOpen());
        EXPECT_FALSE(GetDB()->LastOpenRefusedPassword());
        ASSERT_EQ(m_boxes->count(), 1);
        EXPECT_EQ(m_boxes->shown().last().caption, u"소라미2"_s);
        const QString text = m_boxes->lastText();
        EXPECT_TRUE(text.startsWith(path + u"\n\n가계부 파일에 저장할 수 없어 열지 않았습니다."_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.reason))) << text.toStdString();
        EXPECT_EQ(dbtest::ReadBytes(path), before);
        EXPECT_FALSE(QFileInfo::exists(path + u"-journal"_s));
        c.undo(path);
        m_boxes->clear();
        EXPECT_TRUE(GetDB()->OpenUserDb(u"kim"_s, QString(), kForm)) << m_boxes->lastText().toStdString();
        GetDB()->Close();
    }
}

// A ledger on a device mounted read-only: the same refusal, naming the device.
TEST_F(LedgerCheckTest, ALedgerOnAReadOnlyDeviceIsRefusedSayingWhy)
{
    sorami::test::SmallDisk disk(4096);
    if (!disk.available())
        GTEST_SKIP() << disk.why().toStdString();
    sorami::SetDataFolder(disk.path());
    const QString path = MakeLedger();
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(disk.path()).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
    EXPECT_FALSE(GetDB()->OpenUserDb(u"kim"_s, QString(), kForm));
    EXPECT_FALSE(GetDB()->IsOpen());
    ASSERT_EQ(m_boxes->count(), 1);
    EXPECT_TRUE(m_boxes->lastText().contains(u"가계부 파일이 읽기 전용으로 연결된 장치(USB 메모리, CD 등)에 있습니다."_s))
        << m_boxes->lastText().toStdString();
    ::mount("tmpfs", QFile::encodeName(disk.path()).constData(), "tmpfs", MS_REMOUNT, nullptr);
    sorami::SetDataFolder(m_folder->path());
}
