// The player's lifecycle: init and launch order per runtime mode, the work directory, the version
// line, pause and resume, stop, reload and destroy, and the context scope around engine calls.
#include "tests/engine/core/ios/player_test_support.h"

#include "engine/core/device_info.h"
#include "engine/services/network/network.h"
#include "platform/foundation/app_notifications.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace larch::playertest {
namespace {

using Entries = std::vector<std::string>;

// The context's init, in order, as the recording systems see it (after the work directory).
const Entries kInitOrder = {"engine.make",       "textInput.make",    "tasks.make",     "timers.init",
                            "imageSystem.init",  "touch.init",        "domParser.init", "tasks.start",
                            "timers.start",      "imageSystem.start", "media.make",     "touch.start",
                            "textInput.create",  "imageCache.init",   "engine.init",    "splash.init",
                            "sensors.init"};

// The context's stop, in order; the native renderer is on by default.
const Entries kStopOrder = {"splash.stop",          "engine.destroy",  "timers.stop",         "domParser.stop",
                            "touch.stop",           "media.destroyed", "textInput.destroyed", "tasks.destroyed",
                            "nativeRenderer.stop",  "imageCache.stop", "fonts.stop",          "alerts.stop",
                            "imageSystem.stop"};

// Strings the parts together in the order given, so an expected log can be built from the fixed
// sequences and a case's own entries. An empty part adds nothing: in mode 0, where nothing comes
// before init, the result begins directly with kInitOrder.
Entries joined(std::initializer_list<Entries> parts) {
    Entries all;
    for (const Entries& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

class LifecycleTest : public PlayerFixture {};

// The engine's rows hold the places the context's sequences give its systems.
TEST(PlayerSystemTableTest, EngineRowsStandInTheContextsOrders) {
    // The table is built on its own here, without a player or a context, so what is compared is
    // the declared order and not what the systems record when they run.
    const PlayerSystemTable table = makeEnginePlayerSystems();
    // Twenty-one steps, against seventeen entries in kInitOrder: media.init, network.init,
    // webSocket.init and network.start have no counterpart in the recorded log. A step added here
    // shows up there only if its system records something.
    EXPECT_EQ(table.stepNames(PlayerSequence::Init),
              (Entries{"scriptEngine.init", "textInput.init", "tasks.init", "timers.init", "imageSystem.init",
                       "media.init", "touch.init", "domParser.init", "network.init", "webSocket.init", "tasks.start",
                       "timers.start", "imageSystem.start", "media.start", "touch.start", "textInput.start", "network.start",
                       "imageCache.init", "scriptEngine.start", "splash.init", "sensors.init"}));
    EXPECT_EQ(table.stepNames(PlayerSequence::Frame),
              (Entries{"touch.frame", "fpsBoard.frame", "scriptEngine.frame", "tasks.frame", "media.frame",
                       "timers.frame", "splash.frame", "video.frame"}));
    EXPECT_EQ(table.stepNames(PlayerSequence::Pause),
              (Entries{"network.pause", "media.pause", "splash.pause", "sensors.pause"}));
    EXPECT_EQ(table.stepNames(PlayerSequence::Resume),
              (Entries{"network.resume", "media.resume", "splash.resume", "sensors.resume"}));
    // Seventeen steps for the thirteen entries of kStopOrder; webSocket.stop, network.stop,
    // video.stop and storage.stop have no entry there. The image system goes last, after the image
    // cache.
    EXPECT_EQ(table.stepNames(PlayerSequence::Stop),
              (Entries{"splash.stop", "scriptEngine.stop", "timers.stop", "webSocket.stop", "network.stop",
                       "domParser.stop", "touch.stop", "media.stop", "video.stop", "textInput.stop", "tasks.stop",
                       "nativeRender.stop", "imageCache.stop", "fonts.stop", "alerts.stop", "storage.stop",
                       "imageSystem.stop"}));
    EXPECT_EQ(table.stepNames(PlayerSequence::Destroy), (Entries{"sensors.destroy"}));
    EXPECT_EQ(table.stepNames(PlayerSequence::Teardown), (Entries{"rootView.teardown", "fpsBoard.teardown"}));
}

// A system joins by one row at its places; a row of the same name is replaced where it stands.
TEST(PlayerSystemTableTest, ARowJoinsAtItsPlacesAndReplacesItsNamesake) {
    PlayerSystemTable table = makeEnginePlayerSystems();
    const size_t rows = table.rows().size();
    // The numbers decide the position within each sequence, not the moment of adding: 45 puts the
    // row between scriptEngine.frame and tasks.frame, and 60 puts it between the two teardown
    // steps, although the row joins last.
    table.add({"gauges", {.frame = 45, .stop = 110, .teardown = 60}, std::make_unique<PlayerSystem>()});
    EXPECT_EQ(table.rows().size(), rows + 1);
    EXPECT_EQ(table.stepNames(PlayerSequence::Frame),
              (Entries{"touch.frame", "fpsBoard.frame", "scriptEngine.frame", "gauges.frame", "tasks.frame",
                       "media.frame", "timers.frame", "splash.frame", "video.frame"}));
    EXPECT_EQ(table.stepNames(PlayerSequence::Teardown),
              (Entries{"rootView.teardown", "gauges.teardown", "fpsBoard.teardown"}));

    // The name is the key, so the row count stays at rows + 1 (the extra one being gauges) and
    // timers keeps index 3. Only its place in the sequence moves: with 155, timers.stop goes from
    // third in the stop order to last but one.
    table.add({"timers", {.stop = 155}, std::make_unique<PlayerSystem>()});
    EXPECT_EQ(table.rows().size(), rows + 1);
    EXPECT_EQ(table.rows()[3].name, "timers");
    const Entries stop = table.stepNames(PlayerSequence::Stop);
    EXPECT_EQ(std::count(stop.begin(), stop.end(), "timers.stop"), 1);
    EXPECT_EQ(stop[stop.size() - 2], "timers.stop");  // between storage and the image system

    // take() removes the row and hands its system over to the caller. Asking again for a name that
    // is gone gives a row with a null system, which is how a caller tells the two apart.
    PlayerSystemRow taken = table.take("gauges");
    EXPECT_EQ(taken.name, "gauges");
    EXPECT_TRUE(taken.system);
    EXPECT_EQ(table.find("gauges"), nullptr);
    EXPECT_FALSE(table.take("gauges").system);
    EXPECT_EQ(table.stepNames(PlayerSequence::Teardown), (Entries{"rootView.teardown", "fpsBoard.teardown"}));
}

TEST_F(LifecycleTest, StartInitialisesAndLaunchesEachRuntimeMode) {
    // beforeInit and launch are what a mode records on either side of the shared kInitOrder.
    // hostCalls is what the host hears during the start, and entry is the page left in the "Entry"
    // option.
    struct ModeCase {
        int mode;
        Entries beforeInit;
        Entries launch;
        Entries hostCalls;
        std::string entry;
    };
    const std::string url = "http://game.test/index.html";
    // Mode 0 loads no game config and tells the host nothing. Mode 1 evaluates its script and
    // calls launch and onResume directly, without requesting an entry page. Mode 2 does load the
    // config, but then requests the local page whatever URL it was started with.
    const ModeCase cases[] = {
        {0, {}, {"entryPage.request:" + url + ":5000", "eval:larch://native/ZXMLParser.js",
                 "eval:larch://native/WebGame.js", "entryParser.start"}, {}, url},
        {1, {"gameConfig.load"}, {"eval:larch://native/WAGame.js", "plugin.load", "js:launch", "js:onResume"},
         {"@onState {\"state\":\"starting\"}"}, url},
        {2, {"gameConfig.load"}, {"entryPage.request:http://local/index.html:5000", "eval:larch://native/ZXMLParser.js",
                                  "eval:larch://native/WebGame.js", "eval:larch://native/WAGame.js", "plugin.load",
                                  "entryParser.start"},
         {"@onState {\"state\":\"starting\"}"}, "http://local/index.html"},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        makeFacade();
        // The timeout reappears in the launch entries in thousandths: 5 here becomes the ":5000"
        // at the end of entryPage.request in modes 0 and 2.
        facade->config().setLoadingTimeout(5);
        // Making the facade already creates the GL context and reports the notch. Taking these
        // entries here leaves the next comparison with nothing but what startGame() causes.
        EXPECT_EQ(take(), (Entries{"gl.make", "rootView.notch:0"}));
        startGame(c.mode, url);
        EXPECT_EQ(take(), joined({c.beforeInit, kInitOrder, c.launch, {"fpsBoard.enable:1"}}));
        EXPECT_EQ(hostCalls, c.hostCalls);
        EXPECT_EQ(context().mode, c.mode);
        EXPECT_TRUE(context().running);
        EXPECT_EQ(std::string(Options::getString("Entry")), c.entry);
        EXPECT_EQ(std::string(Options::getString("app.name")), "Larch Test");
        // An option that was not set reads as a null pointer, so it is compared directly; building
        // a std::string from it, as the checks above do, would be undefined behaviour.
        EXPECT_EQ(Options::getString("app.verCode"), nullptr);
        EXPECT_EQ(StageMetrics::getBackingWidth(), 64);
        EXPECT_EQ(StageMetrics::context(), &context());
        EXPECT_TRUE(context().network && context().webSocketSystem && context().mediaSystem);
        facade->destroy();
        facade.reset();
        // The host calls and the recorded log belong to the fixture and outlive the facade. Left
        // as they are, the next mode's comparison would begin with this mode's entries.
        hostCalls.clear();
        Options::clear();
        take();
    }
}

TEST_F(LifecycleTest, WorkDirectoryFollowsTheModeAndTheCachePath) {
    const std::string library = root + "/Library/";
    const std::string cache = root + "/cache-here";
    struct DirCase {
        int mode;
        // Empty means that the option is not set at all, which is a different case from setting it
        // to an empty path.
        std::optional<std::string> cachePath;
        std::string expected;
    };
    // Mode 0 works in a games folder below the base, the other modes in the base itself. The base
    // always ends in one slash: "/cache-here" becomes "/cache-here/games/" in mode 0, and a path
    // that already ends in "/" does not get a second one.
    const DirCase cases[] = {
        {0, std::nullopt, library + "games/"},
        {1, std::nullopt, library},
        {2, std::nullopt, library},
        {0, cache, cache + "/games/"},
        {1, cache + "/", cache + "/"},
    };
    for (const DirCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.cachePath.value_or("(none)"));
        makeFacade();
        // Both options have to be set before startGame(), because the root and the archive key are
        // checked straight after the start.
        if (c.cachePath) facade->setOption("cachePath", *c.cachePath);
        facade->setOption("encKey", "secret");
        startGame(c.mode);
        EXPECT_EQ(FileSystem::getRoot(), c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(c.expected));
        EXPECT_EQ(FileSystem::getArchiveKey(), "secret");
        // Logged as handed over: the games folder before its "/" is added.
        const std::string handed = c.mode == 0 ? c.expected.substr(0, c.expected.size() - 1) : c.expected;
        EXPECT_TRUE(logged("WARNING:work directory: " + handed));
        // The script roots are made for mini-games only.
        EXPECT_EQ(std::filesystem::is_directory(c.expected + "user"), c.mode != 0);
        facade->destroy();
        facade.reset();
        Options::clear();
    }
}

TEST_F(LifecycleTest, DebugFolderSwitchesToTheDocumentsGames) {
    // The folder's mere presence is the switch, so it has to exist before the game starts. No
    // option or config call is involved.
    std::filesystem::create_directories(folders->documents() + "/larch_internal");
    startGame(1);
    EXPECT_TRUE(context().debug);
    EXPECT_EQ(Logger::level(), LOG_DEBUG);
    // Without the folder, mode 1 would work in the library directory itself; debug mode moves it
    // to a games folder under the documents.
    EXPECT_EQ(FileSystem::getRoot(), folders->documents() + "/games/");
    EXPECT_TRUE(logged("WARNING:debug mode : true"));
}

TEST_F(LifecycleTest, VersionLineIsWrittenAtEveryThreshold) {
    makeFacade();
    // The threshold is raised between making the player and starting it, so it is already in force
    // when the start writes the line. An entry below error level would be dropped here.
    player().setLogLevel(LOG_ERROR);
    startGame(1);
    // The line joins the two values that getRuntimeVersion() gives separately: the version for 0
    // and the revision in brackets for 1. Changing either means changing this text as well.
    EXPECT_TRUE(logged("ALWAYS:LarchRuntimeVersion:1.1.1(108e5cfb) " + getArchName()));
    EXPECT_EQ(getArchName(), "x86_64");
    EXPECT_EQ(LarchNativePlayer_ios::getRuntimeVersion(1), "108e5cfb");
    EXPECT_EQ(LarchNativePlayer_ios::getRuntimeVersion(0), "1.1.1");
    EXPECT_EQ(facade->getRuntimeVersion(), "1.1.1");
}

TEST_F(LifecycleTest, StopDeletesTheSystemsInOrderAndKeepsOrClearsTheOptions) {
    startGame(1);
    take();
    player().stop(false);
    EXPECT_EQ(take(), kStopOrder);
    EXPECT_EQ(context().state, NativeContext::kStateStopped);
    EXPECT_FALSE(context().running);
    EXPECT_FALSE(context().network);
    EXPECT_FALSE(context().webSocketSystem);
    EXPECT_FALSE(context().tasks);
    EXPECT_FALSE(context().scriptEngine);
    EXPECT_TRUE(context().glContext);  // the context stays, empty
    EXPECT_EQ(view->getCtx(), nullptr);
    // stop(false) leaves the options in place, so the entry page is still known after the systems
    // are gone.
    EXPECT_NE(Options::getString("Entry"), nullptr);
    // A stopped context does no frame work.
    ASSERT_EQ(runFrames(2), 2);
    // runFrames() still counted both frames, so an empty log means that the context did nothing
    // with them, not that no frame came.
    EXPECT_TRUE(take().empty());

    // The context is already stopped at this point, yet a second stop with true still clears the
    // options.
    context().stop(true);
    EXPECT_EQ(Options::getString("Entry"), nullptr);
}

TEST_F(LifecycleTest, StopWithoutNativeRenderSkipsItsShutdown) {
    makeFacade();
    facade->config().setDisableNativeRender(true);
    startGame(1);
    take();
    player().stop(false);
    Entries entries = take();
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "nativeRenderer.shutdown"), 0);
    // kStopOrder has thirteen entries, one of them for the native renderer, so twelve remain when
    // it is disabled.
    EXPECT_EQ(entries.size(), kStopOrder.size() - 1);
}

