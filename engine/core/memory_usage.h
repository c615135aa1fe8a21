// Turns the application's memory warnings into the low-memory state that the frame loop hands to
// the texture registry each frame.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {
class NotificationCenter;
}

namespace larch {

class MemoryUsageInfo {
public:
    // A size in MiB.
    using Probe = std::function<double()>;

    // The probes default to the machine's physical memory and the process's resident size.
    MemoryUsageInfo();
    MemoryUsageInfo(Probe totalMemory, Probe usedMemory);
    ~MemoryUsageInfo();
    MemoryUsageInfo(const MemoryUsageInfo&) = delete;
    MemoryUsageInfo& operator=(const MemoryUsageInfo&) = delete;

    // Both flags cleared and the total memory read; with a centre, its memory-warning notification
    // calls handleMemoryWarning until this object is destroyed. The centre must outlive it.
    void init(platform::NotificationCenter* center = nullptr);
    void handleMemoryWarning() { didReceiveMemoryWarning_ = true; }
    // Called once per frame: a pending warning makes the state low (and is consumed); the state
    // returns to normal once no warning is pending and the resident size is under 40 % of the
    // total.
    bool lowMemory();

    double totalMemory() const { return totalMemory_; }

    static double getTotalMemorySize();
    // The process's resident size; 0 when it cannot be read.
    static double usedMemory();

private:
    void stopObserving();

    Probe totalProbe_;
    Probe usedProbe_;
    platform::NotificationCenter* center_ = nullptr;
    uint64_t observerToken_ = 0;
    bool didReceiveMemoryWarning_ = false;
    bool lowMemory_ = false;
    double totalMemory_ = 0;
};

}  // namespace larch
