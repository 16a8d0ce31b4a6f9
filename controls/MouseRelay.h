#pragma once
// RelayMouseToMainFrame: lets the main frame see the mouse-button presses
// (left, right, middle) and the right and middle releases made inside
// dialogs and lists. The main frame installs its handler once it exists;
// before that, and for every other event, nothing is relayed.

#include <QEvent>
#include <functional>

class QObject;

using MainFrameMouseHandler = std::function<void(QObject* target, QEvent* event)>;

void SetMainFrameMouseHandler(MainFrameMouseHandler handler);
// Returns true when the event was one of the relayed kinds and a handler
// was installed.
bool RelayMouseToMainFrame(QObject* target, QEvent* event);
