#pragma once
// Category auto-completion index: per transaction type (0 income, 1 expense,
// 2 transfer) a map from low category key to the words under which the
// category can be found (its name, its memo, memos of the last year's
// transactions booked on it). Built from the open ledger, fed by saved
// transactions and category edits; nothing of it is stored.
//
// All functions run on the user-interface thread.

#include <QList>
#include <QString>

#include <map>
#include <memory>
#include <set>

using namespace Qt::Literals::StringLiterals;

struct ItemAutoCompEntry {
    std::set<QString> words;  // ordinal order, no duplicates
    QList<QString> texts;     // whole texts (name, whole memos); may repeat
    QString highName;
    QString lowName;
    int useCount = -1;        // lowuse of the category, -1 when made from a memo
    int key = -1;
};

using ItemAutoCompMap = std::map<int, std::unique_ptr<ItemAutoCompEntry>>;

// One line of the suggestion list.
struct ItemAutoCompMatch {
    int key = -1;
    QString highName;
    QString lowName;
    int useCount = -1;
    // "high > low", the text the suggestion list shows.
    QString text() const { return highName + u" > "_s + lowName; }
};

// Clears the index, then loads types 0, 1 and 2 from the open ledger.
void ReloadItemAutoComp();
// Empties the three maps.
void ClearItemAutoComp();
// Empties the map of the type and fills it again from the open ledger.
// Query failures are reported and shown; the result is always true.
bool LoadItemAutoComp(int type);

// Drops the entries of the keys from the map of the type and loads those that
// are still low categories again from the open ledger (names, words and the
// last year's memos), so a renamed or moved category is found under its new
// names at once and a deleted one is no longer offered.
void RefreshItemAutoCompKeys(const QList<int>& keys, int type);

// Adds a text to the map of the type (0, 1 or 2; others are ignored).
void AddItemAutoComp(int key, const QString& memo, const QString& highName, const QString& lowName,
                     int type, bool simpleSplit, int useCount);
// Removes the entry of the key from the map of the type (others ignored).
void RemoveItemAutoComp(int key, int type);

// The categories that match a typed text, best first (highest use count;
// equal counts in key order). Type 0 searches income, 2 transfers, anything
// else expenses. The suggestion list shows these lines in this order.
QList<ItemAutoCompMatch> FindItemAutoComp(const QString& text, int type);

// The expense category named by a text: first an exact whole text (name or
// whole memo), then, unless textsOnly, an exact word. Outputs may be null.
bool MatchItemAutoComp(const QString& text, QString* highName, QString* lowName, int* key,
                       bool textsOnly);

// Keeps the index in step with the ledger's announced changes (see
// DB/DataChange.h) while the setting bUseItemAutocomp is on: a saved
// transaction's memo is indexed under its category (split as for a new
// transaction when it was inserted, as for a changed one when it was
// updated), a new or changed low category is entered with its names and
// words, a deleted category leaves the index, and an imported category file
// reloads it. Subscribes once; later calls do nothing.
void FollowDataChangesInItemAutoComp();

// Read-only view of a map, for the screens and tests (null for other types).
const ItemAutoCompMap* GetItemAutoCompMap(int type);
