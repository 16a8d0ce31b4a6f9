// Favourite entries: storing, listing in order, reordering all or nothing.

#include "DB/AutoDao.h"
#include "DB/InputDao.h"
#include "DB/tests/DaoTestLedger.h"

#include <QSet>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// Runs the favourite entries against the fixture's ledger and compares what the list shows after
// inserts, reorders, edits and deletes. Add packs a template and returns its key, the tests hand
// keys to UpdateOrder in the wanted order, and Texts reads one type back as display strings. Each
// string starts with its two-digit place in the list, so one comparison covers both order and
// title. The amount test at the end needs no ledger and only parses a text.
class InputDaoTest : public DaoTestLedger {
protected:
    // The load's result is dropped, so a failed load shows up only as missing strings in the
    // caller's comparison.
    static QStringList Texts(int type)
    {
        std::vector<InputListEntry> rows;
        InputDao::LoadInputList(type, rows);
        QStringList out;
        for (const InputListEntry& e : rows)
            out << e.text;
        return out;
    }
    // EXPECT_TRUE is used because gtest's ASSERT macros cannot stand in a function that returns a
    // value; a failed insert is therefore recorded while the test runs on.
    static int Add(int type, const QString& title)
    {
        _tagTransfer t;
        t.memo = title + u" 메모"_s;
        t.money = 1000;
        int key = -1;
        EXPECT_TRUE(InputDao::InsertInput(type, AutoDao::PackTemplate(title, t), &key));
        return key;
    }
};

} // namespace

TEST_F(InputDaoTest, EntriesAreListedPerTypeWithNewOnesFirst)
{
    // A type without entries makes the load return false, while reordering an empty list of keys
    // succeeds.
    std::vector<InputListEntry> none;
    EXPECT_FALSE(InputDao::LoadInputList(1, none));
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(InputDao::UpdateOrder({}));

    const int a = Add(1, u"점심"_s);
    const int b = Add(1, u"it's 커피"_s);
    Add(0, u"월급"_s);
    ASSERT_TRUE(InputDao::UpdateOrder({ b, a }));
    EXPECT_EQ(Texts(1), (QStringList { "01 it's 커피", "02 점심" }));
    const int c = Add(1, u"택시"_s);
    const int d = Add(1, u"버스"_s);
    const QStringList listed = Texts(1);
    ASSERT_EQ(listed.size(), 4);
    // The two without a position come before the ordered ones.
    EXPECT_EQ((QSet<QString> { listed[0].mid(3), listed[1].mid(3) }), (QSet<QString> { "택시", "버스" }));
    // No reorder ran since b was shown as 01, yet it is now 03: the number is the place in the
    // list, counted over both unordered and ordered entries.
    EXPECT_EQ(listed.mid(2), (QStringList { "03 it's 커피", "04 점심" }));
    ASSERT_TRUE(InputDao::UpdateOrder({ c, b, a, d }));
    EXPECT_EQ(Texts(1), (QStringList { "01 택시", "02 it's 커피", "03 점심", "04 버스" }));
    EXPECT_EQ(Texts(0), (QStringList { "01 월급" }));

    QString datas;
    ASSERT_TRUE(InputDao::GetDatas(b, datas));
    EXPECT_TRUE(datas.startsWith(u"it's 커피\nit's 커피 메모\n"_s));
    // The title is the text before the first line feed. Without one, the list has only the number
    // to show, here "02 " because b is second in the order c, b, a, d.
    ASSERT_TRUE(InputDao::UpdateDatas(b, u"no line feed"_s));
    std::vector<InputListEntry> rows;
    ASSERT_TRUE(InputDao::LoadInputList(1, rows));
    EXPECT_EQ(rows[1].text, u"02 "_s);
    ASSERT_TRUE(InputDao::DeleteInput(b));
    EXPECT_FALSE(InputDao::GetDatas(b, datas));
}

TEST_F(InputDaoTest, AFailedReorderChangesNoPosition)
{
    const int a = Add(2, u"저축"_s);
    const int b = Add(2, u"카드값"_s);
    ASSERT_TRUE(InputDao::UpdateOrder({ a, b }));
    // Only the update of b's row is refused. The key is written into the SQL because SQLite allows
    // no bound parameters inside a trigger.
    Exec(u"create trigger no_b before update on t_inputs when old.i_key=%1 "
                        "begin select raise(abort, 'refused'); end"_s
             .arg(b));
    EXPECT_FALSE(InputDao::UpdateOrder({ b, a }));
    EXPECT_EQ(Texts(2), (QStringList { "01 저축", "02 카드값" }));
    EXPECT_EQ(m_boxes->lastText(), u"자주쓰는 거래정보 입력에 오류가 발생했습니다."_s);
}

// A template's amount line read back: a number too large for a double stays
// the largest amount of its sign, for the amount rule of its user to refuse;
// it never turns into 0 (nor keeps the record's own amount).
TEST(InputDaoAmounts, AnAmountLineBeyondADoubleStaysHuge)
{
    const struct {
        const char* line;
        double money;
    } cases[] = {
        {"1e400", std::numeric_limits<double>::max()},
        {"-1e400", -std::numeric_limits<double>::max()},
        {"1.7e308", 1.7e308},
        {"1e-400", 0},
        {"25000.000000", 25000},
    };
    for (const auto& c : cases) {
        _tagTransfer t;
        // 123 is none of the expected amounts, so a parse that left the field alone would fail
        // every case.
        t.money = 123;
        InputDao::ParseDatas(u"제목\n\n-1\n%1\n-1\n-1\n-1"_s.arg(QString::fromLatin1(c.line)), t);
        EXPECT_EQ(t.money, c.money) << c.line;
    }
}
