// The account and payment SDK's public entry as the props-mall core calls it: login window, cashier,
// role report, logout, launch and URL hand-over. A backend is picked by name from a small table.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace hv {

// Values the SDK hands over may be absent; the caller decides how an absent one reads.
using MaybeText = std::optional<std::string>;

struct PayRequest {
    std::string roleId;
    std::string money;
    std::string serverId;
    std::string productName;
    std::string productDesc;
    std::string attach;
};

struct RoleReport {
    std::string roleId;
    std::string roleName;
    std::string roleLevel;
    std::string zoneId;
    std::string zoneName;
    std::string attach;
};

// Orientation mask bits, as the application declares them.
enum OrientationMask : unsigned {
    kPortrait = 1u << 1,
    kLandscapeLeft = 1u << 4,
    kLandscapeRight = 1u << 3,
    kAllButUpsideDown = kPortrait | kLandscapeLeft | kLandscapeRight,
};

class HolvetSDK {
public:
    // Login time, user name, login sign and real-name status, in that order.
    using LoginSuccess = std::function<void(MaybeText loginTime, MaybeText userName, MaybeText sign, MaybeText realName)>;
    // A failed step, or a logout from the user centre (code -9, "注销").
    using LoginFailure = std::function<void(int code, std::string message)>;
    using PayResult = std::function<void()>;
    // 2: a blank field (answered at once), 1: reported, 0: the request failed.
    using RoleResult = std::function<void(int code)>;

    virtual ~HolvetSDK() = default;

    // Main thread. Opens the login window; one handler answers each later outcome.
    virtual void loadLoginView(LoginSuccess success, LoginFailure failure) = 0;
    // Main thread. Opens the cashier for one order; one of the handlers answers when it ends.
    virtual void loadToPay(const PayRequest& order, PayResult success, PayResult failure) = 0;
    // Main thread. Reports the role; the handler gets the result code.
    virtual void setUserInfo(const RoleReport& role, RoleResult result) = 0;
    // Main thread. Logs out; no answer.
    virtual void loginOut() = 0;
    // Main thread, once at launch.
    virtual void didFinishLaunching() = 0;
    // Main thread. Another application returned to this one with the address.
    virtual void handleOpenUrl(std::string_view url) = 0;
    // The orientation mask the SDK allows for its windows.
    virtual unsigned supportedInterfaceOrientations() const = 0;
};

using HolvetLog = std::function<void(std::string_view line)>;

// What the real backend needs of its host (sdk/hv/entry/holvet_host.h).
struct HolvetHost;

// The backend named by `setting` ("account-server" or "stand-in"); the empty setting takes the
// first that can run here. "account-server" runs only with a `host` whose settings can serve.
// `script` gives the stand-in's answers for a demo ("login=ok, pay=fail, role=0"; empty: it waits
// to be driven). Null, with a log line, when the name is unknown, the script is not understood or
// nothing can run. The chosen backend says so in the log. The stand-in answers the orientation
// mask of the host's bundle, or of `bundleFolder` without a host, as the real SDK reads it.
std::unique_ptr<HolvetSDK> makeHolvetSDK(std::string_view setting, HolvetLog log, std::string_view script = {},
                                         const HolvetHost* host = nullptr, const std::string& bundleFolder = {});

// The settings' environment variables.
inline constexpr const char* kHolvetBackendVariable = "LARCH_HOLVET_BACKEND";
inline constexpr const char* kHolvetScriptVariable = "LARCH_HOLVET_SCRIPT";

}  // namespace hv
