#pragma once
// The program's small shared utilities: money and number texts, date texts
// and SQL literals, month stepping, interest, the accounting period, the
// names of transaction types and properties, and the product's message box.
//
// Numbers are formatted and parsed the C way ("." as decimal point) whatever
// the process locale. "Today" is sorami::Today() (core/AppServices.h).

#include "core/FormatString.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace sorami {

// ---- numbers ----------------------------------------------------------------

// The display form of an amount: commas every 3 digits (4 with Money4Digit),
// trailing zeros of the fraction cut; two decimals always with bDollorDot
// unless keepAllDecimals. Never "-0": an amount that shows as zero has no sign.
QString FormatMoney(double amount, bool keepAllDecimals = false);
// The leading number of a text with every "," removed ("1,000원" is 1000):
// blanks skipped, sign, digits, decimal point, exponent. 0 when there is no
// number, and 0 when it does not fit (never inf, nan or an overflowed value).
double ParseDouble(const QString& text);
// The same, except that a number too large for a double reads as the largest
// double of its sign instead of 0, so that the amount rule (core/Amount.h)
// refuses it rather than taking it as nothing.
double ParseDoubleSaturating(const QString& text);
// The leading number of a text as ParseDoubleSaturating reads it; none when
// no number starts the text ("nan", "inf", "abc", "-" and "" are none).
std::optional<double> ParseLeadingNumberSaturating(const QString& text);
// The number a whole text is, read as ParseDouble reads: blanks at either end
// and every "," allowed, nothing else ("50만원", "ab" and "" are no number).
// None also when it does not fit.
std::optional<double> ParseWholeNumber(const QString& text);
// The same, except that a number too large for a double is the largest
// double of its sign, as ParseDoubleSaturating reads it.
std::optional<double> ParseWholeNumberSaturating(const QString& text);
// A number text grouped as FormatMoney groups an amount, digit for digit as
// it stands: its commas dropped, then commas every 3 digits (4 with
// Money4Digit) of the part before the decimal point.
QString GroupDigits(const QString& number);
// The same for a decimal integer; 0 when it does not fit an int.
int ParseInt(const QString& text);
QString IntToString(int value);       // "%d"
QString DoubleToString(double value); // "%f"

// ---- dates ------------------------------------------------------------------

// "%d-%02d-%02d"
QString FormatDate(int year, int month, int day);
QString FormatDate(const QDate& date);
// "%04d-%02d-%02d": a date as the ledger file stores it (t_date and the
// other date columns). Days the month lacks (and day 0) stay as written.
QString FormatStoredDate(int year, int month, int day);
// The same of a date; "" for an invalid one.
QString FormatStoredDate(const QDate& date);
// "'%04d-%02d-%02d'": the quoted SQL date literal of the ledger file.
QString FormatSqlDate(int year, int month, int day);
QString FormatSqlDate(const QDate& date);
// Doubles every single quote in place; returns how many there were.
int EscapeSqlQuotes(QString& text);
// "year-month-day" (parts after the third ignored). False, outputs untouched,
// with fewer than three parts, a year outside 1..9999, a month outside 1..12
// or a day outside the month.
bool ParseDate(const QString& text, int& year, int& month, int& day);
// The same into a QDate (invalid when it does not parse).
QDate ParseDate(const QString& text);

// A period read from two date fields.
struct _tagDateRange {
    int startYear = 0;
    int startMonth = 0;
    int startDay = 0;
    int endYear = 0;
    int endMonth = 0;
    int endDay = 0;
};

// Parses both texts into range; false without a message when either does not
// parse; false after the box "시작날짜가 끝날짜보다 더 뒤입니다." when the end date
// is before the start date (the dates are compared, not the texts).
bool GetDateRange(const QString& startText, const QString& endText, _tagDateRange& range);

// ---- names ------------------------------------------------------------------

QString GetTransferTypeName(int type);            // "수입" "지출" "이체", else "NULL"
QString GetTransferPropertyName(int property);    // long names, else "NULL"
QString GetTransferPropertyShortName(int property); // short names, else ""

