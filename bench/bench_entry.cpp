// The transaction entry dialog on a copy of the 100,000-transaction ledger
// (bench/BenchLedger.h):
//  (a) the expense dialog from construction to shown (accounts, properties,
//      frequent entries, category preselection);
//  (b) one write-again cycle: fill memo and amount, save with
//      "저장후 다시 입력", and the next dialog shown with the carried date
//      and category;
//  (c) the save alone through the dialog, beside
//  (d) the same InsertTransfer and IncrementUse calls made directly.
// Targets: (a) < 60 ms; (b) < 100 ms; (c) / (d) <= 1.3. Printed at the end.

#include "bench/BenchUtil.h"
#include "screens/entry/DlgTransfer.h"

#include "BenchLedger.h"

#include "DB/AccountDao.h"
#include "DB/InputDao.h"
#include "DB/ItemDao.h"
#include "DB/SMDao.h"
#include "core/AppServices.h"
#include "core/DataFolder.h"
#include "core/Settings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <memory>

using namespace Qt::Literals::StringLiterals;

using namespace sorami;
using namespace sorami::screens;

namespace {

// The account and category keys that main takes from the ledger before the first benchmark. -1
// means nothing suitable was found, and main then stops, so the functions below can use both
// without checking them.
int g_account = -1;
int g_item = -1;
// Counts up in Fill and SaveDirectly together, so two saves in one run never carry the same memo
// text.
int g_round = 0;

// The date and category are set before show(). processEvents then delivers the events that showing
// has queued, such as the first paint, so they are part of the time of whoever opens the dialog.
std::unique_ptr<CDlgTransfer> OpenDialog(int item)
{
    auto dlg = std::make_unique<CDlgTransfer>(1, -1);
    dlg->m_nYear = 2025;
    dlg->m_nMonth = 3;
    dlg->m_nDay = 12;
    dlg->m_nLowKey = item;
    dlg->show();
    QApplication::processEvents();
    return dlg;
}

// The controls are looked up by object name, which here is a control number. Renaming one in the
// dialog breaks this lookup at run time, not at compile time.
void Fill(CDlgTransfer& dlg)
{
    auto* from = dlg.findChild<QComboBox*>(u"1054"_s);
    from->setCurrentIndex(from->findData(g_account));
    // Qt emits activated only when a user picks an entry, not from setCurrentIndex, so it is
    // emitted by hand to run whatever the dialog has connected to it.
    Q_EMIT from->activated(from->currentIndex());
    dlg.findChild<QLineEdit*>(u"1048"_s)->setText(u"벤치 %1"_s.arg(++g_round));
    dlg.findChild<QLineEdit*>(u"1051"_s)->setText(u"12,300"_s);
}

// click() runs the directly connected slots before it returns, so callers can read result() on the
// next line.
void Save(CDlgTransfer& dlg) { dlg.findChild<QPushButton*>(u"1"_s)->click(); }

// The dialog is destroyed on return, so its teardown is counted in (a) as well.
void OpenShown()
{
    auto dlg = OpenDialog(g_item);
    benchmark::DoNotOptimize(dlg.get());
}

// Holds the dialog that one cycle leaves open for the next. main resets it after each series of
// cycles, since a widget must not outlive the QApplication.
std::unique_ptr<CDlgTransfer> g_current;

void WriteAgainCycle()
{
    // Only the first cycle after a reset has to open its own dialog; later ones start from the one
    // already shown, so they time fill, save and the next opening.
    if (!g_current)
        g_current = OpenDialog(g_item);
    Fill(*g_current);
    Save(*g_current);
    // A refused save would end early and look fast, so the run stops instead of counting it.
    if (g_current->result() != CDialog::IDOK || !g_current->m_bWriteAgain)
        std::abort();
    const int item = g_current->m_nLowKey;
    // The new dialog is built and shown while the old one still exists; the assignment then
    // destroys the old one, inside the measured cycle.
    g_current = OpenDialog(item);
}

// Milliseconds of the latest Save call alone. SaveThroughDialog passes the figure out this way
// because its own run time also includes opening and filling the dialog.
double g_saveOnly = 0;

void SaveThroughDialog()
{
    auto dlg = OpenDialog(g_item);
    Fill(*dlg);
    const auto t0 = std::chrono::steady_clock::now();
    Save(*dlg);
    g_saveOnly = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (dlg->result() != CDialog::IDOK)
        std::abort();
}

// Uses the same date, category, account, amount and memo pattern as the dialog path (12300 here,
// "12,300" typed in Fill), so that c/d compares equal work. Change both sides together.
void SaveDirectly()
{
    _tagTransfer t;
    t.year = 2025;
    t.month = 3;
    t.day = 12;
    t.item = g_item;
    t.memo = u"벤치 %1"_s.arg(++g_round);
    t.from = g_account;
    t.money = 12300;
    t.type = 1;
    t.property = 2;
    t.halbu = -1;
    if (!TransferDao::InsertTransfer(t) || !ItemDao::IncrementUse(g_item, t.from, t.property))
        std::abort();
}

// Takes the minimum of g_saveOnly, not of the whole call. The default of 30 runs agrees with the
// "best of 30" heading.
double BestSaveOnly(int runs = 30)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        SaveThroughDialog();
        best = std::min(best, g_saveOnly);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + u"/sorami-bench-XXXXXX"_s);
    UsePrivateHome(home);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    // Writes go to a copy; the shared ledger stays as made.
    const QString path = home.filePath(u"bench.db"_s);
    if (!QFile::copy(BenchLedgerPath(), path)) {
        std::fprintf(stderr, "no ledger to measure\n");
        return 1;
    }
    // QFile::copy carries the source's permissions over, so a read-only shared ledger would give a
    // copy that cannot be written.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    SetDataFolder(home.path());
    g_CurrentUserId = u"bench"_s;
    GetDB()->Connection().open(path);
    GetDB()->SetPath(path);
    // Fixes the clock to the day that OpenDialog and SaveDirectly use, so the run does not depend
    // on the real date.
    SetNowOverride(QDateTime(QDate(2025, 3, 12), QTime(10, 0)));
    bAllowZero.Set(1);

    QList<AccountChoice> accounts;
    AccountDao::LoadAccountChoices(false, accounts);
    for (const AccountChoice& a : accounts)
        if (a.typeCode != 2) {
            g_account = a.key;
            break;
        }
    // Finds the first top category that has a subcategory and takes its first one. lows is emptied
    // on each turn so that isEmpty() speaks for the current category only.
    QList<ItemDao::ItemEntry> highs, lows;
    ItemDao::LoadItemList(0, -1, highs);
    for (const auto& h : highs) {
        lows.clear();
        if (ItemDao::LoadItemList(0, h.key, lows) && !lows.isEmpty()) {
            g_item = lows.first().key;
            break;
        }
    }
    if (g_account < 0 || g_item < 0) {
        std::fprintf(stderr, "the ledger has no account or expense category\n");
        return 1;
    }
    // A few frequent entries, as a user keeps them.
    for (int i = 0; i < 8; ++i)
        InputDao::InsertInput(1, u"자주 %1\n\n%2\n-1\n-1\n%3\n-1"_s.arg(i).arg(g_item).arg(g_account));

    // (c) is not registered here: the library would time all of SaveThroughDialog, so only
    // BestSaveOnly below reports it.
    benchmark::RegisterBenchmark("a_open_to_shown", &BM<OpenShown>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("b_write_again_cycle", &BM<WriteAgainCycle>)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("d_direct_insert_and_use", &BM<SaveDirectly>)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    g_current.reset();

    const double a = Best<OpenShown>(), b = Best<WriteAgainCycle>();
    g_current.reset();
    const double c = BestSaveOnly(), d = Best<SaveDirectly>();
    std::printf("\nbest of 30 (%s)\n", qPrintable(BenchLedgerPath()));
    std::printf("(a) open to shown   %.3f ms  %s (< 60 ms)\n", a, a < 60 ? "met" : "MISSED");
    std::printf("(b) write-again     %.3f ms  %s (< 100 ms)\n", b, b < 100 ? "met" : "MISSED");
    std::printf("(c) dialog save     %.3f ms\n(d) direct calls    %.3f ms  ratio c/d %.2f  %s (<= 1.3)\n", c, d,
                c / d, c / d <= 1.3 ? "met" : "MISSED");
    GetDB()->Close();
    return 0;
}
