// Public holidays by year: substitute days, days that stay workdays, days
// whose standing changed with the law, and the names the calendar shows.
// The expected days are worked out by hand from the rules of substitution
// and the lunar dates of 설날, 부처님오신날 and 추석.

#include "calendar/DayInfo.h"
#include "calendar/Holidays.h"
#include "calendar/KoreanDate.h"
#include "core/Utility.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace sorami;
using namespace Qt::Literals::StringLiterals;

namespace {

// The reload in TearDown matters here: AnswerWithoutTheRegistry empties global containers, and
// without it later tests in the same program could find them empty.
class Holidays : public ::testing::Test {
protected:
    void SetUp() override { LoadBuiltinDayInfo(); }
    void TearDown() override { LoadBuiltinDayInfo(); }

    // The constructor turns a refused date into today, so pass dates the calendar accepts. The
    // return value is dropped because a day without names is compared as an empty string.
    static QString NamesOf(const QDate& d)
    {
        QString names;
        CKoreanDate(d.year(), d.month(), d.day()).GetDayName(names);
        return names;
    }
};

QString Iso(const QDate& d) { return d.toString(Qt::ISODate); }

// The text in why is printed with a failure. Entries must stay in date order, because the sweep
// over the years builds its list day by day and the two lists are compared position by position.
struct Substitute {
    QDate day;
    const char* why;
};

// Every substitute day from 2014 to 2028.
const Substitute kSubstitutes[] = {
    {QDate(2014, 9, 10), "추석 eve on Sunday 9-7; 추석 days 9-7..9-9"},
    {QDate(2015, 9, 29), "추석 on Sunday 9-27; 추석 days 9-26..9-28"},
    {QDate(2016, 2, 10), "설날 eve on Sunday 2-7; 설날 days 2-7..2-9"},
    {QDate(2017, 1, 30), "the day after 설날 on Sunday 1-29"},
    {QDate(2017, 10, 6), "추석 eve meets 개천절 on 10-3; 추석 days 10-3..10-5"},
    {QDate(2018, 5, 7), "어린이날 on Saturday"},
    {QDate(2018, 9, 26), "추석 eve on Sunday 9-23; 추석 days 9-23..9-25"},
    {QDate(2019, 5, 6), "어린이날 on Sunday"},
    {QDate(2020, 1, 27), "the day after 설날 on Sunday 1-26"},
    {QDate(2021, 8, 16), "광복절 on Sunday"},
    {QDate(2021, 10, 4), "개천절 on Sunday"},
    {QDate(2021, 10, 11), "한글날 on Saturday"},
    {QDate(2022, 9, 12), "the day after 추석 on Sunday 9-11"},
    {QDate(2022, 10, 10), "한글날 on Sunday"},
    {QDate(2023, 1, 24), "설날 on Sunday 1-22; 설날 days 1-21..1-23"},
    {QDate(2023, 5, 29), "부처님오신날 on Saturday 5-27"},
    {QDate(2024, 2, 12), "the day after 설날 on Sunday 2-11"},
    {QDate(2024, 5, 6), "어린이날 on Sunday"},
    {QDate(2025, 3, 3), "3·1절 on Saturday"},
    {QDate(2025, 5, 6), "어린이날 and 부처님오신날 both on Monday 5-5: one substitute day"},
    {QDate(2025, 10, 8), "추석 eve on Sunday 10-5; 추석 days 10-5..10-7"},
    {QDate(2026, 3, 2), "3·1절 on Sunday"},
    {QDate(2026, 5, 25), "부처님오신날 on Sunday 5-24"},
    {QDate(2026, 8, 17), "광복절 on Saturday"},
    {QDate(2026, 10, 5), "개천절 on Saturday"},
    {QDate(2027, 2, 9), "설날 on Sunday 2-7; 설날 days 2-6..2-8"},
    {QDate(2027, 5, 3), "노동절 on Saturday (5-2 a Sunday)"},
    {QDate(2027, 7, 19), "제헌절 on Saturday"},
    {QDate(2027, 8, 16), "광복절 on Sunday"},
    {QDate(2027, 10, 4), "개천절 on Sunday"},
    {QDate(2027, 10, 11), "한글날 on Saturday"},
    {QDate(2027, 12, 27), "성탄절 on Saturday"},
    {QDate(2028, 10, 5), "추석 (10-3) meets 개천절; 추석 days 10-2..10-4"},
};

} // namespace

