/*
 * Keeps a solar date together with its Korean lunar equivalent, using one continuous day number as
 * the bridge between the two calendars. Compile-time tables of lunar month and year lengths turn a
 * day number into a lunar date and back, while the solar side is plain arithmetic. Setting and
 * adding both end in SetDate, which checks the input and refreshes the weekday and the lunar
 * fields, so a refused change leaves the object as it was. Holiday and name queries combine those
 * fields with the user's registry and the yearly rules of OfficialHolidays.
 */
#include "calendar/KoreanDate.h"

#include "calendar/DayInfo.h"
#include "calendar/Holidays.h"
#include "core/AppServices.h"
#include "qpx/Config.h"
#include "qpx/Log.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <cstdint>

using namespace Qt::Literals::StringLiterals;

namespace sorami {

namespace {

constexpr int kLunarYears = kLunarLastYear - kLunarFirstYear + 1; // 203

// One code per month of each lunar year (see LunarTable.inc for the codes).
constexpr std::uint16_t kLunarMonthTable[kLunarYears * 12] = {
#include "calendar/LunarTable.inc"
};

constexpr int kSolarMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Codes 1 and 2 are months of 29 and 30 days without a leap month. Codes 3 to 6 add a leap month
// of the same number after the regular one: 3 is 29+29, 4 is 29+30, 5 is 30+29 and 6 is 30+30.
// LeapDays gives 0 when there is no leap month, and callers use that 0 as "does not exist".
constexpr int RegularDays(int code) { return (code == 1 || code == 3 || code == 4) ? 29 : 30; }
constexpr int LeapDays(int code) { return (code == 3 || code == 5) ? 29 : (code == 4 || code == 6) ? 30 : 0; }

constexpr std::array<int, kLunarYears> MakeYearDays()
{
    std::array<int, kLunarYears> days{};
    for (int y = 0; y < kLunarYears; ++y)
        for (int m = 0; m < 12; ++m) {
            const int c = kLunarMonthTable[y * 12 + m];
            days[y] += RegularDays(c) + LeapDays(c);
        }
    return days;
}

// Length of each lunar year.
constexpr std::array<int, kLunarYears> kLunarYearDays = MakeYearDays();

// Running totals with one entry more than there are years: entry 0 is 0, entry 1 is 383 and entry
// 2 is 383 + 354 = 737. The extra last entry is the length of the whole table, which lets the
// search in ConvertSolarToLunar find an upper bound for the last year too.
constexpr std::array<int, kLunarYears + 1> MakeYearStart()
{
    std::array<int, kLunarYears + 1> start{};
    for (int y = 0; y < kLunarYears; ++y)
        start[y + 1] = start[y] + kLunarYearDays[y];
    return start;
}

// Entry k: days of the lunar years 1841 .. 1840 + k.
constexpr std::array<int, kLunarYears + 1> kLunarYearStart = MakeYearStart();

// Evaluated by the static_assert below, so a mistyped table row stops the build instead of
// shifting every later lunar date. A year may have at most one leap month, that is, one code above
// 2.
constexpr bool TableIsConsistent()
{
    int leapYears = 0;
    for (int y = 0; y < kLunarYears; ++y) {
        int leaps = 0;
        for (int m = 0; m < 12; ++m) {
            const int c = kLunarMonthTable[y * 12 + m];
            if (c < 1 || c > 6)
                return false;
            leaps += c > 2;
        }
        if (leaps > 1 || kLunarYearDays[y] < 353 || kLunarYearDays[y] > 385)
            return false;
        leapYears += leaps;
    }
    return leapYears == 75;
}

static_assert(sizeof(kLunarMonthTable) / sizeof(kLunarMonthTable[0]) == kLunarYears * 12);
static_assert(TableIsConsistent(), "lunar month table: bad code, year length or leap count");
// These pin the first two year lengths and the total number of days; a change to the table's range
// has to update them along with the leap count.
static_assert(kLunarYearDays[0] == 383 && kLunarYearDays[1] == 354);
static_assert(kLunarYearStart[kLunarYears] == 74151);

// The Gregorian rule is applied to all years, early ones included, so day numbers run without a
// gap from year 1.
constexpr bool IsSolarLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int SolarMonthDays(int y, int m) { return (m == 2 && IsSolarLeapYear(y)) ? 29 : kSolarMonthDays[m - 1]; }

// No range check here: the year must lie within the lunar table and the month within 1 to 12, or
// the index leaves the array.
int LunarCode(int year, int month) { return kLunarMonthTable[(year - kLunarFirstYear) * 12 + (month - 1)]; }

// Day number of 1 January of a year (year >= 1).
long long YearStartDay(long long y)
{
    // Counts the days of the p full years before y, with their leap days. For 2000, p is 1999:
    // 729635 + 499 - 19 + 4 + 1 = 730120.
    const long long p = y - 1;
    return p * 365 + p / 4 - p / 100 + p / 400 + 1;
}

// Day 1 is 0001-01-01. The parts are not checked; GetDayNumber is the checked entry for outside
// values.
long long DayNumberOf(int y, int m, int d)
{
    long long n = YearStartDay(y) - 1;
    for (int i = 1; i < m; ++i)
        n += SolarMonthDays(y, i);
    return n + d;
}

// Turns a day number back into a solar date; false outside 0001-01-01 ..
// 9999-12-31.
bool SolarFromDayNumber(long long n, int& year, int& month, int& day)
{
    if (n < 1 || n > DayNumberOf(kMaxSolarYear, 12, 31))
        return false;
    // Dividing by 365 ignores leap days, so the guess can be too late but never too early, and
    // stepping back is enough. For 730120 the guess is 2001, whose start 730486 is too high, so
    // the loop settles on 2000 with rest 1, which is 1 January.
    long long y = n / 365 + 1;
    while (YearStartDay(y) > n)
        --y;
    long long rest = n - YearStartDay(y) + 1; // 1-based day of the year
    int m = 1;
    while (rest > SolarMonthDays(int(y), m)) {
        rest -= SolarMonthDays(int(y), m);
        ++m;
    }
    year = int(y);
    month = m;
    day = int(rest);
    return true;
}

bool g_conversionErrorReported = false;

// Sends only the first conversion error of the process. A damaged conversion would otherwise
// produce a report for each date a calendar view asks about.
void ReportConversionError(int line, const QString& text)
{
    if (g_conversionErrorReported)
        return;
    g_conversionErrorReported = true;
    // The logged-in user's id lives in the data layer above this one; the
    // report carries the area word only.
    qpx::SendLog(qpx::ServerUrl(u"qpx/logging.php?proj=SM2"_s), u"Sorami.exe"_s,
                 qpx::g_AppVersion, u".\\Cal\\KoreanDate"_s, line, qpx::g_EnvironmentText,
                 u"[%1, %2]:"_s.arg(QString(), u"CAL"_s), text);
}

QString TwoDigits(int v) { return u"%1"_s.arg(v, 2, 10, QLatin1Char('0')); }

} // namespace

// Returns 0 for any month that does not exist, including a leap month in a year without one;
// IsValidDate relies on this. The leap argument has no effect on solar dates.
int GetDaysInMonth(int year, int month, int calendarType, int leap)
{
    if (month < 1 || month > 12)
        return 0;
    if (calendarType == kCalendarSolar) {
        if (year < 1 || year > kMaxSolarYear)
            return 0;
        return SolarMonthDays(year, month);
    }
    if (year < kLunarFirstYear || year > kLunarLastYear)
        return 0;
    const int code = LunarCode(year, month);
    return leap ? LeapDays(code) : RegularDays(code);
}

bool IsValidDate(int year, int month, int day, int calendarType, int leap)
{
    if (year <= 0 || month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    const int days = GetDaysInMonth(year, month, calendarType, leap);
    return days != 0 && day <= days;
}

int GetDayNumber(int year, int month, int day)
{
    if (!IsValidDate(year, month, day, kCalendarSolar, 0))
        return -1;
    return int(DayNumberOf(year, month, day));
}

// Day 1 is a Monday, so n % 7 + 1 gives 1 for Sunday up to 7 for Saturday: 730120 % 7 is 6, which
// makes 2000-01-01 a Saturday. Since valid day numbers start at 1, the -1 for an invalid date is
// unambiguous and becomes 0.
int GetWeekdayOf(int year, int month, int day)
{
    const int n = GetDayNumber(year, month, day);
    return n < 0 ? 0 : n % 7 + 1;
}

bool HasLeapMonth(int lunarYear, int month)
{
    if (lunarYear < kLunarFirstYear || lunarYear > kLunarLastYear || month < 1 || month > 12)
        return false;
    return LunarCode(lunarYear, month) > 2;
}

// ---------------------------------------------------------------------------

CKoreanDate::CKoreanDate() { SetToday(); }

// An invalid date silently becomes today. Callers that must tell the difference should call
// SetDate and test its result.
CKoreanDate::CKoreanDate(int year, int month, int day, int calendarType, int leap)
{
    if (!SetDate(year, month, day, calendarType, leap))
        SetToday();
}

void CKoreanDate::ClearLunar()
{
    m_lunarYear = m_lunarMonth = m_lunarDay = 0;
    m_leap = 0;
}

// Accepts years from 2 on. A solar date outside the lunar table still succeeds, with its lunar
// year left at 0, and the other methods test that 0 before using lunar fields.
bool CKoreanDate::SetDate(int year, int month, int day, int calendarType, int leap)
{
    if (year < 2)
        return false;
    if (calendarType == kCalendarSolar) {
        if (!IsValidDate(year, month, day, kCalendarSolar, 0))
            return false;
        m_solarYear = year;
        m_solarMonth = month;
        m_solarDay = day;
        m_weekday = GetWeekdayOf(year, month, day);
        ConvertSolarToLunar(); // outside the table the lunar fields stay 0
        return true;
    }
    const int leapFlag = leap ? 1 : 0;
    if (!IsValidDate(year, month, day, kCalendarLunar, leapFlag))
        return false;
    // The conversion writes into a copy, so a lunar date that cannot be converted leaves this
    // object untouched.
    CKoreanDate next(*this);
    next.m_lunarYear = year;
    next.m_lunarMonth = month;
    next.m_lunarDay = day;
    next.m_leap = leapFlag;
    if (!next.ConvertLunarToSolar())
        return false;
    next.m_weekday = GetWeekdayOf(next.m_solarYear, next.m_solarMonth, next.m_solarDay);
    *this = next;
    return true;
}

void CKoreanDate::SetToday()
{
    const QDate today = sorami::Today();
    if (!SetDate(today.year(), today.month(), today.day(), kCalendarSolar, 0))
        SetDate(2000, 1, 1, kCalendarSolar, 0); // a clock outside 2..9999 cannot be held
}

// Keeps the month, and for lunar dates the leap flag as well. A day beyond the month's end is
// refused, not clamped.
bool CKoreanDate::SetDay(int day, int calendarType)
{
    if (calendarType == kCalendarSolar)
        return SetDate(m_solarYear, m_solarMonth, day, kCalendarSolar, 0);
    if (m_lunarYear == 0)
        return false;
    return SetDate(m_lunarYear, m_lunarMonth, day, kCalendarLunar, m_leap);
}

// Works from the solar fields alone. Clearing first means that every failure leaves the lunar
// fields at 0 rather than at those of an earlier date.
bool CKoreanDate::ConvertSolarToLunar()
{
    ClearLunar();
    if (m_solarYear < kLunarFirstYear || m_solarYear > kLunarLastYear)
        return false;
    // The epoch is the day before the table's first lunar day, so diff is 1 on that first day and
    // days before it are 0 or less.
    int diff = int(DayNumberOf(m_solarYear, m_solarMonth, m_solarDay)) - kLunarEpochDay;
    if (diff <= 0)
        return false;

    // The lunar year: the last one whose start lies before the day.
    const auto it = std::lower_bound(kLunarYearStart.begin(), kLunarYearStart.end(), diff);
    // Year starts count the days before each year, hence the strict comparison. A diff of 383
    // still belongs to the first year, as its last day; 384 falls in the second and becomes 1 once
    // the 383 days are taken off.
    const int yearIndex = int(it - kLunarYearStart.begin()) - 1; // kLunarYearStart[yearIndex] < diff
    if (yearIndex >= kLunarYears) {
        ReportConversionError(__LINE__, u"ConvertSolarToLunar error: solar%1-%2-%3 year:%4 month:%5"_s
                                            .arg(m_solarYear).arg(m_solarMonth).arg(m_solarDay)
                                            .arg(yearIndex).arg(0));
        return false;
    }
    diff -= kLunarYearStart[yearIndex];

    const int year = kLunarFirstYear + yearIndex;
    for (int m = 1; m <= 12; ++m) {
        const int code = LunarCode(year, m);
        const int regular = RegularDays(code);
        // Each month is tried as regular first, then as leap, because the leap month follows the
        // regular one. With code 3 a diff of 30 passes the 29 regular days and becomes day 1 of
        // the leap month.
        if (diff <= regular) {
            m_lunarYear = year;
            m_lunarMonth = m;
            m_lunarDay = diff;
            m_leap = 0;
            return true;
        }
        diff -= regular;
        const int leapDays = LeapDays(code);
        if (leapDays != 0) {
            if (diff <= leapDays) {
                m_lunarYear = year;
                m_lunarMonth = m;
                m_lunarDay = diff;
                m_leap = 1;
                return true;
            }
            diff -= leapDays;
        }
    }
    // Unreachable with a consistent table: the year's days were counted above.
    ReportConversionError(__LINE__, u"ConvertSolarToLunar error: solar%1-%2-%3 year:%4 month:%5"_s
                                        .arg(m_solarYear).arg(m_solarMonth).arg(m_solarDay)
                                        .arg(yearIndex).arg(12));
    return false;
}

// The inverse of ConvertSolarToLunar: it adds up the full years, the full months with their leap
// months, and the day. It sets only the solar fields; SetDate fills in the weekday.
bool CKoreanDate::ConvertLunarToSolar()
{
    if (!IsValidDate(m_lunarYear, m_lunarMonth, m_lunarDay, kCalendarLunar, m_leap))
        return false;
    long long n = kLunarEpochDay + kLunarYearStart[m_lunarYear - kLunarFirstYear];
    for (int m = 1; m < m_lunarMonth; ++m) {
        const int code = LunarCode(m_lunarYear, m);
        n += RegularDays(code) + LeapDays(code);
    }
    // A leap month starts after the regular month of the same number, so that month's days are
    // counted as well.
    if (m_leap)
        n += RegularDays(LunarCode(m_lunarYear, m_lunarMonth));
    n += m_lunarDay;
    int y = 0, mo = 0, d = 0;
    if (!SolarFromDayNumber(n, y, mo, d))
        return false;
    m_solarYear = y;
    m_solarMonth = mo;
    m_solarDay = d;
    return true;
}

bool CKoreanDate::Add(int years, int months, int days, int calendarType)
{
    return calendarType == kCalendarSolar ? AddSolar(years, months, days) : AddLunar(years, months, days);
}

// Years and months are applied first, then the day is clamped, then days are added: 2024-01-31
// plus one month and one day goes to 29 February and ends on 1 March.
bool CKoreanDate::AddSolar(int years, int months, int days)
{
    // Division truncates toward zero, so -13 months become -1 year and -1 month. The remainder
    // stays within -11 to 11, and one correction by 12 brings the month back into range.
    const long long addYears = static_cast<long long>(years) + months / 12;
    const int addMonths = months % 12;
    long long y = m_solarYear;
    int m = m_solarMonth;
    int d = m_solarDay;
    if (addYears != 0) {
        y += addYears;
        if (y < 1)
            return false;
    }
    if (addMonths != 0) {
        m += addMonths;
        if (m > 12) {
            m -= 12;
            ++y;
        } else if (m < 1) {
            m += 12;
            --y;
        }
        if (y < 1)
            return false;
    }
    if (y > kMaxSolarYear)
        return false;
    // The upper year limit is checked before this point, and the day is clamped only when the year
    // or month moved.
    if (addYears != 0 || addMonths != 0)
        d = std::min(d, SolarMonthDays(int(y), m));
    if (days != 0) {
        int ny = 0, nm = 0, nd = 0;
        if (!SolarFromDayNumber(DayNumberOf(int(y), m, d) + days, ny, nm, nd))
            return false;
        y = ny;
        m = nm;
        d = nd;
    }
    return SetDate(int(y), m, d, kCalendarSolar, 0);
}

// Moves by lunar years, then lunar months, then days. It needs a date that has lunar fields.
bool CKoreanDate::AddLunar(int years, int months, int days)
{
    if (m_lunarYear == 0)
        return false;
    const int startDay = m_lunarDay;
    const long long targetYear = static_cast<long long>(m_lunarYear) + years;
    if (targetYear < kLunarFirstYear || targetYear > kLunarLastYear)
        return false;
    int y = int(targetYear);
    int m = m_lunarMonth;
    int leap = m_leap;
    int d = startDay;
    // After the year step the leap month is kept if the target year has it with that day;
    // otherwise the regular month is used, and a day 30 drops to 29 if that month is short.
    if (IsValidDate(y, m, d, kCalendarLunar, leap)) {
    } else if (IsValidDate(y, m, d, kCalendarLunar, 0)) {
        leap = 0;
    } else if (IsValidDate(y, m, d - 1, kCalendarLunar, 0)) {
        leap = 0;
        d -= 1;
    } else {
        return false;
    }

    if (months != 0) {
        // One lunar month at a time; the walk ends as soon as it leaves the
        // table, so even a huge count stops after a few thousand steps.
        if (months > 0) {
            // A leap month counts as a step of its own: from a regular month that has one, the
            // walk enters the leap month before going on to the next number.
            for (int i = 0; i < months; ++i) {
                if (!leap && HasLeapMonth(y, m)) {
                    leap = 1;
                } else {
                    leap = 0;
                    if (++m > 12) {
                        m = 1;
                        if (++y > kLunarLastYear)
                            return false;
                    }
                }
            }
        } else {
            for (int i = 0; i > months; --i) {
                if (leap) {
                    leap = 0;
                } else {
                    if (--m < 1) {
                        m = 12;
                        if (--y < kLunarFirstYear)
                            return false;
                    }
                    // Going backwards, an earlier month is entered from its end, so its leap month
                    // comes first if it has one.
                    leap = HasLeapMonth(y, m) ? 1 : 0;
                }
            }
        }
        // Starts again from the original day, not from the one shortened by the year step, so a
        // day 30 returns whenever the final month is long enough.
        if (IsValidDate(y, m, startDay, kCalendarLunar, leap))
            d = startDay;
        else if (IsValidDate(y, m, startDay - 1, kCalendarLunar, leap))
            d = startDay - 1;
        else
            return false;
    }

    CKoreanDate copy(*this);
    if (!copy.SetDate(y, m, d, kCalendarLunar, leap))
        return false;
    // Days are the same in both calendars, so they are added on the solar side. The closing
    // SetDate then derives the lunar fields anew, and they become 0 if the result lies outside the
    // lunar conversion range.
    if (days != 0 && !copy.AddSolar(0, 0, days))
        return false;
    return SetDate(copy.m_solarYear, copy.m_solarMonth, copy.m_solarDay, kCalendarSolar, 0);
}

int CKoreanDate::GetDaysInMonth(int calendarType) const
{
    // The namespace is spelled out because the member function of the same name hides the free
    // one.
    if (calendarType == kCalendarSolar)
        return sorami::GetDaysInMonth(m_solarYear, m_solarMonth, kCalendarSolar, 0);
    return sorami::GetDaysInMonth(m_lunarYear, m_lunarMonth, kCalendarLunar, m_leap);
}

// Counts calendar rows with weeks starting on Sunday. A month of 31 days that starts on a Saturday
// gives (31 + 7 - 2) / 7 + 1 = 6.
int CKoreanDate::GetWeeksInMonth() const
{
    const int first = GetWeekdayOf(m_solarYear, m_solarMonth, 1);
    return (GetDaysInMonth(kCalendarSolar) + first - 2) / 7 + 1;
}

// Uses the same rows as GetWeeksInMonth: if the 1st is a Saturday, day 1 is in week 1 and day 2
// already in week 2.
int CKoreanDate::GetWeekOfMonth() const
{
    const int first = GetWeekdayOf(m_solarYear, m_solarMonth, 1);
    return (m_solarDay + first - 2) / 7 + 1;
}

int CKoreanDate::GetDayNumber() const { return int(DayNumberOf(m_solarYear, m_solarMonth, m_solarDay)); }

// The solar date alone identifies the day; lunar fields and weekday follow from it.
bool CKoreanDate::operator==(const CKoreanDate& o) const
{
    return m_solarYear == o.m_solarYear && m_solarMonth == o.m_solarMonth && m_solarDay == o.m_solarDay;
}

// The weekday is part of the solar text only. A date without lunar fields gives zeros in the lunar
// text, so callers should check the lunar year first.
QString CKoreanDate::Format(int calendarType) const
{
    if (calendarType == kCalendarSolar) {
        static const char16_t* const kWeekdayNames[7] = {u"일", u"월", u"화", u"수", u"목", u"금", u"토"};
        const int w = (m_weekday >= 1 && m_weekday <= 7) ? m_weekday : 1;
        return u"%1년 %2월 %3일 %4요일"_s
            .arg(m_solarYear)
            .arg(TwoDigits(m_solarMonth), TwoDigits(m_solarDay), QString::fromUtf16(kWeekdayNames[w - 1]));
    }
    QString text = u"%1년 %2월 %3일"_s.arg(m_lunarYear).arg(TwoDigits(m_lunarMonth), TwoDigits(m_lunarDay));
    if (m_leap)
        text += u"(윤달)"_s;
    return text;
}

// The blue-day result is optional and independent of the return value, so a day can be both.
// Sundays are added here because OfficialHolidays does not count them.
bool CKoreanDate::IsHoliday(int* blueDay) const
{
    if (blueDay) {
        // Lunar anniversaries fall on the regular month only, never on a leap
        // month of the same number.
        const bool lunarKeyed = m_lunarYear != 0 && !m_leap;
        *blueDay = g_BlueDayKeys.contains(SolarDayKey(m_solarMonth, m_solarDay))
                || (lunarKeyed && g_BlueDayKeys.contains(LunarDayKey(m_lunarMonth, m_lunarDay)))
            ? 1
            : 0;
    }
    return m_weekday == 1 || OfficialHolidays(*this).holiday;
}

// Replaces names with a comma-separated list: the user's solar names, the user's lunar names, then
// the official ones. Returns false, with names empty, when the day has none.
bool CKoreanDate::GetDayName(QString& names) const
{
    const QString solarKey = SolarDayKey(m_solarMonth, m_solarDay);
    const bool lunarKeyed = m_lunarYear != 0 && !m_leap;

    QStringList user;
    auto append = [&user](const QString& key) {
        const auto it = g_UserDayNames.constFind(key);
        if (it == g_UserDayNames.constEnd())
            return;
        for (const QString& n : *it)
            if (!n.isEmpty())
                user << n;
    };
    append(solarKey);
    if (lunarKeyed)
        append(LunarDayKey(m_lunarMonth, m_lunarDay));

    const QString u = user.join(QLatin1Char(','));
    const QString b = OfficialHolidays(*this).names.join(QLatin1Char(','));
    // The comma is added only when both parts have text, so a single part never carries a stray
    // separator.
    names = (!u.isEmpty() && !b.isEmpty()) ? u + QLatin1Char(',') + b : u + b;
    return !names.isEmpty();
}

} // namespace sorami
