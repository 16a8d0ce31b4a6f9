// The budget panel building one month on a 100,000-transaction ledger (a
// copy of the one sorami-genledger makes, with a budget and a memo stored
// for the month): the panel's reload (the four months' sums, the budgets,
// the memo, the grid filled) beside the same statements run bare through
// sqlite3 (captured with SQLite's tracing and replayed on the connection).
// Targets: the build under 30 ms, at most 1.3 x the bare statements. The
// counter "ratio" is the build's time over the bare statements'.

#include "bench/BenchUtil.h"
#include "bench/BenchLedger.h"
#include "screens/budget/DlgBuget.h"

#include "DB/SMDao.h"
#include "core/AppServices.h"
#include "core/DataFolder.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>

using namespace Qt::Literals::StringLiterals;
using sorami::screens::CDlgBuget;

namespace {

CDlgBuget* g_panel = nullptr;
QList<QByteArray> g_statements;

int TraceStatement(unsigned type, void* ctx, void* p, void*)
{
    if (type == SQLITE_TRACE_STMT) {
        if (char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p))) {
            static_cast<QList<QByteArray>*>(ctx)->append(QByteArray(sql));
            sqlite3_free(sql);
        }
    }
    return 0;
}

void Build() { g_panel->Refresh(); }

// The build's statements through the C interface alone, every column read
// as the build reads it (texts as UTF-16, numbers as numbers).
void Bare()
{
    sqlite3* db = GetDB()->Connection().handle();
    qint64 sum = 0;
    for (const QByteArray& sql : g_statements) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
            continue;
        const int cols = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < cols; ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                    sum += QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_text16(st, c)),
                                              sqlite3_column_bytes16(st, c) / 2)
                               .size();
                else
                    sum += qint64(sqlite3_column_double(st, c));
            }
        }
        sqlite3_finalize(st);
    }
    benchmark::DoNotOptimize(sum);
}

void BM_BuildMonth(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    double build = 0, bare = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Build();
        const auto t1 = Clock::now();
        Bare();
        const auto t2 = Clock::now();
        const double b = std::chrono::duration<double>(t1 - t0).count();
        build += b;
        bare += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(b);
    }
    state.counters["bare_ms"] = benchmark::Counter(bare * 1000 / double(state.iterations()));
    state.counters["ratio"] = bare > 0 ? build / bare : 0;
    state.counters["statements"] = double(g_statements.size());
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + u"/sorami-bench-XXXXXX"_s);
    UsePrivateHome(home);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    sorami::SetDataFolder(home.filePath(u"data"_s));

    const QString path = home.filePath(u"ledger.db"_s);
    if (!QFile::copy(BenchLedgerPath(), path)) {
        std::fprintf(stderr, "no ledger to measure\n");
        return 1;
    }
    QDate last;
    try {
        GetDB()->Connection().open(path);
        GetDB()->SetPath(path);
        SqlQuery q = ExecQuery(u"select max(t_date) from t_transfer"_s);
        last = QDate::fromString(q.getStringField(0), Qt::ISODate);
    } catch (const SqlException& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.errorMessage()));
        return 1;
    }
    if (!last.isValid())
        return 1;
    // The month before the ledger's last, with a budget for every row and a memo.
    const QDate today = QDate(last.year(), last.month(), 15).addMonths(-1);
    sorami::SetNowOverride(QDateTime(today, QTime(10, 0)));
    const int yearMonth = today.year() * 100 + today.month();
    ExecDML(u"insert into t_buget (yearmonth, item, bmoney) select ?, it_key, 100000 from t_item "
                           "where it_isincome=0 and it_highkey=-1"_s,
            {yearMonth});
    for (int item : {-1, -2, -6})
        ExecDML(u"insert into t_buget (yearmonth, item, bmoney) values (?, ?, 5000000)"_s,
                {yearMonth, item});
    ExecDML(u"insert into t_buget_memo (yearmonth, bmemo) values (?, '이번 달 예산')"_s, {yearMonth});

    CDlgBuget panel;
    panel.resize(1200, 700);
    panel.show();
    QApplication::processEvents();
    g_panel = &panel;

    sqlite3* db = GetDB()->Connection().handle();
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, TraceStatement, &g_statements);
    Build();
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    std::printf("month %d: %d rows, %d statements\n", yearMonth, panel.List()->GetItemCount(),
                int(g_statements.size()));

    benchmark::RegisterBenchmark("budget_build_month", &BM_BuildMonth)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();

    const double build = Best<Build>(), bare = Best<Bare>();
    std::printf("\nbest of 30\nbare statements %.3f ms\nbuild %.3f ms  %s (< 30 ms)  ratio %.2f  %s (<= 1.3)\n", bare,
                build, build < 30 ? "met" : "MISSED", build / bare, build / bare <= 1.3 ? "met" : "MISSED");
    GetDB()->Close();
    return 0;
}
