#include "screens/export/ExportList.h"

#include "controls/ListHelpers.h"
#include "controls/ListSnapshot.h"
#include "controls/UiServices.h"
#include "core/AppServices.h"
#include "core/SafeSave.h"
#include "screens/ShellContext.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

namespace {

const QString kCaption = u"소라미2"_s;

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

enum class Kind { Xlsx, Html, Text };

struct KindInfo {
    QString extension;      // added when missing
    QStringList accepted;   // suffixes that count as present
    QString filter;
};

KindInfo InfoOf(Kind kind)
{
    switch (kind) {
    case Kind::Html:
        return {u"htm"_s, {u"htm"_s, u"html"_s},
                u"HTML (*.htm *.html)"_s};
    case Kind::Text:
        return {u"txt"_s, {u"txt"_s}, u"텍스트 (*.txt)"_s};
    case Kind::Xlsx:
        break;
    }
    return {u"xlsx"_s, {u"xlsx"_s}, u"Excel (*.xlsx)"_s};
}

// The chosen path with the kind's extension, and whether it was added.
QString WithExtension(const QString& path, const KindInfo& info, bool& added)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    added = !info.accepted.contains(suffix);
    return added ? path + u'.' + info.extension : path;
}

} // namespace

exporting::ExportTable ExportTableFromSnapshot(const ListSnapshot& snapshot, const QString& title,
                                               const QSet<int>& numericColumns)
{
    exporting::ExportTable table;
    table.title = title;
    table.wideNumeric = numericColumns.contains(kExportWideNumeric);
    const int cols = snapshot.columnCount();
    table.columns.reserve(cols);
    for (int c = 0; c < cols; ++c) {
        const ListSnapshot::Column& col = snapshot.column(c);
        table.columns.append({col.caption, numericColumns.contains(col.source), col.source, col.kind});
    }
    // The rows' cells are the list's own (shared, not copied), addressed by
    // the list's column index.
    const int rows = snapshot.rowCount();
    table.rows.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r)
        table.rows.push_back(snapshot.cells(r));
    return table;
}

bool ExportListCtrl(QWidget* parent, const CListCtrl* list, const QString& title, const QSet<int>& numericColumns)
{
    // Ctrl held when the export starts chooses a file for a browser or an editor.
    Kind kind = Kind::Xlsx;
    if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) {
        const int answer = ShowMessageBox(
            u"HTML로 내보낼려면 '예'를 txt파일로 내보낼면 '아니오'를 선택하세요."_s, kCaption,
            MB_YESNO | MB_ICONQUESTION);
        kind = answer == IDYES ? Kind::Html : Kind::Text;
    }
    const KindInfo info = InfoOf(kind);

    const QString picked = ui::PickSaveFile(parent, u"다른 이름으로 저장"_s, QString(), info.filter);
    if (picked.isEmpty())
        return false;
    bool added = false;
    const QString path = WithExtension(picked, info, added);
    // The picker asked about replacing the name it was given, not this one.
    if (added && QFileInfo::exists(path)
        && ShowMessageBox(u"%1 파일이 이미 있습니다.\n바꾸시겠습니까?"_s.arg(path), kCaption,
                          MB_YESNO | MB_ICONWARNING) != IDYES)
        return false;

    bool ok = false;
    SaveError reason;
    qsizetype rows = 0;
    {
        WaitCursor wait;
        const exporting::ExportTable table =
            ExportTableFromSnapshot(ListSnapshot::FromList(list), title, numericColumns);
        rows = qsizetype(table.rows.size());
        switch (kind) {
        case Kind::Xlsx:
            ok = exporting::WriteXlsx(table, path, &reason);
            break;
        case Kind::Html:
            ok = exporting::WriteHtml(table, path, &reason);
            break;
        case Kind::Text:
            ok = exporting::WriteText(table, path, &reason);
            break;
        }
    }
    // The workbook was made in memory: a long list's gives that
    // memory back.
    ReleaseFreedMemory(rows);
    if (!ok) {
        ShowMessageBox(SaveFailedText(path, reason), kCaption, MB_OK | MB_ICONERROR);
        return false;
    }
    Shell().OpenUrl(QUrl::fromLocalFile(path));
    return true;
}

} // namespace sorami::screens
