// The row a day list selects, and the property names.

#include "DB/TransferDao.h"
#include "core/Settings.h"
#include "core/Utility.h"

using namespace Qt::Literals::StringLiterals;

namespace TransferDao {

// Keeps a day list's wished row inside the list and turns property codes into Korean labels,
// working from the arguments alone.
int DayListSelection(int selectRow, int rowCount)
{
    if (rowCount <= 0)
        return -1;
    // With 5 rows, 2 stays 2, while -1 or 5 gives 4.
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
    // Codes without a label here, such as InvestTransfer, end up empty too.
    default: return QString();
    }
}
