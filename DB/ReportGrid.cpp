/*
 * Stores a report as column descriptions and rows of cells. Cell writers ignore negative positions
 * and otherwise go through CellsOf, which appends rows until the wanted one exists, so rows can be
 * filled out of order. Colour setters and readers never add rows: a colour set on a row that does
 * not exist yet is dropped, so cells have to be written before their colours.
 */
#include "DB/ReportGrid.h"

#include <algorithm>

void ReportGrid::Clear()
{
    rows.clear();
    columns.clear();
}

int ReportGrid::AddColumn(const QString& header, bool rightAligned, int width)
{
    // The kind follows the alignment, but the money flag stays false until SetMoneyColumn is
    // called.
    columns.append({header, rightAligned, width, false, rightAligned ? CellKind::Money : CellKind::Text});
    // Existing rows grow by one from their own size, so a row longer than the columns keeps its
    // extra cells.
    for (ReportRow& r : rows)
        r.cells.resize(r.cells.size() + 1);
    return int(columns.size()) - 1;
}

void ReportGrid::SetMoneyColumn(int column)
{
    if (column >= 0 && column < columns.size())
        columns[column].money = true;
}

void ReportGrid::SetColumnKind(int column, CellKind kind)
{
    if (column >= 0 && column < columns.size())
        columns[column].kind = kind;
}

int ReportGrid::AddRow(const QStringList& cells, qint64 data)
{
    ReportRow row;
    row.cells = cells;
    // Only short rows are resized: with 3 columns, 1 cell becomes 3, while 5 cells stay 5 instead
    // of being cut.
    if (row.cells.size() < columns.size())
        row.cells.resize(columns.size());
    row.data = qintptr(data);
    rows.push_back(std::move(row));
    return RowCount() - 1;
}

ListCells& ReportGrid::CellsOf(int row)
{
    // With 2 rows, asking for row 4 appends rows 2, 3 and 4. The reference returned below points
    // into the vector, so it must not be kept across another added row.
    while (RowCount() <= row)
        rows.emplace_back().cells.resize(columns.size());
    return rows[size_t(row)].cells;
}

void ReportGrid::SetCell(int row, int column, const QString& text)
{
    if (row >= 0 && column >= 0)
        CellsOf(row).set(column, text);
}

void ReportGrid::SetCells(int row, int column, QStringList texts)
{
    if (row >= 0 && column >= 0)
        CellsOf(row).setRun(column, std::move(texts));
}

void ReportGrid::SetCells(int row, int column, std::vector<ListCells::Entry> cells)
{
    if (row >= 0 && column >= 0)
        CellsOf(row).setRun(column, std::move(cells));
}

void ReportGrid::SetCells(int row, int column, std::span<ListCells::Entry> cells)
{
    if (row >= 0 && column >= 0)
        CellsOf(row).setRun(column, cells);
}

void ReportGrid::SetMoney(int row, int column, double amount)
{
    if (row >= 0 && column >= 0)
        CellsOf(row).setValue(column, CellKind::Money, amount);
}

QString ReportGrid::Cell(int row, int column) const
{
    // The column is checked against the row's own cells, since rows can differ in length from the
    // column list.
    if (row < 0 || row >= RowCount() || column < 0 || column >= rows[size_t(row)].cells.size())
        return {};
    return rows[size_t(row)].cells[column];
}

double ReportGrid::Number(int row, int column) const
{
    if (row < 0 || row >= RowCount() || column < 0)
        return 0;
    return rows[size_t(row)].cells.number(column);
}

void ReportGrid::SetCellColor(int row, int column, uint32_t color)
{
    if (row < 0 || row >= RowCount())
        return;
    auto& colors = rows[size_t(row)].cellColors;
    // A row holds at most one colour entry per column, so a repeated call replaces the earlier
    // colour.
    const auto it = std::find_if(colors.begin(), colors.end(), [column](const auto& c) { return c.first == column; });
    if (it != colors.end())
        it->second = color;
    else
        colors.emplace_back(column, color);
}

void ReportGrid::SetRowColor(int row, uint32_t color)
{
    if (row < 0 || row >= RowCount())
        return;
    // The flag is separate because 0 is itself a colour, black.
    rows[size_t(row)].hasRowColor = true;
    rows[size_t(row)].rowColor = color;
}

std::optional<uint32_t> ReportGrid::CellColor(int row, int column) const
{
    if (row < 0 || row >= RowCount())
        return std::nullopt;
    for (const auto& [c, color] : rows[size_t(row)].cellColors)
        if (c == column)
            return color;
    return std::nullopt;
}

std::optional<uint32_t> ReportGrid::RowColor(int row) const
{
    if (row < 0 || row >= RowCount() || !rows[size_t(row)].hasRowColor)
        return std::nullopt;
    return rows[size_t(row)].rowColor;
}
