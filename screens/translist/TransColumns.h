#pragma once
// The eleven columns the transaction list and the category view share: "*",
// date, categories, amounts out and in, note, accounts, memo and who; and the
// cells of a transaction row as those lists hold them (the date and the
// amount as values, the rest as the row's texts).

#include "core/ListCells.h"

#include <array>

class CDbListCtrl;
struct TransListRow;
struct AccountLedgerRow;

namespace sorami::translist {

// Inserts the columns with the given widths (the two lists size them apart);
// the kind and the note print whole.
void InsertTransColumns(CDbListCtrl* list, const std::array<int, 11>& widths);

// The cells of a transaction list row (the columns above).
ListCells TransListCells(const TransListRow& row);
// The cells of an account ledger row: the list's columns with the balance
// after the amounts (twelve).
ListCells AccountLedgerCells(const AccountLedgerRow& row);

} // namespace sorami::translist
