#pragma once
// Small helpers on combo boxes and report lists that many screens share:
// select a combo entry by its item data, take the selected row of a list
// (telling the user when there is none), select a row, move a row one place.

#include <QStringList>
#include <QtGlobal>

class QComboBox;
class QListWidget;
class CListCtrl;

// Selects the first entry, from the top, whose item data equals value; false,
// selection unchanged, when no entry has it.
bool SelectComboByData(QComboBox* combo, qintptr value);
// The entry a list box has chosen: its current row, -1 when it has none.
// The arrow keys and a mouse press both make a row current, but a press
// selects the row only after the list has told of the new current row; so
// a list's reaction to a new row, and every command on "the selected
// entry", go by this row and never by the selection state of the moment.
int ChosenRow(const QListWidget* list);
// The texts of every entry of a list box, top to bottom.
QStringList ListWidgetTexts(const QListWidget* list);

// The first selected row; -1 when none, after "항목이 선택되지 않았습니다.."
// when showMessage is set.
int GetSelectedRow(CListCtrl* list, bool showMessage);
// Selects the row; with focus also makes it the focused row and gives the
// list the keyboard focus.
void SelectListRow(CListCtrl* list, int row, bool focus);
// Moves the first selected row one place up or down with its texts (as many
// columns as the header has) and item data; the row stays selected and
// focused. False when nothing is selected (with the message) or when the row
// is already first (up) or last (down); nothing changes then.
bool MoveListRow(CListCtrl* list, bool up);

// After a long list was filled or emptied (rows at least a few thousand):
// hands the memory its passing records freed back to the system, so that the
// program does not keep the peak of the largest list it ever showed.
void ReleaseFreedMemory(qsizetype rows);
