// The start-up's bridge to the settings and the probes.

#include "app/ShellBridge.h"
#include "core/Settings.h"
#include "qpx/Config.h"
#include "platform/EnvironmentProbes.h"

#include <gtest/gtest.h>

namespace {

using namespace sorami;

TEST(ShellBridge, ServerAddressesComeFromTheSettings)
{
    // The settings outlive a single test, so a server address left by an earlier one would break
    // the empty checks below.
    ResetAllSettingsForTesting();
    app::bridge::ConfigureCounters();
    EXPECT_EQ(qpx::ServerBaseAddress(), "");
    EXPECT_EQ(qpx::ServerUrl("qpx/logging.php?proj=SM2"), ""); // nothing is sent

    // The spaces around the address must be gone after ConfigureCounters, while the path and its
    // closing slash stay.
    serverAddress.Set(" http://127.0.0.1:9/base/ ");
    mobileAddress.Set("https://127.0.0.1:9/m/");
    app::bridge::ConfigureCounters();
    EXPECT_EQ(qpx::ServerBaseAddress(), "http://127.0.0.1:9/base/");
    EXPECT_EQ(qpx::MobileServiceAddress(), "https://127.0.0.1:9/m/");
    EXPECT_TRUE(qpx::ServerUrl("qpx/logging.php?proj=SM2").startsWith("http://127.0.0.1:9/base/"));

    // An emptied setting must also clear the address configured above, once ConfigureCounters runs
    // again.
    serverAddress.Set("");
    mobileAddress.Set("");
    app::bridge::ConfigureCounters();
    EXPECT_EQ(qpx::ServerBaseAddress(), "");
    ResetAllSettingsForTesting();
}

TEST(ShellBridge, EnvironmentComesFromTheProbes)
{
    // Compared with the probes themselves, so the test holds with or without administrator rights;
    // only uac has a fixed answer.
    const app::bridge::Environment env = app::bridge::ProbeEnvironment();
    EXPECT_EQ(env.osName, qpx::GetWindowsVersionName());
    EXPECT_FALSE(env.osName.isEmpty());
    EXPECT_EQ(env.admin, qpx::IsAdministrator());
    EXPECT_FALSE(env.uac);
}

} // namespace
