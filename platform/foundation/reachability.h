// Network reachability from the interfaces: an interface that is up and running (has carrier)
// with a non-loopback address other than an IPv6 link-local one makes the network reachable, a "wwan" one through the cellular network. Changes are watched on
// a thread (route netlink) and delivered through a caller-given post to the caller's main loop.
#pragma once

#include <functional>
#include <memory>
#include <optional>

struct ifaddrs;

namespace platform {

struct Reachability {
    bool reachable = false;
    bool cellular = false;
    bool operator==(const Reachability&) const = default;
};

// The interfaces as they are now.
Reachability readReachability();
// The reading of an interface list as getifaddrs gives it.
Reachability reachabilityOf(const ifaddrs* list);

class ReachabilityMonitor {
public:
    // Moves a job to the main loop; any thread.
    using Post = std::function<void(std::function<void()>)>;
    using Callback = std::function<void(const Reachability&)>;

    // Reads the interfaces at once and starts watching them. Without netlink there are no change
    // events and the first reading stays.
    explicit ReachabilityMonitor(Post post);
    // Stops the watcher; posted events still queued do nothing.
    ~ReachabilityMonitor();
    ReachabilityMonitor(const ReachabilityMonitor&) = delete;
    ReachabilityMonitor& operator=(const ReachabilityMonitor&) = delete;

    // Main thread.
    Reachability current() const;
    // Called on the main loop with each reading that differs from the last one delivered.
    void setCallback(Callback callback);
    // Test switch: a forced reading replaces the interfaces' until reset with nullopt; the change
    // is posted like one the interfaces made.
    void force(std::optional<Reachability> reading);

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace platform
