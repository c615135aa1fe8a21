// The props-mall core's only door to the account and payment SDK: platform id, the aggregation
// addresses, login, role report, order, logout and the application hand-overs, answered to the core
// through a listener.
#pragma once

#include "sdk/hv/bridge/holvet_sdk.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {
class RunLoop;
class WallClock;
}  // namespace platform

namespace gx {

inline constexpr const char* kPlatformId = "256";

struct ChannelRoleInfo {
    std::string serviceId;
    std::string serviceName;
    std::string roleId;
    std::string roleName;
    std::string roleLevel;
    std::string powerValue;
    nlohmann::json params;
    nlohmann::json responseObject;
};

struct ChannelOrderInfo {
    std::string goodID;
    std::string payMoney;
    std::string goodName;
    std::string gameOrderSn;
    std::string serviceId;
    std::string serviceName;
    std::string roleId;
    std::string roleName;
    std::string powerValue;
    std::string remark;
    nlohmann::json responseObject;
    nlohmann::json params;
};

// The core's answers; an empty function is a method the core does not implement. A payment's
// answer goes to the order it was placed for (ChannelBridge::superOrder), not through here.
struct ChannelListener {
    std::function<void(const nlohmann::json& login)> loginCallBack;      // {token, uid, channel_code}
    std::function<void(const nlohmann::json& status)> updateRoleCallBack;  // {status: "success"}
    std::function<void(std::string_view status)> logOutCallBack;  // "success"
};

class ChannelBridge {
public:
    // Where the bridge's own lines go (the role report's result code); none drops them.
    using Log = std::function<void(std::string_view line)>;
    // How one order's payment ended: paid or not.
    using PayAnswer = std::function<void(bool paid)>;

    // Main thread. `sdk` and `loop` outlive the bridge; answers that arrive after it is gone are
    // dropped.
    ChannelBridge(hv::HolvetSDK& sdk, platform::RunLoop& loop, std::string aggregationBase, Log log = {});
    ~ChannelBridge();
    ChannelBridge(const ChannelBridge&) = delete;
    ChannelBridge& operator=(const ChannelBridge&) = delete;

    std::string platformId() const { return kPlatformId; }
    std::string loginUrl() const { return aggregationBase_ + "/login/index"; }
    std::string orderUrl() const { return aggregationBase_ + "/order/index"; }

    // Held weakly: answers are dropped while no listener is set or after it is gone.
    void setStartLoginListener(std::weak_ptr<ChannelListener> listener);
    // Login, role and pay answers reach the core after the current main-loop task, while a listener
    // is set; the logout answer inside logout().
    void lightLoginStart();
    // The account SDK's session of a login the core could not complete is ended without a logout
    // answer (no game ran on it) and its login window opened again, waiting for the player.
    void restartLogin();
    void superRoleUpdate(const ChannelRoleInfo& role);
    // The answer is bound to this order: a late result never answers an order placed after it.
    void superOrder(const ChannelOrderInfo& order, PayAnswer answer);
    void logout();

    // Application hand-overs.
    bool didFinishLaunching();
    unsigned supportedInterfaceOrientations() const;
    // Always YES, whatever the account SDK made of it.
    bool handleOpenUrl(std::string_view url);

    // Whole seconds since 1970 in decimal.
    static std::string currentTimes(const platform::WallClock& clock);

private:
    struct State;
    // Runs the step on the main loop's next turn with the listener, if it is still there.
    void deliver(std::function<void(ChannelListener&)> step);

    hv::HolvetSDK& sdk_;
    platform::RunLoop& loop_;
    std::string aggregationBase_;
    Log log_;
    std::shared_ptr<State> state_;
};

}  // namespace gx
