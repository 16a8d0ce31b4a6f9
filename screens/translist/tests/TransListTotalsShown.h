#pragma once
// The totals a transaction list shows (its grid and the sum rows at its end),
// and those a list loaded afresh shows, for tests that check a list kept up
// to date by the change notices against a full load.

#include "screens/translist/DlgTransList.h"

#include "controls/DbListCtrl.h"

#include <QStringList>

namespace sorami::test {

// Every cell of the totals grid, then each sum row's cells, joined.
inline QStringList TotalsShown(const screens::CDlgTransList& dlg)
{
    QStringList out;
    const CDbListCtrl* grid = dlg.Grid();
    for (int r = 0; r < grid->GetItemCount(); ++r)
        for (int c = 0; c < 6; ++c)
            out << grid->GetItemText(r, c);
    const CDbListCtrl* list = dlg.List();
    for (int r = 0; r < list->GetItemCount(); ++r)
        if (list->GetItemData(r) == -1)
            out << list->listModel()->rows()[size_t(r)].cells.toList().join(u'|');
    return out;
}

// The totals of a second list loaded from scratch with the period and filter
// a new list starts with.
inline QStringList TotalsOfAFreshList()
{
    screens::CDlgTransList fresh;
    fresh.show();
    return TotalsShown(fresh);
}

} // namespace sorami::test
