// The program on a large ledger with a cold page cache: what the user sees
// while it logs in, and whether the window ever stands still.
//
// A ledger of LARGE_LEDGER_TRANSACTIONS transactions (default 1,000,000, a
// stress case) is made once by sorami-genledger (--seed 1, password "1234")
// in the temporary folder and kept for later runs (remove
// /tmp/sorami-large-<N> to make it again). Each run drops the file from the
// page cache (LARGE_LEDGER_WARM=1 keeps it), starts the program offscreen,
// clicks "로그인" in the real login window and then lets the program run as
// it would for a user: the main window, its first panel and the box of the
// transactions due today, which is closed as soon as it is up. A timer on
// the window's thread ticks every few milliseconds; a long gap between two
// ticks is the window standing still.
//
// Reported per run, in ms from the click:
//   first sign   the first tick at which a wait window or the main window shows
//   main window  the first tick at which the main window shows
//   due box      the first tick at which the box of the due transactions shows
//   freeze       the longest gap between two ticks while no wait window showed
// and, for the account ledger of the account with the most transactions
// over all dates (opened on the logged-in window, page cache as left by the
// log-in): its time to the list painted and its longest freeze.
//
// Target: a sign within 500 ms, no freeze longer than 1000 ms.

#include "bench/BenchProgram.h"
#include "core/Settings.h"
#include "screens/translist/DlgTracker.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

using namespace sorami;
using namespace sorami::screens;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kUser = u"bench"_s;
const QString kPassword = u"1234"_s;
QString g_ledger;  // the ledger in the data folder
int g_account = -1;
QString g_firstDate, g_lastDate;

void DropFromPageCache(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

bool Shows(const char* objectName)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String(objectName))
            return true;
    return false;
}

bool WaitWindowShows() { return Shows("waitDialog"); }

// Watches the window's thread: every tick notes what is on screen and the
// gap since the tick before.
struct Watch {
    QElapsedTimer clock;
    qint64 last = -1;
    double firstSign = -1, mainWindow = -1, dueBox = -1, freeze = 0;
    bool waitShown = false;

    void Tick()
    {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0 && !waitShown)
            freeze = std::max(freeze, (now - last) / 1e6);
        last = now;
        waitShown = WaitWindowShows();
        const double ms = now / 1e6;
        app::CMainFrame* frame = app::CMainFrame::Instance();
        const bool frameShown = frame && frame->isVisible();
        if (firstSign < 0 && (waitShown || frameShown))
            firstSign = ms;
        if (mainWindow < 0 && frameShown)
            mainWindow = ms;
        if (dueBox < 0 && frameShown) {
            if (QWidget* modal = QApplication::activeModalWidget();
                modal && modal->inherits("sorami::screens::schedules::CDlgAutoTrans") && modal->isVisible()) {
                dueBox = ms;
                QMetaObject::invokeMethod(qobject_cast<QDialog*>(modal), &QDialog::reject, Qt::QueuedConnection);
            }
        }
    }
};

struct LoginRun {
    double firstSign, mainWindow, dueBox, freeze;
};

// One log-in through the login window, up to the due box closed.
LoginRun RunLogin(bool cold)
{
    if (cold)
        DropFromPageCache(g_ledger);
    Watch watch;
    QTimer ticker;
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, [&watch] {
        if (watch.clock.isValid())
            watch.Tick();
    });
    ticker.start();
    // The click on "로그인" once the login window is up.
    QTimer clicker;
    clicker.setInterval(1);
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->inherits("sorami::screens::CDlgLogin") || !modal->isVisible())
            return;
        auto* password = modal->findChild<QLineEdit*>(u"1001"_s);
        auto* ok = modal->findChild<QPushButton*>(u"1"_s);
        if (!password || !ok)
            return;
        clicker.stop();
        password->setText(kPassword);
        watch.clock.start();
        watch.last = 0;
        ok->click();
    });
    clicker.start();

    if (!app::TheApp().InitInstance()) {
        std::fprintf(stderr, "could not log in\n");
        std::exit(1);
    }
    watch.Tick();
    // The program runs on until the due box has come and gone.
    QElapsedTimer limit;
    limit.start();
    while (watch.dueBox < 0 && limit.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    ticker.stop();
    return {watch.firstSign, watch.mainWindow, watch.dueBox, watch.freeze};
}

struct TrackerRun {
    double shown, freeze;
};

