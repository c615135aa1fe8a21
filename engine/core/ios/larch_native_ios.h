// The facade the host reaches the engine through: its launch settings, the game's start, the
// external interface and the lifecycle calls, all forwarded to the player. Main thread only.
#pragma once

#include "engine/core/external_interface.h"
#include "engine/core/ios/larch_native_config.h"
#include "engine/core/ios/player_environment.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace larch {

class LarchEAGLView;
class LarchNativePlayer_ios;

class LarchNativeIOS {
public:
    // The config with its defaults; the player singleton (made with the environment when none
    // exists yet).
    explicit LarchNativeIOS(const PlayerEnvironment& environment);
    ~LarchNativeIOS();
    LarchNativeIOS(const LarchNativeIOS&) = delete;
    LarchNativeIOS& operator=(const LarchNativeIOS&) = delete;

    // With the application object living: finds the window for the controller (its view's, else
    // the application's first) or makes a clear full-screen one, gives it the controller as root
    // when it has none and makes it key and visible when it is not key, and hides the status bar.
    // Its own window and the controller's view it installs pass touches on clear space to the game.
    // Then stores the controller and hands it to the player; always true. A null controller (a
    // host without views) and a process without an application skip the window steps.
    bool initWithViewController(std::shared_ptr<platform::ui::ViewController> viewController);
    // The view the host shows the game in.
    LarchEAGLView* createEAGLView();
    const std::shared_ptr<platform::ui::ViewController>& getRootViewController() const { return viewController_; }
    // The window the facade made itself, if it had to.
    const std::shared_ptr<platform::ui::Window>& window() const { return window_; }
    std::string getRuntimeVersion() const;

    // Extra options for the start. Options are texts; the keys "jsConsole.view" and
    // "view.childView" take views (a text under them is ignored, as is a view under another key).
    // Under a key that a config setting stands for, the start writes the setting over the text.
    void setOption(std::string_view key, std::string_view value);
    void setOption(std::string_view key, const HostView& view);
    // Once: the options (a copy of the extra ones, "Entry" = url and the config's settings written
    // over it), the cache clean when asked, the player's start, the FPS board and the main loop.
    // Later calls do nothing.
    void startGame(std::string_view url);
    // Only once the game has started.
    void pause();
    void resume();
    void setExternalInterface(std::string_view name, ExternalInterface::Callback callback);
    void callExternalInterface(std::string_view name, std::string_view value);
    void setFPSBoardEnable(bool enabled);
    std::string getNetworkState() const;
    // The callback gets the state text (getNetworkState) whenever reachability changes.
    void setNetworkStatusChangeCallback(std::function<void(const std::string& state)> callback);
    // The player's destroy; the facade then holds no player.
    void destroy();

    LarchNativeConfig& config() { return config_; }
    const LarchNativeConfig& config() const { return config_; }
    bool gameStarted() const { return gameStarted_; }
    // The extra options stored so far (none before the first).
    const LarchOptionTable& options() const { return options_; }
    LarchNativePlayer_ios* player() const { return player_.get(); }

private:
    void attachWindow(const std::shared_ptr<platform::ui::ViewController>& viewController);

    std::shared_ptr<platform::ui::ViewController> viewController_;
    std::shared_ptr<platform::ui::Window> window_;
    bool gameStarted_ = false;
    LarchOptionTable options_;
    std::shared_ptr<LarchNativePlayer_ios> player_;
    LarchNativeConfig config_;
};

}  // namespace larch
