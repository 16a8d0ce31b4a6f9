#include "controls/ListHelpers.h"

#include "controls/ListCtrl.h"
#include "core/AppServices.h"
#include "core/Utility.h"

#include <QComboBox>
#include <QListWidget>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace {
const QString kNoSelection = u"항목이 선택되지 않았습니다.."_s;
}

bool SelectComboByData(QComboBox* combo, qintptr value)
{
    if (!combo)
        return false;
    for (int i = 0; i < combo->count(); ++i) {
        const QVariant d = combo->itemData(i);
        if (d.isValid() && d.toLongLong() == qint64(value)) {
            combo->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

int ChosenRow(const QListWidget* list)
{
    if (!list)
        return -1;
    const int row = list->currentRow();
    return row >= 0 && row < list->count() ? row : -1;
}

QStringList ListWidgetTexts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; list && i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

int GetSelectedRow(CListCtrl* list, bool showMessage)
{
    const QList<int> rows = list ? list->GetSelectedRows() : QList<int>();
    if (rows.isEmpty()) {
        if (showMessage)
            sorami::AppMessageBox(kNoSelection, sorami::MB_OK);
        return -1;
    }
    return rows.first();
}

void SelectListRow(CListCtrl* list, int row, bool focus)
{
    if (!list || row < 0 || row >= list->GetItemCount())
        return;
    if (focus) {
        list->SelectRow(row, true);
        list->setFocus();
    } else {
        list->SetItemSelected(row, true);
    }
    list->EnsureVisible(row);
}

bool MoveListRow(CListCtrl* list, bool up)
{
    const int row = GetSelectedRow(list, true);
    if (row < 0)
        return false;
    const int target = up ? row - 1 : row + 1;
    if (target < 0 || target >= list->GetItemCount())
        return false;
    // The row's cells move as they are: its values stay values.
    const ListCells cells = list->GetItemCells(row);
    const qintptr data = list->GetItemData(row);
    list->DeleteItem(row);
    list->InsertItem(target, QString(), data);
    list->SetItemCells(target, cells);
    list->ClearSelection();
    SelectListRow(list, target, true);
    return true;
}

#ifdef __GLIBC__
namespace {
// Large blocks (the row arrays of a long list) come from the heap, where the
// rows of the list just cleared were, instead of fresh pages the kernel must
// hand out one by one; the heap is given back after each long fill (below)
// rather than on every free.
const bool kAllocatorTuned = [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    return true;
}();
} // namespace
#endif

void ReleaseFreedMemory(qsizetype rows)
{
#ifdef __GLIBC__
    if (rows >= 5000)
        malloc_trim(0);
#else
    Q_UNUSED(rows);
#endif
}