// Works in both directions: each listed day must be a substitute day, and a sweep through the same
// years must find no further one. A new rule that adds a day in this span therefore needs a new
// table entry.
TEST_F(Holidays, SubstituteDaysFrom2014To2028)
{
    for (const Substitute& s : kSubstitutes) {
        SCOPED_TRACE(Iso(s.day).toStdString() + ": " + s.why);
        const CKoreanDate d(s.day.year(), s.day.month(), s.day.day());
        // A substitute day makes up for a lost day off, so it lands on Monday to Friday. With 추석
        // on Sunday 2015-09-27 the three days run from Saturday to Monday, which puts the
        // substitute on Tuesday 09-29.
        EXPECT_NE(d.GetWeekday(), 1);
        EXPECT_NE(d.GetWeekday(), 7);
        EXPECT_TRUE(d.IsHoliday());
        const OfficialDay o = OfficialHolidays(d);
        EXPECT_TRUE(o.holiday);
        EXPECT_TRUE(o.substitute);
        // value(0) gives an empty string for an empty list, so a missing name is a failed
        // comparison and not an out-of-range access.
        EXPECT_EQ(o.names.value(0), u"대체공휴일"_s);
    }
    // And no other day of those years is one.
    QStringList found;
    // The substitute flag alone is tested, so ordinary holidays and Sundays are passed over. Both
    // end dates are included: 15 years, or 5479 days.
    for (QDate day(2014, 1, 1); day <= QDate(2028, 12, 31); day = day.addDays(1))
        if (OfficialHolidays(CKoreanDate(day.year(), day.month(), day.day())).substitute)
            found << Iso(day);
    QStringList expected;
    for (const Substitute& s : kSubstitutes)
        expected << Iso(s.day);
    EXPECT_EQ(found, expected);
}

TEST_F(Holidays, DaysThatStayWorkdays)
{
    // Near misses of the substitution rules: 설날 or 추석 days that touch a Saturday but no Sunday,
    // holidays that give no substitute day, and years before the rule reached a holiday. Days made
    // holidays once by decree are expected as workdays.
    const struct {
        QDate day;
        const char* why;
    } cases[] = {
        {QDate(2021, 2, 15), "설날 days Thursday to Saturday: a Saturday gives no substitute day"},
        {QDate(2023, 10, 2), "추석 days Thursday to Saturday; the day was a temporary holiday (decree)"},
        {QDate(2024, 10, 1), "국군의 날: a temporary holiday in 2024 (decree)"},
        {QDate(2020, 8, 17), "광복절 on Saturday before substitute days for it; a temporary holiday (decree)"},
        {QDate(2013, 2, 12), "설날 days Saturday to Monday, 2013: before substitute days"},
        {QDate(2020, 3, 2), "3·1절 on Sunday before 광복절 2021"},
        {QDate(2019, 5, 13), "부처님오신날 on Sunday before May 2023"},
        {QDate(2022, 12, 26), "성탄절 on Sunday before May 2023"},
        {QDate(2021, 6, 7), "현충일 on Sunday: no substitute day"},
        {QDate(2023, 1, 2), "신정 on Sunday: no substitute day"},
        {QDate(2026, 6, 8), "현충일 on Saturday: no substitute day"},
        {QDate(2024, 9, 19), "추석 days Monday to Wednesday: no overlap"},
        {QDate(2025, 5, 1), "근로자의 날 is no public holiday"},
        {QDate(2026, 5, 4), "the Monday after 노동절 on Friday"},
        {QDate(2027, 7, 20), "the day after 제헌절's substitute day"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Iso(c.day).toStdString() + ": " + c.why);
        const CKoreanDate d(c.day.year(), c.day.month(), c.day.day());
        // NextBusinessDay would move a weekend day whatever the holiday rules say, so a table row
        // that falls on one stops the test here.
        ASSERT_GE(d.GetWeekday(), 2);
        ASSERT_LE(d.GetWeekday(), 6);
        EXPECT_FALSE(d.IsHoliday());
        EXPECT_FALSE(OfficialHolidays(d).substitute);
        EXPECT_FALSE(NamesOf(c.day).contains(u"대체공휴일"_s)) << NamesOf(c.day).toStdString();
        // NextBusinessDay changes its argument in place, hence the copy; on a workday it must
        // leave the date alone.
        QDate next = c.day;
        NextBusinessDay(next, 1);
        EXPECT_EQ(next, c.day);
    }
}

