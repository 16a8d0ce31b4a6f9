// lunargen: writes the month-length table of the Korean lunar calendar for the
// lunar years 1841 to 2043 (calendar/LunarTable.inc).
//
// The months are read from ICU's Korean calendar ("dangi"), day by day. Where
// ICU departs from the official calendar published by the Korea Astronomy and
// Space Science Institute (KASI), the official months are put in their place
// (see ApplyOfficialCorrections). The result is checked against known values
// before anything is written.
//
// Usage: lunargen [output file]   (stdout when no file is given)
//
// Code of one month in the table:
//   1 = 29 days, no leap month after it      2 = 30 days, no leap month
//   3 = 29 days, then a 29-day leap month    4 = 29 days, then a 30-day leap month
//   5 = 30 days, then a 29-day leap month    6 = 30 days, then a 30-day leap month

#include <unicode/ucal.h>
#include <unicode/uversion.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kFirstYear = 1841;
constexpr int kLastYear = 2043;
constexpr int kYears = kLastYear - kFirstYear + 1;

// Day number with 0001-01-01 as day 1 (proleptic Gregorian).
long DayNumber(int y, int m, int d)
{
    static const int before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const long p = y - 1;
    long n = p * 365 + p / 4 - p / 100 + p / 400 + before[m - 1] + d;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (leap && m > 2)
        ++n;
    return n;
}

struct Month {
    int year;   // lunar year
    int month;  // 1..12
    bool leap;
    long start; // day number of its first day
};

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "lunargen: %s\n", what.c_str());
    std::exit(1);
}

void Check(bool ok, const std::string& what)
{
    if (!ok)
        Fail("check failed: " + what);
}

// Lunar months from ICU, from lunar 1841-01-01 (solar 1841-01-23) up to and
// including the first month of lunar 2044 (its start closes the last month).
std::vector<Month> ReadIcuMonths()
{
    UErrorCode err = U_ZERO_ERROR;
    const UChar utc[] = {'U', 'T', 'C', 0};
    UCalendar* lunar = ucal_open(utc, -1, "ko_KR@calendar=dangi", UCAL_TRADITIONAL, &err);
    UCalendar* solar = ucal_open(utc, -1, "en_US@calendar=gregorian", UCAL_GREGORIAN, &err);
    if (U_FAILURE(err))
        Fail(std::string("cannot open ICU calendars: ") + u_errorName(err));
    ucal_setGregorianChange(solar, -1e300, &err); // proleptic Gregorian throughout
    ucal_clear(solar);
    ucal_setDate(solar, 1841, 0, 23, &err);
    UDate t = ucal_getMillis(solar, &err);

    std::vector<Month> months;
    for (;;) {
        ucal_setMillis(lunar, t, &err);
        ucal_setMillis(solar, t, &err);
        if (U_FAILURE(err))
            Fail(std::string("ICU: ") + u_errorName(err));
        const int ly = ucal_get(lunar, UCAL_EXTENDED_YEAR, &err) - 2333; // Dangi era -> common era
        const int lm = ucal_get(lunar, UCAL_MONTH, &err) + 1;
        const int ld = ucal_get(lunar, UCAL_DATE, &err);
        const bool leap = ucal_get(lunar, UCAL_IS_LEAP_MONTH, &err) != 0;
        const int sy = ucal_get(solar, UCAL_YEAR, &err);
        const int sm = ucal_get(solar, UCAL_MONTH, &err) + 1;
        const int sd = ucal_get(solar, UCAL_DATE, &err);
        if (months.empty() && !(ly == 1841 && lm == 1 && ld == 1 && !leap))
            Fail("ICU does not start lunar 1841 on solar 1841-01-23");
        if (ld == 1) {
            months.push_back({ly, lm, leap, DayNumber(sy, sm, sd)});
            if (ly > kLastYear)
                break;
        }
        t += 86400000.0;
    }
    ucal_close(lunar);
    ucal_close(solar);
    return months;
}

Month* Find(std::vector<Month>& months, int y, int m, bool leap)
{
    for (auto& mo : months)
        if (mo.year == y && mo.month == m && mo.leap == leap)
            return &mo;
    Fail("month not found: " + std::to_string(y) + "-" + std::to_string(m) + (leap ? " leap" : ""));
}