// The account ledger of the largest account over all dates.
TrackerRun RunTracker()
{
    Watch watch;
    QTimer ticker;
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, [&watch] { watch.Tick(); });
    QPointer<CDlgTracker> tracker = new CDlgTracker(g_account, app::CMainFrame::Instance());
    tracker->resize(1200, 800);
    tracker->show();
    QApplication::processEvents();
    tracker->Item<QLineEdit>(TrackerId::StartDate)->setText(g_firstDate);
    tracker->Item<QLineEdit>(TrackerId::EndDate)->setText(g_lastDate);
    ticker.start();
    watch.clock.start();
    watch.Tick();
    tracker->OnTrack();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    tracker->repaint();
    watch.Tick();
    const double shown = watch.clock.nsecsElapsed() / 1e6;
    ticker.stop();
    delete tracker.data();
    return {shown, watch.freeze};
}

bool PrepareLedger(const QString& transactions)
{
    const QString kept = QDir::tempPath() + u"/sorami-large-%1/"_s.arg(transactions) + kUser + u".db"_s;
    if (!PlaceBenchLedger(kept, kUser, transactions, kPassword))
        return false;
    g_ledger = SMDao::GetUserDbPath(kUser, true);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(g_ledger.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return false;
    g_firstDate = BenchScalar(db, "select min(t_date) from t_transfer");
    g_lastDate = BenchScalar(db, "select max(t_date) from t_transfer");
    g_account = BenchScalar(db, "select a from (select t_from a from t_transfer where t_from>=0 union all "
                                "select t_to from t_transfer where t_to>=0) group by a order by count(*) desc limit 1")
                    .toInt();
    sqlite3_close(db);
    return true;
}

std::vector<LoginRun> g_logins;
std::vector<TrackerRun> g_trackers;
bool g_cold = true;

void BM_LogIn(benchmark::State& state)
{
    for (auto _ : state) {
        const LoginRun r = RunLogin(g_cold);
        state.SetIterationTime(r.mainWindow / 1000.0);
        g_logins.push_back(r);
        g_trackers.push_back(RunTracker());
        BenchLogOut();
    }
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double Max(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

} // namespace

int main(int argc, char** argv)
{
    BenchProgram program(argc, argv);
    const QString transactions = qEnvironmentVariable("LARGE_LEDGER_TRANSACTIONS", u"1000000"_s);
    g_cold = qEnvironmentVariableIntValue("LARGE_LEDGER_WARM") == 0;
    if (!PrepareLedger(transactions)) {
        std::fprintf(stderr, "no ledger to measure\n");
        return 1;
    }
    app::TheApp().installCrashHandler = false;
    bBackupMDB.Set(0);  // the exit backup is not measured here
    // "Today" in the ledger's last year, as the user's day has it.
    SetNowOverride(QDateTime(QDate(2025, 6, 16), QTime(10, 0)));
    std::fprintf(stderr, "%s transactions, %s page cache, account %d over %s..%s\n", qPrintable(transactions),
                 g_cold ? "cold" : "warm", g_account, qPrintable(g_firstDate), qPrintable(g_lastDate));

    benchmark::RegisterBenchmark("log in, due box, account ledger", BM_LogIn)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(5);
    benchmark::RunSpecifiedBenchmarks();

    std::vector<double> sign, main, due, freeze, tracker, trackerFreeze;
    for (const LoginRun& r : g_logins) {
        sign.push_back(r.firstSign);
        main.push_back(r.mainWindow);
        due.push_back(r.dueBox);
        freeze.push_back(r.freeze);
    }
    for (const TrackerRun& r : g_trackers) {
        tracker.push_back(r.shown);
        trackerFreeze.push_back(r.freeze);
    }
    std::printf("\nms from the click on 로그인 (%zu runs)      median      max   target\n", g_logins.size());
    std::printf("first sign of work                      %8.0f %8.0f   < 500\n", Median(sign), Max(sign));
    std::printf("main window shown                       %8.0f %8.0f\n", Median(main), Max(main));
    std::printf("due box shown                           %8.0f %8.0f\n", Median(due), Max(due));
    std::printf("longest freeze without a wait window    %8.0f %8.0f   < 1000\n", Median(freeze), Max(freeze));
    std::printf("account ledger, all dates: shown        %8.0f %8.0f\n", Median(tracker), Max(tracker));
    std::printf("account ledger: longest freeze          %8.0f %8.0f   < 1000\n", Median(trackerFreeze),
                Max(trackerFreeze));
    return 0;
}
