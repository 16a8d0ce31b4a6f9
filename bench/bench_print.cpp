// Printing a year of transactions (about 10,000 rows of eleven columns, from
// a sorami-genledger ledger) as list pages to a PDF printer (A4, 600 dpi),
// against a bare QPainter loop that draws the same cells and rules on the
// same pages; the preview painting the same job; and the snapshot and job
// preparation of a 100,000-row list.
//
// The ledger is the one bench_transfer uses ($SORAMI_BENCH_LEDGER, or
// sorami-bench-100k.db in the temporary folder, made by sorami-genledger
// beside this program when missing). Settings are read from a private
// temporary home.

#include "DB/SMDao.h"
#include "DB/TransferDao.h"
#include "controls/DbListCtrl.h"
#include "core/Utility.h"
#include "print/ListCtrlPrint.h"
#include "print/PreviewView.h"
#include "print/PrintService.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Both lists are filled by LoadLedger and then shared by the benchmarks, which read them through
// pointers. Being globals, they would otherwise outlive main, so main resets them while its
// QApplication still exists.
std::unique_ptr<CDbListCtrl> g_year;   // one year of the ledger
std::unique_ptr<CDbListCtrl> g_big;    // 100,000 rows
// Folder that receives list.pdf and bare.pdf. main sets it before a BenchService is built, because
// that constructor already joins it into a file name.
QString g_out;

// The index here is the list's column number; kWidths and the cell numbers in AddRow follow the
// same order, so a new column has to be added in all three places and in the count of 11.
const char* const kCaptions[11] = {"날짜", "구분", "속성", "대분류", "소분류", "내용",
                                   "금액", "출금", "입금", "사용자", "카드"};
const int kWidths[11] = {80, 40, 60, 70, 70, 180, 80, 80, 80, 50, 40};

void Columns(CListCtrl& list)
{
    for (int c = 0; c < 11; ++c)
        list.InsertColumn(c, QString::fromUtf8(kCaptions[c]), c == 6 ? LVCFMT_RIGHT : (c == 1 ? LVCFMT_CENTER : LVCFMT_LEFT),
                          kWidths[c]);
}

void AddRow(CListCtrl& list, int at, const TransListRow& r)
{
    // InsertItem creates the row together with its date cell, so it has to come before the
    // SetItemText calls, which address a row that exists.
    list.InsertItem(at, r.date, r.key);
    list.SetItemText(at, 1, sorami::GetTransferTypeName(r.type));
    list.SetItemText(at, 2, sorami::GetTransferPropertyName(r.property));
    list.SetItemText(at, 3, r.highName);
    list.SetItemText(at, 4, r.lowName);
    list.SetItemText(at, 5, r.memo);
    list.SetItemText(at, 6, sorami::FormatMoney(r.money));
    list.SetItemText(at, 7, r.fromName);
    list.SetItemText(at, 8, r.toName);
    list.SetItemText(at, 9, r.userName);
    list.SetItemText(at, 10, r.card ? u"카드"_s : QString());
}

bool LoadLedger()
{
    QString ledger = qEnvironmentVariable("SORAMI_BENCH_LEDGER");
    if (ledger.isEmpty())
        ledger = QDir::temp().filePath(u"sorami-bench-100k.db"_s);
    // An existing file is used as it stands, whatever settings it was made with; delete it to have
    // it generated again.
    if (!QFileInfo::exists(ledger)) {
        const QString tool = QCoreApplication::applicationDirPath() + u"/sorami-genledger"_s;
        std::fprintf(stderr, "making %s with %s ...\n", qPrintable(ledger), qPrintable(tool));
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(tool, {u"--out"_s, ledger, u"--transactions"_s, u"100000"_s,
                       u"--seed"_s, u"1"_s, u"--ops"_s, u"3000"_s});
        // Waits up to ten minutes. A tool that cannot be started also ends up here, since
        // waitForFinished then returns false.
        if (!p.waitForFinished(600000) || p.exitCode() != 0)
            return false;
    }
    GetDB()->Connection().open(ledger);
    GetDB()->SetPath(ledger);
    QString last;
    QueryScalarText(u"select substr(max(t_date),1,4) from t_transfer"_s, last, false);
    // Takes the year before the last one, so a ledger that stops partway through a year still
    // gives twelve months: a last date of 2024-06-30 selects 2023.
    const int year = last.toInt() - 1;
    std::vector<TransListRow> rows;
    if (!TransferDao::LoadTransferList(year, 1, 1, year, 12, 31, 0, QString(), -1, rows))
        return false;
    g_year = std::make_unique<CDbListCtrl>();
    Columns(*g_year);
    for (size_t i = 0; i < rows.size(); ++i)
        AddRow(*g_year, int(i), rows[i]);
    g_big = std::make_unique<CDbListCtrl>();
    Columns(*g_big);
    // The year's rows are repeated in order up to 100,000: with 10,000 rows, index 10,000 starts
    // again at row 0 and the list holds ten copies.
    for (int i = 0; i < 100000; ++i)
        AddRow(*g_big, i, rows[size_t(i) % rows.size()]);
    std::fprintf(stderr, "year %d: %zu rows\n", year, rows.size());
    return !rows.empty();
}

