/*
 * Forwards the controls' requests to functions and option objects in namespace sorami. The
 * wrappers keep no state and check nothing themselves, so odd input, defaults and failures behave
 * as the called function decides. A control that needs another program service gets another such
 * wrapper and need not include the core headers.
 */
#include "controls/Glue.h"

#include "core/Registry.h"
#include "core/Settings.h"
#include "core/Utility.h"

namespace sorami::ui {

QString Money(double amount, bool keepAllDecimals) { return sorami::FormatMoney(amount, keepAllDecimals); }
double ParseMoney(const QString& text) { return sorami::ParseDouble(text); }
int ParseIntText(const QString& text) { return sorami::ParseInt(text); }

QString IniString(const QString& section, const QString& key, const QString& def)
{
    return sorami::GetIniString(section, key, def);
}
void WriteIniText(const QString& section, const QString& key, const QString& value)
{
    sorami::WriteIniString(section, key, value);
}
int IniInt(const QString& section, const QString& key, int def) { return sorami::GetIniInt(section, key, def); }
void WriteIniNumber(const QString& section, const QString& key, int value) { sorami::WriteIniInt(section, key, value); }

int ProfileInt(const QString& section, const QString& key, int def) { return sorami::GetProfileInt(section, key, def); }
void WriteProfileInt(const QString& section, const QString& key, int value)
{
    sorami::WriteProfileInt(section, key, value);
}

bool TransMoneyFocus() { return sorami::bTransMoneyFocus.IsOn(); }
// Whatever number the option holds other than 0 counts as on, so 2 answers true just as 1 does.
bool UseItemAutocomp() { return sorami::bUseItemAutocomp.Get() != 0; }

int AppBox(const QString& text, unsigned type) { return sorami::AppMessageBox(text, type); }

} // namespace sorami::ui
