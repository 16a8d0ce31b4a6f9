/*
 * Derives a row source with a C++ kind lookup and a SQL condition from one type-to-kind mapping,
 * so both agree.
 */
#include "DB/ItemFiling.h"

#include "DB/LedgerCodes.h"

using namespace Qt::Literals::StringLiterals;

namespace ItemFiling {

int KindOfType(int type)
{
    // The stored numbers cross over: type 0 gives kind 1, type 1 gives kind 0, 2 stays 2.
    switch (type) {
    case Code(TransferType::Income): return Code(ItemKind::Income);
    case Code(TransferType::Expense): return Code(ItemKind::Expense);
    case Code(TransferType::Transfer): return Code(ItemKind::Transfer);
    default: return -1;
    }
}

QString FiledItemsSql()
{
    return u"select lowkey, highkey, highname, lowname, highorder, loworder, income from itemview "
           "where highkey in (select it_key from t_item where it_highkey=-1)"_s;
}

QString UncategorisedSql()
{
    // KindOfType() of t_type in SQL: NULL for no type.
    QString kind = u"case t_type"_s;
    for (const TransferType type : {TransferType::Income, TransferType::Expense, TransferType::Transfer})
        kind += u" when %1 then %2"_s.arg(Code(type)).arg(KindOfType(Code(type)));
    // Without an else, another type yields NULL; income = NULL matches no row, so not exists is
    // true. A NULL t_low ends the same way.
    kind += u" end"_s;
    return u"not exists (select 1 from itemview where lowkey = t_low and "
           "highkey in (select it_key from t_item where it_highkey=-1) and income = "_s
        + kind + u")"_s;
}

} // namespace ItemFiling
