#pragma once
// One day in both the solar (proleptic Gregorian) and the Korean lunar
// calendar, for the lunar years 1841 to 2043, with its weekday, plus the
// free month and day-number helpers the rest of the program calls.
//
// Calendar type arguments: 1 = solar; any other value = lunar (2 is the one
// callers pass). Leap flags: non-zero = the leap month that follows the
// regular month of the same number.
//
// Public holidays and the built-in day names come from the law of the
// date's year (calendar/Holidays.h); the user's anniversaries and blue days
// from the day-information registry (calendar/DayInfo.h).

#include <QString>

namespace sorami {

constexpr int kCalendarSolar = 1;
constexpr int kCalendarLunar = 2;

constexpr int kLunarFirstYear = 1841;
constexpr int kLunarLastYear = 2043;
// Day number of solar 1841-01-22, the day before lunar 1841-01-01.
constexpr int kLunarEpochDay = 672068;
// Solar years accepted at all (day numbers stay well inside int).
constexpr int kMaxSolarYear = 9999;

// Days of a month; 0 for a month outside 1-12, a solar year outside
// 1-9999, a lunar year outside 1841-2043, or a leap month the year lacks.
int GetDaysInMonth(int year, int month, int calendarType, int leap = 0);

// Year above 0, month 1-12, day 1-31 and at most the month's length (which
// must not be 0).
bool IsValidDate(int year, int month, int day, int calendarType, int leap = 0);

// Days counted with 0001-01-01 as day 1; -1 for an invalid solar date.
int GetDayNumber(int year, int month, int day);

// 1 Sunday .. 7 Saturday; 0 for an invalid solar date.
int GetWeekdayOf(int year, int month, int day);

// True when lunar `month` of `lunarYear` is followed by a leap month.
bool HasLeapMonth(int lunarYear, int month);

class CKoreanDate {
public:
    // Today (sorami::Today()).
    CKoreanDate();
    // As SetDate; today when the date is refused.
    CKoreanDate(int year, int month, int day, int calendarType = kCalendarSolar, int leap = 0);
    CKoreanDate(const CKoreanDate&) = default;
    CKoreanDate& operator=(const CKoreanDate&) = default;
    virtual ~CKoreanDate() = default;

    // False, date unchanged, for a year below 2, an invalid date, or a lunar
    // date outside 1841-2043. A solar date outside the lunar table is kept
    // with lunar fields of 0.
    bool SetDate(int year, int month, int day, int calendarType = kCalendarSolar, int leap = 0);
    void SetToday();
    // Another day of the current solar month (type 1) or lunar month.
    bool SetDay(int day, int calendarType);

    bool Add(int years, int months, int days, int calendarType);
    // Years and months keep the day where it exists, else the month's last
    // day; then days are added on the day count.
    bool AddSolar(int years, int months, int days);
    // Years and months step through lunar months, leap months included;
    // days are added on the solar calendar.
    bool AddLunar(int years, int months, int days);

    int GetYear(int calendarType) const { return calendarType == kCalendarSolar ? m_solarYear : m_lunarYear; }
    int GetMonth(int calendarType) const { return calendarType == kCalendarSolar ? m_solarMonth : m_lunarMonth; }
    int GetDay(int calendarType) const { return calendarType == kCalendarSolar ? m_solarDay : m_lunarDay; }
    int GetWeekday() const { return m_weekday; }
    int IsLeapMonth() const { return m_leap; }
    // True when the date has a lunar date (solar years 1841-2043 from 1841-01-23).
    bool HasLunarDate() const { return m_lunarYear != 0; }

    int GetDaysInMonth(int calendarType) const;
    // Week rows of the solar month with weeks starting on Sunday (4 to 6).
    int GetWeeksInMonth() const;
    // 1-based week row of the solar date within its month.
    int GetWeekOfMonth() const;
    int GetDayNumber() const;

    bool operator==(const CKoreanDate& o) const;
    bool operator!=(const CKoreanDate& o) const { return !(*this == o); }
    bool operator<(const CKoreanDate& o) const { return GetDayNumber() < o.GetDayNumber(); }
    bool operator>(const CKoreanDate& o) const { return GetDayNumber() > o.GetDayNumber(); }
    bool operator<=(const CKoreanDate& o) const { return GetDayNumber() <= o.GetDayNumber(); }
    bool operator>=(const CKoreanDate& o) const { return GetDayNumber() >= o.GetDayNumber(); }

    // Type 1: "2023년 03월 22일 수요일"; other: "2023년 02월 01일(윤달)".
    virtual QString Format(int calendarType) const;

    // Sundays and the public holidays of the date's year (OfficialHolidays:
    // built-in holidays, solar or lunar in a regular month, the last day of
    // the lunar year, substitute days). blueDay (optional) tells whether the
    // user marked the day as a blue day.
    bool IsHoliday(int* blueDay = nullptr) const;
    // The day's names: the user's, then the built-in ones of the date's year,
    // joined with ",".
    bool GetDayName(QString& names) const;

protected:
    bool ConvertSolarToLunar();
    bool ConvertLunarToSolar();

private:
    void ClearLunar();

    int m_solarYear = 1;
    int m_solarMonth = 1;
    int m_solarDay = 1;
    int m_lunarYear = 0;
    int m_lunarMonth = 0;
    int m_lunarDay = 0;
    int m_weekday = 2;
    int m_leap = 0;
};

} // namespace sorami
