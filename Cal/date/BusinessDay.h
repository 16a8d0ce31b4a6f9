#pragma once
// Moving a date off holidays and Saturdays (implemented in core/BusinessDay.cpp).

#include <QDate>
#include <QDateTime>

namespace sorami {

// While the date is a holiday (CKoreanDate::IsHoliday of the solar date:
// Sundays, built-in solar and lunar holidays, the last day of the lunar year)
// or a Saturday, moves it one day: backwards when mode is 2, forwards for any
// other mode. The time of day is kept. A date the calendar cannot hold, or one
// with no business day within a year, is left as it is.
void NextBusinessDay(QDateTime& date, int mode);
void NextBusinessDay(QDate& date, int mode);

} // namespace sorami
