#pragma once
// The monthly budget table ("예산/결산") in the budget panel's grid: one row
// per high expense category, a "(항목 없음)" row for the expenses without
// one when the four months have any, and six total rows; the actual amounts of the
// shown month and of the three months before it, the month's budget, what
// is left of it and the share used. The grid's rows carry their row key
// (a category key or one of BudgetRow's) as item data; the row map gives
// key -> row index.
//
// Columns: 0 label; 1, 2, 3 actual amounts three, two, one months before;
// 4 budget; 5 actual amount of the shown month; 6 remainder; 7 share used.

#include "DB/BudgetDao.h"

#include <QHash>
#include <QString>

class QPlainTextEdit;

namespace sorami::screens {

class CMyListCtrl;

enum BudgetColumn {
    kBudgetLabelCol = 0,
    kBudgetBudgetCol = 4,
    kBudgetActualCol = 5,
    kBudgetRemainCol = 6,
    kBudgetPercentCol = 7,
};

// With memo: builds the whole table for periods (the memo edit gets the
// month's memo). Without memo: only writes the stored budgets of
// periods[0]'s month into the rows that are there (a zero budget shows as
// "0"), with their remainders and shares and the expense total (the copy of
// last month's budget). False when a query failed (it has been reported;
// what could be read is shown).
bool FillBudgetTable(CMyListCtrl& list, QPlainTextEdit* memo, const BudgetPeriods& periods, QHash<int, int>& rows);

// Saves the budget column of every row whose budget is stored (an empty
// cell is 0) and the memo under yearMonth. False when the ledger refused
// something (reported once; what it took is kept).
bool SaveBudgetTable(const CMyListCtrl& list, int yearMonth, const QString& memo);

} // namespace sorami::screens
