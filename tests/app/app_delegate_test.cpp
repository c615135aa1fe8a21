// The application's launch on the virtual clock: the network wait and its alerts, the one
// platform set-up, the configuration, loading bar, login and game; the lifecycle and URL
// hand-overs; the logout rebuild.
#include "tests/app/shell_fixture.h"

#include "app/app_delegate.h"
#include "engine/services/network/network_state_listener.h"
#include "platform/ui/progress_view.h"

#include <cstdlib>

namespace app::testing {
namespace {

// A platform whose login answers at once and whose hand-overs are recorded.
class RecordingPlatform : public DIVarazaro {
public:
    using DIVarazaro::DIVarazaro;
    // Kept after the answer, as the concrete platform keeps it for a later game login.
    void sdkLogin(EventCallback completion) override {
        ++logins;
        kept = std::move(completion);
        if (kept) kept(0, "");
    }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
    void applicationDidBecomeActive() override { calls.push_back("active"); }
    bool applicationOpenURL(std::string_view url, const nlohmann::json&) override {
        calls.push_back("open " + std::string(url));
        return url == "larchpay://result?ok=1";
    }
    int logins = 0;
    std::vector<std::string> calls;
    EventCallback kept;
};

class AppDelegateTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        setConfigReply(R"({"code":0,"data":{"game_url":")" + server.url("/index.html") + R"("}})");
        platform = makeBridge<RecordingPlatform>();
        makeHost();
        watcher = std::make_unique<NetworkPermissionWatcher>(services->alerts(), &app);
        delegate = std::make_shared<AppDelegate>(host, bridge, *watcher, services->reachability());
        app.setDelegate(delegate);
    }
    void TearDown() override {
        app.setDelegate(nullptr);
        delegate.reset();
        ShellFixture::TearDown();
        watcher.reset();
    }
    void network(bool reachable) {
        services->reachability().force(platform::Reachability{reachable, false});
        loop.runUntilIdle();
    }
    void at(double seconds) {
        loop.advanceTo(loopSeconds(seconds));
        loop.runUntilIdle();
    }
    std::vector<platform::AlertPresenter::Shown> titled(const std::string& title) {
        std::vector<platform::AlertPresenter::Shown> out;
        for (const auto& alert : alerts())
            if (alert.title == title) out.push_back(alert);
        return out;
    }

    // Launched on a reachable network; the loading bar's two phases (at most 2 × 5.23 s) end in
    // the platform's login.
    void launchAndLogIn() {
        network(true);
        ASSERT_TRUE(app.launch());
        at(3.05);
        ASSERT_TRUE(pumpUntil([&] { return host->loadingProgress()->superview() != nullptr; }));
        loop.advance(10.5);
        loop.runUntilIdle();
        ASSERT_EQ(platform->logins, 1);
    }
    // The platform keeps its login completion (for a later game login); the host still goes with
    // the delegate, and a late answer to the kept completion finds no host.
    void loginThenDropTheHost(bool rebuild) {
        ASSERT_NO_FATAL_FAILURE(launchAndLogIn());
        if (rebuild) {
            VARorurodi::shareInstance().callEventListener(kObserverDidFinishLaunch, "true");
            ASSERT_EQ(platform->logins, 2);
        }
        ASSERT_TRUE(platform->kept);

        const std::weak_ptr<LarchController> held = host;
        app.setDelegate(nullptr);
        delegate.reset();
        host->destroyLarch();
        host.reset();
        loop.runUntilIdle();
        EXPECT_TRUE(held.expired());
        platform->kept(0, "");
        loop.runUntilIdle();
    }

    std::unique_ptr<NetworkPermissionWatcher> watcher;
    std::shared_ptr<RecordingPlatform> platform;
    std::shared_ptr<AppDelegate> delegate;
};

TEST_F(AppDelegateTest, WithTheNetworkUpThePlatformIsSetUpOnceAfterTheLaunchScreenAndTheGameStartsAfterLogin) {
    network(true);
    std::srand(3);
    ASSERT_TRUE(app.launch());
    EXPECT_DOUBLE_EQ(loop.nowSeconds(), AppDelegate::kLaunchBlockSeconds);
    EXPECT_EQ(delegate->window(), host->window());
    EXPECT_EQ(app.keyWindow(), host->window().get());
    at(2.95);
    EXPECT_FALSE(delegate->isPlatformInited());
    at(3.05);
    EXPECT_TRUE(delegate->isPlatformInited());
    EXPECT_TRUE(delegate->isEnter());
    ASSERT_TRUE(pumpUntil([&] { return host->loadingProgress()->superview() != nullptr; }));
    EXPECT_EQ(platform->logins, 0);
    // The bar's two phases, at most 2 × 5.23 s.
    loop.advance(10.5);
    loop.runUntilIdle();
    EXPECT_EQ(platform->logins, 1);
    ASSERT_TRUE(host->larchNative()->gameStarted());
    // The frames of the bar's time ran the game: its handshake was answered.
    watchHostFacade();
    EXPECT_TRUE(framesUntil([&] { return host->larchState() == 2; })) << "state " << host->larchState();

    network(false);
    network(true);
    loop.advance(3.0);
    loop.runUntilIdle();
    EXPECT_EQ(configRequests().size(), 1u);
    EXPECT_EQ(platform->logins, 1);
}

