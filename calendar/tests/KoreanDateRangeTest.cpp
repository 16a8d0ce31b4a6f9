// Every day of the lunar table, both ways, and the whole range against ICU's
// Korean calendar.

#include "calendar/KoreanDate.h"

#include <QDate>
#include <gtest/gtest.h>

#ifdef SORAMI_HAVE_ICU
#include <unicode/ucal.h>
#endif

using namespace sorami;

namespace {

struct LunarDay {
    int year, month, day, leap;
    bool operator==(const LunarDay&) const = default;
};

LunarDay LunarOf(const CKoreanDate& d)
{
    return {d.GetYear(kCalendarLunar), d.GetMonth(kCalendarLunar), d.GetDay(kCalendarLunar), d.IsLeapMonth()};
}

std::ostream& operator<<(std::ostream& os, const LunarDay& l)
{
    return os << l.year << "-" << l.month << "-" << l.day << (l.leap ? " leap" : "");
}

const QDate kFirst(1841, 1, 23);
const QDate kLast(2043, 12, 31);

} // namespace

// Solar -> lunar -> solar for every solar day of the range; the lunar dates
// advance one day at a time; Qt judges day numbers and weekdays.
TEST(KoreanDateRange, EverySolarDayRoundTrips)
{
    LunarDay prev{};
    int failures = 0;
    for (QDate q = kFirst; q <= kLast && failures < 10; q = q.addDays(1)) {
        CKoreanDate s(2000, 1, 1);
        ASSERT_TRUE(s.SetDate(q.year(), q.month(), q.day(), kCalendarSolar, 0));
        const LunarDay l = LunarOf(s);
        const bool ok = s.HasLunarDate() && s.GetDayNumber() == q.toJulianDay() - 1721425
            && s.GetWeekday() == q.dayOfWeek() % 7 + 1;
        CKoreanDate back(2000, 1, 1);
        const bool backOk = back.SetDate(l.year, l.month, l.day, kCalendarLunar, l.leap) && back == s
            && LunarOf(back) == l && back.GetWeekday() == s.GetWeekday();
        bool follows = true;
        if (q == kFirst) {
            follows = l == LunarDay{1841, 1, 1, 0};
        } else if (l.day != 1) {
            follows = l == LunarDay{prev.year, prev.month, prev.day + 1, prev.leap};
        } else {
            // A new month: the previous one ended on its last day, and this is
            // the leap month of the same number or the next regular month.
            const bool ended = prev.day == GetDaysInMonth(prev.year, prev.month, kCalendarLunar, prev.leap);
            const bool toLeap = !prev.leap && l.leap && l.year == prev.year && l.month == prev.month;
            const bool toNext = !l.leap
                && ((l.year == prev.year && l.month == prev.month + 1)
                    || (l.year == prev.year + 1 && prev.month == 12 && l.month == 1));
            follows = ended && (toLeap || toNext);
        }
        if (!ok || !backOk || !follows) {
            ++failures;
            ADD_FAILURE() << q.toString(Qt::ISODate).toStdString() << " -> " << l << " (after " << prev << ")";
        }
        prev = l;
    }
    EXPECT_EQ(prev, (LunarDay{2043, 12, 1, 0}));
}

