// The game host: the game-file copy and its layout, the engine's window and views, the launch
// screen and loading bar on the virtual clock, the start deferred until the network is there, and
// the splash faded by the handshake.
#include "tests/app/shell_fixture.h"

#include "engine/services/network/network_state_listener.h"
#include "engine/services/network/resource_locator.h"
#include "engine/core/ios/player_overlay.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/progress_view.h"
#include "tests/support/log_capture.h"
#include "tests/support/ui_hooks.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace app::testing {
namespace {

namespace fs = std::filesystem;

class GameHostTest : public ShellFixture {
protected:
    // Ends in a slash so that a test can append a path in cache form directly, as in preload() +
    // "file/a/g/index.html".
    std::string preload() const { return folders.documents() + "/game/"; }
};

TEST(GameHostLayout, TheCopyTargetIsTheAddressDirectoryInCacheForm) {
    const std::pair<const char*, const char*> cases[] = {
        {"file://a:8/g/index.html", "file/a#0A8/g/"},
        {"http://h/x", "http/h/"},
        {"https://h:443/a/b/c.html?x=1:2", "https/h#0A443/a/b/"},
        {"file:///code/index.html", "file//code/"},
        {"noslash", ""},
    };
    for (const auto& [address, dir] : cases) EXPECT_EQ(LarchController::getFileDirByUrl(address), dir) << address;
}

// Three outcomes besides a copy: an http or https address needs none, an existing preload folder
// stops it, and an address with "." or ".." segments is refused. Each is told apart by its log
// line, since all three leave the folder without files.
TEST_F(GameHostTest, TheShippedGameIsCopiedOnlyForAFileAddressIntoAFreshPreloadFolder) {
    struct Case {
        std::string address;
        bool folderExists;
        std::string copiedFile;  // empty: nothing copied
        std::string logLine;
    };
    // The fourth row has the same address as the third and differs only in the folder being there.
    // That folder is empty, so its mere existence is what stops the copy, not its contents.
    const Case cases[] = {
        {"http://127.0.0.1/index.html", false, "", "use normal"},
        {"https://g.test/index.html", false, "", "use normal"},
        {"file://a:8/g/index.html", false, "file/a#0A8/g/js/game.js", "use time:"},
        {"file://a:8/g/index.html", true, "", "file exists and bye."},
        {"file://../../../etc/index.html", false, "", "outside the preload folder"},
        {"file://a/./b/index.html", false, "", "outside the preload folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // The rows share one documents folder, and a preload folder left by one row would stop the
        // copy in the next.
        fs::remove_all(preload());
        if (c.folderExists) fs::create_directories(preload());
        useAddress(c.address);
        makeHost();
        larch::testing::LogCapture log(0);
        host->setupAssets();
        EXPECT_TRUE(log.has("", c.logLine));
        if (c.copiedFile.empty()) {
            // An absent folder and an empty one both pass, because the fourth row makes an empty
            // one itself. The exists test has to come first: is_empty throws on a path that is not
            // there.
            EXPECT_EQ(fs::exists(preload()) && !fs::is_empty(preload()), false);
        } else {
            EXPECT_TRUE(fs::is_regular_file(preload() + c.copiedFile));
            EXPECT_TRUE(fs::is_regular_file(preload() + "file/a#0A8/g/index.html"));
        }
        // The copy's working folder must be gone after every outcome, whether the files were
        // copied, skipped or refused.
        EXPECT_FALSE(fs::exists(folders.documents() + "/game.partial"));
        EXPECT_FALSE(fs::exists(folders.documents() + "/etc"));
        host.reset();
    }
}

// Ties the copy's layout to the engine's lookup: the host writes under its own directory name, and
// the locator works out a path from the game address by itself. If either changes its form alone,
// the files are on disk but are not found as preloaded.
TEST_F(GameHostTest, TheEngineFindsTheCopiedFilesAsPreloadedOnes) {
    const std::string address = "file://a:8/g/index.html";
    useAddress(address);
    makeHost();
    host->setupAssets();
    larch::ResourceLocator locator(0);
    locator.setPreloadPath(host->preloadPath().c_str());
    locator.setGameUrl(address.c_str());
    // One full address and one relative path, which the locator has to join to the game's address
    // before it can look for the copy.
    for (const char* url : {"file://a:8/g/index.html", "js/game.js"}) {
        larch::ResourceLocation found;
        locator.resolve(url, found);
        EXPECT_EQ(found.status, larch::ResourceLocation::kPreload) << url << " -> " << found.url;
    }
    // A file that was not shipped must not be reported as preloaded, so the status depends on the
    // file and not just on the address.
    larch::ResourceLocation missing;
    locator.resolve("js/none.js", missing);
    EXPECT_NE(missing.status, larch::ResourceLocation::kPreload);
}

// An existing preload folder stops the copy, so a half-filled one would keep every later launch on
// an incomplete game. The failed copy must therefore leave no folder at all.
TEST_F(GameHostTest, ACopyThatFailsLeavesNoPreloadFolderSoTheNextLaunchCopiesAgain) {
    // Resources of our own: one good file and an entry that cannot be copied.
    larch::testing::TempFolder resources("resources");
    fs::create_directories(resources.path() / "code");
    { std::ofstream(resources.path() / "code/index.html") << "<html></html>"; }
    // The link's target does not exist, so copying this entry fails although the folder itself can
    // be read.
    fs::create_symlink(resources.path() / "missing", resources.path() / "code/broken");
    // A sibling a killed copy left behind.
    fs::create_directories(folders.documents() + "/game.partial/file/old");
    useAddress("file://a/g/index.html");
    // Built by hand because this host needs the test's own resource folder.
    host = std::make_shared<LarchController>(HostServices{*services, playerEnvironment(), resources.path().string(), &strings},
                                             bridge);
    {
        larch::testing::LogCapture log;
        host->setupAssets();
        EXPECT_TRUE(log.has("ERROR", "not copied whole"));
    }
    EXPECT_FALSE(fs::exists(preload()));
    EXPECT_FALSE(fs::exists(folders.documents() + "/game.partial"));

    // With the bad entry gone the same host copies again, which shows that the failure left
    // nothing behind, in the host or on disk, that blocks a retry.
    fs::remove(resources.path() / "code/broken");
    host->setupAssets();
    EXPECT_TRUE(fs::is_regular_file(preload() + "file/a/g/index.html"));
    // The leftover from the killed copy must not be carried into the finished folder along with
    // the new files.
    EXPECT_FALSE(fs::exists(preload() + "file/old"));
}

// The window is clear and lets touches through, and so does its root view. The bridge must hold
// the same splash and engine as the host, since the checks compare the objects themselves.
TEST_F(GameHostTest, SetupLarchBuildsAClearWindowWithTheGameViewAndTheSplash) {
    useAddress(server.url("/index.html"));
    makeHost();
    host->setupLarch();
    ASSERT_TRUE(host->larchNative());
    ASSERT_TRUE(host->window());
    // A reference to the window itself, used again after the second build: it stays valid only
    // because the host keeps its window and replaces just the engine.
    const platform::ui::Window& window = *host->window();
    EXPECT_EQ(window.backgroundColor().a, 0);
    EXPECT_TRUE(window.touchesPassThrough());
    EXPECT_EQ(app.rootViewController(window), host->viewController());
    platform::ui::View& root = *host->viewController()->view();
    EXPECT_EQ(root.accessibilityId(), kGameViewId);
    EXPECT_TRUE(root.touchesPassThrough());
    EXPECT_EQ(host->viewController()->supportedOrientations() & platform::ui::kOrientationMaskPortraitUpsideDown, 0u);
    EXPECT_EQ(app.supportedOrientations(window), platform::ui::kOrientationMaskAllButUpsideDown);
    EXPECT_TRUE(host->viewController()->prefersStatusBarHidden());
    ASSERT_TRUE(host->splashView());
    EXPECT_EQ(host->splashView()->superview(), &root);
    EXPECT_EQ(host->coverImage()->imageName(), "Launcher");
    EXPECT_FALSE(host->loadingProgress()->superview());  // added by the loading bar
    EXPECT_EQ(host->loadingLabel()->text(), "Loading, please wait");
    EXPECT_EQ(bridge->splashView(), host->splashView());
    EXPECT_EQ(bridge->larchNative(), host->larchNative());

    // A second build without destroy: logged, and a new working engine in the same window.
    const auto first = host->larchNative();
    larch::testing::LogCapture log;
    host->setupLarch();
    EXPECT_TRUE(log.has("", "larch init twice"));
    EXPECT_NE(host->larchNative(), first);
    EXPECT_EQ(host->window().get(), &window);
    EXPECT_EQ(app.rootViewController(window), host->viewController());
    watchHostFacade();
    host->runGame();
    EXPECT_TRUE(framesUntilSeen("__hs|")) << ::testing::PrintToString(seen);
}

// The screen is still there 1.55 s after the start and gone by 1.65 s, with the completion run
// exactly once. Time is virtual, so the narrow margin does not depend on the machine's speed.
TEST_F(GameHostTest, TheLaunchScreenFadesAfterItsDelayAndThenTheCompletionRuns) {
    makeHost();
    host->setupLarch();
    int completed = 0;
    const double start = loop.nowSeconds();
    host->start([&] { ++completed; });
    platform::ui::View* launch = host->viewController()->view()->viewWithAccessibilityId(kLaunchScreenId);
    ASSERT_TRUE(launch);
    loop.advanceTo(std::chrono::duration_cast<platform::RunLoop::Duration>(std::chrono::duration<double>(start + 1.55)));
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(host->viewController()->view()->viewWithAccessibilityId(kLaunchScreenId));
    loop.advance(0.1);
    loop.runUntilIdle();
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(host->viewController()->view()->viewWithAccessibilityId(kLaunchScreenId));
}

// The bar fills during a random time t, stays full for another t, and only then completes and
// leaves the splash.
TEST_F(GameHostTest, TheLoadingBarRunsTAndThenTMoreAndAnInterruptedBarNeverCompletes) {
    makeHost();
    host->setupLarch();
    std::srand(7);
    // Repeats the host's own formula. Where RAND_MAX is 2^31 - 1, the scaled value lies in [0, 1)
    // and t in [0.23, 5.23): a draw of 2^30 gives 0.5 * 5 + 0.23 = 2.73, and completion at 5.46 s.
    const double t = std::ldexp(static_cast<double>(std::rand()), -31) * 5 + 0.23;
    // Seeded again so that the host draws the same number as the line above. Another rand call
    // before the bar starts would make t wrong.
    std::srand(7);
    int completed = 0;
    const double start = loop.nowSeconds();
    host->startGameLoadingView([&] { ++completed; });
    EXPECT_EQ(host->loadingProgress()->superview(), host->splashView().get());
    EXPECT_EQ(host->loadingLabel()->superview(), host->splashView().get());
    EXPECT_DOUBLE_EQ(host->splashView()->alpha(), 0.95);
    // Moves to a time counted from the bar's start, not from the previous step, so the checks can
    // be written directly in terms of t.
    const auto at = [&](double seconds) {
        loop.advanceTo(std::chrono::duration_cast<platform::RunLoop::Duration>(std::chrono::duration<double>(start + seconds)));
        loop.runUntilIdle();
    };
    at(t - 0.05);
    EXPECT_LT(host->loadingProgress()->presentedProgress(), 1.0f);
    at(2 * t - 0.05);
    EXPECT_EQ(completed, 0);
    EXPECT_FLOAT_EQ(host->loadingProgress()->presentedProgress(), 1.0f);
    at(2 * t + 0.05);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(host->loadingProgress()->superview());
    EXPECT_FALSE(host->loadingLabel()->superview());

    // Interrupted half-way: never completes.
    host->setupLarch();
    int again = 0;
    host->startGameLoadingView([&] { ++again; });
    // Shorter than the smallest possible t, 0.23 s, so the bar is still filling whatever number
    // was drawn.
    loop.advance(0.1);
    app.animator().removeAllAnimations(*host->loadingProgress());
    // Longer than the largest possible 2 * t, about 10.46 s, so a completion that was merely late
    // would have shown up.
    loop.advance(20.0);
    loop.runUntilIdle();
    EXPECT_EQ(again, 0);
}

// A start asked for without network is remembered, not refused: two runGame calls lead to one
// start, made when the network is reported reachable.
TEST_F(GameHostTest, WithoutNetworkTheGameStartsOnceAtTheFirstReachableReport) {
    useAddress(server.url("/index.html"));
    makeHost();
    host->setupLarch();
    watchHostFacade();
    forceNetwork(false);
    ASSERT_EQ(facade->getNetworkState(), "NotReachable");
    host->runGame();
    host->runGame();
    loop.runUntilIdle();
    EXPECT_FALSE(host->isLarchInterfaceSetted());
    EXPECT_FALSE(facade->gameStarted());

    // The start happens within the report itself, as the checks follow without a frame being run.
    forceNetwork(true);
    EXPECT_TRUE(host->isLarchInterfaceSetted());
    EXPECT_TRUE(facade->gameStarted());
    ASSERT_TRUE(framesUntilSeen("__hs|"));
    // The network goes and comes back after the start. The second reachable report must not load
    // the game again, which the counts below would show as two.
    forceNetwork(false);
    forceNetwork(true);
    runFrames(30);
    int handshakes = 0, loads = 0;
    for (const std::string& line : seen) {
        handshakes += line.rfind("__hs|", 0) == 0;
        loads += line.rfind("loaded|", 0) == 0;
    }
    EXPECT_EQ(handshakes, 1);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(host->larchState(), 2);
}

TEST_F(GameHostTest, TheHandshakeFadesTheSplashAndARebuiltEngineShowsOnlyTheCoverUntilItsOwn) {
    useAddress(server.url("/index.html"));
    makeHost();
    host->setupLarch();
    watchHostFacade();
    forceNetwork(true);
    host->runGame();
    ASSERT_TRUE(framesUntilSeen("__hs|"));
    // Weak, so that the test does not keep the splash alive: the lock below succeeds only if
    // something else still holds the view after it has left its parent.
    const std::weak_ptr<platform::ui::View> firstSplash = host->splashView();
    loop.advance(0.25 + 1.2 + 0.05);
    loop.runUntilIdle();
    ASSERT_TRUE(firstSplash.lock());
    EXPECT_FALSE(firstSplash.lock()->superview());

    // The logout rebuild: a new engine with a splash of the cover alone.
    host->destroyLarch();
    host->setupLarch();
    watchHostFacade();
    seen.clear();
    EXPECT_TRUE(host->splashView()->superview());
    EXPECT_EQ(host->splashView()->subviews().size(), 1u);
    EXPECT_EQ(host->larchState(), 2);  // the state of the engine that answered
    // Unlike the state, this flag starts afresh with the new engine. If it stayed set, the rebuilt
    // engine would look started already.
    EXPECT_FALSE(host->isLarchInterfaceSetted());
    forceNetwork(true);
    host->runGame();
    ASSERT_TRUE(framesUntilSeen("__hs|"));
    loop.advance(1.5);
    loop.runUntilIdle();
    EXPECT_FALSE(host->splashView()->superview());
}

// A tap goes through the player's overlay, which offers it to the windows first and returns
// whether one took it. What no window takes belongs to the game.
TEST_F(GameHostTest, ATapOnEmptyGameSpaceReachesTheGameAndOneOnAnSdkWindowTheWindow) {
    useAddress(server.url("/index.html"));
    makeHost();
    host->setupLarch();
    watchHostFacade();
    forceNetwork(true);
    host->runGame();
    ASSERT_TRUE(framesUntilSeen("__hs|"));
    loop.advance(1.5);  // the splash fades away
    loop.runUntilIdle();
    ASSERT_FALSE(host->splashView()->superview());

    // A window of an SDK over the game, with one button.
    auto sdkWindow = platform::ui::makeView<platform::ui::Window>(platform::ui::Rect{50, 50, 200, 100});
    auto button = platform::ui::makeView<platform::ui::Button>(platform::ui::Rect{0, 0, 200, 100});
    button->setAccessibilityId("sdk.button");
    int pressed = 0;
    button->addTarget(platform::ui::ControlEvent::TouchUpInside, [&](platform::ui::Control&) { ++pressed; });
    sdkWindow->addSubview(button);
    app.show(sdkWindow);
    loop.runUntilIdle();

    larch::PlayerOverlay* overlay = facade->player()->overlay();
    ASSERT_TRUE(overlay);
    // The hook finds the button by its id and taps through this function, so the press takes the
    // overlay's route instead of calling the button directly.
    const auto tapper = [overlay](platform::ui::Point p) { return overlay->tap(p); };
    const platform::ui::testing::HookResult tapped = platform::ui::testing::tapView(app.windows(), "sdk.button", tapper);
    EXPECT_TRUE(tapped) << tapped.failure;
    EXPECT_EQ(pressed, 1);
    // The SDK window covers x from 50 to 250 and y from 50 to 150, so this point lies outside it.
    EXPECT_FALSE(overlay->tap({300, 500}));  // the game's
    ASSERT_TRUE(framesUntilSeen("touch|"));
    std::vector<std::string> touches;
    for (const std::string& line : seen)
        if (line.rfind("touch|", 0) == 0) touches.push_back(line);
    // Exactly one touch: the earlier tap on the button must not have reached the game as well.
    EXPECT_EQ(touches, std::vector<std::string>{"touch|300,500"});
    EXPECT_EQ(pressed, 1);
}

// The game here sends no handshake, so "__initInst" is the only thing that can fade the splash.
TEST_F(GameHostTest, TheGamesInitInstFadesTheSplashAndTheTableEventsReachTheBridge) {
    // A platform with one event of its own.
    class OnePlatform : public DIVarazaro {
    public:
        using DIVarazaro::DIVarazaro;
        std::vector<GameEvent> gameEvents() override {
            return {{"__onLogin", [this](DIVarazaro&, const std::string& message) { logins.push_back(message); }}};
        }
        std::vector<std::string> logins;
    };
    BridgeServices made = bridgeServices();
    // With "hs=0" the tests' game starts without its "__hs".
    made.settings.encodedGameAddress = AppSettings::encodeAddress(server.url("/index.html?hs=0"));
    auto platform = std::make_shared<OnePlatform>(std::move(made));
    // Has to come before makeHost, which gives the host the bridge of that moment.
    bridge = platform;
    makeHost();
    host->setupLarch();
    watchHostFacade();
    forceNetwork(true);
    host->runGame();
    ASSERT_TRUE(framesUntilSeen("loaded|"));
    // The test's own channel: the game is told which event to send back. The value is itself JSON
    // text, hence the escaped quotes, and it must reach the handler unescaped, once.
    bridge->runLarchEvent("__test_send", R"({"name":"__onLogin","value":"{\"uid\":\"u\"}"})");
    bridge->runLarchEvent("__test_send", R"({"name":"__initInst","value":""})");
    ASSERT_TRUE(framesUntil([&] { return !platform->logins.empty(); }));
    EXPECT_EQ(platform->logins, std::vector<std::string>{"{\"uid\":\"u\"}"});
    runFrames(5);
    loop.advance(1.5);
    loop.runUntilIdle();
    EXPECT_FALSE(host->splashView()->superview());
    // The splash has faded, yet the state did not move: only a handshake brings it to 2.
    EXPECT_EQ(host->larchState(), 0);  // no handshake
}

}  // namespace
}  // namespace app::testing
