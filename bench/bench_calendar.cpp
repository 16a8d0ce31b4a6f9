// Converting every day of 200 years between the solar and the lunar calendar.
// Each conversion starts from the lunar year's cumulative day count, so the
// cost per day does not grow with the distance from 1841.

#include "calendar/DayInfo.h"
#include "calendar/KoreanDate.h"

#include <benchmark/benchmark.h>

using namespace sorami;

namespace {

constexpr int kFromYear = 1843;
constexpr int kToYear = 2042; // 200 years

void BM_SolarToLunar200Years(benchmark::State& state)
{
    long long days = 0;
    for (auto _ : state) {
        CKoreanDate d(2000, 1, 1);
        long long sum = 0;
        for (int y = kFromYear; y <= kToYear; ++y)
            for (int m = 1; m <= 12; ++m) {
                const int len = GetDaysInMonth(y, m, kCalendarSolar, 0);
                for (int day = 1; day <= len; ++day) {
                    d.SetDate(y, m, day, kCalendarSolar, 0);
                    sum += d.GetDay(kCalendarLunar);
                    ++days;
                }
            }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(days);
}
BENCHMARK(BM_SolarToLunar200Years)->Unit(benchmark::kMillisecond);

void BM_LunarToSolar200Years(benchmark::State& state)
{
    long long days = 0;
    for (auto _ : state) {
        CKoreanDate d(2000, 1, 1);
        long long sum = 0;
        for (int y = kFromYear; y <= kToYear; ++y)
            for (int m = 1; m <= 12; ++m)
                for (int leap = 0; leap <= 1; ++leap) {
                    const int len = GetDaysInMonth(y, m, kCalendarLunar, leap);
                    for (int day = 1; day <= len; ++day) {
                        d.SetDate(y, m, day, kCalendarLunar, leap);
                        sum += d.GetDay(kCalendarSolar);
                        ++days;
                    }
                }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(days);
}
BENCHMARK(BM_LunarToSolar200Years)->Unit(benchmark::kMillisecond);

// What the month calendar does per cell: date, holiday test and day names.
void BM_HolidayAndNames200Years(benchmark::State& state)
{
    LoadBuiltinDayInfo();
    long long days = 0;
    for (auto _ : state) {
        CKoreanDate d(kFromYear, 1, 1);
        const CKoreanDate end(kToYear, 12, 31);
        long long holidays = 0;
        QString names;
        while (d <= end) {
            holidays += d.IsHoliday();
            d.GetDayName(names);
            d.AddSolar(0, 0, 1);
            ++days;
        }
        benchmark::DoNotOptimize(holidays);
    }
    state.SetItemsProcessed(days);
}
BENCHMARK(BM_HolidayAndNames200Years)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
