#pragma once
// CIncomeWnd: a day pane beside the month calendar. The income pane (kind 1)
// lists the selected day's incomes and transfers, the spending pane (kind 0)
// its expenses; from a pane the user adds, edits and deletes transactions
// of that day, opens the several-expenses dialog and the calendar help, and
// copies a transaction to today. Every change asks the calendar to reload.

#include "DB/TransferDao.h"
#include "calendar/KoreanDate.h"

#include <QPointer>
#include <QWidget>
#include <vector>

class CDbListCtrl;
class QToolBar;
class QAction;

namespace sorami::screens::calendar {

class CCalendarCtrl;

// The controls of the day's window (List: the day's rows).
enum class IncomeId : int {
    List = 2001,
};

class CIncomeWnd : public QWidget {
    Q_OBJECT
public:
    enum Command {
        cmdIncome = 1001, cmdEdit = 1002, cmdDelete = 1003, cmdExpense = 1004,
        cmdTransfer = 1005, cmdHelp = 1006, cmdMulti = 1007
    };

    CIncomeWnd(int kind, QWidget* parent);

    void SetCalendar(CCalendarCtrl* calendar) { m_calendar = calendar; }
    int kind() const { return m_kind; }
    CDbListCtrl* list() const { return m_list; }
    QToolBar* toolBar() const { return m_toolBar; }
    QAction* action(int command) const;

    // Fills the list with the day's rows and selects one (-1: the last).
    void FillDayList(const CKoreanDate& date, int selectRow);
    // Runs a toolbar command.
    void OnCommand(int command);
    // The copy-to-today menu of the selected row.
    void OnListRClick();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void NewTransfer(int type);
    void EditSelected();
    void DeleteSelected();
    int SelectedRow();
    void PostReload(int row);

    int m_kind;
    QToolBar* m_toolBar;
    CDbListCtrl* m_list;
    QPointer<CCalendarCtrl> m_calendar;
    std::vector<DayListRow> m_rows;
};

} // namespace sorami::screens::calendar