TEST_F(LifecycleTest, ReloadStopsPresentsBuildsANewContextAndStartsAgain) {
    startGame(1);
    ASSERT_EQ(runFrames(1), 1);
    // The id is copied because the GL context it belongs to is destroyed during the reload and
    // could not be asked afterwards.
    const int oldGLContextId = gl().id;
    context().requestReload("http://game.test/next.html");
    take();
    hostCalls.clear();

    player().reload();
    // Compared with destroy(), there is no rootView.teardown and no fpsBoard.teardown: those
    // systems stay with the player while the context is replaced. The old GL context is gone
    // before the new one is made, and the config is loaded again before init.
    EXPECT_EQ(take(), joined({kStopOrder, {"swap", "sensors.destroy", "gl.destroyed", "gl.make", "gameConfig.load"},
                              kInitOrder, {"eval:larch://native/WAGame.js", "plugin.load", "js:launch", "js:onResume"}}));
    EXPECT_GT(gl().id, oldGLContextId);
    // The player and the view are the same objects as before, so both links have to lead to the
    // new context.
    EXPECT_EQ(context().player, &player());
    EXPECT_EQ(view->getCtx(), &context());
    EXPECT_EQ(std::string(Options::getString("Entry")), "http://game.test/next.html");
    EXPECT_TRUE(player().getDirectorCaller().isRunning());
    // The new primary GL context has the drawable before the game's first script runs, and frames
    // present again.
    EXPECT_FALSE(view->needsLayout());
    EXPECT_EQ(gl().drawable(), &view->layer());
    const int presents = view->layer().sink().presentCount();
    ASSERT_EQ(runFrames(1), 1);
    EXPECT_EQ(view->layer().sink().presentCount(), presents + 1);
    EXPECT_EQ(hostCalls, (Entries{"@onState {\"state\":\"starting\"}"}));
}

