// What a login does with a ledger that is not sound: indexes that disagree
// with their tables (which a quick check does not see) are found and, on
// the user's word and after a copy, rebuilt; a ledger that can be read but
// not written is refused saying why; the check runs as long work in the
// program's words and can be cancelled. sqlite3 judges the files.

#include "DB/LedgerCheck.h"
#include "DB/SMDao.h"
#include "DB/tests/DbTestUtil.h"
#include "core/AppServices.h"
#include "core/DataFolder.h"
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
const QString kCheckWords = u"가계부 파일을 확인하는 중입니다..."_s;
const QString kRebuildWords = u"가계부 파일의 색인을 다시 만드는 중입니다..."_s;
// The date that rows 48, 132, ..., 552 of the ledger below carry.
const QString kDate = u"2024-01-21"_s;

class LedgerCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::make_unique<sorami::test::TempFolder>();
        UseDataFolder(m_folder->path());
        m_boxes = std::make_unique<sorami::test::ScriptedMessageBox>();
        GetDB()->Close();
    }
    void TearDown() override
    {
        GetDB()->Close();
        m_boxes.reset();
        sorami::SetDataFolder(QString());
        m_folder.reset();
    }
    void UseDataFolder(const QString& folder)
    {
        sorami::SetDataFolder(folder);
        m_data = folder;
    }
    QString UserPath(const QString& id) const { return m_data + "/UserDb_6/" + id + ".db"; }
    static QStringList Sql(const QString& file, const QString& sql)
    {
        return dbtest::Sqlite3(file, {sql}).split(u'\n', Qt::SkipEmptyParts);
    }
    // The user "kim" with 600 transactions over 2024, closed.
    QString MakeLedger()
    {
        m_boxes->setDefaultAnswer(sorami::IDNO);
        EXPECT_TRUE(GetDB()->CreateUserDb(u"kim"_s, kForm, false));
        GetDB()->Close();
        const QString path = UserPath(u"kim"_s);
        dbtest::Sqlite3(path, {u"with recursive n(i) as (select 1 union all select i + 1 from n where i < 600) "
                                  "insert into t_transfer (t_date, t_low, t_memo, t_from, t_to, t_money, t_type) "
                                  "select printf('2024-%02d-%02d', i % 12 + 1, i % 28 + 1), 1, printf('메모 %d', i), 1, "
                                  "-1, i * 100, 0 from n;"_s});
        EXPECT_EQ(dbtest::IntegrityCheck(path), u"ok"_s);
        m_boxes->clear();
        return path;
    }
    // Where text (as the file stores it, UTF-16) first stands in a leaf page
    // of the tree named; -1 when nowhere.
    static qsizetype FindInLeaves(const QString& path, const QByteArray& bytes, const QString& tree, const QString& text)
    {
        const int page = Sql(path, u"pragma page_size"_s).value(0).toInt();
        const QByteArray needle(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        for (const QString& no : Sql(path, u"select pageno from dbstat where name='%1' and pagetype='leaf' "
                                            "order by pageno"_s.arg(tree))) {
            const qsizetype start = qsizetype(no.toInt() - 1) * page;
            const qsizetype at = bytes.indexOf(needle, start);
            if (at >= 0 && at + needle.size() <= start + page)
                return at;
        }
        return -1;
    }
    static int Count(const QString& path, const QString& how, const QString& date)
    {
        return Sql(path, u"select count(*) from t_transfer %1 where t_date='%2'"_s.arg(how, date)).value(0).toInt();
    }
    QStringList RepairCopies() const
    {
        return QDir(SMDao::GetBackupFolder()).entryList({u"kim_고치기전_*.db"_s}, QDir::Files);
    }

    std::unique_ptr<sorami::test::TempFolder> m_folder;
    std::unique_ptr<sorami::test::ScriptedMessageBox> m_boxes;
    QString m_data;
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
            FindInLeaves(path, whole, c.side == Side::Index ? u"tranfer_date_idx"_s : u"t_transfer"_s, kDate);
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
    QByteArray damaged = dbtest::ReadBytes(path);
    const qsizetype at = FindInLeaves(path, damaged, u"tranfer_date_idx"_s, kDate);
    ASSERT_GE(at, 0);
    damaged[at + 18] = char(damaged[at + 18] ^ 0x01);
    dbtest::WriteBytes(path, damaged);
    EXPECT_FALSE(GetDB()->OpenUserDb(u"kim"_s, QString(), u"WRONG"_s));
    EXPECT_TRUE(GetDB()->LastOpenRefusedPassword());
    EXPECT_EQ(m_boxes->count(), 0);
    EXPECT_EQ(dbtest::ReadBytes(path), damaged);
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

    QByteArray damaged = dbtest::ReadBytes(path);
    const qsizetype at = FindInLeaves(path, damaged, u"tranfer_date_idx"_s, kDate);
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
    UseDataFolder(disk.path());
    const QString path = MakeLedger();
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(disk.path()).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
    EXPECT_FALSE(GetDB()->OpenUserDb(u"kim"_s, QString(), kForm));
    EXPECT_FALSE(GetDB()->IsOpen());
    ASSERT_EQ(m_boxes->count(), 1);
    EXPECT_TRUE(m_boxes->lastText().contains(u"가계부 파일이 읽기 전용으로 연결된 장치(USB 메모리, CD 등)에 있습니다."_s))
        << m_boxes->lastText().toStdString();
    ::mount("tmpfs", QFile::encodeName(disk.path()).constData(), "tmpfs", MS_REMOUNT, nullptr);
    UseDataFolder(m_folder->path());
}
