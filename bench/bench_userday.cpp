// A user's day on a ten-year ledger, through the real main window.
//
// The program starts offscreen on a 100,000-transaction ledger made by
// sorami-genledger (--seed 1, password "1234"), logs in, and each step is
// timed from its command to the window painted with its data (the command
// handled, the posted work done, a synchronous repaint of the main window).
// Every step runs several times; the median is printed beside the median of
// the step's bare statements through sqlite3 (where it has any), so a
// regression shows as a ratio, and beside the target. The resident memory
// after every step is printed too (target: below 100 MiB).
//
// The ledger is made once in the temporary folder and kept for later runs
// (remove /tmp/sorami-userday-100k to make it again).

#include "app/ChildView.h"
#include "app/FrameContext.h"
#include "app/MainFrame.h"
#include "app/MessageBoxService.h"
#include "app/ShellRegistry.h"
#include "app/SoramiApp.h"
#include "DB/SMDao.h"
#include "DB/TransferDao.h"
#include "core/AppServices.h"
#include "core/Crypto.h"
#include "screens/CommandIds.h"
#include "screens/Panel.h"
#include "screens/calendar/CalendarCtrl.h"
#include "screens/calendar/PanelCal.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace sorami;

namespace {

const QString kUser = QStringLiteral("bench");
const QString kPassword = QStringLiteral("1234");

sqlite3* g_raw = nullptr;

// Answers every box with yes/OK, without a window.
class QuietBoxes : public IMessageBoxService {
public:
    int Show(const QString&, const QString&, unsigned type) override
    {
        return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
    }
};

double Ms(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double ResidentMiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Runs a statement to its end, reading every cell as the program would.
qint64 RawRun(const QString& sql, const QList<QByteArray>& params)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(g_raw, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
        return -1;
    for (int i = 0; i < params.size(); ++i)
        sqlite3_bind_text(st, i + 1, params[i].constData(), int(params[i].size()), SQLITE_TRANSIENT);
    qint64 sum = 0;
    const int cols = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < cols; ++c)
            sum += sqlite3_column_type(st, c) == SQLITE_TEXT ? sqlite3_column_bytes16(st, c)
                                                              : sqlite3_column_int64(st, c);
    sqlite3_finalize(st);
    return sum;
}

app::CMainFrame* Frame() { return app::TheApp().mainFrame(); }

// Lets the posted work of a command run, then paints the whole window.
void Settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    if (app::CMainFrame* f = Frame())
        f->repaint();
}

void Command(int id)
{
    Frame()->OnCommand(id);
    Settle();
}

bool LogIn()
{
    if (!app::TheApp().InitInstance())
        return false;
    Settle();
    return Frame() != nullptr;
}

void LogOut()
{
    if (app::CMainFrame* f = Frame())
        f->close();
    app::TheApp().ExitInstance();
    app::ReleaseSingleInstance();
    QCoreApplication::processEvents();
}

screens::calendar::CPanelCal* CalendarPanel()
{
    app::CFrameContext context;
    return dynamic_cast<screens::calendar::CPanelCal*>(context.CurrentPanel());
}

void CalendarKey(int key)
{
    screens::calendar::CPanelCal* panel = CalendarPanel();
    if (!panel)
        return;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(panel->calendar(), &press);
    Settle();
}

void BareCalendarMonth()
{
    qint64 sum = 0;
    for (const QString& sql : TransferDao::MonthSql())
        sum += RawRun(sql, {"2025-03-01", "2025-04-01"});
    sum += RawRun(TransferDao::DayListSql(true), {"2025-03-12"});
    sum += RawRun(TransferDao::DayListSql(false), {"2025-03-12"});
    benchmark::DoNotOptimize(sum);
}

