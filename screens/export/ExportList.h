#pragma once
// Saving what a list shows as an xlsx workbook, an HTML table or a text
// file: every list screen's export button calls ExportListCtrl.

#include "export/ExportTable.h"

#include <QSet>
#include <QString>

class CListCtrl;
class ListSnapshot;
class QWidget;

namespace sorami::screens {

// The flag key of the numeric-column set: numeric columns get the wider
// workbook width (15 instead of 10).
inline constexpr int kExportWideNumeric = -1;

// The table an export writes: the columns in their on-screen order with the
// kind of each, a column numeric when numericColumns holds the list's own
// index of it; the rows' cells (texts and values) as the list holds them.
exporting::ExportTable ExportTableFromSnapshot(const ListSnapshot& snapshot, const QString& title,
                                               const QSet<int>& numericColumns);

// Asks for a file and saves the list there, then opens it with the desktop's
// opener. Normally an xlsx workbook; with Ctrl held a question chooses an
// HTML table (yes) or a text file (no). The extension is added when the
// chosen name lacks it. False when the user cancelled (nothing said) or the
// file could not be written (said, with the path and the reason; an existing
// file is left as it was).
bool ExportListCtrl(QWidget* parent, const CListCtrl* list, const QString& title,
                    const QSet<int>& numericColumns = {});

} // namespace sorami::screens