// The official calendar where ICU's astronomical model gives other months.
void ApplyOfficialCorrections(std::vector<Month>& months)
{
    // Lunar 1841-11 has 30 days: 1841-12-01 is solar 1842-01-12 (ICU: 01-11).
    Check(Find(months, 1841, 12, false)->start == DayNumber(1842, 1, 11), "ICU 1841-12-01");
    Find(months, 1841, 12, false)->start = DayNumber(1842, 1, 12);

    // Lunar 1889 has no leap month; the month ICU calls leap 12 of 1889 is
    // lunar 1890-01 (from solar 1890-01-21), and 1890's leap month follows
    // month 2: ICU's 1890-01 is month 2 and ICU's 1890-02 the leap month 2.
    Month* icuLeap12 = Find(months, 1889, 12, true);
    Month* icu1 = Find(months, 1890, 1, false);
    Month* icu2 = Find(months, 1890, 2, false);
    Check(icuLeap12->start == DayNumber(1890, 1, 21), "ICU 1889 leap 12");
    *icu2 = {1890, 2, true, icu2->start};
    *icu1 = {1890, 2, false, icu1->start};
    *icuLeap12 = {1890, 1, false, icuLeap12->start};

    // Lunar 1895-12 has 29 days: 1896-01-01 is solar 1896-02-13 (ICU: 02-14).
    Check(Find(months, 1896, 1, false)->start == DayNumber(1896, 2, 14), "ICU 1896-01-01");
    Find(months, 1896, 1, false)->start = DayNumber(1896, 2, 13);

    // Lunar 2017-01 has 29 days: 2017-02-01 is solar 2017-02-26 (ICU: 02-27).
    Check(Find(months, 2017, 2, false)->start == DayNumber(2017, 2, 27), "ICU 2017-02-01");
    Find(months, 2017, 2, false)->start = DayNumber(2017, 2, 26);
}

struct Table {
    int code[kYears][12] = {};
};

Table BuildTable(const std::vector<Month>& months)
{
    Table t;
    for (size_t i = 0; i + 1 < months.size(); ++i) {
        const Month& mo = months[i];
        const long len = months[i + 1].start - mo.start;
        Check(len == 29 || len == 30, "month length");
        Check(mo.year >= kFirstYear && mo.year <= kLastYear, "year range");
        int& c = t.code[mo.year - kFirstYear][mo.month - 1];
        if (!mo.leap) {
            Check(c == 0, "regular month seen twice");
            c = len == 29 ? 1 : 2;
        } else {
            Check(c == 1 || c == 2, "leap month before its regular month");
            c = c == 1 ? (len == 29 ? 3 : 4) : (len == 29 ? 5 : 6);
        }
        // Months come in calendar order.
        if (i > 0) {
            const Month& prev = months[i - 1];
            const bool next = (mo.leap && prev.year == mo.year && prev.month == mo.month && !prev.leap)
                || (!mo.leap && prev.year == mo.year && prev.month + 1 == mo.month)
                || (!mo.leap && prev.year + 1 == mo.year && prev.month == 12 && mo.month == 1);
            Check(next, "month order at " + std::to_string(mo.year) + "-" + std::to_string(mo.month));
        }
    }
    for (int y = 0; y < kYears; ++y) {
        int leaps = 0;
        for (int m = 0; m < 12; ++m) {
            Check(t.code[y][m] != 0, "missing month");
            leaps += t.code[y][m] > 2;
        }
        Check(leaps <= 1, "two leap months in one year");
    }
    return t;
}

int MonthDays(int code) { return (code == 1 || code == 3 || code == 4) ? 29 : 30; }
int LeapDays(int code) { return code == 3 || code == 5 ? 29 : code == 4 || code == 6 ? 30 : 0; }

int YearDays(const Table& t, int year)
{
    int n = 0;
    for (int m = 0; m < 12; ++m)
        n += MonthDays(t.code[year - kFirstYear][m]) + LeapDays(t.code[year - kFirstYear][m]);
    return n;
}

int LeapMonthOf(const Table& t, int year)
{
    for (int m = 0; m < 12; ++m)
        if (t.code[year - kFirstYear][m] > 2)
            return m + 1;
    return 0;
}

