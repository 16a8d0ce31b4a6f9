// Memos: by day, by period, by search text.

#include "DB/MemoDao.h"
#include "DB/tests/DaoTestLedger.h"

TEST_F(DaoTestLedger, MemosByDayPeriodAndSearch)
{
    int first = -1;
    ASSERT_TRUE(MemoDao::InsertMemo(2024, 5, 5, QStringLiteral("어린이날"), QStringLiteral("선물 it's"), &first));
    ASSERT_TRUE(MemoDao::InsertMemo(2024, 5, 5, QStringLiteral("병원"), QString()));
    ASSERT_TRUE(MemoDao::InsertMemo(2023, 1, 2, QStringLiteral("Market"), QStringLiteral("장보기 100%")));
    ASSERT_TRUE(MemoDao::InsertMemo(2024, 5, 31, QStringLiteral("월말"), QStringLiteral("정산")));

    std::vector<_tagMemoTitle> day { { 99, QStringLiteral("before") } };
    EXPECT_EQ(MemoDao::LoadDayMemos(2024, 5, 5, day), 2);
    ASSERT_EQ(day.size(), 3u);
    EXPECT_EQ(day[1].key, first);
    EXPECT_EQ(day[1].title, QStringLiteral("어린이날"));
    EXPECT_EQ(day[2].title, QStringLiteral("병원"));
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
    EXPECT_EQ(titles({}), (QStringList { "2024-05-05 어린이날", "2024-05-05 병원", "2024-05-31 월말" }));
    EXPECT_EQ(titles(QStringLiteral("장보기")), (QStringList { "2023-01-02 Market" })); // outside the range
    EXPECT_EQ(titles(QStringLiteral("market")), QStringList()); // letter case counts
    EXPECT_EQ(titles(QStringLiteral("it's")), (QStringList { "2024-05-05 어린이날" }));
    EXPECT_EQ(titles(QStringLiteral("%")), (QStringList { "2023-01-02 Market" })); // no wildcards

    QString title = QStringLiteral("x"), text = QStringLiteral("y");
    EXPECT_EQ(MemoDao::GetMemo(first, title, text), first);
    EXPECT_EQ(text, QStringLiteral("선물 it's"));
    ASSERT_TRUE(MemoDao::UpdateMemo(first, QStringLiteral("어린이날!"), QStringLiteral("장난감")));
    MemoDao::GetMemo(first, title, text);
    EXPECT_EQ(title, QStringLiteral("어린이날!"));
    ASSERT_TRUE(MemoDao::DeleteMemo(first)) << m_boxes->lastText().toStdString();
    title = QStringLiteral("kept");
    EXPECT_EQ(MemoDao::GetMemo(first, title, text), -1);
    EXPECT_EQ(title, QStringLiteral("kept"));
}
