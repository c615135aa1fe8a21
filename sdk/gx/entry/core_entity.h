// The props-mall SDK's entry object: the channel login and its aggregation login, the server check,
// the signed role report that also fetches the boot index, and the signed order that opens the
// account SDK's cashier. Main thread; answers reach the listener on a later main-loop turn.
#pragma once

#include "sdk/gx/core/channel_bridge.h"
#include "sdk/gx/core/countdown.h"
#include "sdk/gx/core/fault_reporter.h"
#include "sdk/gx/core/mall_client.h"
#include "sdk/gx/core/notice_request.h"
#include "sdk/gx/core/role_models.h"
#include "sdk/gx/core/tool.h"
#include "sdk/gx/entry/boot_timers.h"
#include "sdk/gx/windows/mall_window.h"

#include "platform/foundation/clock.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace platform {
class FontLibrary;
class NotificationCenter;
class UrlFetcher;
class RunLoop;
namespace ui {
class Application;
class ImageLibrary;
class Keyboard;
class RemoteImageLoader;
}  // namespace ui
}  // namespace platform

namespace gx {

// The listener's optional answers; an empty function is one it does not implement.
struct VOVCoreEntityDelegate {
    std::function<void(const nlohmann::json& login)> loginCallBack;  // {super_user_id, token, auth, birthday}
    std::function<void(const std::string& status)> canEnterListenCallBack;  // "1" or "0"
    std::function<void(const nlohmann::json& reply)> getUpdateRoleCallBack;
    std::function<void(const nlohmann::json& order)> getPaySuccessCallBack;
    std::function<void(const nlohmann::json& order)> getPayFailCallBack;
    std::function<void(const std::string& status)> logOutCallBack;
    std::function<void(const std::string& what)> rechargeCallBack;
};

// The guarded fault kinds: all eight (2 unrecognised calls ... 256 texts).
inline constexpr long kGuardedFaultKinds = 510;

// The birthday the login answer carries: 19 years, 2 months and 1 day before the clock's date, in
// the process's time zone, as "yyyy-MM-dd".
std::string birthdayFor(const platform::WallClock& clock);

class VOVCoreEntity {
public:
    struct Services {
        platform::RunLoop& loop;
        NetworkManager& net;
        hv::HolvetSDK& sdk;
        MallSettings settings;
        ShowError showError;
        platform::WallClock clock;
        std::filesystem::path bundleFolder;  // GXFUNSDK.bundle
        Countdown& countdown;
        platform::NotificationCenter& notifications;
        // Where the mall windows and pop-ups go; without them the openers show nothing.
        platform::ui::Application* app = nullptr;
        platform::ui::ImageLibrary* images = nullptr;
        // Where the shop and bug prompts keep their stamps; without it those two are not armed.
        platform::UserDefaults* defaults = nullptr;
        // The notice panel's text and its web page's loads; without fonts no notice shows.
        platform::FontLibrary* fonts = nullptr;
        platform::UrlFetcher* webFetcher = nullptr;
        // The level pop-up's item tiles; none: the general prop tile.
        PropTileMaker makeTile = {};
        // The item pictures of the mall windows' pages; none: they stay empty.
        platform::ui::RemoteImageLoader* remoteImages = nullptr;
        // The application's GXJHPLIST file, whose "openRecharge" the privilege pages read.
        std::filesystem::path propertyList = {};
        // The voucher exchange's text fields move above it; none: they stay where they are.
        platform::ui::Keyboard* keyboard = nullptr;
        // Where the core's own lines go (the channel bridge's role report); none drops them.
        ChannelBridge::Log log = {};
    };

    // The process's one entity: made by the first install (later installs answer it unchanged);
    // null before. resetForTests drops it; main thread.
    static VOVCoreEntity& install(Services services);
    static VOVCoreEntity* sharedInstance();
    static void resetForTests();

    // Main thread: the thread that makes the entity is the one its calls run on.
    explicit VOVCoreEntity(Services services);
    ~VOVCoreEntity();
    VOVCoreEntity(const VOVCoreEntity&) = delete;
    VOVCoreEntity& operator=(const VOVCoreEntity&) = delete;

    // Held weakly; also makes the entity the channel bridge's listener.
    void gxjh_setStartLoginListener(std::weak_ptr<VOVCoreEntityDelegate> listener);
    void gxjh_lightLoginStart();
    void gxjh_canEnterGame(const std::string& serviceId, const std::string& serviceName);
    // A JSON text or object with the role's keys.
    void gxjh_superRoleUpdate(const nlohmann::json& role);
    // A JSON text or object with the order's keys.
    void gxjh_superOrder(const nlohmann::json& order);

    // Logs out; the listener hears "success" before this returns, and no countdown is left.
    void gxjh_logout();

