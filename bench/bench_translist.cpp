// The transaction list on the shared 100,000-transaction ledger, year 2025
// (about 10,000 rows):
//  (a) the bare list statement through sqlite3;
//  (b) a bare CDbListCtrl fill with the same texts;
//  (c) the panel reloading the year, sum rows on, rows in the view;
//  (d) re-filtering to expenses only, one account, one category, memo "커피";
//  (e) ticking every row.
// Targets: (c) and each (d) <= 1.5 x (a + b) and < 100 ms; the first show
// (page made, a 2025 month loaded) < 150 ms; (e) < 100 ms.

#include "bench/BenchUtil.h"
#include "bench/BenchLedger.h"

#include "screens/translist/DlgTransList.h"
#include "screens/translist/TransColumns.h"

#include "DB/SMDao.h"
#include "DB/TransferDao.h"
#include "controls/DbListCtrl.h"
#include "core/AppServices.h"
#include "core/Settings.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

using namespace sorami;
using namespace sorami::screens;

namespace {

// A read-only connection for the bare statements, beside the program's own connection to the same
// file.
sqlite3* g_raw = nullptr;
// The panel under test, owned by main. The panel steps use it without a check, so it must be set
// before any of them runs.
CDlgTransList* g_dlg = nullptr;
// Runs parallel to g_keys: text i and key i belong to the same row.
std::vector<QStringList> g_texts; // the year's row texts, for (b)
std::vector<int> g_keys;
int g_account = -1, g_low = -1;
const _tagDateRange kYear{2025, 1, 1, 2025, 12, 31};

// Fills in this benchmark's connection for the shared helper.
qint64 RawRun(const QString& sql, const QList<QByteArray>& params) { return RawRun(g_raw, sql, params); }

void RawYear() { benchmark::DoNotOptimize(RawRun(TransferDao::TransListSql(0), {"2025-01-01", "2025-12-31"})); }

// The least a list of this size can cost: the same control and texts, without the panel's own
// work.
void BareFill()
{
    // The list is built on the first call only; later calls empty it and fill it again.
    static CDbListCtrl* list = [] {
        auto* l = new CDbListCtrl;
        for (int c = 0; c < 11; ++c)
            l->InsertColumn(c, QString::number(c), c == 4 || c == 5 ? LVCFMT_RIGHT : LVCFMT_LEFT, 90);
        l->SetCheckBoxes(true);
        l->resize(1200, 700);
        l->show();
        return l;
    }();
    list->DeleteAllItems();
    // The cells go straight into the model's row, at the index InsertItem returned. The reference
    // is to the vector itself, so it stays good while the rows grow.
    std::vector<ListRow>& rows = list->listModel()->rows();
    for (size_t i = 0; i < g_texts.size(); ++i) {
        const int at = list->InsertItem(list->GetItemCount(), QString(), g_keys[i]);
        rows[size_t(at)].cells = g_texts[i];
    }
    // Handles the pending events, so the painting they cause counts as part of the fill.
    QApplication::processEvents();
}

// The parts of (c), for reading the figures: the data access alone, and the
// row texts alone.
void DaoYear()
{
    static std::vector<TransListRow> rows;
    rows.clear();
    TransListTotals totals;
    TransferDao::LoadTransferList(2025, 1, 1, 2025, 12, 31, 0, QString(), -1, rows, &totals);
    benchmark::DoNotOptimize(rows.data());
}
void TextsYear()
{
    // The rows are loaded once. From the second call on, only the making of the texts is measured.
    static std::vector<TransListRow> rows = [] {
        std::vector<TransListRow> r;
        TransferDao::LoadTransferList(2025, 1, 1, 2025, 12, 31, 0, QString(), -1, r);
        return r;
    }();
    qsizetype n = 0;
    for (const TransListRow& r : rows)
        n += sorami::translist::TransListCells(r).toList().size();
    benchmark::DoNotOptimize(n);
}

// Loads with a filter given directly, without going through the panel's fields, then updates the
// sums and lets the window paint.
void LoadAndShow(int filter, const QString& text, int key)
{
    g_dlg->LoadList(kYear, filter, text, key);
    g_dlg->UpdateTickedSums(true);
    QApplication::processEvents();
}

// Takes the user's way through the date fields and the refresh. It also serves to bring the whole
// year back after a filtered load.
void PanelYear()
{
    g_dlg->Item<QLineEdit>(TransListId::StartDate)->setText(u"2025-01-01"_s);
    g_dlg->Item<QLineEdit>(TransListId::EndDate)->setText(u"2025-12-31"_s);
    g_dlg->Refresh();
    QApplication::processEvents();
}
// Each filter passes only the value it needs and leaves the others empty or -1. The keys are read
// when the step runs, after main has set them.
void Expenses() { LoadAndShow(3, QString(), -1); }
void OneAccount() { LoadAndShow(11, QString(), g_account); }
void OneCategory() { LoadAndShow(14, QString(), g_low); }
void Memo() { LoadAndShow(15, u"커피"_s, -1); }
// Each call flips the state, so ticking and clearing alternate: ten calls are five of each.
void TickAll()
{
    static bool on = false;
    on = !on;
    g_dlg->OnTickAll(on);
    QApplication::processEvents();
}

// Makes a whole page, shows it and deletes it again, all inside the measured time. The page loads
// the month of the overridden clock, so that clock must be set first.
void FirstShow()
{
    QWidget host;
    host.resize(1400, 900);
    host.show();
    auto* page = new CDlgTransList(&host);
    page->setGeometry(host.rect());
    page->show();
    QApplication::processEvents();
    // Deleting the page takes it out of its host, which therefore does not delete it a second
    // time.
    delete page;
}

QString Scalar(const char* sql)
{
    QString v;
    QueryScalarText(QString::fromUtf8(sql), v, false);
    return v;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + u"/sorami-bench-XXXXXX"_s);
    // Comes before the application object, so that no settings are read from the user's own
    // folders.
    UsePrivateHome(home);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QString shared = BenchLedgerPath();
    const QString path = home.filePath(u"ledger.db"_s);
    // Works on a copy in the private home, which leaves the shared ledger unchanged for other
    // benchmarks. The copy fails when there is no source file.
    if (!QFile::copy(shared, path)) {
        std::fprintf(stderr, "no ledger to measure\n");
        return 1;
    }
    GetDB()->Connection().open(path);
    GetDB()->SetPath(path);
    if (sqlite3_open_v2(path.toUtf8().constData(), &g_raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 1;
    // Fixes today at 12 March 2025, so that a page made from here on opens on a month of the
    // measured year.
    SetNowOverride(QDateTime(QDate(2025, 3, 12), QTime(10, 0)));
    bAppendSum.Set(1);
    // The account and the category with the most type 1 transactions in 2025, so the filtered
    // lists are long ones.
    g_account = Scalar("select t_from from t_transfer where t_type=1 and t_date like '2025%' group by t_from "
                       "order by count(*) desc limit 1")
                    .toInt();
    g_low = Scalar("select t_low from t_transfer where t_type=1 and t_low>=0 and t_date like '2025%' group by t_low "
                   "order by count(*) desc limit 1")
                .toInt();
    {
        // Prepares the texts and keys for (b) with the same function that TextsYear measures. The
        // rows themselves are freed at the end of the block.
        std::vector<TransListRow> rows;
        TransferDao::LoadTransferList(2025, 1, 1, 2025, 12, 31, 0, QString(), -1, rows);
        for (const TransListRow& r : rows) {
            g_texts.push_back(sorami::translist::TransListCells(r).toList());
            g_keys.push_back(r.key);
        }
        std::fprintf(stderr, "year 2025: %zu rows\n", rows.size());
    }

    const double first = Best<FirstShow>(5);
    // Declared before the panel, so the panel is destroyed first and its parent never tries to
    // delete an object on the stack.
    QWidget view;
    view.resize(1400, 900);
    view.show();
    CDlgTransList dlg(&view);
    dlg.setGeometry(view.rect());
    dlg.show();
    g_dlg = &dlg;
    QApplication::processEvents();

    // The benchmarks share one panel and run in this order, so each starts from the list the one
    // before it left.
    benchmark::RegisterBenchmark("a_list_sql_sqlite3", &BM<RawYear>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("b_bare_list_fill", &BM<BareFill>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("c_panel_reload_year", &BM<PanelYear>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("d_expenses_only", &BM<Expenses>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("d_one_account", &BM<OneAccount>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("d_one_category", &BM<OneCategory>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("d_memo", &BM<Memo>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("e_tick_all", &BM<TickAll>)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();

    const double a = Best<RawYear>(10), b = Best<BareFill>(10);
    // With a = 10 ms and b = 20 ms the limit is 45 ms; with 30 and 50 it would be 120, and the cap
    // of 100 ms applies.
    const double limit = std::min(1.5 * (a + b), 100.0);
    std::printf("\nbest of 10, year 2025 (%zu rows)\n", g_texts.size());
    std::printf("(a) sqlite3 %.2f ms\n(b) bare fill %.2f ms\nlimit for (c) and (d): %.2f ms\n", a, b, limit);
    // For information only; these two figures have no target.
    std::printf("parts of (c): data access %.2f ms, row texts %.2f ms\n", Best<DaoYear>(10), Best<TextsYear>(10));
    // The benchmarks above left a filtered list, so the year is loaded again before the timing
    // starts.
    PanelYear();
    // The entries are evaluated in the order written, so all the measuring is done before the
    // first result is printed.
    const struct {
        const char* name;
        double ms;
    } results[] = {{"(c) panel reload year", Best<PanelYear>(10)}, {"(d) expenses only", Best<Expenses>(10)},
                   {"(d) one account", Best<OneAccount>(10)},      {"(d) one category", Best<OneCategory>(10)},
                   {"(d) memo 커피", Best<Memo>(10)}};
    for (const auto& r : results)
        std::printf("%s %.2f ms  %s\n", r.name, r.ms, r.ms <= limit ? "met" : "MISSED");
    // The memo filter ran last. Without this reload only its matches would be ticked, not the
    // whole year.
    PanelYear();
    const double tick = Best<TickAll>(10);
    std::printf("(e) tick all %.2f ms  %s (< 100 ms)\n", tick, tick < 100 ? "met" : "MISSED");
    std::printf("first show (page made, a 2025 month loaded) %.2f ms  %s (< 150 ms)\n", first,
                first < 150 ? "met" : "MISSED");
    // The panel is destroyed when main returns, so the pointer is cleared first.
    g_dlg = nullptr;
    sqlite3_close(g_raw);
    return 0;
}
