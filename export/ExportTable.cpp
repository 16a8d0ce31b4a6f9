/*
 * Turns an ExportTable into tab-separated text, an HTML table or an xlsx workbook and saves the
 * result. The text and HTML writers build one string from the title, the captions and then the
 * rows, reading cells through the table's accessors. The workbook writer feeds an XlsxBook cell by
 * cell instead, so that amounts, counts and dates can stay numbers. In each case the content is
 * complete in memory before SaveWholeFile gets it.
 */
#include "export/ExportTable.h"

#include "core/Utility.h"
#include "export/XlsxBook.h"

#include <QByteArray>
#include <QDate>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace sorami::exporting {

ExportNumber ParseExportNumber(const QString& text)
{
    ExportNumber n;
    n.value = ParseDouble(text);
    // The point is looked for in the text, not in the value, so "12.00" keeps its two decimals
    // although the value is whole.
    n.decimals = text.contains(u'.');
    if (!n.decimals)
        n.value = std::trunc(n.value);
    if (n.value == 0)
        n.value = 0; // no "-0"
    return n;
}

// There is no letter for zero, hence column - 1 in both places: 26 gives first 0 and "Z", 27 gives
// first 1 and "AA", 256 gives first 9 and remainder 21, "IV".
QString ExcelColumnName(int column)
{
    if (column < 1 || column > 256)
        return {};
    QString name;
    const int first = (column - 1) / 26;
    if (first > 0)
        name += QChar(u'A' + first - 1);
    name += QChar(u'A' + (column - 1) % 26);
    return name;
}

namespace {

// One line of the text file: a tab or line break inside a text would split
// the row, so it becomes a blank.
void AppendTextCell(QString& line, const QString& text)
{
    for (QChar c : text)
        line += (c == u'\t' || c == u'\r' || c == u'\n') ? QChar(u' ') : c;
    line += u'\t';
}

QString Escaped(const QString& text) { return text.toHtmlEscaped(); }

} // namespace

QByteArray TextBytes(const ExportTable& table)
{
    QString out;
    // A rough guess of 12 characters a cell, with two extra rows for title and captions; a wrong
    // guess costs only a reallocation.
    out.reserve(qsizetype(table.rows.size() + 2) * qsizetype(table.columns.size() + 1) * 12);
    // Becomes the three-byte UTF-8 mark in toUtf8.
    out += QChar(0xFEFF);
    AppendTextCell(out, table.title);
    out += u"\r\n";
    for (const ExportTable::Column& c : table.columns)
        AppendTextCell(out, c.caption);
    out += u"\r\n";
    const qsizetype cols = table.columns.size();
    for (size_t r = 0; r < table.rows.size(); ++r) {
        // An empty cell still adds its tab, so later cells stay under their captions. The last
        // cell of a line has a tab after it too.
        for (qsizetype c = 0; c < cols; ++c)
            AppendTextCell(out, table.cell(qsizetype(r), c));
        out += u"\r\n";
    }
    return out.toUtf8();
}

QByteArray HtmlBytes(const ExportTable& table)
{
    QString out;
    out.reserve(qsizetype(table.rows.size() + 2) * qsizetype(table.columns.size() + 1) * 24);
    out += u"<meta charset=\"utf-8\">\r\n";
    out += u"<TR><td>";
    out += Escaped(table.title);
    out += u"</td></TR>\r\n";
    out += u"<Table width=100% border=1 cellspacing=0 cellpadding=4><TR>";
    for (const ExportTable::Column& c : table.columns)
    {
        out += u"<td>";
        out += Escaped(c.caption);
        out += u"</td>";
    }
    out += u"</TR>\r\n";
    const qsizetype cols = table.columns.size();
    for (size_t r = 0; r < table.rows.size(); ++r) {
        out += u"<TR>";
        for (qsizetype c = 0; c < cols; ++c) {
            const QString text = table.cell(qsizetype(r), c);
            out += table.columns[c].numeric ? QStringView(u"<td align=right>") : QStringView(u"<td>");
            // The entity is markup and must not pass through Escaped, which would turn its
            // ampersand into visible text.
            out += text.isEmpty() ? u"&nbsp;"_s : Escaped(text);
            out += u"</td>";
        }
        out += u"</TR>\r\n";
    }
    out += u"</Table>";
    return out.toUtf8();
}

