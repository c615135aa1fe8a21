// The facade: options handed to the player at the game's start, and the forwarding calls.
#include "engine/core/ios/larch_native_ios.h"

#include "engine/core/ios/larch_native_player.h"
#include "engine/core/ios/player_overlay.h"
#include "engine/core/logger.h"
#include "platform/ui/application.h"

#include <string>
#include <utility>

namespace larch {

// Joins a host to the shared player. Option texts and config settings gather in the facade until
// startGame merges them and passes them to the player in one map, whereas views and callbacks go
// to the player at once. pause, resume and callExternalInterface are dropped until gameStarted_ is
// set. After destroy player_ is null, which the forwarding calls check, and gameStarted_ is not
// cleared.
LarchNativeIOS::LarchNativeIOS(const PlayerEnvironment& environment)
    : player_(LarchNativePlayer_ios::getInstance(environment)) {}

LarchNativeIOS::~LarchNativeIOS() = default;

bool LarchNativeIOS::initWithViewController(std::shared_ptr<platform::ui::ViewController> viewController) {
    // Must come before the move below, which leaves the parameter null.
    attachWindow(viewController);
    viewController_ = std::move(viewController);
    if (player_) player_->initWithViewController(viewController_);
    return true;
}

void LarchNativeIOS::attachWindow(const std::shared_ptr<platform::ui::ViewController>& viewController) {
    platform::ui::Application* app = platform::ui::Application::shared();
    if (!app || !viewController) return;
    std::shared_ptr<platform::ui::Window> window;
    // The view gives a plain pointer; shared_from_this turns it into an owning one, as
    // makeKeyAndVisible is given below.
    if (platform::ui::Window* own = viewController->view()->window())
        window = std::static_pointer_cast<platform::ui::Window>(own->shared_from_this());
    if (!window) {
        // The player's own window (the root view's, over the game) is never the host's.
        PlayerOverlay* overlay = player_ ? player_->overlay() : nullptr;
        // Used only for comparing addresses; null when there is no overlay.
        const platform::ui::Window* playerWindow = overlay ? overlay->rootViewOverlay().window().get() : nullptr;
        for (const std::shared_ptr<platform::ui::Window>& candidate : app->allWindows()) {
            if (candidate.get() == playerWindow) continue;
            window = candidate;
            break;
        }
    }
    // The game lies below: clear space of the window and view the facade sets up passes touches to it.
    if (!window) {
        // window_ is set in this branch alone, so window() stays null when a host window was
        // found.
        window_ = platform::ui::makeView<platform::ui::Window>(app->windows().screen().bounds);
        window_->setAccessibilityId("larch.window");
        window_->setBackgroundColor(platform::ui::Color::clear());
        window_->setTouchesPassThrough(true);
        viewController->view()->setTouchesPassThrough(true);
        app->setRootViewController(*window_, viewController);
        app->makeKeyAndVisible(window_);
    } else {
        // A window that already has a root controller keeps it, and the touch setting of the new
        // controller's view is then left as it was.
        if (!app->rootViewController(*window)) {
            viewController->view()->setTouchesPassThrough(true);
            app->setRootViewController(*window, viewController);
        }
        if (app->keyWindow() != window.get()) app->makeKeyAndVisible(window);
    }
    app->setStatusBarHidden(true);
}

// The cutout setting is read at this moment, so a change made after the view is created does not
// reach that call.
LarchEAGLView* LarchNativeIOS::createEAGLView() { return player_ ? player_->createNativeView(config_.useCutout()) : nullptr; }

std::string LarchNativeIOS::getRuntimeVersion() const { return LarchNativePlayer_ios::getRuntimeVersion(0); }

void LarchNativeIOS::setOption(std::string_view key, std::string_view value) {
    // Refused before options_ is made, so a rejected key does not create the table.
    if (key == "jsConsole.view" || key == "view.childView") {
        LARCH_LOGW("option %.*s takes a view, not a text", static_cast<int>(key.size()), key.data());
        return;
    }
    if (!options_) options_.emplace();
    (*options_)[std::string(key)] = std::string(value);
}

void LarchNativeIOS::setOption(std::string_view key, const HostView& view) {
    // Views are not stored for the start: without a player the call is dropped.
    if (!player_) return;
    if (key == "jsConsole.view") {
        player_->setJSConsoleView(view);
    } else if (key == "view.childView") {
        player_->addChildView(view);
    } else {
        LARCH_LOGW("option %.*s takes a text, not a view", static_cast<int>(key.size()), key.data());
    }
}

void LarchNativeIOS::startGame(std::string_view url) {
    if (gameStarted_ || !player_) return;
    std::map<std::string, std::string> options = options_.value_or(std::map<std::string, std::string>{});
    options["Entry"] = std::string(url);
    // Last write wins, so this follows the host's texts: setOption("fps.logTime", "5") still hands
    // over "30" unless the config itself was changed.
    config_.writeOptions(options);
    player_->addOptions(options);
    // Runs ahead of the player's start, so the clean does not remove what the starting game
    // writes.
    if (config_.clearCache()) LarchNativePlayer_ios::cleanGameCache(player_->environment().folders);
    player_->start();
    player_->setFPSBoardEnable(config_.showFPS());
    player_->startMainLoop();
    // Set last, so a pause, resume or callExternalInterface arriving during the steps above is
    // ignored.
    gameStarted_ = true;
}

void LarchNativeIOS::pause() {
    if (gameStarted_ && player_) player_->pause();
}

void LarchNativeIOS::resume() {
    if (gameStarted_ && player_) player_->resume();
}

void LarchNativeIOS::setExternalInterface(std::string_view name, ExternalInterface::Callback callback) {
    // Not tied to gameStarted_, so the host can register its callbacks before the game starts.
    if (player_) player_->setRuntimeInterface(name, std::move(callback));
}

void LarchNativeIOS::callExternalInterface(std::string_view name, std::string_view value) {
    if (gameStarted_ && player_) player_->callLarchInterface(name, value);
}

void LarchNativeIOS::setFPSBoardEnable(bool enabled) {
    if (player_) player_->setFPSBoardEnable(enabled);
}

// An empty text means that no player is held, as after destroy.
std::string LarchNativeIOS::getNetworkState() const { return player_ ? player_->getNetworkStatus() : ""; }

void LarchNativeIOS::setNetworkStatusChangeCallback(std::function<void(const std::string& state)> callback) {
    if (!player_) return;
    // The state is asked anew at each change; the player is held weakly so that a late change
    // after destroy reaches nothing.
    std::weak_ptr<LarchNativePlayer_ios> weakPlayer = player_;
    player_->setNetworkStatusChangeCallback([weakPlayer, callback = std::move(callback)](long) {
        // The locked pointer keeps the player alive until the callback returns.
        std::shared_ptr<LarchNativePlayer_ios> player = weakPlayer.lock();
        if (player && callback) callback(player->getNetworkStatus());
    });
}

void LarchNativeIOS::destroy() {
    if (!player_) return;
    player_->destroy();
    // Drops only the facade's share of the player, hence the explicit destroy first.
    player_.reset();
}

}  // namespace larch
