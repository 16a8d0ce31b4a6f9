#pragma once
// Showing a filled report in the panel's list: the grid's columns (header,
// alignment, width, kind), then its rows with their item data and colours,
// in one batch: the grid's amounts and days are values already. A column too
// narrow for what its first rows show is widened.

#include <vector>

class CDbListCtrl;
class ReportGrid;

namespace sorami::reports {

// Replaces the list's rows and columns with the grid's. The grid is emptied
// (its rows are moved into the list).
void ShowReportGrid(ReportGrid& grid, CDbListCtrl* list);

// What the columns of a shown report need, measured once for its content:
// each column's width as shown (natural), the width its texts and caption
// need (need), and whether it holds figures (amounts, shares, dates:
// right-aligned or of a value kind), which are never narrowed below need.
struct ColumnRoom {
    std::vector<int> natural, need;
    std::vector<char> figure;
};
ColumnRoom MeasureColumnRoom(const CDbListCtrl* list);

// Lays the columns out within width pixels where they can be: the natural
// widths when they fit; else the room no text needs goes first, then the
// names give way down to a few letters ("가나다…"), the figures kept whole.
// What still does not fit is left to the horizontal scroll.
void FitColumns(CDbListCtrl* list, const ColumnRoom& room, int width);

} // namespace sorami::reports
