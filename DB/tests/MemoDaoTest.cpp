// Memos: by day, by period, by search text.

#include "DB/MemoDao.h"
#include "DB/tests/DaoTestLedger.h"

using namespace Qt::Literals::StringLiterals;

// Takes four memos through the day list, the period list, search, update and delete. The key kept
// from the first insert drives the later read, edit and delete, so the steps depend on their
// order.
TEST_F(DaoTestLedger, MemosByDayPeriodAndSearch)
{
    int first = -1;
    ASSERT_TRUE(MemoDao::InsertMemo(2024, 5, 5, u"어린이날"_s, u"선물 it's"_s, &first));
    ASSERT_TRUE(MemoDao::InsertMemo(2024, 5, 5, u"병원"_s, QString()));
    ASSERT_TRUE(MemoDao::InsertMemo(2023, 1, 2, u"Market"_s, u"장보기 100%"_s));
    ASSERT_TRUE(MemoDao::InsertMemo(2024, 5, 31, u"월말"_s, u"정산"_s));

    // The row already present shows that loading appends: the call returns 2, the rows it added,
    // while the vector holds 3.
    std::vector<_tagMemoTitle> day { { 99, u"before"_s } };
    EXPECT_EQ(MemoDao::LoadDayMemos(2024, 5, 5, day), 2);
    ASSERT_EQ(day.size(), 3u);
    EXPECT_EQ(day[1].key, first);
    EXPECT_EQ(day[1].title, u"어린이날"_s);
    EXPECT_EQ(day[2].title, u"병원"_s);
    std::vector<_tagMemoTitle> none;
    EXPECT_EQ(MemoDao::LoadDayMemos(2024, 5, 6, none), 0);
    EXPECT_TRUE(none.empty());

    const sorami::_tagDateRange may { 2024, 5, 1, 2024, 5, 31 };
    auto titles = [&](const QString& search) {
        std::vector<MemoListRow> rows;
        EXPECT_TRUE(MemoDao::LoadMemoList(may, search, rows));
        QStringList out;
        for (const MemoListRow& r : rows)
            out << r.date + QLatin1Char(' ') + r.title;
        return out;
    };
    // An empty search lists by period with the end day included, so the May 31 memo appears.
    EXPECT_EQ(titles({}), (QStringList { "2024-05-05 어린이날", "2024-05-05 병원", "2024-05-31 월말" }));
    EXPECT_EQ(titles(u"장보기"_s), (QStringList { "2023-01-02 Market" })); // outside the range
    EXPECT_EQ(titles(u"market"_s), QStringList()); // letter case counts
    EXPECT_EQ(titles(u"it's"_s), (QStringList { "2024-05-05 어린이날" }));
    // As a wildcard this would match all four memos, not just the one containing 100%.
    EXPECT_EQ(titles(u"%"_s), (QStringList { "2023-01-02 Market" })); // no wildcards

    QString title = u"x"_s, text = u"y"_s;
    EXPECT_EQ(MemoDao::GetMemo(first, title, text), first);
    EXPECT_EQ(text, u"선물 it's"_s);
    ASSERT_TRUE(MemoDao::UpdateMemo(first, u"어린이날!"_s, u"장난감"_s));
    MemoDao::GetMemo(first, title, text);
    EXPECT_EQ(title, u"어린이날!"_s);
    ASSERT_TRUE(MemoDao::DeleteMemo(first)) << m_boxes->lastText().toStdString();
    // A marker value, since a lookup that returns -1 must leave the caller's title untouched.
    title = u"kept"_s;
    EXPECT_EQ(MemoDao::GetMemo(first, title, text), -1);
    EXPECT_EQ(title, u"kept"_s);
}