void SetUpPrinter(QPrinter& printer, const QString& file)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(600);
    // With zero margins the printer's width and height span the whole sheet, about 4,960 dots
    // across for 210 mm at 600 dpi; BareLoop takes its own margin off inside that.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    printer.setOutputFileName(file);
}

// Prints without dialogs to the benchmark's PDF printer.
class BenchService : public sorami::print::IPrintService {
public:
    // The printer member is declared further down but is already constructed when this body runs.
    // Using SetUpPrinter here and in BareLoop gives both PDFs the same page and resolution.
    BenchService() { SetUpPrinter(printer, g_out + u"/list.pdf"_s); }
    QPrinter& Printer() override { return printer; }
    // Accepts the printer as it was set up, so a print job runs through without waiting for a
    // user.
    bool ChoosePrinter(QPrinter&, int, int, QWidget*) override { return true; }
    void PageSetup(QPrinter&, QWidget*) override {}
    int RunSetupDialog(CListPrintSetup&) override { return 1; }
    QPrinter printer{QPrinter::HighResolution};
};

// The same pages drawn by hand: head, header row, rows of cells with their
// rules, closing line, foot; the layout (page, columns, row height, rows per
// page) is the job's.
double BareLoop(const CListCtrlPrint& job, int pages)
{
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer, g_out + u"/bare.pdf"_s);
    QElapsedTimer t;
    t.start();
    QPainter p(&printer);
    const int dpi = printer.logicalDpiX();
    // Ten millimetres in dots, rounded to nearest: 10 * 600 / 25.4 is 236.2, so 236.
    const int margin = int(10 * dpi / 25.4 + 0.5);
    const QRect page(margin, margin, printer.width() - 2 * margin, printer.height() - 2 * margin);
    const QFont body(u"Arial"_s, 8), head(u"Arial"_s, 12), foot(u"Times New Roman"_s, 6);
    // Offsets from the page's left edge, one more than there are columns: x[c] and x[c + 1] bound
    // column c, and x[cols] is the right edge. These are dots of the job's printer, valid here
    // because both printers share a resolution. The job must have been laid out before this is
    // called.
    const std::vector<int>& x = job.ColumnX();
    const int cy = job.RowHeight(), per = job.RowsPerPage();
    const ListSnapshot& list = job.List();
    const int n = list.rowCount(), cols = list.columnCount();
    for (int pg = 0; pg < pages; ++pg) {
        if (pg > 0)
            printer.newPage();
        // A pen of width 0 is cosmetic, so rules stay one dot wide.
        p.setPen(QPen(Qt::black, 0));
        p.setFont(head);
        p.drawText(QRect(page.left(), page.top(), page.width(), 200), Qt::AlignRight,
                   u"페이지 %1 / %2"_s.arg(pg + 1).arg(pages));
        int y = page.top() + 200;
        p.setFont(body);
        p.drawRect(QRect(page.left(), y, page.width(), cy));
        for (int c = 0; c < cols; ++c)
            p.drawText(QRect(page.left() + x[c], y, x[c + 1] - x[c], cy), Qt::AlignLeft | Qt::AlignTop, list.column(c).caption);
        y += cy;
        // The last page is ruled to its full height, with text just where a row exists: for 120
        // rows at 50 a page, page three covers rows 100 to 149 and writes text up to 119.
        for (int r = pg * per; r < (pg + 1) * per; ++r) {
            for (int c = 0; c < cols; ++c) {
                const int x0 = page.left() + x[c], x1 = page.left() + x[c + 1];
                if (r < n)
                    p.drawText(QRect(x0, y, x1 - x0, cy), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                               list.text(r, c));
                // A cell draws its left and top rules; the line after the column loop closes the
                // row on the right, and the next row's top rule closes it below.
                p.drawLine(x0, y + cy, x0, y);
                p.drawLine(x0, y, x1, y);
            }
            p.drawLine(page.left() + x[cols], y, page.left() + x[cols], y + cy);
            // The extra dot is for the rule: with cy at 100, row tops lie 101 dots apart.
            y += cy + 1;
        }
        p.drawLine(page.left(), y, page.right(), y);
        p.setFont(foot);
        p.drawText(QRect(page.left(), page.bottom() - 100, page.width(), 100), Qt::AlignLeft,
                   u"소라미가 인쇄함 (2025/01/01 12:00)"_s);
    }
    // Ending the painter completes the PDF, so that work falls inside the measured time, as it
    // does for the job.
    p.end();
    return t.elapsed() / 1000.0;
}

