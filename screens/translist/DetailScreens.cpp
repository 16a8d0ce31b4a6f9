// The category transactions view and the balance tracker open from other
// screens: the view through its seam (the report panel runs it), the
// tracker through RunTracker (screens/translist/DlgTracker.h) and the
// transaction list's tracker hook.

#include "screens/EntryHooks.h"
#include "screens/ScreenRegistry.h"
#include "screens/translist/DlgTracker.h"
#include "screens/translist/DlgTransDetail.h"
#include "screens/translist/TransListSeams.h"

namespace sorami::screens {

void RegisterTransDetailScreens(ScreenRegistry&)
{
    SetTransDetailHook([](QWidget* owner, const TransDetailRequest& r) {
        CDlgTransDetail dlg(r.startYear, r.startMonth, r.startDay, r.endYear, r.endMonth, r.endDay, r.high, r.key,
                            owner);
        dlg.DoModal();
        return dlg.Changed();
    });
    SetBalanceTrackerHook([](QWidget* owner, int account) { RunTracker(owner, account); });
}

} // namespace sorami::screens
