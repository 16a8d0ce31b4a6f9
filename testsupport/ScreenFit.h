#pragma once
// Checks that a window fits a screen of 800x600 with nothing cut: it opens
// inside the screen once a window manager's frame is drawn around it, and
// at the size that screen leaves it, each of its controls lies inside it
// with at least the room the control needs (a label its whole text).

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

namespace sorami::test {

inline void ExpectFitsASmallScreen(QWidget* window)
{
    const QSize screen(800, 600);
    // A window manager's frame takes some 20 pixels across and up to 60
    // down (title bar, borders, a desktop panel).
    const QSize frame(20, 60);
    const QSize room = screen - frame;
    const QSize avail = window->screen()->availableGeometry().size() - frame;
    EXPECT_LE(window->width(), avail.width());
    EXPECT_LE(window->height(), avail.height());
    EXPECT_LE(window->minimumSizeHint().width(), room.width());
    EXPECT_LE(window->minimumSizeHint().height(), room.height());
    window->resize(room);
    QApplication::processEvents();
    EXPECT_EQ(window->size(), room);
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->isWindow() || w->parentWidget() != window)
            continue;
        SCOPED_TRACE((QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName() + u' '
                      + w->property("text").toString())
                         .toStdString());
        EXPECT_TRUE(window->rect().contains(w->geometry()));
        // The least size the layout gives it: its own minimum where one is
        // set, else its hint.
        const QSize least = QSize(w->minimumWidth() > 0 ? w->minimumWidth() : w->minimumSizeHint().width(),
                                  w->minimumHeight() > 0 ? w->minimumHeight() : w->minimumSizeHint().height());
        EXPECT_GE(w->width(), least.width());
        EXPECT_GE(w->height(), least.height());
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->wordWrap()) {
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
        }
    }
}

} // namespace sorami::test
