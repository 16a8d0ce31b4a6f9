#pragma once
// The few program services the controls use (money texts, Sorami.ini,
// the application profile, the options that steer the editors, message
// boxes), gathered in one place.

#include <QString>

namespace sorami::ui {

QString Money(double amount, bool keepAllDecimals = false);   // FormatMoney
double ParseMoney(const QString& text);                         // ParseDouble
int ParseIntText(const QString& text);                          // ParseInt

QString IniString(const QString& section, const QString& key, const QString& def = QString());
void WriteIniText(const QString& section, const QString& key, const QString& value);
int IniInt(const QString& section, const QString& key, int def);
void WriteIniNumber(const QString& section, const QString& key, int value);

// The application profile (dialog sizes and the like).
int ProfileInt(const QString& section, const QString& key, int def);
void WriteProfileInt(const QString& section, const QString& key, int value);

bool TransMoneyFocus();   // option bTransMoneyFocus
bool UseItemAutocomp();   // option bUseItemAutocomp

// A box with the product's caption "소라미2".
int AppBox(const QString& text, unsigned type = 0);

} // namespace sorami::ui