// 제헌절 was a public holiday up to 2007 and is one again from 2026; it is
// named in every year.
TEST_F(Holidays, ConstitutionDayByYear)
{
    for (int year = 2000; year <= 2035; ++year) {
        SCOPED_TRACE(year);
        const CKoreanDate d(year, 7, 17);
        const bool law = year <= 2007 || year >= 2026;
        EXPECT_EQ(OfficialHolidays(d).holiday, law);
        // OfficialHolidays reports the law alone, while IsHoliday also counts Sundays: 2011-07-17
        // was a Sunday, so the first says no and the second yes.
        EXPECT_EQ(d.IsHoliday(), law || d.GetWeekday() == 1);
        EXPECT_TRUE(OfficialHolidays(d).names.contains(u"제헌절"_s));
    }
    // Fixed weekdays on both sides of each change of the law, so none of these answers can come
    // from a Sunday.
    EXPECT_TRUE(CKoreanDate(2007, 7, 17).IsHoliday());  // Tuesday
    EXPECT_FALSE(CKoreanDate(2008, 7, 17).IsHoliday()); // Thursday
    EXPECT_FALSE(CKoreanDate(2025, 7, 17).IsHoliday()); // Thursday
    EXPECT_TRUE(CKoreanDate(2026, 7, 17).IsHoliday());  // Friday
    // On a Saturday it gives a substitute day only from 2026.
    EXPECT_FALSE(CKoreanDate(2021, 7, 19).IsHoliday());
    // 07-17 is a Saturday in both 2021 and 2027, so the year alone decides between the two
    // results.
    EXPECT_TRUE(CKoreanDate(2027, 7, 19).IsHoliday());
}

// 5월 1일 is a workday named "근로자의 날" up to 2025 and the public holiday
// "노동절" from 2026, with a substitute day when it falls on a weekend or on
// another public holiday.
TEST_F(Holidays, LabourDayByYear)
{
    for (int year = 2000; year <= 2040; ++year) {
        SCOPED_TRACE(year);
        const CKoreanDate d(year, 5, 1);
        const bool law = year >= 2026;
        const OfficialDay o = OfficialHolidays(d);
        // 부처님오신날 fell on 5-1 in 2001.
        const bool other = o.names.contains(u"석가탄신일"_s);
        // Pins the one year in this range when the two days meet. Without this check a wrongly
        // added name would raise other and let the holiday checks below accept a wrong answer.
        EXPECT_EQ(other, year == 2001);
        EXPECT_EQ(o.holiday, law || other);
        EXPECT_EQ(d.IsHoliday(), law || other || d.GetWeekday() == 1);
        // The name has to switch in the same year as the holiday status.
        EXPECT_TRUE(o.names.contains(law ? u"노동절"_s : u"근로자의 날"_s));
    }
    // 2026: Friday; 2027: Saturday, Sunday 5-2, substitute Monday 5-3;
    // 2028: Monday, then 부처님오신날 on Tuesday 5-2.
    const struct {
        // In 2028 the two holidays are neighbours, Monday and Tuesday, and do not meet, so 05-03
        // is a workday. In 2026 the Friday holiday gives nothing for Monday 05-04.
        QDate day;
        bool holiday;
    } days[] = {
        {QDate(2026, 4, 30), false}, {QDate(2026, 5, 1), true},  {QDate(2026, 5, 4), false},
        {QDate(2026, 5, 5), true},   {QDate(2027, 4, 30), false}, {QDate(2027, 5, 3), true},
        {QDate(2027, 5, 4), false},  {QDate(2028, 5, 1), true},  {QDate(2028, 5, 2), true},
        {QDate(2028, 5, 3), false},
    };
    for (const auto& d : days)
        EXPECT_EQ(CKoreanDate(d.day.year(), d.day.month(), d.day.day()).IsHoliday(), d.holiday)
            << Iso(d.day).toStdString();
    // The substitute label comes ahead of the anniversary that shares the day.
    EXPECT_EQ(NamesOf(QDate(2027, 5, 3)), u"대체공휴일,충무공탄신일"_s);
}

