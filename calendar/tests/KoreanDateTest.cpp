/*
 * Runs CKoreanDate and the free calendar functions against tables of dates with known answers,
 * covering conversion between the solar and Korean lunar calendars and arithmetic in both. SolarIs
 * and LunarIs read the two sides of one object, so a test can set a date through one calendar and
 * check it through the other. Several tests carry one object from step to step, so their order
 * matters: a refused call must leave the date as the previous step left it. Solar dates are
 * accepted from year 2 to 9999, while the lunar table spans lunar years 1841 to 2043.
 */
#include "calendar/KoreanDate.h"
#include "testsupport/TestEnv.h"

#include <QDate>
#include <climits>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

using namespace sorami;

namespace {

struct Ymd {
    int y, m, d;
};

::testing::AssertionResult SolarIs(const CKoreanDate& k, Ymd s)
{
    if (k.GetYear(kCalendarSolar) == s.y && k.GetMonth(kCalendarSolar) == s.m && k.GetDay(kCalendarSolar) == s.d)
        return ::testing::AssertionSuccess();
    // The bare 1 selects the solar side, and the bare 2 in LunarIs the lunar side; the type
    // columns of the tables below use the same codes.
    return ::testing::AssertionFailure() << "solar " << k.GetYear(1) << "-" << k.GetMonth(1) << "-" << k.GetDay(1)
                                         << ", expected " << s.y << "-" << s.m << "-" << s.d;
}

::testing::AssertionResult LunarIs(const CKoreanDate& k, Ymd l, int leap)
{
    // The leap flag is part of the match because a lunar year can hold the same month number
    // twice: 2023-02-01 is solar 2023-02-20 in the regular month but 2023-03-22 in the leap month.
    // It is compared as a number, so pass exactly 0 or 1.
    if (k.GetYear(kCalendarLunar) == l.y && k.GetMonth(kCalendarLunar) == l.m && k.GetDay(kCalendarLunar) == l.d
        && k.IsLeapMonth() == leap)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "lunar " << k.GetYear(2) << "-" << k.GetMonth(2) << "-" << k.GetDay(2)
                                         << (k.IsLeapMonth() ? " leap" : "") << ", expected " << l.y << "-" << l.m
                                         << "-" << l.d << (leap ? " leap" : "");
}

} // namespace

