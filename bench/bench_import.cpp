// The spreadsheet import on 10,000-row card statements, made at bench time
// by python3-xlwt (.xls) and python3-openpyxl (.xlsx):
//  (a) reading each into the table, beside a reference for the same file:
//      for .xlsx libzip inflating the parts plus one XML pass that builds no
//      cells (a lower bound), for .xls FreeXL opening the file plus a walk
//      over every cell (another reader's cost);
//  (b) the import dialog opening with its preview and totals;
//  (c) "가져오기" on the 10,000 previewed rows.
// Targets: (a) ratio <= 2 and < 300 ms per file; (b) < 200 ms; (c) < 100 ms.
// The dialog runs on the shared 100,000-transaction ledger (BenchLedger.h).

#include "bench/BenchUtil.h"
#include "BenchLedger.h"

#include "screens/import/ExcelImportDlg.h"

#include "DB/SMDao.h"
#include "controls/DbListCtrl.h"
#include "core/AppServices.h"
#include "core/Settings.h"
#include "import/ExcelImportData.h"
#include "import/ListImport.h"

#include <benchmark/benchmark.h>
#include <freexl.h>
#include <zip.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>

using namespace Qt::Literals::StringLiterals;

using namespace sorami;

namespace {

// Set by MakeStatements, which main calls before anything reads them.
QString g_xls, g_xlsx;
// The fastest time by name. Record fills it and main looks the same names up at the end;
// operator[] would turn a misspelt name into a silent 0.
std::map<std::string, double> g_best; // ms

// Answers at once in place of a real message box, which would wait for a click and stall the run.
// The low four bits of type select the buttons and icon flags lie above them, so a yes/no question
// is recognised with or without an icon.
class QuietBoxes : public IMessageBoxService {
public:
    int Show(const QString&, const QString&, unsigned type) override { return (type & 0xF) == MB_YESNO ? IDYES : IDOK; }
};

bool MakeStatements(const QString& folder)
{
    g_xls = folder + u"/statement.xls"_s;
    g_xlsx = folder + u"/statement.xlsx"_s;
    // Both files are written from one list with no randomness. Row i = 10 is 2024-11-11 10:00,
    // "가맹점 10", amount 1000 + 70 = 1070, income 500 (every tenth row, otherwise 0) and "식비". The
    // date formats matter: a sheet stores a date as a number, and only the format marks it as one.
    const QString script = uR"(import datetime, sys, xlwt, openpyxl
rows = [[datetime.datetime(2024, 1 + i % 12, 1 + i % 28, i % 24, 0, 0), "가맹점 %d" % (i % 500), "카드", 1000 + i * 7 % 90000,
         0 if i % 10 else 500, "식비" if i % 3 else "교통"] for i in range(10000)]
head = ["이용일시", "가맹점명", "카드", "이용금액", "입금금액", "분류"]
wb = xlwt.Workbook(encoding="utf-8"); ws = wb.add_sheet("명세")
date = xlwt.easyxf(num_format_str="YYYY-MM-DD HH:MM")
for c, v in enumerate(head): ws.write(0, c, v)
for r, row in enumerate(rows, start=1):
    for c, v in enumerate(row):
        ws.write(r, c, v, date) if c == 0 else ws.write(r, c, v)
wb.save(sys.argv[1])
book = openpyxl.Workbook(); sh = book.active; sh.append(head)
for row in rows: sh.append(row)
for r in range(2, len(rows) + 2): sh.cell(r, 1).number_format = "yyyy-mm-dd hh:mm"
book.save(sys.argv[2])
)"_s;
    QProcess p;
    // Passes Python's error output on to the terminal, so a missing module is reported by name.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With -c, sys.argv[0] is "-c" itself, so the two paths arrive as argv[1] and argv[2], in this
    // order.
    p.start(u"/usr/bin/python3"_s, {u"-c"_s, script, g_xls, g_xlsx});
    return p.waitForFinished(300000) && p.exitCode() == 0;
}

