// The spreadsheet reader's bounds: hostile workbooks that are small on disk
// and costly to read, and the largest fair statements, made at bench time by
// import/tests/make_hostile.py. Each read runs in a child process of its
// own, so that its peak memory is that child's (getrusage of the child) and
// nothing of one case stays for the next.
//
// Target for every file: read or refused within 2 s per 10,000 rows read
// (2 s at least) and 300 MB of memory.

#include "bench/BenchUtil.h"

#include "import/ListImport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

using namespace sorami;

namespace {

// One workbook to make and the verdict expected of the reader. The label is also the key in
// g_worst, so two cases must not share one.
struct Case {
    const char* label;
    const char* kind; // make_hostile.py's
    // Handed to the script as a decimal argument; what it counts depends on the kind.
    long long n;
    const char* file;
    bool read; // true: a fair file the reader reads; false: refused
};

// Files all go into one folder, so their names must differ. The kind "rows" stands on both sides
// of the limit: 200000 is to be refused, 99999 to be read.
const Case kCases[] = {
    {"xlsx_deep_nesting_2M_levels", "deep-sheet", 2000000, "deep.xlsx", false},
    {"xlsx_deep_shared_strings", "deep-shared", 2000000, "deep_shared.xlsx", false},
    {"xlsx_lying_size_bomb_1GB_blanks", "lying-bomb", 1LL << 30, "bomb.xlsx", false},
    {"xlsx_lying_size_bomb_empty_rows", "lying-rows", 1LL << 30, "bomb_rows.xlsx", false},
    {"xlsx_1M_elements_in_a_row", "flat-elements", 4000000, "flat.xlsx", false},
    {"xlsx_40MB_of_text_between_rows", "text-runs", 40, "text_runs.xlsx", false},
    {"xlsx_300_rows_of_16000_cells_past_Z", "wide-rows", 300, "wide.xlsx", false},
    {"xlsx_100M_character_cell", "long-cell", 100000000, "long_cell.xlsx", false},
    {"xlsx_100000_rows_one_32000_char_string", "repeated-shared", 100000, "repeated.xlsx", false},
    {"xlsx_200000_rows", "rows", 200000, "rows_200000.xlsx", false},
    {"xlsx_one_row_showing_the_last_of_2M_shared_strings", "shared-last", 2000000, "shared_last.xlsx", false},
    {"xls_60000_rows_one_32000_char_string", "xls-shared", 60000, "repeated.xls", false},
    {"xls_15M_empty_CONTINUE_records_60MB", "xls-continue", 15000000, "continue.xls", false},
    {"xls_15M_CONTINUE_records_no_text_needs", "xls-continue-unused", 15000000, "continue_unused.xls", true},
    {"xls_64MB_of_4.4M_one_letter_texts", "xls-labels", 4400000, "labels.xls", false},
    {"xlsx_100000_rows_read", "rows", 99999, "rows_100000.xlsx", true},
    {"xlsx_100000_rows_of_26_columns_read", "full-rows", 100000, "full.xlsx", true},
    {"xlsx_40000_rows_of_rich_text_memos_by_LibreOffice_read", "lo-rich", 40000, "rich.xlsx", true},
    {"xls_65536_rows_of_26_columns_read", "xls-full", 65535, "full.xls", true},
};

struct Outcome {
    bool read = false;
    int rows = 0;
    double ms = 0;
    long peakKb = 0;
    std::string reason;
};

// Filled by Run and read by main once the benchmarks are over. The time and the peak of an entry
// may come from different runs.
std::map<std::string, Outcome> g_worst; // the slowest run and the largest peak of each case

// Reads the file in a child; its time, peak memory and result.
Outcome ReadInChild(const QString& path)
{
    // The child has its own copy of memory after the fork, so the result comes back as text
    // through this pipe.
    int fds[2];
    if (::pipe(fds) != 0)
        std::abort();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // Started inside the child, so the cost of the fork and the pipe stays out of the time.
        const auto t0 = std::chrono::steady_clock::now();
        CListImport table;
        const bool ok = table.Read(path);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        // For example "1 99999 812.3 " and then the error text, which comes last because it may
        // hold spaces itself.
        const QByteArray line = QByteArray::number(ok ? 1 : 0) + ' ' + QByteArray::number(table.GetRowCount()) + ' '
                                + QByteArray::number(ms, 'f', 1) + ' ' + table.LastError().toUtf8();
        if (::write(fds[1], line.constData(), size_t(line.size())) < 0)
            _exit(2);
        // Ends the child here; returning would let a second copy of the program go on with the
        // benchmark loop. _exit also skips exit handlers and the flush of output buffers copied
        // from the parent.
        _exit(0);
    }
    ::close(fds[1]);
    // Reading ends only when every write end is closed, hence the parent's own close just before.
    // It reads before it waits, so a child with a long message cannot block on a full pipe.
    QByteArray line;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        line.append(buf, n);
    ::close(fds[0]);
    int status = 0;
    // wait4 fills this for the one child it reaps, whereas getrusage with RUSAGE_CHILDREN would
    // give the largest peak of all children so far.
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    Outcome o;
    const QList<QByteArray> parts = line.split(' ');
    // A child that ended before writing leaves an empty line, which splits into a single part.
    if (parts.size() < 3) {
        o.reason = "the child failed";
        return o;
    }
    o.read = parts[0] == "1";
    o.rows = parts[1].toInt();
    o.ms = parts[2].toDouble();
    // The 3 stands for the separating spaces: with "1 99999 812.3 text" the sum is 1 + 5 + 5 + 3 =
    // 14, where the text begins.
    o.reason = line.mid(parts[0].size() + parts[1].size() + parts[2].size() + 3).toStdString();
    // Linux gives ru_maxrss in kilobytes.
    o.peakKb = usage.ru_maxrss;
    return o;
}

