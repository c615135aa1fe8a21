// The game host's engine lifecycle, start-up views and game start.
#include "app/game_host.h"

#include "app/json.h"
#include "app/utils.h"
#include "engine/core/ios/larch_native_ios.h"
#include "engine/core/logger.h"
#include "platform/foundation/localized_strings.h"
#include "platform/ui/app_services.h"
#include "platform/ui/application.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/progress_view.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>

namespace app {

namespace ui = platform::ui;

namespace {

// The one slot for the process's host. It is returned by reference so that install() can fill it
// and resetForTests() can empty it; until then shareInstance() answers null.
std::shared_ptr<LarchController>& installedController() {
    static std::shared_ptr<LarchController> host;
    return host;
}

// A full-size child of the view, as pinned to its four edges.
template <class T>
std::shared_ptr<T> pinnedChild(ui::View& parent) {
    auto child = ui::makeView<T>(ui::Rect{0, 0, parent.bounds().size.width, parent.bounds().size.height});
    parent.addSubview(child);
    return child;
}

}  // namespace

// The first host wins: with one installed, the argument is dropped and the earlier host comes
// back, so callers must go on with the returned pointer and not their own.
std::shared_ptr<LarchController> LarchController::install(std::shared_ptr<LarchController> host) {
    if (!installedController()) installedController() = std::move(host);
    return installedController();
}

std::shared_ptr<LarchController> LarchController::shareInstance() { return installedController(); }

void LarchController::resetForTests() { installedController().reset(); }

// preloadPath_ is computed from the member services_, as the parameter has been moved from by
// then. Members are initialised in declaration order, so services_ must stay declared ahead of
// preloadPath_.
LarchController::LarchController(HostServices services, std::shared_ptr<DIVarazaro> bridge)
    : services_(std::move(services)),
      bridge_(std::move(bridge)),
      preloadPath_(services_.services.folders().documents() + "/game/") {}

LarchController::~LarchController() = default;

std::string LarchController::documentRoot() const { return services_.services.folders().documents(); }

std::string LarchController::getFileDirByUrl(std::string_view address) {
    const size_t slash = address.rfind('/');
    const std::string_view dir = address.substr(0, slash == std::string_view::npos ? 0 : slash + 1);
    // "://" becomes "/" first, then every ":" left becomes "#0A".
    std::string out;
    for (size_t i = 0; i < dir.size(); ++i) {
        if (dir.compare(i, 3, "://") == 0) {
            out += '/';
            // With the loop's own step this passes all three characters of "://", so its colon
            // does not also become "#0A".
            i += 2;
        } else if (dir[i] == ':') {
            out += "#0A";
        } else {
            out += dir[i];
        }
    }
    return out;
}

// Without a string table the key itself is shown.
std::string LarchController::localized(std::string_view key) const {
    return services_.strings ? services_.strings->localizedString(key) : std::string(key);
}

// Builds a new engine facade, gives it a view controller and puts that in the window. A further
// call replaces the facade, controller and splash but keeps the window. When the facade refuses
// the controller, the window and viewController_ are left as they were and no splash is made.
void LarchController::setupLarch() {
    if (larchNative_) LARCH_LOGW("larch init twice");
    // Handlers are set on one facade, so a new facade needs them again; with the flag still up,
    // setExternalInterfaces() would return at once and the game would start without them.
    isLarchInterfaceSetted_ = false;
    const platform::AppFolders& folders = services_.services.folders();
    LARCH_LOGI("allPath:%s,%s", folders.library().c_str(), folders.caches().c_str());

    larchNative_ = std::make_shared<larch::LarchNativeIOS>(services_.environment);
    larch::LarchNativeConfig& config = larchNative_->config();
    config.setShowFPS(false);
    config.setFpsLogTime(30);
    config.setDisableNativeRender(false);
    config.setClearCache(false);
    config.setLoadingTimeout(0);
    config.setPreloadPath(preloadPath_);
    config.setUseCutout(true);
    LARCH_LOGI("larch preloadPath:%s", preloadPath_.c_str());
    // The bridge must hold the new facade before setExternalInterfaces() later binds the game's
    // events through the bridge.
    if (bridge_) bridge_->setLarchNative(larchNative_);

    auto controller = ViewController::initWithEAGLView(larchNative_->createEAGLView(), bridge_);
    LARCH_LOGI("viewController:%p,%p", static_cast<void*>(controller.get()), static_cast<void*>(larchNative_.get()));
    if (!larchNative_->initWithViewController(controller)) {
        LARCH_LOGE("larch initWithViewController fail!!!!");
        return;
    }
    ui::Application& app = services_.services.application();
    if (!window_) {
        // The facade's own window when it made one: clear, passing touches to the game below.
        window_ = larchNative_->window();
        if (!window_) {
            window_ = ui::makeView<ui::Window>(app.windows().screen().bounds);
            window_->setBackgroundColor(ui::Color::clear());
            window_->setTouchesPassThrough(true);
        }
        window_->setAccessibilityId("app.window");
    }
    // The controller may be the window's root already, in which case it is not set a second time.
    if (app.rootViewController(*window_) != controller) app.setRootViewController(*window_, controller);
    // startSplashView() adds its views to viewController_, so this assignment has to come before
    // that call.
    viewController_ = controller;
    startSplashView();
}

// Dropping the pointer makes a second call do nothing, makes runGame() return early and lets the
// next setupLarch() run without its warning. The window and views are not touched here.
void LarchController::destroyLarch() {
    if (!larchNative_) return;
    larchNative_->destroy();
    larchNative_.reset();
}

// Puts the cover over the game's view and prepares the loading label and bar. Those two are only
// created here; startGameLoadingView() adds them to the splash. It needs viewController_ to be
// set.
void LarchController::startSplashView() {
    LARCH_LOGI("startSplashView");
    ui::View& root = *viewController_->view();
    splashView_ = pinnedChild<ui::View>(root);
    splashView_->setAccessibilityId(kSplashId);
    coverImage_ = pinnedChild<ui::ImageView>(*splashView_);
    coverImage_->setAccessibilityId(kCoverId);
    coverImage_->setBackgroundColor(ui::Color::black());
    coverImage_->setImage(services_.services.images(), "Launcher");
    coverImage_->setContentMode(ui::ContentMode::AspectFill);

    const double width = root.bounds().size.width;
    const double height = root.bounds().size.height;
    // At a height of 844 y is 666: the label spans 640 to 670 and the bar 666 to 674, so the
    // label's frame overlaps the bar by 4 points.
    const int y = static_cast<int>(height * 0.79);
    loadingLabel_ = ui::makeView<ui::Label>(ui::Rect{0, static_cast<double>(y - 26), width, 30});
    loadingLabel_->setAccessibilityId(kLoadingLabelId);
    loadingLabel_->setFont(services_.services.systemFontName(), 15);
    loadingLabel_->setText(localized("LoadingAndWait"));
    loadingLabel_->setTextColor(ui::Color::white());
    loadingLabel_->setAlignment(ui::TextAlignment::Center);

    // At a width of 390 the bar is 269 wide (269.1 cut to a whole number) and starts at 60 (60.5
    // cut).
    const int barWidth = static_cast<int>(width * 0.69);
    loadingProgress_ = ui::makeView<ui::ProgressView>(
        ui::Rect{static_cast<double>(static_cast<int>((width - barWidth) * 0.5)), static_cast<double>(y),
                 static_cast<double>(barWidth), 8});
    loadingProgress_->setAccessibilityId(kLoadingBarId);
    loadingProgress_->setAnimator(&services_.services.application().animator());
    loadingProgress_->setProgressTintColor(ui::Color{245 / 255.0, 192 / 255.0, 34 / 255.0, 1});
    loadingProgress_->setTrackTintColor(ui::Color::white());
    loadingProgress_->setProgress(0);
    loadingProgress_->setCornerRadius(4);
    loadingProgress_->setBorderWidth(2);
    loadingProgress_->setBorderColor(ui::Color::white());
    loadingProgress_->setClipsToBounds(true);

    splashView_->setAlpha(1);
    if (bridge_) bridge_->setSplashView(splashView_);
}

// Shows the launch screen, then the age view, then runs the completion. The age view is added
// first so that it lies under the launch screen and appears as that fades. With both, the delays
// and fades add up to 0.6 + 1.0 + 1.5 + 0.7 = 3.8 seconds; with neither, the completion runs
// before start() returns. Without a bridge the launch screen is shown and the age view is not.
void LarchController::start(Completion completion) {
    if (bridge_ && bridge_->hasAgeView()) createAgeView();
    // The host is held weakly across the wait; if it is gone when the launch screen has faded, the
    // completion does not run.
    std::weak_ptr<LarchController> weak = weak_from_this();
    auto thenAge = [weak, completion = std::move(completion)] {
        if (auto host = weak.lock()) host->hideAgeView(completion);
    };
    if (bridge_ && !bridge_->hasLaunchScreenView()) {
        thenAge();
        return;
    }
    hideViewAnimation(createLaunchScreen(), 0.6, 1.0, std::move(thenAge));
}

std::shared_ptr<ui::View> LarchController::createLaunchScreen() {
    // Before a successful setupLarch() there is no view to cover. hideViewAnimation() accepts the
    // null and still runs its completion after the same delays.
    if (!viewController_) return nullptr;
    ui::View& root = *viewController_->view();
    auto launch = pinnedChild<ui::View>(root);
    launch->setAccessibilityId(kLaunchScreenId);
    launch->setBackgroundColor(ui::Color::black());
    auto picture = pinnedChild<ui::ImageView>(*launch);
    picture->setImage(services_.services.images(), "Launcher");
    picture->setContentMode(ui::ContentMode::AspectFit);
    return launch;
}

void LarchController::createAgeView() {
    // ageView_ then stays as it was; while it is null, hideAgeView() goes straight to the
    // completion.
    if (!viewController_) return;
    ui::View& root = *viewController_->view();
    ageView_ = pinnedChild<ui::View>(root);
    ageView_->setAccessibilityId(kAgeViewId);
    auto picture = pinnedChild<ui::ImageView>(*ageView_);
    picture->setBackgroundColor(ui::Color::black());
    picture->setImage(services_.services.images(), "Age");
    picture->setContentMode(ui::ContentMode::AspectFill);
}

void LarchController::hideAgeView(Completion completion) {
    if (bridge_ && bridge_->hasAgeView() && ageView_) {
        hideViewAnimation(ageView_, 1.5, 0.7, std::move(completion));
        return;
    }
    if (completion) completion();
}

// Waits for the delay, fades the view over aniTime, then runs the completion and removes the view.
// The view may be null, so each use checks it; the timing stays the same.
void LarchController::hideViewAnimation(std::shared_ptr<ui::View> view, double delay, double aniTime,
                                        Completion completion) {
    ui::Application& app = services_.services.application();
    platform::RunLoop& loop = app.loop();
    // The host lives for the process; the view is held until its fade has ended.
    loop.addTimer(loopSeconds(delay), [&app, &loop, view, aniTime, completion = std::move(completion)] {
        loop.post([&app, view, aniTime, completion] {
            app.animator().animate(
                aniTime, [view] { if (view) view->setAlpha(0); },
                [view, completion](bool) {
                    // The flag telling whether the fade finished is ignored, so an interrupted
                    // fade does not stop the start-up chain. The completion runs while the view,
                    // now transparent, is still in the tree.
                    if (completion) completion();
                    if (view) view->removeFromSuperview();
                });
        });
    });
}

// Shows the bar and label on the splash and fills the bar over a random time. It relies on
// startSplashView() having run: without those views it returns and the completion is not called.
void LarchController::startGameLoadingView(Completion completion) {
    LARCH_LOGI("startGameLoadingView");
    if (!splashView_ || !loadingProgress_ || !loadingLabel_) return;
    splashView_->addSubview(loadingProgress_);
    splashView_->addSubview(loadingLabel_);
    splashView_->setAlpha(0.95);
    loadingProgress_->setProgress(0.025f, true);
    // The value is used twice, as the length of the fill and again as the wait after it. If
    // Utils::random() gives 0.5, that is 2.73 seconds each, about 5.46 in all before the
    // completion.
    const double duration = Utils::random() * 5 + 0.23;
    ui::Application& app = services_.services.application();
    std::weak_ptr<ui::ProgressView> bar = loadingProgress_;
    std::weak_ptr<ui::Label> label = loadingLabel_;
    loadingProgress_->setProgress(1.0f, duration, [&app, bar, label, duration, completion = std::move(completion)](bool finished) {
        // A fill cut short stops here: this path then neither removes the bar and label nor runs
        // the completion.
        if (!finished) return;
        app.loop().addTimer(loopSeconds(duration), [bar, label, completion] {
            if (auto view = label.lock()) view->removeFromSuperview();
            if (auto view = bar.lock()) view->removeFromSuperview();
            if (completion) completion();
        });
    });
}

// Fills the bar and fades the splash out, which takes about 0.25 + 1.2 seconds. Both the handshake
// and "__initInst" call it, so it has to bear being called again.
void LarchController::fadeGameLoadingView() {
    ui::Application& app = services_.services.application();
    if (loadingProgress_) {
        // The slow random fill must be stopped first, or it would compete with the jump to full.
        app.animator().removeAllAnimations(*loadingProgress_);
        loadingProgress_->setProgress(1.0f, true);
    }
    std::weak_ptr<ui::View> splash = splashView_;
    app.loop().addTimer(loopSeconds(0.25), [&app, splash] {
        auto view = splash.lock();
        // An earlier call may have removed the splash already; then there is nothing left to fade.
        if (!view || !view->superview()) return;
        app.animator().animate(1.2, [view] { view->setAlpha(0); }, [splash](bool finished) {
            auto gone = splash.lock();
            if (!gone || !finished) return;
            gone->removeFromSuperview();
            // Until now the splash took the touches on the game.
            LARCH_LOGI("gameLoadingView removed");
        });
    });
}

// Starts the game at the address the bridge gives, or at an empty one without a bridge. The
// address is read once, here: when there is no network, the same one is used once the status
// changes to something other than "NotReachable".
void LarchController::runGame() {
    if (!larchNative_) return;
    const std::string address = bridge_ ? bridge_->getGameRunnerUrl() : std::string();
    LARCH_LOGI("runGame gameUrl:%s", address.c_str());
    LARCH_LOGI("resPath:%s", services_.resources.c_str());
    if (larchNative_->getNetworkState() == "NotReachable") {
        std::weak_ptr<larch::LarchNativeIOS> facade = larchNative_;
        std::weak_ptr<LarchController> weak = weak_from_this();
        platform::RunLoop& loop = services_.services.application().loop();
        larchNative_->setNetworkStatusChangeCallback([weak, facade, &loop, address](const std::string& status) {
            if (status == "NotReachable") return;
            // The start is posted to the run loop, so it does not run inside the facade's own
            // status callback.
            loop.post([weak, facade, address] {
                auto host = weak.lock();
                // Only while the facade that reported is still the host's.
                if (!host || facade.lock() != host->larchNative_) return;
                host->startGameWithAddress(address, "runGame gameUrl startGame afternetwork:%s");
            });
        });
        return;
    }
    startGameWithAddress(address, "runGame gameUrl startGame:%s");
}

// line is a printf format that must hold exactly one %s, for the address. The handlers are set
// before startGame() so that the game's first messages find them. larchNative_ must not be null.
void LarchController::startGameWithAddress(const std::string& address, const char* line) {
    setExternalInterfaces();
    LARCH_LOGI(line, address.c_str());
    larchNative_->startGame(address);
}

// Binds the engine's messages and the game's events, once for each facade. The handlers hold the
// bridge and host weakly, so a facade that outlives either does not keep it alive and its messages
// are then ignored or only logged.
void LarchController::setExternalInterfaces() {
    if (isLarchInterfaceSetted_ || !larchNative_) return;
    isLarchInterfaceSetted_ = true;
    larchNative_->setExternalInterface("@onJSError", [](const std::string& message) {
        LARCH_LOGE("onJSError:%s", message.c_str());
    });
    std::weak_ptr<DIVarazaro> weakBridge = bridge_;
    larchNative_->setExternalInterface("@onError", [weakBridge](const std::string& message) {
        std::string error;
        const auto parsed = JSON::parse(message, &error);
        if (!parsed) {
            LARCH_LOGE("onError message failed code:%ld, des: %s", 3840L, error.c_str());
            return;
        }
        // A message that is valid JSON but not an object, or has no "error", leaves this null and
        // is logged as "(null)".
        const nlohmann::json* value = parsed->is_object() && parsed->contains("error") ? &(*parsed)["error"] : nullptr;
        LARCH_LOGE("Native get onError message: %s", value ? recordText(*value).c_str() : "(null)");
        // A page or script of the game that did not load before it answered the handshake is why
        // it did not start.
        const auto bridge = weakBridge.lock();
        if (!bridge || !bridge->watchdogArmed() || !value || recordText(*value) != "load") return;
        // A non-null value proves that the message is an object, which json::value() needs, as it
        // throws on other types. With the url "a.js" and no code the text is "a.js could not be
        // loaded (code )".
        bridge->noteStartFailure(recordText(parsed->value("url", nlohmann::json(""))) +
                                 " could not be loaded (code " + recordText(parsed->value("code", nlohmann::json(""))) + ")");
    });
    larchNative_->setExternalInterface("@onState", [](const std::string& message) {
        const auto parsed = JSON::parse(message, nullptr);
        if (!parsed) {
            LARCH_LOGW("onState message failed to analyze");
            return;
        }
        const nlohmann::json* value = parsed->is_object() && parsed->contains("state") ? &(*parsed)["state"] : nullptr;
        LARCH_LOGI("larch onState:Native get onState message: %s", value ? recordText(*value).c_str() : "(null)");
    });
    // Without a bridge only the three "@" handlers exist, and no game event is bound.
    if (!bridge_) return;
    std::weak_ptr<LarchController> weakHost = weak_from_this();
    bridge_->connectLarch([weakHost](int, const std::string&) {
        LARCH_LOGI("larch connected");
        if (auto host = weakHost.lock()) {
            host->larchState_ = 2;
            host->fadeGameLoadingView();
        }
    });
    bool initInstBound = false;
    // The loop keeps the returned list alive to its end, and the list is not used afterwards, so
    // the handlers can be moved out of it.
    for (DIVarazaro::GameEvent& event : bridge_->gameEvents()) {
        const bool initInst = event.name == "__initInst";
        initInstBound = initInstBound || initInst;
        bridge_->addLarchEvent(event.name, [weakBridge, weakHost, initInst, handler = std::move(event.handler)](
                                               int, const std::string& message) {
            // The splash starts to go before the bridge's own handler runs, and goes even if the
            // bridge no longer exists.
            if (auto host = weakHost.lock(); host && initInst) host->fadeGameLoadingView();
            if (auto bridge = weakBridge.lock(); bridge && handler) handler(*bridge, message);
        });
    }
    // The splash has to fade on "__initInst" even when the bridge does not list that event. The
    // flag prevents a second binding when it does.
    if (!initInstBound) {
        bridge_->addLarchEvent("__initInst", [weakHost](int, const std::string&) {
            if (auto host = weakHost.lock()) host->fadeGameLoadingView();
        });
    }
}

// Empties the whole documents folder, not just the "game" folder of preloadPath_, but keeps the
// folder itself. If it cannot be opened the loop has no entries, and an entry that cannot be
// removed is skipped.
void LarchController::cleanGameCache() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(documentRoot(), error)) {
        std::error_code ignored;
        std::filesystem::remove_all(entry.path(), ignored);
    }
}

}  // namespace app
