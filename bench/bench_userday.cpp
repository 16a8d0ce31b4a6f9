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

#include "bench/BenchProgram.h"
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
#include "screens/reports/ChartData.h"
#include "screens/reports/DlgChart.h"
#include "screens/reports/DlgReport.h"
#include "screens/translist/DlgTracker.h"
#include "screens/translist/DlgTransList.h"
#include "DB/ReportDao.h"
#include "controls/DbListCtrl.h"
#include "controls/UiServices.h"
#include "print/ListPrintSetup.h"
#include "print/PrintPreview.h"
#include "print/PrintService.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <malloc.h>
#include <cstdio>
#include <functional>
#include <vector>

using namespace sorami;
using namespace sorami::screens;
using sorami::reports::CChartData;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kUser = u"bench"_s;
const QString kPassword = u"1234"_s;

sqlite3* g_raw = nullptr;

double Ms(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double ResidentMiB()
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Runs a statement to its end, reading every cell as the program would.
qint64 RawRun(const QString& sql, const QList<QByteArray>& params) { return RawRun(g_raw, sql, params); }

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

void LogOut() { BenchLogOut(); }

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

// ---- the ledger's figures, read once --------------------------------------

QString g_firstDate, g_lastDate; // the ledger's first and last transaction dates
int g_account = -1;              // the account with the most transactions
const QString kYearStart = u"2025-01-01"_s;
const QString kYearEnd = u"2025-12-31"_s;
const QDateTime kToday(QDate(2025, 6, 16), QTime(10, 0));

QString RawScalar(const char* sql) { return BenchScalar(g_raw, sql); }

// ---- the statements a step ran, for its bare time ------------------------

QList<QByteArray>* g_tracing = nullptr;

int TraceStatement(unsigned type, void*, void* p, void*)
{
    if (type == SQLITE_TRACE_STMT && g_tracing) {
        if (char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p))) {
            const QByteArray text = QByteArray(sql).trimmed();
            sqlite3_free(sql);
            const QByteArray head = text.left(6).toLower();
            if (head == "select" || head.startsWith("with"))
                g_tracing->append(text);
        }
    }
    return 0;
}

struct Step;
Step* g_current = nullptr; // the step being measured

void SkipCurrent();

// ---- panels and dialogs ---------------------------------------------------

screens::CPanel* CurrentPanel()
{
    app::CFrameContext context;
    return context.CurrentPanel();
}

template <class T>
T* PanelPage()
{
    screens::CPanel* panel = CurrentPanel();
    return panel ? qobject_cast<T*>(panel->GetWnd()) : nullptr;
}

CDlgTransList* TransList() { return PanelPage<CDlgTransList>(); }
CDlgReport* Report() { return PanelPage<CDlgReport>(); }

// The list panel on a period, as the user types it and presses refresh.
void ListPeriod(const QString& start, const QString& end)
{
    CDlgTransList* page = TransList();
    if (!page)
        return;
    page->Item<QLineEdit>(TransListId::StartDate)->setText(start);
    page->Item<QLineEdit>(TransListId::EndDate)->setText(end);
    page->Refresh(true);
    Settle();
}

void BareList(const QString& start, const QString& end)
{
    benchmark::DoNotOptimize(RawRun(TransferDao::TransListSql(0), {start.toUtf8(), end.toUtf8()}));
}

// The account ledger of the largest account, kept open between its steps.
QPointer<CDlgTracker> g_tracker;

void OpenTracker()
{
    if (g_tracker)
        return;
    g_tracker = new CDlgTracker(g_account, Frame());
    g_tracker->resize(1200, 800);
    g_tracker->show();
    QApplication::processEvents();
}

void TrackAllDates()
{
    g_tracker->Item<QLineEdit>(TrackerId::StartDate)->setText(g_firstDate);
    g_tracker->Item<QLineEdit>(TrackerId::EndDate)->setText(g_lastDate);
    g_tracker->OnTrack();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    g_tracker->repaint();
}

void BareTracker()
{
    const QByteArray account = QByteArray::number(g_account);
    qint64 sum = RawRun(TransferDao::AccountLedgerSql(), {g_firstDate.toUtf8(), g_lastDate.toUtf8(), account});
    benchmark::DoNotOptimize(sum);
}

// The report panel on one kind over ten years (the year kinds: over 2025,
// the year they are made for).
void ReportKind(int position)
{
    CDlgReport* page = Report();
    if (!page)
        return;
    auto* kinds = page->Item<QListWidget>(ReportId::Kinds);
    {
        const QSignalBlocker block(kinds);
        kinds->setCurrentRow(position);
    }
    page->Item<QLineEdit>(ReportId::StartDate)->setText(g_firstDate);
    page->Item<QLineEdit>(ReportId::EndDate)->setText(g_lastDate);
    auto* years = page->Item<QListWidget>(ReportId::Years);
    {
        const QSignalBlocker block(years);
        for (int i = 0; i < years->count(); ++i)
            if (years->item(i)->text().startsWith(u"2025"))
                years->setCurrentRow(i);
    }
    page->Refresh();
    Settle();
}

