#pragma once
// Reading decimal number texts that do not fit a double.

#include <QByteArray>

namespace qpx {

// For a decimal number text in the C form (sign, digits, point, exponent)
// that std::from_chars found out of range: the largest double of its sign
// when the number is too large for a double, 0 when it is too small. Readers
// of amounts use it so that a huge number stays huge (and an amount rule can
// refuse it) instead of turning into 0.
double OutOfRangeValue(const QByteArray& number);

} // namespace qpx
