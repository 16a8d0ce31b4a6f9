// Transaction queries on a 100,000-transaction ledger made by
// sorami-genledger: every screen query through the program's data access,
// beside the same SQL run straight through sqlite3, with the ratio of the
// two; and 10,000 transactions inserted in one batch.
//
// The ledger is $SORAMI_BENCH_LEDGER when set, else made once (through the
// sorami-genledger beside this program) in the temporary folder.
// Targets: ratio <= 1.3, every screen query < 20 ms, the batch < 1 s.

#include "DB/SMDao.h"
#include "DB/Schema.h"
#include "DB/TransferDao.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>

using namespace Qt::Literals::StringLiterals;

namespace {

// Path of the 100,000-transaction ledger. The insert benchmark opens files of its own and goes
// back to this path when it ends.
QString g_ledger;
// A second connection to the same ledger file, so the bare statements bypass the program's data
// access. PrepareLedger opens it and main closes it.
sqlite3* g_raw = nullptr;
// Keys that list filters 11, 13 and 14 search for. They are read from the ledger once, before the
// benchmarks are registered.
int g_bank = -1, g_high = -1, g_low = -1;

// One value to bind. isText decides which member counts: text as UTF-8 bytes, or number as a
// 64-bit integer.
struct Param {
    bool isText;
    QByteArray text;
    qint64 number;
};
Param T(const QString& s) { return { true, s.toUtf8(), 0 }; }
Param N(qint64 n) { return { false, {}, n }; }

// The statement straight through sqlite3: prepare, bind, step every row and
// read every column by its type, texts into QStrings as any Qt screen needs
// them (the data access builds the same values into its records).
qint64 RawRun(const QString& sql, const std::vector<Param>& params)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    // A statement that does not prepare ends the whole program, so a broken query can never show
    // up as a very fast one.
    if (sqlite3_prepare_v2(g_raw, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
        std::abort();
    // SQLite numbers its parameters from 1, so params[0] goes to parameter 1. For a filtered list
    // the start date is 1, the end date 2 and the key or text 3.
    for (size_t i = 0; i < params.size(); ++i) {
        const Param& p = params[i];
        if (p.isText)
            sqlite3_bind_text(st, int(i + 1), p.text.constData(), int(p.text.size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_int64(st, int(i + 1), p.number);
    }
    // The sum ties every value read to the result. Callers hand it to DoNotOptimize, so the reads
    // cannot be dropped as unused.
    qint64 sum = 0;
    const int cols = sqlite3_column_count(st);
    // One slot per column, overwritten by each row, so only the latest row's texts are held.
    // Columns from the 65th on are not read.
    static QString texts[64];
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < cols && c < 64; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: sum += sqlite3_column_int64(st, c); break;
            case SQLITE_FLOAT: sum += qint64(sqlite3_column_double(st, c)); break;
            case SQLITE_TEXT: {
                // The text is fetched as UTF-16 before its length is asked for, because the length
                // must describe the converted form. It comes in bytes, and half of it is the count
                // of code units: "커피" has 4 bytes and gives 2.
                const void* p = sqlite3_column_text16(st, c);
                texts[c] = QString::fromUtf16(static_cast<const char16_t*>(p), sqlite3_column_bytes16(st, c) / 2);
                sum += texts[c].size();
                break;
            }
            // NULL and blob columns empty their slot and add nothing to the sum.
            default: texts[c] = QString(); break;
            }
        }
    }
    sqlite3_finalize(st);
    return sum;
}

// Runs on the program's own connection, so the ledger must already be open there.
QString Scalar(const char* sql)
{
    QString v;
    QueryScalarText(QString::fromUtf8(sql), v, false);
    return v;
}

// Finds or makes the ledger, opens it on both connections and then reads the filter keys. It needs
// the application object, because the generator is looked up beside the program.
bool PrepareLedger()
{
    g_ledger = qEnvironmentVariable("SORAMI_BENCH_LEDGER");
    if (g_ledger.isEmpty())
        g_ledger = QDir::temp().filePath(u"sorami-bench-100k.db"_s);
    // A file that is already there is used as it stands; the generator runs only when there is
    // none. Its fixed seed keeps the figures comparable between machines.
    if (!QFileInfo::exists(g_ledger)) {
        const QString tool = QCoreApplication::applicationDirPath() + u"/sorami-genledger"_s;
        std::fprintf(stderr, "making %s with %s ...\n", qPrintable(g_ledger), qPrintable(tool));
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(tool, { u"--out"_s, g_ledger, u"--transactions"_s, u"100000"_s,
                          u"--seed"_s, u"1"_s, u"--ops"_s, u"3000"_s });
        // The generator has ten minutes (600,000 ms). Running out of time or a nonzero exit code
        // means there is no ledger.
        if (!p.waitForFinished(600000) || p.exitCode() != 0)
            return false;
    }
    GetDB()->Connection().open(g_ledger);
    GetDB()->SetPath(g_ledger);
    // Without the create flag a missing file is an error here, not a new empty database.
    if (sqlite3_open_v2(g_ledger.toUtf8().constData(), &g_raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return false;
    // The account is looked up by its name in the ledger, the category group as the lowest
    // spending key.
    g_bank = Scalar("select a_key from t_account where a_name='급여통장'").toInt();
    g_high = Scalar("select highkey from itemview where income=0 order by highkey limit 1").toInt();
    // The category with the most transactions of type 1 is taken, so that filter 14 has many rows
    // to return. Negative keys are left out.
    g_low = Scalar("select t_low from t_transfer where t_type=1 and t_low>=0 group by t_low order by count(*) desc limit 1").toInt();
    std::fprintf(stderr, "ledger %s: %s transactions\n", qPrintable(g_ledger),
        qPrintable(Scalar("select count(*) from t_transfer")));
    return true;
}

// These texts must name the same month as the numbers 2021, 6, 1 to 2021, 6, 30 given to the data
// access below, or the two halves of a pair would measure different rows.
const QString kMonthStart = u"2021-06-01"_s;
const QString kMonthEnd = u"2021-06-30"_s;

// The values for TransListSql in the order of its parameters. The two dates come first; filters
// 11, 13, 14 and 15 add a third value, and the others bind the dates alone.
std::vector<Param> ListParams(int filter)
{
    std::vector<Param> p { T(kMonthStart), T(kMonthEnd) };
    if (filter == 11)
        p.push_back(N(g_bank));
    else if (filter == 13)
        p.push_back(N(g_high));
    else if (filter == 14)
        p.push_back(N(g_low));
    else if (filter == 15)
        p.push_back(T(u"커피"_s));
    return p;
}

// Statistic for the repetitions of one benchmark; an empty list gives 0.
double Min(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

// Registers the two halves of a comparison. The endings "/dao" and "/sqlite3" and the statistic
// name "min" are a contract: main pairs the results by the endings, and RatioReporter picks the
// time by the statistic. The functions are captured by copy, since they run long after this call
// has returned.
void RegisterPair(const std::string& name, std::function<void()> wrapper, std::function<void()> raw)
{
    // The best of five repetitions: the machine may be busy with other work,
    // and the least disturbed run tells the cost of the code itself.
    benchmark::RegisterBenchmark((name + "/dao").c_str(), [wrapper](benchmark::State& s) {
        for (auto _ : s)
            wrapper();
    })->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true)->ComputeStatistics("min", Min);
    benchmark::RegisterBenchmark((name + "/sqlite3").c_str(), [raw](benchmark::State& s) {
        for (auto _ : s)
            raw();
    })->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true)->ComputeStatistics("min", Min);
}

// Must run after PrepareLedger, because the list pairs copy their filter key when they are
// registered.
void RegisterQueries()
{
    for (int f = 0; f <= 22; ++f) {
        // Only these three filters take a key. Filter 15 searches by text, and the rest get 0.
        const int key = f == 11 ? g_bank : f == 13 ? g_high : f == 14 ? g_low : 0;
        RegisterPair("list_month/filter:" + std::to_string(f),
            [f, key] {
                static std::vector<TransListRow> rows; // the screen's model keeps its storage
                // Clearing drops the last iteration's rows but keeps the capacity, so the cost of
                // growing the vector falls on the early runs.
                rows.clear();
                TransListTotals totals;
                TransferDao::LoadTransferList(2021, 6, 1, 2021, 6, 30, f, u"커피"_s, key, rows, &totals);
                benchmark::DoNotOptimize(rows.data());
            },
            [f] { benchmark::DoNotOptimize(RawRun(TransferDao::TransListSql(f), ListParams(f))); });
    }
    RegisterPair("list_year",
        [] {
            static std::vector<TransListRow> rows;
            rows.clear();
            TransListTotals totals;
            TransferDao::LoadTransferList(2021, 1, 1, 2021, 12, 31, 0, QString(), 0, rows, &totals);
            benchmark::DoNotOptimize(rows.data());
        },
        [] {
            benchmark::DoNotOptimize(RawRun(TransferDao::TransListSql(0), { T(u"2021-01-01"_s), T(u"2021-12-31"_s) }));
        });
    RegisterPair("calendar_month",
        [] {
            TransferCalMonth m;
            TransferDao::LoadMonth(2021, 6, m);
            benchmark::DoNotOptimize(m.days.data());
        },
        [] {
            // The month view takes several statements, and their sum is what LoadMonth is compared
            // with. Their end date is the first day of the next month, where the list queries use
            // the last day of the month.
            for (const QString& sql : TransferDao::MonthSql())
                benchmark::DoNotOptimize(RawRun(sql, { T(kMonthStart), T(u"2021-07-01"_s) }));
        });
    RegisterPair("account_ledger_month",
        [] {
            static std::vector<AccountLedgerRow> rows;
            rows.clear();
            TransferDao::LoadAccountLedger(g_bank, kMonthStart, kMonthEnd, 0, rows);
            benchmark::DoNotOptimize(rows.data());
        },
        [] { benchmark::DoNotOptimize(RawRun(TransferDao::AccountLedgerSql(), { T(kMonthStart), T(kMonthEnd), N(g_bank) })); });
    RegisterPair("account_ledger_year",
        [] {
            static std::vector<AccountLedgerRow> rows;
            rows.clear();
            TransferDao::LoadAccountLedger(g_bank, u"2021-01-01"_s, u"2021-12-31"_s, 0, rows);
            benchmark::DoNotOptimize(rows.data());
        },
        [] {
            benchmark::DoNotOptimize(
                RawRun(TransferDao::AccountLedgerSql(), { T(u"2021-01-01"_s), T(u"2021-12-31"_s), N(g_bank) }));
        });
    for (bool income : { true, false }) {
        RegisterPair(income ? "day_list/income" : "day_list/spending",
            [income] {
                static std::vector<DayListRow> rows;
                rows.clear();
                TransferDao::LoadDayList(2021, 6, 15, income, rows);
                benchmark::DoNotOptimize(rows.data());
            },
            [income] { benchmark::DoNotOptimize(RawRun(TransferDao::DayListSql(income), { T(u"2021-06-15"_s) })); });
    }
}

// 10,000 transactions in one batch into a fresh ledger with every kind of
// account, as the several-expenses dialog or an import saves them.
void BM_Insert10000Batch(benchmark::State& state)
{
    // Holds the batch files and removes them on return. The last of them is closed by then.
    QTemporaryDir dir;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GetDB()->Close();
        // A new file name each round (batch0.db, batch1.db and so on), so every iteration starts
        // from an empty ledger.
        const QString path = dir.filePath(u"batch%1.db"_s.arg(round++));
        GetDB()->Connection().open(path);
        CreateLedgerSchema(GetDB()->Connection());
        GetDB()->SetPath(path);
        // The records below refer to the keys inserted here: spending comes from accounts 1 to 5,
        // income goes to account 2, and the remaining type moves money from 2 to 5.
        ExecDML(u"insert into t_acctype (at_key, at_name, at_type, at_order) values "
                               "(1, '현금', 1, 0), (2, '은행', 4, 1), (3, '체크', 3, 2), (4, '신용', 2, 3)"_s);
        ExecDML(u"insert into t_account (a_key, a_kind, a_name, a_money, a_valuemoney, a_check) values "
                               "(1, 1, '지갑', 0, 0, -1), (2, 2, '통장', 0, 0, -1), (3, 3, '체크', 0, 0, 2), "
                               "(4, 4, '카드', 0, 0, -1), (5, 1, '주식', 0, 1000, -1)"_s);
        ExecDML(u"insert into t_users (pkey, name) values (1, '본인')"_s);
        // The generator is seeded anew each round, so all iterations insert the same records.
        std::mt19937 rng(7);
        std::vector<_tagTransfer> records(10000);
        for (_tagTransfer& t : records) {
            t.year = 2024;
            t.month = 1 + int(rng() % 12);
            // Days stop at 28, so every month has the day.
            t.day = 1 + int(rng() % 28);
            // The second draw happens only when the first misses. Of 10,000 records about 1,000
            // get type 0, an eighth of the other 9,000 (about 1,125) type 2, and the remaining
            // 7,875 or so type 1.
            t.type = rng() % 10 == 0 ? 0 : rng() % 8 == 0 ? 2 : 1;
            t.property = t.type == 0 ? 0 : t.type == 1 ? 2 : 5;
            // Amounts run from 100 to 500,000 in steps of 100.
            t.money = 100 * (1 + rng() % 5000);
            t.memo = u"점심 %1"_s.arg(rng() % 100);
            t.item = 100 + int(rng() % 60); // feeds the category auto-completion as saving does
            if (t.type == 0)
                t.to = 2;
            else if (t.type == 1)
                t.from = 1 + int(rng() % 5);
            else {
                t.from = 2;
                t.to = 5;
            }
        }
        state.ResumeTiming();
        {
            // One transaction spans all the inserts, so SQLite commits once and not 10,000 times.
            // The commit is part of the measured time.
            DbTransaction tx;
            for (_tagTransfer& t : records)
                if (!TransferDao::InsertTransfer(t))
                    state.SkipWithError("insert failed");
            tx.commit();
        }
        // Closing the file is not timed. The timer must run again before the iteration ends, since
        // the next one begins by pausing it.
        state.PauseTiming();
        GetDB()->Close();
        state.ResumeTiming();
    }
    // Puts the program's connection back on the shared ledger, for whatever runs after this
    // benchmark.
    GetDB()->Connection().open(g_ledger);
    GetDB()->SetPath(g_ledger);
}

// Prints the usual console output and also keeps one time per benchmark for the table in main.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            // The function name leaves out suffixes such as the iteration count, so main can look
            // up plain names like "list_year/dao".
            std::string name = r.run_name.function_name;
            // A repeated benchmark counts through its "min" aggregate, a benchmark without
            // repetitions through its single run. Mean, median and the like are passed over.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "min")
                times[name] = r.GetAdjustedRealTime();
            else if (r.run_type == Run::RT_Iteration && r.repetitions <= 1)
                times[name] = r.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> times; // milliseconds per iteration (every run here is in ms)
};

} // namespace

