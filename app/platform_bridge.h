// The base of the shell's platform bridge: named events between the game and the native side over
// the facade's external interface, the "__hs" handshake with its 120 s watchdog, the
// app-configuration request that yields the game's address, the shell's alerts, the current user
// record, and the hooks a concrete platform overrides. Main thread only.
#pragma once

#include "app/app_settings.h"
#include "app/game_records.h"
#include "app/utils.h"
#include "platform/foundation/process_exit.h"
#include "platform/runloop/run_loop.h"
#include "platform/ui/alert_presenter.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace larch {
class LarchNativeIOS;
}
namespace platform {
class LocalizedStrings;
class UrlFetcher;
struct UrlFetchResult;
namespace ui {
class Application;
class View;
class ViewController;
}  // namespace ui
}  // namespace platform

namespace app {

// What the bridge works with; everything outlives it.
struct BridgeServices {
    platform::RunLoop& loop;
    platform::AlertPresenter& alerts;
    platform::UrlFetcher& fetcher;
    // The application's string tables; none: keys stand for their texts.
    const platform::LocalizedStrings* strings = nullptr;
    // Where addresses are opened; none: they are only logged.
    platform::ui::Application* application = nullptr;
    // How the watchdog ends the process.
    platform::ProcessExit exit;
    AppSettings settings;
    DeviceInfoSource device;
    // The documents folder (cleanCache).
    std::string documents;
};

class DIVarazaro : public std::enable_shared_from_this<DIVarazaro> {
public:
    // Game events: code 0 and the game's message text. Answers of hooks: a code and a text.
    using EventCallback = std::function<void(int code, const std::string& text)>;
    // An alert's button index.
    using AlertCallback = std::function<void(std::size_t buttonIndex)>;

    inline static constexpr double kHandshakeSeconds = 120.0;
    inline static constexpr double kExitDelaySeconds = 2.0;
    inline static constexpr const char* kConfigPath = "/v1/orchidway/appConfig?appid=%@&zt=ios";

    // The process's one bridge: the first installed (its concrete class) stays; later installs
    // answer it. Null before. resetForTests drops it.
    static std::shared_ptr<DIVarazaro> install(std::shared_ptr<DIVarazaro> bridge);
    static std::shared_ptr<DIVarazaro> shareInstance();
    static void resetForTests();

    // Lives in a shared pointer: the handlers it registers on facades, timers and alerts hold it
    // weakly, so a late call finds it gone.
    explicit DIVarazaro(BridgeServices services);
    virtual ~DIVarazaro();
    DIVarazaro(const DIVarazaro&) = delete;
    DIVarazaro& operator=(const DIVarazaro&) = delete;

    // Transport. The facade is set by the game host with each new engine.
    void setLarchNative(std::shared_ptr<larch::LarchNativeIOS> native) { larchNative_ = std::move(native); }
    const std::shared_ptr<larch::LarchNativeIOS>& larchNative() const { return larchNative_; }
    // Registers the name on the facade; the game's calls reach the callback with code 0.
    void addLarchEvent(std::string_view event, EventCallback callback);
    // Queued for the game's next frame; dropped by the facade before its game has started.
    void runLarchEvent(std::string_view event, std::string_view message);
    void callLarchEvent(std::string_view event, std::string_view message) { runLarchEvent(event, message); }
    // "__event" with {"eventName", "eventValue"} when the name is not empty.
    void sendEvent(std::string_view name, std::optional<std::string> value);
    void callBeSwitchUser();

    // Handshake: arms the 120 s watchdog (dropping one armed before) and answers each "__hs".
    void connectLarch(EventCallback completion);
    bool watchdogArmed() const { return connectTimer_ != 0; }
    // Why the game has not started, while the app knows: its configuration failed, its page could
    // not be loaded, or it did not answer the handshake in time. None once it answers, and for a
    // new engine until it fails.
    const std::optional<std::string>& startFailure() const { return startFailure_; }
    // A failure of the current engine's game before its handshake (the game host's load reports).
    void noteStartFailure(std::string why);
    bool isLove() const { return isLove_; }
    std::int64_t davUd() const { return davUd_; }

