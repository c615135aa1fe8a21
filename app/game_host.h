// The game host: the one owner of the engine facade with its root view controller and window, the
// views shown before the game's first frame (launch screen, splash with its loading bar), the safe
// copy of the shipped game files into the preload folder, the game's start once the network is
// there, and the binding of host callbacks and game events to the platform bridge. Main thread.
#pragma once

#include "app/platform_bridge.h"
#include "app/root_view_controller.h"
#include "engine/core/ios/player_environment.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace larch {
class LarchNativeIOS;
}
namespace platform {
class LocalizedStrings;
namespace ui {
class AppServices;
class ImageView;
class Label;
class ProgressView;
class View;
class Window;
}  // namespace ui
}  // namespace platform

namespace app {

inline constexpr const char* kLaunchScreenId = "app.launchScreen";
inline constexpr const char* kSplashId = "app.splash";
inline constexpr const char* kCoverId = "app.splash.cover";
inline constexpr const char* kLoadingLabelId = "app.splash.label";
inline constexpr const char* kLoadingBarId = "app.splash.bar";
inline constexpr const char* kAgeViewId = "app.age";

// What the host works with; everything outlives it.
struct HostServices {
    platform::ui::AppServices& services;
    // What each new engine is made with.
    larch::PlayerEnvironment environment;
    // The bundle's resource folder: its "code" folder and the art.
    std::string resources;
    const platform::LocalizedStrings* strings = nullptr;
};

class LarchController : public std::enable_shared_from_this<LarchController> {
public:
    using Completion = std::function<void()>;

    // The process's one host: the first installed stays. Null before; resetForTests drops it.
    static std::shared_ptr<LarchController> install(std::shared_ptr<LarchController> host);
    static std::shared_ptr<LarchController> shareInstance();
    static void resetForTests();

    // Lives in a shared pointer: timers, animations and callbacks hold it weakly.
    LarchController(HostServices services, std::shared_ptr<DIVarazaro> bridge);
    ~LarchController();
    LarchController(const LarchController&) = delete;
    LarchController& operator=(const LarchController&) = delete;

    // The documents folder followed by "/game/".
    const std::string& preloadPath() const { return preloadPath_; }
    std::string documentRoot() const;
    // The address up to its last "/", "://" written "/" and ":" written "#0A".
    static std::string getFileDirByUrl(std::string_view address);

    void didFinishLaunching() {}
    // A new facade, root view controller (in the one window) and splash; an old facade is
    // replaced, not destroyed.
    void setupLarch();
    void destroyLarch();
    // The launch screen, faded after 0.6 s over 1.0 s, then the completion.
    void start(Completion completion);
    // Copies the bundle's "code" entries for a "file://" game address while the preload folder
    // does not exist, through a temporary sibling renamed into place when whole.
    void setupAssets();
    // The loading bar over T in [0.23, 5.23) s, then T more, then the completion; an interrupted
    // bar never completes.
    void startGameLoadingView(Completion completion);
    // Completes the bar and fades the splash away.
    void fadeGameLoadingView();
    // Binds and starts the game at once, or at the first reachable report.
    void runGame();
    // Once per facade: the host callbacks, the handshake watch and the platform's game events.
    void setExternalInterfaces();
    void hideViewAnimation(std::shared_ptr<platform::ui::View> view, double delay, double aniTime, Completion completion);
    std::shared_ptr<platform::ui::View> createLaunchScreen();
    void createAgeView();
    void startSplashView();
    void hideAgeView(Completion completion);
    // Removes every top-level entry of the documents folder.
    void cleanGameCache();
    // Creates the preload folder and its "info.txt" marker.
    void ensureDocumentRoot();

    const std::shared_ptr<larch::LarchNativeIOS>& larchNative() const { return larchNative_; }
    const std::shared_ptr<ViewController>& viewController() const { return viewController_; }
    const std::shared_ptr<platform::ui::Window>& window() const { return window_; }
    bool isLarchInterfaceSetted() const { return isLarchInterfaceSetted_; }
    int larchState() const { return larchState_; }
    const std::shared_ptr<platform::ui::View>& splashView() const { return splashView_; }
    const std::shared_ptr<platform::ui::ImageView>& coverImage() const { return coverImage_; }
    const std::shared_ptr<platform::ui::Label>& loadingLabel() const { return loadingLabel_; }
    const std::shared_ptr<platform::ui::ProgressView>& loadingProgress() const { return loadingProgress_; }
    const std::shared_ptr<platform::ui::View>& ageView() const { return ageView_; }

private:
    // The folder the copy goes to first: the preload folder's sibling.
    std::string partialPath() const;
    // Copies into the sibling and renames it into place; false (sibling removed) when any step failed.
    bool copyGame(const std::string& relativeDir);
    std::string localized(std::string_view key) const;
    void startGameWithAddress(const std::string& address, const char* line);

    HostServices services_;
    std::shared_ptr<DIVarazaro> bridge_;
    std::string preloadPath_;
    std::shared_ptr<larch::LarchNativeIOS> larchNative_;
    std::shared_ptr<ViewController> viewController_;
    std::shared_ptr<platform::ui::Window> window_;
    bool isLarchInterfaceSetted_ = false;
    int larchState_ = 0;
    std::shared_ptr<platform::ui::View> splashView_;
    std::shared_ptr<platform::ui::ImageView> coverImage_;
    std::shared_ptr<platform::ui::Label> loadingLabel_;
    std::shared_ptr<platform::ui::ProgressView> loadingProgress_;
    std::shared_ptr<platform::ui::View> ageView_;
};

}  // namespace app
