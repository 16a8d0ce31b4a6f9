/*
 * Turns transaction records into list rows and keeps those rows findable and in order. Two column
 * tables pair each heading with a function that makes its cell, so inserting the columns and
 * filling a row both follow one table. A row also carries a tag for its transaction type and, in
 * its item data, the transaction's key; the lookups and order checks read these back from the list
 * instead of keeping records. After a data change, the notices are first sorted into keys or a
 * reload, then a key's row can be found, tested for its place and given a new one.
 */
#include "screens/translist/TransColumns.h"

#include "DB/LedgerCodes.h"
#include "DB/TransferDao.h"
#include "controls/DbListCtrl.h"
#include "core/Utility.h"

#include <QFontMetrics>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace sorami::translist {

namespace {

// Properties 0 to 11 have a note of their own; the arrays below are indexed by the property
// itself.
constexpr int kPropertyCount = 12;

// The note of a row: its property's name, an expense's with "(카드)" after
// it when a credit card paid. A list's notes are two dozen texts, made once
// and shared by every row that shows one.
const QString& NoteOf(const TransListRow& r)
{
    struct Notes {
        QString plain[kPropertyCount];
        QString card[kPropertyCount];
        QString none = GetTransferPropertyName(-1);
        Notes()
        {
            for (int p = 0; p < kPropertyCount; ++p) {
                plain[p] = GetTransferPropertyName(p);
                card[p] = plain[p] + u"(카드)"_s;
            }
        }
    };
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid, and a property name that changed later would not show.
    static const Notes notes;
    // Guards the array index: a property of -1 or 12 gets the text for none.
    if (r.property < 0 || r.property >= kPropertyCount)
        return notes.none;
    // The card counts for expenses only: an income row with the card flag set still shows the
    // plain name.
    return r.type == Code(TransferType::Expense) && r.card ? notes.card[r.property] : notes.plain[r.property];
}

// The date as a day when the stored date is one, else as it is stored.
ListCells::Entry DateCell(const TransListRow& r)
{
    // A day of 0 or less means that the stored text could not be taken as a date; the text then
    // stays visible.
    return r.day > 0 ? ValueCell(CellKind::Date, r.day) : TextCell(r.date);
}

// An expense's amount goes out, any other row's comes in.
ListCells::Entry OutCell(const TransListRow& r)
{
    return r.type == Code(TransferType::Expense) ? ValueCell(CellKind::Money, r.money) : TextCell(QString());
}
// The mirror of OutCell: of the two cells one holds the amount and the other is empty text, not a
// zero. A transfer therefore shows its amount here.
ListCells::Entry InCell(const TransListRow& r)
{
    return r.type == Code(TransferType::Expense) ? TextCell(QString()) : ValueCell(CellKind::Money, r.money);
}

// The columns both tables share, for either record.
template <class Record>
struct Shared {
    // The helpers above take a TransListRow, but a table needs functions of its own record type;
    // these wrappers give each table that signature.
    static ListCells::Entry Kind(const Record& r) { return TextCell(GetTransferTypeName(r.type)); }
    static ListCells::Entry Date(const Record& r) { return DateCell(r); }
    static ListCells::Entry High(const Record& r) { return TextCell(r.highName); }
    static ListCells::Entry Low(const Record& r) { return TextCell(r.lowName); }
    static ListCells::Entry Out(const Record& r) { return OutCell(r); }
    static ListCells::Entry In(const Record& r) { return InCell(r); }
    static ListCells::Entry Note(const Record& r) { return TextCell(NoteOf(r)); }
    static ListCells::Entry From(const Record& r) { return TextCell(r.fromName); }
    static ListCells::Entry To(const Record& r) { return TextCell(r.toName); }
    static ListCells::Entry Memo(const Record& r) { return TextCell(r.memo); }
    static ListCells::Entry Who(const Record& r) { return TextCell(r.userName); }
};

using T = Shared<TransListRow>;
// The order is part of the contract: Col(TransCol::Note) and the widths array address columns by
// position, so a column moved here must move in TransCol too.
const RecordColumn<TransListRow> kTransColumns[kTransColumnCount] = {
    {{u"*"_s, 60, LVCFMT_LEFT, CellKind::Text}, T::Kind, true},
    {{u"날짜"_s, 80, LVCFMT_LEFT, CellKind::Date}, T::Date},
    {{u"대분류"_s, 120, LVCFMT_LEFT, CellKind::Text}, T::High},
    {{u"소분류"_s, 120, LVCFMT_LEFT, CellKind::Text}, T::Low},
    {{u"출금액"_s, 100, LVCFMT_RIGHT, CellKind::Money}, T::Out},
    {{u"입금액"_s, 100, LVCFMT_RIGHT, CellKind::Money}, T::In},
    {{u"참고"_s, 80, LVCFMT_LEFT, CellKind::Text}, T::Note, true},
    {{u"출금계정"_s, 100, LVCFMT_LEFT, CellKind::Text}, T::From},
    {{u"입금계정"_s, 100, LVCFMT_LEFT, CellKind::Text}, T::To},
    {{u"메모"_s, 120, LVCFMT_LEFT, CellKind::Text}, T::Memo},
    {{u"누가"_s, 60, LVCFMT_LEFT, CellKind::Text}, T::Who},
};

// The ledger's columns are all left-aligned.
using L = Shared<AccountLedgerRow>;
ListCells::Entry BalanceCell(const AccountLedgerRow& r) { return ValueCell(CellKind::Money, r.balance); }
// The balance sits before the note, so the note is at position 7 here and at 6 in the transaction
// table; a position from one table must not be used on the other.
const RecordColumn<AccountLedgerRow> kLedgerColumns[kLedgerColumnCount] = {
    {{u"*"_s, 40, LVCFMT_LEFT, CellKind::Text}, L::Kind, true},
    {{u"날짜"_s, 80, LVCFMT_LEFT, CellKind::Date}, L::Date},
    {{u"대분류"_s, 120, LVCFMT_LEFT, CellKind::Text}, L::High},
    {{u"소분류"_s, 120, LVCFMT_LEFT, CellKind::Text}, L::Low},
    {{u"출금액"_s, 100, LVCFMT_LEFT, CellKind::Money}, L::Out},
    {{u"입금액"_s, 100, LVCFMT_LEFT, CellKind::Money}, L::In},
    {{u"잔액"_s, 100, LVCFMT_LEFT, CellKind::Money}, BalanceCell},
    {{u"참고"_s, 80, LVCFMT_LEFT, CellKind::Text}, L::Note, true},
    {{u"출금계정"_s, 100, LVCFMT_LEFT, CellKind::Text}, L::From},
    {{u"입금계정"_s, 100, LVCFMT_LEFT, CellKind::Text}, L::To},
    {{u"메모"_s, 120, LVCFMT_LEFT, CellKind::Text}, L::Memo},
    {{u"누가"_s, 60, LVCFMT_LEFT, CellKind::Text}, L::Who},
};

} // namespace

