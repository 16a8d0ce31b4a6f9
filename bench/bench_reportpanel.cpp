// The report panel on a 100,000-transaction ledger: every kind refreshed
// over one year and over ten years (the fill, the copy into the list and the
// rows reaching the view's model; the paint that follows is not counted),
// beside the ReportDao fill alone of the same
// report (as bench_reports measures it). The counter "ratio" is the panel's
// time over the fill's. The year reports cover one year by design; their
// "ten years" run refreshes every year of the ledger in turn.
// Targets: ratio <= 1.3; one year < 100 ms a kind; ten years < 500 ms for
// the two transaction-by-transaction statements (positions 6 and 8), < 150
// ms for the others.
//
// Then the chart window: a 30-slice pie and a twelve-month chart of 40
// series, from construction until it has painted (target < 300 ms).
//
// The ledger comes from sorami-genledger (see bench/BenchLedger.h).

#include "bench/BenchLedger.h"
#include "screens/reports/ChartData.h"
#include "screens/reports/DlgChart.h"
#include "screens/reports/DlgReport.h"

#include "DB/ReportDao.h"
#include "DB/SMDao.h"
#include "controls/DbListCtrl.h"
#include "core/AppServices.h"
#include "core/DataFolder.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>

using namespace Qt::Literals::StringLiterals;

using namespace sorami;
using namespace sorami::screens;
using sorami::reports::CChartData;

namespace {

QDate g_first, g_last;
CDlgReport* g_panel = nullptr;

bool OpenLedger()
{
    const QString path = BenchLedgerPath();
    try {
        GetDB()->Connection().open(path);
        GetDB()->SetPath(path);
        g_CurrentUserId = QFileInfo(path).completeBaseName();
        SqlQuery q = ExecQuery(u"select min(t_date), max(t_date) from t_transfer"_s);
        g_first = QDate::fromString(q.getStringField(0), Qt::ISODate);
        g_last = QDate::fromString(q.getStringField(1), Qt::ISODate);
        return g_first.isValid() && g_last.isValid();
    } catch (const SqlException& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.errorMessage()));
        return false;
    }
}

struct Span {
    QDate start, end;
    QList<int> years;
};

Span SpanOf(bool tenYears)
{
    const int year = g_last.year() - 1;
    if (!tenYears)
        return {QDate(year, 1, 1), QDate(year, 12, 31), {year}};
    Span s{g_first, g_last, {}};
    for (int y = g_first.year(); y <= g_last.year(); ++y)
        s.years.append(y);
    return s;
}

QString Text(const QDate& d) { return d.toString(u"yyyy-MM-dd"); }

// The fill alone, as the panel would call it for its kind code.
void Fill(int code, const Span& s, int year, ReportGrid& g)
{
    const int y1 = s.start.year(), m1 = s.start.month(), d1 = s.start.day();
    const int y2 = s.end.year(), m2 = s.end.month(), d2 = s.end.day();
    switch (code) {
    case 0: ReportDao::FillItemTotals(y1, m1, d1, y2, m2, d2, 1, false, &g); break;
    case 1: ReportDao::FillItemTotals(y1, m1, d1, y2, m2, d2, 1, true, &g); break;
    case 2: ReportDao::FillYearItemReport(year, 1, true, &g); break;
    case 3: ReportDao::FillYearItemReport(year, 1, false, &g); break;
    case 4: ReportDao::FillPropertyReport(year, &g); break;
    case 5: ReportDao::FillBalanceSheet(&g); break;
    case 6: ReportDao::FillIncomeExpenseDetail(y1, m1, d1, y2, m2, d2, &g); break;
    case 7: ReportDao::FillPropertyDetail(y1, m1, d1, y2, m2, d2, &g); break;
    case 8: ReportDao::FillItemSums(y1, m1, d1, y2, m2, d2, &g); break;
    case 9: ReportDao::FillPropertyItemSums(y1, m1, d1, y2, m2, d2, &g); break;
    }
}

// The panel on a position and period, without refreshing (signals held).
void Prepare(int position, const Span& s)
{
    auto* kinds = g_panel->Item<QListWidget>(ReportId::Kinds);
    {
        const QSignalBlocker block(kinds);
        kinds->setCurrentRow(position);
    }
    g_panel->Item<QLineEdit>(ReportId::StartDate)->setText(Text(s.start));
    g_panel->Item<QLineEdit>(ReportId::EndDate)->setText(Text(s.end));
}

