// Device facts read from the system.
#include "platform/foundation/device_facts.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(DeviceFacts, NamesTheMachineAndTheSystem) {
    platform::DeviceFacts facts = platform::readDeviceFacts();
    EXPECT_EQ(facts.systemName, "Linux");
    EXPECT_FALSE(facts.machine.empty());
    EXPECT_FALSE(facts.systemVersion.empty());
#if defined(__x86_64__)
    EXPECT_EQ(facts.machine, "x86_64");
#endif
}

TEST(DeviceFacts, TheAppSystemVersionIsASettingBesideTheKernelRelease) {
    struct Case {
        const char* setting;
        const char* version;
    };
    // One to three numeric parts are kept as written. An empty setting, a fourth part, an empty
    // part as in "13." or ".1", the five-digit "12345" and a kernel release all fall back to
    // "13.0".
    const Case cases[] = {{"", "13.0"}, {"12.4", "12.4"}, {"14", "14"}, {"12.4.1", "12.4.1"}, {"1.2.3.4", "13.0"},
                          {"13.", "13.0"}, {".1", "13.0"}, {"12345", "13.0"}, {"6.1.0-13-amd64", "13.0"}};
    for (const Case& c : cases) EXPECT_EQ(platform::appSystemVersionFrom(c.setting), c.version) << c.setting;

    ::unsetenv("LARCH_SYSTEM_VERSION");
    EXPECT_EQ(platform::readDeviceFacts().appSystemVersion, "13.0");
    ::setenv("LARCH_SYSTEM_VERSION", "12.4", 1);
    // The facts are read while the variable is set and kept in a local, so it can be removed
    // before the checks and does not reach later tests.
    const platform::DeviceFacts facts = platform::readDeviceFacts();
    ::unsetenv("LARCH_SYSTEM_VERSION");
    EXPECT_EQ(facts.appSystemVersion, "12.4");
    EXPECT_NE(facts.systemVersion, facts.appSystemVersion) << "the kernel release stays beside it";
}