int main(int argc, char** argv)
{
    // The program's settings and data folder go to a private home.
    QTemporaryDir home(QDir::tempPath() + u"/sorami-bench-XXXXXX"_s);
    // Set before the application and the data access start, so neither sees the user's own
    // folders. HOME becomes the subfolder "home", XDG_DATA_HOME "xdg_data_home".
    for (const char* var : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" }) {
        const QString p = home.path() + QLatin1Char('/') + QString::fromLatin1(var).toLower();
        QDir().mkpath(p);
        qputenv(var, QFile::encodeName(p));
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!PrepareLedger()) {
        std::fprintf(stderr, "no ledger to measure\n");
        return 1;
    }
    RegisterQueries();
    // It has no repetitions, so the reporter takes its plain run time, an average over three
    // batches.
    benchmark::RegisterBenchmark("insert_10000_batch", &BM_Insert10000Batch)->Unit(benchmark::kMillisecond)->Iterations(3);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nbest of 5 repetitions\n%-32s %10s %10s %7s  %s\n", "screen query", "dao ms", "sqlite3 ms", "ratio",
        "targets (<= 1.3, < 20 ms)");
    bool allMet = true;
    // The map is sorted by name as text, so filter:10 is printed before filter:2.
    for (const auto& [name, ms] : reporter.times) {
        const std::string suffix = "/dao";
        // Only the "/dao" entries start a table row: "list_year/dao" gives the base "list_year",
        // which then finds "list_year/sqlite3".
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string base = name.substr(0, name.size() - suffix.size());
        const auto raw = reporter.times.find(base + "/sqlite3");
        // A benchmark filter on the command line can leave out one half of a pair; such a query
        // gets no row.
        if (raw == reporter.times.end())
            continue;
        const double ratio = raw->second > 0 ? ms / raw->second : 0;
        // Both limits must hold. 6 ms against 5 ms is a ratio of 1.20 and meets them; 2.8 ms
        // against 2 ms is 1.40 and misses, though far below 20 ms.
        const bool met = ratio <= 1.3 && ms < 20;
        allMet &= met;
        std::printf("%-32s %10.3f %10.3f %7.2f  %s\n", base.c_str(), ms, raw->second, ratio, met ? "met" : "MISSED");
    }
    const auto batch = reporter.times.find("insert_10000_batch");
    if (batch != reporter.times.end()) {
        const bool met = batch->second < 1000;
        allMet &= met;
        std::printf("%-32s %10.3f %10s %7s  %s\n", "insert_10000_batch", batch->second, "", "", met ? "met (< 1 s)" : "MISSED (< 1 s)");
    }
    // Missed targets show only in the text; the exit code stays 0.
    std::printf("%s\n", allMet ? "all targets met" : "some targets missed");
    GetDB()->Close();
    sqlite3_close(g_raw);
    return 0;
}
