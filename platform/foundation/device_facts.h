// What the system tells about the machine: hardware name, system name and kernel release, and the
// system version that the app and the SDKs report as the device's.
#pragma once

#include <string>
#include <string_view>

namespace platform {

inline constexpr const char* kDefaultAppSystemVersion = "13.0";

struct DeviceFacts {
    std::string machine;        // hardware name, e.g. "x86_64"
    std::string systemName;     // e.g. "Linux"
    std::string systemVersion;  // the kernel release
    // The version of the phone system the app runs as, e.g. "13.0": LARCH_SYSTEM_VERSION when it
    // holds one, else kDefaultAppSystemVersion. Servers and SDK rules compare it as such a version,
    // which a kernel release is not.
    std::string appSystemVersion = kDefaultAppSystemVersion;
};

// From uname and the environment; empty uname texts when the system does not answer.
DeviceFacts readDeviceFacts();

// The setting's text when it is a version of one to three numbers of up to four digits each
// ("13", "13.0", "12.4.1"); else the default.
std::string appSystemVersionFrom(std::string_view setting);

}  // namespace platform
