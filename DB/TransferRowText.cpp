// The display texts of transaction rows: amounts, property names and the
// cells of the transaction list, the account ledger and the day lists.

#include "DB/TransferDao.h"
#include "core/Settings.h"
#include "core/Utility.h"

#include <QHash>

namespace {

QString PropertyWithCard(const TransListRow& r)
{
    QString p = sorami::GetTransferPropertyName(r.property);
    if (r.type == TransferType::Expense && r.card)
        p += QStringLiteral("(카드)");
    return p;
}

} // namespace

namespace TransferDao {

// The amount as the lists show it. A list of a year repeats its amounts many
// times: the texts of the last few thousand amounts are kept (for the
// grouping and decimal settings they were made with).
QString ListMoney(double amount)
{
    struct Cache {
        QHash<double, QString> texts;
        int group = -1;
        int dot = -1;
    };
    static thread_local Cache cache;
    const int group = sorami::Money4Digit.Get();
    const int dot = sorami::bDollorDot.Get();
    if (group != cache.group || dot != cache.dot || cache.texts.size() > 4096) {
        cache.texts.clear();
        cache.group = group;
        cache.dot = dot;
    }
    auto it = cache.texts.constFind(amount);
    if (it != cache.texts.constEnd())
        return *it;
    const QString text = sorami::FormatMoney(amount);
    cache.texts.insert(amount, text);
    return text;
}

QStringList TransListRowTexts(const TransListRow& r)
{
    const QString money = ListMoney(r.money);
    return { sorami::GetTransferTypeName(r.type), r.date, r.highName, r.lowName,
        r.type == TransferType::Expense ? money : QString(), r.type == TransferType::Expense ? QString() : money, PropertyWithCard(r),
        r.fromName, r.toName, r.memo, r.userName };
}

QStringList AccountLedgerRowTexts(const AccountLedgerRow& r)
{
    const QString money = sorami::FormatMoney(r.money);
    return { sorami::GetTransferTypeName(r.type), r.date, r.highName, r.lowName,
        r.type == TransferType::Expense ? money : QString(), r.type == TransferType::Expense ? QString() : money,
        sorami::FormatMoney(r.balance), PropertyWithCard(r), r.fromName, r.toName, r.memo, r.userName };
}

QStringList DayListRowTexts(const DayListRow& r, bool incomePane)
{
    const QString category = r.highName + QStringLiteral(" > ") + r.lowName;
    if (incomePane)
        return { r.type == TransferType::Income ? QStringLiteral("수") : QStringLiteral("이"), category,
            sorami::FormatMoney(r.money), r.memo };
    QString p = sorami::GetTransferPropertyShortName(r.property);
    if (r.card)
        p += QStringLiteral("(카)");
    return { category, sorami::FormatMoney(r.money), p, r.memo };
}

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
    case TransferProperty::Expense: return QStringLiteral("단순 지출");
    case TransferProperty::Mistake: return QStringLiteral("실수 지출");
    case TransferProperty::OneOff: return QStringLiteral("1회성 지출");
    case TransferProperty::Fixed: return QStringLiteral("고정 지출");
    case TransferProperty::Saving: return QStringLiteral("저축/투자");
    case TransferProperty::ExcludedExpense: return QStringLiteral("지출 제외");
    case TransferProperty::ExcludedIncome: return QStringLiteral("수입 제외");
    default: return QString();
    }
}
