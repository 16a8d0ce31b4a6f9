#pragma once
// The one rule for amounts that enter the ledger from anywhere: typed in an
// entry dialog, read from a spreadsheet, fetched from the phone, copied from
// a first-generation file, or taken from a stored template. Such an amount
// is a finite number within +-1,000,000,000,000,000; anything else is
// refused with a message that names where it stood (a row, a field), and
// nothing is written. Amounts the program computes itself are not held to
// it, and the data layer refuses only what is not a number at all.
//
//     double amount = 0;
//     if (!ReadAmount(edit->text(), amount)) {
//         AppMessageBox(AmountOutOfRangeMessage(u"금액"_s));
//         return;
//     }

#include <QString>

namespace sorami {

// The largest amount either way.
inline constexpr double kAmountLimit = 1e15;

// Whether an amount may enter: finite and within +-kAmountLimit.
bool IsAmountInRange(double amount);

// The amount of a text as ParseDouble reads it (commas ignored; no number is
// 0). False when that amount breaks the rule, a number too large for a double
// included; amount then holds the value read (the largest double of its sign
// for one too large).
bool ReadAmount(const QString& text, double& amount);
// Whether a text's amount keeps the rule.
bool IsAmountTextInRange(const QString& text);

// The refusal shown to the user, naming where the amount stood ("3번째 줄",
// "수수료"): "<where>: 허용 범위를 벗어난 금액입니다.\n\n금액은 ...".
QString AmountOutOfRangeMessage(const QString& where);

} // namespace sorami
