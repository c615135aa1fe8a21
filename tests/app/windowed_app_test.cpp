// larch-app in a window on a virtual X server, driven with xdotool: typed keys reach the game's
// text box, the window's focus reaches the application delegate as background and foreground, and
// a press held across a focus loss is cancelled, so it fires no touch end. Skipped only where Xvfb
// is missing (scripts/install-deps.sh installs it with xdotool).
#include "tests/support/env_scope.h"
#include "tests/support/file_bytes.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/source_root.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/larch-player/window_test_support.h"
#include "tools/fake-mall-server/fake_mall_server.h"

#include "platform/window/frame_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace larch::testing;

int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class WindowedAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (findProgram("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
        xdotool = findProgram("xdotool");
        ASSERT_FALSE(xdotool.empty()) << "xdotool is missing beside Xvfb (scripts/install-deps.sh installs both)";
        ASSERT_TRUE(temp.valid());
        ASSERT_NO_FATAL_FAILURE(screen.start());

        fake.serveFolder("/game/", sourceRoot() / "tests/app/fixtures/windowed");
        // No notice alert over the game: this test's touches are for the game.
        fake.setReply("/init", {{"code", "200"}, {"msg", "成功"}, {"data", nlohmann::json::object()}});
        fake.install(server.server());
        server.start();
        const std::string address = server.url("");
        std::optional<WindowTestChild> started = WindowTestChild::start(
            {LARCH_APP_PROGRAM, "--seconds", "600", "--verbose"},
            {screen.display, "LARCH_WINDOW=sdl", "SDL_VIDEODRIVER=x11", "LARCH_HOME=" + temp.file("home"),
             "LARCH_BUNDLE_DIR=" + (sourceRoot() / "samples/app").string(), "LARCH_APP_CONFIG_SERVER=" + address,
             "LARCH_GX_AGGREGATION_URL=" + address, "LARCH_GX_GAME_URL=" + address, "LARCH_GX_VOUCHER_URL=" + address,
             "LARCH_GX_AGGREGATION_KEY=" + keys.aggregation, "LARCH_GX_GAME_KEY=" + keys.game,
             "LARCH_HOLVET_SCRIPT=login=ok, pay=ok, role=1"},
            output.string());
        ASSERT_TRUE(started);
        app.emplace(std::move(*started));
    }

    // The program's log (the engine's and the game's console lines go to standard error).
    std::string log() const { return readFileBytes(output.string() + ".err"); }
    bool waitFor(const std::function<bool(const std::string&)>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (std::chrono::steady_clock::now() < deadline) {
            if (done(log())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return done(log());
    }
    bool waitForCount(const std::string& part, int count) {
        return waitFor([&](const std::string& text) { return occurrences(text, part) >= count; });
    }
    int xdo(std::vector<std::string> args) {
        args.insert(args.begin(), xdotool);
        return runToEnd(args, {screen.display});
    }
    // Gives the keyboard focus to the app's window.
    int focusApp() { return xdo({"search", "--sync", "--name", "^larch-app$", "windowfocus", "--sync"}); }
    // Presses or lets go of the mouse button at a point of the app's window (pixels).
    int mouse(const char* action, int x, int y) {
        return xdo({"search", "--sync", "--name", "^larch-app$", "mousemove", "--window", "%1", std::to_string(x),
                    std::to_string(y), action, "1"});
    }

    std::string xdotool;
    TempFolder temp{"windowed-app"};
    std::filesystem::path output = temp.path() / "app.log";
    VirtualDisplay screen;
    fakemall::SigningKeys keys{fakemall::makeKey(), fakemall::makeKey()};
    fakemall::FakeMallServer fake{keys};
    LoopbackHttpServer server;
    std::optional<WindowTestChild> app;
};

TEST_F(WindowedAppTest, KeysFocusAndACancelledTouchReachTheAppAsOnADevice) {
    ASSERT_TRUE(waitForCount("box shown", 1)) << log();
    // The loading splash lies over the game and takes the touches on it, as on a device, until it
    // has faded out after the handshake; on a loaded machine that comes well after the game's script.
    ASSERT_TRUE(waitForCount("gameLoadingView removed", 1)) << log();
    ASSERT_EQ(focusApp(), 0);
    ASSERT_EQ(xdo({"type", "--delay", "30", "hi"}), 0);
    ASSERT_TRUE(waitForCount("notify 1 hi", 1)) << log();

    // A window of this test's own takes the focus, then the app's window has it back.
    EnvScope display("DISPLAY", screen.display.substr(std::string("DISPLAY=").size()).c_str());
    EnvScope backend("LARCH_WINDOW", "sdl");
    EnvScope driver("SDL_VIDEODRIVER", "x11");
    std::string error;
    const std::unique_ptr<platform::FrameWindow> other =
        platform::createFrameWindow({.title = "larch-other", .viewWidth = 200, .viewHeight = 100}, &error);
    ASSERT_TRUE(other) << error;
    const auto focusOther = [&] { return xdo({"search", "--sync", "--name", "^larch-other$", "windowfocus", "--sync"}); };

    other->pollEvents();
    // The focus goes and comes back: the delegate hears it. (Opening the window may already have
    // taken the focus; asking for it again changes nothing then.)
    ASSERT_EQ(focusOther(), 0);
    ASSERT_TRUE(waitForCount("applicationDidEnterBackground", 1)) << log();
    ASSERT_EQ(focusApp(), 0);
    ASSERT_TRUE(waitForCount("applicationWillEnterForeground", 1)) << log();
    const int backgrounds = occurrences(log(), "applicationDidEnterBackground");
    const int foregrounds = occurrences(log(), "applicationWillEnterForeground");
    ASSERT_EQ(backgrounds, foregrounds) << log();

    // A press on the game, held while the focus goes away and comes back, then let go.
    ASSERT_EQ(mouse("mousedown", 60, 560), 0);
    ASSERT_TRUE(waitForCount("game touchstart", 1)) << log();
    ASSERT_EQ(focusOther(), 0);
    ASSERT_TRUE(waitForCount("applicationDidEnterBackground", backgrounds + 1)) << log();
    ASSERT_EQ(focusApp(), 0);
    ASSERT_TRUE(waitForCount("applicationWillEnterForeground", foregrounds + 1)) << log();
    ASSERT_EQ(mouse("mouseup", 60, 560), 0);
    // A whole tap after it: its end is the barrier behind which the first press's end would be.
    ASSERT_EQ(mouse("mousedown", 80, 560), 0);
    ASSERT_EQ(mouse("mouseup", 80, 560), 0);
    ASSERT_TRUE(waitForCount("game touchstart", 2)) << log();
    ASSERT_TRUE(waitForCount("game touchend", 1)) << log();
    const std::string text = log();
    EXPECT_EQ(occurrences(text, "game touchstart"), 2) << text;
    EXPECT_EQ(occurrences(text, "game touchcancel"), 1) << text;
    // The one end is the second tap's, after its start.
    EXPECT_EQ(occurrences(text, "game touchend"), 1) << text;
    EXPECT_GT(text.find("game touchend"), text.rfind("game touchstart")) << text;
    EXPECT_LT(text.find("applicationDidEnterBackground"), text.find("applicationWillEnterForeground"));
}

}  // namespace
