// The several-expenses review on a 100,000-transaction ledger with the
// category index loaded, over 10,000 phone entries:
//   - open: the dialog built and shown with every entry matched (target < 1 s);
//   - amount edit: one amount written, the total and the account choices
//     brought up to date (target < 50 ms);
//   - save: the 10,000 ticked rows saved, against the same records inserted
//     with TransferDao::InsertTransfer in one bare transaction (target: at
//     most 1.3 times that, and < 1 s). Each save runs on a fresh copy of the
//     ledger.
//
// The ledger comes from sorami-genledger (next to this program), made once
// and kept under the temp folder; SORAMI_BENCH_LEDGER names another file.

#include "bench/BenchLedger.h"
#include "DB/AccountDao.h"
#include "DB/ItemDao.h"
#include "DB/SMDao.h"
#include "DB/TransferDao.h"
#include "DB/autocomp/ItemAutoComp.h"
#include "core/AppServices.h"
#include "core/Utility.h"
#include "screens/entry/DlgOutgoings.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <random>

using namespace Qt::Literals::StringLiterals;

using sorami::screens::CDlgOutgoings;
using sorami::screens::CEditList;

namespace {

QString g_ledger;
std::unique_ptr<QTemporaryDir> g_dir;
QString g_work; // the copy the benchmarks open
std::vector<_tagMobileEntry> g_entries;
double g_saveMs = 0, g_bareMs = 0;

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

bool OpenCopy()
{
    GetDB()->Close();
    QFile::remove(g_work);
    if (!QFile::copy(g_ledger, g_work))
        return false;
    GetDB()->Connection().open(g_work);
    GetDB()->SetPath(g_work);
    return true;
}

// 10,000 phone entries as a household records them: memos and category
// texts taken from the ledger's own expenses, account names of its accounts.
bool MakeEntries()
{
    try {
        SqlQuery last = ExecQuery(u"select max(t_date) from t_transfer"_s);
        sorami::SetNowOverride(QDateTime(QDate::fromString(last.getStringField(0), Qt::ISODate), QTime(12, 0)));
        QStringList memos, lows, accounts;
        for (SqlQuery q = ExecQuery(u"select t_memo from t_transfer where t_type=1 and length(t_memo)>0 "
                                    "group by t_memo order by count(*) desc limit 400"_s);
             !q.eof(); q.nextRow())
            memos << q.getStringField(0);
        for (SqlQuery q = ExecQuery(u"select it_name from t_item where it_isincome=0 and it_highkey<>-1"_s); !q.eof();
             q.nextRow())
            lows << q.getStringField(0);
        std::vector<_tagAccount> all;
        AccountDao::LoadAllAccounts(all);
        for (const _tagAccount& a : all)
            accounts << a.name;
        if (memos.isEmpty() || lows.isEmpty() || accounts.isEmpty())
            return false;
        std::mt19937 rng(11);
        const qint64 day0 = QDateTime(sorami::Today(), QTime(12, 0)).toSecsSinceEpoch();
        for (int i = 0; i < 10000; ++i) {
            _tagMobileEntry e;
            e.money = 100.0 * (1 + rng() % 500);
            e.memo = memos[int(rng() % memos.size())] + (rng() % 3 == 0 ? u" %1"_s.arg(i) : QString());
            e.item = rng() % 2 ? lows[int(rng() % lows.size())] : QString();
            e.account = accounts[int(rng() % accounts.size())];
            e.date = sorami::FormatDate(QDateTime::fromSecsSinceEpoch(day0 - qint64(rng() % 30) * 86400).date());
            e.index = i + 1;
            g_entries.push_back(e);
        }
        ReloadItemAutoComp();
        return true;
    } catch (const SqlException& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.errorMessage()));
        return false;
    }
}