TEST_F(LifecycleTest, ReloadInModeTwoAlwaysEntersTheLocalPage) {
    startGame(2);
    // In mode 1 the requested URL becomes the entry page; mode 2 keeps to its local page both for
    // a URL and for an empty request.
    context().requestReload("http://game.test/other.html");
    player().reload();
    EXPECT_EQ(std::string(Options::getString("Entry")), "http://local/index.html");
    context().requestReload("");
    player().reload();
    EXPECT_EQ(std::string(Options::getString("Entry")), "http://local/index.html");
}

TEST_F(LifecycleTest, PauseAndResumeReachTheGameTheMediaTheSplashAndTheSensors) {
    makeFacade();
    facade->pause();  // before start: ignored
    facade->resume();
    take();
    startGame(1);
    take();
    facade->pause();
    // network.pause comes first in the pause sequence but leaves no entry. The script's onPause
    // runs between the media and the splash, and resume keeps the same order rather than reversing
    // it.
    EXPECT_EQ(take(), (Entries{"media.pause", "js:onPause", "splash.pause", "sensors.pause"}));
    EXPECT_FALSE(context().running);
    ASSERT_EQ(runFrames(2), 2);
    EXPECT_TRUE(take().empty());
    facade->resume();
    EXPECT_EQ(take(), (Entries{"media.resume", "js:onResume", "splash.resume", "sensors.resume"}));
    ASSERT_EQ(runFrames(1), 1);
    EXPECT_FALSE(take().empty());
}

