// The auto-completion index in memory: how texts become words, and how the
// suggestion search and the import match answer.

#include "DB/autocomp/ItemAutoComp.h"

#include <gtest/gtest.h>

namespace {

class ItemAutoCompIndex : public ::testing::Test {
protected:
    void SetUp() override { ClearItemAutoComp(); }
    void TearDown() override { ClearItemAutoComp(); }

    static const ItemAutoCompEntry& Entry(int type, int key) { return *GetItemAutoCompMap(type)->at(key); }
    static QStringList Keys(const QList<ItemAutoCompMatch>& m)
    {
        QStringList out;
        for (const auto& x : m)
            out << QString::number(x.key);
        return out;
    }
};

QString S(const char16_t* s) { return QString::fromUtf16(s); }

} // namespace

TEST_F(ItemAutoCompIndex, CategoryTextsSplitOnlyAtCommasAndBlanks)
{
    AddItemAutoComp(5, S(u"점심 식사,커피-2010"), S(u"식비"), S(u"외식"), 1, true, 3);
    const auto& e = Entry(1, 5);
    EXPECT_EQ(e.highName, S(u"식비"));
    EXPECT_EQ(e.lowName, S(u"외식"));
    EXPECT_EQ(e.useCount, 3);
    const std::set<QString> words{S(u"외식"), S(u"점심 식사,커피-2010"), S(u"점심"), S(u"식사"), S(u"커피-2010")};
    EXPECT_EQ(e.words, words);
    EXPECT_EQ(e.texts, (QList<QString>{S(u"외식"), S(u"점심 식사,커피-2010")}));

    // A later add keeps the names and count of the first.
    AddItemAutoComp(5, S(u"빵"), S(u"다른"), S(u"이름"), 1, true, 99);
    EXPECT_EQ(Entry(1, 5).lowName, S(u"외식"));
    EXPECT_EQ(Entry(1, 5).useCount, 3);
    EXPECT_TRUE(Entry(1, 5).words.count(S(u"빵")));

    // A memo of separators only is a word, but not a text.
    AddItemAutoComp(6, S(u", ,"), QString(), QString(), 1, true, -1);
    EXPECT_EQ(Entry(1, 6).words, std::set<QString>{S(u", ,")});
    EXPECT_TRUE(Entry(1, 6).texts.isEmpty());
}

TEST_F(ItemAutoCompIndex, TransactionMemosSplitAtTheLongSetAndDropOneCharacterPieces)
{
    // Digits 0 and 1 separate: "2010년" gives the pieces "2", "년" -> none kept.
    AddItemAutoComp(7, S(u"2010년"), S(u"식비"), S(u"외식"), 1, false, -1);
    EXPECT_EQ(Entry(1, 7).words, (std::set<QString>{S(u"외식"), S(u"2010년")}));
    EXPECT_EQ(Entry(1, 7).texts, (QList<QString>{S(u"외식"), S(u"2010년")}));

    AddItemAutoComp(7, S(u"마트(이마트)/장보기＿우유_빵"), QString(), QString(), 1, false, -1);
    const auto& w = Entry(1, 7).words;
    for (const char16_t* piece : {u"마트", u"이마트)", u"장보기", u"우유"})
        EXPECT_TRUE(w.count(S(piece))) << QString::fromUtf16(piece).toStdString();
    EXPECT_FALSE(w.count(S(u"빵")));
    // Types outside 0..2 are ignored.
    AddItemAutoComp(8, S(u"x"), QString(), QString(), 3, true, 1);
    EXPECT_EQ(GetItemAutoCompMap(3), nullptr);
    RemoveItemAutoComp(7, 5);
    RemoveItemAutoComp(7, 1);
    RemoveItemAutoComp(7, 1);
    EXPECT_TRUE(GetItemAutoCompMap(1)->empty());
}

