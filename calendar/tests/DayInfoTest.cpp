/*
 * Checks how built-in and user rows become lookup keys and names, and what CKoreanDate then
 * reports through IsHoliday and GetDayName. The registry is global state, so the fixture reloads
 * the built-in rows before and after each test, which also drops rows added with AddUserDayInfo.
 * Tests that need user rows add them, then query solar or lunar dates and compare the holiday
 * answer, the blue-day mark and the joined names.
 */
#include "calendar/DayInfo.h"
#include "calendar/KoreanDate.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

using namespace sorami;

namespace {

class DayInfo : public ::testing::Test {
protected:
    void SetUp() override { LoadBuiltinDayInfo(); }
    void TearDown() override { LoadBuiltinDayInfo(); }

    static QString NamesOf(int y, int m, int d, int type = kCalendarSolar, int leap = 0)
    {
        // Starting from a known date and checking SetDate makes a refused date fail here; the
        // constructor would silently fall back to today.
        CKoreanDate date(2000, 1, 1);
        EXPECT_TRUE(date.SetDate(y, m, d, type, leap));
        QString names;
        const bool named = date.GetDayName(names);
        // The return value has to agree with the string: true exactly when at least one name was
        // written.
        EXPECT_EQ(named, !names.isEmpty());
        return names;
    }
};

// Flag 2 makes the row a blue day, while 0 gives it a name without the mark; type selects the
// calendar in which month and day are read.
_tagDayInfo UserRow(int month, int day, int flag, int type, const QString& name)
{
    _tagDayInfo row;
    row.month = month;
    row.day = day;
    row.flag = flag;
    row.type = type;
    row.name = name;
    return row;
}

} // namespace

TEST_F(DayInfo, BuiltinRowsAndKeys)
{
    EXPECT_EQ(g_SolarDayInfo.size(), 45u);
    EXPECT_EQ(g_LunarDayInfo.size(), 10u);
    EXPECT_EQ(g_HolidayKeys.size(), 8 + 6);
    EXPECT_TRUE(g_HolidayKeys.contains(u"5,5"_s));
    EXPECT_TRUE(g_HolidayKeys.contains(u"101,101"_s));
    // Lunar keys add 100 to both month and day, so lunar 8-14 becomes "108,114" and cannot collide
    // with a solar key, whose month is at most 12.
    EXPECT_TRUE(g_HolidayKeys.contains(u"108,114"_s));
    // Lunar 1-15 is 정월대보름, a named day that must not count as a holiday.
    EXPECT_FALSE(g_HolidayKeys.contains(u"101,115"_s));
    EXPECT_TRUE(g_BlueDayKeys.isEmpty());
    EXPECT_TRUE(g_UserDayNames.isEmpty());
    EXPECT_EQ(SolarDayKey(12, 25), u"12,25"_s);
    EXPECT_EQ(LunarDayKey(8, 15), u"108,115"_s);
}

