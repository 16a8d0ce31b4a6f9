#pragma once
// The one rule for amounts that enter the ledger from anywhere: typed in an
// entry dialog, read from a spreadsheet, fetched from the phone, copied from
// a first-generation file, or taken from a stored template. Such an amount
// is a number, finite, and within a bound that keeps it exact in a double:
// +-1,000,000,000,000,000 in whole won, +-10,000,000,000,000 with cents (the
// decimal display, bDollorDot). Anything else ("nan", "inf", a text that is
// no number, a number beyond the bound) is refused with a message that names
// where it stood (a row, a field), and nothing is written. Amounts the
// program computes itself are not held to it, and the data layer refuses
// only what is not a number at all.
//
//     double amount = 0;
//     if (!ReadAmount(edit->text(), amount)) {
//         AppMessageBox(AmountOutOfRangeMessage(u"금액"_s));
//         return;
//     }

#include <QString>

namespace sorami {

// The largest amount either way under the current display: 10^15 in whole
// won, 10^13 with cents (so that a cent stays a cent: a double holds 15
// significant digits).
double AmountLimit();

// Whether an amount may enter: finite and within +-AmountLimit().
bool IsAmountInRange(double amount);

// The amount of a text: an empty (or blank) text is 0; any other must be a
// number as a whole, read as ParseWholeNumberSaturating reads it (blanks at
// either end and grouping commas allowed, but not in a number in exponent
// form such as 1.5e3). False when it is no number or
// the amount breaks the rule; amount then holds the number read (the
// largest double of its sign for one too large), or 0 when there is none.
bool ReadAmount(const QString& text, double& amount);
// Whether a text's amount keeps the rule.
bool IsAmountTextInRange(const QString& text);

// The refusal shown to the user, naming where the amount stood ("3번째 줄",
// "수수료"), with the bound that applies: "<where>: 쓸 수 없는 금액입니다.\n\n
// 금액은 -...부터 ...까지의 숫자로 쓸 수 있습니다.".
QString AmountOutOfRangeMessage(const QString& where);

} // namespace sorami