TEST_F(LifecycleTest, BackgroundCancelsTouchesOnceEvenAfterReload) {
    startGame(1);
    // The reload replaces the context that the first start set up. If the old subscription
    // survived beside the new one, the notification would be recorded twice.
    player().reload();
    take();
    notifications.post(platform::kDidEnterBackgroundNotification);
    // The loop is run before the log is read, so work that the notification queued is counted too,
    // including a second cancel if there were one.
    loop.runUntilIdle();
    EXPECT_EQ(take(), (Entries{"touch.background"}));
}

TEST_F(LifecycleTest, DestroyStopsPresentsOnceAndLetsThePlayerGo) {
    startGame(1);
    // Checked beforehand so that the false after destroy() proves a removal and not a callback
    // that was never registered.
    ASSERT_TRUE(ExternalInterface::isRegistered("@onState"));
    take();
    facade->destroy();
    // The teardown steps are not one block: the root view goes before the sensors and the GL
    // context, the fps board after them. The single "swap" follows the complete stop.
    EXPECT_EQ(take(), joined({kStopOrder, {"swap", "rootView.teardown", "sensors.destroy", "gl.destroyed",
                                           "fpsBoard.teardown"}}));
    EXPECT_EQ(LarchNativePlayer_ios::instance(), nullptr);
    EXPECT_FALSE(ExternalInterface::isRegistered("@onState"));
    EXPECT_EQ(Options::getString("Entry"), nullptr);
    // The facade outlives its player; asked for the network state now, it answers with an empty
    // string.
    EXPECT_EQ(facade->getNetworkState(), "");
    facade.reset();

    // A new facade builds a new player.
    makeFacade();
    EXPECT_NE(LarchNativePlayer_ios::instance(), nullptr);
}

