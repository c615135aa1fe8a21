// The application delegate: the order the shell comes up in (game host and window, the platform
// and props-mall core, the network wait, the configuration, the game copy, the loading bar, the
// login, the game), the re-login after a logout, the lifecycle and URL hand-overs, and the
// network alerts while there is no network. Main thread only.
#pragma once

#include "app/event_observer.h"
#include "app/game_host.h"
#include "app/network_watch.h"
#include "app/platform_bridge.h"
#include "platform/ui/application.h"

#include <memory>
#include <string>

namespace app {

class AppDelegate : public platform::ui::ApplicationDelegate {
public:
    inline static constexpr double kLaunchBlockSeconds = 2.0;
    inline static constexpr double kNetworkRetrySeconds = 1.0;

    // The host, the bridge, the watchers and the monitor outlive the delegate.
    AppDelegate(std::shared_ptr<LarchController> host, std::shared_ptr<DIVarazaro> bridge,
                NetworkPermissionWatcher& permission, platform::ReachabilityMonitor& reachability);
    // Destroys the engine facade and leaves the listener table.
    ~AppDelegate() override;

    bool didFinishLaunching(platform::ui::Application& app, const nlohmann::json& options) override;
    void didEnterBackground(platform::ui::Application& app) override;
    void willEnterForeground(platform::ui::Application& app) override;
    void didBecomeActive(platform::ui::Application& app) override;
    bool openURL(platform::ui::Application& app, std::string_view url, const nlohmann::json& options) override;
    // The older URL forms.
    bool openURLFromSource(std::string_view url, std::string_view sourceApplication);
    bool handleOpenURL(std::string_view url);

    const std::shared_ptr<platform::ui::Window>& window() const { return window_; }
    bool isPlatformInited() const { return isPlatformInited_; }
    bool isEnter() const { return isEnter_; }
    bool alertCalled() const { return alertCalled_; }
    NetworkHelper* networkHelper() const { return networkHelper_.get(); }

private:
    void onLaunchScreenGone();
    void setupPlatform();
    void relogin(const std::string& data);
    void testNetwork();
    void networkChanged();

    std::shared_ptr<LarchController> host_;
    std::shared_ptr<DIVarazaro> bridge_;
    NetworkPermissionWatcher& permission_;
    platform::ReachabilityMonitor& reachability_;
    platform::ui::Application* app_ = nullptr;
    std::shared_ptr<platform::ui::Window> window_;
    bool isPlatformInited_ = false;
    bool isEnter_ = false;
    bool alertCalled_ = false;
    std::unique_ptr<NetworkHelper> networkHelper_;
    VARorurodi::ListenerId reloginListener_ = 0;
    // Posted work and timers reach the delegate through this.
    std::shared_ptr<AppDelegate*> self_ = std::make_shared<AppDelegate*>(this);
};

}  // namespace app
