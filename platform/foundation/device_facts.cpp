// Device facts from uname(2).
#include "platform/foundation/device_facts.h"

#include <sys/utsname.h>

namespace platform {

DeviceFacts readDeviceFacts() {
    utsname names{};
    if (::uname(&names) != 0) return {};
    return DeviceFacts{names.machine, names.sysname, names.release};
}

}  // namespace platform
