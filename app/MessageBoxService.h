#pragma once
// The program's message boxes: Qt message boxes over the active window.

#include "core/AppServices.h"

namespace sorami::app {

class QtMessageBoxService : public IMessageBoxService {
public:
    int Show(const QString& text, const QString& caption, unsigned type) override;
};

// Installs the services the lower layers use: message boxes, the store of
// the usage counters and the runner of long work (with its wait window);
// and the shell's context for the screens. (The
// status-bar refresh request is hooked by the main frame while it exists.)
void InstallAppServices();
// The runner of long work alone (part of InstallAppServices): off the
// window's thread, with the wait window after ui::WaitAfterMs().
void InstallLongWorkRunner();

} // namespace sorami::app
