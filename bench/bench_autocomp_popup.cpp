// The suggestion popup on a 100,000-transaction ledger with the index
// loaded: from a key release in an auto-completion edit to the popup shown
// with its list, beside FindItemAutoComp alone on the same text. Each
// iteration times both; the counters give the popup's and the search's
// milliseconds and their ratio (target: at most 1.5, and under 20 ms).
//
// The ledger comes from sorami-genledger (next to this program), made once
// and kept under the temp folder; SORAMI_BENCH_LEDGER names another file.

#include "bench/BenchLedger.h"
#include "DB/SMDao.h"
#include "DB/autocomp/ItemAutoComp.h"
#include "core/AppServices.h"
#include "screens/common/AutoCompPopup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QProcess>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;
using namespace sorami::screens;

namespace {

QString g_text;

bool OpenLedgerAndIndex()
{
    const QString path = BenchLedgerPath();
    try {
        GetDB()->Connection().open(path);
        GetDB()->SetPath(path);
        g_CurrentUserId = QFileInfo(path).completeBaseName();
        // "Today" is the ledger's last day, so the last year's memos load.
        SqlQuery last = ExecQuery(u"select max(t_date) from t_transfer"_s);
        sorami::SetNowOverride(QDateTime(QDate::fromString(last.getStringField(0), Qt::ISODate), QTime(12, 0)));
        ReloadItemAutoComp();
        // The typed text: the first two letters of the most common expense memo.
        SqlQuery q = ExecQuery(u"select t_memo from t_transfer where t_type=1 and length(t_memo)>1 "
                               "group by t_memo order by count(*) desc limit 1"_s);
        g_text = q.eof() ? u"마트"_s : q.getStringField(0).left(2);
        return true;
    } catch (const SqlException& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.errorMessage()));
        return false;
    }
}

void BM_KeyReleaseToPopup(benchmark::State& state)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new CEdit_Auto(&window);
    layout->addWidget(edit);
    window.show();
    edit->setFocus();
    {
        const QSignalBlocker quiet(edit);
        edit->setText(g_text);
    }
    QCoreApplication::processEvents();
    double popupTotal = 0, findTotal = 0;
    int lines = 0;
    for (auto _ : state) {
        if (CNacWnd* p = CNacWnd::Existing())
            p->HidePopup();
        QCoreApplication::processEvents();

        const auto t0 = std::chrono::steady_clock::now();
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, u"a"_s);
        QCoreApplication::sendEvent(edit, &release);
        QCoreApplication::processEvents(); // the popup is shown and painted
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(FindItemAutoComp(g_text, 1));
        const auto t2 = std::chrono::steady_clock::now();

        const double popup = std::chrono::duration<double>(t1 - t0).count();
        popupTotal += popup;
        findTotal += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(popup);
        if (CNacWnd* p = CNacWnd::Existing())
            lines = p->List()->count();
    }
    const double n = double(state.iterations());
    state.counters["popup_ms"] = popupTotal / n * 1000;
    state.counters["find_ms"] = findTotal / n * 1000;
    state.counters["ratio"] = findTotal > 0 ? popupTotal / findTotal : 0;
    state.counters["lines"] = lines;
    state.SetLabel(g_text.toStdString());
}
BENCHMARK(BM_KeyReleaseToPopup)->UseManualTime()->Unit(benchmark::kMillisecond);

// While the popup shows, each key changes the text (one letter more, then
// one less), so every key searches again and refills the shown list.
void BM_TypingWhileShown(benchmark::State& state)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new CEdit_Auto(&window);
    layout->addWidget(edit);
    window.show();
    edit->setFocus();
    const QString texts[2] = {g_text.left(1), g_text};
    {
        const QSignalBlocker quiet(edit);
        edit->setText(texts[1]);
    }
    QKeyEvent first(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, u"a"_s);
    QCoreApplication::sendEvent(edit, &first);
    QCoreApplication::processEvents();
    double popupTotal = 0, findTotal = 0;
    int i = 0;
    for (auto _ : state) {
        const QString& text = texts[i++ % 2];
        {
            const QSignalBlocker quiet(edit);
            edit->setText(text);
        }
        const auto t0 = std::chrono::steady_clock::now();
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, u"a"_s);
        QCoreApplication::sendEvent(edit, &release);
        QCoreApplication::processEvents(); // the new list is painted
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(FindItemAutoComp(text, 1));
        const auto t2 = std::chrono::steady_clock::now();
        const double popup = std::chrono::duration<double>(t1 - t0).count();
        popupTotal += popup;
        findTotal += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(popup);
    }
    const double n = double(state.iterations());
    state.counters["popup_ms"] = popupTotal / n * 1000;
    state.counters["find_ms"] = findTotal / n * 1000;
    state.counters["ratio"] = findTotal > 0 ? popupTotal / findTotal : 0;
    if (CNacWnd* p = CNacWnd::Existing())
        p->HidePopup();
}
BENCHMARK(BM_TypingWhileShown)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!OpenLedgerAndIndex())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ClearItemAutoComp();
    GetDB()->Close();
    return 0;
}
