#pragma once
// Showing a filled report in the panel's list: the grid's columns (header,
// alignment, width, kind: right-aligned columns hold amounts, the given
// columns dates), then its rows with their item data and colours, in one
// batch; the amounts and dates of the rows become values. A column too
// narrow for what its first rows show is widened.

#include <QList>

class CDbListCtrl;
class ReportGrid;

namespace sorami::reports {

// Replaces the list's rows and columns with the grid's. The grid is emptied
// (its rows are moved into the list).
void ShowReportGrid(ReportGrid& grid, CDbListCtrl* list, const QList<int>& dateColumns = {});

} // namespace sorami::reports
