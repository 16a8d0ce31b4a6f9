// The calendar panel on a 100,000-transaction ledger made by
// sorami-genledger, with a memo on every day of March 2025:
//  (a) the bare month and day-list statements through sqlite3;
//  (b) the data source reloading the month and both day panes;
//  (c) a full repaint of the calendar at 1600 x 1000;
//  (d) a month switch by Page Down (reload, panes, repaint).
// Targets: (b) <= 1.3 x (a); (c) < 16 ms; (d) < 50 ms. Ratios printed.
//
// The ledger is a copy of $SORAMI_BENCH_LEDGER when set, else made in the
// temporary folder.

#include "bench/BenchUtil.h"
#include "screens/calendar/CalData.h"
#include "screens/calendar/CalendarCtrl.h"
#include "screens/calendar/PanelCal.h"

#include "DB/MemoDao.h"
#include "DB/SMDao.h"
#include "DB/TransferDao.h"
#include "calendar/DayInfo.h"
#include "core/AppServices.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

using namespace sorami;
using namespace sorami::screens::calendar;

namespace {

sqlite3* g_raw = nullptr;
QWidget* g_view = nullptr;
CPanelCal* g_panel = nullptr;

qint64 RawRun(const QString& sql, const QList<QByteArray>& params) { return RawRun(g_raw, sql, params); }

void RawMonthAndDay()
{
    qint64 sum = 0;
    for (const QString& sql : TransferDao::MonthSql())
        sum += RawRun(sql, {"2025-03-01", "2025-04-01"});
    sum += RawRun(TransferDao::DayListSql(true), {"2025-03-12"});
    sum += RawRun(TransferDao::DayListSql(false), {"2025-03-12"});
    benchmark::DoNotOptimize(sum);
}

void SourceReload()
{
    g_panel->dataSource()->OnDateChanged(CKoreanDate(2025, 3, 12), true, -1, -1);
}

void Repaint() { g_panel->calendar()->repaint(); }

void PageDown()
{
    static bool forward = true;
    QKeyEvent key(QEvent::KeyPress, forward ? Qt::Key_PageDown : Qt::Key_PageUp, Qt::NoModifier);
    forward = !forward;
    QApplication::sendEvent(g_panel->calendar(), &key);
    g_panel->calendar()->repaint();
}

// Best of several runs, in milliseconds.
bool PrepareLedger(const QString& path)
{
    const QString shared = qEnvironmentVariable("SORAMI_BENCH_LEDGER");
    if (!shared.isEmpty()) {
        if (!QFile::copy(shared, path))
            return false;
    } else {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QCoreApplication::applicationDirPath() + u"/sorami-genledger"_s,
                {u"--out"_s, path, u"--transactions"_s, u"100000"_s,
                 u"--seed"_s, u"1"_s});
        if (!p.waitForFinished(600000) || p.exitCode() != 0)
            return false;
    }
    GetDB()->Connection().open(path);
    GetDB()->SetPath(path);
    for (int d = 1; d <= 31; ++d)
        MemoDao::InsertMemo(2025, 3, d, u"메모 %1"_s.arg(d), u"본문"_s);
    return sqlite3_open_v2(path.toUtf8().constData(), &g_raw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + u"/sorami-bench-XXXXXX"_s);
    UsePrivateHome(home);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!PrepareLedger(home.filePath(u"ledger.db"_s))) {
        std::fprintf(stderr, "no ledger to measure\n");
        return 1;
    }
    SetNowOverride(QDateTime(QDate(2025, 3, 12), QTime(10, 0)));
    LoadBuiltinDayInfo();
    QWidget view;
    view.resize(1900, 1000);
    CPanelCal panel;
    panel.sideWidth = 300;
    panel.Create(&view);
    panel.SetSize(1900, 1000);
    view.show();
    g_view = &view;
    g_panel = &panel;
    QApplication::processEvents();

    benchmark::RegisterBenchmark("a_month_and_day_sql_sqlite3", &BM<RawMonthAndDay>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("b_source_reload_and_panes", &BM<SourceReload>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("c_repaint_1600x1000", &BM<Repaint>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("d_page_down", &BM<PageDown>)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();

    const double a = Best<RawMonthAndDay>(), b = Best<SourceReload>(), c = Best<Repaint>(), d = Best<PageDown>();
    std::printf("\nbest of 30 (calendar %dx%d)\n", panel.calendar()->width(), panel.calendar()->height());
    std::printf("(a) sqlite3 %.3f ms\n(b) reload  %.3f ms  ratio b/a %.2f  %s (<= 1.3)\n", a, b, b / a,
                b / a <= 1.3 ? "met" : "MISSED");
    std::printf("(c) repaint %.3f ms  %s (< 16 ms)\n(d) page down %.3f ms  %s (< 50 ms)\n", c,
                c < 16 ? "met" : "MISSED", d, d < 50 ? "met" : "MISSED");
    panel.Destroy();
    sqlite3_close(g_raw);
    return 0;
}
