// Device facts from the platform layer, and thread naming.
#include "engine/core/device_info.h"

#include "platform/foundation/app_folders.h"
#include "platform/foundation/device_facts.h"
#include "platform/foundation/device_identifier.h"

#include <atomic>
#include <cstdio>
#include <pthread.h>

namespace larch {

// "17.4.1" gives 17 * 2^24 + 4 * 2^16 + 1 = 285474817. Parsing stops at the first character that
// does not fit, so "6.1.0-18" packs as 6.1.0.
uint32_t packSystemVersion(std::string_view text) {
    uint32_t parts[3] = {0, 0, 0};
    size_t i = 0;
    for (int part = 0; part < 3; ++part) {
        uint32_t value = 0;
        bool any = false;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            value = value * 10 + static_cast<uint32_t>(text[i] - '0');
            any = true;
            ++i;
        }
        if (!any) break;
        parts[part] = value;
        if (i >= text.size() || text[i] != '.') break;
        ++i;
    }
    // The parts stay separate only while minor is below 256 and patch below 65536; a larger one
    // carries into its neighbour.
    return (parts[0] << 24) + (parts[1] << 16) + parts[2];
}

uint32_t getIOSVersion() {
    static std::atomic<uint32_t> cached{0};
    uint32_t value = cached.load(std::memory_order_relaxed);
    // Zero means not yet computed. Threads racing here each read the facts and store their own
    // result, and relaxed order is enough because no other data is published with the value.
    if (value == 0) {
        value = packSystemVersion(platform::readDeviceFacts().systemVersion);
        cached.store(value, std::memory_order_relaxed);
    }
    return value;
}

std::string getArchName() { return platform::readDeviceFacts().machine; }

void setThreadName(const char* name) {
    // 15 bytes and the NUL: Linux rejects a longer name outright instead of shortening it, so
    // snprintf cuts it first. A null name becomes an empty one.
    char shortName[16] = {};
    std::snprintf(shortName, sizeof shortName, "%s", name ? name : "");
    ::pthread_setname_np(::pthread_self(), shortName);
}

namespace IOSPlatform {

std::string getDeviceBrand() { return "Apple"; }

std::string getDeviceModel() { return platform::readDeviceFacts().machine; }

std::string getPlatformName() { return "ios"; }

std::string getSystemName() {
    const platform::DeviceFacts facts = platform::readDeviceFacts();
    return facts.systemName + " " + facts.systemVersion;
}

std::string getVendorId() {
    platform::DeviceIdentifier identifier(platform::AppFolders::fromEnvironment().library());
    return identifier.value();
}

}  // namespace IOSPlatform
}  // namespace larch