TEST_F(AppDelegateTest, WithoutNetworkOneAlertAtATimeReturnsASecondAfterEachTapUntilTheNetworkComes) {
    network(false);
    ASSERT_TRUE(app.launch());
    at(3.1);
    ASSERT_EQ(titled("Network error").size(), 1u);
    EXPECT_EQ(titled("Network error")[0].buttonTitles, std::vector<std::string>{"OK"});
    EXPECT_FALSE(delegate->isPlatformInited());
    // A permission change while it is open adds none.
    watcher->setState(NetworkPermissionWatcher::Unknown);
    loop.runUntilIdle();
    EXPECT_EQ(titled("Network error").size(), 1u);

    ASSERT_TRUE(services->alerts().dismiss(titled("Network error")[0].id, 0));
    loop.runUntilIdle();
    EXPECT_TRUE(titled("Network error").empty());
    loop.advance(0.9);
    loop.runUntilIdle();
    EXPECT_TRUE(titled("Network error").empty());
    loop.advance(0.2);
    loop.runUntilIdle();
    ASSERT_EQ(titled("Network error").size(), 1u);

    // The network returns while the alert is open: the start-up goes on at once.
    network(true);
    EXPECT_TRUE(delegate->isPlatformInited());
    ASSERT_TRUE(pumpUntil([&] { return configRequests().size() == 1; }));
    EXPECT_EQ(titled("Network error").size(), 1u);
    ASSERT_TRUE(services->alerts().dismiss(titled("Network error")[0].id, 0));
    loop.runUntilIdle();
    loop.advance(2.0);
    loop.runUntilIdle();
    EXPECT_TRUE(titled("Network error").empty());
}

TEST_F(AppDelegateTest, WithCellularDataDeniedOnlyTheWatchersOwnAlertShows) {
    network(false);
    watcher->setState(NetworkPermissionWatcher::Restricted);
    ASSERT_TRUE(app.launch());
    at(5.0);
    EXPECT_TRUE(titled("Network error").empty());
    const auto own = titled("网络连接失败");
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].buttonTitles, (std::vector<std::string>{"取消", "设置"}));
    EXPECT_FALSE(delegate->isPlatformInited());
}

TEST_F(AppDelegateTest, LifecycleBeforeTheGameReachesThePlatformAndAPaymentReturnItsAnswer) {
    network(true);
    ASSERT_TRUE(app.launch());
    app.enterBackground();
    app.enterForeground();
    loop.runUntilIdle();
    EXPECT_FALSE(host->larchNative()->gameStarted());
    EXPECT_EQ(platform->calls, (std::vector<std::string>{"active", "background", "foreground", "active"}));
    app.registerScheme("larchpay");
    EXPECT_TRUE(app.handleOpenURL("larchpay://result?ok=1"));
    EXPECT_FALSE(app.handleOpenURL("larchpay://other"));
    EXPECT_EQ(platform->calls.back(), "open larchpay://other");
}

TEST_F(AppDelegateTest, ALogoutRebuildsTheEngineAndLogsInAgainWithoutASecondConfiguration) {
    ASSERT_NO_FATAL_FAILURE(launchAndLogIn());
    const auto first = host->larchNative();
    const auto window = host->window();

    VARorurodi::shareInstance().callEventListener(kObserverDidFinishLaunch, "true");
    EXPECT_NE(host->larchNative(), first);
    EXPECT_EQ(host->window(), window);
    EXPECT_EQ(platform->logins, 2);
    EXPECT_TRUE(host->larchNative()->gameStarted());
    EXPECT_EQ(host->splashView()->subviews().size(), 1u);  // the cover alone
    watchHostFacade();
    ASSERT_TRUE(framesUntilSeen("__hs|"));
    loop.advance(1.5);
    loop.runUntilIdle();
    EXPECT_FALSE(host->splashView()->superview());
    EXPECT_EQ(configRequests().size(), 1u);
}

TEST_F(AppDelegateTest, TheKeptLoginCompletionOfTheFirstLoginDoesNotHoldTheHost) { loginThenDropTheHost(false); }

TEST_F(AppDelegateTest, TheKeptLoginCompletionOfALogoutRebuildDoesNotHoldTheHost) { loginThenDropTheHost(true); }

}  // namespace
}  // namespace app::testing
