// The category file against a ledger: export and import round trip, the
// all-or-nothing import, account kinds, and the default categories.

#include "DB/ItemDao.h"
#include "DB/ItemFile.h"
#include "DB/tests/DaoTestLedger.h"
#include "DB/tests/DbTestUtil.h"
#include "core/SafeSave.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray Utf16File(const QString& text)
{
    QByteArray out("\xFF\xFE", 2);
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xff));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

class ItemFileTest : public DaoTestLedger {
protected:
    void TearDown() override
    {
        ItemDao::SetDefaultItemFilePathForTest(QString());
        DaoTestLedger::TearDown();
    }
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_folder->file(name);
        dbtest::WriteBytes(path, bytes);
        return path;
    }
    // Kind, parent name, name and order of every category, in a stable order.
    static QStringList Tree()
    {
        return Rows(u"select c.it_isincome, ifnull(p.it_name, '-'), c.it_name, c.it_order, c.it_use, ifnull(c.it_memo, ''), "
            "c.it_flag from t_item c left join t_item p on c.it_highkey = p.it_key "
            "order by c.it_isincome, ifnull(p.it_order, c.it_order), c.it_highkey <> -1, c.it_order"_s);
    }
};

} // namespace

TEST_F(ItemFileTest, ExportThenImportGivesTheSameTree)
{
    ASSERT_TRUE(Item_Import(Write("in.txt", Utf16File(u"[지출]\n식비\n\t외식\n\t간'식\n교통\n\t버스\n빈 대분류\n[수입]\n급여\n\t월급\n[대체]\n저축\n\t적금\n"_s))));
    EXPECT_EQ(m_boxes->count(), 0);
    // Give the rows some use, memos and properties: the file does not carry them.
    Exec(u"update t_item set it_use=5, it_memo='m', it_prop=2, it_flag=3 where it_name='외식'"_s);
    const QString out = m_folder->file("out.txt");
    ASSERT_TRUE(ItemDao::ExportItemsToFile(out));
    const QByteArray exported = dbtest::ReadBytes(out);
    EXPECT_EQ(exported, Utf16File(u"#가계부 '소라미'의 항목 내보내기 파일입니다.^^\n"
                                                 "[지출]\n식비\n\t외식\n\t간'식\n교통\n\t버스\n"
                                                 "[수입]\n급여\n\t월급\n[대체]\n저축\n\t적금\n"_s));

    Exec(u"delete from t_item"_s);
    ASSERT_TRUE(Item_Import(out));
    EXPECT_EQ(Tree(), (QStringList{
                          "0|-|식비|0|0||-1", "0|식비|외식|0|0||-1", "0|식비|간'식|1|0||-1",
                          "0|-|교통|1|0||-1", "0|교통|버스|0|0||-1",
                          "1|-|급여|0|0||-1", "1|급여|월급|0|0||-1",
                          "2|-|저축|0|0||-1", "2|저축|적금|0|0||-1"}));
    // A file that cannot be written.
    m_boxes->clear();
    EXPECT_FALSE(ItemDao::ExportItemsToFile(m_folder->file("no/such/folder/out.txt")));
    EXPECT_EQ(m_boxes->lastText(), u"File open error!!"_s);
    // An empty ledger exports nothing and makes no file.
    Exec(u"delete from t_item"_s);
    EXPECT_FALSE(ItemDao::ExportItemsToFile(m_folder->file("none.txt")));
    EXPECT_FALSE(QFile::exists(m_folder->file("none.txt")));
}

// A full disk (a file-size limit in a child process) fails the export,
// keeps the old file byte for byte and tells the user.
TEST_F(ItemFileTest, ExportOnAFullDiskKeepsTheOldFile)
{
    ASSERT_TRUE(Item_Import(Write("in.txt", Utf16File(u"[지출]\n식비\n\t외식\n교통\n\t버스\n[수입]\n급여\n"_s))));
    const QString out = Write("out.txt", QByteArray("an older export"));
    const QString result = sorami::test::RunInChild(
        [&] {
            m_boxes->clear();
            const bool ok = ItemDao::ExportItemsToFile(out);
            return u"%1|%2"_s.arg(ok ? "exported" : "refused", m_boxes->lastText());
        },
        32);
    EXPECT_TRUE(result.startsWith(u"refused|디스크 공간이 부족하여 저장하지 못했습니다."_s)) << result.toStdString();
    EXPECT_EQ(dbtest::ReadBytes(out), QByteArray("an older export"));
    EXPECT_EQ(QDir(m_folder->path()).entryList({"out.txt*"}, QDir::Files | QDir::Hidden), QStringList{"out.txt"});
}

