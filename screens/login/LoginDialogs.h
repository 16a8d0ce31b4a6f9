#pragma once
// Plugs the login, password, co-user and options dialogs into the shell's
// seams (app/ShellServices.h). main() calls it once before the start-up.

namespace sorami::app {

void InstallLoginDialogs();

} // namespace sorami::app