// ---- months, interest, periods ----------------------------------------------

// Next month, on the given day (the month's last day when day is 0 or past
// its end). The QDateTime form sets the time to 00:00:00.
void AddMonth(QDate& date, int day);
void AddMonth(QDateTime& date, int day);
// AddMonth count times (nothing for count <= 0).
void AddMonths(QDate& date, int count, int day);
void AddMonths(QDateTime& date, int count, int day);

// While the date is a holiday or a Saturday, one day on (backwards with
// mode 2). Implemented with the Korean calendar (core/BusinessDay.cpp).
void NextBusinessDay(QDateTime& date, int mode);
void NextBusinessDay(QDate& date, int mode);

// amount + rate * months * amount / 100 / 12, the rate a yearly percentage;
// the amount unchanged when the rate is empty, 0 or negative. The rate is
// read with its decimals, as the user typed it: "5.5" is 5.5 %, not 5 %
// (card issuers quote rates such as 5.5 % or 19.9 %, and a user who types
// one means it).
double AddMonthlyInterest(double amount, int months, const QString& rateText);

// ---- amounts the program computes ----------------------------------------------

// The currency's unit: 0.01 with bDollorDot (cents), else 1 (whole won).
double MoneyUnit();
// An amount the program computes itself, rounded to the currency's unit,
// halves away from zero. Amounts a user types are never passed through it.
// The amount counts as the decimal it shows (its shortest text), so 1.005
// with cents is 1.01 although its double lies a hair below 1.005.
double RoundMoney(double amount);
// The monthly principal of an installment purchase: total / months, rounded.
// Schedules are computed exactly in whole units of the currency (won, or
// cents with bDollorDot) from the decimals the amounts and the rate show
// (core/Instalment.cpp), so that every half is rounded away from zero.
double InstalmentPrincipal(double total, int months);
// One payment of an installment purchase of `total` over `months` months at
// the yearly rate, with `remaining` payments still to make counting this one
// (months for the first, 1 for the last): the monthly principal with the
// month's interest (AddMonthlyInterest), rounded. The last payment takes
// what the rounding left, so that the payments add up to the total plus the
// schedule's interest. `monthly` is the stored principal; a total that
// cannot be its months' sum (a row written elsewhere) counts as
// monthly * months.
double InstalmentPayment(double monthly, double total, int months, int remaining, const QString& rateText);

// The accounting month that holds today (sorami::Today()), starting on day
// bBasisDay (0 = the last day of a month).
void GetAccountingPeriod(int& startYear, int& startMonth, int& startDay, int& endYear, int& endMonth, int& endDay);
// The same for a given today and first day (a negative first day counts as 1).
void GetAccountingPeriodFor(const QDate& today, int basisDay, QDate& start, QDate& end);

// ---- message boxes ------------------------------------------------------------

// A message box captioned "소라미2" through the message-box service; returns
// the button pressed (IDOK, IDYES, ...).
int AppMessageBox(const QString& text, unsigned type = 0);
// "<text>\n\n정말로 삭제하겠습니까?" with Yes and No; true for Yes.
bool ConfirmDelete(const QString& text);
// Why a name typed for an entry (an account, a high category, a co-user,
// an anniversary) cannot be taken; empty when it can. It must not be blank,
// and no other entry at the same level may have it already (blanks at
// either end not counted). names: every name at that level, the entry's own
// included; oldName: the entry's name before (none for a new entry). A name
// left as it was is always taken, so that entries stored before, twins
// included, keep working.
QString NameProblem(const QString& name, const std::optional<QString>& oldName, const QStringList& names);
// The same, telling the user the problem (a warning box); true when taken.
bool AcceptName(const QString& name, const std::optional<QString>& oldName, const QStringList& names);

// Asks whether amounts of 0 are to be allowed from now on (No is the
// default); Yes stores the answer and gives true.
bool AskToAllowZeroAmounts();

} // namespace sorami
