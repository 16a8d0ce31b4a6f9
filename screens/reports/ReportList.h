#pragma once
// Showing a filled report in the panel's list: the grid's columns (header,
// alignment, width, kind), then its rows with their item data and colours,
// in one batch: the grid's amounts and days are values already. A column too
// narrow for what its first rows show is widened.

class CDbListCtrl;
class ReportGrid;

namespace sorami::reports {

// Replaces the list's rows and columns with the grid's. The grid is emptied
// (its rows are moved into the list).
void ShowReportGrid(ReportGrid& grid, CDbListCtrl* list);

} // namespace sorami::reports