std::uint8_t RowTag(const TransListRow& row)
{
    // The code is shifted by one so that 0 stays free for a row of no known type: a type with code
    // 0 is tagged 1.
    for (const TransferType t : {TransferType::Income, TransferType::Expense, TransferType::Transfer})
        if (row.type == Code(t))
            return std::uint8_t(Code(t) + 1);
    return 0;
}

std::optional<TransferType> TypeOfTag(std::uint8_t tag)
{
    // Undoes the shift of RowTag; a tag of 0 matches no type and gives nullopt.
    for (const TransferType t : {TransferType::Income, TransferType::Expense, TransferType::Transfer})
        if (tag == Code(t) + 1)
            return t;
    return std::nullopt;
}

void ShowTransListRow(CListCtrl* list, int row, const TransListRow& record)
{
    if (row < 0 || row >= list->GetItemCount())
        return;
    // Cells and tag are written together, since an edit can change the type and RowType reads only
    // the tag. The row's key is not set here, so a newly inserted row needs its item data set as
    // well.
    list->SetItemCells(row, TransListCells(record));
    list->listModel()->rows()[size_t(row)].tag = RowTag(record);
}

std::optional<TransferType> RowType(const CListCtrl* list, int row)
{
    // A row of -1, as RowOfKey gives for no match, may be passed and has no type.
    if (row < 0 || row >= list->GetItemCount())
        return std::nullopt;
    return TypeOfTag(list->listModel()->rows()[size_t(row)].tag);
}

std::span<const RecordColumn<TransListRow>> TransColumns() { return kTransColumns; }
std::span<const RecordColumn<AccountLedgerRow>> LedgerColumns() { return kLedgerColumns; }

int NoteColumnWidth(const QWidget* list, int least)
{
    // The notes a row can show: each property's name, an expense's with
    // "(카드)" after it.
    const QFontMetrics fm = list->fontMetrics();
    // Measured in the list's current font, so a later font change needs a new measurement. With a
    // least of 80, a widest note of 90 gives 102, while one of 50 gives 62 and the column stays at
    // 80.
    int widest = 0;
    for (int property = Code(TransferProperty::Income); property <= Code(TransferProperty::DebtTransfer); ++property) {
        const QString name = GetTransferPropertyName(property);
        widest = std::max(widest, fm.horizontalAdvance(name));
        if (property == Code(TransferProperty::Expense) || property == Code(TransferProperty::Mistake)
            || property == Code(TransferProperty::OneOff) || property == Code(TransferProperty::Fixed)
            || property == Code(TransferProperty::Saving) || property == Code(TransferProperty::ExcludedExpense))
            widest = std::max(widest, fm.horizontalAdvance(name + u"(카드)"_s));
    }
    return std::max(least, widest + 12); // and the cell's margins
}

