#pragma once
// The process-wide day-information registry: built-in anniversaries and
// public holidays (solar and lunar) plus the user's anniversaries. The
// user's rows answer CKoreanDate's blue days and the user's part of its day
// names; holidays and built-in names by year come from the built-in tables
// through calendar/Holidays.h. Used on the user-interface thread only.
//
// Day keys: "%d,%d" from month and day for solar rows; from month + 100 and
// day + 100 for lunar rows (lunar 1/1 is "101,101").

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <span>
#include <vector>

namespace sorami {

// One anniversary or holiday.
struct _tagDayInfo {
    int month = 0;
    int day = 0;
    // Built-in rows: 1 public holiday, 0 anniversary only.
    // User rows: 2 when the day is shown as a blue day, else 0.
    int flag = 0;
    int type = 1;   // 1 solar, 2 lunar
    QString name;   // at most kDayInfoNameLength - 1 characters are kept
};
constexpr int kDayInfoNameLength = 200;

// One row of the built-in tables: flag 1 a public holiday, 0 a named day only.
struct BuiltinDay {
    int month;
    int day;
    int flag;
    const char16_t* name;
};
// The built-in solar and lunar rows, in table order. What they make of a
// date in a given year is told by OfficialHolidays (calendar/Holidays.h).
std::span<const BuiltinDay> BuiltinSolarDays();
std::span<const BuiltinDay> BuiltinLunarDays();

QString SolarDayKey(int month, int day);
QString LunarDayKey(int month, int day);

// The registry. Read freely; change it only through the two functions below.
extern std::vector<_tagDayInfo> g_SolarDayInfo;    // built-in rows, then the user's
extern std::vector<_tagDayInfo> g_LunarDayInfo;    // built-in rows, then the user's
extern QSet<QString> g_HolidayKeys;                // built-in rows with flag != 0
extern QSet<QString> g_BlueDayKeys;                // user rows with flag 2
extern QHash<QString, QStringList> g_BuiltinDayNames; // key -> names, last added first
extern QHash<QString, QStringList> g_UserDayNames;    // key -> names, last added first

// Empties the whole registry (user rows included) and loads the built-in rows.
void LoadBuiltinDayInfo();
// Adds one user row: type 2 is lunar, anything else solar.
void AddUserDayInfo(const _tagDayInfo& row);

// The day of May (solar) that bears "성년의 날" in `year`: its third Monday.
int ComingOfAgeDay(int year);

} // namespace sorami
