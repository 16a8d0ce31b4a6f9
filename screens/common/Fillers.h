#pragma once
// The widget fillers of the screens: they fill combo boxes, list boxes and
// report lists from the data functions of DB/ and show the category menus
// and the fee-category picker. Shared by every screen that chooses an
// account, an account kind, a co-user or a category.

#include <QList>
#include <QMap>
#include <QPoint>
#include <QString>

class QComboBox;
class QListWidget;
class QWidget;
class CListCtrl;

namespace AccountDao {

// Empties and fills whichever controls are given (null ones are skipped)
// with the visible accounts offered for income and expenses, by a_order,
// a_key: "kind > name (balance)", item data = key, item height 18. kinds
// gets each account's AccountTypeCode in the same order. Returns the number
// of accounts, 0 when there is none or the query failed.
int FillAccountCombos(QComboBox* first, QComboBox* second, QList<int>* kinds, QListWidget* list);
// The same with the bank accounts (type code 4) only, one combo. Returns
// the number of offered accounts read (bank or not).
int FillBankAccountCombo(QComboBox* combo);
// Empties the list, then one row per visible account: kind name, name,
// balance, valuation, rate, profit, number, monthly payment, memo (line
// breaks as "/"); item data = key.
bool FillAccountList(CListCtrl* list);
// Appends the names of the hidden accounts (item data = key).
bool FillHiddenAccountList(QListWidget* list);

} // namespace AccountDao

namespace AccountTypeDao {

// Empties the combo and the maps; one entry per kind by at_order (item data
// = key, height 18), then the blank entry " " with item data -1; the first
// entry is selected when there is a kind.
bool FillTypeCombo(QComboBox* combo, QMap<int, QString>* names, QMap<int, int>* types);
// Empties the list; one row per kind: name, type name; item data = key;
// types[key] = type code.
bool FillTypeList(CListCtrl* list, QMap<int, int>* types);

} // namespace AccountTypeDao

namespace UsersDao {
// Appends every co-user in key order (text = name, item data = key).
bool FillUserCombo(QComboBox* combo);
} // namespace UsersDao

namespace ItemDao {

// Empties the list box, then the categories of the kind under the parent
// (-1: the high categories), by it_order, it_key; item data = key, height 20.
bool FillItemList(int kind, QListWidget* list, int highKey);
// Every category under the parent of any kind; height 18.
bool FillChildList(QListWidget* list, int highKey);
// The used categories of a kind as a menu at a screen point: the 15 most
// used, then all of them grouped by high category in columns of 16 rows.
// True with the chosen low key; false when nothing was chosen, or (with a
// message) when no category of the kind has been used yet.
bool ShowQuickItemMenu(int* key, int kind, const QPoint& at, QWidget* owner = nullptr);
// A menu of the kind's other high categories at the cursor; a pick moves the
// low category under it. True when moved.
bool ShowMoveMenu(int lowKey, int highKey, int kind, QWidget* owner = nullptr);
// Runs the category picker for expenses and stores the pick as the fee
// category; window (a label, edit or button) then shows "high-low". True
// when a category was chosen and stored.
bool ChooseFeeItem(QWidget* window);

} // namespace ItemDao

// The list box entry data and the maps these fillers use.
int ListWidgetData(QListWidget* list, int row);
