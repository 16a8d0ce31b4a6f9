// NextBusinessDay on the Korean calendar: a holiday is what
// CKoreanDate::IsHoliday says for the solar date (Sundays and the public
// holidays of its year, substitute days included); Saturdays move too. The time
// of day is kept. A date the calendar cannot hold (years 2 to 9999), or a shift
// that would leave it, leaves the date as it was.

#include "core/Utility.h"

#include "calendar/KoreanDate.h"

namespace sorami {

namespace {

// Holidays never run for long (the lunar new year with a weekend is the
// longest stretch); the bound only guarantees that the loop ends.
constexpr int kMaxShift = 366;

bool IsNonBusinessDay(const CKoreanDate& d) { return d.GetWeekday() == 7 || d.IsHoliday(nullptr); }

} // namespace

void NextBusinessDay(QDate& date, int mode)
{
    if (!date.isValid() || !IsValidDate(date.year(), date.month(), date.day(), kCalendarSolar) || date.year() < 2)
        return;
    CKoreanDate d(date.year(), date.month(), date.day(), kCalendarSolar, 0);
    const int step = mode == 2 ? -1 : 1;
    for (int i = 0; i < kMaxShift && IsNonBusinessDay(d); ++i) {
        if (!d.AddSolar(0, 0, step))
            return; // the calendar ends here: leave the date as it was
    }
    if (IsNonBusinessDay(d))
        return;
    date = QDate(d.GetYear(kCalendarSolar), d.GetMonth(kCalendarSolar), d.GetDay(kCalendarSolar));
}

void NextBusinessDay(QDateTime& date, int mode)
{
    QDate day = date.date();
    NextBusinessDay(day, mode);
    if (day != date.date())
        date.setDate(day);
}

} // namespace sorami
