#pragma once
// Showing a filled report in the panel's list: the grid's columns (header,
// alignment, width; its money columns sort as amounts on top of the sort
// types the list has), then its rows with their item data and colours, in
// one batch. A column too narrow for what its first rows show is widened.

class CDbListCtrl;
class ReportGrid;

namespace sorami::reports {

// Replaces the list's rows and columns with the grid's. The grid is emptied
// (its rows are moved into the list).
void ShowReportGrid(ReportGrid& grid, CDbListCtrl* list);

} // namespace sorami::reports
