// Reachability of the network as the player reports it to the host.
#pragma once

#include "platform/foundation/reachability.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace larch {

// The platform's reachability flags that the status is made from.
enum ReachabilityFlag : uint32_t {
    kReachabilityTransient = 0x1,
    kReachabilityReachable = 0x2,
    kReachabilityConnectionRequired = 0x4,
    kReachabilityConnectionOnTraffic = 0x8,
    kReachabilityInterventionRequired = 0x10,
    kReachabilityConnectionOnDemand = 0x20,
    kReachabilityIsLocalAddress = 0x10000,
    kReachabilityIsDirect = 0x20000,
    kReachabilityIsWWAN = 0x40000
};

// Logs the flags ("Reachability Flag Status: ...") and maps them to 0, 1 or 2.
long statusFromReachabilityFlags(uint32_t flags);
// The flags of a platform reading.
uint32_t reachabilityFlagsOf(const platform::Reachability& reading);

class NetworkStateListener {
public:
    // 0 not reachable, 1 cellular, 2 Wi-Fi or another local link; any other value is an error.
    using StatusCallback = std::function<void(long status)>;

    // Reads the interfaces at once and watches them; changes arrive through `post` (none: the
    // engine's main-thread pump, which runs only with frames).
    explicit NetworkStateListener(platform::ReachabilityMonitor::Post post = {});
    ~NetworkStateListener();
    NetworkStateListener(const NetworkStateListener&) = delete;
    NetworkStateListener& operator=(const NetworkStateListener&) = delete;

    void init();
    long getNetworkStatus() const;
    // The single callback called whenever reachability changes; replaces the previous one.
    void setStatusChangeCallback(StatusCallback callback);
    // The platform monitor (its test switch forces a reading).
    platform::ReachabilityMonitor& monitor() { return *monitor_; }

private:
    std::unique_ptr<platform::ReachabilityMonitor> monitor_;
    long status_ = 0;
    StatusCallback callback_;
};

}  // namespace larch