void Verify(const Table& t, const std::vector<Month>& months)
{
    long total = 0;
    int leapYears = 0;
    for (int y = kFirstYear; y <= kLastYear; ++y) {
        const int days = YearDays(t, y);
        Check(days >= 353 && days <= 385, "year length " + std::to_string(y));
        total += days;
        leapYears += LeapMonthOf(t, y) != 0;
    }
    Check(total == 74151, "total days " + std::to_string(total));
    Check(leapYears == 75, "leap years " + std::to_string(leapYears));
    Check(months.front().start + total == months.back().start, "table spans the ICU months");

    struct Row {
        int year;
        int codes[12];
    };
    const Row rows[] = {
        {1841, {1, 2, 4, 1, 1, 2, 1, 2, 1, 2, 2, 1}},
        {1842, {2, 2, 1, 2, 1, 1, 2, 1, 2, 1, 2, 1}},
        {2000, {2, 2, 1, 1, 2, 1, 1, 2, 1, 2, 2, 1}},
        {2012, {2, 1, 6, 2, 1, 2, 1, 1, 2, 1, 2, 1}},
        {2020, {2, 1, 2, 5, 2, 1, 1, 2, 1, 2, 1, 2}},
        {2023, {1, 5, 2, 1, 2, 1, 2, 2, 1, 2, 1, 2}},
        {2043, {1, 2, 1, 1, 2, 1, 1, 2, 2, 1, 2, 2}},
    };
    for (const Row& r : rows)
        for (int m = 0; m < 12; ++m)
            Check(t.code[r.year - kFirstYear][m] == r.codes[m], "sample row " + std::to_string(r.year));

    // Leap months of 2000-2043 (official; 2033's follows month 11).
    const int leaps[][2] = {{2001, 4}, {2004, 2}, {2006, 7}, {2009, 5}, {2012, 3}, {2014, 9},
                            {2017, 5}, {2020, 4}, {2023, 2}, {2025, 6}, {2028, 5}, {2031, 3},
                            {2033, 11}, {2036, 6}, {2039, 5}, {2042, 2}};
    int listed = 0;
    for (int y = 2000; y <= 2043; ++y) {
        int expect = 0;
        for (const auto& l : leaps)
            if (l[0] == y)
                expect = l[1];
        Check(LeapMonthOf(t, y) == expect, "leap month of " + std::to_string(y));
        listed += expect != 0;
    }
    Check(listed == 16, "leap list");
    Check(LeapMonthOf(t, 1889) == 0 && LeapMonthOf(t, 1890) == 2, "1889/1890");
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<Month> months = ReadIcuMonths();
    ApplyOfficialCorrections(months);
    const Table t = BuildTable(months);
    Verify(t, months);

    FILE* out = stdout;
    if (argc > 1 && !(out = std::fopen(argv[1], "w")))
        Fail(std::string("cannot write ") + argv[1]);
    std::fprintf(out,
                 "// Month-length codes of the Korean lunar calendar, lunar years 1841 to 2043,\n"
                 "// twelve codes a year (months 1 to 12). Generated by tools/lunargen from ICU %s\n"
                 "// (calendar \"dangi\") with the official KASI months where ICU differs:\n"
                 "// 1841-11 (30 days), 1889/1890 (leap month after 1890-02, none in 1889),\n"
                 "// 1895-12 (29 days), 2017-01 (29 days). Do not edit by hand.\n"
                 "// Codes: 1 = 29 days, 2 = 30 days; with a leap month after it:\n"
                 "// 3 = 29 + 29, 4 = 29 + 30, 5 = 30 + 29, 6 = 30 + 30.\n",
                 U_ICU_VERSION);
    for (int y = kFirstYear; y <= kLastYear; ++y) {
        std::fprintf(out, "/* %d */", y);
        for (int m = 0; m < 12; ++m)
            std::fprintf(out, " %d,", t.code[y - kFirstYear][m]);
        std::fprintf(out, " // %d days", YearDays(t, y));
        if (const int lm = LeapMonthOf(t, y))
            std::fprintf(out, ", leap month after %d", lm);
        std::fprintf(out, "\n");
    }
    if (out != stdout)
        std::fclose(out);
    return 0;
}