    // App configuration: retried through alerts until a reply carries a game address, then the
    // callback hears 0 and it. A reply without one ends with a log line.
    void requestBaseGameInfo(EventCallback callback);
    // The configured address, else the decoded default (empty when it does not decode).
    std::string getGameRunnerUrl() const;
    const std::optional<std::string>& gameRunnerUrl() const { return gameRunnerUrl_; }
    // The request's address format (one "%@" for the id) and the id; a platform may override.
    virtual std::string GetGameMainUrl() const;
    virtual std::string GetGameId() const;

    // Alerts. Buttons: the cancel title (index 0), then the others (1, 2, ...). Listed with their
    // callback until tapped or hidden.
    platform::AlertPresenter::AlertId showAlert(const std::string& title, const std::string& content, AlertCallback callback,
                                                const std::string& cancelButtonTitle,
                                                const std::vector<std::string>& otherButtonTitles = {});
    // With the localized "confirm" as the only button.
    platform::AlertPresenter::AlertId showAlert(const std::string& title, const std::string& content, AlertCallback callback);
    // The listed alert's callback with the index, then the entry goes; unlisted: nothing.
    void alertViewClickedButtonAtIndex(platform::AlertPresenter::AlertId alert, std::size_t index);
    // One listed alert, or (none) every listed alert, taken away without callbacks.
    void hideAlert(std::optional<platform::AlertPresenter::AlertId> alert);
    // A plain alert with the localized "confirm", not listed.
    void showError(const std::string& title, const std::string& content = {});
    std::size_t listedAlertCount() const { return alertArrayDict_.size(); }
    // The key's text in the application's tables.
    std::string localized(std::string_view key) const;

    // The current user record.
    const std::optional<VIDaraZeru>& userInfo() const { return userInfo_; }
    void appendUserInfo(const VIDaraZeru& user);
    void resetUserInfo() { userInfo_.reset(); }

    // Role hooks: merge the record into the user record; the custom event and mission do nothing.
    virtual void onRegister(const VIDaraZeru& user);
    virtual void onRoleLogin(const VIDaraZeru& user);
    virtual void onUpdate(const VIDaraZeru& user);
    virtual void onServerSelect(const VIDaraZeru& user);
    virtual void preEnter(const VIDaraZeru& user);
    virtual void preCreateRole(const VIDaraZeru& user);
    virtual void onPay(const VADidIdod& pay, const VIDaraZeru& user);
    virtual void onCustomEvent(const VIDaraZeru&) {}
    virtual void onMission(const VIDaraZeru&) {}
    // The same from message texts.
    void onRegisterRoleWithString(std::string_view message);
    void onRoleLoginWithString(std::string_view message);
    void onUpInfoWithString(std::string_view message);
    void onServerSelectWithString(std::string_view message);
    void preCreateRoleWithString(std::string_view message);
    void preEnterWithString(std::string_view message);
    void onCustomEventWithString(std::string_view message);
    void onMissionWithString(std::string_view message);
    void onPayWithString(std::string_view payMessage, std::string_view userMessage);

    // After-init callbacks.
    void addAfterInitCallback(EventCallback callback);
    void finishInit(int code, std::string data);
    void callAllInitCallback();

    // Opens only http and https addresses, as one argument to the application's opener; others
    // are logged and refused. True when handed over.
    bool openUrlWithString(std::string_view address);
    void setShareInfoWithString(std::string_view text) { shareString_ = std::string(text); }
    const std::string& shareString() const { return shareString_; }
    void beforeSDKInit(const EventCallback& callback) { if (callback) callback(0, ""); }
    void beExit(EventCallback callback) { doExitCallback_ = std::move(callback); }
    // Removes every top-level entry of the documents folder.
    void cleanCache();
    std::optional<std::string> getSettingUrl() const { return std::nullopt; }

    // What the game told in "__init".
    std::int64_t appId = 0;
    std::string sdkName;
    std::string messageFromInit;
    // Plain properties without effect.
    std::string version;
    std::string codeStringUrl;
    float updateSize = 0;
    bool needUpdate = false;
    nlohmann::json gameSetting;

