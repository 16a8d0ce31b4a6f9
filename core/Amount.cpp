#include "core/Amount.h"

#include "core/Utility.h"

#include <cmath>

namespace sorami {

bool IsAmountInRange(double amount) { return std::isfinite(amount) && std::fabs(amount) <= kAmountLimit; }

bool ReadAmount(const QString& text, double& amount)
{
    amount = ParseDoubleSaturating(text);
    return IsAmountInRange(amount);
}

bool IsAmountTextInRange(const QString& text)
{
    double amount = 0;
    return ReadAmount(text, amount);
}

QString AmountOutOfRangeMessage(const QString& where)
{
    const QString limit = FormatMoney(kAmountLimit, true);
    return QStringLiteral("%1: 허용 범위를 벗어난 금액입니다.\n\n금액은 -%2부터 %2까지 쓸 수 있습니다.").arg(where, limit);
}

} // namespace sorami
