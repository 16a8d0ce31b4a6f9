#pragma once
// CListImport: reads one workbook file (.xls or .xlsx) into a table of cell
// texts for the spreadsheet import dialog. Table row 0 is the header row;
// the dialog shows rows 1 onward as data.
//
// Two layouts: a generic sheet whose first row holds the column headings,
// and the account-book export of an outside web portal (the portal layout),
// chosen by the portal's marker word in the file name. The file itself is
// read straight from its format (import/SheetSource.h); a file that cannot
// be read gives one report and one message box, and no table.

#include "import/TextStore.h"

#include <QString>
#include <vector>

namespace sorami {

// The word in a file name that chooses the portal layout.
inline constexpr char16_t kPortalLayoutMarker[] = u"네이버";

class CListImport {
public:
    CListImport() = default;
    CListImport(const CListImport&) = delete;
    CListImport& operator=(const CListImport&) = delete;

    // Reads the file; true when the table was read. A failure is reported
    // (error report and message box) and leaves the table as it was.
    bool Import(const QString& path);
    // The same without report or box: the reason is in LastError().
    bool Read(const QString& path);
    // The report and the box of a failed Read.
    void ReportFailure(const QString& path) const;

    QString GetCell(int row, int column) const;
    int GetRowCount() const { return int(m_rowStart.size()); }
    int GetColumnCount() const { return m_columnCount; }
    // Why the last read failed (empty after a success).
    const QString& LastError() const { return m_error; }
    // Whether the last read, in the generic layout, found one heading at
    // most in the sheet's first row or no row under it: what a statement
    // gives whose title rows stand above its column headings. The headings
    // are still read from the first row; the user is told to remove the
    // title rows.
    bool FirstRowLacksHeadings() const { return m_lacksHeadings; }

    // The user id the error report names (the logged-in user's).
    static void SetReportUser(const QString& userId);

    // The message box text for a reason.
    static QString FailureText(const QString& reason);

private:
    bool ReadLayout(const QString& path, bool portal);

    // Appends a row of the texts given (columns A onward; the rest empty).
    void AppendRow(std::vector<QString>& cells);

    int m_columnCount = 0;
    bool m_lacksHeadings = false;
    // The texts of all cells, row after row, the cells of row r from
    // m_rowStart[r] on: a large table costs its characters and a few bytes a
    // cell, not a string object each.
    importer::TextStore m_cells;
    std::vector<qsizetype> m_rowStart; // first cell of each row in m_cells
    QString m_error;
};

} // namespace sorami
