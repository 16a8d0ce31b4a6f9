#pragma once
// The period fields of the list screens: a start edit and an end edit
// holding "%d-%02d-%02d" dates, moved by accounting months (the setting
// bBasisDay gives the first day of a month, 0 its last day). The functions
// find the edits by their control ids inside the dialog.

#include "controls/ControlId.h"

class QWidget;

namespace sorami::ui {

// Writes the accounting month that holds today into the two edits.
void ShowAccountingPeriod(QWidget* dialog, ControlId startId, ControlId endId);
// One accounting month back; with extend only the start edit moves.
// False, nothing changed, when the start text is no date.
bool ShiftPeriodBack(QWidget* dialog, ControlId startId, ControlId endId, bool extend);
// One accounting month forward; with extend only the end edit moves.
// False, nothing changed, when the text it reads is no date.
bool ShiftPeriodForward(QWidget* dialog, ControlId startId, ControlId endId, bool extend);
// The date picker on the edit's date; true when a day was picked and
// written into the edit.
bool PickDateForEdit(QWidget* dialog, ControlId editId);

// The picker PickDateForEdit opens (tests replace it): true with the
// picked date in year, month, day.
using DatePicker = bool (*)(int& year, int& month, int& day);
void SetDatePicker(DatePicker picker);
// The same picker for any caller: opens on year, month, day; true with the
// picked date in them.
bool PickDate(int& year, int& month, int& day);

} // namespace sorami::ui
