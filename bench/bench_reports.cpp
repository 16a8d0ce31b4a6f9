// Every report kind over one year and over the whole ten years of a
// 100,000-transaction ledger, beside the same SQL run straight through
// sqlite3 (the statements the report ran, captured with SQLite's tracing and
// replayed on the same connection). Each benchmark reports the report's own
// time; the counter "ratio" is that time over the bare SQL's.
//
// The ledger comes from sorami-genledger (next to this program), made once
// and kept under the temp folder; SORAMI_BENCH_LEDGER names another file.

#include "bench/BenchLedger.h"
#include "DB/ReportDao.h"
#include "DB/SMDao.h"
#include "core/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Period {
    int y1, m1, d1, y2, m2, d2;
    int year;
};

Period g_year{};
Period g_all{};

bool OpenLedger()
{
    const QString path = BenchLedgerPath();
    try {
        GetDB()->Connection().open(path);
        GetDB()->SetPath(path);
        g_CurrentUserId = QFileInfo(path).completeBaseName();
        SqlQuery q = ExecQuery(u"select min(t_date), max(t_date) from t_transfer"_s);
        const QDate first = QDate::fromString(q.getStringField(0), Qt::ISODate);
        const QDate last = QDate::fromString(q.getStringField(1), Qt::ISODate);
        if (!first.isValid() || !last.isValid())
            return false;
        const int year = last.year() - 1;
        g_year = {year, 1, 1, year, 12, 31, year};
        g_all = {first.year(), first.month(), first.day(), last.year(), last.month(), last.day(), year};
        return true;
    } catch (const SqlException& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.errorMessage()));
        return false;
    }
}

int TraceStatement(unsigned type, void* ctx, void* p, void*)
{
    if (type == SQLITE_TRACE_STMT) {
        char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
        if (sql) {
            static_cast<QList<QByteArray>*>(ctx)->append(QByteArray(sql));
            sqlite3_free(sql);
        }
    }
    return 0;
}

// The statements a report runs, with their values written in.
QList<QByteArray> CaptureStatements(const std::function<void()>& report)
{
    QList<QByteArray> statements;
    sqlite3* db = GetDB()->Connection().handle();
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, TraceStatement, &statements);
    report();
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    return statements;
}

// The same statements through the C interface alone, every column read.
void RunBare(const QList<QByteArray>& statements)
{
    sqlite3* db = GetDB()->Connection().handle();
    for (const QByteArray& sql : statements) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
            continue;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const int n = sqlite3_column_count(stmt);
            for (int i = 0; i < n; ++i)
                benchmark::DoNotOptimize(sqlite3_column_text(stmt, i));
        }
        sqlite3_finalize(stmt);
    }
}

void RunWithRatio(benchmark::State& state, const std::function<void()>& report)
{
    const QList<QByteArray> statements = CaptureStatements(report);
    using Clock = std::chrono::steady_clock;
    double reportSeconds = 0, bareSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        report();
        const auto t1 = Clock::now();
        RunBare(statements);
        const auto t2 = Clock::now();
        const double r = std::chrono::duration<double>(t1 - t0).count();
        reportSeconds += r;
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(r);
    }
    state.counters["bare_ms"] = benchmark::Counter(bareSeconds * 1000 / double(state.iterations()));
    state.counters["ratio"] = bareSeconds > 0 ? reportSeconds / bareSeconds : 0;
    state.counters["statements"] = double(statements.size());
}

const Period& PeriodOf(const benchmark::State& state) { return state.range(1) ? g_all : g_year; }

void BM_Report(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const Period& p = PeriodOf(state);
    ReportGrid grid;
    RunWithRatio(state, [&] {
        switch (kind) {
        case 0: ReportDao::FillItemTotals(p.y1, p.m1, p.d1, p.y2, p.m2, p.d2, 1, false, &grid); break;
        case 1: ReportDao::FillItemTotals(p.y1, p.m1, p.d1, p.y2, p.m2, p.d2, 1, true, &grid); break;
        // The year tables cover one year by design; the "ten years" run
        // fills every year of the ledger in turn.
        case 2:
        case 3:
        case 4:
            for (int y = state.range(1) ? g_all.y1 : p.year; y <= (state.range(1) ? g_all.y2 : p.year); ++y) {
                if (kind == 4)
                    ReportDao::FillPropertyReport(y, &grid);
                else
                    ReportDao::FillYearItemReport(y, 1, kind == 2, &grid);
            }
            break;
        case 5: ReportDao::FillBalanceSheet(&grid); break;
        case 6: ReportDao::FillIncomeExpenseDetail(p.y1, p.m1, p.d1, p.y2, p.m2, p.d2, &grid); break;
        case 7: ReportDao::FillPropertyDetail(p.y1, p.m1, p.d1, p.y2, p.m2, p.d2, &grid); break;
        case 8: ReportDao::FillItemSums(p.y1, p.m1, p.d1, p.y2, p.m2, p.d2, &grid); break;
        case 9: ReportDao::FillPropertyItemSums(p.y1, p.m1, p.d1, p.y2, p.m2, p.d2, &grid); break;
        case 10: benchmark::DoNotOptimize(ReportDao::GetPeriodSummary()); break;
        }
    });
}

void Kinds(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"kind", "tenyears"});
    for (int kind = 0; kind <= 10; ++kind)
        for (int all = 0; all <= 1; ++all)
            b->Args({kind, all});
}

BENCHMARK(BM_Report)->Apply(Kinds)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!OpenLedger())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    GetDB()->Close();
    return 0;
}
