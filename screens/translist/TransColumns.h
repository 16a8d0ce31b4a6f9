#pragma once
// The eleven columns the transaction list and the category view share: "*",
// date, categories, amounts out and in, note, accounts, memo and who; and the
// cells of a transaction row as those lists hold them (the date and the
// amount as values, the rest as the row's texts).

#include "core/ListCells.h"

#include <array>

class CDbListCtrl;
class QWidget;
struct TransListRow;
struct AccountLedgerRow;

namespace sorami::translist {

// Inserts the columns with the given widths (the two lists size them apart);
// the note's column is made as wide as its longest note needs in the list's
// font. The kind and the note print whole.
void InsertTransColumns(CDbListCtrl* list, const std::array<int, 11>& widths);

// The width a column of notes ("고정지출(카드)") needs in the list's font to
// show each whole, at least least.
int NoteColumnWidth(const QWidget* list, int least);

// The cells of a transaction list row (the columns above).
ListCells TransListCells(const TransListRow& row);
// The cells of an account ledger row: the list's columns with the balance
// after the amounts (twelve).
ListCells AccountLedgerCells(const AccountLedgerRow& row);

} // namespace sorami::translist
