#pragma once
// Korean public holidays as the law of each year makes them.
//
// The built-in tables (calendar/DayInfo.h) give the days by month and day;
// a short table of the law's lines says what changes in which years: a day
// that is a public holiday only in some years, a day renamed, and the
// holidays that give a substitute day (대체공휴일) when they fall on a
// weekend or on another public holiday. A change of law is one line there.
//
// Holidays decided by decree each time (임시공휴일, election days) are not
// known here.

#include <QStringList>

namespace sorami {

class CKoreanDate;

// What the law makes of one solar date in its year.
struct OfficialDay {
    // A public holiday by law: a holiday of the tables in force that year,
    // the eve of 설날, or a substitute day. Sundays are not counted here.
    bool holiday = false;
    // A substitute day (대체공휴일).
    bool substitute = false;
    // The built-in names of the day in that year: "대체공휴일" first, then
    // "성년의 날", then the solar and the lunar table's names (the lunar
    // ones on a regular month only). Empty names are left out.
    QStringList names;
};

// The official holidays and built-in names of the date, by its year.
OfficialDay OfficialHolidays(const CKoreanDate& date);

// The name the calendar gives a substitute day.
QString SubstituteHolidayName();

} // namespace sorami