// The same on a disk that is really full (a small tmpfs), and a link at the
// chosen name: the link is replaced by the file and what it pointed to is
// not written.
TEST_F(ItemFileTest, ExportKeepsOldFilesOnAFullTmpfsAndNeverWritesThroughALink)
{
    ASSERT_TRUE(Item_Import(Write("in.txt", Utf16File(u"[지출]\n식비\n\t외식\n교통\n\t버스\n[수입]\n급여\n"_s))));
    const QByteArray exported = Utf16File(u"#가계부 '소라미'의 항목 내보내기 파일입니다.^^\n"
                                                         "[지출]\n식비\n\t외식\n교통\n\t버스\n"_s);

    const QString outside = Write("outside.txt", QByteArray("someone else's file"));
    const QString link = m_folder->file("link.txt");
    ASSERT_TRUE(QFile::link(outside, link));
    m_boxes->clear();
    ASSERT_TRUE(ItemDao::ExportItemsToFile(link));
    EXPECT_EQ(m_boxes->count(), 0);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(dbtest::ReadBytes(link), exported);
    EXPECT_EQ(dbtest::ReadBytes(outside), QByteArray("someone else's file"));

    sorami::test::SmallDisk disk(64);
    if (!disk.available())
        GTEST_SKIP() << disk.why().toStdString();
    const QString out = disk.file("out.txt");
    dbtest::WriteBytes(out, QByteArray("an older export"));
    disk.Fill();
    EXPECT_FALSE(ItemDao::ExportItemsToFile(out));
    EXPECT_EQ(m_boxes->lastText(), sorami::DiskFullMessage());
    EXPECT_EQ(dbtest::ReadBytes(out), QByteArray("an older export"));
    EXPECT_EQ(sorami::test::FolderEntries(disk.path()), (QStringList{"filler", "out.txt"}));
}

TEST_F(ItemFileTest, ABadFileChangesNothingAndReplaceIsAllOrNothing)
{
    ASSERT_TRUE(Item_Import(Write("a.txt", Utf16File(u"[지출]\n식비\n\t외식\n"_s))));
    const QStringList before = Tree();

    struct Bad { const char* file; QByteArray bytes; const char16_t* message; };
    const Bad bad[] = {
        {"ansi.txt", QByteArray("[\xC1\xF6\xC3\xE2]\n"), u"import할 항목파일을 유니코드"},
        {"utf8.txt", QByteArray("\xEF\xBB\xBF[지출]\n"), u"import할 항목파일을 유니코드"},
        {"late.txt", Utf16File(u"[지출]\n새분류\n\t새소분류\n\t또\n[이상]\n"_s), u"잘못된 항목 코드입니다."},
        {"orphan.txt", Utf16File(u"[수입]\n\t월급\n"_s), u"대분류가 지정되지 않은"},
        {"kind.txt", Utf16File(u"[지출]\n식\n[자산]\n은행|\n"_s), u"자산 종류의 코드가 잘못되었습니다."},
    };
    for (const Bad& b : bad) {
        for (bool replace : {false, true}) {
            SCOPED_TRACE(std::string(b.file) + (replace ? " replace" : " add"));
            m_boxes->clear();
            EXPECT_FALSE(Item_Import(Write(b.file, b.bytes), replace));
            ASSERT_EQ(m_boxes->count(), 1);
            EXPECT_TRUE(m_boxes->lastText().startsWith(QString::fromUtf16(b.message)))
                << m_boxes->lastText().toStdString();
            EXPECT_EQ(Tree(), before);
            EXPECT_EQ(Q(u"select count(*) from t_acctype"_s), u"0"_s);
        }
    }
    // A file that cannot be read: false, no message.
    m_boxes->clear();
    EXPECT_FALSE(Item_Import(m_folder->file("missing.txt"), true));
    EXPECT_EQ(m_boxes->count(), 0);
    EXPECT_EQ(Tree(), before);

    // A database failure part-way rolls back the deletion too.
    Exec(u"create trigger no_x before insert on t_item when new.it_name='X' "
                        "begin select raise(abort, 'refused by test'); end"_s);
    EXPECT_FALSE(Item_Import(Write("x.txt", Utf16File(u"[지출]\n가\n\t나\nX\n"_s)), true));
    EXPECT_EQ(Tree(), before);
    EXPECT_FALSE(GetDB()->Connection().inTransaction());

    // A good file with replace: the old categories are gone, the new ones in.
    m_boxes->clear();
    ASSERT_TRUE(Item_Import(Write("b.txt", Utf16File(u"[수입]\n급여\n\t월급\n"_s)), true));
    EXPECT_EQ(Tree(), (QStringList{"1|-|급여|0|0||-1", "1|급여|월급|0|0||-1"}));
    // Without replace, the imported ones come after the existing ones.
    ASSERT_TRUE(Item_Import(Write("c.txt", Utf16File(u"[수입]\n상여\n"_s))));
    EXPECT_EQ(Q(u"select count(*) from t_item"_s), u"3"_s);
    EXPECT_EQ(m_boxes->count(), 0);
}

