// What the system tells about the machine: hardware name, system name and version.
#pragma once

#include <string>

namespace platform {

struct DeviceFacts {
    std::string machine;        // hardware name, e.g. "x86_64"
    std::string systemName;     // e.g. "Linux"
    std::string systemVersion;  // the kernel release
};

// From uname; empty texts when the system does not answer.
DeviceFacts readDeviceFacts();

}  // namespace platform