// The chart of the report shown, from the data made to the window painted.
void ChartOfReport()
{
    CDlgReport* page = Report();
    if (!page)
        return;
    std::unique_ptr<CChartData> data = page->MakeChartData(CDlgReport::ChartPie);
    if (!data) {
        SkipCurrent();
        return;
    }
    CDlgChart dlg(data.get(), Frame());
    dlg.resize(1000, 700);
    dlg.show();
    QCoreApplication::processEvents();
    dlg.repaint();
    dlg.hide();
}

// Runs fn on the next modal dialog as soon as it is up.
void OnNextModal(std::function<void(QWidget*)> fn)
{
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, fn, tries] {
        QWidget* w = QApplication::activeModalWidget();
        if (w || ++*tries > 100000) {
            timer->stop();
            timer->deleteLater();
            if (w)
                fn(w);
        }
    });
    timer->start(0);
}

// One expense through the entry dialog: typed, saved and closed; the list
// behind it refreshed.
int g_written = 0;
void WriteExpense()
{
    OnNextModal([](QWidget* w) {
        auto* amount = w->findChild<QLineEdit*>(u"1051"_s);
        auto* memo = w->findChild<QLineEdit*>(u"1048"_s);
        if (memo)
            memo->setText(u"벤치 점심"_s);
        if (amount) {
            amount->setFocus();
            QTest::keyClicks(amount, u"8500"_s);
        }
        if (auto* save = w->findChild<QPushButton*>(u"1071"_s))
            save->click();
    });
    Command(screens::cmd::WriteExpense);
    ++g_written;
}

// The desktop's opener: nothing is opened.
class NoOpenShell : public app::CFrameContext {
public:
    bool OpenUrl(const QUrl&) override { return true; }
};

// Prints nowhere; the setup dialog is answered with "미리보기".
class PreviewPrintService : public print::IPrintService {
public:
    PreviewPrintService()
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QDir::tempPath() + u"/sorami-userday-print.pdf"_s);
    }
    QPrinter& Printer() override { return printer; }
    bool ChoosePrinter(QPrinter&, int, int, QWidget*) override { return false; }
    void PageSetup(QPrinter&, QWidget*) override {}
    int RunSetupDialog(CListPrintSetup& dialog) override
    {
        dialog.show();
        QTest::mouseClick(dialog.GetDlgItem(ListPrintSetupId::Preview), Qt::LeftButton);
        const int r = dialog.isVisible() ? CDialog::IDCANCEL : dialog.result();
        dialog.hide();
        return r;
    }
    void PreviewOpened(CPrintPreviewFrame& frame) override { preview = &frame; }

    QPrinter printer{QPrinter::ScreenResolution};
    QPointer<CPrintPreviewFrame> preview;
};
PreviewPrintService* g_print = nullptr;
QString g_exportFile;

