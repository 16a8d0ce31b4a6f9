#pragma once
// A list as it is exported: a title, the columns (caption, whether the
// column holds amounts, what its cells hold) and the rows' cells: texts, and
// values (amounts, dates, counts) kept as values. No widgets: the screens
// fill it from what a list shows.
//
// The writers below put it into an xlsx workbook, an HTML table or a text
// file. Each saves the whole file or nothing (SaveWholeFile): on failure
// the target path is left as it was (an existing file untouched, no partial
// file) and the reason is returned in *error.

#include "core/ListCells.h"
#include "core/SafeSave.h"

#include <QList>
#include <QString>
#include <vector>

namespace sorami::exporting {

struct ExportTable {
    struct Column {
        QString caption;
        bool numeric = false; // amounts: numbers in the workbook, right-aligned
        int source = -1;      // index into each row's cells; -1 = the column's own position
        CellKind kind = CellKind::Text; // what the list's column holds
    };

    QString title;
    QList<Column> columns;
    // Numeric columns are 15 characters wide instead of 10 in the workbook.
    bool wideNumeric = false;
    // One entry per row, cells addressed through Column::source.
    std::vector<ListCells> rows;

    // The text of a row in a column (a value's display text); empty when the
    // row has no such cell.
    QString cell(qsizetype row, qsizetype col) const { return rows[size_t(row)].value(Source(col)); }
    // What the cell holds: Text for a text (or empty) cell.
    CellKind kind(qsizetype row, qsizetype col) const { return rows[size_t(row)].kind(Source(col)); }
    // Whether the cell holds a value (then in value), not a text.
    bool value(qsizetype row, qsizetype col, double& value) const
    {
        const ListCells& cells = rows[size_t(row)];
        const qsizetype at = Source(col);
        if (!cells.hasValue(at))
            return false;
        value = cells.number(at);
        return true;
    }

private:
    qsizetype Source(qsizetype col) const
    {
        const Column& c = columns[col];
        return c.source < 0 ? col : c.source;
    }
};

// The number an amount text in a numeric column becomes, and whether it
// keeps two decimals: commas removed, the leading number taken (0 when there
// is none); with a decimal point anywhere in the text the value keeps two
// decimals, otherwise it is cut toward zero to a whole number.
struct ExportNumber {
    double value = 0;
    bool decimals = false;
};
ExportNumber ParseExportNumber(const QString& text);

// Excel's A1 name of a column counted from 1 (1 → "A", 27 → "AA", 256 → "IV");
// empty outside 1..256.
QString ExcelColumnName(int column);

// The first sheet of a new workbook: A1 the title, row 2 empty, the captions
// in row 3, one row per list row from row 4. Amount and count values are
// numbers (with the number formats of amount texts), date values dates (the
// date format "yyyy-mm-dd"); an amount text in a numeric column becomes the
// number ParseExportNumber reads.
bool WriteXlsx(const ExportTable& table, const QString& path, SaveError* error = nullptr);
// A table in UTF-8 with a charset declaration; every text escaped.
bool WriteHtml(const ExportTable& table, const QString& path, SaveError* error = nullptr);
// Tab-separated UTF-8 with a byte-order mark and CRLF line ends.
bool WriteText(const ExportTable& table, const QString& path, SaveError* error = nullptr);

// The bytes the HTML and text writers put into their files.
QByteArray HtmlBytes(const ExportTable& table);
QByteArray TextBytes(const ExportTable& table);

} // namespace sorami::exporting
