/*
 * Routes file and colour choices to an installed picker, or to Qt's own dialogs when none is set.
 * It also rewrites Windows filter texts into the form those dialogs take. The pickers are
 * process-wide, so a replacement stays until another is set.
 */
#include "controls/UiServices.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace sorami::ui {

namespace {
FilePicker g_filePicker;
ColourPicker g_colourPicker;
} // namespace

void SetFilePicker(FilePicker picker) { g_filePicker = std::move(picker); }
void SetColourPicker(ColourPicker picker) { g_colourPicker = std::move(picker); }

QString PickOpenFile(QWidget* owner, const QString& caption, const QString& folder, const QString& filter)
{
    // The last argument tells the shared picker to open (false) or save (true).
    if (g_filePicker)
        return g_filePicker(owner, caption, folder, filter, false);
    return QFileDialog::getOpenFileName(owner, caption, folder, filter);
}

QString PickSaveFile(QWidget* owner, const QString& caption, const QString& suggested, const QString& filter)
{
    if (g_filePicker)
        return g_filePicker(owner, caption, suggested, filter, true);
    return QFileDialog::getSaveFileName(owner, caption, suggested, filter);
}

bool PickColour(QWidget* owner, COLORREF& colour)
{
    if (g_colourPicker)
        return g_colourPicker(owner, colour);
    const QColor c = QColorDialog::getColor(ColorFromRef(colour), owner);
    // An invalid colour means the dialog was cancelled; the caller's value stays as it was.
    if (!c.isValid())
        return false;
    colour = RefFromColor(c);
    return true;
}

QString QtFilterFromWindows(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    // Parts come in pairs of name and patterns. "Text (*.txt)|*.txt;*.log||" gives "Text (*.txt
    // *.log)": the old bracket is cut, and the empty name from the closing "||" ends the loop.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString name = parts[i].trimmed();
        if (name.isEmpty())
            break;
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        QString shown = name;
        const qsizetype paren = shown.indexOf(u'(');
        if (paren >= 0)
            shown = shown.left(paren).trimmed();
        out << u"%1 (%2)"_s.arg(shown, patterns.trimmed());
    }
    return out.join(u";;"_s);
}

} // namespace sorami::ui