// What a read of a category file tells the user: the reason a refused file
// is refused, and nothing for a file that was read or cannot be opened (a
// folder, a missing file).
TEST_F(ItemFileTest, OnlyARefusedReadHasAMessage)
{
    using ItemFile::ReadResult;
    QDir(m_folder->path()).mkdir(u"folder.txt"_s);
    const struct {
        QString path;
        ReadResult result;
        const char16_t* message; // the start of the message; null for none
    } cases[] = {
        {Write("good.txt", Utf16File(u"[지출]\n식비\n\t외식\n"_s)), ReadResult::Ok, nullptr},
        {m_folder->file("missing.txt"), ReadResult::CannotOpen, nullptr},
        {m_folder->file("folder.txt"), ReadResult::CannotOpen, nullptr},
        {Write("ansi.txt", QByteArray("[\xC1\xF6\xC3\xE2]\n")), ReadResult::Refused, u"import할 항목파일을 유니코드"},
        {Write("orphan.txt", Utf16File(u"[수입]\n\t월급\n"_s)), ReadResult::Refused, u"대분류가 지정되지 않은"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QList<ItemFile::Entry> entries;
        QString error;
        const ReadResult result = ItemFile::ReadFile(c.path, &entries, &error);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(entries.isEmpty(), result != ReadResult::Ok);
        const QString message = ItemFile::ReadResultMessage(result, error);
        if (c.message) {
            EXPECT_TRUE(message.startsWith(QString::fromUtf16(c.message))) << message.toStdString();
        } else {
            EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        }
    }
}

TEST_F(ItemFileTest, TheImportCommandAsksWhetherToReplace)
{
    ASSERT_TRUE(Item_Import(Write("a.txt", Utf16File(u"[지출]\n식비\n\t외식\n"_s))));
    const QString b = Write("b.txt", Utf16File(u"[지출]\n교통\n\t버스\n"_s));
    m_boxes->answer(sorami::IDNO);
    ASSERT_TRUE(ItemDao::ImportItemsFromFile(b));
    ASSERT_EQ(m_boxes->count(), 2);
    EXPECT_EQ(m_boxes->shown()[0].text, ItemDao::ImportReplaceQuestion());
    EXPECT_EQ(m_boxes->lastText(), u"항목 가져오기가 성공했습니다."_s);
    EXPECT_EQ(Q(u"select count(*) from t_item"_s), u"4"_s);

    m_boxes->clear();
    m_boxes->answer(sorami::IDYES);
    ASSERT_TRUE(ItemDao::ImportItemsFromFile(b));
    EXPECT_EQ(Rows(u"select it_name from t_item order by it_key"_s), (QStringList{"교통", "버스"}));

    // Yes to replacing, then a bad file: the categories stay, no success text.
    m_boxes->clear();
    m_boxes->answer(sorami::IDYES);
    EXPECT_FALSE(ItemDao::ImportItemsFromFile(Write("bad.txt", QByteArray("[지출]\n"))));
    EXPECT_EQ(m_boxes->count(), 2);
    EXPECT_NE(m_boxes->lastText(), u"항목 가져오기가 성공했습니다."_s);
    EXPECT_EQ(Rows(u"select it_name from t_item order by it_key"_s), (QStringList{"교통", "버스"}));
}

// Importing into kept categories merges: what is there already (same kind,
// high and low names) is not added again, new low categories go under the
// existing high one after its own, new high ones after the kind's. The
// ledger is read back with the sqlite3 tool.
TEST_F(ItemFileTest, ImportingIntoKeptCategoriesMerges)
{
    ItemDao::SetDefaultItemFilePathForTest(QString());
    ASSERT_TRUE(ItemDao::InsertDefaultItems(false));
    const QString tree = u"select c.it_isincome || '|' || ifnull(p.it_name, '-') || '|' || c.it_name || '|' || c.it_order "
                         u"from t_item c left join t_item p on c.it_highkey = p.it_key "
                         u"order by c.it_isincome, ifnull(p.it_order, c.it_order), ifnull(p.it_key, c.it_key), "
                         u"c.it_highkey <> -1, c.it_order, c.it_key"_s;
    auto cli = [&](const QString& sql) { return sorami::test::SqliteAnswer(m_path, sql); };
    const QString before = cli(tree);
    const int rows = cli("select count(*) from t_item").toInt();
    ASSERT_GT(rows, 50);

    // The file just exported, imported keeping the categories: nothing new.
    const QString out = m_folder->file("out.txt");
    ASSERT_TRUE(ItemDao::ExportItemsToFile(out));
    m_boxes->answer(sorami::IDNO);
    ASSERT_TRUE(ItemDao::ImportItemsFromFile(out));
    EXPECT_EQ(m_boxes->shown()[0].type, unsigned(sorami::MB_YESNO | sorami::MB_ICONQUESTION | sorami::MB_DEFBUTTON2));
    EXPECT_EQ(cli("select count(*) from t_item").toInt(), rows);
    EXPECT_EQ(cli(tree), before);

    // Partly new: one low category under a kept high one, one new high one.
    Exec(u"delete from t_item"_s);
    ASSERT_TRUE(Item_Import(Write("a.txt", Utf16File(u"[지출]\n식비\n\t외식\n\t간식\n교통\n\t버스\n[수입]\n식비\n\t환급\n"_s))));
    ASSERT_TRUE(Item_Import(Write("b.txt", Utf16File(u"[지출]\n여가\n\t영화\n식비\n\t외식\n\t커피\n[수입]\n식비\n\t환급\n\t외식\n"_s))));
    EXPECT_EQ(cli(tree).split(u'\n'), (QStringList{
                                          "0|-|식비|0", "0|식비|외식|0", "0|식비|간식|1", "0|식비|커피|2",
                                          "0|-|교통|1", "0|교통|버스|0", "0|-|여가|2",
                                          "0|여가|영화|0", "1|-|식비|0", "1|식비|환급|0", "1|식비|외식|1"}));
    // Replacing takes the file as it is.
    m_boxes->clear();
    m_boxes->answer(sorami::IDYES);
    ASSERT_TRUE(ItemDao::ImportItemsFromFile(Write("c.txt", Utf16File(u"[지출]\n식비\n\t외식\n"_s))));
    EXPECT_EQ(cli(tree).split(u'\n'), (QStringList{"0|-|식비|0", "0|식비|외식|0"}));
}

TEST_F(ItemFileTest, AccountKindLines)
{
    ASSERT_TRUE(Item_Import(Write("k.txt", Utf16File(u"[자산]\n국민은행|4\n현금\n|이상한\n[지출]\n식비\n[자산]\n신용'카드|2\n"_s))));
    EXPECT_EQ(Rows(u"select at_name, at_type, at_order from t_acctype order by at_key"_s),
              (QStringList{"국민은행|4|0", "현금|1|1", "|이상한|1|2", "신용'카드|2|3"}));
}

TEST_F(ItemFileTest, DefaultCategories)
{
    // The shipped file: categories, kinds and the fee category.
    EXPECT_TRUE(ItemDao::HasDefaultItemFile());
    m_boxes->answer(sorami::IDYES);
    ASSERT_TRUE(ItemDao::InsertDefaultItems());
    ASSERT_EQ(m_boxes->count(), 1);
    EXPECT_EQ(m_boxes->lastText(), u"기본 항목코드를 입력하겠습니까?"_s);
    const int fee = ItemDao::GetFeeItem();
    EXPECT_EQ(Q(u"select it_name || '|' || it_isincome || '|' || (it_highkey <> -1) from t_item "
                               "where it_key=?1"_s,
                {fee}),
              u"수수료|0|1"_s);
    for (int kind = 0; kind < 3; ++kind)
        EXPECT_GE(Q(u"select count(*) from itemview where income=?1"_s, {kind}).toInt(), 5);
    EXPECT_GE(Q(u"select count(*) from t_acctype"_s).toInt(), 5);
    EXPECT_EQ(Q(u"select at_type from t_acctype where at_key=1"_s), u"1"_s);

    // No: nothing, and true.
    Exec(u"delete from t_item"_s);
    m_boxes->answer(sorami::IDNO);
    EXPECT_TRUE(ItemDao::InsertDefaultItems());
    EXPECT_EQ(Q(u"select count(*) from t_item"_s), u"0"_s);

    // A file without "수수료": the categories come in, but the result is false.
    ItemDao::SetDefaultItemFilePathForTest(Write("d.txt", Utf16File(u"[지출]\n식비\n\t외식\n"_s)));
    EXPECT_FALSE(ItemDao::InsertDefaultItems(false));
    EXPECT_EQ(Q(u"select count(*) from t_item"_s), u"2"_s);

    // A refused default file: false, the user told why, nothing added.
    Exec(u"delete from t_item"_s);
    ItemDao::SetDefaultItemFilePathForTest(Write("e.txt", QByteArray("[지출]\n")));
    m_boxes->clear();
    EXPECT_FALSE(ItemDao::InsertDefaultItems(false));
    ASSERT_EQ(m_boxes->count(), 1);
    EXPECT_TRUE(m_boxes->lastText().startsWith(u"import할 항목파일을 유니코드"_s)) << m_boxes->lastText().toStdString();
    EXPECT_EQ(Q(u"select count(*) from t_item"_s), u"0"_s);

    // No default file: false, nothing asked.
    ItemDao::SetDefaultItemFilePathForTest(m_folder->file("nothing-here.txt"));
    m_boxes->clear();
    EXPECT_FALSE(ItemDao::HasDefaultItemFile());
    EXPECT_FALSE(ItemDao::InsertDefaultItems());
    EXPECT_EQ(m_boxes->count(), 0);
}

// Every name the editor accepts survives export and import unchanged; every
// name it refuses is one the file could not carry, and the export refuses to
// write a file with such a name rather than one its import refuses or alters.
TEST_F(ItemFileTest, AwkwardNamesRoundTripAndUncarriableNamesAreRefused)
{
    const QStringList carried = {u"간'식"_s,          u"a#b"_s,
                                 u"x[y]"_s,          u"두  칸"_s,
                                 u"|자산|1"_s,       u"😀 이모지"_s,
                                 u"\"따옴표\""_s,     QString(ItemFile::kMaxCategoryName, u'가')};
    for (const QString& name : carried)
        EXPECT_EQ(ItemFile::CategoryNameProblem(name), QString()) << name.toStdString();
    const struct {
        QString name;
        const char16_t* message;
    } refused[] = {
        {QString(), u"이름이 비었습니다.."},
        {u"탭\t이름"_s, u"제어 문자"},
        {u"줄\n바꿈"_s, u"제어 문자"},
        {u"줄\r바꿈"_s, u"제어 문자"},
        {u" 앞공백"_s, u"공백으로 시작하거나 끝날 수 없습니다"},
        {u"뒤공백 "_s, u"공백으로 시작하거나 끝날 수 없습니다"},
        {u"#주석"_s, u"# 이나 [ 로 시작할 수 없습니다"},
        {u"[지출]"_s, u"# 이나 [ 로 시작할 수 없습니다"},
        {QString(ItemFile::kMaxCategoryName + 1, u'가'), u"너무 깁니다"},
    };
    for (const auto& r : refused)
        EXPECT_TRUE(ItemFile::CategoryNameProblem(r.name).contains(QString::fromUtf16(r.message)))
            << r.name.toStdString();

    // Round trip: every carried name as a high and as a low category.
    int order = 0;
    for (const QString& name : carried) {
        int high = -1, low = -1;
        ASSERT_TRUE(ItemDao::InsertItem(0, name, &high, order++, -1, -1, QString()));
        ASSERT_TRUE(ItemDao::InsertItem(0, name, &low, 0, high, -1, QString()));
    }
    const QStringList before = Tree();
    const QString out = m_folder->file("awkward.txt");
    ASSERT_TRUE(ItemDao::ExportItemsToFile(out));
    ASSERT_TRUE(Item_Import(out, true));
    EXPECT_EQ(Tree(), before);
    EXPECT_EQ(m_boxes->count(), 0);

    // One name the file cannot carry: no file at all, and a message.
    for (const auto& r : refused) {
        if (r.name.isEmpty())
            continue;
        Exec(u"delete from t_item"_s);
        int high = -1, low = -1;
        ASSERT_TRUE(ItemDao::InsertItem(0, u"식비"_s, &high, 0, -1, -1, QString()));
        ASSERT_TRUE(ItemDao::InsertItem(0, r.name, &low, 0, high, -1, QString()));
        const QString bad = m_folder->file("bad.txt");
        m_boxes->clear();
        EXPECT_FALSE(ItemDao::ExportItemsToFile(bad)) << r.name.toStdString();
        EXPECT_FALSE(QFile::exists(bad));
        EXPECT_TRUE(m_boxes->lastText().startsWith(u"항목 파일에 쓸 수 없는 이름이 있어"_s));
    }
}