    // The gifts, store and super-discount windows, from the boot index's lists; an empty list shows
    // the not-configured pop-up. A call is dropped while the opener's window is up or for 2 s.
    void gxjh_openGmShop();
    void gxjh_openResourceStore();
    void gxjh_openSuperDiscount();

    // Application hand-overs: start-up (which starts the fault reports and asks for the notice)
    // answers YES, the URL forms the bridge's YES.
    bool didFinishLaunching();
    void applicationWillResignActive() {}
    void applicationDidEnterBackground() {}
    void applicationWillEnterForeground() {}
    void applicationDidBecomeActive() {}
    void applicationWillTerminate() {}
    unsigned supportedInterfaceOrientations() const { return bridge_.supportedInterfaceOrientations(); }
    bool handleOpenURL(std::string_view url) { return bridge_.handleOpenUrl(url); }
    bool openURLFromSource(std::string_view url, std::string_view /*sourceApplication*/) { return bridge_.handleOpenUrl(url); }
    bool openURLWithOptions(std::string_view url, const nlohmann::json& /*options*/) { return bridge_.handleOpenUrl(url); }

    // A fault the SDK's tolerant readers met: its kind (a guarded bit value) and text. Each kind and
    // call site is reported once per run, with secrets masked; none before start-up.
    void handleCrashException(const std::string& text, long kind, const std::string& site);

    const std::string& super_user_id() const { return state_->superUserId; }
    const std::optional<std::string>& roleLevel() const { return state_->roleLevel; }
    const std::optional<SuperRoleModel>& roleModel() const { return state_->roleModel; }
    const std::optional<SuperPayModel>& payModel() const { return state_->payModel; }
    const nlohmann::json& loginResponse() const { return state_->loginResponse; }
    const nlohmann::json& rolesurperdic() const { return state_->rolesurperdic; }
    bool isStartTimer() const { return state_->isStartTimer; }
    const std::string& platform_id() const { return state_->platformId; }
    GXJHTool& tool() { return tool_; }
    BootTimers& bootTimers() { return bootTimers_; }
    ChannelBridge& bridge() { return bridge_; }

private:
    struct State {
        std::string platformId;
        std::string superUserId;
        std::optional<std::string> roleLevel;
        std::optional<SuperRoleModel> roleModel;
        std::optional<SuperPayModel> payModel;
        // Counts the logouts: the result of an order placed before one names no order.
        unsigned session = 0;
        nlohmann::json loginResponse = nlohmann::json::object();
        nlohmann::json rolesurperdic = nlohmann::json::object();
        bool isStartTimer = false;
        bool isLogin = false;
        bool isRoleReport = false;
        bool isPayData = false;
        bool isOpenGiftProps = false;
        bool isOpenHallProps = false;
        bool isOpenDiscountProps = false;
        std::set<std::pair<long, std::string>> reportedFaults;
        std::weak_ptr<VOVCoreEntityDelegate> delegate;
    };

    // Off the main thread, re-posts the call to the main loop and answers true.
    bool repostedToMain(std::function<void(VOVCoreEntity&)> call);
    // Sets the guard and clears it a second later; false when it was already set.
    bool openWindow(bool State::*guard);
    // Runs the step with the listener on the next main-loop turn, if the listener is still there.
    void answer(std::function<void(VOVCoreEntityDelegate&)> step);
    void clearSession();
    void openMall(MallMenuType type, bool State::*flag);
    void onMenus(MallMenuType type, bool State::*flag, const MenuLists& table);
    void dismissMallWindows();
    // The windows the openers and the boot prompts show: none without an application, art and fonts.
    MallWindowMaker windowMaker();
    void onChannelLogout();
    // The result of the order it was placed for, in the session it was placed in.
    void onPayResult(bool paid, const SuperPayModel& order, unsigned session);
    void onChannelLogin(const nlohmann::json& login);
    void onLoginReply(const nlohmann::json& reply);
    void onRoleReply(const nlohmann::json& reply, SuperRoleModel role, const NetworkManager::Params& fields);
    void onOrderReply(const nlohmann::json& reply, SuperPayModel order, const NetworkManager::Params& fields);
    void show(const std::string& message) const;
    void showNotice(NoticeData notice);

    Services services_;
    std::thread::id mainThread_ = std::this_thread::get_id();
    MallClient client_;
    // Lets the windows' orders see whether the entity is still there (made before the windows' maker).
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    MallWindowMaker windowMaker_;
    ChannelBridge bridge_;
    GXJHTool tool_;
    BootTimers bootTimers_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::shared_ptr<ChannelListener> channelListener_;
    // The readers' faults reach handleCrashException from start-up on.
    std::optional<FaultReporterScope> faultReporter_;
};

}  // namespace gx
