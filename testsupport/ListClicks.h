#pragma once
// A user's mouse on a list box: a real press and release (or a double
// click) in the middle of a row, on the list's viewport, after scrolling the
// row into view. What the list does then is what it does for a user.

#include <QListWidget>
#include <QPointer>
#include <QTest>

namespace sorami::test {

inline QPoint RowCentre(QListWidget* list, int row)
{
    QListWidgetItem* item = list->item(row);
    list->scrollToItem(item);
    return list->visualItemRect(item).center();
}

inline void ClickListRow(QListWidget* list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, RowCentre(list, row));
}

// A double click as the window system delivers it: press, release, then
// the second press as a double click, and its release.
inline void DoubleClickListRow(QListWidget* list, int row)
{
    const QPoint at = RowCentre(list, row);
    QPointer<QWidget> viewport = list->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    // The double click may have closed (and deleted) the list's window.
    if (viewport)
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace sorami::test
