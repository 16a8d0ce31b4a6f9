#pragma once
// A list's columns declared once, in one table: each column's title, width,
// alignment and kind (ListColumn) beside what it shows of the list's record
// (a text, or a value of the column's kind). The list's columns and its rows'
// cells both come from the table, so that a column's place, its header and
// its cells never part:
//
//     enum class FruitCol { Name, Price };
//     const RecordColumn<Fruit> kFruitColumns[] = {
//         {{u"이름"_s, 100, LVCFMT_LEFT, CellKind::Text}, [](const Fruit& f) { return TextCell(f.name); }},
//         {{u"값"_s, 80, LVCFMT_RIGHT, CellKind::Money}, [](const Fruit& f) { return ValueCell(CellKind::Money, f.price); }},
//     };
//     InsertRecordColumns(list, std::span(kFruitColumns));
//     list->SetItemCells(row, CellsOfRecord(std::span(kFruitColumns), fruit));

#include "controls/ListCtrl.h"

#include <span>
#include <vector>

template <class Record>
struct RecordColumn {
    ListColumn column;
    // The cell the column shows of a record.
    ListCells::Entry (*cell)(const Record&) = nullptr;
    // The column's texts tell rows apart: on paper they print whole.
    bool whole = false;
};

inline ListCells::Entry TextCell(const QString& text) { return {CellKind::Text, text, 0}; }
inline ListCells::Entry ValueCell(CellKind kind, double value) { return ListCells::Entry::Of(kind, value); }

// The cells of one record, a cell per column of the table.
template <class Record>
ListCells CellsOfRecord(std::span<const RecordColumn<Record>> table, const Record& record)
{
    std::vector<ListCells::Entry> entries;
    entries.reserve(table.size());
    for (const RecordColumn<Record>& c : table)
        entries.push_back(c.cell(record));
    ListCells cells;
    cells.setRun(0, std::span<ListCells::Entry>(entries));
    cells.resize(qsizetype(table.size()));
    return cells;
}

// Puts the table's columns into the list after the ones it has; widths,
// when given, replace the table's (one per column).
template <class Record>
void InsertRecordColumns(CListCtrl* list, std::span<const RecordColumn<Record>> table,
                         std::span<const int> widths = {})
{
    for (std::size_t c = 0; c < table.size(); ++c) {
        ListColumn column = table[c].column;
        if (c < widths.size())
            column.width = widths[c];
        const int at = list->InsertColumn(list->GetColumnCount(), column);
        if (table[c].whole)
            list->SetColumnWhole(at, true);
    }
}