// The first time for a name is stored as it is; later ones replace it only when lower.
void Record(const std::string& name, double ms)
{
    auto it = g_best.find(name);
    if (it == g_best.end() || ms < it->second)
        g_best[name] = ms;
}

// Times body by hand because the figure is needed twice: in seconds for the library, which reports
// an average, and in milliseconds for Record, which keeps the best. Benchmarks that call this must
// be registered with UseManualTime.
void Measure(benchmark::State& state, const std::string& name, const std::function<void()>& body)
{
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        body();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(ms / 1000.0);
        Record(name, ms);
    }
}

void ReadTable(const QString& path)
{
    CListImport table;
    // 10001 is the heading row plus 10,000 data rows. A failed or short read ends the process, so
    // it can never pass for a fast one.
    if (!table.Read(path) || table.GetRowCount() != 10001) {
        std::fprintf(stderr, "read failed: %s\n", qPrintable(table.LastError()));
        std::exit(1);
    }
}

// The reference for .xls: FreeXL opens the file and every cell is fetched.
void FreexlWalk()
{
    const void* h = nullptr;
    const QByteArray path = QFile::encodeName(g_xls);
    if (freexl_open(path.constData(), &h) != FREEXL_OK)
        std::exit(1);
    unsigned int rows = 0;
    unsigned short cols = 0;
    // The active sheet has to be chosen before the dimensions and cells are asked for, as those
    // calls refer to it. Index 0 is the only sheet the script adds.
    freexl_select_active_worksheet(h, 0);
    freexl_worksheet_dimensions(h, &rows, &cols);
    long long seen = 0;
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            // Counting the filled cells gives the loop a result for DoNotOptimize, which keeps the
            // walk from being dropped.
            if (freexl_get_cell_value(h, r, c, &v) == FREEXL_OK && v.type != FREEXL_CELL_NULL)
                ++seen;
        }
    }
    benchmark::DoNotOptimize(seen);
    freexl_close(h);
}

// The lower bound of .xlsx: every part inflated, one XML pass over each
// without building a cell.
void ZipXmlPass()
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(g_xlsx).constData(), ZIP_RDONLY, &err);
    if (!z)
        std::exit(1);
    long long tokens = 0;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(z, i, 0));
        // An .xlsx file is a zip archive of XML parts; entries with other endings are passed over
        // without being inflated.
        if (!name.endsWith(u".xml"_s) && !name.endsWith(u".rels"_s))
            continue;
        zip_stat_t st;
        zip_stat_index(z, i, 0, &st);
        // st.size is the uncompressed size, so a single read can take the whole part. The buffer
        // is left uninitialized to avoid paying for a fill that the read overwrites.
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        zip_file_t* f = zip_fopen_index(z, i, 0);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        QXmlStreamReader xml(data);
        while (!xml.atEnd()) {
            xml.readNext();
            ++tokens;
        }
    }
    benchmark::DoNotOptimize(tokens);
    // Closes the archive without writing anything back, which suits one opened read-only.
    zip_discard(z);
}

// The names given to Measure here are the keys main reads from g_best, not the names under which
// the benchmarks are registered.
void BM_ReadXls(benchmark::State& s) { Measure(s, "read_xls", [] { ReadTable(g_xls); }); }
void BM_LowerXls(benchmark::State& s) { Measure(s, "lower_xls", FreexlWalk); }
void BM_ReadXlsx(benchmark::State& s) { Measure(s, "read_xlsx", [] { ReadTable(g_xlsx); }); }
void BM_LowerXlsx(benchmark::State& s) { Measure(s, "lower_xlsx", ZipXmlPass); }

// The .xlsx statement, read once in main. Both dialog benchmarks borrow it, so their times contain
// no file reading, and it must outlive them.
CListImport* g_table = nullptr;

void BM_DialogOpen(benchmark::State& s)
{
    // Each iteration builds a fresh dialog and destroys it at the end of the body, so the teardown
    // counts towards (b).
    Measure(s, "dialog_open", [] {
        CExcelImportData data;
        screens::CExcelImportDlg d(*g_table, data);
        d.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(d.Preview()->GetItemCount());
    });
}

