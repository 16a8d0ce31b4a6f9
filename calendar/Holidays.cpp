#include "calendar/Holidays.h"

#include "calendar/DayInfo.h"
#include "calendar/KoreanDate.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace sorami {

namespace {

// The day of a lunar line that stands for the last day of the lunar year
// (the eve of 설날: 12-29 or 12-30, of the leap twelfth month when the
// year has one).
constexpr int kLastLunarDay = 0;

enum class Law {
    // The day is a public holiday in these years (name: the table's when null).
    Holiday,
    // The day is named but is no public holiday in these years.
    NamedDay,
    // When the day falls on a Sunday or on another public holiday, the
    // first following day that is no public holiday becomes one.
    Substitute,
    // As Substitute, and a Saturday counts as well.
    SubstituteFromSaturday,
};

struct LawLine {
    int type;      // kCalendarSolar or kCalendarLunar
    int month;
    int day;       // kLastLunarDay: the eve of 설날
    int from;      // first solar date the line holds, yyyymmdd; 0 from the start
    int to;        // last solar date the line holds, yyyymmdd; 0 without end
    Law law;
    const char16_t* name;
};

constexpr int S = kCalendarSolar;
constexpr int L = kCalendarLunar;

// The law as it stands (관공서의 공휴일에 관한 규정 and 공휴일에 관한 법률,
// with their amendments). Days the tables flag as holidays are holidays in
// every year unless a line here says otherwise.
const LawLine kHolidayLaw[] = {
    // 제헌절: a public holiday up to 2007 and again from 2026.
    {S, 7, 17, 0, 20071231, Law::Holiday, nullptr},
    {S, 7, 17, 20260101, 0, Law::Holiday, nullptr},
    // 5월 1일, "근로자의 날" and a workday up to 2025, is "노동절" and a
    // public holiday from 2026 (the law that renamed it made it one), with
    // the substitute days of the national holidays (below).
    {S, 5, 1, 20260101, 0, Law::Holiday, u"노동절"},

    // Substitute days for the three days of 설날 and of 추석 (from 2014).
    {L, 12, kLastLunarDay, 20140101, 0, Law::Substitute, nullptr},
    {L, 1, 1, 20140101, 0, Law::Substitute, nullptr},
    {L, 1, 2, 20140101, 0, Law::Substitute, nullptr},
    {L, 8, 14, 20140101, 0, Law::Substitute, nullptr},
    {L, 8, 15, 20140101, 0, Law::Substitute, nullptr},
    {L, 8, 16, 20140101, 0, Law::Substitute, nullptr},
    // 어린이날 (from 2014).
    {S, 5, 5, 20140101, 0, Law::SubstituteFromSaturday, nullptr},
    // 3·1절, 광복절, 개천절 and 한글날 (from 광복절 2021).
    {S, 3, 1, 20210815, 0, Law::SubstituteFromSaturday, nullptr},
    {S, 8, 15, 20210815, 0, Law::SubstituteFromSaturday, nullptr},
    {S, 10, 3, 20210815, 0, Law::SubstituteFromSaturday, nullptr},
    {S, 10, 9, 20210815, 0, Law::SubstituteFromSaturday, nullptr},
    // 부처님오신날 and 성탄절 (from May 2023).
    {L, 4, 8, 20230501, 0, Law::SubstituteFromSaturday, nullptr},
    {S, 12, 25, 20230501, 0, Law::SubstituteFromSaturday, nullptr},
    // 제헌절 and 노동절 (from 2026).
    {S, 7, 17, 20260101, 0, Law::SubstituteFromSaturday, nullptr},
    {S, 5, 1, 20260101, 0, Law::SubstituteFromSaturday, nullptr},
};

constexpr int DateKey(int y, int m, int d) { return y * 10000 + m * 100 + d; }

bool Holds(const LawLine& line, int dateKey)
{
    return (line.from == 0 || dateKey >= line.from) && (line.to == 0 || dateKey <= line.to);
}

bool IsSubstituteLine(const LawLine& line)
{
    return line.law == Law::Substitute || line.law == Law::SubstituteFromSaturday;
}

// The last day of the last month of the lunar year (the leap twelfth month
// when the year has one).
bool IsLunarYearsLastDay(const CKoreanDate& d)
{
    const int y = d.GetYear(kCalendarLunar);
    return y != 0 && d.GetMonth(kCalendarLunar) == 12 && (d.IsLeapMonth() != 0) == HasLeapMonth(y, 12)
        && d.GetDay(kCalendarLunar) == GetDaysInMonth(y, 12, kCalendarLunar, d.IsLeapMonth());
}

// Whether the date is the day a line (or a table row) speaks of.
bool IsDayOf(const CKoreanDate& d, int type, int month, int day)
{
    if (type == kCalendarSolar)
        return d.GetMonth(kCalendarSolar) == month && d.GetDay(kCalendarSolar) == day;
    if (day == kLastLunarDay)
        return month == 12 && IsLunarYearsLastDay(d);
    return d.GetYear(kCalendarLunar) != 0 && d.IsLeapMonth() == 0 && d.GetMonth(kCalendarLunar) == month
        && d.GetDay(kCalendarLunar) == day;
}

// The Holiday or NamedDay line that holds for a table day on the date.
const LawLine* LineFor(int type, int month, int day, int dateKey)
{
    for (const LawLine& line : kHolidayLaw)
        if (!IsSubstituteLine(line) && line.type == type && line.month == month && line.day == day
            && Holds(line, dateKey))
            return &line;
    return nullptr;
}

// One day the tables or the law name on a date, with its flag in that year.
struct DayOfLaw {
    bool holiday;
    const char16_t* name;
};

// The fixed holidays and named days of a date in its year (no substitute
// days): the solar row, the lunar row of a regular month, the eve of 설날.
int DaysOfLaw(const CKoreanDate& d, DayOfLaw out[3])
{
    const int key = DateKey(d.GetYear(kCalendarSolar), d.GetMonth(kCalendarSolar), d.GetDay(kCalendarSolar));
    int n = 0;
    auto take = [&](int type, const BuiltinDay& row) {
        const LawLine* line = LineFor(type, row.month, row.day, key);
        if (!line)
            out[n++] = {row.flag != 0, row.name};
        else
            out[n++] = {line->law == Law::Holiday, line->name ? line->name : row.name};
    };
    for (const BuiltinDay& row : BuiltinSolarDays())
        if (IsDayOf(d, kCalendarSolar, row.month, row.day)) {
            take(kCalendarSolar, row);
            break;
        }
    for (const BuiltinDay& row : BuiltinLunarDays())
        if (IsDayOf(d, kCalendarLunar, row.month, row.day)) {
            take(kCalendarLunar, row);
            break;
        }
    if (IsLunarYearsLastDay(d))
        out[n++] = {true, u""};
    return n;
}

int HolidaysOn(const CKoreanDate& d)
{
    DayOfLaw days[3];
    const int n = DaysOfLaw(d, days);
    return int(std::count_if(days, days + n, [](const DayOfLaw& x) { return x.holiday; }));
}

// The solar date in `year` of the day a substitute line speaks of; false
// when the calendar cannot tell (lunar days outside the lunar table).
bool DateInYear(const LawLine& line, int year, CKoreanDate& out)
{
    if (line.type == kCalendarSolar)
        return out.SetDate(year, line.month, line.day, kCalendarSolar);
    if (line.day == kLastLunarDay) {
        // The eve of 설날 of this solar year: the day before lunar 1-1.
        if (!out.SetDate(year, 1, 1, kCalendarLunar) || !out.AddSolar(0, 0, -1))
            return false;
        return out.GetYear(kCalendarSolar) == year && IsLunarYearsLastDay(out);
    }
    return out.SetDate(year, line.month, line.day, kCalendarLunar) && out.GetYear(kCalendarSolar) == year;
}

// The substitute days of one solar year as day numbers, in order. Each date
// on which a holiday entitled to one meets a Sunday (or a Saturday, where
// the law says so) or another public holiday gives one substitute day: the
// first following day that is neither a Sunday nor a public holiday nor an
// earlier substitute day.
std::vector<int> ComputeSubstituteDays(int year)
{
    struct Meeting {
        CKoreanDate date;
        bool saturdayCounts;
    };
    std::vector<Meeting> entitled;
    for (const LawLine& line : kHolidayLaw) {
        if (!IsSubstituteLine(line))
            continue;
        if (line.to != 0 && line.to < DateKey(year, 1, 1))
            continue;
        if (line.from != 0 && line.from > DateKey(year, 12, 31))
            continue;
        CKoreanDate d(2000, 1, 1);
        if (!DateInYear(line, year, d))
            continue;
        const int key = DateKey(year, d.GetMonth(kCalendarSolar), d.GetDay(kCalendarSolar));
        if (!Holds(line, key) || HolidaysOn(d) == 0)
            continue;
        entitled.push_back({d, line.law == Law::SubstituteFromSaturday});
    }
    std::sort(entitled.begin(), entitled.end(), [](const Meeting& a, const Meeting& b) { return a.date < b.date; });

    std::vector<int> substitutes;
    auto isDayOff = [&](const CKoreanDate& d) {
        return d.GetWeekday() == 1 || HolidaysOn(d) > 0
            || std::find(substitutes.begin(), substitutes.end(), d.GetDayNumber()) != substitutes.end();
    };
    for (std::size_t i = 0; i < entitled.size(); ++i) {
        // One date, one substitute day, however many of its holidays are entitled.
        bool saturdayCounts = entitled[i].saturdayCounts;
        while (i + 1 < entitled.size() && entitled[i + 1].date == entitled[i].date) {
            ++i;
            saturdayCounts = saturdayCounts || entitled[i].saturdayCounts;
        }
        CKoreanDate d = entitled[i].date;
        const int weekday = d.GetWeekday();
        const bool meets = weekday == 1 || (weekday == 7 && saturdayCounts) || HolidaysOn(d) > 1;
        if (!meets)
            continue;
        bool found = false;
        while (!found && d.AddSolar(0, 0, 1))
            found = !isDayOff(d);
        if (found && d.GetYear(kCalendarSolar) == year)
            substitutes.push_back(d.GetDayNumber());
    }
    std::sort(substitutes.begin(), substitutes.end());
    return substitutes;
}

int FirstSubstituteYear()
{
    int first = 0;
    for (const LawLine& line : kHolidayLaw)
        if (IsSubstituteLine(line)) {
            const int y = line.from / 10000;
            first = first == 0 ? y : std::min(first, y);
        }
    return first;
}

bool IsSubstituteDay(const CKoreanDate& d)
{
    static const int firstYear = FirstSubstituteYear();
    const int year = d.GetYear(kCalendarSolar);
    if (year < firstYear)
        return false;
    // Each thread keeps the years it has asked about (a year holds a handful
    // of days; the calendar has fewer than ten thousand years).
    thread_local std::unordered_map<int, std::vector<int>> cache;
    auto it = cache.find(year);
    if (it == cache.end())
        it = cache.emplace(year, ComputeSubstituteDays(year)).first;
    return std::binary_search(it->second.begin(), it->second.end(), d.GetDayNumber());
}

} // namespace

QString SubstituteHolidayName() { return u"대체공휴일"_s; }

OfficialDay OfficialHolidays(const CKoreanDate& date)
{
    OfficialDay out;
    DayOfLaw days[3];
    const int n = DaysOfLaw(date, days);
    out.substitute = IsSubstituteDay(date);
    out.holiday = out.substitute || std::any_of(days, days + n, [](const DayOfLaw& x) { return x.holiday; });

    if (out.substitute)
        out.names << SubstituteHolidayName();
    if (date.GetMonth(kCalendarSolar) == 5 && date.GetDay(kCalendarSolar) == ComingOfAgeDay(date.GetYear(kCalendarSolar)))
        out.names << u"성년의 날"_s;
    for (int i = 0; i < n; ++i)
        if (days[i].name && days[i].name[0] != u'\0')
            out.names << QString::fromUtf16(days[i].name);
    return out;
}

} // namespace sorami
