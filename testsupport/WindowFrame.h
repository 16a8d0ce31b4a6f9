#pragma once
// A window's outer rectangle with the frame the window manager draws around
// it now, read from the window manager by xprop (_NET_FRAME_EXTENTS). Qt
// keeps the frame's sizes it read first, and on a busy machine these can be
// stale (none yet, or a normal window's borders on a maximised one). The
// headless platform draws no frame: there it is the window's geometry. An
// empty rectangle where xprop gave no answer.

#include <QGuiApplication>
#include <QMargins>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace sorami::test {

inline QRect OuterFromWindowManager(const QWidget* window)
{
    if (QGuiApplication::platformName() != u"xcb"_s)
        return window->geometry();
    QProcess xprop;
    xprop.start(u"xprop"_s, {u"-id"_s, QString::number(window->winId()), u"_NET_FRAME_EXTENTS"_s});
    if (!xprop.waitForFinished(10000))
        return {};
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
    const QStringList sizes = QString::fromLatin1(xprop.readAllStandardOutput()).section(u'=', 1).split(u',');
    if (sizes.size() != 4)
        return {};
    return window->geometry().marginsAdded(QMargins(sizes[0].trimmed().toInt(), sizes[2].trimmed().toInt(),
                                                    sizes[1].trimmed().toInt(), sizes[3].trimmed().toInt()));
}

// The window manager has framed the window (always so without one).
inline bool FramedByWindowManager(const QWidget* window)
{
    const QRect outer = OuterFromWindowManager(window);
    return !outer.isEmpty() && (QGuiApplication::platformName() != u"xcb"_s || outer != window->geometry());
}

// A small dialog that nothing gains from resizing is fixed: a window
// manager then draws no resize handle (an empty strip) under its buttons,
// its frame as thin at the bottom as at the sides. Without a window manager
// only the fixed size is checked.
inline void ExpectFixedWithoutResizeHandle(const QWidget* window)
{
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->size(), window->minimumSize());
    if (QGuiApplication::platformName() != u"xcb"_s)
        return;
    QRect outer;
    // The window manager frames the window a moment after it shows.
    const bool framed = QTest::qWaitFor([&] {
        outer = OuterFromWindowManager(window);
        return !outer.isEmpty() && outer != window->geometry();
    });
    ASSERT_TRUE(framed);
    const QRect inner = window->geometry();
    EXPECT_LE(outer.bottom() - inner.bottom(), inner.left() - outer.left() + 1)
        << "a strip under the window: frame left " << inner.left() - outer.left() << ", bottom "
        << outer.bottom() - inner.bottom();
}

} // namespace sorami::test
