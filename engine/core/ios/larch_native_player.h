// The player behind the facade: a process-wide singleton that owns the engine context, the table of
// systems its contexts run, the GL view, the display-link ticker, the memory watcher and the
// network-state listener, and offers the entry
// points through which the host and the engine reach the running game. Main thread only.
#pragma once

#include "engine/core/external_interface.h"
#include "engine/core/ios/eagl_context_scope.h"
#include "engine/core/ios/larch_eagl_view.h"
#include "engine/core/ios/larch_render_ticker.h"
#include "engine/core/ios/player_environment.h"
#include "engine/core/ios/screen_record.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace larch {

class HostAlertQueue;
class iOSNativeContext;
class LarchRTRootView;
class MemoryUsageInfo;
class NetworkStateListener;
class PlayerOverlay;
class PlayerSystems;
class PlayerSystemTable;

// What the facade and the ticker call.
class ILarchNativePlayer {
public:
    virtual ~ILarchNativePlayer() = default;
    virtual void start() = 0;
    virtual void pause() = 0;
    virtual void stop(bool clearOptions) = 0;
    virtual void resume() = 0;
    virtual void destroy() = 0;
    virtual void update() = 0;
    virtual void reload() = 0;
    virtual iOSNativeContext* getContext() const = 0;
};

class LarchNativePlayer_ios : public ILarchNativePlayer {
public:
    // The player, made with the environment on the first call (later calls ignore it).
    static std::shared_ptr<LarchNativePlayer_ios> getInstance(const PlayerEnvironment& environment);
    // The player while one exists, else null.
    static LarchNativePlayer_ios* instance();
    // Does nothing: the player's destroy lets the singleton go.
    static void destroyInstance() {}

    // Installs the script registrations of the layers above the core, builds the engine context
    // (not yet initialised) inside the scope, the GL view and the network-state listener, and
    // records the screen. Use getInstance.
    explicit LarchNativePlayer_ios(PlayerEnvironment environment);
    ~LarchNativePlayer_ios() override;
    LarchNativePlayer_ios(const LarchNativePlayer_ios&) = delete;
    LarchNativePlayer_ios& operator=(const LarchNativePlayer_ios&) = delete;

    void initWithViewController(const HostView& controller) { viewController_ = controller; }
    void setJSConsoleView(const HostView& view) { jsConsoleView_ = view; }
    // Posts "LarchJSConsoleEvent" {"op":"addLog","value":text} for the console view; nothing
    // without one.
    void addJSConsoleLog(std::string_view text);
    void addChildView(const HostView& view);
    // Each key's option is set to its value, an existing one overwritten.
    void addOptions(const std::map<std::string, std::string>& options);

    void start() override;
    void pause() override;
    void stop(bool clearOptions) override;
    void resume() override;
    void destroy() override;
    // One frame: the GL housekeeping around the context's update.
    void update() override;
    void reload() override;
    iOSNativeContext* getContext() const override { return context_.get(); }

    float getContentScaleFactor() const;
    HostView getViewController() const { return viewController_.lock(); }
    void setRuntimeInterface(std::string_view name, ExternalInterface::Callback callback);
    void callLarchInterface(std::string_view name, std::string_view value);
    void setFPSBoardEnable(bool enabled);
    void setLogLevel(int level);
    // Removes the Library's "games" folder; a missing folder or a failure is ignored.
    static void cleanGameCache(const platform::AppFolders& folders);
    void offsetForKeyBoard(float delta);
    void onDidEnterBackground();

    LarchRenderTicker& getDirectorCaller();
    void startMainLoop();
    void stopMainLoop();
    void setAnimationInterval(double seconds);
    // The root view takes the host's cutout choice; answers the GL view inside it.
    LarchEAGLView* createNativeView(bool useCutout);
    // Kind 1: the build id "108e5cfb"; any other kind: the engine version "1.1.1".
    static std::string getRuntimeVersion(int kind);
    // "" without a listener; "NotReachable", "ReachableViaWWAN", "ReachableViaWiFi" or "Error".
    std::string getNetworkStatus() const;
    void setNetworkStatusChangeCallback(std::function<void(long status)> callback);
    // The reachability watch (its monitor's test switch forces a reading); null without one.
    NetworkStateListener* networkStateListener() const { return networkStateListener_.get(); }
    void enterEAGLContext() { eaglContextScope_.enterNativeContext(); }
    void exitEAGLContext() { eaglContextScope_.exitNativeContext(); }

    LarchEAGLView* eaglView() const { return eaglView_.get(); }
    // The root view around the GL view; the text input's views go into it.
    LarchRTRootView* rootView() const { return rootView_.get(); }
    const std::shared_ptr<LarchRTRootView>& sharedRootView() const { return rootView_; }
    // The toolkit's windows over the game; none without the host's window stack.
    PlayerOverlay* overlay() const { return overlay_.get(); }
    // Script alerts, one at a time; none without the host's alert presenter.
    HostAlertQueue* alertQueue() const { return alertQueue_.get(); }
    // The bundle's provisioning profile allows debugging (read once, at construction).
    bool debuggable() const { return debuggable_; }
    // The application's screen: orientation, size, cutout and idle switch.
    ScreenRecord& screenRecord() { return screen_; }
    const ScreenRecord& screenRecord() const { return screen_; }
    const PlayerEnvironment& environment() const { return environment_; }
    bool clearScreenBuffer() const { return clearScreenBuffer_; }
    MemoryUsageInfo* memoryUsageInfo() const { return memoryUsageInfo_.get(); }

private:
    // The singleton lets go of the player (destroy's last step).
    static void releaseInstance();
    void newContext();
    // The player's observers of the application's notifications and of the external interface.
    void removeObservers();
    void prepareWorkDirectory(const std::string& libraryPath);
    void launch();
    void clearScreen();
    void networkStatusChanged(long status);

    PlayerEnvironment environment_;
    std::shared_ptr<PlayerSystems> systems_;
    // The systems every context of this player runs, in order.
    std::shared_ptr<const PlayerSystemTable> table_;
    std::unique_ptr<iOSNativeContext> context_;
    std::unique_ptr<LarchEAGLView> eaglView_;
    EAGLContextScope eaglContextScope_;
    HostView jsConsoleView_;
    std::shared_ptr<NetworkStateListener> networkStateListener_;
    std::function<void(long status)> hostNetworkCallback_;
    std::unique_ptr<MemoryUsageInfo> memoryUsageInfo_;
    std::unique_ptr<LarchRenderTicker> renderTicker_;
    bool clearScreenBuffer_ = false;
    std::weak_ptr<void> viewController_;
    ScreenRecord screen_;
    // After the screen record and the GL view, which it refers to.
    std::shared_ptr<LarchRTRootView> rootView_;
    // After the root view and the GL view, which it draws over.
    std::unique_ptr<PlayerOverlay> overlay_;
    std::unique_ptr<HostAlertQueue> alertQueue_;
    bool debuggable_ = false;
    // Mode 2: the package the game started from, whose page's address then stands as the entry.
    std::string gamePackage_;
    platform::NotificationCenter::Token backgroundToken_ = 0;
    platform::NotificationCenter::Token statusBarToken_ = 0;
};

}  // namespace larch