// Selects the year in the year list; false when the list does not offer it.
bool SelectYear(int year)
{
    auto* years = g_panel->Item<QListWidget>(ReportId::Years);
    const QSignalBlocker block(years);
    for (int i = 0; i < years->count(); ++i)
        if (years->item(i)->text().startsWith(QString::number(year))) {
            years->setCurrentRow(i);
            return true;
        }
    return false;
}

void BM_Panel(benchmark::State& state)
{
    const int position = int(state.range(0));
    const Span s = SpanOf(state.range(1) != 0);
    Prepare(position, s);
    const int code = g_panel->KindCode();
    const bool yearly = position >= 2 && position <= 4;
    // The year reports: every year of the span that the year list offers.
    QList<int> years{0};
    if (yearly) {
        years.clear();
        for (int y : s.years)
            if (SelectYear(y))
                years.append(y);
    }
    using Clock = std::chrono::steady_clock;
    double panelSeconds = 0, fillSeconds = 0;
    int rows = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int y : years) {
            if (yearly)
                SelectYear(y);
            g_panel->Refresh();
            rows = g_panel->List()->model()->rowCount(); // the rows are in the view
        }
        const auto t1 = Clock::now();
        QApplication::processEvents(); // the paint that follows is not counted
        const auto t1b = Clock::now();
        for (int y : years) {
            ReportGrid g;
            Fill(code, s, y, g);
            benchmark::DoNotOptimize(g.RowCount());
        }
        const auto t2 = Clock::now();
        const double p = std::chrono::duration<double>(t1 - t0).count();
        panelSeconds += p;
        fillSeconds += std::chrono::duration<double>(t2 - t1b).count();
        state.SetIterationTime(p);
    }
    state.counters["fill_ms"] = benchmark::Counter(fillSeconds * 1000 / double(state.iterations()));
    state.counters["ratio"] = fillSeconds > 0 ? panelSeconds / fillSeconds : 0;
    state.counters["rows"] = rows;
}

void Kinds(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"position", "tenyears"});
    for (int position = 0; position < 10; ++position)
        for (int all = 0; all <= 1; ++all)
            b->Args({position, all});
}

BENCHMARK(BM_Panel)->Apply(Kinds)->UseManualTime()->Unit(benchmark::kMillisecond);

// The chart window from construction until it has painted.
void BM_Chart(benchmark::State& state)
{
    const bool months = state.range(0) != 0;
    CChartData data;
    data.title = months ? u"40개 항목의 월별 합계"_s : u"30개 항목의 합계"_s;
    if (months) {
        for (int m = 1; m <= 12; ++m)
            data.AddLabel(u"%1월"_s.arg(m));
        for (int i = 0; i < 40; ++i) {
            QList<double>* v = data.AddSeries(u"항목%1"_s.arg(i + 1));
            for (int m = 0; m < 12; ++m)
                v->append((i + 1) * 3.5 + m);
        }
        data.valueCaption = u"만원"_s;
    } else {
        data.monthly = false;
        data.pie = true;
        QList<double>* v = data.AddSeries(u"금액"_s);
        for (int i = 0; i < 30; ++i) {
            data.AddLabel(u"항목%1"_s.arg(i + 1));
            v->append(10000.0 * (i + 1));
        }
    }
    for (auto _ : state) {
        CDlgChart dlg(&data);
        dlg.resize(1000, 700);
        dlg.show();
        QApplication::processEvents();
        dlg.repaint();
        dlg.hide();
    }
}
BENCHMARK(BM_Chart)->ArgName("twelvemonths")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Settings (and the chart's window place) go to a folder of our own.
    QTemporaryDir data;
    SetDataFolder(data.path());
    if (!OpenLedger())
        return 1;
    // "Today" is the ledger's last day, so that the year list holds its years.
    SetNowOverride(QDateTime(g_last, QTime(12, 0)));
    CDlgReport panel;
    panel.resize(1400, 900);
    panel.show();
    QApplication::processEvents();
    g_panel = &panel;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_panel = nullptr;
    GetDB()->Close();
    return 0;
}
