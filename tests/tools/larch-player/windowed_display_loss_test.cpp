// The windowed player whose X server ends under it: the window goes with its display, and the
// player stops its game as after a close and ends with an error status that names the display,
// where it stayed for good in the library's exit.
#include "tests/support/temp_folder.h"
#include "tests/tools/larch-player/window_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

namespace larch::testing {
namespace {

// Draws every frame and says so once thirty have been drawn.
constexpr const char* kGame = R"JS(
var canvas = wx.createCanvas();
var ctx = canvas.getContext('2d');
var frames = 0;
function frame() {
  ctx.fillStyle = frames % 2 ? '#ff0000' : '#0000ff';
  ctx.fillRect(0, 0, 64, 64);
  if (++frames === 30) console.log('thirty frames');
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
)JS";

TEST(WindowedDisplayLossTest, ThePlayerEndsWithAnErrorWhenItsDisplayGoes) {
    if (findProgram("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
    TempFolder temp("xvfb-display-loss");
    ASSERT_TRUE(temp.valid());
    const std::string game = temp.file("game.js");
    std::ofstream(game) << kGame;
    VirtualDisplay screen;
    ASSERT_NO_FATAL_FAILURE(screen.start());

    const std::filesystem::path log = temp.path() / "player.log";
    std::optional<WindowTestChild> player = WindowTestChild::start(
        {LARCH_PLAYER_PROGRAM, "--window", "--frames", "1000000", "--size", "320x240", "--scale", "1", game},
        {screen.display, "LARCH_WINDOW=sdl", "SDL_VIDEODRIVER=x11", "LARCH_HOME=" + temp.file("home")}, log.string());
    ASSERT_TRUE(player);
    ASSERT_TRUE(waitForLine(log, "thirty frames")) << readFileBytes(log) << readFileBytes(log.string() + ".err");

    screen.stop();
    const std::optional<int> status = player->waitFor(kPumpTimeout);
    const std::string out = readFileBytes(log);
    const std::string err = readFileBytes(log.string() + ".err");
    if (!status) player->kill();
    ASSERT_TRUE(status) << "the player is still running\n" << out << err;
    EXPECT_EQ(*status, 1) << out << err;
    EXPECT_NE(err.find("larch-player: the window's display went away"), std::string::npos) << err;
    // The game was stopped as after a close: the player said how many frames it ran.
    EXPECT_NE(out.find("frames: "), std::string::npos) << out;
}

}  // namespace
}  // namespace larch::testing
