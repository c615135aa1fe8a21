// The channel bridge between the props-mall core and the account SDK.
#include "sdk/gx/core/channel_bridge.h"

#include "platform/foundation/clock.h"
#include "platform/runloop/run_loop.h"

#include <cmath>
#include <utility>

namespace gx {
namespace {

// Hands the core's login, role, order and logout calls to the account SDK and turns the results
// into listener callbacks or the order's own answer. SDK results pass through deliver, which posts
// to the main loop and looks the listener up only when the step runs; logout alone answers
// directly. The bridge owns the shared State and callbacks keep weak references to it, so its
// expiry tells them that the bridge is gone. The listener has to be set before an answer is due,
// or that answer is lost.
nlohmann::json successStatus() { return {{"status", "success"}}; }

// "%@" of a value the SDK may leave out.
std::string textOf(const hv::MaybeText& value) { return value ? *value : std::string("(null)"); }

}  // namespace

// Kept apart from the bridge so that a late callback can test a weak pointer to it before touching
// the bridge itself.
struct ChannelBridge::State {
    std::weak_ptr<ChannelListener> listener;
};

ChannelBridge::ChannelBridge(hv::HolvetSDK& sdk, platform::RunLoop& loop, std::string aggregationBase, Log log)
    : sdk_(sdk),
      loop_(loop),
      aggregationBase_(std::move(aggregationBase)),
      log_(std::move(log)),
      state_(std::make_shared<State>()) {}

ChannelBridge::~ChannelBridge() = default;

// Steps already posted read the listener from the state when they run, so they go to the new one.
void ChannelBridge::setStartLoginListener(std::weak_ptr<ChannelListener> listener) {
    state_->listener = std::move(listener);
}

void ChannelBridge::deliver(std::function<void(ChannelListener&)> step) {
    // Captures the state instead of the bridge, which may be destroyed before the loop runs the
    // step. The locked pointers keep state and listener alive until the step returns.
    loop_.post([weakState = std::weak_ptr<State>(state_), step = std::move(step)] {
        const auto state = weakState.lock();
        if (!state) return;
        if (const auto listener = state->listener.lock()) step(*listener);
    });
}

void ChannelBridge::lightLoginStart() {
    // The handlers outlive nothing of ours but the state, which they hold weakly through deliver.
    sdk_.loadLoginView(
        [this, weakState = std::weak_ptr<State>(state_)](hv::MaybeText loginTime, hv::MaybeText userName,
                                                          hv::MaybeText sign, hv::MaybeText) {
            // Has to come before deliver, which is called through the captured bridge pointer.
            if (weakState.expired()) return;
            // All three keys are present and hold text: a value the SDK left out arrives as
            // "(null)", not as a JSON null.
            nlohmann::json login = {{"token", textOf(sign)}, {"uid", textOf(userName)},
                                    {"channel_code", textOf(loginTime)}};
            deliver([login = std::move(login)](ChannelListener& listener) {
                if (listener.loginCallBack) listener.loginCallBack(login);
            });
        },
        [this, weakState = std::weak_ptr<State>(state_)](int code, const std::string&) {
            // Only code -9 is passed on, as a logout; any other code ends here without an answer
            // to the core.
            if (weakState.expired() || code != -9) return;
            deliver([](ChannelListener& listener) {
                if (listener.logOutCallBack) listener.logOutCallBack("success");
            });
        });
}

void ChannelBridge::restartLogin() {
    // Calls the SDK directly because logout() would also run the core's logOutCallBack.
    sdk_.loginOut();
    lightLoginStart();
}

void ChannelBridge::superRoleUpdate(const ChannelRoleInfo& role) {
    // Copies the role's fields now, since the reference may no longer be valid when the posted
    // task runs.
    hv::RoleReport report{role.roleId, role.roleName, role.roleLevel, role.serviceId, role.serviceName, ""};
    // The core's answer comes first and does not wait for the account server.
    loop_.post([weakState = std::weak_ptr<State>(state_), &sdk = sdk_, log = log_, report = std::move(report)] {
        const auto state = weakState.lock();
        if (!state) return;
        // A missing listener skips only the answer; the report below is still sent to the SDK.
        if (const auto listener = state->listener.lock(); listener && listener->updateRoleCallBack)
            listener->updateRoleCallBack(successStatus());
        // The log function is captured by value, so the result line can be written even after the
        // bridge is gone.
        sdk.setUserInfo(report, [log](int code) {
            if (log) log("上报角色code:" + std::to_string(code));
        });
    });
}

void ChannelBridge::superOrder(const ChannelOrderInfo& order, PayAnswer answer) {
    const hv::PayRequest request{order.roleId, order.payMoney, order.serviceId, order.goodName, order.goodName,
                                 order.gameOrderSn};
    // Carries this order's answer by value. The step ignores its listener argument, but deliver
    // still runs it only while a listener exists, so a payment result needs one too.
    const auto answered = [this, weakState = std::weak_ptr<State>(state_), answer](bool paid) {
        if (weakState.expired()) return;
        deliver([answer, paid](ChannelListener&) {
            if (answer) answer(paid);
        });
    };
    sdk_.loadToPay(request, [answered] { answered(true); }, [answered] { answered(false); });
}

void ChannelBridge::logout() {
    sdk_.loginOut();
    // Runs before logout returns, unlike the posted answers; the local pointer keeps the listener
    // alive during its callback.
    if (const auto listener = state_->listener.lock(); listener && listener->logOutCallBack)
        listener->logOutCallBack("success");
}

bool ChannelBridge::didFinishLaunching() {
    sdk_.didFinishLaunching();
    return true;
}

unsigned ChannelBridge::supportedInterfaceOrientations() const { return sdk_.supportedInterfaceOrientations(); }

bool ChannelBridge::handleOpenUrl(std::string_view url) {
    sdk_.handleOpenUrl(url);
    return true;
}

std::string ChannelBridge::currentTimes(const platform::WallClock& clock) {
    // Fractions are cut, not rounded: 1700000000.9 gives "1700000000".
    return std::to_string(static_cast<long long>(std::floor(clock.nowSeconds())));
}

}  // namespace gx