void BM_PrintYearVsBareLoop(benchmark::State& state)
{
    BenchService service;
    // The service is a local object, so the pointer is taken back after the loop, before it goes
    // out of scope.
    sorami::print::SetPrintService(&service);
    double print = 0, bare = 0;
    int pages = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        CListCtrlPrint job;
        job.SetList(g_year.get());
        job.Print();
        const double p = t.elapsed() / 1000.0;
        // Read after Print, when the page count is known; BareLoop then draws that many pages from
        // the same job.
        pages = job.Info().maxPage;
        const double b = BareLoop(job, pages);
        print += p;
        bare += b;
        // Reports the job's time alone; the bare loop shows up just in the counters. A print of 3
        // s against a bare 2 s gives a ratio of 1.5.
        state.SetIterationTime(p);
    }
    sorami::print::SetPrintService(nullptr);
    state.counters["pages"] = pages;
    state.counters["print_s"] = print / double(state.iterations());
    state.counters["bare_s"] = bare / double(state.iterations());
    state.counters["ratio"] = print / bare;
}
BENCHMARK(BM_PrintYearVsBareLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The year's list in a preview of 1200 x 900 until its first page is
// painted; show makes the view on the printer, shows and paints it.
void PreviewYearWith(benchmark::State& state, const std::function<void(CListCtrlPrint&, QPrinter&)>& show)
{
    BenchService service;
    sorami::print::SetPrintService(&service);
    CListCtrlPrint job;
    job.SetList(g_year.get());
    CPrintInfo info;
    // Preparation happens once, ahead of the loop, so the preview times leave it out. Setting up
    // the printer is inside the loop and is counted for both views alike.
    job.OnPreparePrinting(&info, true, false);
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        SetUpPrinter(printer, QString());
        show(job, printer);
    }
    sorami::print::SetPrintService(nullptr);
}

// Qt's preview widget: every page rendered before the first shows.
void BM_PreviewYear(benchmark::State& state)
{
    PreviewYearWith(state, [](CListCtrlPrint& job, QPrinter& printer) {
        QPrintPreviewWidget view(&printer);
        // The handler is connected before the view is shown, so it is in place when the widget
        // asks for its pages.
        QObject::connect(&view, &QPrintPreviewWidget::paintRequested, [&job](QPrinter* p) { job.RenderPages(p, true); });
        view.resize(1200, 900);
        view.show();
        view.fitInView();
        view.grab(); // the visible page painted
        benchmark::DoNotOptimize(view.pageCount());
    });
}
BENCHMARK(BM_PreviewYear)->Unit(benchmark::kMillisecond)->Iterations(3);

// The program's preview view: the job begun once, the first page drawn.
void BM_PreviewYearOnDemand(benchmark::State& state)
{
    PreviewYearWith(state, [](CListCtrlPrint& job, QPrinter& printer) {
        CPreviewView view;
        view.resize(1200, 900);
        benchmark::DoNotOptimize(view.Begin(&job, &printer));
        view.show();
        view.fitInView();
        view.grab();
        // Ends the preview while the job and the printer, both owned by the caller, are still
        // alive.
        view.End();
    });
}
BENCHMARK(BM_PreviewYearOnDemand)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SnapshotAndPrepare100k(benchmark::State& state)
{
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer, QString());
    for (auto _ : state) {
        // A fresh job per iteration makes the list be taken over and laid out anew; the printer is
        // made once outside, so its setup is not timed. No page is drawn here.
        CListCtrlPrint job;
        job.SetList(g_big.get());
        CPrintInfo info;
        info.printer = &printer;
        job.OnPreparePrinting(&info, true, false);
        // The drawing area is filled in between preparing and beginning, so that OnBeginPrinting
        // finds it set.
        info.rectDraw = QRect(0, 0, printer.width(), printer.height());
        job.OnBeginPrinting(&printer, &info);
        benchmark::DoNotOptimize(info.maxPage);
    }
}
BENCHMARK(BM_SnapshotAndPrepare100k)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    // A platform chosen by the user is kept; otherwise no display is needed.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir home;
    // The home variables are changed before QApplication is constructed and before the ledger is
    // opened, so paths derived from them point into the temporary folder. That folder, PDFs
    // included, is removed when main returns.
    setenv("HOME", qPrintable(home.path()), 1);
    setenv("XDG_CONFIG_HOME", qPrintable(home.filePath(u"config"_s)), 1);
    setenv("XDG_DATA_HOME", qPrintable(home.filePath(u"data"_s)), 1);
    g_out = home.path();
    QApplication app(argc, argv);
    // Needs the application object, as applicationDirPath locates the generator through it.
    if (!LoadLedger())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_year.reset();
    g_big.reset();
    GetDB()->Close();
    return 0;
}
