/*
 * Moves a pair of date edits by accounting months; the edits' text is the only place the period is
 * kept. A shift parses the edit it starts from, works out the new bounds from BasisDay and only
 * then writes, so a failed parse leaves both edits alone. Basis days 1 to 28 exist in every month
 * and take a direct path, while 0 and 29 upwards depend on the month's length. PickDate and
 * PickDateForEdit share one replaceable picker.
 */
#include "controls/PeriodNav.h"

#include "controls/DateCalc.h"
#include "core/Settings.h"
#include "core/Utility.h"

#include <QDate>
#include <QLineEdit>

namespace sorami::ui {

namespace {

QLineEdit* EditOf(QWidget* dialog, ControlId id)
{
    return dialog ? dialog->findChild<QLineEdit*>(IdName(id)) : nullptr;
}

QString TextOf(QWidget* dialog, ControlId id)
{
    QLineEdit* e = EditOf(dialog, id);
    return e ? e->text() : QString();
}

void SetTextOf(QWidget* dialog, ControlId id, const QDate& d)
{
    if (QLineEdit* e = EditOf(dialog, id))
        e->setText(FormatDate(d.year(), d.month(), d.day()));
}

// Gives an invalid date when the text does not parse or names a day its month lacks; callers test
// isValid.
QDate Parse(const QString& text)
{
    int y = 0, m = 0, d = 0;
    if (!ParseDate(text, y, m, d))
        return {};
    return QDate(y, m, d);
}

// Counts on from the 1st, so a day past the month's end rolls over: day 29 of February 2023
// becomes 1 March.
QDate DayOf(int year, int month, int day) { return QDate(year, month, 1).addDays(day - 1); }

// The arguments give the opening date and take the picked one; a cancelled dialog leaves them
// unchanged.
bool DefaultPicker(int& year, int& month, int& day)
{
    CDlgCal dlg;
    dlg.m_nYear = year;
    dlg.m_nMonth = month;
    dlg.m_nDay = day;
    if (dlg.DoModal() != CDialog::IDOK)
        return false;
    year = dlg.m_nYear;
    month = dlg.m_nMonth;
    day = dlg.m_nDay;
    return true;
}

DatePicker g_picker = nullptr;

// The first day of an accounting month, read afresh for every shift; a
// negative setting counts as 1, as the accounting period reads it.
int BasisDay()
{
    const int b = bBasisDay.Get();
    return b < 0 ? 1 : b;
}

} // namespace

// A null picker brings DefaultPicker back.
void SetDatePicker(DatePicker picker) { g_picker = picker; }

bool PickDate(int& year, int& month, int& day) { return g_picker ? g_picker(year, month, day) : DefaultPicker(year, month, day); }

void ShowAccountingPeriod(QWidget* dialog, ControlId startId, ControlId endId)
{
    int sy, sm, sd, ey, em, ed;
    GetAccountingPeriod(sy, sm, sd, ey, em, ed);
    if (QLineEdit* e = EditOf(dialog, startId))
        e->setText(FormatDate(sy, sm, sd));
    if (QLineEdit* e = EditOf(dialog, endId))
        e->setText(FormatDate(ey, em, ed));
}

bool ShiftPeriodBack(QWidget* dialog, ControlId startId, ControlId endId, bool extend)
{
    const QDate s = Parse(TextOf(dialog, startId));
    if (!s.isValid())
        return false;
    const int b = BasisDay();
    // The period before ends on the eve of the current start, so the two neither overlap nor leave
    // a gap.
    const QDate newEnd = s.addDays(-1);
    QDate newStart;
    if (b >= 1 && b <= 28) {
        const QDate prev = QDate(s.year(), s.month(), 1).addMonths(-1);
        newStart = QDate(prev.year(), prev.month(), b);
    } else {
        // Counted from the new end, because after a short month the start has rolled into the next
        // one. With basis 31 and start 1 March 2023, the end is 28 February, the month before it
        // is January, and the new start is 31 January.
        const QDate prev = QDate(newEnd.year(), newEnd.month(), 1).addMonths(-1);
        const int n = prev.daysInMonth();
        newStart = (b == 0) ? QDate(prev.year(), prev.month(), n) : (n < b ? DayOf(prev.year(), prev.month(), n + 1)
                                                                           : QDate(prev.year(), prev.month(), b));
    }
    SetTextOf(dialog, startId, newStart);
    if (!extend)
        SetTextOf(dialog, endId, newEnd);
    return true;
}

bool ShiftPeriodForward(QWidget* dialog, ControlId startId, ControlId endId, bool extend)
{
    const int b = BasisDay();
    if (b >= 1 && b <= 28) {
        if (!extend) {
            const QDate s = Parse(TextOf(dialog, startId));
            if (!s.isValid())
                return false;
            // Both bounds come from the start alone; the old end is not read. With basis 10, a
            // start of 10 January 2024 gives 10 February to 9 March.
            const QDate m1 = QDate(s.year(), s.month(), 1).addMonths(1);
            const QDate m2 = m1.addMonths(1);
            SetTextOf(dialog, startId, QDate(m1.year(), m1.month(), b));
            SetTextOf(dialog, endId, QDate(m2.year(), m2.month(), b).addDays(-1));
        } else {
            const QDate e = Parse(TextOf(dialog, endId));
            if (!e.isValid())
                return false;
            // The day after the end opens the period to be added. With basis 1 and end 31 January
            // 2024 that is 1 February, so the new end is 29 February; without the extra day the
            // end would stay put.
            const QDate after = e.addDays(1);
            const QDate m = QDate(after.year(), after.month(), 1).addMonths(1);
            SetTextOf(dialog, endId, QDate(m.year(), m.month(), b).addDays(-1));
        }
        return true;
    }
    const QDate e = Parse(TextOf(dialog, endId));
    if (!e.isValid())
        return false;
    const QDate newStart = e.addDays(1);
    // 26 days on lies in the month where the new period ends: 31 January leads to 26 February, 1
    // March to 27 March.
    const QDate probe = newStart.addDays(26);
    const int n = probe.daysInMonth();
    QDate newEnd;
    if (b == 0)
        newEnd = QDate(probe.year(), probe.month(), n - 1);
    else if (b <= n)
        newEnd = QDate(probe.year(), probe.month(), b).addDays(-1);
    else
        newEnd = QDate(probe.year(), probe.month(), n);
    if (!extend)
        SetTextOf(dialog, startId, newStart);
    SetTextOf(dialog, endId, newEnd);
    return true;
}

bool PickDateForEdit(QWidget* dialog, ControlId editId)
{
    QLineEdit* e = EditOf(dialog, editId);
    if (!e)
        return false;
    // A text that is no date returns before the picker opens.
    int y = 0, m = 0, d = 0;
    if (!ParseDate(e->text(), y, m, d))
        return false;
    if (!(g_picker ? g_picker : DefaultPicker)(y, m, d))
        return false;
    e->setText(FormatDate(y, m, d));
    return true;
}

} // namespace sorami::ui