void ClosePreview()
{
    if (g_print && g_print->preview) {
        g_print->preview->Action(u"close"_s)->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

void PreviewYear()
{
    CDlgTransList* page = TransList();
    if (!page)
        return;
    page->Item<QPushButton>(TransListId::Print)->click();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    if (g_print->preview)
        g_print->preview->repaint();
}

struct Step {
    QString name;
    QByteArray utf8; // the name as the benchmark library holds it
    double targetMs;
    std::function<void()> prepare;  // untimed, before each run
    std::function<void()> run;      // the timed step
    std::function<void()> bare;     // the step's bare statements, or empty (then the traced ones)
    double median = 0;
    double bareMedian = 0;
    double rss = 0;
    int statements = 0;             // traced statements replayed as bare (0: none or given)
    bool trace = true;              // whether the traced statements stand for the bare ones
    bool skipped = false;           // the step does not apply (a report kind without a chart)
};

void SkipCurrent()
{
    if (g_current)
        g_current->skipped = true;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void Measure(Step& step, int runs)
{
    std::vector<double> times, bare;
    QList<QByteArray> traced;
    g_current = &step;
    for (int i = 0; i < runs; ++i) {
        if (step.prepare)
            step.prepare();
        // The first run records the statements the step runs, when the step
        // names no bare statements of its own.
        sqlite3* db = nullptr;
        if (i == 0 && !step.bare && step.trace) {
            db = GetDB()->Connection().handle();
            g_tracing = &traced;
            sqlite3_trace_v2(db, SQLITE_TRACE_STMT, TraceStatement, nullptr);
        }
        const auto t0 = std::chrono::steady_clock::now();
        step.run();
        times.push_back(Ms(t0));
        if (db) {
            sqlite3_trace_v2(db, 0, nullptr, nullptr);
            g_tracing = nullptr;
            step.statements = int(traced.size());
            if (!traced.isEmpty())
                step.bare = [traced] {
                    qint64 sum = 0;
                    for (const QByteArray& sql : traced)
                        sum += RawRun(QString::fromUtf8(sql), {});
                    benchmark::DoNotOptimize(sum);
                };
        }
        if (step.bare && (i > 0 || step.statements == 0)) {
            const auto b0 = std::chrono::steady_clock::now();
            step.bare();
            bare.push_back(Ms(b0));
        }
    }
    step.median = Median(times);
    step.bareMedian = Median(bare);
    step.rss = ResidentMiB();
    if (qEnvironmentVariableIsSet("USERDAY_HEAP")) {
        const struct mallinfo2 m = mallinfo2();
        std::fprintf(stderr, "%s: heap in use %.1f MiB, free in heap %.1f MiB, mmapped %.1f MiB\n",
                     step.utf8.constData(), m.uordblks / 1048576.0, m.fordblks / 1048576.0, m.hblkhd / 1048576.0);
    }
}

std::vector<Step>& Steps()
{
    static std::vector<Step> steps;
    return steps;
}

void Add(const QString& name, double target, std::function<void()> prepare, std::function<void()> run,
         std::function<void()> bare = {}, bool trace = true)
{
    Step step;
    step.name = name;
    step.utf8 = name.toUtf8();
    step.targetMs = target;
    step.prepare = std::move(prepare);
    step.run = std::move(run);
    step.bare = std::move(bare);
    step.trace = trace;
    Steps().push_back(std::move(step));
}

void ShowList() { Command(screens::cmd::PanelGrid); }
void ShowReport() { Command(screens::cmd::PanelReport); }

void RegisterSteps()
{
    using namespace screens;
    Add(u"log in to the first panel"_s, 300, [] { LogOut(); }, [] {
        LogIn();
        Frame()->resize(1600, 1000);
        Settle();
    }, {}, false);
    Add(u"calendar month (panel shown)"_s, 100, [] { Command(cmd::PanelGrid); },
        [] { Command(cmd::PanelCalendar); }, BareCalendarMonth);
    Add(u"calendar: next month"_s, 100, {}, [] { CalendarKey(Qt::Key_PageDown); }, BareCalendarMonth);
    // The list panel opens on the current accounting month (June 2025).
    Add(u"list: accounting month (panel shown)"_s, 100, [] { Command(cmd::PanelCalendar); }, ShowList,
        [] { BareList(u"2025-06-01"_s, u"2025-06-30"_s); });
    Add(u"list: year 2025"_s, 100, [] { ListPeriod(u"2025-06-01"_s, u"2025-06-30"_s); },
        [] { ListPeriod(kYearStart, kYearEnd); }, [] { BareList(kYearStart, kYearEnd); });
    Add(u"account ledger: all dates"_s, 500, [] { OpenTracker(); }, TrackAllDates, BareTracker);
    Add(u"account ledger: scroll to end"_s, 50, [] {
        OpenTracker();
        g_tracker->List()->scrollToTop();
        QCoreApplication::processEvents();
    }, [] {
        g_tracker->List()->scrollToBottom();
        QCoreApplication::processEvents();
        g_tracker->repaint();
    }, {}, false);
    for (int position = 0; position < 10; ++position) {
        Add(u"report %1: ten years"_s.arg(position), 120, [position] {
            delete g_tracker.data();
            ShowReport();
            // Another kind first, so that each run fills the list anew.
            ReportKind(position == 5 ? 0 : 5);
        }, [position] { ReportKind(position); });
        Add(u"report %1: its chart"_s.arg(position), 200, [position] { ReportKind(position); }, ChartOfReport);
    }
    Add(u"budget month (panel shown)"_s, 100, [] { Command(cmd::PanelCalendar); },
        [] { Command(cmd::PanelBudget); });
    Add(u"write one expense (list refreshed)"_s, 100, [] {
        ShowList();
        ListPeriod(u"2025-06-01"_s, u"2025-06-30"_s);
    }, WriteExpense, {}, false);
    Add(u"export year 2025 to xlsx"_s, 1e9, [] {
        ShowList();
        ListPeriod(kYearStart, kYearEnd);
        QFile::remove(g_exportFile);
    }, [] {
        TransList()->Item<QPushButton>(TransListId::Export)->click();
        Settle();
    }, {}, false);
    Add(u"print preview year 2025, first page"_s, 500, [] {
        ClosePreview();
        ShowList();
        ListPeriod(kYearStart, kYearEnd);
    }, PreviewYear, {}, false);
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
    const QString kept = QDir::tempPath() + u"/sorami-userday-100k/"_s + kUser + u".db"_s;
    if (!PlaceBenchLedger(kept, kUser, u"100000"_s, kPassword))
        return false;
    const QString target = SMDao::GetUserDbPath(kUser, true);
    return sqlite3_open_v2(target.toUtf8().constData(), &g_raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
}

} // namespace

int main(int argc, char** argv)
{
    BenchProgram program(argc, argv);
    const QTemporaryDir& home = program.home();
    if (!PrepareLedger()) {
        std::fprintf(stderr, "no ledger to measure\n");
        return 1;
    }
    app::ShellRegistry().login = [](int) {
        return GetDB()->OpenUserDb(kUser, HashUserPassword(kUser + kPassword), HashPassword(kPassword));
    };
    app::TheApp().installCrashHandler = false;
    // The list of transactions due today, which comes up after the log-in
    // with the clock in the ledger's years, is dismissed at once.
    app::ShellRegistry().dueEntry = [](QWidget*) { return false; };
    // "Today" is in the ledger's last year: the current month is June 2025.
    SetNowOverride(kToday);
    g_firstDate = RawScalar("select min(t_date) from t_transfer");
    g_lastDate = RawScalar("select max(t_date) from t_transfer");
    g_account = RawScalar("select a from (select t_from a from t_transfer where t_from>=0 union all "
                          "select t_to from t_transfer where t_to>=0) group by a order by count(*) desc limit 1")
                    .toInt();
    std::fprintf(stderr, "ledger %s..%s, largest account %d (%s rows)\n", qPrintable(g_firstDate),
                 qPrintable(g_lastDate), g_account,
                 qPrintable(RawScalar(qPrintable(u"select count(*) from t_transfer where t_from=%1 or t_to=%1"_s.arg(g_account)))));
    NoOpenShell shell;
    screens::SetShellContext(&shell);
    g_exportFile = home.path() + u"/year.xlsx"_s;
    ui::SetFilePicker([](QWidget*, const QString&, const QString&, const QString&, bool) { return g_exportFile; });
    PreviewPrintService printService;
    print::SetPrintService(&printService);
    g_print = &printService;
    if (!LogIn()) {
        std::fprintf(stderr, "could not log in\n");
        return 1;
    }
    Frame()->resize(1600, 1000);
    Settle();

    RegisterSteps();
    for (Step& step : Steps())
        benchmark::RegisterBenchmark(step.utf8.constData(), BM_Step, &step)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RunSpecifiedBenchmarks();
    // The last timed preview is closed, as the table's own print step closes
    // the one before it: each step of the table is measured without a
    // preview (and the list it holds) left over from the timed runs.
    ClosePreview();

    std::printf("\nmedian of 7 runs                        step ms   bare ms   ratio   target    RSS MiB\n");
    bool allMet = true;
    // USERDAY_ONLY=<text> measures only the steps whose name holds the text
    // (and the log-in), for profiling one step.
    const QString only = qEnvironmentVariable("USERDAY_ONLY");
    for (Step& step : Steps()) {
        if (!only.isEmpty() && !step.name.contains(only) && &step != &Steps().front())
            continue;
        Measure(step, 7);
        if (step.skipped) {
            std::printf("%-46s (this kind has no chart)\n", step.utf8.constData());
            continue;
        }
        const bool met = step.median < step.targetMs && step.rss < 100;
        allMet = allMet && met;
        const QByteArray name = step.name.toUtf8();
        const QByteArray target = step.targetMs < 1e8 ? "< " + QByteArray::number(step.targetMs) : "-";
        if (step.bareMedian > 0)
            std::printf("%-46s %8.2f %9.2f %7.2f  %-7s %8.1f  %s\n", name.constData(), step.median,
                        step.bareMedian, step.median / step.bareMedian, target.constData(), step.rss,
                        met ? "met" : "MISSED");
        else
            std::printf("%-46s %8.2f %9s %7s  %-7s %8.1f  %s\n", name.constData(), step.median, "-", "-",
                        target.constData(), step.rss, met ? "met" : "MISSED");
    }
    std::printf("%s\n", allMet ? "all targets met" : "some targets MISSED");
    ClosePreview();
    std::printf("expenses written: %d\n", g_written);
    LogOut();
    print::SetPrintService(nullptr);
    screens::SetShellContext(nullptr);
    sqlite3_close(g_raw);
    return 0;
}
