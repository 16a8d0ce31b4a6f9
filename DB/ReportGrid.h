#pragma once
// A report as data: columns (header, alignment, width, money sort, kind),
// rows of cells (texts, and amounts and days as values) with an item-data
// value, and the row and cell highlight colours.
// The report functions fill one; the report screens copy it into their list
// control. Colours are Windows colour references (0x00BBGGRR).

#include "core/ListCells.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

struct ReportColumn {
    QString header;
    bool rightAligned = false;
    int width = 0;
    bool money = false; // sorts as an amount
    // What the column's cells hold: a right-aligned column holds amounts
    // (and a share column its "%" texts), another texts unless set.
    CellKind kind = CellKind::Text;
};

// A report row is a list row: a report's rows become its list's rows as
// they are.
using ReportRow = ListRow;

class ReportGrid {
public:
    // Rows, columns and colours gone.
    void Clear();

    int AddColumn(const QString& header, bool rightAligned, int width);
    void SetMoneyColumn(int column);
    void SetColumnKind(int column, CellKind kind);

    // Appends a row; its cells are padded to the column count.
    int AddRow(const QStringList& cells = {}, qint64 data = 0);
    // Sets a cell, first appending empty rows up to and including row.
    void SetCell(int row, int column, const QString& text);
    // Sets the cells of a row from column on to texts (likewise).
    void SetCells(int row, int column, QStringList texts);
    // Likewise, texts and values.
    void SetCells(int row, int column, std::vector<ListCells::Entry> cells);
    // Likewise, the texts moved out of cells.
    void SetCells(int row, int column, std::span<ListCells::Entry> cells);
    // Sets a cell to an amount (likewise).
    void SetMoney(int row, int column, double amount);
    QString Cell(int row, int column) const;
    // The amount a cell holds; 0 for a text or empty cell.
    double Number(int row, int column) const;

    void SetCellColor(int row, int column, uint32_t color);
    void SetRowColor(int row, uint32_t color);
    std::optional<uint32_t> CellColor(int row, int column) const;
    std::optional<uint32_t> RowColor(int row) const;

    int RowCount() const { return int(rows.size()); }
    int ColumnCount() const { return int(columns.size()); }

    QList<ReportColumn> columns;
    std::vector<ReportRow> rows;

private:
    // The cells of a row, first appending empty rows up to and including it.
    ListCells& CellsOf(int row);
};