bool WriteText(const ExportTable& table, const QString& path, SaveError* error)
{
    return SaveWholeFile(path, TextBytes(table), error);
}

bool WriteHtml(const ExportTable& table, const QString& path, SaveError* error)
{
    return SaveWholeFile(path, HtmlBytes(table), error);
}

bool WriteXlsx(const ExportTable& table, const QString& path, SaveError* error)
{
    // The workbook is made in memory and then saved whole, so that a
    // failure leaves the target as it was.
    using Style = XlsxBook::Style;
    XlsxBook book;
    const qsizetype cols = table.columns.size();
    // The bounds check is for the title, which asks for column 0 even when the table has no
    // columns.
    const auto textStyle = [&](qsizetype c) {
        return c < cols && table.columns[c].numeric ? Style::TextRight : Style::Text;
    };
    // An empty text counts as success and leaves no cell in the sheet.
    const auto text = [&](int row, qsizetype col, const QString& value, Style style) {
        return value.isEmpty() || book.Text(row, int(col), value, style);
    };
    // Widths go in before the first cell: XlsxBook writes them at the head of the sheet and
    // ignores SetColumn after that.
    for (qsizetype c = 0; c < cols; ++c) {
        const bool numeric = table.columns[c].numeric;
        book.SetColumn(int(c), numeric ? (table.wideNumeric ? 15 : 10) : 15, numeric ? Style::Right : Style::General);
    }
    // XlsxBook takes cells only row by row and left to right, so title, captions and rows are
    // written in this order. Rows count from 0 here: row 0 is A1, row 1 stays empty.
    bool ok = text(0, 0, table.title, textStyle(0));
    for (qsizetype c = 0; c < cols && ok; ++c)
        ok = text(2, c, table.columns[c].caption, textStyle(c));
    for (size_t r = 0; r < table.rows.size() && ok; ++r) {
        const int row = int(r) + 3;
        for (qsizetype c = 0; c < cols && ok; ++c) {
            const ExportTable::Column& column = table.columns[c];
            double value = 0;
            if (table.kind(qsizetype(r), c) == CellKind::Percent && table.value(qsizetype(r), c, value)) {
                // A share is a number in a numeric column, its text ("12.5%")
                // in another, as a share's text was.
                ok = column.numeric ? book.Number(row, int(c), value, Style::Decimal)
                                    : book.Text(row, int(c), table.cell(qsizetype(r), c), Style::Text);
                continue;
            }
            // For example, 2024-01-01 is Julian day 2460311; less 2415019 for day 0 that leaves
            // 45292. A value in a Text column does not enter here and is written below as its
            // display text.
            if (column.kind != CellKind::Text && table.value(qsizetype(r), c, value)) {
                // A value cell: an amount or a count as a number, with two
                // decimals when its display text has a decimal point (as for
                // an amount text); a day (its Julian day) as a date, counted
                // from the workbook's day 0, 1899-12-30.
                if (column.kind == CellKind::Date)
                    ok = book.Number(row, int(c), value - double(QDate(1899, 12, 30).toJulianDay()), Style::Date);
                else
                    ok = book.Number(row, int(c), value,
                                     CellText(column.kind, value).contains(u'.') ? Style::Decimal : Style::Integer);
                continue;
            }
            const QString cell = table.cell(qsizetype(r), c);
            if (cell.isEmpty())
                continue;
            if (column.numeric) {
                const ExportNumber n = ParseExportNumber(cell);
                ok = book.Number(row, int(c), n.value, n.decimals ? Style::Decimal : Style::Integer);
            } else {
                ok = book.Text(row, int(c), cell, Style::Text);
            }
        }
    }
    QByteArray bytes;
    // When a cell has failed, Pack is not tried; either way the book holds the reason.
    if (!ok || !book.Pack(&bytes)) {
        if (error)
            *error = {0, book.error()};
        return false;
    }
    return SaveWholeFile(path, bytes, error);
}

} // namespace sorami::exporting