// Holidays of 2024 (and a few other days) as the calendar shows them.
TEST_F(DayInfo, HolidayTable)
{
    // The last day of the lunar year depends on the length of month 12: day 30 in lunar 2023 but
    // day 29 in lunar 2024. Both lengths are listed, each with the day before it as a workday.
    const struct {
        int y, m, d;
        bool holiday;
        const char* why;
    } cases[] = {
        {2024, 1, 1, true, "신정, Monday"},
        {2024, 3, 1, true, "3.1절, Friday"},
        {2024, 2, 9, true, "lunar 2023-12-30, last day of the lunar year, Friday"},
        {2024, 2, 10, true, "설날, Saturday"},
        {2024, 2, 11, true, "lunar 1-2, Sunday"},
        {2024, 2, 12, true, "lunar 1-3, Monday: the substitute day for the Sunday of 설날"},
        {2024, 2, 13, false, "lunar 1-4, Tuesday"},
        {2024, 2, 8, false, "lunar 12-29 of a 30-day month, Thursday"},
        {2023, 1, 21, true, "lunar 2022-12-30, Saturday"},
        {2025, 1, 28, true, "lunar 2024-12-29 (29-day month), Tuesday"},
        {2025, 1, 27, false, "lunar 2024-12-28, Monday"},
        {2024, 5, 15, true, "석가탄신일 lunar 4-8, Wednesday"},
        {2024, 5, 14, false, "Tuesday"},
        {2024, 9, 16, true, "lunar 8-14, Monday"},
        {2024, 9, 17, true, "추석"},
        {2024, 9, 18, true, "lunar 8-16"},
        {2024, 9, 19, false, "lunar 8-17"},
        {2024, 10, 9, true, "한글날"},
        {2024, 5, 18, false, "Saturday, 5.18 is an anniversary only"},
        {2024, 5, 19, true, "Sunday"},
        {2024, 2, 24, false, "정월대보름 is not a holiday, Saturday"},
        {2023, 3, 22, false, "leap 2023-02-01, Wednesday"},
        {1800, 1, 1, true, "신정 outside the lunar table"},
        {1800, 1, 2, false, "Thursday outside the lunar table"},
    };
    for (const auto& c : cases) {
        CKoreanDate d(c.y, c.m, c.d);
        // -1 is neither answer, so finding 0 below proves that IsHoliday wrote the value.
        int blue = -1;
        EXPECT_EQ(d.IsHoliday(&blue), c.holiday) << c.y << "-" << c.m << "-" << c.d << ": " << c.why;
        EXPECT_EQ(blue, 0);
        EXPECT_EQ(d.IsHoliday(), c.holiday);
    }
}

// A lunar holiday falls on the regular month, never on the leap month of the
// same number (1995 and 2020 have such leap months).
TEST_F(DayInfo, LeapMonthsCarryNoLunarHolidaysOrNames)
{
    for (int day : {14, 15, 16}) {
        CKoreanDate leap(1995, 8, day, kCalendarLunar, 1);
        QString names;
        EXPECT_FALSE(leap.GetDayName(names) && names.contains(u"추석"_s)) << names.toStdString();
        // A leap-month day can still be a Sunday or a solar holiday, so the expected answer is
        // built from those two and leaves the lunar date out.
        const bool solarHoliday = g_HolidayKeys.contains(SolarDayKey(leap.GetMonth(1), leap.GetDay(1)));
        EXPECT_EQ(leap.IsHoliday(), leap.GetWeekday() == 1 || solarHoliday) << day;
        // The same lunar day in the regular month has to be a holiday, which shows that the leap
        // flag makes the difference.
        CKoreanDate regular(1995, 8, day, kCalendarLunar, 0);
        EXPECT_TRUE(regular.IsHoliday()) << day;
    }
    CKoreanDate leapBuddha(2020, 4, 8, kCalendarLunar, 1);
    QString names;
    leapBuddha.GetDayName(names);
    EXPECT_FALSE(names.contains(u"석가탄신일"_s));
    AddUserDayInfo(UserRow(4, 8, 2, kCalendarLunar, u"할머니 생신"_s));
    int blue = -1;
    // User lunar rows follow the same rule as built-in ones: the leap 4-8 gets neither mark nor
    // name, the regular 4-8 gets both.
    leapBuddha.IsHoliday(&blue);
    EXPECT_EQ(blue, 0);
    EXPECT_FALSE(leapBuddha.GetDayName(names) && names.contains(u"할머니"_s)) << names.toStdString();
    CKoreanDate buddha(2020, 4, 8, kCalendarLunar, 0);
    buddha.IsHoliday(&blue);
    EXPECT_EQ(blue, 1);
    EXPECT_TRUE(buddha.GetDayName(names));
    EXPECT_EQ(names, u"할머니 생신,석가탄신일"_s);
}

