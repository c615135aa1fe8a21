// Device facts from uname(2) and the system-version setting.
#include "platform/foundation/device_facts.h"

#include <sys/utsname.h>

#include <cstdlib>

namespace platform {

// Accepts a version setting only as one to three dot-separated groups of digits and takes the
// other facts from uname, so a malformed setting or a failed call leaves defaults instead of an
// error.
std::string appSystemVersionFrom(std::string_view setting) {
    int numbers = 1, digits = 0;
    for (const char c : setting) {
        if (c >= '0' && c <= '9') {
            if (++digits > 4) return kDefaultAppSystemVersion;
        } else if (c == '.' && digits > 0 && numbers < 3) {
            ++numbers;
            digits = 0;
        } else {
            return kDefaultAppSystemVersion;
        }
    }
    // A trailing dot has just reset digits to 0, so "13." gets the default, as an empty setting
    // does.
    return digits > 0 ? std::string(setting) : std::string(kDefaultAppSystemVersion);
}

DeviceFacts readDeviceFacts() {
    DeviceFacts facts;
    const char* setting = std::getenv("LARCH_SYSTEM_VERSION");
    facts.appSystemVersion = appSystemVersionFrom(setting ? setting : "");
    utsname names{};
    if (::uname(&names) != 0) return facts;
    facts.machine = names.machine;
    facts.systemName = names.sysname;
    facts.systemVersion = names.release;
    return facts;
}

}  // namespace platform
