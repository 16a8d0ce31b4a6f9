#include "DB/ReportGrid.h"

void ReportGrid::Clear()
{
    rows.clear();
    columns.clear();
}

int ReportGrid::AddColumn(const QString& header, bool rightAligned, int width)
{
    columns.append({header, rightAligned, width, false});
    for (ReportRow& r : rows)
        r.cells.resize(r.cells.size() + 1);
    return int(columns.size()) - 1;
}

void ReportGrid::SetMoneyColumn(int column)
{
    if (column >= 0 && column < columns.size())
        columns[column].money = true;
}

int ReportGrid::AddRow(const QStringList& cells, qint64 data)
{
    ReportRow row;
    row.cells = cells;
    if (row.cells.size() < columns.size())
        row.cells.resize(columns.size());
    row.data = data;
    rows.append(std::move(row));
    return int(rows.size()) - 1;
}

ListCells& ReportGrid::CellsOf(int row)
{
    while (rows.size() <= row)
        rows.emplaceBack().cells.resize(columns.size());
    return rows[row].cells;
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

QString ReportGrid::Cell(int row, int column) const
{
    if (row < 0 || row >= rows.size() || column < 0 || column >= rows[row].cells.size())
        return {};
    return rows[row].cells[column];
}

void ReportGrid::SetItemData(int row, qint64 data)
{
    if (row >= 0 && row < rows.size())
        rows[row].data = data;
}

void ReportGrid::SetCellColor(int row, int column, uint32_t color)
{
    if (row >= 0 && row < rows.size())
        rows[row].cellColors.insert(column, color);
}

void ReportGrid::SetRowColor(int row, uint32_t color)
{
    if (row >= 0 && row < rows.size())
        rows[row].rowColor = color;
}

std::optional<uint32_t> ReportGrid::CellColor(int row, int column) const
{
    if (row < 0 || row >= rows.size())
        return std::nullopt;
    const auto it = rows[row].cellColors.constFind(column);
    if (it == rows[row].cellColors.constEnd())
        return std::nullopt;
    return *it;
}
