/*
 * Turns text into ledger amounts and holds them to one bound. IsAmountTextInRange goes through
 * ReadAmount, which parses the text and then asks IsAmountInRange. That check and the refusal
 * message both take the bound from AmountLimit, so they follow the same display setting.
 */
#include "core/Amount.h"

#include "core/Settings.h"
#include "core/Utility.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace sorami {

double AmountLimit() { return bDollorDot.Get() != 0 ? 1e13 : 1e15; }

bool IsAmountInRange(double amount) { return std::isfinite(amount) && std::fabs(amount) <= AmountLimit(); }

bool ReadAmount(const QString& text, double& amount)
{
    amount = 0;
    if (QString(text).remove(u',').trimmed().isEmpty())
        return true;
    // Grouping commas belong to plain numbers: "1,0e00" is a stray "e" in
    // 1,000, not 10.
    if (text.contains(u',') && (text.contains(u'e') || text.contains(u'E')))
        return false;
    const std::optional<double> value = ParseWholeNumberSaturating(text);
    if (!value)
        return false;
    // Set before the range check, so a refused number still reaches the caller: "2e15" gives false
    // with amount 2e15.
    amount = *value;
    return IsAmountInRange(amount);
}

bool IsAmountTextInRange(const QString& text)
{
    double amount = 0;
    return ReadAmount(text, amount);
}

QString AmountOutOfRangeMessage(const QString& where)
{
    const QString limit = FormatMoney(AmountLimit(), true);
    return u"%1: 쓸 수 없는 금액입니다.\n\n금액은 -%2부터 %2까지의 숫자로 쓸 수 있습니다."_s.arg(where, limit);
}

} // namespace sorami
