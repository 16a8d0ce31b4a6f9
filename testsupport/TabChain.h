#pragma once
// Walks a window's Tab chain as a user does with the keyboard: Tab and
// Shift+Tab from the control that has the focus, one key at a time. A list
// or grid is one stop of the chain (its rows and cells are walked with the
// arrow keys), so from each of them Tab and Shift+Tab go on to the next or
// previous control, and a walk from the first control comes round to it
// again after passing every list on the way.

#include <QAbstractItemView>
#include <QApplication>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

namespace sorami::test {

namespace tabchain {

inline QString Name(const QWidget* w)
{
    return w ? QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName() : u"(none)"_s;
}

// The stop a focused widget belongs to: a cell editor or a view's viewport
// belongs to its view.
inline QWidget* StopOf(QWidget* w)
{
    for (QWidget* p = w; p; p = p->parentWidget())
        if (qobject_cast<QAbstractItemView*>(p))
            return p;
    return w;
}

inline QWidget* Focused() { return StopOf(QApplication::focusWidget()); }

inline void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* w = QApplication::focusWidget();
    if (w)
        QTest::keyClick(w, key, modifiers);
    QApplication::processEvents();
}

} // namespace tabchain

// Shows the window and gives it the keyboard; false when it cannot have it.
inline bool GiveKeyboard(QWidget* window)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// The window's lists and grids that Tab stops at (shown, enabled, taking the
// focus by Tab), in chain order.
inline QList<QAbstractItemView*> TabStopViews(QWidget* window)
{
    QList<QAbstractItemView*> views;
    QWidget* w = window;
    QSet<QWidget*> seen;
    do {
        w = w->nextInFocusChain();
        if (!w || seen.contains(w))
            break;
        seen.insert(w);
        auto* view = qobject_cast<QAbstractItemView*>(w);
        if (view && window->isAncestorOf(view) && view->isVisible() && view->isEnabled()
            && (view->focusPolicy() & Qt::TabFocus))
            views.append(view);
    } while (w != window);
    return views;
}

// What keeps the keyboard in a list or grid: for every list the window shows,
// whether Tab and Shift+Tab leave it; then whether Tab from the first
// control, and Shift+Tab from it, come round to it through every list. Each
// fault is a line naming the list and the key; none when the chain is sound.
inline QStringList TabChainFaults(QWidget* window)
{
    using namespace tabchain;
    QStringList faults;
    if (!GiveKeyboard(window))
        return {u"the window does not get the keyboard"_s};
    const QList<QAbstractItemView*> views = TabStopViews(window);
    for (QAbstractItemView* view : views) {
        for (const bool back : {false, true}) {
            view->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            if (Focused() != view) {
                faults << Name(view) + u": does not take the focus"_s;
                continue;
            }
            // Twice: a first Tab may only end a cell's editing.
            Key(back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
            if (Focused() == view)
                Key(back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
            if (Focused() == view)
                faults << Name(view) + (back ? u": Shift+Tab stays in it"_s : u": Tab stays in it"_s);
        }
    }
    // The whole round, each way: every list passed, back at the start.
    for (const bool back : {false, true}) {
        QWidget* start = window->nextInFocusChain();
        while (start && start != window && !(start->isVisible() && start->isEnabled() && (start->focusPolicy() & Qt::TabFocus)))
            start = start->nextInFocusChain();
        if (!start || start == window)
            break;
        start->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        start = Focused();
        QSet<QWidget*> passed;
        const int most = 4 * int(window->findChildren<QWidget*>().size()) + 8;
        bool round = false;
        for (int i = 0; i < most && !round; ++i) {
            Key(back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
            passed.insert(Focused());
            round = Focused() == start;
        }
        const QString way = back ? u"Shift+Tab"_s : u"Tab"_s;
        if (!round)
            faults << way + u" from "_s + Name(start) + u" never comes round to it (ends in "_s + Name(Focused()) + u')';
        for (QAbstractItemView* view : views)
            if (!passed.contains(view))
                faults << way + u" never reaches "_s + Name(view);
    }
    return faults;
}

} // namespace sorami::test
