// The application delegate's launch, re-login, lifecycle and network alerts.
#include "app/app_delegate.h"

#include "engine/core/ios/larch_native_ios.h"
#include "engine/core/logger.h"
#include "platform/foundation/secret_masking.h"

#include <chrono>

namespace app {

namespace {

// A login completion that starts the host's game while the host lives.
DIVarazaro::EventCallback runGameAfterLogin(std::weak_ptr<LarchController> host, const char* line) {
    // The completion ignores its code and text: being called is what starts the game. The line
    // pointer is stored as it is, so callers must pass text that outlives the completion; both
    // callers pass literals.
    return [host = std::move(host), line](int, const std::string&) {
        auto live = host.lock();
        if (!live) return;
        live->runGame();
        LARCH_LOGI("%s", line);
    };
}

}  // namespace

AppDelegate::AppDelegate(std::shared_ptr<LarchController> host, std::shared_ptr<DIVarazaro> bridge,
                         NetworkPermissionWatcher& permission, platform::ReachabilityMonitor& reachability)
    : host_(std::move(host)), bridge_(std::move(bridge)), permission_(permission), reachability_(reachability) {}

// The shared cell is set to null first, because self_ itself stays alive until the body ends. A
// callback that fires while the engine is being destroyed then finds null and returns instead of
// entering a half-destroyed delegate.
AppDelegate::~AppDelegate() {
    *self_ = nullptr;
    // An id of 0 means setupPlatform has not registered the listener yet.
    if (reloginListener_) VARorurodi::shareInstance().removeEventListener(kObserverDidFinishLaunch, reloginListener_);
    if (host_ && host_->larchNative()) host_->larchNative()->destroy();
}

bool AppDelegate::didFinishLaunching(platform::ui::Application& app, const nlohmann::json& options) {
    // Kept before anything else runs, since the posted work and the retry timer reach the loop
    // through app_.
    app_ = &app;
    host_->didFinishLaunching();
    host_->setupLarch();
    window_ = host_->window();
    if (window_) app.makeKeyAndVisible(window_);

    // The observer is added before networkHelper_ exists, so networkChanged has to cope with a
    // null helper. The watcher outlives the delegate, hence the weak cell in the observer.
    permission_.start();
    permission_.setAlertAllowed(true);
    std::weak_ptr<AppDelegate*> self = self_;
    permission_.addObserver([self] {
        if (auto delegate = self.lock(); delegate && *delegate) (*delegate)->networkChanged();
    });

    bridge_->config();
    const bool result = bridge_->applicationDidFinishLaunching(options);
    // The helper must exist before the host starts: onLaunchScreenGone uses it without a null
    // check.
    networkHelper_ = std::make_unique<NetworkHelper>(reachability_);
    LARCH_LOGI("网络权限 application:%ld", permission_.state());
    host_->start([self] {
        if (auto delegate = self.lock(); delegate && *delegate) (*delegate)->onLaunchScreenGone();
    });
    // Every timer of the launch (the launch screen's fade among them) runs after this.
    app.loop().blockFor(kLaunchBlockSeconds);
    return result;
}

// From here each network status decides what happens. "NotReachable" may lead to the alert, and
// the first other status moves the launch on to setupPlatform.
void AppDelegate::onLaunchScreenGone() {
    std::weak_ptr<AppDelegate*> self = self_;
    networkHelper_->setNetworkStatusChangeCallback([self](const std::string& status) {
        auto delegate = self.lock();
        if (!delegate || !*delegate) return;
        AppDelegate& d = **delegate;
        LARCH_LOGI("reachable test:%s", status.c_str());
        if (status == "NotReachable") {
            const long state = d.permission_.state();
            // Restricted: the watcher's own alert tells the user.
            if (state != NetworkPermissionWatcher::Checking && state != NetworkPermissionWatcher::Restricted) {
                LARCH_LOGI("网络权限开启:%ld", state);
                d.testNetwork();
            }
            return;
        }
        // Statuses can come again as the network changes. With isEnter_ set, a later reachable
        // status does nothing, so the platform set-up is posted once.
        if (d.isEnter_) return;
        d.isEnter_ = true;
        // Posted, so the set-up runs in a later turn of the loop and not inside the helper's
        // callback.
        d.app_->loop().post([self] {
            if (auto again = self.lock(); again && *again) (*again)->setupPlatform();
        });
    });
}

// Chains the rest of the launch: the base game info arrives, the assets are set up, the loading
// view finishes, the login runs, and its completion starts the game. Each step begins in the
// callback of the one before it.
void AppDelegate::setupPlatform() {
    if (isPlatformInited_) return;
    // A second pass would request the info again and add a second re-login listener, while the
    // destructor removes only the id it holds.
    isPlatformInited_ = true;
    std::weak_ptr<AppDelegate*> self = self_;
    bridge_->requestBaseGameInfo([self](int, const std::string&) {
        auto delegate = self.lock();
        if (!delegate || !*delegate) return;
        LARCH_LOGI("app delegate now requestBaseGameInfo");
        const std::shared_ptr<LarchController>& host = (*delegate)->host_;
        host->setupAssets();
        // The bridge keeps its login completion and the host holds the bridge: the host is held
        // weakly, or the two would keep each other (and the host's views) alive for good.
        std::weak_ptr<LarchController> weakHost = host;
        std::weak_ptr<DIVarazaro> weakBridge = (*delegate)->bridge_;
        host->startGameLoadingView([weakHost, weakBridge] {
            if (auto bridge = weakBridge.lock()) bridge->sdkLogin(runGameAfterLogin(weakHost, "rungame!!!!!!!!!"));
        });
    });
    // Registered at once, without waiting for the game info. The platform bridge's gameLogout
    // raises this same event with "true", which is how a logout ends up in relogin.
    reloginListener_ = VARorurodi::shareInstance().addEventListener(kObserverDidFinishLaunch, [self](const std::string& data) {
        if (auto delegate = self.lock(); delegate && *delegate) (*delegate)->relogin(data);
    });
}

// Rebuilds the engine and goes straight to the login; the info request, the assets and the loading
// view are not repeated. The window is read again because the rebuilt host may have another one.
void AppDelegate::relogin(const std::string& data) {
    LARCH_LOGI("PLATFORM_OBSERVER_DID_LOGOUT:%s", platform::maskSecrets(data).c_str());
    host_->destroyLarch();
    host_->setupLarch();
    window_ = host_->window();
    bridge_->sdkLogin(runGameAfterLogin(host_, "relogin and rungame!!!!!!!!!"));
}

// Shows the network alert in a loop. While the network is unreachable an alert is posted; closing
// it starts a 1.0 second timer, and the timer calls this again. The loop ends at the first test
// that finds a network.
void AppDelegate::testNetwork() {
    if (alertCalled_) {
        LARCH_LOGI("testNetwork called");
        return;
    }
    LARCH_LOGI("testNetwork at start:%s", networkHelper_->getNetworkStatus().c_str());
    if (!networkHelper_->notReaschable()) {
        alertCalled_ = false;
        return;
    }
    // Set before the post, so a second call made before the alert is on screen stops at the check
    // above and does not stack another alert.
    alertCalled_ = true;
    std::weak_ptr<AppDelegate*> self = self_;
    app_->loop().post([self] {
        auto delegate = self.lock();
        if (!delegate || !*delegate) return;
        DIVarazaro& bridge = *(*delegate)->bridge_;
        bridge.showAlert(bridge.localized("networkError"), "", [self](std::size_t) {
            auto again = self.lock();
            if (!again || !*again) return;
            (*again)->alertCalled_ = false;
            LARCH_LOGI("testNetwork _alertCalled reset");
            (*again)->app_->loop().addTimer(loopSeconds(kNetworkRetrySeconds), [self] {
                if (auto later = self.lock(); later && *later) (*later)->testNetwork();
            });
        });
    });
}

void AppDelegate::networkChanged() {
    const long state = permission_.state();
    LARCH_LOGI("网络权限改变：%ld", state);
    // In these two states the delegate stays quiet, as in the status callback of
    // onLaunchScreenGone.
    if (state == NetworkPermissionWatcher::Checking || state == NetworkPermissionWatcher::Restricted) return;
    if (state == NetworkPermissionWatcher::Unknown && networkHelper_ && networkHelper_->notReaschable()) {
        LARCH_LOGI("networkChanged unknow:%ld", state);
    } else {
        LARCH_LOGI("networkChanged:%ld", state);
    }
    // Null until the launch has created it; a permission change before that is only logged.
    if (networkHelper_) testNetwork();
}

// The bridge hears of the change before the engine pauses, and again before it resumes. The engine
// may be absent, so it is checked on both ways.
void AppDelegate::didEnterBackground(platform::ui::Application&) {
    LARCH_LOGI("applicationDidEnterBackground");
    bridge_->applicationDidEnterBackground();
    if (host_->larchNative()) host_->larchNative()->pause();
}

void AppDelegate::willEnterForeground(platform::ui::Application&) {
    LARCH_LOGI("applicationWillEnterForeground");
    bridge_->applicationWillEnterForeground();
    if (host_->larchNative()) host_->larchNative()->resume();
}

void AppDelegate::didBecomeActive(platform::ui::Application&) { bridge_->applicationDidBecomeActive(); }

bool AppDelegate::openURL(platform::ui::Application&, std::string_view url, const nlohmann::json& options) {
    return bridge_->applicationOpenURL(url, options);
}

bool AppDelegate::openURLFromSource(std::string_view url, std::string_view sourceApplication) {
    return bridge_->applicationOpenURLFromSource(url, sourceApplication);
}

bool AppDelegate::handleOpenURL(std::string_view url) { return bridge_->applicationHandleOpenURL(url); }

}  // namespace app