struct Step {
    const char* name;
    double targetMs;
    std::function<void()> prepare;  // untimed, before each run
    std::function<void()> run;      // the timed step
    std::function<void()> bare;     // the step's bare statements, or empty
    double median = 0;
    double bareMedian = 0;
    double rss = 0;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void Measure(Step& step, int runs)
{
    std::vector<double> times, bare;
    for (int i = 0; i < runs; ++i) {
        if (step.prepare)
            step.prepare();
        const auto t0 = std::chrono::steady_clock::now();
        step.run();
        times.push_back(Ms(t0));
        if (step.bare) {
            const auto b0 = std::chrono::steady_clock::now();
            step.bare();
            bare.push_back(Ms(b0));
        }
    }
    step.median = Median(times);
    step.bareMedian = Median(bare);
    step.rss = ResidentMiB();
}

std::vector<Step>& Steps()
{
    static std::vector<Step> steps;
    return steps;
}

void RegisterSteps()
{
    std::vector<Step>& s = Steps();
    s.push_back({"log in to the first panel", 300, [] { LogOut(); }, [] { LogIn(); }, {}});
    s.push_back({"calendar month (panel shown)", 100, [] { Command(screens::cmd::PanelGrid); },
                 [] { Command(screens::cmd::PanelCalendar); }, BareCalendarMonth});
    s.push_back({"calendar: next month", 100, {}, [] { CalendarKey(Qt::Key_PageDown); }, BareCalendarMonth});
}

void BM_Step(benchmark::State& state, Step* step)
{
    for (auto _ : state) {
        state.PauseTiming();
        if (step->prepare)
            step->prepare();
        state.ResumeTiming();
        step->run();
    }
}

bool PrepareLedger()
{
    // The ledger lives in the data folder's ledger folder as <user>.db.
    const QString target = SMDao::GetUserDbPath(kUser, true);
    QDir().mkpath(QFileInfo(target).absolutePath());
    const QString kept = QDir::tempPath() + QStringLiteral("/sorami-userday-100k/") + kUser + QStringLiteral(".db");
    if (!QFile::exists(kept)) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/sorami-genledger"),
                {QStringLiteral("--out"), kept, QStringLiteral("--transactions"), QStringLiteral("100000"),
                 QStringLiteral("--seed"), QStringLiteral("1"), QStringLiteral("--password"), kPassword});
        if (!p.waitForFinished(900000) || p.exitCode() != 0)
            return false;
    }
    QFile::remove(target);
    if (!QFile::copy(kept, target))
        return false;
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return sqlite3_open_v2(target.toUtf8().constData(), &g_raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/sorami-bench-XXXXXX"));
    for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const QString p = home.path() + QLatin1Char('/') + QString::fromLatin1(var).toLower();
        QDir().mkpath(p);
        qputenv(var, QFile::encodeName(p));
    }
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sorami2"));
    app::InstallAppServices();
    QuietBoxes quiet;
    SetMessageBoxService(&quiet);
    benchmark::Initialize(&argc, argv);
    if (!PrepareLedger()) {
        std::fprintf(stderr, "no ledger to measure\n");
        return 1;
    }
    app::ShellRegistry().login = [](int) {
        return GetDB()->OpenUserDb(kUser, HashUserPassword(kUser + kPassword), HashPassword(kPassword));
    };
    app::TheApp().installCrashHandler = false;
    if (!LogIn()) {
        std::fprintf(stderr, "could not log in\n");
        return 1;
    }
    Frame()->resize(1600, 1000);
    Settle();

    RegisterSteps();
    for (Step& step : Steps())
        benchmark::RegisterBenchmark(step.name, BM_Step, &step)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RunSpecifiedBenchmarks();

    std::printf("\nmedian of 7 runs      step ms   bare ms   ratio   target    RSS MiB\n");
    bool allMet = true;
    for (Step& step : Steps()) {
        Measure(step, 7);
        const bool met = step.median < step.targetMs && step.rss < 100;
        allMet = allMet && met;
        if (step.bareMedian > 0)
            std::printf("%-36s %8.2f %9.2f %7.2f  < %-5.0f %8.1f  %s\n", step.name, step.median, step.bareMedian,
                        step.median / step.bareMedian, step.targetMs, step.rss, met ? "met" : "MISSED");
        else
            std::printf("%-36s %8.2f %9s %7s  < %-5.0f %8.1f  %s\n", step.name, step.median, "-", "-",
                        step.targetMs, step.rss, met ? "met" : "MISSED");
    }
    std::printf("%s\n", allMet ? "all targets met" : "some targets MISSED");
    LogOut();
    sqlite3_close(g_raw);
    return 0;
}
