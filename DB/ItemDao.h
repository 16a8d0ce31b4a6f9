#pragma once
// Categories (t_item) in two levels: high categories (it_highkey -1) and
// under each its low categories; a transaction always names a low category.
// Kinds (it_isincome): 0 expense, 1 income, 2 transfer.
//
// Data functions only: the list fillers, the quick-pick and move-to menus and
// the fee-category picker of the screens build on them. The category file
// (export, import, default categories) is in DB/ItemFile.h.

#include "DB/LedgerCodes.h"

#include <QList>
#include <QString>

// Category kinds (t_item.it_isincome): ItemKind in DB/LedgerCodes.h.

namespace ItemDao {

// A category as a list shows it.
struct ItemEntry {
    int key = -1;
    QString name;
};

// A used low category with its high category (quick-pick menu data).
struct UsedItem {
    int lowKey = -1;
    QString lowName;
    int highKey = -1;
    QString highName;
};

// Inserts a category (highKey -1 for a high category) with it_flag -1.
bool InsertItem(int kind, const QString& name, int* newKey, int order, int highKey, int property,
                const QString& memo);
// The categories of a kind under a parent (-1: the high categories), by
// it_order, it_key. False after a failing query (reported and shown).
bool LoadItemList(int kind, int highKey, QList<ItemEntry>& out);
// Every category under a parent of any kind, by it_isincome, it_order.
bool LoadChildList(int highKey, QList<ItemEntry>& out);
// Sets name, property and memo (a null memo writes an empty one).
bool UpdateItem(const QString& name, int key, int property, const QString* memo = nullptr);
// Deletes the category and, withChildren, every category under it, all or
// nothing. Transactions keep their category key.
bool DeleteItem(int key, bool withChildren);
// Moves a low category under another high category (order unchanged).
bool MoveItem(int lowKey, int newHighKey);
// Counts a use of the category and remembers the account and property used.
// False when there is no such category.
bool IncrementUse(int key, int accountKey, int property);

// Details of a category. Any output may be null. Sets the high key, name,
// account key, property and memo of the row; for a low category also the
// high category's name and, when the remembered account exists and is
// offered for income and expenses, its name, kind name and balance.
// False when there is no such row or when the key is a high category
// (outputs of the row stay set). A remembered account that was deleted or is
// not offered gives account key -1 (and true).
bool GetItem(int key, int* highKey, QString* highName, QString* name, int* accountKey, int* property = nullptr,
             QString* memo = nullptr, QString* accountName = nullptr, QString* accountKindName = nullptr,
             double* accountBalance = nullptr);

// The fee category (row 2 of t_version) or -1 when none is set.
int GetFeeItem();
// Stores a low expense category as the fee category.
bool SetFeeItem(int key);

// Quick-pick data: the used low categories of a kind, most used first (at
// most 'limit' of them, 0 = all), and the same grouped by high category in
// list order.
bool LoadUsedItemsByUse(int kind, int limit, QList<UsedItem>& out);
bool LoadUsedItemsGrouped(int kind, QList<UsedItem>& out);

} // namespace ItemDao

// Stores the list order: keys[i] gets it_order i, all or nothing. On a
// failure the developer box is shown and no order changes.
bool Item_Sort(const QList<int>& keysInListOrder);
