#pragma once
// The columns of the scheduled list (and of the installment history and the
// due entry, which show the same rows): one table of title, width,
// alignment, kind and what each column shows of the data layer's row. The
// amount and the next date are values; the cycle is written here from the
// stored cycle (an installment shows its progress instead).

#include "DB/DataChange.h"
#include "controls/RecordColumns.h"

#include <span>
#include <vector>

struct AutoListRow;

namespace sorami::screens::schedules {

enum class AutoCol : int { Kind, Title, Money, Next, Cycle };
inline constexpr int kAutoColumnCount = 5;
constexpr int Col(AutoCol c) { return int(c); }

std::span<const RecordColumn<AutoListRow>> AutoColumns();
ListCells AutoListCells(const AutoListRow& row);

// The text of a stored cycle (a_x, a_y): "1개월마다 25일", "2주마다 월요일",
// "10일 마다", ...
QString CycleText(int x, int y);

// Whether row a comes after row b in the list's order: the stored order,
// then (the due entry) scheduled rows before installments, then the key.
bool AutoRowComesAfter(const AutoListRow& a, const AutoListRow& b, bool due);

// What a batch of change notices asks of the list: the rows written, each
// once, or a reload when a change touched many rows at once.
struct AutoListChanges {
    std::vector<int> keys;
    bool reload = false;
};
AutoListChanges SortAutoListChanges(const DataChanges& changes);

} // namespace sorami::screens::schedules
