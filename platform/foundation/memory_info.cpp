// Memory facts from sysconf(3) and /proc/self/statm.
#include "platform/foundation/memory_info.h"

#include "platform/foundation/app_notifications.h"

#include <fstream>
#include <malloc.h>
#include <unistd.h>

namespace platform {

std::uint64_t physicalMemoryBytes() {
    long pages = ::sysconf(_SC_PHYS_PAGES);
    long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    // Both factors are widened before the multiplication, so the product cannot overflow a 32-bit
    // long.
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

std::uint64_t residentMemoryBytes() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t sizePages = 0;
    std::uint64_t residentPages = 0;
    // The first two fields of statm are total and resident size, both in pages; the first is read
    // only to get past it.
    if (!(statm >> sizePages >> residentPages)) return 0;
    long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pageSize <= 0) return 0;
    return residentPages * static_cast<std::uint64_t>(pageSize);
}

void returnFreedMemory() { ::malloc_trim(0); }

void FreedMemoryReturn::freed(std::uint64_t bytes) {
    sinceReturn_ += bytes;
    if (sinceReturn_ < kEvery) return;
    // Bytes beyond kEvery are not carried over: 60 MiB and then 10 MiB trigger one return, and
    // counting restarts from 0.
    sinceReturn_ = 0;
    returnFreedMemory();
}

bool raiseMemoryWarning(NotificationCenter& center) { return center.post(kDidReceiveMemoryWarningNotification); }

}  // namespace platform
