// Device facts read from the system.
#include "platform/foundation/device_facts.h"

#include <gtest/gtest.h>

TEST(DeviceFacts, NamesTheMachineAndTheSystem) {
    platform::DeviceFacts facts = platform::readDeviceFacts();
    EXPECT_EQ(facts.systemName, "Linux");
    EXPECT_FALSE(facts.machine.empty());
    EXPECT_FALSE(facts.systemVersion.empty());
#if defined(__x86_64__)
    EXPECT_EQ(facts.machine, "x86_64");
#endif
}