// One dialog serves all iterations and is opened before the timing starts, so only the button's
// work is measured.
void BM_Import(benchmark::State& s)
{
    CExcelImportData data;
    screens::CExcelImportDlg d(*g_table, data);
    d.show();
    QApplication::processEvents();
    Measure(s, "import_button", [&] {
        d.OnImport();
        // The same data object is handed over each time and must hold exactly 10,000 rows again.
        // If a second import appended to the first, this would see 20,000 and end the run.
        if (data.GetRowCount() != 10000) {
            std::fprintf(stderr, "import handed over %d rows\n", data.GetRowCount());
            std::exit(1);
        }
    });
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + u"/sorami-bench-XXXXXX"_s);
    UsePrivateHome(home);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QuietBoxes boxes;
    // Installed before the dialogs exist, and removed at the end of main because boxes is a local
    // object.
    SetMessageBoxService(&boxes);
    if (!MakeStatements(home.path())) {
        std::fprintf(stderr, "could not make the statements (python3-xlwt, python3-openpyxl)\n");
        return 1;
    }
    const QString ledger = home.filePath(u"ledger.db"_s);
    if (!QFile::copy(BenchLedgerPath(), ledger))
        return 1;
    GetDB()->Connection().open(ledger);
    GetDB()->SetPath(ledger);

    CListImport table;
    if (!table.Read(g_xlsx))
        return 1;
    g_table = &table;
    // The statement's mapping (date A, memo B, expense D, income E, item F)
    // as a stored preset, applied when the dialog opens.
    WriteIniString(u"import"_s, u"0"_s, u"카드|0|1|3|0|-1|-1|4|5"_s);
    // The preset's column numbers count from 0: A is 0, B is 1, D is 3, E is 4 and F is 5, in the
    // order of head in MakeStatements. Moving a column there means changing the preset too. These
    // settings must be written before the first dialog is built.
    WriteIniInt(u"import"_s, u"size"_s, 1);
    WriteIniInt(u"import"_s, u"last"_s, 0);

    const auto reg = [](const char* name, void (*fn)(benchmark::State&)) {
        // Ten fixed iterations are what the "best of 10" heading below refers to.
        benchmark::RegisterBenchmark(name, fn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
    };
    reg("a_read_xls", BM_ReadXls);
    reg("a_lower_xls_freexl_walk", BM_LowerXls);
    reg("a_read_xlsx", BM_ReadXlsx);
    reg("a_lower_xlsx_inflate_xml_pass", BM_LowerXlsx);
    reg("b_dialog_open_preview_totals", BM_DialogOpen);
    reg("c_import_button_10000_rows", BM_Import);
    benchmark::RunSpecifiedBenchmarks();

    const auto ok = [](bool b) { return b ? "ok" : "MISSED"; };
    const double rx = g_best["read_xls"], lx = g_best["lower_xls"], ry = g_best["read_xlsx"],
                 ly = g_best["lower_xlsx"], dlg = g_best["dialog_open"], imp = g_best["import_button"];
    std::printf("\nbest of 10, 10,000-row statements\n");
    // Both limits must hold: a read of 250 ms against a reference of 100 ms is under 300 ms, yet
    // its ratio of 2.5 prints MISSED.
    std::printf("(a) .xls  read %.1f ms, lower bound %.1f ms, ratio %.2f  %s (<= 2, < 300 ms)\n", rx, lx, rx / lx,
                ok(rx / lx <= 2 && rx < 300));
    std::printf("(a) .xlsx read %.1f ms, lower bound %.1f ms, ratio %.2f  %s (<= 2, < 300 ms)\n", ry, ly, ry / ly,
                ok(ry / ly <= 2 && ry < 300));
    std::printf("(b) dialog open with preview and totals %.1f ms  %s (< 200 ms)\n", dlg, ok(dlg < 200));
    std::printf("(c) 가져오기 on 10,000 rows %.1f ms  %s (< 100 ms)\n", imp, ok(imp < 100));
    SetMessageBoxService(nullptr);
    return 0;
}
