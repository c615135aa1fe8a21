// A mini-game's screen canvas read back as the game shows it: its pixels, its temporary picture
// file, a canvas it is drawn into, in game.js's first run, two frames later and from a timer,
// batching on and off.
#include "tests/engine/scripts/wa_core_fixture.h"

#include "tests/support/png_reader.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <vector>

namespace larch::playertest {
namespace {

// Draws once; report() records the pixel read and the temporary picture's path.
constexpr const char* kDrawOnceGame = R"JS(
var c = wx.createCanvas(), ctx = c.getContext('2d');
ctx.fillStyle = 'red'; ctx.fillRect(0, 0, 100, 100);
ctx.fillStyle = 'blue'; ctx.fillRect(100, 0, 60, 120);
function copied(sx, sy) {
  var o = wx.createCanvas(); o.width = 20; o.height = 20;
  o.getContext('2d').drawImage(c, sx, sy, 20, 20, 0, 0, 20, 20);
  return Array.prototype.join.call(o.getContext('2d').getImageData(10, 10, 1, 1).data, ',');
}
function report(tag) {
  var d = ctx.getImageData(50, 50, 1, 1).data;
  var p = c.toTempFilePathSync({x: 0, y: 0, width: 100, height: 100, destWidth: 100, destHeight: 100});
  record(tag + ' pixel=' + Array.prototype.join.call(d, ',') + ' copy=' + copied(40, 40) + '/' + copied(130, 90) +
         ' file=' + p);
}
if (READ_FIRST) report('first');
setTimeout(function () { report('timeout500'); }, 500);
requestAnimationFrame(function () { requestAnimationFrame(function () { report('raf2'); }); });
)JS";

class WaCoreScreenCanvasTest : public WaCoreTest {
protected:
    // The colour at the middle of a temporary picture the game wrote, as r,g,b,a.
    static std::string middleOf(const std::string& scriptPath) {
        if (scriptPath.rfind(kTmpPrefix, 0) != 0) return "no picture: " + scriptPath;
        testing::RgbaImage image;
        std::string error;
        if (!testing::readPngFile(FileSystem::tmpRoot() + scriptPath.substr(kTmpPrefix.size()), image, &error))
            return error;
        const uint8_t* p = image.pixels.data() + (static_cast<size_t>(image.height / 2) * image.width + image.width / 2) * 4;
        return std::to_string(image.width) + "x" + std::to_string(image.height) + " " + std::to_string(p[0]) + "," +
               std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
    }
};

// The screen's own storage holds nothing defined once a frame is presented, and before the first
// layout it has none: the reads answer the picture the screen shows, and a read in the first run
// leaves that picture drawn.
TEST_F(WaCoreScreenCanvasTest, TheScreenCanvasReadsBackWhatItShowsInEveryTask) {
    // Twice the density: the canvas's 160 x 120 are 320 x 240 on the screen.
    environment.screen = {160, 120, 2};
    for (const bool readFirst : {false, true}) {
        for (const bool batching : {false, true}) {
            const std::string what = std::string(readFirst ? "read first" : "read later") + ", batching " +
                                     std::to_string(batching);
            std::string game = kDrawOnceGame;
            game.replace(game.find("READ_FIRST"), 10, readFirst ? "true" : "false");
            startMiniGame({{"game.js", game}}, {}, batching);
            view->layer().sink().setKeepFrames(true);
            std::vector<std::string> reports;
            const auto isReport = [](const std::string& line) { return line.find(" pixel=") != std::string::npos; };
            std::vector<std::string> seen = records();
            recordsInto(seen, [&] { return std::count_if(seen.begin(), seen.end(), isReport) >= (readFirst ? 3 : 2); });
            std::copy_if(seen.begin(), seen.end(), std::back_inserter(reports), isReport);
            ASSERT_EQ(reports.size(), readFirst ? 3u : 2u) << what;
            for (const std::string& report : reports) {
                EXPECT_NE(report.find(" pixel=255,0,0,255 "), std::string::npos) << what << ": " << report;
                // Drawn into another canvas, its parts land where they were.
                EXPECT_NE(report.find(" copy=255,0,0,255/0,0,255,255 "), std::string::npos) << what << ": " << report;
                EXPECT_EQ(middleOf(report.substr(report.find(" file=") + 6)), "100x100 255,0,0,255")
                    << what << ": " << report;
            }
            EXPECT_EQ(loggedStartingWith("ERROR:Error "), "") << what;
            // And the screen shows the picture.
            const platform::GLFrame& frame = view->layer().sink().lastFrame();
            ASSERT_EQ(frame.width, 320) << what;
            const uint8_t* shown = frame.rgba.data() + (static_cast<size_t>(100) * 320 + 100) * 4;
            EXPECT_EQ((std::array<int, 4>{shown[0], shown[1], shown[2], shown[3]}), (std::array<int, 4>{255, 0, 0, 255}))
                << what;
            stopMiniGame();
            std::lock_guard guard(logLock);
            logLines.clear();
        }
    }
}

}  // namespace
}  // namespace larch::playertest
