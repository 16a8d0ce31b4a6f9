/*
 * Holds one handler for the whole program and calls it directly for the chosen button events; an
 * empty handler turns relaying off.
 */
#include "controls/MouseRelay.h"

#include <QMouseEvent>

namespace {
MainFrameMouseHandler g_handler;
}

void SetMainFrameMouseHandler(MainFrameMouseHandler handler) { g_handler = std::move(handler); }

bool RelayMouseToMainFrame(QObject* target, QEvent* event)
{
    if (!g_handler || !event)
        return false;
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease)
        return false;
    const auto* me = static_cast<QMouseEvent*>(event);
    const Qt::MouseButton b = me->button();
    // The handler gets no release for a left press; double clicks have their own event type and
    // were turned away above.
    const bool relay = t == QEvent::MouseButtonPress
        ? (b == Qt::LeftButton || b == Qt::RightButton || b == Qt::MiddleButton)
        : (b == Qt::RightButton || b == Qt::MiddleButton);
    if (!relay)
        return false;
    g_handler(target, event);
    return true;
}
