// Loading the auto-completion index from a ledger: categories of the right
// kind, memos of the last year, and what is left out.

#include "DB/ItemDao.h"
#include "DB/tests/DaoTestLedger.h"
#include "DB/autocomp/ItemAutoComp.h"
#include "testsupport/TestEnv.h"

using namespace Qt::Literals::StringLiterals;

namespace {

class ItemAutoCompLoad : public DaoTestLedger {
protected:
    void TearDown() override
    {
        ClearItemAutoComp();
        DaoTestLedger::TearDown();
    }
    static void Transfer(const char* date, int low, int type, const QString& memo)
    {
        Exec(u"insert into t_transfer (t_date, t_low, t_memo, t_type, t_money) values (?1, ?2, ?3, ?4, 1)"_s,
             {QString::fromLatin1(date), low, memo, type});
    }
    static const ItemAutoCompEntry* Entry(int type, int key)
    {
        const auto* map = GetItemAutoCompMap(type);
        auto it = map->find(key);
        return it == map->end() ? nullptr : it->second.get();
    }
};

QString S(const char16_t* s) { return QString::fromUtf16(s); }

} // namespace

TEST_F(ItemAutoCompLoad, CategoriesAndLastYearsMemos)
{
    sorami::test::PinnedClock clock(QDate(2024, 6, 15));
    int food = 0, eat = 0, pay = 0, salary = 0, save = 0, deposit = 0;
    ASSERT_TRUE(ItemDao::InsertItem(Code(ItemKind::Expense), S(u"식비"), &food, 0, -1, -1, QString()));
    ASSERT_TRUE(ItemDao::InsertItem(Code(ItemKind::Expense), S(u"외식"), &eat, 0, food, -1, S(u"점심,회식")));
    ASSERT_TRUE(ItemDao::InsertItem(Code(ItemKind::Income), S(u"주수입"), &pay, 0, -1, -1, QString()));
    ASSERT_TRUE(ItemDao::InsertItem(Code(ItemKind::Income), S(u"급여"), &salary, 0, pay, -1, QString()));
    ASSERT_TRUE(ItemDao::InsertItem(Code(ItemKind::Transfer), S(u"저축"), &save, 0, -1, -1, QString()));
    ASSERT_TRUE(ItemDao::InsertItem(Code(ItemKind::Transfer), S(u"적금"), &deposit, 0, save, -1, QString()));
    Exec(u"update t_item set it_use=4 where it_key=?1"_s, {eat});

    Transfer("2024-06-01", eat, 1, S(u"김밥천국(강남)"));
    Transfer("2023-06-17", eat, 1, S(u"마지막 날"));     // the day after the cut-off (today - 365 days): in
    Transfer("2023-06-16", eat, 1, S(u"일년 전"));       // on the cut-off: out
    Transfer("2024-06-02", eat, 1, S(u"두 줄\r\n메모"));  // a line break: out
    Transfer("2024-06-03", eat, 0, S(u"수입으로 적힌"));   // another type: not in the expense map
    Transfer("2024-06-04", 999, 1, S(u"사라진 분류"));    // category gone: names empty
    Transfer("2024-06-05", -1, 1, S(u"분류 없음"));       // uncategorised: out
    Transfer("2024-06-06", salary, 0, S(u"6월 월급"));

    ReloadItemAutoComp();
    const ItemAutoCompEntry* e = Entry(1, eat);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->highName, S(u"식비"));
    EXPECT_EQ(e->lowName, S(u"외식"));
    EXPECT_EQ(e->useCount, 4);
    for (const char16_t* w : {u"외식", u"점심,회식", u"점심", u"회식", u"김밥천국(강남)", u"김밥천국", u"강남)", u"마지막 날", u"마지막"})
        EXPECT_TRUE(e->words.count(S(w))) << QString::fromUtf16(w).toStdString();
    for (const char16_t* w : {u"일년 전", u"두 줄\r\n메모", u"수입으로 적힌"})
        EXPECT_FALSE(e->words.count(S(w))) << QString::fromUtf16(w).toStdString();

    const ItemAutoCompEntry* gone = Entry(1, 999);
    ASSERT_NE(gone, nullptr);
    EXPECT_TRUE(gone->highName.isEmpty());
    EXPECT_EQ(gone->useCount, -1);
    EXPECT_EQ(Entry(1, -1), nullptr);

    // Income and transfer maps hold their own kinds only.
    EXPECT_NE(Entry(0, salary), nullptr);
    EXPECT_TRUE(Entry(0, salary)->words.count(S(u"6월 월급")));
    EXPECT_NE(Entry(0, eat), nullptr);  // the income-typed memo on an expense category
    EXPECT_EQ(Entry(1, salary), nullptr);
    EXPECT_NE(Entry(2, deposit), nullptr);

    // Searching and matching over what was loaded.
    const auto found = FindItemAutoComp(S(u"김밥"), 1);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].text(), S(u"식비 > 외식"));
    int key = -1;
    EXPECT_TRUE(MatchItemAutoComp(S(u"김밥천국(강남)"), nullptr, nullptr, &key, true));
    EXPECT_EQ(key, eat);

    // Reloading one type starts that map afresh.
    Exec(u"delete from t_transfer"_s);
    LoadItemAutoComp(1);
    EXPECT_FALSE(Entry(1, eat)->words.count(S(u"김밥천국(강남)")));
    EXPECT_EQ(Entry(1, 999), nullptr);
    EXPECT_TRUE(Entry(0, salary)->words.count(S(u"6월 월급")));  // other maps untouched
    EXPECT_EQ(m_boxes->count(), 0);
}

TEST_F(ItemAutoCompLoad, AFailingQueryIsShownAndLoadingGoesOn)
{
    int food = 0, eat = 0;
    ASSERT_TRUE(ItemDao::InsertItem(Code(ItemKind::Expense), S(u"식비"), &food, 0, -1, -1, QString()));
    ASSERT_TRUE(ItemDao::InsertItem(Code(ItemKind::Expense), S(u"외식"), &eat, 0, food, -1, QString()));
    Exec(u"drop table t_transfer"_s);
    EXPECT_TRUE(LoadItemAutoComp(1));
    ASSERT_EQ(m_boxes->count(), 1);
    EXPECT_TRUE(m_boxes->lastText().startsWith(u"DB처리중 에러발생!"_s));
    EXPECT_NE(Entry(1, eat), nullptr);
}
