// Loading, sorting and scrolling 200,000 rows in the report list control.
// Targets: a load under 300 ms, a sort under 500 ms.

#include "controls/DbListCtrl.h"

#include <QApplication>
#include <QDate>
#include <array>
#include <QRandomGenerator>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kRows = 200000;

// A row's texts, and its date and amount as the data layer hands them
// (values: the list shows and sorts them as such).
struct Data {
    std::vector<std::array<QString, 8>> rows;
    std::vector<double> days;
    std::vector<double> amounts;
    Data()
    {
        QRandomGenerator rng(42);
        const QString items[] = {u"식비"_s, u"교통비"_s, u"주거비"_s,
                                 u"통신비"_s, u"의료비"_s};
        rows.resize(kRows);
        days.resize(kRows);
        amounts.resize(kRows);
        for (int i = 0; i < kRows; ++i) {
            auto& r = rows[size_t(i)];
            const QDate d = QDate(2010, 1, 1).addDays(int(rng.bounded(5000)));
            r[0] = u"지출"_s;
            days[size_t(i)] = double(d.toJulianDay());
            r[2] = items[rng.bounded(5)];
            r[3] = items[rng.bounded(5)] + u" 소분류"_s;
            amounts[size_t(i)] = double(rng.bounded(1, 5000000));
            r[5] = QString();
            r[6] = u"현금"_s;
            r[7] = u"메모 %1"_s.arg(i);
        }
    }
};

const Data& TestData()
{
    static Data d;
    return d;
}

void Load(CDbListCtrl& list)
{
    const Data& data = TestData();
    for (int i = 0; i < kRows; ++i) {
        const auto& r = data.rows[size_t(i)];
        const int row = list.InsertItem(i, r[0], i);
        list.SetItemValue(row, 1, data.days[size_t(i)]);
        list.SetItemValue(row, 4, data.amounts[size_t(i)]);
        for (int c = 2; c < 8; ++c)
            if (!r[size_t(c)].isEmpty())
                list.SetItemText(row, c, r[size_t(c)]);
    }
    QApplication::processEvents(); // the rows reach the view
}

void MakeColumns(CDbListCtrl& list)
{
    const char* titles[] = {"*", "날짜", "대분류", "소분류", "출금액", "입금액", "계정", "메모"};
    for (int i = 0; i < 8; ++i)
        list.InsertColumn(i, ListColumn{QString::fromUtf8(titles[i]), 90, i == 4 || i == 5 ? LVCFMT_RIGHT : LVCFMT_LEFT,
                                        i == 1 ? CellKind::Date : i == 4 || i == 5 ? CellKind::Money : CellKind::Text});
}

void BM_Load200k(benchmark::State& state)
{
    TestData();
    for (auto _ : state) {
        state.PauseTiming();
        auto* list = new CDbListCtrl;
        list->resize(1000, 700);
        list->show();
        MakeColumns(*list);
        QApplication::processEvents();
        state.ResumeTiming();
        Load(*list);
        state.PauseTiming();
        delete list;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Load200k)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Sort200k(benchmark::State& state)
{
    CDbListCtrl list;
    list.resize(1000, 700);
    list.show();
    MakeColumns(list);
    Load(list);
    list.SelectRow(100, false);
    const int column = int(state.range(0));
    for (auto _ : state) {
        list.OnColumnClick(column);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_Sort200k)->Arg(4)->Arg(1)->Arg(7)->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_Scroll200k(benchmark::State& state)
{
    CDbListCtrl list;
    list.resize(1000, 700);
    list.show();
    MakeColumns(list);
    Load(list);
    QScrollBar* bar = list.verticalScrollBar();
    QRandomGenerator rng(3);
    for (auto _ : state) {
        bar->setValue(int(rng.bounded(bar->maximum() + 1)));
        list.viewport()->repaint();
    }
}
BENCHMARK(BM_Scroll200k)->Unit(benchmark::kMillisecond)->Iterations(50);

// One page of the transaction list painted again: eleven columns with
// check boxes and grid lines, Korean texts, 1340 x 750 pixels (about forty
// rows). A page painted for the first time shapes its texts; on the way
// back the last pages shown are found laid out, the older ones shaped
// again.
void BM_RepaintPage(benchmark::State& state)
{
    CDbListCtrl list;
    const char* titles[] = {"*", "날짜", "대분류", "소분류", "출금액", "입금액", "참고", "출금계정", "입금계정", "메모", "누가"};
    for (int c = 0; c < 11; ++c)
        list.InsertColumn(c, QString::fromUtf8(titles[c]), c == 4 || c == 5 ? LVCFMT_RIGHT : LVCFMT_LEFT, 110);
    list.SetCheckBoxes(true);
    list.SetGridLines(true);
    const auto& data = TestData().rows;
    for (int i = 0; i < 2000; ++i) {
        const auto& r = data[size_t(i)];
        const int row = list.InsertItem(i, r[0], i);
        const int columns[] = {1, 2, 3, 4, 7, 9};
        const int from[] = {1, 2, 3, 4, 6, 7};
        for (int k = 0; k < 6; ++k)
            list.SetItemText(row, columns[k], r[size_t(from[k])]);
    }
    list.resize(1340, 752);
    list.show();
    QApplication::processEvents();
    QScrollBar* bar = list.verticalScrollBar();
    int page = 0;
    for (auto _ : state) {
        // Scrolled a page on by the first half of the runs, back by the
        // second: new texts, then texts painted before.
        page = state.iterations() < state.max_iterations / 2 ? page + 1 : std::max(0, page - 1);
        bar->setValue(page * 36);
        list.viewport()->repaint();
    }
}
BENCHMARK(BM_RepaintPage)->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
