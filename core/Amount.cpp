#include "core/Amount.h"

#include "core/Utility.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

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
    return u"%1: 허용 범위를 벗어난 금액입니다.\n\n금액은 -%2부터 %2까지 쓸 수 있습니다."_s.arg(where, limit);
}

} // namespace sorami
