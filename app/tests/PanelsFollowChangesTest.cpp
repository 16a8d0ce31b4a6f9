// The budget and report panels in the real shell follow what a dialog above
// them writes themselves: the shell does not reload them (no model reset),
// and only the rows whose figures changed are rewritten.

#include "ShellFixture.h"

#include "DB/AccountDao.h"
#include "DB/ItemDao.h"
#include "DB/LedgerCodes.h"
#include "DB/TransferDao.h"
#include "controls/DbListCtrl.h"
#include "screens/budget/DlgBuget.h"
#include "screens/reports/DlgReport.h"
#include "testsupport/ModalWatch.h"
#include "testsupport/ModelCounts.h"

#include <QAbstractItemModelTester>
#include <QDate>
#include <QDialog>

using namespace sorami;
using namespace sorami::screens;
using namespace sorami::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Writes while a dialog is open above the panel, as an entry dialog does.
void WriteUnderADialog(QWidget* owner, const std::function<void()>& write)
{
    OnNextModal([&](QWidget* dlg) {
        write();
        static_cast<QDialog*>(dlg)->reject();
    });
    QDialog dialog(owner);
    dialog.exec();
    QCoreApplication::processEvents();
}

} // namespace

TEST_F(ShellTest, TheBudgetAndReportPanelsFollowAWriteUnderADialogInPlace)
{
    app::CMainFrame* f = StartQuiet();
    ASSERT_NE(f, nullptr);
    const int account = FirstAccount();
    ASSERT_GE(account, 0);
    // Two low expense categories of the ledger under two high ones, each
    // with an expense today: the report shows them and their sum.
    QList<int> lows;
    QList<ItemDao::ItemEntry> highs;
    ASSERT_TRUE(ItemDao::LoadItemList(Code(ItemKind::Expense), -1, highs));
    for (const ItemDao::ItemEntry& high : highs) {
        QList<ItemDao::ItemEntry> children;
        ItemDao::LoadChildList(high.key, children);
        if (!children.isEmpty() && lows.size() < 2)
            lows << children.first().key;
    }
    ASSERT_EQ(lows.size(), 2);
    const int low = lows[0];
    for (int each : lows) {
        _tagTransfer first = TodaysExpense(account, 1000, each);
        ASSERT_TRUE(TransferDao::InsertTransfer(first));
    }

    for (const int command : {int(screens::cmd::PanelBudget), int(screens::cmd::PanelReport)}) {
        SCOPED_TRACE(command);
        f->action(command)->trigger();
        QCoreApplication::processEvents();
        ASSERT_TRUE(f->view()->currentPanel()->FollowsDataChanges());
        QWidget* page = f->view()->currentPanel()->GetWnd();
        CListCtrl* list = command == int(screens::cmd::PanelBudget)
                              ? static_cast<CListCtrl*>(static_cast<screens::CDlgBuget*>(page)->List())
                              : static_cast<CDlgReport*>(page)->List();
        ASSERT_GT(list->GetItemCount(), 0);
        QAbstractItemModelTester tester(list->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        ModelCounts counts(list->model());
        const int rows = list->GetItemCount();
        WriteUnderADialog(f, [&] {
            _tagTransfer t = TodaysExpense(account, 500, low);
            EXPECT_TRUE(TransferDao::InsertTransfer(t));
        });
        EXPECT_EQ(counts.resets, 0);
        EXPECT_EQ(counts.inserted + counts.removed, 0);
        EXPECT_EQ(list->GetItemCount(), rows);
        // The category's row and the sums it is part of, not the whole list.
        EXPECT_GE(counts.changedRows.size(), 2);
        EXPECT_LT(counts.changedRows.size(), rows);
    }
}
