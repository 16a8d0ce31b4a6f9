#pragma once
// A list as its user and a printout see it, for comparing a list that
// followed changes with one loaded afresh: with columns, each column's
// title, kind and alignment; then each row's item data, texts, and the
// values its value cells hold.

#include "controls/ListCtrl.h"

#include <QStringList>

namespace ctltest {

inline QStringList ListShown(const CListCtrl* list, bool withColumns = false)
{
    using namespace Qt::Literals::StringLiterals;
    QStringList out;
    if (withColumns)
        for (int c = 0; c < list->GetColumnCount(); ++c)
            out << u"col %1|%2|%3"_s.arg(list->GetColumnTitle(c)).arg(int(list->GetColumnKind(c))).arg(list->GetColumnFormat(c));
    for (int r = 0; r < list->GetItemCount(); ++r) {
        QStringList row{QString::number(list->GetItemData(r))};
        for (int c = 0; c < list->GetColumnCount(); ++c) {
            double value = 0;
            row << list->GetItemText(r, c) + (list->GetItemValue(r, c, value) ? u"=%1"_s.arg(value, 0, 'f', 2) : QString());
        }
        out << row.join(u'|');
    }
    return out;
}

} // namespace ctltest
