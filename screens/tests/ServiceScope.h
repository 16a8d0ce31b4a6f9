#pragma once
// The services one test sees: a registry of its own, current for the life
// of the object, whose table starts as a copy of the table that was current
// (the shell's when a test drives the main frame, else empty). A test
// registers the features it wants for real and replaces members with fakes;
// when the object ends the previous table is current again, untouched.
//
//   test::ServiceScope services;
//   services.Register(RegisterEntryScreens);           // the real entry dialog
//   services->transList.balanceTracker = [&](QWidget*, int account) { tracked = account; };

#include "screens/ScreenRegistry.h"
#include "screens/Services.h"

namespace sorami::screens {
// The features' Register functions (screens/Screens.cpp) a test may run in
// its scope.
void RegisterCategoryScreens(ScreenRegistry& registry);
void RegisterEntryScreens(ScreenRegistry& registry);
void RegisterOptionScreens(ScreenRegistry& registry);
void RegisterOutgoingsScreens(ScreenRegistry& registry);
void RegisterTransDetailScreens(ScreenRegistry& registry);
} // namespace sorami::screens

namespace sorami::test {

class ServiceScope {
public:
    ServiceScope()
    {
        m_registry.Services() = screens::Services();
        m_registry.MakeCurrent();
    }
    ServiceScope(const ServiceScope&) = delete;
    ServiceScope& operator=(const ServiceScope&) = delete;

    screens::ServiceTable* operator->() { return &m_registry.Services(); }
    screens::ServiceTable& Table() { return m_registry.Services(); }
    // The scope's registry, for features registered with their own
    // Register function (command rows and panels land here as well).
    screens::ScreenRegistry& Registry() { return m_registry; }
    // Registers a feature in the scope: its services become real ones.
    void Register(void (*registerFeature)(screens::ScreenRegistry&)) { registerFeature(m_registry); }
    // Empties the table: every feature service says "not available yet".
    void Clear() { m_registry.Services() = screens::ServiceTable{}; }

private:
    screens::ScreenRegistry m_registry;
};

} // namespace sorami::test
