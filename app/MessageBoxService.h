#pragma once
// The program's message boxes: Qt message boxes over the active window.

#include "core/AppServices.h"

namespace sorami::app {

class QtMessageBoxService : public IMessageBoxService {
public:
    int Show(const QString& text, const QString& caption, unsigned type) override;
};

// Installs the services the lower layers use: message boxes and the store
// of the usage counters; and the shell's context for the screens. (The
// status-bar refresh request is hooked by the main frame while it exists.)
void InstallAppServices();

} // namespace sorami::app
