// The system's memory pressure turned into the application's memory warning, as a phone's system
// warns an app that runs short: the host keeps one watcher while it runs.
#pragma once

#include "platform/foundation/notification_center.h"
#include "platform/runloop/timer.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace platform {

// Memory the process may still take, and the most it may ever hold, in bytes.
struct MemoryReading {
    std::uint64_t available = 0;
    std::uint64_t limit = 0;
};

// The machine's available memory (/proc/meminfo), narrowed by the tightest memory limit of the
// process's control group or its ancestors (version 2, else version 1) where one is set. None when the
// system does not tell.
std::optional<MemoryReading> readSystemMemory(const std::filesystem::path& procRoot = "/proc",
                                              const std::filesystem::path& cgroupRoot = "/sys/fs/cgroup");

// Pressure begins when less than a tenth of the limit is left and ends once more than a fifth is
// free again; each time it begins the memory warning is raised once, so a lasting shortage is not
// one warning per reading.
class MemoryPressureWatcher {
public:
    using Probe = std::function<std::optional<MemoryReading>()>;

    // Reads every `intervalSeconds` of real time on a thread of its own. The centre outlives it.
    MemoryPressureWatcher(NotificationCenter& center, double intervalSeconds = 1.0, Probe probe = {});
    ~MemoryPressureWatcher();
    MemoryPressureWatcher(const MemoryPressureWatcher&) = delete;
    MemoryPressureWatcher& operator=(const MemoryPressureWatcher&) = delete;

private:
    void check();

    NotificationCenter& center_;
    Probe probe_;
    bool pressed_ = false;  // the reading thread's own
    BackgroundTimer timer_;
};

}  // namespace platform
