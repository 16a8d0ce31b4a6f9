// The cells of transaction rows as the transaction list, the account ledger
// and the day lists hold them (dates and amounts as values, the rest as
// texts), their display texts, and the property names.

#include "DB/TransferDao.h"
#include "core/Settings.h"
#include "core/Utility.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QString PropertyWithCard(const TransListRow& r)
{
    QString p = sorami::GetTransferPropertyName(r.property);
    if (r.type == TransferType::Expense && r.card)
        p += u"(카드)"_s;
    return p;
}

} // namespace

namespace TransferDao {

namespace {

// The day a stored date stands for, as a date cell shows it back as the same
// text; the date stays a text otherwise. Rows come by date: the last date
// read is kept.
void SetDate(ListCells& cells, int column, const QString& date)
{
    static thread_local QString lastDate;
    static thread_local double lastDay = 0;
    static thread_local bool lastIsDay = false;
    if (date != lastDate) {
        lastDate = date;
        lastIsDay = CellValueOfText(CellKind::Date, date, lastDay);
    }
    if (lastIsDay)
        cells.setValue(column, CellKind::Date, lastDay);
    else
        cells.set(column, date);
}

// The row's amount in the expense column (an expense) or the one right of it.
void SetAmount(ListCells& cells, int expenseColumn, const TransListRow& r)
{
    cells.setValue(r.type == TransferType::Expense ? expenseColumn : expenseColumn + 1, CellKind::Money, r.money);
}

} // namespace

ListCells TransListCells(const TransListRow& r)
{
    ListCells cells { sorami::GetTransferTypeName(r.type), QString(), r.highName, r.lowName, QString(), QString(),
        PropertyWithCard(r), r.fromName, r.toName, r.memo, r.userName };
    SetDate(cells, 1, r.date);
    SetAmount(cells, 4, r);
    return cells;
}

ListCells AccountLedgerCells(const AccountLedgerRow& r)
{
    ListCells cells { sorami::GetTransferTypeName(r.type), QString(), r.highName, r.lowName, QString(), QString(),
        QString(), PropertyWithCard(r), r.fromName, r.toName, r.memo, r.userName };
    SetDate(cells, 1, r.date);
    SetAmount(cells, 4, r);
    cells.setValue(6, CellKind::Money, r.balance);
    return cells;
}

ListCells DayListCells(const DayListRow& r, bool incomePane)
{
    const QString category = r.highName + u" > "_s + r.lowName;
    if (incomePane) {
        ListCells cells { r.type == TransferType::Income ? u"수"_s : u"이"_s, category,
            QString(), r.memo };
        cells.setValue(2, CellKind::Money, r.money);
        return cells;
    }
    QString p = sorami::GetTransferPropertyShortName(r.property);
    if (r.card)
        p += u"(카)"_s;
    ListCells cells { category, QString(), p, r.memo };
    cells.setValue(1, CellKind::Money, r.money);
    return cells;
}

QStringList TransListRowTexts(const TransListRow& r) { return TransListCells(r).toList(); }

QStringList AccountLedgerRowTexts(const AccountLedgerRow& r) { return AccountLedgerCells(r).toList(); }

QStringList DayListRowTexts(const DayListRow& r, bool incomePane) { return DayListCells(r, incomePane).toList(); }

int DayListSelection(int selectRow, int rowCount)
{
    if (rowCount <= 0)
        return -1;
    return selectRow >= 0 && selectRow < rowCount ? selectRow : rowCount - 1;
}

} // namespace TransferDao

QString GetPropertyName(int property)
{
    switch (TransferProperty(property)) {
    case TransferProperty::Expense: return u"단순 지출"_s;
    case TransferProperty::Mistake: return u"실수 지출"_s;
    case TransferProperty::OneOff: return u"1회성 지출"_s;
    case TransferProperty::Fixed: return u"고정 지출"_s;
    case TransferProperty::Saving: return u"저축/투자"_s;
    case TransferProperty::ExcludedExpense: return u"지출 제외"_s;
    case TransferProperty::ExcludedIncome: return u"수입 제외"_s;
    default: return QString();
    }
}
