// Category auto-completion: the suggestion search runs on every key release
// as a full scan of one map, so its time over a large index is what a user
// feels while typing a memo.

#include "DB/autocomp/ItemAutoComp.h"

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// An index of `categories` expense categories, each with `memos` memos of
// a few words, as a ledger of several years would give.
void BuildIndex(int categories, int memos)
{
    ClearItemAutoComp();
    const QStringList words = {u"점심"_s, u"마트"_s, u"커피"_s,
                               u"주유"_s, u"택시"_s, u"병원"_s,
                               u"관리비"_s, u"선물"_s, u"외식"_s,
                               u"보험"_s};
    for (int c = 0; c < categories; ++c) {
        AddItemAutoComp(c + 1, QString(), u"대분류%1"_s.arg(c / 10),
                        u"소분류%1"_s.arg(c), 1, true, c % 17);
        for (int m = 0; m < memos; ++m) {
            const QString memo = u"%1 %2(%3)-%4"_s.arg(words[(c + m) % 10], words[(c * 3 + m) % 10])
                                     .arg(c * 1000 + m).arg(m % 7);
            AddItemAutoComp(c + 1, memo, QString(), QString(), 1, false, -1);
        }
    }
}

void BM_SearchTyped(benchmark::State& state)
{
    BuildIndex(int(state.range(0)), int(state.range(1)));
    const QString typed = u"마트 커"_s;
    for (auto _ : state)
        benchmark::DoNotOptimize(FindItemAutoComp(typed, 1));
    ClearItemAutoComp();
}
BENCHMARK(BM_SearchTyped)->Args({200, 20})->Args({1000, 50})->Args({2000, 100})->Unit(benchmark::kMillisecond);

void BM_MatchImported(benchmark::State& state)
{
    BuildIndex(int(state.range(0)), int(state.range(1)));
    const QString text = u"스타벅스 강남점(카드)"_s;
    for (auto _ : state) {
        int key = -1;
        benchmark::DoNotOptimize(MatchItemAutoComp(text, nullptr, nullptr, &key, false));
    }
    ClearItemAutoComp();
}
BENCHMARK(BM_MatchImported)->Args({1000, 50})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
