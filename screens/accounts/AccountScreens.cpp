// The accounts feature's door: the account kinds (command 32777), the
// accounts-and-assets panel (command 32781) and the status bar's texts.

#include "screens/CommandIds.h"
#include "screens/Panel.h"
#include "screens/ScreenRegistry.h"
#include "screens/accounts/DlgAccount.h"
#include "screens/accounts/DlgAccountKind.h"

#include "DB/AccountDao.h"
#include "DB/ReportDao.h"
#include "core/Settings.h"
#include "core/Utility.h"

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

namespace {

// The status bar: the period summary, and the account lines once one of
// its two boxes shows an account (options iJango1 and iJango2).
ScreenRegistry::StatusLines StatusBarLines()
{
    ScreenRegistry::StatusLines status;
    status.summary = ReportDao::GetPeriodSummary();
    status.account1 = iJango1.Get();
    status.account2 = iJango2.Get();
    if (status.account1 < 0 && status.account2 < 0)
        return status;
    QList<AccountChoice> choices;
    AccountDao::LoadAccountChoices(false, choices);
    for (const AccountChoice& c : choices)
        status.accounts.append({c.key, u"%1 > %2 (%3)"_s.arg(c.kindName, c.name, FormatMoney(c.balance))});
    return status;
}

} // namespace

void RegisterAccountScreens(ScreenRegistry& registry)
{
    registry.statusLines = &StatusBarLines;
    registry.AddCommand({.id = cmd::PanelAccountKinds, .text = u"계좌코드"_s, .counterKey = u"mnu.accountkind"_s,
                         .icon = u"folder"_s, .panel = PanelId::AccountKinds, .toolbar = 30});
    registry.AddCommand({.id = cmd::PanelAccounts, .text = u"계좌현황"_s, .counterKey = u"mnu.account"_s,
                         .icon = u"x-office-address-book"_s, .panel = PanelId::Accounts, .toolbar = 40});
    registry.AddPanel(PanelId::AccountKinds, [] { return std::make_unique<CDlgPanel<CDlgAccountKind>>(); });
    registry.AddPanel(PanelId::Accounts, [] { return std::make_unique<CDlgPanel<CDlgAccount>>(); });
}

} // namespace sorami::screens
