#pragma once
// The process's screen registry: every feature's rows (RegisterAllScreens)
// and the shell's own commands, filled on first use. The main frame builds
// its menus, toolbar and dispatch from it; the start-up takes the login
// and update hooks from it.

#include "screens/ScreenRegistry.h"

namespace sorami::app {

screens::ScreenRegistry& ShellRegistry();
// Fills the registry afresh (tests: undoes what a test replaced).
void ResetShellRegistry();

// The shell's own command rows (app/MainFrame.cpp).
void RegisterShellCommands(screens::ScreenRegistry& registry);

} // namespace sorami::app