TEST_F(ItemAutoCompIndex, SearchFindsSubstringsOrderedByUse)
{
    AddItemAutoComp(1, QString(), S(u"식비"), S(u"외식"), 1, true, 2);
    AddItemAutoComp(2, S(u"점심"), S(u"식비"), S(u"간식"), 1, true, 9);
    AddItemAutoComp(3, QString(), S(u"교통"), S(u"버스"), 1, true, 0);
    AddItemAutoComp(4, S(u"점심 도시락"), QString(), QString(), 1, false, -1);  // from a memo
    AddItemAutoComp(10, QString(), S(u"주수입"), S(u"급여"), 0, true, 5);

    // Substring of a name; sorted by use count.
    EXPECT_EQ(Keys(FindItemAutoComp(S(u"식"), 1)), (QStringList{"2", "1"}));
    // Two words: the whole text and each word; each category once, memo-made last.
    const auto two = FindItemAutoComp(S(u"점심 버스"), 1);
    EXPECT_EQ(Keys(two), (QStringList{"2", "3", "4"}));
    EXPECT_EQ(two.first().text(), S(u"식비 > 간식"));
    // Leading commas are ignored; an empty text lists nothing.
    EXPECT_EQ(Keys(FindItemAutoComp(S(u",,버스"), 1)), QStringList{"3"});
    EXPECT_TRUE(FindItemAutoComp(QString(), 1).isEmpty());
    EXPECT_TRUE(FindItemAutoComp(S(u",,,"), 1).isEmpty());
    // Case-sensitive.
    AddItemAutoComp(5, S(u"Coffee"), S(u"식비"), S(u"카페"), 1, true, 1);
    EXPECT_TRUE(FindItemAutoComp(S(u"coffee"), 1).isEmpty());
    // Type 0 searches income, unknown types search expenses.
    EXPECT_EQ(Keys(FindItemAutoComp(S(u"급"), 0)), QStringList{"10"});
    EXPECT_TRUE(FindItemAutoComp(S(u"급"), 1).isEmpty());
    EXPECT_EQ(Keys(FindItemAutoComp(S(u"버스"), 7)), QStringList{"3"});
}

TEST_F(ItemAutoCompIndex, MatchNeedsExactTextsThenExactWords)
{
    AddItemAutoComp(1, S(u"스타벅스 강남"), S(u"식비"), S(u"커피"), 1, true, 0);
    AddItemAutoComp(2, QString(), S(u"교통"), S(u"택시"), 1, true, 0);
    AddItemAutoComp(3, QString(), S(u"주수입"), S(u"급여"), 0, true, 0);

    QString high, low;
    int key = -1;
    // Exact whole text (the category's name or whole memo).
    EXPECT_TRUE(MatchItemAutoComp(S(u"택시"), &high, &low, &key, true));
    EXPECT_EQ(key, 2);
    EXPECT_EQ(high, S(u"교통"));
    EXPECT_TRUE(MatchItemAutoComp(S(u"스타벅스 강남"), nullptr, nullptr, &key, true));
    EXPECT_EQ(key, 1);
    // A piece of the text that equals a whole text also counts.
    EXPECT_TRUE(MatchItemAutoComp(S(u"택시(야간)"), nullptr, nullptr, &key, true));
    EXPECT_EQ(key, 2);
    // A word of a memo only in the second pass.
    EXPECT_FALSE(MatchItemAutoComp(S(u"스타벅스"), nullptr, nullptr, &key, true));
    EXPECT_TRUE(MatchItemAutoComp(S(u"스타벅스"), nullptr, nullptr, &key, false));
    EXPECT_EQ(key, 1);
    // Substrings never match; income categories are not searched; empty finds nothing.
    EXPECT_FALSE(MatchItemAutoComp(S(u"택"), nullptr, nullptr, &key, false));
    EXPECT_FALSE(MatchItemAutoComp(S(u"급여"), nullptr, nullptr, &key, false));
    EXPECT_FALSE(MatchItemAutoComp(QString(), nullptr, nullptr, &key, false));
}
