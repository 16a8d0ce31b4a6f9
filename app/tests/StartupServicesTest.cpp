// The start-up's services: the server addresses from the settings and the
// environment text from the probes.

#include "app/SoramiApp.h"
#include "core/DataFolder.h"
#include "core/Settings.h"
#include "platform/EnvironmentProbes.h"
#include "qpx/Config.h"

#include <gtest/gtest.h>

namespace {

using namespace sorami;
using namespace Qt::Literals::StringLiterals;

TEST(StartupServices, ServerAddressesComeFromTheSettings)
{
    // Counts on the server address being unset or empty at this point, as nothing here resets it
    // first.
    app::ConfigureCounters();
    EXPECT_EQ(qpx::ServerBaseAddress(), "");
    EXPECT_EQ(qpx::ServerUrl("qpx/logging.php?proj=SM2"), ""); // nothing is sent

    // Set alone is not relied on: each round calls ConfigureCounters before it reads the qpx
    // addresses again.
    serverAddress.Set(" http://127.0.0.1:9/base/ ");
    mobileAddress.Set("https://127.0.0.1:9/m/");
    app::ConfigureCounters();
    EXPECT_EQ(qpx::ServerBaseAddress(), "http://127.0.0.1:9/base/");
    EXPECT_EQ(qpx::MobileServiceAddress(), "https://127.0.0.1:9/m/");
    EXPECT_TRUE(qpx::ServerUrl("qpx/logging.php?proj=SM2").startsWith("http://127.0.0.1:9/base/"));

    // Checks that an emptied setting replaces the earlier address, and leaves both settings empty
    // for later tests.
    serverAddress.Set("");
    mobileAddress.Set("");
    app::ConfigureCounters();
    EXPECT_EQ(qpx::ServerBaseAddress(), "");
}

TEST(StartupServices, EnvironmentTextComesFromTheProbes)
{
    const QString osName = qpx::GetWindowsVersionName();
    EXPECT_FALSE(osName.isEmpty());
    EXPECT_FALSE(qpx::IsUACEnabled());
    // The two-argument arg fills %1 and %2 in one pass; each later arg then takes the lowest
    // marker left, so the order must stay WOW64, USB, administrator. With 1, 0, 0 the text ends in
    // IsWow64=(1) USBMode=(0) IsAdmin=(0) IsUAC=(0).
    const QString expected = u"%1 %2 IsWow64=(%3) USBMode=(%4) IsAdmin=(%5) IsUAC=(0)"_s.arg(osName, qpx::GetIEVersionName())
                                 .arg(qpx::IsWow64() ? 1 : 0)
                                 .arg(IsUsbMode() ? 1 : 0)
                                 .arg(qpx::IsAdministrator() ? 1 : 0);
    EXPECT_EQ(app::BuildEnvironmentText(), expected);
}

} // namespace
