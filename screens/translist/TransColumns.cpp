#include "screens/translist/TransColumns.h"

#include "DB/LedgerCodes.h"
#include "DB/TransferDao.h"
#include "controls/DbListCtrl.h"
#include "core/Utility.h"

#include <QFontMetrics>
#include <algorithm>

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace sorami::translist {

int NoteColumnWidth(const QWidget* list, int least)
{
    // The notes a row can show: each property's name, an expense's with
    // "(카드)" after it.
    const QFontMetrics fm = list->fontMetrics();
    int widest = 0;
    for (int property = Code(TransferProperty::Income); property <= Code(TransferProperty::DebtTransfer); ++property) {
        const QString name = GetTransferPropertyName(property);
        widest = std::max(widest, fm.horizontalAdvance(name));
        if (property == TransferProperty::Expense || property == TransferProperty::Mistake
            || property == TransferProperty::OneOff || property == TransferProperty::Fixed
            || property == TransferProperty::Saving || property == TransferProperty::ExcludedExpense)
            widest = std::max(widest, fm.horizontalAdvance(name + u"(카드)"_s));
    }
    return std::max(least, widest + 12); // and the cell's margins
}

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
        list->InsertColumn(c, ListColumn{QString::fromUtf16(columns[c].title),
                                         c == 6 ? NoteColumnWidth(list, widths[6]) : widths[size_t(c)],
                                         columns[c].format, columns[c].kind});
    // The kind ("지출") and the note ("고정지출(카드)") tell the rows apart:
    // they print whole.
    list->SetColumnWhole(0, true);
    list->SetColumnWhole(6, true);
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

} // namespace

ListCells TransListCells(const TransListRow& row)
{
    ListCells cells = TransferDao::TransListCells(row);
    ShareNote(cells, 6);
    return cells;
}

ListCells AccountLedgerCells(const AccountLedgerRow& row)
{
    ListCells cells = TransferDao::AccountLedgerCells(row);
    ShareNote(cells, 7);
    return cells;
}

} // namespace sorami::translist
