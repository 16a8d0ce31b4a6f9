// The accounts feature's door: the account kinds (panel 2, command 32777)
// and the accounts-and-assets panel (panel 3, command 32781).

#include "screens/CommandIds.h"
#include "screens/Panel.h"
#include "screens/ScreenRegistry.h"
#include "screens/accounts/DlgAccount.h"
#include "screens/accounts/DlgAccountKind.h"

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

void RegisterAccountScreens(ScreenRegistry& registry)
{
    registry.AddCommand({.id = cmd::PanelAccountKinds, .text = u"계좌코드"_s, .counterKey = u"mnu.accountkind"_s,
                         .icon = u"folder"_s, .panel = 2});
    registry.AddCommand({.id = cmd::PanelAccounts, .text = u"계좌현황"_s, .counterKey = u"mnu.account"_s,
                         .icon = u"x-office-address-book"_s, .panel = 3});
    registry.AddPanel(2, [] { return std::make_unique<CDlgPanel<CDlgAccountKind>>(); });
    registry.AddPanel(3, [] { return std::make_unique<CDlgPanel<CDlgAccount>>(); });
}

} // namespace sorami::screens