void BM_ReviewOpen(benchmark::State& state)
{
    int rows = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        CDlgOutgoings dlg(&g_entries, nullptr);
        dlg.SetUser(1);
        dlg.show();
        QCoreApplication::processEvents(); // shown and painted
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        rows = dlg.Grid()->GetItemCount();
        dlg.hide();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_ReviewOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AmountEdit(benchmark::State& state)
{
    CDlgOutgoings dlg(&g_entries, nullptr);
    dlg.SetUser(1);
    dlg.show();
    QCoreApplication::processEvents();
    CEditList* grid = dlg.Grid();
    int i = 0;
    for (auto _ : state) {
        const QString amount = sorami::FormatMoney(1000 + (i++ % 7) * 10);
        const auto t0 = std::chrono::steady_clock::now();
        grid->OnEndLabelEdit(5000, CDlgOutgoings::COL_AMOUNT, &amount, -1);
        QCoreApplication::processEvents(); // the new total painted
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.SetLabel(dlg.Total()->text().toStdString());
}
BENCHMARK(BM_AmountEdit)->UseManualTime()->Unit(benchmark::kMillisecond);

// The records the dialog saves, read from its grid the way it reads them.
std::vector<_tagTransfer> RecordsOf(CEditList* grid)
{
    std::vector<_tagTransfer> out;
    for (int row = 0; row < grid->GetItemCount(); ++row) {
        _tagTransfer t;
        double day = 0, amount = 0;
        grid->GetItemValue(row, CDlgOutgoings::COL_DATE, day);
        const QDate date = QDate::fromJulianDay(qint64(day));
        t.year = date.year();
        t.month = date.month();
        t.day = date.day();
        t.item = sorami::ParseInt(grid->GetItemText(row, CDlgOutgoings::COL_LOWKEY));
        t.from = sorami::ParseInt(grid->GetItemText(row, CDlgOutgoings::COL_ACCOUNTKEY));
        t.type = 1;
        t.property = sorami::ParseInt(grid->GetItemText(row, CDlgOutgoings::COL_PROPERTYCODE));
        t.memo = grid->GetItemText(row, CDlgOutgoings::COL_MEMO).left(255);
        grid->GetItemValue(row, CDlgOutgoings::COL_AMOUNT, amount);
        t.money = amount;
        t.user = 1;
        out.push_back(t);
    }
    return out;
}

void BM_Save10000(benchmark::State& state)
{
    double saveTotal = 0, bareTotal = 0;
    for (auto _ : state) {
        // The dialog's save on a fresh copy.
        if (!OpenCopy()) {
            state.SkipWithError("copy failed");
            return;
        }
        std::vector<_tagTransfer> records;
        double save = 0;
        {
            CDlgOutgoings dlg(&g_entries, nullptr);
            dlg.SetUser(1);
            dlg.show();
            QCoreApplication::processEvents();
            records = RecordsOf(dlg.Grid());
            const auto t0 = std::chrono::steady_clock::now();
            dlg.SaveAll();
            save = Ms(std::chrono::steady_clock::now() - t0);
            if (dlg.result() != CDialog::IDOK)
                state.SkipWithError("save failed");
        }
        // The same records in one bare transaction on another fresh copy.
        if (!OpenCopy()) {
            state.SkipWithError("copy failed");
            return;
        }
        const auto t0 = std::chrono::steady_clock::now();
        {
            DbTransaction tx;
            for (_tagTransfer& t : records)
                if (!TransferDao::InsertTransfer(t))
                    state.SkipWithError("insert failed");
            tx.commit();
        }
        const double bare = Ms(std::chrono::steady_clock::now() - t0);
        saveTotal += save;
        bareTotal += bare;
        state.SetIterationTime(save / 1000);
    }
    const double n = double(state.iterations());
    g_saveMs = saveTotal / n;
    g_bareMs = bareTotal / n;
    state.counters["save_ms"] = g_saveMs;
    state.counters["bare_ms"] = g_bareMs;
    state.counters["ratio"] = g_bareMs > 0 ? g_saveMs / g_bareMs : 0;
}
BENCHMARK(BM_Save10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_ledger = BenchLedgerPath();
    g_dir = std::make_unique<QTemporaryDir>();
    g_work = g_dir->filePath(u"work.db"_s);
    g_CurrentUserId = QFileInfo(g_ledger).completeBaseName();
    if (!OpenCopy() || !MakeEntries())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_bareMs > 0)
        std::printf("save %.1f ms, bare inserts %.1f ms, ratio %.2f (target <= 1.30 and < 1000 ms)\n", g_saveMs,
                    g_bareMs, g_saveMs / g_bareMs);
    ClearItemAutoComp();
    GetDB()->Close();
    return 0;
}
