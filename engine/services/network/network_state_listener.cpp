// Reachability for the player: platform readings become the platform's flags and then a status;
// the callback hears only changes of the status.
#include "engine/services/network/network_state_listener.h"

#include "engine/core/async_task_system.h"
#include "engine/core/logger.h"

#include <utility>

namespace larch {

// Turns network readings into one status number and reports it when it changes. A reading passes
// through reachabilityFlagsOf and then statusFromReachabilityFlags, both in the constructor and in
// the monitor's callback, so the two results can be compared. status_ holds the last result, which
// getNetworkStatus returns without a new reading.
long statusFromReachabilityFlags(uint32_t flags) {
    const auto letter = [flags](uint32_t flag, char c) { return (flags & flag) ? c : '-'; };
    // A console line whatever the log threshold, as the platform's own log would write it.
    Logger::print(LOG_ALWAYS, "Reachability Flag Status: %c%c %c%c%c%c%c%c%c", letter(kReachabilityIsWWAN, 'W'),
               letter(kReachabilityReachable, 'R'), letter(kReachabilityTransient, 't'),
               letter(kReachabilityConnectionRequired, 'c'), letter(kReachabilityConnectionOnTraffic, 'C'),
               letter(kReachabilityInterventionRequired, 'i'), letter(kReachabilityConnectionOnDemand, 'D'),
               letter(kReachabilityIsLocalAddress, 'l'), letter(kReachabilityIsDirect, 'd'));
    if (!(flags & kReachabilityReachable)) return 0;
    // Tested before the connection-required flag, so a reachable cellular link is 1 even when a
    // connection must still be set up.
    if (flags & kReachabilityIsWWAN) return 1;
    if (!(flags & kReachabilityConnectionRequired)) return 2;
    const bool automatic = flags & (kReachabilityConnectionOnDemand | kReachabilityConnectionOnTraffic);
    // A link that must first connect counts as up if it can do so unaided: 0x26 (reachable,
    // required, on demand) gives 2, while 0x36, which adds intervention, gives 0.
    return automatic && !(flags & kReachabilityInterventionRequired) ? 2 : 0;
}

uint32_t reachabilityFlagsOf(const platform::Reachability& reading) {
    uint32_t flags = 0;
    if (reading.reachable) flags |= kReachabilityReachable;
    if (reading.reachable && reading.cellular) flags |= kReachabilityIsWWAN;
    return flags;
}

NetworkStateListener::NetworkStateListener(platform::ReachabilityMonitor::Post post)
    : monitor_(std::make_unique<platform::ReachabilityMonitor>(
          post ? std::move(post) : [](std::function<void()> job) { AsyncTaskSystem::postToMainThread(std::move(job)); })) {
    // Set before the callback is installed, so the first report is compared with a real status and
    // not with the default 0.
    status_ = statusFromReachabilityFlags(reachabilityFlagsOf(monitor_->current()));
    monitor_->setCallback([this](const platform::Reachability& reading) {
        const long status = statusFromReachabilityFlags(reachabilityFlagsOf(reading));
        if (status == status_) return;
        // Stored before the call, so a callback that asks getNetworkStatus gets the new value.
        status_ = status;
        if (callback_) callback_(status);
    });
}

NetworkStateListener::~NetworkStateListener() = default;

void NetworkStateListener::init() {}

long NetworkStateListener::getNetworkStatus() const { return status_; }

void NetworkStateListener::setStatusChangeCallback(StatusCallback callback) { callback_ = std::move(callback); }

}  // namespace larch
