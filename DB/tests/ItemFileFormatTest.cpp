// The category file's text: parsing (every refusal and the section rules)
// and writing, and the round trip between the two.

#include "DB/ItemFile.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Checks the category file's text without any ledger, by building bytes in memory, parsing them
// and comparing entries or messages. Utf16File makes the little-endian encoding the parser
// accepts, and ParseError wraps the refusals, where no entry may be handed out. Parsing depends on
// line order: a section header sets the kind, a high category must follow it, and indented lines
// attach to that high category. The later tests feed the writer's output and the shipped default
// file through the same parser.
QByteArray Utf16File(const QString& text, bool bom = true)
{
    QByteArray out;
    if (bom)
        out.append("\xFF\xFE", 2);
    for (QChar c : text) {
        // Low byte first: U+AC00 becomes 00 AC.
        out.append(char(c.unicode() & 0xff));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// The list must be empty even if good lines came before the bad one, so a caller can never import
// half a file.
QString ParseError(const QByteArray& bytes)
{
    QList<ItemFile::Entry> entries;
    QString error;
    EXPECT_FALSE(ItemFile::Parse(bytes, &entries, &error));
    EXPECT_TRUE(entries.isEmpty());
    return error;
}

const QString kUnicode = u"import할 항목파일을 유니코드 파일 포맷으로 저장후 다시 시도하세요.\n(노트패드로 열어서 다른 이름으로 저장 유니코드)"_s;

} // namespace

TEST(ItemFileFormat, ParsesSectionsHighLowAndAccountKinds)
{
    // Line ends are mixed on purpose, CRLF and plain LF. A low category may be indented by a tab
    // or by spaces, and blanks at either end do not become part of the name.
    const QString text = u"#comment\r\n"
        "[지출]\r\n"
        "식비  \r\n"
        "\t외식\r\n"
        "  간식\t\r\n"
        "\r\n"
        "교통\n"
        "[수입]\n"
        "급여\n"
        "\t월급\n"
        "[대체]\n"
        "저축\n"
        "\t적금\n"
        "[자산]\n"
        "은행|4\n"
        "현금\n"
        "|이상한 이름\n"
        "카드 | 2 \n"
        "# 끝"_s;  // last line without a line feed
    QList<ItemFile::Entry> e;
    QString error;
    ASSERT_TRUE(ItemFile::Parse(Utf16File(text), &e, &error)) << error.toStdString();
    ASSERT_EQ(e.size(), 12);
    using E = ItemFile::Entry;
    struct Want { E::What what; int kind; const char16_t* name; int type; };
    // The columns are what, item kind, name and account type; the loop compares only the number
    // that applies to the entry. An account kind without a code gets type 1. A bar at the very
    // start does not split the line, since the name before it would be empty, so it stays in the
    // name.
    const Want want[] = {
        {E::High, 0, u"식비", 1},   {E::Low, 0, u"외식", 1},   {E::Low, 0, u"간식", 1},
        {E::High, 0, u"교통", 1},   {E::High, 1, u"급여", 1},  {E::Low, 1, u"월급", 1},
        {E::High, 2, u"저축", 1},   {E::Low, 2, u"적금", 1},   {E::AccountKind, 0, u"은행", 4},
        {E::AccountKind, 0, u"현금", 1}, {E::AccountKind, 0, u"|이상한 이름", 1},
        {E::AccountKind, 0, u"카드", 2},
    };
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(e[i].what, want[i].what);
        EXPECT_EQ(e[i].name, QString::fromUtf16(want[i].name));
        if (want[i].what == E::AccountKind)
            EXPECT_EQ(e[i].accountType, want[i].type);
        else
            EXPECT_EQ(e[i].itemKind, want[i].kind);
    }
}

