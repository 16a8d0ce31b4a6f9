#pragma once
// File and colour pickers as replaceable services, so that tests answer
// them without a dialog. This is the program's one file picker. (Folder
// picker, popup menus and the desktop's "open" are the shell's context:
// screens/ShellContext.h.)

#include "controls/WinColor.h"

#include <QString>
#include <functional>

class QWidget;

namespace sorami::ui {

// Open-file picker. filter uses Qt's form ("Excel (*.xls *.xlsx);;All (*)").
// Returns the chosen path, or an empty text when cancelled.
using FilePicker = std::function<QString(QWidget* owner, const QString& caption, const QString& folder,
                                         const QString& filter, bool save)>;
void SetFilePicker(FilePicker picker);
QString PickOpenFile(QWidget* owner, const QString& caption, const QString& folder, const QString& filter);
QString PickSaveFile(QWidget* owner, const QString& caption, const QString& suggested, const QString& filter);

// Colour picker: true with the chosen colour, false when cancelled.
using ColourPicker = std::function<bool(QWidget* owner, COLORREF& colour)>;
void SetColourPicker(ColourPicker picker);
bool PickColour(QWidget* owner, COLORREF& colour);

// A Windows filter text ("MS Excel files (*.xls, *.xlsx) |*.xls;*.xlsx| All Files(*.*)|*.*||")
// in Qt's form.
QString QtFilterFromWindows(const QString& filter);

} // namespace sorami::ui
