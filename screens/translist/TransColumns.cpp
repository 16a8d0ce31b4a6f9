#include "screens/translist/TransColumns.h"

#include "DB/LedgerCodes.h"
#include "DB/TransferDao.h"
#include "controls/DbListCtrl.h"

#include <QHash>

namespace sorami::translist {

void InsertTransColumns(CDbListCtrl* list, const std::array<int, 11>& widths)
{
    const struct {
        const char16_t* title;
        int format;
        CellKind kind;
    } columns[] = {{u"*", LVCFMT_LEFT, CellKind::Text},        {u"날짜", LVCFMT_LEFT, CellKind::Date},
                   {u"대분류", LVCFMT_LEFT, CellKind::Text},     {u"소분류", LVCFMT_LEFT, CellKind::Text},
                   {u"출금액", LVCFMT_RIGHT, CellKind::Money},   {u"입금액", LVCFMT_RIGHT, CellKind::Money},
                   {u"참고", LVCFMT_LEFT, CellKind::Text},      {u"출금계정", LVCFMT_LEFT, CellKind::Text},
                   {u"입금계정", LVCFMT_LEFT, CellKind::Text},   {u"메모", LVCFMT_LEFT, CellKind::Text},
                   {u"누가", LVCFMT_LEFT, CellKind::Text}};
    for (int c = 0; c < 11; ++c)
        list->InsertColumn(c, ListColumn{QString::fromUtf16(columns[c].title), widths[size_t(c)], columns[c].format,
                                         columns[c].kind});
}

namespace {

// The same text for the same note: a list's notes are a dozen texts, kept
// once and shared by every row that shows one.
void ShareNote(ListCells& cells, int column)
{
    static QHash<QString, QString> notes;
    const QString text = cells[column];
    if (text.isEmpty())
        return;
    auto it = notes.constFind(text);
    if (it == notes.constEnd()) {
        if (notes.size() > 256)
            notes.clear();
        it = notes.insert(text, text);
    }
    cells.set(column, *it);
}

// The row's texts with its date (a stored date the date column shows as it
// is) and amount turned into values; amountColumn is the expense column, the
// other amounts go one to the right; the note (the property) shared.
ListCells WithValues(ListCells cells, const TransListRow& row, int dateColumn, int amountColumn, int noteColumn)
{
    // Rows come by date: the day of the last date read is kept.
    static QString lastDate;
    static double lastDay = 0;
    static bool lastIsDay = false;
    if (row.date != lastDate) {
        lastDate = row.date;
        lastIsDay = CellValueOfText(CellKind::Date, row.date, lastDay);
    }
    if (lastIsDay)
        cells.setValue(dateColumn, CellKind::Date, lastDay);
    cells.setValue(row.type == TransferType::Expense ? amountColumn : amountColumn + 1, CellKind::Money, row.money);
    ShareNote(cells, noteColumn);
    return cells;
}

} // namespace

ListCells TransListCells(const TransListRow& row)
{
    return WithValues(TransferDao::TransListRowTexts(row), row, 1, 4, 6);
}

ListCells AccountLedgerCells(const AccountLedgerRow& row)
{
    ListCells cells = WithValues(TransferDao::AccountLedgerRowTexts(row), row, 1, 4, 7);
    cells.setValue(6, CellKind::Money, row.balance);
    return cells;
}

} // namespace sorami::translist
