// The shell's two network watches: the stand-in network-permission watcher (whether the app may
// use the network at all; state 2 "accessible" unless a test sets another), with its own alert for
// a restricted network, and NetworkHelper over the reachability monitor. Main thread only.
#pragma once

#include "platform/foundation/reachability.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class AlertPresenter;
}
namespace platform::ui {
class Application;
}

namespace app {

class NetworkPermissionWatcher {
public:
    // 0 still checking, 1 unknown, 2 accessible, 3 restricted (cellular data denied).
    enum State : long { Checking = 0, Unknown = 1, Accessible = 2, Restricted = 3 };
    using Observer = std::function<void()>;

    // The alerts go to `alerts`; "设置" opens the settings page through `application` when it can.
    NetworkPermissionWatcher(platform::AlertPresenter& alerts, platform::ui::Application* application);

    void start() { started_ = true; }
    // Allowed, a restricted network is told at once and at each change to it.
    void setAlertAllowed(bool allowed);
    long state() const { return state_; }
    // The test switch: a new state; a change tells the observers (and, restricted, the user).
    void setState(long state);
    void addObserver(Observer observer) { observers_.push_back(std::move(observer)); }

private:
    void tellIfRestricted();

    platform::AlertPresenter& alerts_;
    platform::ui::Application* application_;
    long state_ = Accessible;
    bool started_ = false;
    bool alertAllowed_ = false;
    std::vector<Observer> observers_;
};

class NetworkHelper {
public:
    using Callback = std::function<void(const std::string& status)>;

    // Watches the monitor (taking its one callback); it outlives the helper.
    explicit NetworkHelper(platform::ReachabilityMonitor& monitor);
    ~NetworkHelper();
    NetworkHelper(const NetworkHelper&) = delete;
    NetworkHelper& operator=(const NetworkHelper&) = delete;

    // 0 not reachable, 1 Wi-Fi (or another link), 2 cellular.
    static long statusOf(const platform::Reachability& reading);
    // "NotReachable", "ReachableViaWiFi", "ReachableViaWWAN", else "".
    static std::string stringState(long status);

    std::string getNetworkStatus() const;
    bool notReaschable() const;
    // Replaces the callback and tells it the current status at once.
    void setNetworkStatusChangeCallback(Callback callback);

private:
    void updateStatus(const platform::Reachability& reading);

    platform::ReachabilityMonitor& monitor_;
    Callback callback_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace app