TEST_F(LifecycleTest, HostsGLContextIsCurrentAgainAfterEveryEngineCall) {
    std::string error;
    auto display = platform::GLDisplay::open(&error);
    ASSERT_TRUE(display) << error;
    auto hostContext = platform::GLContextHandle::create(display, {}, &error);
    ASSERT_TRUE(hostContext) << error;
    // This stands for a host that draws with GL itself. Each check below fails if an engine call
    // leaves the player's context current, or none at all.
    ASSERT_TRUE(hostContext->makeCurrent());

    makeFacade();
    EXPECT_TRUE(hostContext->isCurrent());
    startGame(1);
    EXPECT_TRUE(hostContext->isCurrent());
    ASSERT_EQ(runFrames(2), 2);
    EXPECT_TRUE(hostContext->isCurrent());
    player().reload();  // nested stop and start inside the reload
    EXPECT_TRUE(hostContext->isCurrent());
    facade->pause();
    facade->resume();
    EXPECT_TRUE(hostContext->isCurrent());
    facade->destroy();
    facade.reset();
    EXPECT_TRUE(hostContext->isCurrent());
    // Leaves no context current on this thread, so the tests that follow do not start with this
    // one's.
    platform::GLContextHandle::clearCurrent();
}

}  // namespace
}  // namespace larch::playertest
