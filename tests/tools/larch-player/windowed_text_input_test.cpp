// The windowed player on a virtual X server: a page shows a one-line box and then the keyboard
// bar, xdotool types into the window, and the page's log shows the box's and the bar's calls.
#include "tests/tools/larch-player/xvfb.h"

#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace larch::xvfb;

TEST(WindowedTextInputTest, TypedTextReachesTheBoxAndThenTheBar) {
    const std::string xvfb = findProgram("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    const std::string xdotool = findProgram("xdotool");
    ASSERT_FALSE(xdotool.empty()) << "xdotool is missing beside Xvfb (scripts/install-deps.sh installs both)";
    larch::testing::TempFolder temp("xvfb");
    ASSERT_TRUE(temp.valid());

    std::string displayName;
    std::optional<WindowTestChild> server = startXvfb(xvfb, displayName);
    ASSERT_TRUE(server) << "Xvfb named no display";
    const std::string display = "DISPLAY=" + displayName;

    const std::filesystem::path log = temp.path() / "player.log";
    std::optional<WindowTestChild> player = WindowTestChild::start(
        {LARCH_PLAYER_PROGRAM, "--window", "--frames", "3600", "--size", "320x240", "--scale", "1",
         LARCH_TEXT_INPUT_GAME},
        {display, "LARCH_WINDOW=sdl", "SDL_VIDEODRIVER=x11", "LARCH_HOME=" + temp.file("home")}, log.string());
    ASSERT_TRUE(player);
    ASSERT_TRUE(waitForLine(log, "box shown")) << larch::testing::readFileBytes(log)
                                               << larch::testing::readFileBytes(log.string() + ".err");

    const std::vector<std::string> env = {display};
    ASSERT_EQ(runToEnd({xdotool, "search", "--sync", "--name", "^larch-player$", "windowfocus", "--sync"}, env), 0);
    ASSERT_EQ(runToEnd({xdotool, "type", "--delay", "30", "hi"}, env), 0);
    EXPECT_TRUE(waitForLine(log, "notify 1 hi")) << larch::testing::readFileBytes(log);
    ASSERT_EQ(runToEnd({xdotool, "key", "Return"}, env), 0);
    ASSERT_TRUE(waitForLine(log, "notify 2 7")) << larch::testing::readFileBytes(log);
    ASSERT_TRUE(waitForLine(log, "bar shown")) << larch::testing::readFileBytes(log);

    ASSERT_EQ(runToEnd({xdotool, "type", "--delay", "30", "yo"}, env), 0);
    EXPECT_TRUE(waitForLine(log, "wxnotify 2 yo")) << larch::testing::readFileBytes(log);
    ASSERT_EQ(runToEnd({xdotool, "key", "BackSpace"}, env), 0);
    ASSERT_EQ(runToEnd({xdotool, "type", "--delay", "30", "u"}, env), 0);
    EXPECT_TRUE(waitForLine(log, "wxnotify 2 yu")) << larch::testing::readFileBytes(log);
    ASSERT_EQ(runToEnd({xdotool, "key", "Return"}, env), 0);
    EXPECT_TRUE(waitForLine(log, "wxnotify 3 yu")) << larch::testing::readFileBytes(log);
    EXPECT_TRUE(waitForLine(log, "wxnotify 4 yu")) << larch::testing::readFileBytes(log);

    // The page's notification lines alone: the host's callbacks print on the same output whenever
    // their frame comes, which on the real clock may fall between two typed letters.
    std::string text;
    std::istringstream lines(larch::testing::readFileBytes(log));
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("notify ") || line.starts_with("wxnotify ")) text += line + "\n";
    // Each typed letter is one change, in order, and the box saw none of the bar's text.
    EXPECT_NE(text.find("notify 1 h\nnotify 1 hi\n"), std::string::npos) << text;
    EXPECT_NE(text.find("notify 2 7\nwxnotify 1 "), std::string::npos) << "the bar came up once shown: " << text;
    EXPECT_EQ(text.find("wxnotify 1 "), text.find("notify 2 7\nwxnotify 1 ") + 11) << "the box's keyboard is no bar: " << text;
    EXPECT_NE(text.find("wxnotify 2 y\nwxnotify 2 yo\nwxnotify 2 y\nwxnotify 2 yu\nwxnotify 3 yu\nwxnotify 4 yu\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("notify 1 hiy"), std::string::npos) << text;
}

}  // namespace
