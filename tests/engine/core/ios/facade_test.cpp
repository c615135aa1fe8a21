// The facade: config defaults, the options handed over at start, the view options, the external
// interface before and after start, and the forwarding calls.
#include "tests/engine/core/ios/player_test_support.h"

#include "engine/services/network/network_state_listener.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace larch::playertest {
namespace {

using Entries = std::vector<std::string>;

class FacadeTest : public PlayerFixture {};

TEST_F(FacadeTest, NewConfigHoldsTheDefaults) {
    LarchNativeIOS& larch = makeFacade();
    const LarchNativeConfig& config = larch.config();
    EXPECT_TRUE(config.showFPS);
    EXPECT_EQ(config.fpsLogTime, 30);
    EXPECT_EQ(config.preloadPath, "");
    EXPECT_FALSE(config.disableNativeRender);
    EXPECT_FALSE(config.enableGLBatch);
    EXPECT_FALSE(config.clearCache);
    EXPECT_EQ(config.loadingTimeout, 0u);
    EXPECT_FALSE(config.transparentGameView);
    EXPECT_FALSE(config.useCutout);
    EXPECT_FALSE(larch.gameStarted());
    EXPECT_FALSE(larch.options());
}

TEST_F(FacadeTest, StartGameHandsTheConfigAsOptions) {
    LarchNativeIOS& larch = makeFacade();
    larch.config().disableNativeRender = true;
    larch.config().enableGLBatch = false;
    larch.config().loadingTimeout = 5;
    larch.config().transparentGameView = true;
    larch.config().preloadPath = "/preload";
    larch.setOption("Entry", "http://overwritten.test/");
    larch.setOption("custom.key", "custom value");
    larch.startGame("http://game.test/index.html");

    const std::pair<const char*, const char*> expected[] = {
        {"Entry", "http://game.test/index.html"}, {"fps.logTime", "30"}, {"nativeRender", "NO"},
        {"nativeGLBatch", "NO"}, {"loadingTimeout", "5000"}, {"preloadPath", "/preload"},
        {"transparent", "1"}, {"custom.key", "custom value"}};
    for (const auto& [key, value] : expected) {
        ASSERT_NE(Options::getString(key), nullptr) << key;
        EXPECT_EQ(std::string(Options::getString(key)), value) << key;
    }
    EXPECT_TRUE(larch.gameStarted());
    // The host's own "Entry" stays in its dictionary; the start overwrote only the engine's copy.
    EXPECT_EQ(larch.options()->at("Entry"), "http://overwritten.test/");
    EXPECT_FALSE(context().nativeRender);
    EXPECT_EQ(view->backgroundColor()[3], 0.0f);  // transparent game view

    // A second start changes nothing.
    iOSNativeContext* first = &context();
    take();
    larch.startGame("http://game.test/second.html");
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(&context(), first);
    EXPECT_EQ(std::string(Options::getString("Entry")), "http://game.test/index.html");
}

TEST_F(FacadeTest, ViewOptionsGoToThePlayerAndAreNotStored) {
    LarchNativeIOS& larch = makeFacade();
    auto consoleView = std::make_shared<int>(1);
    auto childView = std::make_shared<int>(2);
    take();
    larch.setOption("jsConsole.view", consoleView);
    larch.setOption("view.childView", childView);
    larch.setOption("jsConsole.view", "not a view");
    EXPECT_FALSE(larch.options());
    EXPECT_EQ(take(), (Entries{"rootView.addChildView"}));

    // The console view receives the console lines as notifications.
    std::vector<std::string> received;
    notifications.addObserver("LarchJSConsoleEvent", [&](const platform::Notification& note) {
        EXPECT_EQ(note.object, consoleView.get());
        received.push_back(note.userInfo["op"].get<std::string>() + ":" + note.userInfo["value"].get<std::string>());
    });
    player().addJSConsoleLog("hello");
    loop.runUntilIdle();
    EXPECT_EQ(received, (Entries{"addLog:hello"}));

    // With "jsConsole" on and a console view, the start makes the console button.
    larch.setOption("jsConsole", "YES");
    startGame(1);
    Entries entries = take();
    EXPECT_NE(std::find(entries.begin(), entries.end(), "rootView.consoleButton"), entries.end());
}

TEST_F(FacadeTest, HostCallbacksRegisteredBeforeStartAreAnsweredAfterIt) {
    LarchNativeIOS& larch = makeFacade();
    std::vector<std::string> values;
    larch.setExternalInterface("__hs", [&values](const std::string& value) { values.push_back(value); });

    std::vector<std::string> toScript;
    ExternalInterface::setNotificationObserver([&toScript](std::string_view op, std::string_view name, std::string_view) {
        if (op == "calljs") toScript.emplace_back(name);
    });
    larch.callExternalInterface("__login", "{}");  // before start: ignored
    EXPECT_TRUE(toScript.empty());

    startGame(1);
    engine().evaluate("larch_native.sendInfoToPlugin(JSON.stringify({functionName: '__hs', value: 'hi'}))", "game.js");
    loop.runUntilIdle();
    EXPECT_EQ(values, (Entries{"hi"}));

    // The mini-game adapter took the hook over; the engine's delivery is what is tested here.
    engine().evaluate("larch_native.invokeCallback = function(m) { record('invoke:' + m); };", "test.js");
    take();
    larch.callExternalInterface("__login", "{\"code\":0}");
    EXPECT_EQ(toScript, (Entries{"__login"}));
    ASSERT_EQ(runFrames(1), 1);  // delivered at the next frame's completion pump
    Entries entries = take();
    EXPECT_NE(std::find(entries.begin(), entries.end(),
                        "js:invoke:{\"functionName\":\"__login\",\"value\":\"{\\\"code\\\":0}\"}"),
              entries.end())
        << ::testing::PrintToString(entries);
}

TEST_F(FacadeTest, ClearCacheRemovesTheGamesFolderBeforeStart) {
    const std::string stale = folders->library() + "/games/old/stale.txt";
    std::filesystem::create_directories(std::filesystem::path(stale).parent_path());
    { std::ofstream(stale) << "x"; }
    LarchNativeIOS& larch = makeFacade();
    larch.config().clearCache = true;
    larch.setOption("runtime.mode", "0");
    larch.startGame("http://game.test/");
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::is_directory(folders->library() + "/games"));  // made again for the start
}

TEST_F(FacadeTest, NetworkStateAndFpsBoardAreForwarded) {
    LarchNativeIOS& larch = makeFacade();
    // The player reads the machine's interfaces.
    const long status = statusFromReachabilityFlags(reachabilityFlagsOf(platform::readReachability()));
    EXPECT_EQ(larch.getNetworkState(), status == 2 ? "ReachableViaWiFi" : status == 1 ? "ReachableViaWWAN" : "NotReachable");
    larch.setNetworkStatusChangeCallback([](const std::string&) {});
    take();
    larch.setFPSBoardEnable(false);
    EXPECT_EQ(take(), (Entries{"fpsBoard.enable:0"}));
    auto controller = std::make_shared<int>(3);
    EXPECT_TRUE(larch.initWithViewController(controller));
    EXPECT_EQ(larch.getRootViewController(), controller);
    EXPECT_EQ(player().getViewController(), controller);
}

}  // namespace
}  // namespace larch::playertest