    void setSplashView(std::weak_ptr<platform::ui::View> splash) { splashView_ = std::move(splash); }
    std::shared_ptr<platform::ui::View> splashView() const { return splashView_.lock(); }
    void setController(std::shared_ptr<platform::ui::ViewController> controller) { controller_ = std::move(controller); }
    const std::shared_ptr<platform::ui::ViewController>& getController() const { return controller_; }

    // Application hand-overs: launch fires "observerDidFinishLaunch" with an empty text.
    virtual bool applicationDidFinishLaunching(const nlohmann::json& options);
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    virtual void applicationDidBecomeActive() {}
    virtual bool applicationOpenURL(std::string_view /*url*/, const nlohmann::json& /*options*/) { return false; }
    virtual bool applicationOpenURLFromSource(std::string_view /*url*/, std::string_view /*source*/) { return false; }
    virtual bool applicationHandleOpenURL(std::string_view /*url*/) { return false; }

    // The game events the platform answers, in binding order: each name with what the bridge does
    // with the game's message. The game host binds them on every new engine, reaching the bridge
    // weakly; "__initInst" also fades the host's splash. None here.
    struct GameEvent {
        std::string name;
        std::function<void(DIVarazaro& bridge, const std::string& message)> handler;
    };
    virtual std::vector<GameEvent> gameEvents() { return {}; }

    // What the game host asks of the platform.
    virtual bool hasAgeView() const { return false; }
    virtual bool hasLaunchScreenView() const { return true; }

    // Hooks that do nothing here.
    virtual void sdkLogin(EventCallback /*completion*/) {}
    virtual void config() {}
    virtual void login(EventCallback /*callback*/) {}
    virtual void logout(EventCallback /*callback*/) {}
    virtual void beLogout(EventCallback /*callback*/) {}
    virtual void afterLogout() {}
    virtual void pay(const VADidIdod& /*pay*/, EventCallback /*callback*/) {}
    virtual void payWithString(std::string_view /*message*/, EventCallback /*callback*/) {}
    virtual void hideAllError() {}
    virtual void beforeExit(EventCallback /*callback*/) {}
    virtual void sdkInit(EventCallback /*callback*/) {}
    virtual void marketFb(std::string_view /*message*/) {}
    virtual void loginSuccess(std::string_view /*message*/) {}
    virtual void zovizIzoZoru() {}
    virtual void shareWithString(std::string_view /*message*/, EventCallback /*callback*/) {}
    virtual void bindPhone(std::string_view /*message*/, EventCallback /*callback*/) {}
    virtual void receiveEvent(std::string_view /*name*/, std::string_view /*value*/) {}
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}

protected:
    BridgeServices& services() { return services_; }
    const BridgeServices& services() const { return services_; }

private:
    struct AlertEntry {
        platform::AlertPresenter::AlertId alert;
        AlertCallback callback;
    };
    void connectTimerFinished();
    void quickTimer();
    void answerHandshake(platform::RunLoop::TimerId timer, const std::string& message, const EventCallback& completion);
    void onConfigReply(const std::string& address, const platform::UrlFetchResult& result, const EventCallback& callback);
    platform::AlertPresenter::AlertId present(const std::string& title, const std::string& content,
                                              std::vector<std::string> titles, bool listed, AlertCallback callback);

    BridgeServices services_;
    std::shared_ptr<larch::LarchNativeIOS> larchNative_;
    platform::RunLoop::TimerId connectTimer_ = 0;
    platform::RunLoop::TimerId exitTimer_ = 0;
    std::vector<AlertEntry> alertArrayDict_;
    std::optional<VIDaraZeru> userInfo_;
    std::optional<std::string> gameRunnerUrl_;
    std::optional<std::string> startFailure_;
    bool isLove_ = false;
    std::int64_t davUd_ = 0;
    std::string shareString_;
    std::weak_ptr<platform::ui::View> splashView_;
    std::vector<EventCallback> initCallbacks_;
    int initCode_ = 0;
    std::string initData_;
    EventCallback doExitCallback_;
    std::shared_ptr<platform::ui::ViewController> controller_;
};

}  // namespace app