// Solar and lunar pairs that hold in both directions. The first group are the
// well-known anchors, the second the months where the official calendar
// differs from ICU's astronomical model.
TEST(KoreanDate, KnownConversionsBothWays)
{
    struct Case {
        Ymd solar;
        Ymd lunar;
        int leap;
    };
    const Case cases[] = {
        {{1841, 1, 23}, {1841, 1, 1}, 0},
        {{2000, 2, 5}, {2000, 1, 1}, 0},
        {{2000, 1, 1}, {1999, 11, 25}, 0},
        {{2012, 1, 23}, {2012, 1, 1}, 0},
        {{2020, 1, 25}, {2020, 1, 1}, 0},
        {{2023, 1, 22}, {2023, 1, 1}, 0},
        {{2023, 3, 22}, {2023, 2, 1}, 1},
        {{2023, 2, 20}, {2023, 2, 1}, 0},
        {{2020, 5, 23}, {2020, 4, 1}, 1},
        {{2043, 12, 31}, {2043, 12, 1}, 0},
        // official months
        {{1842, 1, 11}, {1841, 11, 30}, 0},
        {{1842, 1, 12}, {1841, 12, 1}, 0},
        {{1890, 1, 21}, {1890, 1, 1}, 0},
        {{1890, 1, 20}, {1889, 12, 30}, 0},
        {{1890, 3, 21}, {1890, 2, 1}, 1},
        {{1896, 2, 13}, {1896, 1, 1}, 0},
        {{1896, 2, 12}, {1895, 12, 29}, 0},
        {{2017, 2, 26}, {2017, 2, 1}, 0},
        {{2017, 2, 25}, {2017, 1, 29}, 0},
        {{2033, 12, 22}, {2033, 11, 1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.solar.y << "-" << c.solar.m << "-" << c.solar.d);
        // Both objects start on an unrelated day, so a SetDate that returned true without storing
        // the date would fail the check that follows.
        CKoreanDate fromSolar(2000, 6, 15);
        ASSERT_TRUE(fromSolar.SetDate(c.solar.y, c.solar.m, c.solar.d, kCalendarSolar, 0));
        EXPECT_TRUE(LunarIs(fromSolar, c.lunar, c.leap));
        CKoreanDate fromLunar(2000, 6, 15);
        ASSERT_TRUE(fromLunar.SetDate(c.lunar.y, c.lunar.m, c.lunar.d, kCalendarLunar, c.leap));
        EXPECT_TRUE(SolarIs(fromLunar, c.solar));
        // Qt counts Monday as 1 to Sunday as 7, whereas GetWeekday counts Sunday as 1 to Saturday
        // as 7. The remainder turns Sunday's 7 into 0 before 1 is added, so a Wednesday goes from
        // 3 to 4.
        EXPECT_EQ(fromLunar.GetWeekday(), QDate(c.solar.y, c.solar.m, c.solar.d).dayOfWeek() % 7 + 1);
    }
}

TEST(KoreanDate, EdgesOfTheLunarTable)
{
    // This starting date has a lunar side, so the first pass of the loop also proves that moving
    // outside the table clears the old lunar fields to zero.
    CKoreanDate d(2000, 1, 1);
    // Before lunar 1841-01-01 and after solar 2043: a valid solar date without a lunar one.
    for (Ymd s : {Ymd{1841, 1, 22}, Ymd{1841, 1, 1}, Ymd{1840, 12, 31}, Ymd{2044, 1, 1}, Ymd{2044, 1, 28}, Ymd{1600, 3, 1}}) {
        ASSERT_TRUE(d.SetDate(s.y, s.m, s.d, kCalendarSolar, 0));
        EXPECT_TRUE(SolarIs(d, s));
        EXPECT_TRUE(LunarIs(d, {0, 0, 0}, 0));
        EXPECT_FALSE(d.HasLunarDate());
    }
    // The last lunar day lies in solar 2044.
    ASSERT_TRUE(d.SetDate(2043, 12, 29, kCalendarLunar, 0));
    // The loop above set this same day as a solar date and found no lunar side. Reached through
    // the lunar calendar it keeps its lunar fields, so what the object holds here depends on which
    // calendar set it.
    EXPECT_TRUE(SolarIs(d, {2044, 1, 28}));
    EXPECT_TRUE(LunarIs(d, {2043, 12, 29}, 0));
    // Lunar month 12 of 2043 begins on solar 2043-12-31 and has 30 days, so its last day falls 29
    // days later, on 2044-01-29.
    ASSERT_TRUE(d.SetDate(2043, 12, 30, kCalendarLunar, 0));
    EXPECT_TRUE(SolarIs(d, {2044, 1, 29}));

    // Lunar dates outside the table, a missing leap month, a day past the
    // month, year 1: refused and the date is unchanged.
    ASSERT_TRUE(d.SetDate(2023, 3, 22, kCalendarSolar, 0));
    // Type 1 rows are solar and type 2 rows lunar. In lunar 2023, month 3 has no leap twin, month
    // 1 ends on day 29, and so does leap month 2, although the regular month 2 has a day 30.
    const struct {
        int y, m, d, type, leap;
    } refused[] = {
        {1840, 12, 1, 2, 0}, {2044, 1, 1, 2, 0},  {2023, 3, 1, 2, 1},  {2023, 1, 30, 2, 0}, {2023, 2, 30, 2, 1},
        {1, 1, 1, 1, 0},     {0, 1, 1, 1, 0},     {-5, 1, 1, 1, 0},     {2023, 2, 29, 1, 0}, {2023, 13, 1, 1, 0},
        {2023, 0, 1, 1, 0},  {2023, 4, 31, 1, 0}, {10000, 1, 1, 1, 0}, {2023, 1, 0, 2, 0},  {INT_MIN, 1, 1, 2, 0},
    };
    // The object is not reset between rows. Checking both calendars after each refusal catches a
    // SetDate that stores some fields before it finds the input invalid.
    for (const auto& r : refused) {
        SCOPED_TRACE(testing::Message() << r.y << "-" << r.m << "-" << r.d << " type " << r.type << " leap " << r.leap);
        EXPECT_FALSE(d.SetDate(r.y, r.m, r.d, r.type, r.leap));
        EXPECT_TRUE(SolarIs(d, {2023, 3, 22}));
        EXPECT_TRUE(LunarIs(d, {2023, 2, 1}, 1));
    }
    // These are the outermost solar dates accepted; the table above has years 1 and 10000 refused.
    EXPECT_TRUE(d.SetDate(2, 1, 1, kCalendarSolar, 0));
    EXPECT_TRUE(d.SetDate(9999, 12, 31, kCalendarSolar, 0));
}

TEST(KoreanDate, InvalidConstructionFallsBackToToday)
{
    // The fallback date is the current day, so the clock is pinned to make it predictable. Lunar
    // 2024 starts on solar 2024-02-10, which puts 2024-02-29 on lunar day 20 of month 1.
    test::PinnedClock clock(QDate(2024, 2, 29));
    CKoreanDate today;
    EXPECT_TRUE(SolarIs(today, {2024, 2, 29}));
    EXPECT_TRUE(LunarIs(today, {2024, 1, 20}, 0));
    // Lunar 2023 has its leap month after month 2, so a leap month 3 does not exist. The
    // constructor has no result to return, and the object holds today's date instead.
    CKoreanDate bad(2023, 3, 1, kCalendarLunar, 1);
    EXPECT_TRUE(SolarIs(bad, {2024, 2, 29}));
    CKoreanDate good(2023, 2, 1, kCalendarLunar, 1);
    EXPECT_TRUE(SolarIs(good, {2023, 3, 22}));
}

TEST(KoreanDate, LeapMonthsOf2000To2043)
{
    // Official calendar: 2033's leap month follows month 11.
    const int leaps[][2] = {{2001, 4}, {2004, 2}, {2006, 7}, {2009, 5}, {2012, 3}, {2014, 9},
                            {2017, 5}, {2020, 4}, {2023, 2}, {2025, 6}, {2028, 5}, {2031, 3},
                            {2033, 11}, {2036, 6}, {2039, 5}, {2042, 2}};
    // A year absent from the list keeps expected at 0, which no month from 1 to 12 equals, so
    // HasLeapMonth must then be false for the whole year. In a listed year exactly one month may
    // answer true.
    for (int y = 2000; y <= 2043; ++y) {
        int expected = 0;
        for (const auto& l : leaps)
            if (l[0] == y)
                expected = l[1];
        for (int m = 1; m <= 12; ++m)
            EXPECT_EQ(HasLeapMonth(y, m), m == expected) << y << "-" << m;
    }
    EXPECT_FALSE(HasLeapMonth(1889, 12));
    EXPECT_TRUE(HasLeapMonth(1890, 2));
    EXPECT_TRUE(HasLeapMonth(1841, 3));
    // Years before the table and months outside 1 to 12 answer false rather than failing.
    EXPECT_FALSE(HasLeapMonth(1840, 3));
    EXPECT_FALSE(HasLeapMonth(2023, 0));
    EXPECT_FALSE(HasLeapMonth(2023, 13));
}

TEST(KoreanDate, DaysInMonth)
{
    // A result of 0 days stands for a month that does not exist, such as leap 2023-03, month 13 or
    // a lunar month outside the table. The 1900 and 2000 rows cover the Gregorian century rule:
    // 1900 is not divisible by 400 and has a 28-day February, while 2000 has 29.
    const struct {
        int y, m, type, leap, days;
    } cases[] = {
        {2023, 2, 2, 1, 29}, {2023, 3, 2, 1, 0},  {2023, 2, 2, 0, 30}, {2023, 1, 2, 0, 29}, {2020, 4, 2, 1, 29},
        {1841, 3, 2, 1, 30}, {1841, 11, 2, 0, 30}, {1841, 12, 2, 0, 29}, {1895, 12, 2, 0, 29}, {2017, 1, 2, 0, 29},
        {1840, 1, 2, 0, 0},  {2044, 1, 2, 0, 0},  {2023, 0, 2, 0, 0},  {2023, 13, 2, 0, 0},
        {1900, 2, 1, 0, 28}, {2000, 2, 1, 0, 29}, {2024, 2, 1, 0, 29}, {2023, 2, 1, 0, 28}, {2023, 4, 1, 0, 30},
        {2023, 12, 1, 0, 31}, {2023, 13, 1, 0, 0}, {2023, 0, 1, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetDaysInMonth(c.y, c.m, c.type, c.leap), c.days)
            << c.y << "-" << c.m << " type " << c.type << " leap " << c.leap;

    // The member function takes the month from the object's current date, including its leap
    // state. That is why the lunar length changes from 29 to 30 once the date moves back into the
    // regular month 2.
    CKoreanDate d(2023, 3, 22);
    EXPECT_EQ(d.GetDaysInMonth(kCalendarSolar), 31);
    EXPECT_EQ(d.GetDaysInMonth(kCalendarLunar), 29); // leap 2023-02
    d.SetDate(2023, 2, 20, kCalendarSolar, 0);
    EXPECT_EQ(d.GetDaysInMonth(kCalendarLunar), 30); // regular 2023-02
}

TEST(KoreanDate, DayNumberAndWeekday)
{
    // Day numbers count from 1 on 0001-01-01, a Monday. That year is valid here even though
    // SetDate refuses it.
    EXPECT_EQ(GetDayNumber(1, 1, 1), 1);
    EXPECT_EQ(GetWeekdayOf(1, 1, 1), 2);
    // The epoch is the day before lunar 1841-01-01, so the first day of the lunar table is epoch
    // day plus 1.
    EXPECT_EQ(GetDayNumber(1841, 1, 22), kLunarEpochDay);
    // An invalid date yields -1 as a day number and 0 as a weekday, both outside the range of real
    // results.
    EXPECT_EQ(GetDayNumber(2023, 2, 29), -1);
    EXPECT_EQ(GetDayNumber(0, 1, 1), -1);
    EXPECT_EQ(GetWeekdayOf(2023, 13, 1), 0);
    // Against Qt's own Gregorian day count.
    for (QDate q(1, 1, 1); q.year() <= 9999; q = q.addDays(997)) {
        // Subtracting 1721425 from Qt's Julian day makes 0001-01-01 equal 1. The step of 997 days
        // leaves remainder 3 when divided by 7, so seven samples in a row hit seven different
        // weekdays.
        EXPECT_EQ(GetDayNumber(q.year(), q.month(), q.day()), q.toJulianDay() - 1721425) << q.toString().toStdString();
        EXPECT_EQ(GetWeekdayOf(q.year(), q.month(), q.day()), q.dayOfWeek() % 7 + 1);
    }
    CKoreanDate d(2023, 3, 22);
    EXPECT_EQ(d.GetWeekday(), 4); // Wednesday
    EXPECT_EQ(d.GetDayNumber(), QDate(2023, 3, 22).toJulianDay() - 1721425);
}

TEST(KoreanDate, WeeksOfMonth)
{
    // Weeks are the Sunday-first rows of a calendar page. March 2023 starts on a Wednesday,
    // leaving three empty cells: 31 + 3 = 34 cells need 5 rows, and the 22nd sits in cell 25,
    // which is row 4. In May 2020 the 2nd is a Saturday and the 3rd opens row 2.
    const struct {
        Ymd date;
        int weeks, week;
    } cases[] = {
        {{2023, 3, 22}, 5, 4}, // 1st is a Wednesday
        {{2015, 2, 28}, 4, 4}, // 28 days starting on a Sunday
        {{2015, 2, 1}, 4, 1},
        {{2020, 5, 31}, 6, 6}, // 31 days starting on a Friday
        {{2020, 5, 2}, 6, 1},
        {{2020, 5, 3}, 6, 2},
    };
    for (const auto& c : cases) {
        CKoreanDate d(c.date.y, c.date.m, c.date.d);
        EXPECT_EQ(d.GetWeeksInMonth(), c.weeks) << c.date.y << "-" << c.date.m;
        EXPECT_EQ(d.GetWeekOfMonth(), c.week) << c.date.y << "-" << c.date.m << "-" << c.date.d;
    }
}

TEST(KoreanDate, FormatInBothCalendars)
{
    CKoreanDate d(2023, 3, 22);
    // The solar text ends with the weekday. The lunar text has none, but marks a leap month in
    // brackets; the unknown type 7 is formatted as lunar.
    EXPECT_EQ(d.Format(kCalendarSolar), u"2023년 03월 22일 수요일"_s);
    EXPECT_EQ(d.Format(kCalendarLunar), u"2023년 02월 01일(윤달)"_s);
    EXPECT_EQ(d.Format(7), u"2023년 02월 01일(윤달)"_s);
    // This Saturday and the Sunday after it have weekday numbers 7 and 1, the two ends of the
    // range, where an index into the day names would first slip.
    d.SetDate(2024, 2, 10, kCalendarSolar, 0);
    EXPECT_EQ(d.Format(kCalendarSolar), u"2024년 02월 10일 토요일"_s);
    EXPECT_EQ(d.Format(kCalendarLunar), u"2024년 01월 01일"_s);
    d.SetDate(2024, 2, 11, kCalendarSolar, 0);
    EXPECT_EQ(d.Format(kCalendarSolar), u"2024년 02월 11일 일요일"_s);
}

TEST(KoreanDate, Comparisons)
{
    // One date is built from lunar fields and the other from solar ones, yet they are the same day
    // and must compare equal.
    const CKoreanDate a(2023, 2, 1, kCalendarLunar, 1);
    const CKoreanDate b(2023, 3, 22);
    const CKoreanDate c(2023, 3, 23);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    EXPECT_TRUE(b < c && c > b && b <= c && c >= b && b <= a && b >= a);
    EXPECT_FALSE(c < b || b > c || c <= b || b >= c || b < a);
    // The year 1200 has no lunar side, so ordering has to work without one.
    const CKoreanDate old(1200, 1, 1);
    EXPECT_TRUE(old < a);
}

TEST(KoreanDate, SetDay)
{
    CKoreanDate d(2024, 2, 10);
    EXPECT_TRUE(d.SetDay(29, kCalendarSolar));
    EXPECT_TRUE(SolarIs(d, {2024, 2, 29}));
    EXPECT_FALSE(d.SetDay(30, kCalendarSolar));
    EXPECT_TRUE(SolarIs(d, {2024, 2, 29}));

    // SetDay on the lunar side stays within the current month, leap state included, so day 29
    // remains in leap month 2.
    ASSERT_TRUE(d.SetDate(2023, 2, 1, kCalendarLunar, 1));
    EXPECT_TRUE(d.SetDay(29, kCalendarLunar));
    EXPECT_TRUE(LunarIs(d, {2023, 2, 29}, 1));
    EXPECT_FALSE(d.SetDay(30, kCalendarLunar)); // the leap month has 29 days
    EXPECT_TRUE(LunarIs(d, {2023, 2, 29}, 1));

    ASSERT_TRUE(d.SetDate(1800, 1, 1, kCalendarSolar, 0));
    // With no lunar date there is no lunar month to pick a day from, so the call is refused.
    EXPECT_FALSE(d.SetDay(2, kCalendarLunar));
}

TEST(KoreanDate, AddSolar)
{
    // A day past the end of the target month becomes that month's last day. The final row can be
    // followed as 2023-01-31 plus a year and a month, which would be 2024-02-31 and becomes
    // 2024-02-29; one more day gives 2024-03-01.
    const struct {
        Ymd from;
        int years, months, days;
        Ymd to;
    } cases[] = {
        {{2023, 1, 31}, 0, 1, 0, {2023, 2, 28}},
        {{2024, 1, 31}, 0, 1, 0, {2024, 2, 29}},
        {{2024, 2, 29}, 1, 0, 0, {2025, 2, 28}},
        {{2024, 3, 31}, 0, -1, 0, {2024, 2, 29}},
        {{2024, 1, 15}, 0, -1, 0, {2023, 12, 15}},
        {{2024, 12, 15}, 0, 1, 0, {2025, 1, 15}},
        {{2024, 5, 15}, 0, 12, 0, {2025, 5, 15}},
        {{2024, 5, 15}, 0, -13, 0, {2023, 4, 15}},
        {{2024, 5, 15}, 0, 25, 0, {2026, 6, 15}},
        {{2023, 12, 31}, 0, 0, 1, {2024, 1, 1}},
        {{2024, 3, 1}, 0, 0, -1, {2024, 2, 29}},
        {{2000, 1, 1}, 0, 0, 366, {2001, 1, 1}},
        {{2023, 1, 31}, 1, 1, 1, {2024, 3, 1}},
    };
    for (const auto& c : cases) {
        CKoreanDate d(c.from.y, c.from.m, c.from.d);
        EXPECT_TRUE(d.AddSolar(c.years, c.months, c.days));
        EXPECT_TRUE(SolarIs(d, c.to)) << "from " << c.from.y << "-" << c.from.m << "-" << c.from.d;
        // Add with the solar type must land on the same day as AddSolar.
        CKoreanDate e(c.from.y, c.from.m, c.from.d);
        EXPECT_TRUE(e.Add(c.years, c.months, c.days, kCalendarSolar));
        EXPECT_TRUE(e == d);
    }
    // The lunar side follows.
    CKoreanDate d(2023, 3, 21);
    ASSERT_TRUE(d.AddSolar(0, 0, 1));
    EXPECT_TRUE(LunarIs(d, {2023, 2, 1}, 1));
    EXPECT_EQ(d.GetWeekday(), 4);

    // Results outside the calendar are refused and the date stays.
    const struct {
        int years, months, days;
    } refused[] = {{-2023, 0, 0}, {-2022, 0, 0}, {0, -2023 * 12, 0}, {0, 0, -800000}, {0, 0, INT_MAX},
                   {0, 0, INT_MIN}, {INT_MAX, 0, 0}, {INT_MIN, 0, 0}, {0, INT_MAX, 0}, {0, INT_MIN, 0}, {8000, 0, 0}};
    // The limit is the calendar range, not just overflow: 2022 years back from 2023 is year 1,
    // which is already refused. The INT_MAX and INT_MIN rows guard against arithmetic that wraps
    // round to a valid date.
    for (const auto& r : refused) {
        EXPECT_FALSE(d.AddSolar(r.years, r.months, r.days)) << r.years << " " << r.months << " " << r.days;
        EXPECT_TRUE(SolarIs(d, {2023, 3, 22}));
    }
}

TEST(KoreanDate, AddLunar)
{
    // Through a leap month and back.
    CKoreanDate d(2023, 2, 15, kCalendarLunar, 0);
    // A leap month counts as a step of its own, so going from regular month 2 to month 3 takes two
    // steps.
    ASSERT_TRUE(d.AddLunar(0, 1, 0));
    EXPECT_TRUE(LunarIs(d, {2023, 2, 15}, 1));
    ASSERT_TRUE(d.AddLunar(0, 1, 0));
    EXPECT_TRUE(LunarIs(d, {2023, 3, 15}, 0));
    ASSERT_TRUE(d.AddLunar(0, -1, 0));
    EXPECT_TRUE(LunarIs(d, {2023, 2, 15}, 1));
    ASSERT_TRUE(d.AddLunar(0, -1, 0));
    EXPECT_TRUE(LunarIs(d, {2023, 2, 15}, 0));
    ASSERT_TRUE(d.Add(0, 13, 0, kCalendarLunar)); // 2023 has 13 months
    EXPECT_TRUE(LunarIs(d, {2024, 2, 15}, 0));
    ASSERT_TRUE(d.AddLunar(0, -13, 0));
    EXPECT_TRUE(LunarIs(d, {2023, 2, 15}, 0));

    // A 30th moved by years into a 29-day month becomes the 29th.
    CKoreanDate e(2020, 1, 30, kCalendarLunar, 0);
    ASSERT_TRUE(e.AddLunar(1, 0, 0));
    EXPECT_TRUE(LunarIs(e, {2021, 1, 29}, 0));
    // A leap month moved by a year to a year without it becomes the regular month.
    CKoreanDate f(2023, 2, 10, kCalendarLunar, 1);
    ASSERT_TRUE(f.AddLunar(1, 0, 0));
    EXPECT_TRUE(LunarIs(f, {2024, 2, 10}, 0));
    // Month steps keep the starting day where it exists.
    CKoreanDate g(2023, 2, 30, kCalendarLunar, 0);
    ASSERT_TRUE(g.AddLunar(0, 1, 0));
    EXPECT_TRUE(LunarIs(g, {2023, 2, 29}, 1));
    // Days go on the solar calendar.
    CKoreanDate h(2023, 2, 29, kCalendarLunar, 1);
    ASSERT_TRUE(h.AddLunar(0, 0, 1));
    EXPECT_TRUE(LunarIs(h, {2023, 3, 1}, 0));
    // From 2023-03-01, one year and two months lead to 2024-05-01, and one day back is the last
    // day of month 4, which has 29 days.
    ASSERT_TRUE(h.AddLunar(1, 2, -1));
    EXPECT_TRUE(LunarIs(h, {2024, 4, 29}, 0));

    // Outside the table: refused, unchanged, and quick even for huge counts.
    CKoreanDate i(2043, 11, 15, kCalendarLunar, 0);
    // From month 11 of the last lunar year, two months forward pass the end of the table, and 203
    // years back reach 1840, one year before its start.
    for (auto args : {std::array{1, 0, 0}, std::array{0, 2, 0}, std::array{0, INT_MAX, 0}, std::array{0, INT_MIN, 0},
                      std::array{-203, 0, 0}, std::array{INT_MAX, 0, 0}, std::array{INT_MIN, 0, 0},
                      std::array{0, 0, INT_MAX}}) {
        EXPECT_FALSE(i.AddLunar(args[0], args[1], args[2])) << args[0] << " " << args[1] << " " << args[2];
        EXPECT_TRUE(LunarIs(i, {2043, 11, 15}, 0));
    }
    CKoreanDate j(1841, 1, 1, kCalendarLunar, 0);
    EXPECT_FALSE(j.AddLunar(0, -1, 0));
    EXPECT_TRUE(j.AddLunar(0, 0, -1)); // the day before lunar 1841 is a solar date without lunar fields
    EXPECT_TRUE(SolarIs(j, {1841, 1, 22}));
    EXPECT_FALSE(j.HasLunarDate());
    // The next day, 1841-01-23, does have a lunar date, but AddLunar needs a lunar date to start
    // from and refuses.
    EXPECT_FALSE(j.AddLunar(0, 0, 1));
    EXPECT_TRUE(SolarIs(j, {1841, 1, 22}));
}