// Lunar -> solar -> lunar for every lunar day, leap months included; the solar
// dates run without gap from 1841-01-23 to 2044-01-29, which is lunar
// 2043-12-30 (74151 days, 75 leap months).
TEST(KoreanDateRange, EveryLunarDayRoundTrips)
{
    int expectedDay = GetDayNumber(1841, 1, 23);
    int days = 0, leapMonths = 0, failures = 0;
    for (int y = kLunarFirstYear; y <= kLunarLastYear; ++y)
        for (int m = 1; m <= 12; ++m)
            for (int leap = 0; leap <= 1; ++leap) {
                const int len = GetDaysInMonth(y, m, kCalendarLunar, leap);
                if (len == 0) {
                    EXPECT_EQ(leap, 1) << y << "-" << m;
                    continue;
                }
                EXPECT_TRUE(len == 29 || len == 30);
                leapMonths += leap;
                for (int d = 1; d <= len && failures < 10; ++d, ++days, ++expectedDay) {
                    CKoreanDate k(2000, 1, 1);
                    bool ok = k.SetDate(y, m, d, kCalendarLunar, leap) && k.GetDayNumber() == expectedDay;
                    if (ok && k.GetYear(kCalendarSolar) <= kLunarLastYear) {
                        CKoreanDate s(k.GetYear(1), k.GetMonth(1), k.GetDay(1), kCalendarSolar, 0);
                        ok = LunarOf(s) == (LunarDay{y, m, d, leap});
                    }
                    if (!ok) {
                        ++failures;
                        ADD_FAILURE() << LunarDay{y, m, d, leap} << " -> day " << k.GetDayNumber() << ", expected "
                                      << expectedDay;
                    }
                }
                EXPECT_FALSE(IsValidDate(y, m, len + 1, kCalendarLunar, leap));
            }
    EXPECT_EQ(days, 74151);
    EXPECT_EQ(leapMonths, 75);
    EXPECT_EQ(expectedDay - 1, GetDayNumber(2044, 1, 29));
}

#ifdef SORAMI_HAVE_ICU

// ICU's Korean calendar agrees with ours on every day of the range but the
// months where the official calendar differs from ICU; on those days the two
// must differ (so the list is no wider than it has to be).
TEST(KoreanDateRange, AgreesWithIcuOutsideTheOfficialCorrections)
{
    struct Span {
        QDate from, to;
    };
    const Span corrected[] = {
        {QDate(1842, 1, 11), QDate(1842, 2, 9)},  // 1841-11 has 30 days, so 1841-12 starts a day later
        {QDate(1890, 1, 21), QDate(1890, 4, 18)}, // no leap month in 1889; 1890's after month 2
        {QDate(1896, 2, 13), QDate(1896, 3, 13)}, // 1895-12 has 29 days
        {QDate(2017, 2, 26), QDate(2017, 3, 27)}, // 2017-01 has 29 days
    };
    UErrorCode err = U_ZERO_ERROR;
    const UChar utc[] = {'U', 'T', 'C', 0};
    UCalendar* cal = ucal_open(utc, -1, "ko_KR@calendar=dangi", UCAL_TRADITIONAL, &err);
    ASSERT_TRUE(U_SUCCESS(err)) << u_errorName(err);

    int failures = 0, compared = 0, differing = 0;
    for (QDate q = kFirst; q <= kLast && failures < 10; q = q.addDays(1)) {
        // Days since 1970-01-01 (UTC midnight) from the Julian day.
        const double millis = double(q.toJulianDay() - 2440588) * 86400000.0;
        ucal_setMillis(cal, millis, &err);
        const LunarDay icu{ucal_get(cal, UCAL_EXTENDED_YEAR, &err) - 2333, ucal_get(cal, UCAL_MONTH, &err) + 1,
                           ucal_get(cal, UCAL_DATE, &err), ucal_get(cal, UCAL_IS_LEAP_MONTH, &err)};
        ASSERT_TRUE(U_SUCCESS(err)) << u_errorName(err);
        CKoreanDate k(q.year(), q.month(), q.day(), kCalendarSolar, 0);
        const LunarDay ours = LunarOf(k);
        bool inCorrection = false;
        for (const Span& s : corrected)
            inCorrection |= q >= s.from && q <= s.to;
        if (inCorrection) {
            ++differing;
            if (ours == icu) {
                ++failures;
                ADD_FAILURE() << q.toString(Qt::ISODate).toStdString() << " listed as corrected, but both give " << ours;
            }
        } else {
            ++compared;
            if (!(ours == icu)) {
                ++failures;
                ADD_FAILURE() << q.toString(Qt::ISODate).toStdString() << ": ours " << ours << ", ICU " << icu;
            }
        }
    }
    ucal_close(cal);
    EXPECT_EQ(differing, 30 + 88 + 30 + 30);
    EXPECT_EQ(compared + differing, kFirst.daysTo(kLast) + 1);
}

#else

TEST(KoreanDateRange, AgreesWithIcuOutsideTheOfficialCorrections)
{
    GTEST_SKIP() << "built without ICU";
}

#endif
