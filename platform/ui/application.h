// The application object: its windows and animator, its delegate driven through launch, active,
// background, foreground and termination with the matching notifications, the addresses it opens
// and is opened with, and the status bar. One lives per process; the host (or a test) makes it
// and calls launch(), activate(), enterBackground() and the rest. Main thread only.
#pragma once

#include "platform/foundation/notification_center.h"
#include "platform/foundation/url_opener.h"
#include "platform/runloop/run_loop.h"
#include "platform/ui/animation.h"
#include "platform/ui/window.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

class AppServices;
class Application;
class ViewController;

enum class ApplicationState { Inactive, Active, Background };

// Interface orientation masks: bit (1 << orientation number).
enum OrientationMask : unsigned {
    kOrientationMaskPortrait = 1u << 1,
    kOrientationMaskPortraitUpsideDown = 1u << 2,
    kOrientationMaskLandscapeRight = 1u << 3,
    kOrientationMaskLandscapeLeft = 1u << 4,
    kOrientationMaskLandscape = kOrientationMaskLandscapeLeft | kOrientationMaskLandscapeRight,
    kOrientationMaskAllButUpsideDown = kOrientationMaskPortrait | kOrientationMaskLandscape,
    kOrientationMaskAll = kOrientationMaskAllButUpsideDown | kOrientationMaskPortraitUpsideDown,
};
inline unsigned orientationMaskOf(Orientation o) { return 1u << static_cast<unsigned>(o); }

// Every call has a default that does nothing (and answers as the platform would).
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool didFinishLaunching(Application&, const nlohmann::json& /*options*/) { return true; }
    virtual void willResignActive(Application&) {}
    virtual void didEnterBackground(Application&) {}
    virtual void willEnterForeground(Application&) {}
    virtual void didBecomeActive(Application&) {}
    virtual void willTerminate(Application&) {}
    // An address of one of the app's own schemes; true when it was handled.
    virtual bool openURL(Application&, std::string_view /*url*/, const nlohmann::json& /*options*/) { return false; }
};

class Application {
public:
    // The loop, the notification centre and the opener outlive the application.
    Application(RunLoop& loop, NotificationCenter& notifications, UrlOpener& opener, Screen screen = {});
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application of this process, or null while none lives.
    static Application* shared();

    RunLoop& loop() { return loop_; }
    NotificationCenter& notifications() { return notifications_; }
    UrlOpener& urlOpener() { return opener_; }
    WindowStack& windows() { return windows_; }
    const WindowStack& windows() const { return windows_; }
    Animator& animator() { return animator_; }
    // The services the host keeps beside the application (app_services.h), or null while it keeps
    // none. The services set and clear it themselves.
    AppServices* services() const { return services_; }
    void setServices(AppServices* services) { services_ = services; }

    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
    ApplicationDelegate* delegate() const { return delegate_.get(); }
    ApplicationState state() const { return state_; }
    bool launched() const { return launched_; }

    // Host entry points. Each calls the delegate and then posts its notification (object: this
    // application); steps that do not apply in the current state do nothing.
    // Once: did finish launching, then active. The delegate's answer.
    bool launch(const nlohmann::json& options = {});
    void activate();
    void resignActive();
    // Resigns first when active.
    void enterBackground();
    // Will enter foreground, then active.
    void enterForeground();
    void terminate();

    // The app's own schemes: addresses handed to the opener under them reach the delegate.
    void registerScheme(std::string_view scheme);
    // An address the system hands the app: the delegate's answer (false without a delegate).
    bool handleOpenURL(std::string_view url, const nlohmann::json& options = {});
    // The app opening an address: its own schemes go to their handlers, others to the system
    // opener when their scheme is among `allowedSchemes`.
    bool openURL(std::string_view url, std::span<const std::string_view> allowedSchemes = kWebSchemes);
    bool canOpenURL(std::string_view url, std::span<const std::string_view> allowedSchemes = kWebSchemes) const;

    // Windows. The key window, or null.
    Window* keyWindow() const { return windows_.keyWindow(); }
    // Back to front, as the platform lists the application's windows.
    std::vector<std::shared_ptr<Window>> allWindows() const;
    // Shows the window (in the stack, not hidden) and makes it key; its root controller appears.
    void makeKeyAndVisible(const std::shared_ptr<Window>& window);
    // Shows the window without making it key.
    void show(const std::shared_ptr<Window>& window);
    void hide(Window& window);

    // The controller whose view fills the window, added under the window's other views; the one it
    // replaces disappears and leaves. Null clears it.
    void setRootViewController(Window& window, std::shared_ptr<ViewController> controller);
    std::shared_ptr<ViewController> rootViewController(const Window& window) const;

    // Status bar and orientation; the orientation is the screen's.
    Orientation statusBarOrientation() const { return windows_.screen().orientation; }
    bool statusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden) { statusBarHidden_ = hidden; }
    // A new screen setting; a change of orientation or bounds posts the status-bar frame change.
    void setScreen(const Screen& screen);

    // The orientations the app declares (its bundle's list); all but upside-down by default.
    unsigned declaredOrientations() const { return declaredOrientations_; }
    void setDeclaredOrientations(unsigned mask) { declaredOrientations_ = mask; }
    // What the window may turn to: the declared mask within the top full-screen controller's.
    unsigned supportedOrientations(const Window& window) const;
    // A full-screen presentation of a controller that prefers another orientation the app and the
    // controller allow turns the screen to it; the start of the controller's dismissal turns it back.
    void turnForPresentation(const ViewController& controller);
    void turnBackForDismissal(const ViewController& controller);

private:
    void post(const char* name);
    struct Turn {
        std::weak_ptr<const ViewController> controller;
        Screen before;
    };
    struct RootEntry {
        std::weak_ptr<Window> window;
        std::shared_ptr<ViewController> controller;
    };

    RunLoop& loop_;
    NotificationCenter& notifications_;
    UrlOpener& opener_;
    WindowStack windows_;
    Animator animator_;
    std::shared_ptr<ApplicationDelegate> delegate_;
    ApplicationState state_ = ApplicationState::Inactive;
    bool launched_ = false;
    bool terminated_ = false;
    bool statusBarHidden_ = false;
    unsigned declaredOrientations_ = kOrientationMaskAllButUpsideDown;
    std::vector<RootEntry> roots_;
    // The presentations that turned the screen, oldest first.
    std::vector<Turn> turns_;
    Application* previous_ = nullptr;
    AppServices* services_ = nullptr;
    // Scheme handlers outlive the application in the opener; they check this first.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// How far the left and right safe-area insets of the window the view lies in (the strips beside a
// screen's cutout) reach into the view's bounds where it stands once the scroll views it lies in
// show it; top and bottom are zero. None when the view is in no window or no application runs.
Insets unsafeSides(View& view);
// How far the top and bottom safe-area insets of the window the view lies in (the strip under a
// notch or the status bar, the strip over the home indicator) reach into the view's bounds where
// it stands; left and right are zero. None when the view is in no window or no application runs.
Insets unsafeEnds(View& view);

}  // namespace platform::ui