TEST(ItemFileFormat, RefusesBadFilesWithClearMessages)
{
    // Wrong encodings: no BOM (ANSI/UTF-8), UTF-8 BOM, big-endian BOM, odd size,
    // broken surrogate.
    EXPECT_EQ(ParseError(QByteArray("[\xEC\xA7\x80\xEC\xB6\x9C]\n")), kUnicode);
    EXPECT_EQ(ParseError(QByteArray("\xEF\xBB\xBF[x]\n")), kUnicode);
    EXPECT_EQ(ParseError(QByteArray("\xFE\xFF\x00[")), kUnicode);
    // The one extra byte makes the size odd, which cannot be whole 16-bit units.
    EXPECT_EQ(ParseError(Utf16File(u"[지출]"_s) + "x"), kUnicode);
    // D800 opens a surrogate pair but an ordinary "A" follows. The length is given because the
    // bytes contain zeros, which would end a C string early.
    EXPECT_EQ(ParseError(Utf16File(u"[지출]\n"_s) + QByteArray("\x00\xD8\x41\x00", 4)), kUnicode);
    EXPECT_EQ(ParseError(QByteArray()), kUnicode);

    struct Case { const char16_t* text; const char16_t* message; };
    // The fourth case shows that a new section forgets the high category of the one before: the
    // expense parent does not serve the income line. Account kinds never act as a parent, so an
    // indented line among them is refused too.
    const Case cases[] = {
        {u"[지출]\n식비\n[기타]\n", u"잘못된 항목 코드입니다.\n\n[기타]"},
        {u"식비\n[지출]\n", u"[수입],[대체],[지출],[자산]으로 먼저 시작하지 않은 설정입니다."},
        {u"[지출]\n\t외식\n", u"대분류가 지정되지 않은 상태에서 소분류를 입력하려 합니다.\n\n외식"},
        {u"[지출]\n식비\n[수입]\n\t월급\n", u"대분류가 지정되지 않은 상태에서 소분류를 입력하려 합니다.\n\n월급"},
        {u"[자산]\n\t은행|4\n", u"대분류가 지정되지 않은 상태에서 소분류를 입력하려 합니다.\n\n은행|4"},
        {u"#only comments\n\n", u"항목 파일에 가져올 항목이 없습니다."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseError(Utf16File(QString::fromUtf16(c.text))), QString::fromUtf16(c.message));

    // Missing or impossible account-kind codes, absurd lengths, control characters.
    const char16_t* badKinds[] = {u"[자산]\n은행|\n", u"[자산]\n은행|9\n", u"[자산]\n은행|-1\n", u"[자산]\n은행|x4\n"};
    // A bar promises a code, so nothing after it is an error, although a line with no bar at all
    // is accepted.
    for (const char16_t* t : badKinds)
        EXPECT_TRUE(ParseError(Utf16File(QString::fromUtf16(t))).startsWith(u"자산 종류의 코드가 잘못되었습니다."_s));
    EXPECT_TRUE(ParseError(Utf16File(u"[지출]\n"_s + QString(101, u'가')))
                    .startsWith(u"항목 이름이 너무 깁니다."_s));
    EXPECT_TRUE(ParseError(Utf16File(u"[자산]\n"_s + QString(51, u'가') + u"|1"_s))
                    .startsWith(u"자산 종류 이름이 너무 깁니다."_s));
    // This name also exceeds the name limit, but the line length is checked first and decides the
    // message.
    EXPECT_TRUE(ParseError(Utf16File(u"[지출]\n"_s + QString(5000, u'가')))
                    .startsWith(u"항목 파일의 줄이 너무 깁니다."_s));
    EXPECT_TRUE(ParseError(Utf16File(u"[지출]\n식\x01비\n"_s))
                    .startsWith(u"항목 파일에 쓸 수 없는 문자가"_s));
    // The filler alone is as large as the limit, so the header in front pushes the file over it.
    QByteArray huge = Utf16File(u"[지출]\n"_s);
    huge.append(QByteArray(ItemFile::kMaxFileBytes, ' '));
    EXPECT_TRUE(ParseError(huge).startsWith(u"항목 파일이 너무 큽니다."_s));

    // Names of exactly the column size are fine.
    QList<ItemFile::Entry> e;
    EXPECT_TRUE(ItemFile::Parse(Utf16File(u"[지출]\n"_s + QString(100, u'가')), &e, nullptr));
}

TEST(ItemFileFormat, WritesTheExportLayoutAndReadsItBack)
{
    // Each row is kind, high key, high name and low name. Rows sharing a high key follow one
    // another, and their high name is written once: key 10 gives one parent line and two indented
    // ones.
    QList<ItemFile::ExportRow> rows = {
        {0, 10, u"식비"_s, u"외식"_s},
        {0, 10, u"식비"_s, u"간'식"_s},
        {0, 11, u"교통"_s, u"버스"_s},
        {1, 20, u"급여"_s, u"월급"_s},
        {7, 30, u"??"_s, u"??"_s},  // unknown kind: left out
        {2, 40, u"저축"_s, u"적금"_s},
    };
    const QByteArray bytes = ItemFile::Write(rows);
    const QByteArray expected = Utf16File(u"#가계부 '소라미'의 항목 내보내기 파일입니다.^^\n"
        "[지출]\n식비\n\t외식\n\t간'식\n교통\n\t버스\n"
        "[수입]\n급여\n\t월급\n"
        "[대체]\n저축\n\t적금\n"_s);
    EXPECT_EQ(bytes, expected);

    QList<ItemFile::Entry> e;
    ASSERT_TRUE(ItemFile::Parse(bytes, &e, nullptr));
    // Four high and five low categories; the leading comment line yields no entry. High ones count
    // too, so the second low category of the first parent is at index 2.
    ASSERT_EQ(e.size(), 9);
    EXPECT_EQ(e[2].name, u"간'식"_s);
    EXPECT_EQ(e[2].what, ItemFile::Entry::Low);
    EXPECT_EQ(e[8].itemKind, 2);
}

TEST(ItemFileFormat, TheShippedDefaultFileIsAFullValidCategoryList)
{
    QFile f(QStringLiteral(SORAMI_SOURCE_DIR "/data/SM2_CODE.TXT"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QList<ItemFile::Entry> e;
    QString error;
    ASSERT_TRUE(ItemFile::Parse(f.readAll(), &e, &error)) << error.toStdString();

    int highs[3] = {0, 0, 0}, lows[3] = {0, 0, 0};
    QList<int> kindTypes;
    bool fee = false;
    for (const auto& x : e) {
        if (x.what == ItemFile::Entry::High)
            ++highs[x.itemKind];
        else if (x.what == ItemFile::Entry::Low) {
            ++lows[x.itemKind];
            // Only an expense category of this name counts; the same name under another kind would
            // not do.
            fee |= x.itemKind == 0 && x.name == u"수수료"_s;
        } else
            kindTypes.append(x.accountType);
    }
    // Lower bounds only: with three high categories a kind needs at least six low ones in total,
    // however they are spread.
    for (int k = 0; k < 3; ++k) {
        EXPECT_GE(highs[k], 3) << k;
        EXPECT_GE(lows[k], 2 * highs[k]) << k;
    }
    EXPECT_TRUE(fee);
    // The first kind is the one the first account ("내 지갑", kind 1) belongs
    // to: an ordinary kind; every type code is offered.
    ASSERT_FALSE(kindTypes.isEmpty());
    EXPECT_EQ(kindTypes.first(), 1);
    for (int t = 0; t <= 4; ++t)
        EXPECT_TRUE(kindTypes.contains(t)) << t;
}
