// The commands of screens that this build does not have yet. Each row
// keeps the menu or toolbar text, the usage counter and the panel index;
// with no handler the shell says "not available yet", and a panel with no
// factory shows an empty page with its title. A row here is skipped when a
// feature registered its id already, so a new screen only registers its
// own rows (and may then delete the line here).

#include "screens/CommandIds.h"
#include "screens/ScreenRegistry.h"
#include "screens/ShellContext.h"

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

namespace {

CommandHandler NotAvailable(const QString& name)
{
    return [name](ShellContext& shell) { shell.NotAvailableYet(name); };
}

} // namespace

void RegisterPendingScreens(ScreenRegistry& registry)
{
    const CommandRow rows[] = {
        // The entry dialog: it opens again after each save for as long as
        // the user goes on writing; then the current panel reloads.
        {.id = cmd::WriteExpense, .text = u"     ↙ 지출 쓰기 ↙ "_s, .handler = NotAvailable(u"지출 쓰기"_s)},
        {.id = cmd::WriteIncome, .text = u"  ↑ 수입 쓰기 ↑ "_s, .handler = NotAvailable(u"수입 쓰기"_s)},
        {.id = cmd::WriteTransfer, .text = u"  〓 이체 쓰기  "_s, .handler = NotAvailable(u"이체 쓰기"_s)},
    };
    for (const CommandRow& row : rows) {
        if (!registry.FindCommand(row.id))
            registry.AddCommand(row);
    }
}

} // namespace sorami::screens
