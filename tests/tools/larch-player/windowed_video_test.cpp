// The windowed player on a virtual X server with a web game whose clip lies beside its page: the
// clip loads from the game's folder, Space resumes it, Escape closes it ("ended"), and so does a
// click on its Close button; a click beside the buttons reaches the game only once it is closed.
#include "tests/support/temp_folder.h"
#include "tests/tools/larch-player/window_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace larch::testing {
namespace {

TEST(WindowedVideoTest, TheBundledClipPlaysAndTheKeysResumeAndCloseIt) {
    if (findProgram("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
    const std::string xdotool = findProgram("xdotool");
    ASSERT_FALSE(xdotool.empty()) << "xdotool is missing beside Xvfb (scripts/install-deps.sh installs both)";
    TempFolder temp("xvfb-video");
    ASSERT_TRUE(temp.valid());
    VirtualDisplay screen;
    ASSERT_NO_FATAL_FAILURE(screen.start());

    const std::filesystem::path log = temp.path() / "player.log";
    std::optional<WindowTestChild> player = WindowTestChild::start(
        {LARCH_PLAYER_PROGRAM, "--window", "--frames", "3600", "--size", "320x240", "--scale", "1", LARCH_VIDEO_GAME},
        {screen.display, "LARCH_WINDOW=sdl", "SDL_VIDEODRIVER=x11", "LARCH_HOME=" + temp.file("home")}, log.string());
    ASSERT_TRUE(player);
    ASSERT_TRUE(waitForLine(log, "paused")) << readFileBytes(log) << readFileBytes(log.string() + ".err");

    const std::vector<std::string> env = {screen.display};
    ASSERT_EQ(runToEnd({xdotool, "search", "--sync", "--name", "^larch-player$", "windowfocus", "--sync"}, env), 0);
    ASSERT_EQ(runToEnd({xdotool, "key", "space"}, env), 0);
    ASSERT_TRUE(waitForLine(log, "ended 1")) << readFileBytes(log);
    ASSERT_TRUE(waitForLine(log, "paused again")) << readFileBytes(log);
    ASSERT_EQ(runToEnd({xdotool, "key", "Escape"}, env), 0);
    ASSERT_TRUE(waitForLine(log, "ended 2")) << readFileBytes(log);
    ASSERT_TRUE(waitForLine(log, "paused a third time")) << readFileBytes(log);

    // The window is 320 x 240 points at one pixel each: Close lies at the top left, the middle is
    // the clip's.
    const auto click = [&](int x, int y) {
        return runToEnd({xdotool, "search", "--sync", "--name", "^larch-player$", "mousemove", "--window", "%1",
                         std::to_string(x), std::to_string(y), "click", "1"},
                        env);
    };
    ASSERT_EQ(click(160, 120), 0);
    ASSERT_EQ(click(40, 30), 0);
    ASSERT_TRUE(waitForLine(log, "ended 3")) << readFileBytes(log);
    ASSERT_EQ(click(160, 120), 0);
    ASSERT_TRUE(waitForLine(log, "touched")) << readFileBytes(log);
    const std::string text = readFileBytes(log);
    EXPECT_EQ(text.find("touched"), text.rfind("touched")) << text;
    EXPECT_GT(text.find("touched"), text.find("ended 3")) << text;
    EXPECT_EQ(text.find("error"), std::string::npos) << text;
}

}  // namespace
}  // namespace larch::testing
