/*
 * Checks FormatString against exact texts: printf flags, widths and conversions, missing
 * arguments, unknown conversions, rounding of halves, very long output and the decimal point under
 * another locale. The first test fills a table with finished results and then compares them in one
 * loop, while the others compare call by call. The locale test changes state shared by the whole
 * process and puts it back before it ends.
 */
#include "core/FormatString.h"

#include <QDate>
#include <clocale>
#include <limits>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

using namespace sorami;

TEST(FormatString, PrintfMeanings)
{
    struct Case {
        QString got;
        const char* want;
    };
    // The calls run while this table is being built, so the loop below only compares. -1 under %u
    // reads as 32 bits, 4294967295, and in "%*d|%.*f" the 4 is taken as a width and the 1 as a
    // precision.
    const Case cases[] = {
        {FormatString("%d-%02d-%02d", 2024, 3, 5), "2024-03-05"},
        {FormatString("'%04d-%02d-%02d'", 99, 12, 31), "'0099-12-31'"},
        {FormatString("%5d|%-5d|%05d", 42, 42, -42), "   42|42   |-0042"},
        {FormatString("%+d % d", 7, 7), "+7  7"},
        {FormatString("%x %X %o %#x", 255, 255, 8, 255), "ff FF 10 0xff"},
        {FormatString("%u", -1), "4294967295"},
        {FormatString("%I64d %lld %ld", qint64(1) << 40, -5LL, 7L), "1099511627776 -5 7"},
        {FormatString("%f", 1234.5), "1234.500000"},
        {FormatString("%.2f", 1.005), "1.00"}, // 1.005 is below the tie in binary
        {FormatString("%e", 12345.678), "1.234568e+04"},
        {FormatString("%g %g", 0.0001, 1e20), "0.0001 1e+20"},
        {FormatString("%s/%s/%s", u"가계부"_s, "utf8 ok", u"wide"), "가계부/utf8 ok/wide"},
        {FormatString("[%5s][%-5s][%.2s]", "ab", "ab", "abcdef"), "[   ab][ab   ][ab]"},
        {FormatString("%c%c%c", QChar(u'소'), 'A', 0xB77C), "소A라"},
        {FormatString("%*d|%.*f", 4, 7, 1, 2.25), "   7|2.3"},
        {FormatString("100%% %s", "done"), "100% done"},
        {FormatString("%d %d", 1), "1 "}, // a missing argument writes nothing
        {FormatString("%y %d", 3), "%y 3"}, // not a conversion: kept as text
        {FormatString("%s", 12), "12"},
        {FormatString("%d|%03d|%d", std::numeric_limits<qint64>::min(), 7, 0), "-9223372036854775808|007|0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, QString::fromUtf8(c.want));
}

// A half counts only when the double holds it exactly: 0.125 is 1/8 and gives 0.13, where rounding
// to even would give 0.12.
TEST(FormatString, TiesRoundHalfAwayFromZero)
{
    EXPECT_EQ(FormatString("%.0f", 0.5), "1");
    EXPECT_EQ(FormatString("%.0f", 2.5), "3");
    EXPECT_EQ(FormatString("%.0f", -2.5), "-3");
    EXPECT_EQ(FormatString("%.2f", 0.125), "0.13");
    EXPECT_EQ(FormatString("%.2f", -0.125), "-0.13");
    // The nearest double below 1.5 is not a tie and must round down.
    EXPECT_EQ(FormatString("%.0f", 1.4999999999999998), "1");
    EXPECT_EQ(FormatString("%.1e", 2.25), "2.3e+00");
    EXPECT_EQ(FormatString("%.2g", 0.125), "0.13");
    // Large amounts with a binary fraction: 2^49 + 0.125 is exact in a double.
    EXPECT_EQ(FormatString("%.2f", 562949953421312.125), "562949953421312.13");
    // This is 2^52 - 0.5, the largest double that still has a fraction.
    EXPECT_EQ(FormatString("%.0f", 4503599627370495.5), "4503599627370496");
    EXPECT_EQ(FormatString("%.1f", 0.25), "0.3");
    EXPECT_EQ(FormatString("%.1f", 0.35), "0.3"); // 0.35 is below the tie in binary
    EXPECT_EQ(FormatString("%.3f", 1.0005), "1.000"); // below the tie as well
    EXPECT_EQ(FormatString("%.0f", 9.5), "10");
    EXPECT_EQ(FormatString("%.1f", 99.95), "100.0"); // 99.95 is above the tie: ordinary rounding
    EXPECT_EQ(FormatString("%.1f", 99.75), "99.8");
    // Zeros go between the sign and the digits up to the width of 8, and # keeps the point even
    // with no decimals.
    EXPECT_EQ(FormatString("[%+08.1f][%-7.1f][% .0f][%#.0f][%6.2f]", 2.25, -2.25, 0.5, 0.5, -0.125),
              "[+00002.3][-2.3   ][ 1][1.][ -0.13]");
}

TEST(FormatString, NoLengthCap)
{
    const QString big(100000, u'가');
    const QString sql = FormatString("SELECT '%s' || '%s'", big, big);
    // The fixed text is 8 + 6 + 1 = 15 characters around the two long arguments.
    EXPECT_EQ(sql.size(), 200000 + 15);
    EXPECT_TRUE(sql.endsWith(u"가'"));
    EXPECT_EQ(FormatString("%3000d", 1).size(), 3000);
}

TEST(FormatString, DecimalPointIgnoresProcessLocale)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied because a later setlocale call may overwrite the string that old points to.
    const std::string saved = old ? old : "C";
    // Any installed locale with a decimal comma will do; without one the
    // check still holds for the C locale.
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "ko_KR.UTF-8"})
        if (std::setlocale(LC_ALL, name))
            break;
    EXPECT_EQ(FormatString("%.2f", 1234.5), "1234.50");
    std::setlocale(LC_ALL, saved.c_str());
}
