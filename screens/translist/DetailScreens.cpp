// The category transactions view and the balance tracker open from other
// screens (the report panel, the accounts panel, the transaction list)
// through the registry's service table.

#include "screens/Services.h"
#include "screens/ScreenRegistry.h"
#include "screens/translist/DlgTracker.h"
#include "screens/translist/DlgTransDetail.h"

#include <memory>

namespace sorami::screens {

void RegisterTransDetailScreens(ScreenRegistry& registry)
{
    registry.Services().transList.categoryView = [](QWidget* owner, const TransDetailRequest& r) {
        const auto dlg = r.uncategorised
            ? std::make_unique<CDlgTransDetail>(r.startYear, r.startMonth, r.startDay, r.endYear, r.endMonth,
                                                r.endDay, CDlgTransDetail::Uncategorised{r.type}, owner)
            : std::make_unique<CDlgTransDetail>(r.startYear, r.startMonth, r.startDay, r.endYear, r.endMonth,
                                                r.endDay, r.high, r.key, owner);
        dlg->DoModal();
        return dlg->Changed();
    };
    registry.Services().transList.balanceTracker = [](QWidget* owner, int account) { RunTracker(owner, account); };
}

} // namespace sorami::screens
