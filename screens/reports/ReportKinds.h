#pragma once
// The kinds of report the report panel offers, one row each: everything the
// panel decides by the kind is a field of its row, so that a new report is a
// new row and its fill function. The panel is given its rows as a span (the
// program's are ReportKinds()); a kind is the row at the selected line of the
// kinds list.

#include <QSet>
#include <QString>

#include <span>

class ReportGrid;

namespace sorami::reports {

// What a report is filled for: the period (start and end day, both
// included), the transaction type (TransferType; -1: none chosen) and the
// year of the year reports.
struct ReportRequest {
    int startYear = 0, startMonth = 0, startDay = 0;
    int endYear = 0, endMonth = 0, endDay = 0;
    int type = -1;
    int year = 0;
};

// Empties the grid and fills it with the report; false when the query failed
// (the failure has been reported).
using ReportFill = bool (*)(const ReportRequest& request, ReportGrid* grid);

// What a report covers, and so what its title names, what its detail view
// lists and whether the year list is shown.
enum class ReportSpan {
    Period,    // the start and end day; title arguments: start year, month, day, end year, month, day
    Year,      // the year of the year list, shown for it; title argument: the year
    AsOfToday, // the state of today; title arguments: today's year, month, day
};

// How the list of a report is shown.
enum class ReportLayout {
    Sums,   // names, then amounts
    Months, // names, then the twelve months: opened on this month, the rows
            // named at the left edge while their names are scrolled away
    Halves, // two halves side by side, fitted to the list's width
};

// The chart button's chart of a report.
enum class ReportChart {
    NoChart,      // the button is disabled
    PieOrBar,     // a menu chooses a pie or bars of the amounts, a value per row
    TwelveMonths, // grouped bars of the twelve months, in ten thousands
};

// The category a row's detail view lists.
enum class ReportDetail { NoDetail, HighItem, LowItem };

// The list columns an export writes as numbers: first and second (when not
// -1), or, onward, every column from first up to 99.
struct ReportExportColumns {
    int first = -1;
    int second = -1;
    bool onward = false;
    QSet<int> Columns() const;
};

struct ReportKind {
    const char16_t* text; // the line of the kinds list
    int code;             // the line's item data
    ReportSpan span;
    // printf-style, given the arguments of the span.
    const char16_t* title;
    ReportFill fill;
    // The first column of amounts (of the months in a year report); the
    // columns before it name the row, the last of them being the row's
    // label in a chart. The extras menu's deletions look at amounts from
    // here on; column 1 sorts as money when the amounts start there, as
    // text otherwise.
    int firstAmountColumn;
    ReportLayout layout;
    ReportChart chart;
    ReportDetail detail;
    ReportExportColumns exported;
    // The extras menu offers "비어있는 대분류 채우기".
    bool fillHighNamesEntry;
};

// The program's report kinds, in the order of the kinds list.
std::span<const ReportKind> ReportKinds();

// The title of a report of this kind: its format given the span's
// arguments, taken from the request (period, year) or today.
QString ReportTitle(const ReportKind& kind, const ReportRequest& request);

} // namespace sorami::reports