void InsertTransColumns(CDbListCtrl* list, const std::array<int, kTransColumnCount>& widths)
{
    InsertRecordColumns(list, TransColumns(), std::span<const int>(widths));
    // The columns must exist before this. The caller's width for the note is only a minimum; the
    // other widths are used as given.
    list->SetColumnWidth(Col(TransCol::Note), NoteColumnWidth(list, widths[size_t(Col(TransCol::Note))]));
}

void InsertLedgerColumns(CDbListCtrl* list)
{
    InsertRecordColumns(list, LedgerColumns());
    const int note = Col(LedgerCol::Note);
    // The width just taken from the table is read back as the minimum, so the note column can only
    // grow.
    list->SetColumnWidth(note, NoteColumnWidth(list, list->GetColumnWidth(note)));
}

// Cells come out in table order, which puts each one under its own heading.
ListCells TransListCells(const TransListRow& row) { return CellsOfRecord(TransColumns(), row); }

ListCells AccountLedgerCells(const AccountLedgerRow& row) { return CellsOfRecord(LedgerColumns(), row); }

int RowOfKey(const CListCtrl* list, int key)
{
    const std::vector<ListRow>& rows = list->listModel()->rows();
    // A linear search that stops at the first match, over the rows in their present order, sorted
    // by the user or not.
    for (size_t r = 0; r < rows.size(); ++r)
        if (rows[r].data == key)
            return int(r);
    return -1;
}

bool RowComesAfter(const CListCtrl* list, int row, int day, int key)
{
    // A date that is no day sorts after the days, as its stored text does.
    const qintptr rowKey = list->GetItemData(row);
    // Rows with a negative key are no transactions and stay behind all of them, whatever the date.
    if (rowKey < 0)
        return true;
    double rowDay = 0;
    const int shown = list->GetItemValue(row, Col(TransCol::Date), rowDay) ? int(rowDay) : 0;
    // The order is day, then key, with dateless rows last. For day 100 and key 7, a row of day 100
    // and key 9 comes after, one with key 5 does not. An equal day and key is not after, so a row
    // never comes after itself.
    return day > 0 ? shown == 0 || shown > day || (shown == day && rowKey > key) : shown == 0 && rowKey > key;
}

int InsertRowFor(const CListCtrl* list, int day, int key)
{
    const int n = list->GetItemCount();
    // Takes the first row that comes after, which is the right place only while the list stands in
    // day and key order. With rows (10, key 1), (12, key 4) and a row of negative key, day 12 key
    // 3 goes to 1 and day 13 key 5 to 2, ahead of the negative one. An empty list gives 0.
    for (int row = 0; row < n; ++row)
        if (RowComesAfter(list, row, day, key))
            return row;
    return n;
}

bool RowInPlace(const CListCtrl* list, int row, int day, int key)
{
    // Only the neighbours are read, never the row itself, so the new day and key can be tested
    // before or after the row is rewritten. Between days 10 and 15, day 12 is in place and day 16
    // is not. The row must be below the item count; a negative one gives false.
    return row >= 0 && (row == 0 || !RowComesAfter(list, row - 1, day, key))
           && (row + 1 >= list->GetItemCount() || RowComesAfter(list, row + 1, day, key));
}

TransListChanges SortTransListChanges(const DataChanges& changes)
{
    // Each key is kept once, in the order first met. Keys may be filled even when reload is set,
    // so reload has to be looked at first.
    TransListChanges out;
    bool transactions = false, names = false;
    for (const DataChange& c : changes) {
        switch (c.kind) {
        case DataKind::Transaction:
            transactions = true;
            if (c.key == kManyRows)
                out.reload = true;
            else if (std::find(out.keys.begin(), out.keys.end(), c.key) == out.keys.end())
                out.keys.push_back(c.key);
            break;
        case DataKind::Account:
        case DataKind::Category:
        case DataKind::CoUser:
            // A new one is on no row yet.
            names = names || c.op != ChangeOp::Inserted;
            break;
        case DataKind::Setting:
            names = true;
            break;
        default:
            break;
        }
    }
    // Name and setting changes ask for a reload only when no transaction notice came with them: an
    // account update alone reloads, while the same update beside transaction 5 gives just key 5.
    if (names && !transactions)
        out.reload = true;
    return out;
}

} // namespace sorami::translist