TEST_F(Holidays, NamesByYear)
{
    // 2029-05-21 is a substitute day and also the third Monday of a May that starts on a Tuesday,
    // so it carries both names. When two holidays share a day, as on 2025-05-05, the solar one is
    // named before the lunar one.
    const struct {
        QDate day;
        const char16_t* names;
    } cases[] = {
        {QDate(2025, 5, 1), u"근로자의 날"},
        {QDate(2026, 5, 1), u"노동절"},
        {QDate(2035, 5, 1), u"노동절"},
        {QDate(2025, 3, 3), u"대체공휴일,납세자의 날"},
        {QDate(2025, 5, 5), u"어린이날,석가탄신일"},
        {QDate(2025, 5, 6), u"대체공휴일"},
        {QDate(2025, 10, 8), u"대체공휴일,재향군인의 날"},
        {QDate(2024, 2, 12), u"대체공휴일"},
        {QDate(2026, 5, 25), u"대체공휴일,방재의 날"},
        {QDate(2029, 5, 21), u"대체공휴일,성년의 날"}, // 부처님오신날 on Sunday 5-20
        {QDate(2024, 5, 20), u"성년의 날"},
        {QDate(2013, 2, 12), u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NamesOf(c.day), QString::fromUtf16(c.names)) << Iso(c.day).toStdString();
}

TEST_F(Holidays, UserDaysOnSubstituteDays)
{
    // The initialiser is positional: month, day, flag, type, name. Reordering the fields of
    // _tagDayInfo would change what this row means.
    AddUserDayInfo({3, 3, 2, kCalendarSolar, u"생일"_s}); // a blue day
    int blue = -1;
    // Holiday and blue mark are separate answers, and Monday 2025-03-03 has both: it is the
    // substitute day for Saturday 03-01.
    EXPECT_TRUE(CKoreanDate(2025, 3, 3).IsHoliday(&blue));
    EXPECT_EQ(blue, 1);
    // The user's name comes first, the substitute label second and the built-in anniversary last.
    EXPECT_EQ(NamesOf(QDate(2025, 3, 3)), u"생일,대체공휴일,납세자의 날"_s);
    // In another year the blue day is a workday still.
    EXPECT_FALSE(CKoreanDate(2026, 3, 3).IsHoliday(&blue));
    // The row carries no year, so the mark returns in 2026, when 03-03 is a Tuesday and the
    // substitute day is 03-02.
    EXPECT_EQ(blue, 1);
    QDate d(2026, 3, 3);
    NextBusinessDay(d, 1);
    EXPECT_EQ(d, QDate(2026, 3, 3));
}

TEST_F(Holidays, BusinessDaysStepOverSubstituteDays)
{
    // A shift has to cross whole chains of days off. From Friday 2025-10-03 it passes the weekend,
    // the 추석 days up to 10-07, the substitute day 10-08 and 한글날 on 10-09, and stops on Friday
    // 10-10. Backwards from 2028-05-02 it passes 노동절 and the weekend and stops on Friday 04-28.
    const struct {
        QDate from;
        int mode;
        QDate to;
    } cases[] = {
        {QDate(2025, 3, 1), 1, QDate(2025, 3, 4)},
        {QDate(2025, 3, 3), 2, QDate(2025, 2, 28)},
        {QDate(2025, 5, 3), 1, QDate(2025, 5, 7)},
        {QDate(2025, 10, 3), 1, QDate(2025, 10, 10)},
        {QDate(2025, 10, 9), 2, QDate(2025, 10, 2)},
        {QDate(2027, 7, 17), 1, QDate(2027, 7, 20)},
        {QDate(2027, 12, 25), 1, QDate(2027, 12, 28)},
        {QDate(2015, 9, 26), 1, QDate(2015, 9, 30)},
        // 노동절: a payment due on it moves.
        {QDate(2026, 5, 1), 1, QDate(2026, 5, 4)},
        {QDate(2026, 5, 1), 2, QDate(2026, 4, 30)},
        {QDate(2027, 5, 1), 1, QDate(2027, 5, 4)},
        {QDate(2027, 5, 3), 2, QDate(2027, 4, 30)},
        {QDate(2028, 5, 1), 1, QDate(2028, 5, 3)},
        {QDate(2028, 5, 2), 2, QDate(2028, 4, 28)},
        {QDate(2028, 9, 30), 1, QDate(2028, 10, 6)},
    };
    for (const auto& c : cases) {
        QDate d = c.from;
        NextBusinessDay(d, c.mode);
        EXPECT_EQ(d, c.to) << Iso(c.from).toStdString() << " mode " << c.mode;
    }
}

// The holidays are the law's, whatever the day registry holds: business
// days are right before the calendar ever loaded it.
TEST_F(Holidays, AnswerWithoutTheRegistry)
{
    // With the built-in keys, names and rows gone, the answers below have to come from the law of
    // the year. The user's lists need no clearing, because the reload in SetUp has just emptied
    // them.
    g_HolidayKeys.clear();
    g_BuiltinDayNames.clear();
    g_SolarDayInfo.clear();
    g_LunarDayInfo.clear();
    QDate christmas(2024, 12, 25);
    NextBusinessDay(christmas, 1);
    EXPECT_EQ(christmas, QDate(2024, 12, 26));
    // Lunar holidays must work too: 2024-09-16 to 09-18 are the 추석 days, so the walk ends on
    // Thursday 09-19.
    QDate chuseok(2024, 9, 16);
    NextBusinessDay(chuseok, 1);
    EXPECT_EQ(chuseok, QDate(2024, 9, 19));
    // The name of a public holiday must also survive, although the name table and both row lists
    // are empty.
    EXPECT_EQ(NamesOf(QDate(2024, 12, 25)), u"성탄절"_s);
}
