#pragma once
// What the transaction list opens from other screens and pickers, as
// replaceable hooks: the balance tracker of an account and the category
// picker of "▼". The screens that own them install their hooks when they
// register; tests install scripted ones.

#include <QString>
#include <functional>

class QWidget;

namespace sorami::screens {

// The balance tracker for an account (modal); the list reloads after it.
using BalanceTrackerHook = std::function<void(QWidget* owner, int account)>;
void SetBalanceTrackerHook(BalanceTrackerHook hook);
// Without a hook: "not available yet".
void RunBalanceTracker(QWidget* owner, int account);

// A category of a kind picked by the user: true with the low category's key
// and the high and low names.
struct PickedCategory {
    int lowKey = -1;
    QString highName;
    QString lowName;
};
using CategoryPickHook = std::function<bool(QWidget* owner, int kind, PickedCategory& picked)>;
void SetCategoryPickHook(CategoryPickHook hook);
// Without a hook: the category picker dialog.
bool PickCategory(QWidget* owner, int kind, PickedCategory& picked);

} // namespace sorami::screens
