// Memory facts of the machine and the process, and the memory warning a host or a test raises.
#pragma once

#include "platform/foundation/notification_center.h"

#include <cstdint>

namespace platform {

// Physical memory of the machine in bytes; 0 when the system does not tell.
std::uint64_t physicalMemoryBytes();
// Resident size of this process in bytes; 0 when it cannot be read.
std::uint64_t residentMemoryBytes();

// Hands the pages of memory the process has freed back to the system, where the allocator would
// keep them for its next allocations.
void returnFreedMemory();

// Counts the memory an owner gives back and hands the process's freed pages back to the system
// (returnFreedMemory) each kEvery bytes: what a driver frees of its images, the allocator would
// otherwise keep.
class FreedMemoryReturn {
public:
    static constexpr std::uint64_t kEvery = std::uint64_t{64} << 20;
    void freed(std::uint64_t bytes);

private:
    std::uint64_t sinceReturn_ = 0;
};

// Posts kDidReceiveMemoryWarningNotification; observers get it on the main thread.
bool raiseMemoryWarning(NotificationCenter& center);

}  // namespace platform
