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
// The same for a decimal integer; 0 when it does not fit an int.
int ParseInt(const QString& text);
QString IntToString(int value);       // "%d"
QString DoubleToString(double value); // "%f"

// ---- dates ------------------------------------------------------------------

// "%d-%02d-%02d"
QString FormatDate(int year, int month, int day);
QString FormatDate(const QDate& date);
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

// amount + rate * months * amount / 100 / 12, the rate a yearly percentage
// read as a decimal ("5.5" is 5.5 %); the amount unchanged when the rate is
// empty, 0 or negative.
double AddMonthlyInterest(double amount, int months, const QString& rateText);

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

} // namespace sorami
