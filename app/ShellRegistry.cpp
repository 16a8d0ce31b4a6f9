#include "app/ShellRegistry.h"

#include <memory>

namespace sorami::app {

namespace {
std::unique_ptr<screens::ScreenRegistry> g_registry;

void Fill()
{
    auto registry = std::make_unique<screens::ScreenRegistry>();
    screens::RegisterAllScreens(*registry);
    RegisterShellCommands(*registry);
    // The features find each other's services in its table.
    registry->MakeCurrent();
    g_registry = std::move(registry);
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