void Run(benchmark::State& state, const Case& c, const QString& path)
{
    for (auto _ : state) {
        const Outcome o = ReadInChild(path);
        state.SetIterationTime(o.ms / 1000.0);
        Outcome& worst = g_worst[c.label];
        // Taken before worst may be replaced. After runs of 900 ms with 120000 KB and 1100 ms with
        // 100000 KB, the entry holds 1100 ms and 120000 KB.
        const long peak = std::max(worst.peakKb, o.peakKb);
        if (o.ms >= worst.ms)
            worst = o;
        worst.peakKb = peak;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + u"/sorami-bench-XXXXXX"_s);
    UsePrivateHome(home);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    const QString script = QStringLiteral(SORAMI_SOURCE_DIR "/import/tests/make_hostile.py");
    std::vector<QString> paths;
    // Every workbook is made before the first benchmark runs, so making them is never timed. The
    // paths are pushed in the order of kCases, and the loops below rely on the shared index.
    for (const Case& c : kCases) {
        const QString path = home.filePath(QString::fromLatin1(c.file));
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(u"/usr/bin/python3"_s,
                {script, QString::fromLatin1(c.kind), path, QString::number(c.n)});
        // Waits up to ten minutes for each file.
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            std::fprintf(stderr, "could not make %s (python3-openpyxl, python3-xlwt, LibreOffice)\n", c.file);
            return 1;
        }
        paths.push_back(path);
    }
    for (size_t i = 0; i < std::size(kCases); ++i) {
        const Case& c = kCases[i];
        const QString path = paths[i];
        // The path is captured by value because the local is gone when the benchmark runs; c may
        // be a reference since kCases lives as long as the program.
        benchmark::RegisterBenchmark(c.label, [&c, path](benchmark::State& s) { Run(s, c, path); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    benchmark::RunSpecifiedBenchmarks();

    std::printf("\nslowest of 3 runs, peak memory of the reading process\n");
    std::printf("%-56s %9s %8s %8s %8s  %s\n", "file", "size", "ms", "limit", "peak MB", "result");
    bool all = true;
    for (size_t i = 0; i < std::size(kCases); ++i) {
        const Case& c = kCases[i];
        const Outcome& o = g_worst[c.label];
        // 65535 rows allow 13107 ms; anything up to 10,000 rows, a refusal with no rows included,
        // gets the full 2000 ms.
        const double limit = 2000.0 * std::max(1.0, o.rows / 10000.0);
        // The verdict must match as well as the time and the memory, here 307200 KB.
        const bool ok = o.read == c.read && o.ms <= limit && o.peakKb <= 300 * 1024;
        all = all && ok;
        std::printf("%-56s %8lldK %8.0f %8.0f %8ld  %s %s\n", c.label, QFileInfo(paths[i]).size() / 1024, o.ms, limit,
                    o.peakKb / 1024, ok ? "ok" : "MISSED",
                    o.read ? ("read " + std::to_string(o.rows) + " rows").c_str() : o.reason.c_str());
    }
    std::printf("%s\n", all ? "all within the bounds" : "SOME MISSED");
    return 0;
}
