#include "app/ShellRegistry.h"

#include <memory>

namespace sorami::app {

namespace {
std::unique_ptr<screens::ScreenRegistry> g_registry;

void Fill()
{
    g_registry = std::make_unique<screens::ScreenRegistry>();
    screens::RegisterAllScreens(*g_registry);
    RegisterShellCommands(*g_registry);
}
} // namespace

screens::ScreenRegistry& ShellRegistry()
{
    if (!g_registry)
        Fill();
    return *g_registry;
}

void ResetShellRegistry() { Fill(); }

} // namespace sorami::app
