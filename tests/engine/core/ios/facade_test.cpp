// The facade: config defaults, the options handed over at start, the view options, the external
// interface before and after start, and the forwarding calls.
#include "tests/engine/core/ios/player_test_support.h"

#include "engine/services/network/network_state_listener.h"
#include "platform/foundation/url_opener.h"
#include "platform/ui/application.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace larch::playertest {
namespace {

using Entries = std::vector<std::string>;

// Adds nothing to the player fixture but a suite name. The tests drive the facade as a host would
// and look at three places: the facade's own config and dictionary, the engine's Options after the
// start, and the calls recorded by the fixture, which take() hands over and empties. Many tests
// call take() first just to drop what earlier steps left.
class FacadeTest : public PlayerFixture {};

TEST_F(FacadeTest, NewConfigHoldsTheDefaults) {
    LarchNativeIOS& larch = makeFacade();
    const LarchNativeConfig& config = larch.config();
    EXPECT_TRUE(config.showFPS());
    EXPECT_EQ(config.fpsLogTime(), 30);
    EXPECT_EQ(config.preloadPath(), "");
    EXPECT_FALSE(config.disableNativeRender());
    EXPECT_FALSE(config.enableGLBatch());
    EXPECT_FALSE(config.clearCache());
    EXPECT_EQ(config.loadingTimeout(), 0u);
    EXPECT_FALSE(config.transparentGameView());
    EXPECT_FALSE(config.useCutout());
    EXPECT_FALSE(larch.gameStarted());
    // The host's dictionary does not exist until a first option is stored in it.
    EXPECT_FALSE(larch.options());
}

TEST_F(FacadeTest, StartGameHandsTheConfigAsOptions) {
    LarchNativeIOS& larch = makeFacade();
    // The sense turns round on the way to the engine: disabling native rendering is handed over as
    // nativeRender "NO".
    larch.config().setDisableNativeRender(true);
    larch.config().setEnableGLBatch(false);
    // The config counts in seconds and the option in milliseconds, so 5 becomes "5000".
    larch.config().setLoadingTimeout(5);
    larch.config().setTransparentGameView(true);
    larch.config().setPreloadPath("/preload");
    // Stored under the key that startGame fills from its own argument, to show which of the two
    // the engine gets.
    larch.setOption("Entry", "http://overwritten.test/");
    larch.setOption("custom.key", "custom value");
    larch.startGame("http://game.test/index.html");

    const std::pair<const char*, const char*> expected[] = {
        {"Entry", "http://game.test/index.html"}, {"fps.logTime", "30"}, {"nativeRender", "NO"},
        {"nativeGLBatch", "NO"}, {"loadingTimeout", "5000"}, {"preloadPath", "/preload"},
        {"transparent", "1"}, {"custom.key", "custom value"}};
    for (const auto& [key, value] : expected) {
        // Stops before a missing option's null pointer is made into a std::string.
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
    // Drops the records of the first start, so that the empty list after the second call proves
    // that it did nothing.
    take();
    larch.startGame("http://game.test/second.html");
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(&context(), first);
    EXPECT_EQ(std::string(Options::getString("Entry")), "http://game.test/index.html");
}

// The config stands for its options: a host's own text under one of their keys is written over
// at the start, as "Entry" is.
TEST_F(FacadeTest, ConfigSettingsOverwriteTheHostsOptionsOfTheirKeysAtStart) {
    LarchNativeIOS& larch = makeFacade();
    larch.setOption("fps.logTime", "99");
    // The opposite of what the config holds: native rendering is not disabled there, so the start
    // must write "YES" over this text.
    larch.setOption("nativeRender", "NO");
    larch.setOption("transparent", "1");
    larch.setOption("nativeGLBatch", "YES");
    larch.setOption("loadingTimeout", "2500");
    larch.setOption("preloadPath", "/host");
    larch.config().setPreloadPath("/preload");
    // Storing an option leaves the config as it was: 30 stays 30 although the dictionary says
    // "99". Only setOptionText changes the config from a text.
    EXPECT_EQ(larch.config().fpsLogTime(), 30);
    EXPECT_FALSE(larch.config().enableGLBatch());
    startGame(1, "http://game.test/");

    const std::pair<const char*, const char*> expected[] = {
        {"fps.logTime", "30"}, {"nativeRender", "YES"}, {"transparent", "0"},
        {"nativeGLBatch", "NO"}, {"loadingTimeout", "0"}, {"preloadPath", "/preload"}};
    for (const auto& [key, value] : expected) {
        ASSERT_NE(Options::getString(key), nullptr) << key;
        EXPECT_EQ(std::string(Options::getString(key)), value) << key;
    }
    EXPECT_TRUE(context().nativeRender);
    EXPECT_EQ(view->backgroundColor()[3], 1.0f) << "the game view stays opaque";
    // Checks the value as a script sees it, a real boolean false, beyond the "NO" text in Options.
    const ScriptValue batching = engine().evaluate("larch_native.nativeGLBatch === false", "check.js");
    EXPECT_TRUE(jsc::toBoolean(engine().context(), batching.raw()));
    // The host's dictionary keeps its own texts.
    EXPECT_EQ(larch.options()->at("fps.logTime"), "99");
}

// A host holding settings as option texts (the command-line player) hands them to the config,
// which starts the game with the text as given.
TEST_F(FacadeTest, OptionTextsGivenToTheConfigReachTheEngineAsTheyAre) {
    LarchNativeIOS& larch = makeFacade();
    const LarchNativeConfig& config = larch.config();
    // Returns true for a key the config stands for. The lower-case "yes" counts as on, and the
    // start later hands on "yes" itself rather than a rewritten "YES".
    EXPECT_TRUE(larch.config().setOptionText("nativeGLBatch", "yes"));
    EXPECT_TRUE(config.enableGLBatch());
    EXPECT_TRUE(larch.config().setOptionText("loadingTimeout", "2500"));
    // 2500 ms read back as whole seconds give 2. The given text is kept beside it, so the engine
    // still gets "2500" and not "2000".
    EXPECT_EQ(config.loadingTimeout(), 2u);
    EXPECT_TRUE(larch.config().setOptionText("fps.logTime", "12"));
    EXPECT_EQ(config.fpsLogTime(), 12);
    // Keys without a setting in the config are refused with false, and Entry is one of them
    // because it belongs to startGame. A refused text is not kept anywhere for the start, as the
    // null custom.key below shows.
    EXPECT_FALSE(larch.config().setOptionText("custom.key", "x"));
    EXPECT_FALSE(larch.config().setOptionText("Entry", "http://other.test/"));
    startGame(1, "http://game.test/");

    const std::pair<const char*, const char*> expected[] = {
        {"nativeGLBatch", "yes"}, {"loadingTimeout", "2500"}, {"fps.logTime", "12"}, {"Entry", "http://game.test/"}};
    for (const auto& [key, value] : expected) {
        ASSERT_NE(Options::getString(key), nullptr) << key;
        EXPECT_EQ(std::string(Options::getString(key)), value) << key;
    }
    EXPECT_EQ(Options::getString("custom.key"), nullptr);
    const ScriptValue batching = engine().evaluate("larch_native.nativeGLBatch === true", "check.js");
    EXPECT_TRUE(jsc::toBoolean(engine().context(), batching.raw()));
}

TEST_F(FacadeTest, ViewOptionsGoToThePlayerAndAreNotStored) {
    LarchNativeIOS& larch = makeFacade();
    auto consoleView = std::make_shared<int>(1);
    auto childView = std::make_shared<int>(2);
    // Drops what making the facade recorded, so the list below holds only what the three options
    // cause.
    take();
    larch.setOption("jsConsole.view", consoleView);
    larch.setOption("view.childView", childView);
    // A text under a view key is ignored: it is not stored as an ordinary option, and it does not
    // replace the view set before, as the notification's object shows further down.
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
    // The notification is expected only after the loop has run, so the loop is drained before the
    // received lines are compared.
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
    // Registered while there is no game yet; the facade has to keep it and make it known to the
    // engine that starts later.
    larch.setExternalInterface("__hs", [&values](const std::string& value) { values.push_back(value); });

    std::vector<std::string> toScript;
    ExternalInterface::setNotificationObserver([&toScript](std::string_view op, std::string_view name, std::string_view) {
        if (op == "calljs") toScript.emplace_back(name);
    });
    // A call to the script before the start is dropped, not queued: the list is still empty here,
    // and it later holds only the one call made after the start.
    larch.callExternalInterface("__login", "{}");  // before start: ignored
    EXPECT_TRUE(toScript.empty());

    startGame(1);
    // The message is a JSON text whose functionName picks the host's callback and whose value is
    // passed to it, so __hs receives "hi".
    engine().evaluate("larch_native.sendInfoToPlugin(JSON.stringify({functionName: '__hs', value: 'hi'}))", "game.js");
    // The host's callback is answered through the loop, so values is read only after it has been
    // drained.
    loop.runUntilIdle();
    EXPECT_EQ(values, (Entries{"hi"}));

    // The mini-game adapter took the hook over; the engine's delivery is what is tested here.
    engine().evaluate("larch_native.invokeCallback = function(m) { record('invoke:' + m); };", "test.js");
    take();
    larch.callExternalInterface("__login", "{\"code\":0}");
    EXPECT_EQ(toScript, (Entries{"__login"}));
    // The observer heard of the call at once, but the script gets it only in a frame, so one must
    // run before the records are read.
    ASSERT_EQ(runFrames(1), 1);  // delivered at the next frame's completion pump
    Entries entries = take();
    // The value stays a string inside the message: the host's {"code":0} arrives with its quotes
    // escaped and is not merged as an object.
    EXPECT_NE(std::find(entries.begin(), entries.end(),
                        "js:invoke:{\"functionName\":\"__login\",\"value\":\"{\\\"code\\\":0}\"}"),
              entries.end())
        << ::testing::PrintToString(entries);
}

TEST_F(FacadeTest, ClearCacheRemovesTheGamesFolderBeforeStart) {
    // A file left in the games folder by an earlier game; its folder is made first because an
    // ofstream does not create directories.
    const std::string stale = folders->library() + "/games/old/stale.txt";
    std::filesystem::create_directories(std::filesystem::path(stale).parent_path());
    { std::ofstream(stale) << "x"; }
    LarchNativeIOS& larch = makeFacade();
    // Has to be set before startGame, since the folder is emptied as part of the start.
    larch.config().setClearCache(true);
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
    // The switch reaches the root view's board as a single call, with false written as 0.
    EXPECT_EQ(take(), (Entries{"fpsBoard.enable:0"}));
    // No application object exists in this fixture, so the call skips the window steps and only
    // hands the controller to the facade and the player.
    auto controller = std::make_shared<platform::ui::ViewController>();
    EXPECT_TRUE(larch.initWithViewController(controller));
    EXPECT_EQ(larch.getRootViewController(), controller);
    EXPECT_EQ(player().getViewController(), controller);
}

// The window steps need the application object; the host made one before the facade.
class FacadeWindowTest : public PlayerFixture {
public:
    using Window = platform::ui::Window;
    // A window shown without key stays visible but does not become the key window, which lets a
    // test build the arrangements that the facade has to choose between.
    std::shared_ptr<Window> addWindow(bool key) {
        auto window = platform::ui::makeView<Window>(app.windows().screen().bounds);
        if (key) app.makeKeyAndVisible(window);
        else app.show(window);
        return window;
    }
    // Declared before the application because members are initialised in this order and the
    // application's constructor takes it.
    platform::UrlOpener opener{[](std::string_view) { return false; }};
    platform::ui::Application app{loop, notifications, opener};
    std::shared_ptr<platform::ui::ViewController> controller = std::make_shared<platform::ui::ViewController>();
};

TEST_F(FacadeWindowTest, FindsOrMakesTheWindowForTheController) {
    struct Case {
        const char* name;
        // Sets up the windows; answers the window the controller should end in (null: a new one).
        std::function<std::shared_ptr<Window>(FacadeWindowTest&)> arrange;
        bool becomesRoot;
    };
    // The cases follow the order of the search: the window that already holds the controller's
    // view, then the first window, then a new one. The key window comes before these only if it
    // has a root controller, which the next test covers.
    const Case cases[] = {
        {"no window: a clear full-screen one of the facade's", [](FacadeWindowTest&) { return std::shared_ptr<Window>(); },
         true},
        {"the window holding the controller's view",
         [](FacadeWindowTest& t) {
             // A key window without a root controller, put here to be passed over: the window
             // holding the controller's view must win although it is not key.
             t.addWindow(true);
             auto holder = t.addWindow(false);
             holder->addSubview(t.controller->view());
             return holder;
         },
         true},
        {"else the application's first window, made key",
         [](FacadeWindowTest& t) {
             // Two windows, neither of them key and neither holding the view, so the order in
             // which they were shown decides.
             auto first = t.addWindow(false);
             t.addWindow(false);
             return first;
         },
         true},
        {"a first window with a root controller keeps it",
         [](FacadeWindowTest& t) {
             auto first = t.addWindow(false);
             // The window is still chosen and made key, but its root controller is not replaced,
             // hence the false below.
             t.app.setRootViewController(*first, std::make_shared<platform::ui::ViewController>());
             return first;
         },
         false},
    };
    for (const Case& c : cases) {
        // Every case starts without windows, with a new controller and a visible status bar, so
        // nothing from the case before can satisfy the checks.
        for (const auto& w : app.allWindows()) app.windows().remove(*w);
        controller = std::make_shared<platform::ui::ViewController>();
        app.setStatusBarHidden(false);
        // The windows must stand before initWithViewController looks for one.
        const std::shared_ptr<Window> expected = c.arrange(*this);
        LarchNativeIOS& larch = makeFacade();
        EXPECT_TRUE(larch.initWithViewController(controller)) << c.name;
        Window* window = app.keyWindow();
        // No case may end without a key window; the assertion also keeps the checks below from
        // using a null pointer.
        ASSERT_NE(window, nullptr) << c.name;
        if (expected) {
            EXPECT_EQ(window, expected.get()) << c.name;
            // The facade holds a window only if it made one itself. A host's window that it merely
            // found is not kept here.
            EXPECT_EQ(larch.window(), nullptr) << c.name;
        } else {
            EXPECT_EQ(window, larch.window().get()) << c.name;
            EXPECT_EQ(window->frame(), app.windows().screen().bounds) << c.name;
            EXPECT_TRUE(window->backgroundColor().isClear()) << c.name;
        }
        EXPECT_FALSE(window->hidden()) << c.name;
        // Compares two truths: the window's root is the controller exactly in the cases that say
        // so.
        EXPECT_EQ(app.rootViewController(*window) == controller, c.becomesRoot) << c.name;
        EXPECT_TRUE(app.statusBarHidden()) << c.name;
        // Holds in every case, also where the window keeps another root: the facade and the player
        // use the given controller either way.
        EXPECT_EQ(larch.getRootViewController(), controller) << c.name;
        EXPECT_EQ(player().getViewController(), controller) << c.name;
        // The facade is destroyed before the next round makes another, so there is one player at a
        // time.
        facade->destroy();
        facade.reset();
    }
}

TEST_F(FacadeWindowTest, AKeyWindowWithARootControllerIsLeftAlone) {
    auto key = addWindow(true);
    auto hostRoot = std::make_shared<platform::ui::ViewController>();
    app.setRootViewController(*key, hostRoot);
    // Tempts the search with a window that is in front, has no root controller and could take the
    // given one; the key window must still win.
    auto front = addWindow(false);  // in front of the key window, not key
    LarchNativeIOS& larch = makeFacade();
    EXPECT_TRUE(larch.initWithViewController(controller));
    EXPECT_EQ(app.keyWindow(), key.get());
    // The host's root controller stays in place, and the given controller is known only to the
    // facade and the player.
    EXPECT_EQ(app.rootViewController(*key), hostRoot);
    EXPECT_EQ(app.allWindows().size(), 2u) << "no window made";
    EXPECT_EQ(larch.window(), nullptr);
    EXPECT_TRUE(app.statusBarHidden());
    EXPECT_EQ(larch.getRootViewController(), controller);
    EXPECT_EQ(player().getViewController(), controller);
}

}  // namespace
}  // namespace larch::playertest
