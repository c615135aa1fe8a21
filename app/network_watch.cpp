// The permission watcher stand-in and the reachability helper.
#include "app/network_watch.h"

#include "engine/core/logger.h"
#include "platform/ui/alert_presenter.h"
#include "platform/ui/application.h"

namespace app {

namespace {

// Turns network conditions into alerts, callbacks and status texts. The permission watcher keeps a
// state set from outside and, once started, passes changes to its observers and shows an alert
// while the network is restricted. The reachability helper keeps no status of its own: it maps the
// monitor's readings to a number, then to a text, for direct queries and for its callback.
constexpr const char* kSettingsAddress = "app-settings:";

}  // namespace

NetworkPermissionWatcher::NetworkPermissionWatcher(platform::AlertPresenter& alerts,
                                                   platform::ui::Application* application)
    : alerts_(alerts), application_(application) {}

// Repeating the call with true while restricted presents another alert. A restriction set before
// start() is stored silently, and start() itself tells nothing, so a later call here can bring it
// up.
void NetworkPermissionWatcher::setAlertAllowed(bool allowed) {
    alertAllowed_ = allowed;
    tellIfRestricted();
}

void NetworkPermissionWatcher::setState(long state) {
    if (state == state_) return;
    state_ = state;
    if (!started_) return;
    tellIfRestricted();
    // Iterates over a copy because an observer may add another, which could reallocate the list;
    // the new one first hears the next change.
    const std::vector<Observer> observers = observers_;
    for (const Observer& observer : observers) {
        if (observer) observer();
    }
}

void NetworkPermissionWatcher::tellIfRestricted() {
    if (!started_ || !alertAllowed_ || state_ != Restricted) return;
    platform::Alert alert;
    alert.title = "网络连接失败";
    alert.message = "检测到网络权限可能未开启，您可以在“设置”中检查蜂窝移动网络";
    alert.buttons.push_back({"取消", platform::AlertButtonStyle::Cancel, {}});
    // A local copy lets the button capture the pointer without the watcher, which may be gone by
    // the tap.
    platform::ui::Application* application = application_;
    alert.buttons.push_back({"设置", platform::AlertButtonStyle::Default, [application] {
                                 static constexpr std::string_view kSettings[] = {"app-settings"};
                                 if (application && application->canOpenURL(kSettingsAddress, kSettings))
                                     application->openURL(kSettingsAddress, kSettings);
                             }});
    alerts_.present(std::move(alert));
}

NetworkHelper::NetworkHelper(platform::ReachabilityMonitor& monitor) : monitor_(monitor) {
    LARCH_LOGI("_internetReachability init");
    std::weak_ptr<bool> alive = alive_;
    // The weak flag is locked before this is touched, so a callback copy that outlives the helper
    // does nothing.
    monitor_.setCallback([this, alive](const platform::Reachability& reading) {
        if (alive.lock()) updateStatus(reading);
    });
}

NetworkHelper::~NetworkHelper() { monitor_.setCallback({}); }

long NetworkHelper::statusOf(const platform::Reachability& reading) {
    // Reachability is tested first: an unreachable cellular reading gives 0, not 2.
    if (!reading.reachable) return 0;
    return reading.cellular ? 2 : 1;
}

std::string NetworkHelper::stringState(long status) {
    switch (status) {
    case 0:
        return "NotReachable";
    case 1:
        return "ReachableViaWiFi";
    case 2:
        return "ReachableViaWWAN";
    default:
        return "";
    }
}

std::string NetworkHelper::getNetworkStatus() const { return stringState(statusOf(monitor_.current())); }

bool NetworkHelper::notReaschable() const { return statusOf(monitor_.current()) == 0; }

void NetworkHelper::setNetworkStatusChangeCallback(Callback callback) {
    callback_ = std::move(callback);
    updateStatus(monitor_.current());
}

// Readings are not compared with the previous one, so the same status can be reported twice in a
// row.
void NetworkHelper::updateStatus(const platform::Reachability& reading) {
    const std::string text = stringState(statusOf(reading));
    LARCH_LOGI("updateStatus:%s", text.c_str());
    if (callback_) callback_(text);
}

}  // namespace app
