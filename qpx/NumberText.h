#pragma once
// Reading decimal number texts: the one reading of a number that every
// amount, rate and template number of the program goes through, whether
// typed, imported, fetched from the phone or read from a stored template.

#include <QByteArray>
#include <QStringView>

#include <string>

namespace qpx {

// The decimal number at the start of a text, in the C form: blanks skipped
// (space, \t \n \v \f \r), an optional sign, digits with at most one decimal
// point (at least one digit), and an exponent where digits follow its "e" or
// "E" (with an optional sign). "inf", "nan" and hexadecimal forms are no
// number. Returns the number as ASCII, a leading "+" dropped ("-12.5e+3"),
// and sets end to the index just after it; returns an empty text, end
// untouched, when no number starts the text. With skipCommas every ","
// is passed over as if it were not there ("1,000" is 1000, as the display
// groups amounts). (A std::string: the short texts of amounts need no
// allocation.)
std::string ScanNumber(QStringView text, qsizetype& end, bool skipCommas = false);

// The double of a ScanNumber text; false for an empty one and for one that
// does not fit a double. With saturate, a number too large for a double is
// the largest double of its sign and one too small to tell from zero is 0.
bool NumberValue(const std::string& number, double& value, bool saturate);

// For a decimal number text in the C form (sign, digits, point, exponent)
// that std::from_chars found out of range: the largest double of its sign
// when the number is too large for a double, 0 when it is too small. Readers
// of amounts use it so that a huge number stays huge (and an amount rule can
// refuse it) instead of turning into 0.
double OutOfRangeValue(const QByteArray& number);

} // namespace qpx
