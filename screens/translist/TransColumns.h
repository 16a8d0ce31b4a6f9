#pragma once
// The columns of the transaction lists, each list's in one table (title,
// width, alignment, kind and what it shows of the data layer's record):
// the transaction list and the category view share eleven ("*", date,
// categories, amounts out and in, note, accounts, memo and who); the
// account ledger has the balance after the amounts (twelve). A row's cells
// come from the same table: the date and the amounts as values, the rest as
// the record's texts.

#include "DB/DataChange.h"
#include "DB/LedgerCodes.h"
#include "controls/RecordColumns.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

class CDbListCtrl;
class CListCtrl;
class QWidget;
struct TransListRow;
struct AccountLedgerRow;

namespace sorami::translist {

// The columns of the transaction list and the category view.
enum class TransCol : int { Kind, Date, High, Low, Out, In, Note, From, To, Memo, Who };
inline constexpr int kTransColumnCount = 11;
// The columns of the account ledger.
enum class LedgerCol : int { Kind, Date, High, Low, Out, In, Balance, Note, From, To, Memo, Who };
inline constexpr int kLedgerColumnCount = 12;

constexpr int Col(TransCol c) { return int(c); }
constexpr int Col(LedgerCol c) { return int(c); }

std::span<const RecordColumn<TransListRow>> TransColumns();
std::span<const RecordColumn<AccountLedgerRow>> LedgerColumns();

// Inserts the transaction list's columns with the given widths (the two
// lists size them apart); the note's column is made as wide as its longest
// note needs in the list's font. The kind and the note print whole.
void InsertTransColumns(CDbListCtrl* list, const std::array<int, kTransColumnCount>& widths);
// Inserts the account ledger's columns, the note's as wide as its notes need.
void InsertLedgerColumns(CDbListCtrl* list);

// The width a column of notes ("고정지출(카드)") needs in the list's font to
// show each whole, at least least.
int NoteColumnWidth(const QWidget* list, int least);

// The cells of a transaction list row and of an account ledger row.
ListCells TransListCells(const TransListRow& row);
ListCells AccountLedgerCells(const AccountLedgerRow& row);

// The code a transaction list row keeps with it (ListRow::tag): its
// transaction type, so that the list tells a row's type from the row, not
// from the text that names it; none for a row of no known type.
std::uint8_t RowTag(const TransListRow& row);
std::optional<TransferType> TypeOfTag(std::uint8_t tag);
// Shows a record in a row of a list of these columns: its cells and its tag.
void ShowTransListRow(CListCtrl* list, int row, const TransListRow& record);
// The transaction type of a row so shown; none for another row.
std::optional<TransferType> RowType(const CListCtrl* list, int row);

// ---- rows by key, in the order of date and key ----

// The row whose item data is the key; -1 when none is.
int RowOfKey(const CListCtrl* list, int key);
// Whether a row of a list of these columns comes after a transaction of the
// day (its Julian day; 0 for a stored date that is no day) and key, in the
// list's order of date and key (the sums rows, with no key, last).
bool RowComesAfter(const CListCtrl* list, int row, int day, int key);
// The row such a transaction goes before.
int InsertRowFor(const CListCtrl* list, int day, int key);
// Whether the row of the key stands where the day and key place it.
bool RowInPlace(const CListCtrl* list, int row, int day, int key);

// What a batch of change notices asks of a transaction list: the
// transactions written, each once, or a reload when a change cannot be
// placed (many rows at once; renamed or removed accounts, categories or
// co-users, or a new way of showing amounts, when no transaction came
// with them: every transaction written moves its accounts' balances).
struct TransListChanges {
    std::vector<int> keys;
    bool reload = false;
};
TransListChanges SortTransListChanges(const DataChanges& changes);

} // namespace sorami::translist