TEST_F(DayInfo, UserBlueDayIsNoHoliday)
{
    AddUserDayInfo(UserRow(6, 12, 2, kCalendarSolar, u"결혼기념일"_s));
    AddUserDayInfo(UserRow(6, 13, 0, kCalendarSolar, u"친구 생일"_s));
    CKoreanDate wed(2024, 6, 12);
    int blue = -1;
    EXPECT_FALSE(wed.IsHoliday(&blue));
    EXPECT_EQ(blue, 1);
    CKoreanDate thu(2024, 6, 13);
    EXPECT_FALSE(thu.IsHoliday(&blue));
    EXPECT_EQ(blue, 0);
    // User rows join the built-in ones in the same container: 45 + 2 = 47.
    EXPECT_EQ(g_SolarDayInfo.size(), 47u);
    EXPECT_TRUE(g_BlueDayKeys.contains(u"6,12"_s));
    EXPECT_FALSE(g_HolidayKeys.contains(u"6,12"_s));

    // Reloading the built-in rows drops the user's.
    LoadBuiltinDayInfo();
    // wed was built before the reload, yet its blue mark is gone: the registry is read at the
    // call, not stored in the date.
    EXPECT_FALSE(wed.IsHoliday(&blue));
    EXPECT_EQ(blue, 0);
    QString names;
    EXPECT_FALSE(wed.GetDayName(names));
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(g_SolarDayInfo.size(), 45u);
}

TEST_F(DayInfo, NamesTable)
{
    AddUserDayInfo(UserRow(3, 9, 0, kCalendarSolar, u"엄마 생일"_s));
    AddUserDayInfo(UserRow(3, 9, 2, kCalendarSolar, u"아빠 생일"_s));
    AddUserDayInfo(UserRow(3, 9, 0, kCalendarSolar, QString()));
    AddUserDayInfo(UserRow(12, 25, 0, kCalendarSolar, u"우리 기념일"_s));
    // Lunar 1-1 falls on 2024-02-10, which is why that row of the table expects this name ahead of
    // 설날.
    AddUserDayInfo(UserRow(1, 1, 0, kCalendarLunar, u"차례"_s));

    const struct {
        int y, m, d;
        // An empty string stands for a day without names, for which NamesOf also requires
        // GetDayName to return false.
        const char16_t* names;
    } cases[] = {
        {2024, 3, 9, u"아빠 생일,엄마 생일"},         // last added first, empty names add nothing
        {2024, 12, 25, u"우리 기념일,성탄절"},          // the user's, then the built-in
        {2024, 2, 10, u"차례,설날"},                   // lunar user row
        {2024, 2, 11, u""},                            // lunar 1-2 is a holiday without a name
        {2020, 10, 1, u"국군의 날,추석"},               // solar then lunar built-in
        {2020, 10, 2, u"노인의 날"},                   // lunar 8-16 has no name: no trailing ","
        {2020, 9, 30, u""},                            // lunar 8-14
        {2023, 5, 15, u"성년의 날,스승의 날"},          // third Monday of May (1 May 2023 is a Monday)
        {2023, 5, 22, u""},
        {2024, 5, 20, u"성년의 날"},
        {2024, 5, 13, u""},
        {2023, 3, 22, u"물의 날"},                     // a leap month day keeps its solar name
        {1800, 12, 25, u"우리 기념일,성탄절"},          // outside the lunar table
    };
    for (const auto& c : cases)
        EXPECT_EQ(NamesOf(c.y, c.m, c.d), QString::fromUtf16(c.names)) << c.y << "-" << c.m << "-" << c.d;
}

TEST_F(DayInfo, ComingOfAgeDayIsTheThirdMondayOfMay)
{
    // The first Monday is on day 1 to 7, so the third is on day 15 to 21; that range and weekday 2
    // together leave one possible day. May 2024 starts on a Wednesday, so its Mondays are 6, 13
    // and then 20.
    for (int y = 1900; y <= 2100; ++y) {
        const int day = ComingOfAgeDay(y);
        EXPECT_GE(day, 15);
        EXPECT_LE(day, 21);
        EXPECT_EQ(GetWeekdayOf(y, 5, day), 2) << y;
    }
}

TEST_F(DayInfo, UserNamesAreKeptToTheFieldSize)
{
    AddUserDayInfo(UserRow(7, 1, 0, kCalendarSolar, QString(500, QLatin1Char('x'))));
    // back() is the row just added, since user rows go to the end. Its 500 characters are cut to
    // one below kDayInfoNameLength, and the name shown for the day has the same length.
    EXPECT_EQ(g_SolarDayInfo.back().name.size(), kDayInfoNameLength - 1);
    EXPECT_EQ(NamesOf(2024, 7, 1).size(), kDayInfoNameLength - 1);
}
