/*
 * Holds one replaceable hook per action and calls it if set, otherwise a built-in fallback;
 * setting an empty hook brings the fallback back.
 */
#include "screens/translist/TransListSeams.h"

#include "screens/ShellContext.h"
#include "screens/categories/DlgItemModal.h"

namespace sorami::screens {

namespace {

// A function's static is built on first use, so a hook can be set whatever the order of static
// initialisation.
BalanceTrackerHook& TrackerHook()
{
    static BalanceTrackerHook hook;
    return hook;
}

CategoryPickHook& PickHook()
{
    static CategoryPickHook hook;
    return hook;
}

} // namespace

void SetBalanceTrackerHook(BalanceTrackerHook hook) { TrackerHook() = std::move(hook); }

void RunBalanceTracker(QWidget* owner, int account)
{
    if (TrackerHook())
        TrackerHook()(owner, account);
    else
        Shell().NotAvailableYet(QStringLiteral("잔고 추적"));
}

void SetCategoryPickHook(CategoryPickHook hook) { PickHook() = std::move(hook); }

bool PickCategory(QWidget* owner, int kind, PickedCategory& picked)
{
    if (PickHook())
        return PickHook()(owner, kind, picked);
    // picked is written only after IDOK; a cancelled dialog leaves the caller's values as they
    // were.
    CDlgItemModal dlg(kind, owner);
    if (dlg.DoModal() != CDialog::IDOK)
        return false;
    picked.lowKey = dlg.lowKey;
    picked.highName = dlg.highName;
    picked.lowName = dlg.lowName;
    return true;
}

} // namespace sorami::screens
