#pragma once
// Writing a list's new rows over the ones it shows, in place: a row that is
// still there (the same identity) keeps its place and is rewritten only when
// its cells or colours changed; a row that left is removed and a new one is
// inserted where it belongs. So a view keeps its selection and scroll, and
// hears only of the rows that changed (no reset):
//
//     std::vector<ListRow> fresh = ...;   // the list as it would load now
//     ReplaceRowsInPlace(list, std::move(fresh), [](const ListRow& r) { return QString::number(r.data); });
//
// Rows of the same identity are matched in their order. A list the user
// has put in an order of his own (a header click) keeps it: with
// keepShownOrder its rows are matched wherever they stand, and new rows are
// added at the end (for the list to sort them into their places).

#include "core/ListCells.h"

#include <QString>

#include <functional>
#include <vector>

class CListCtrl;

// What tells one row from the others of its list (its key, the texts that
// name it, ...).
using RowIdentity = std::function<QString(const ListRow& row)>;

// How a replacement went: the rows inserted, removed and rewritten.
struct RowsReplaced {
    int inserted = 0;
    int removed = 0;
    int rewritten = 0;
};

RowsReplaced ReplaceRowsInPlace(CListCtrl* list, std::vector<ListRow> rows, const RowIdentity& identity,
                                bool keepShownOrder = false);

// Whether two rows show the same (cells, item data, colours; the check mark
// aside).
bool SameRow(const ListRow& a, const ListRow& b);
