// A mini-game's screen canvas read back as the game shows it: its pixels, its temporary picture
// file, a canvas it is drawn into, in game.js's first run, two frames later and from a timer, and
// the stencil buffer its WebGL context asked for, batching on and off.
#include "tests/engine/scripts/wa_core_fixture.h"

#include "tests/support/png_reader.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <utility>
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
    // The game's next `count` recorded lines, without the lifecycle's.
    Lines gameLines(size_t count) {
        Lines seen;
        Lines game;
        recordsInto(seen, [&] {
            game.clear();
            std::copy_if(seen.begin(), seen.end(), std::back_inserter(game),
                         [](const std::string& line) { return line != "launch" && line != "onResume"; });
            return game.size() >= count;
        });
        return game;
    }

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

// Sized past what the screen shows one-to-one (the screen holds 320 x 240 of it), the screen
// canvas keeps its own pixels: reads, a canvas it is drawn into and its temporary picture give
// them, batching on and off.
constexpr const char* kSizedGame = R"JS(
var c = wx.createCanvas(); c.width = WIDTH; c.height = HEIGHT;
var o = c.getContext('2d'); o.fillStyle = '#00ff00'; o.fillRect(0, 0, WIDTH, HEIGHT);
function px(ctx, x, y) { return Array.prototype.join.call(ctx.getImageData(x, y, 1, 1).data, ','); }
function report(tag) {
  var d = wx.createCanvas(); d.width = 20; d.height = 20;
  var q = d.getContext('2d'); q.drawImage(c, WIDTH - 20, HEIGHT - 20, 20, 20, 0, 0, 20, 20);
  var p = c.toTempFilePathSync({x: 0, y: 0, width: WIDTH, height: HEIGHT, destWidth: 10, destHeight: 10});
  record(tag + ' ' + px(o, 1, 1) + ' ' + px(o, WIDTH - 2, HEIGHT - 2) + ' ' + px(q, 18, 18) + ' file=' + p);
}
report('drawn');
requestAnimationFrame(function () { report('next'); });
)JS";

TEST_F(WaCoreScreenCanvasTest, TheScreenCanvasReadsItsOwnPixelsPastWhatTheScreenShows) {
    environment.screen = {160, 120, 2};
    for (const char* size : {"320x40", "321x40", "640x40", "40x241"})
        for (const bool batching : {false, true}) {
            const std::string what = std::string(size) + ", batching " + std::to_string(batching);
            const std::string text = size;
            std::string game = kSizedGame;
            for (const auto& [key, value] : {std::pair<std::string, std::string>{"WIDTH", text.substr(0, text.find('x'))},
                                             {"HEIGHT", text.substr(text.find('x') + 1)}})
                for (size_t at = game.find(key); at != std::string::npos; at = game.find(key))
                    game.replace(at, key.size(), value);
            startMiniGame({{"game.js", game}}, {}, batching);
            const Lines lines = gameLines(2);
            ASSERT_EQ(lines.size(), 2u) << what;
            for (const std::string& line : lines) {
                EXPECT_EQ(line.substr(0, line.find(" file=")).substr(line.find(' ') + 1),
                          "0,255,0,255 0,255,0,255 0,255,0,255")
                    << what << ": " << line;
                EXPECT_EQ(middleOf(line.substr(line.find(" file=") + 6)), "10x10 0,255,0,255") << what << ": " << line;
            }
            stopMiniGame();
        }
}

// Green, then in a frame that draws nothing else given a size: its reads in that frame and the
// next are transparent, and the screen no longer shows green.
constexpr const char* kClearedGame = R"JS(
var c = wx.createCanvas(), o = c.getContext('2d'), frames = 0;
o.fillStyle = '#00ff00'; o.fillRect(0, 0, c.width, c.height);
function px() { return Array.prototype.join.call(o.getImageData(10, 10, 1, 1).data, ','); }
requestAnimationFrame(function frame() {
  ++frames;
  if (frames === 3) { SIZE; record('set ' + px()); }
  if (frames === 4) record('next ' + px());
  if (frames === 6) record('shown');
  requestAnimationFrame(frame);
});
)JS";

TEST_F(WaCoreScreenCanvasTest, ASizeSetClearsTheScreenCanvas) {
    environment.screen = {160, 120, 2};
    for (const char* size : {"c.width = c.width", "c.width = 300; c.height = 500"})
        for (const bool batching : {false, true}) {
            const std::string what = std::string(size) + ", batching " + std::to_string(batching);
            std::string game = kClearedGame;
            game.replace(game.find("SIZE"), 4, size);
            startMiniGame({{"game.js", game}}, {}, batching);
            view->layer().sink().setKeepFrames(true);
            EXPECT_EQ(gameLines(3), (Lines{"set 0,0,0,0", "next 0,0,0,0", "shown"})) << what;
            const platform::GLFrame& frame = view->layer().sink().lastFrame();
            ASSERT_EQ(frame.width, 320) << what;
            const uint8_t* shown = frame.rgba.data() + (static_cast<size_t>(20) * 320 + 20) * 4;
            EXPECT_EQ((std::array<int, 4>{shown[0], shown[1], shown[2], shown[3]}), (std::array<int, 4>{0, 0, 0, 0}))
                << what;
            stopMiniGame();
        }
}

// WebGL drawn once while game.js runs, and never again: the screen shows it from the first frame
// on, batching on and off.
constexpr const char* kWebGLAtLoadGame = R"JS(
var c = wx.createCanvas(), gl = c.getContext('webgl');
gl.clearColor(0, 1, 0, 1); gl.clear(gl.COLOR_BUFFER_BIT);
gl.enable(gl.SCISSOR_TEST); gl.scissor(0, c.height / 2, c.width / 2, c.height / 2);
gl.clearColor(1, 0, 0, 1); gl.clear(gl.COLOR_BUFFER_BIT);
requestAnimationFrame(function () { requestAnimationFrame(function () { record('later'); }); });
)JS";

TEST_F(WaCoreScreenCanvasTest, WebGLDrawnOnlyWhileGameJsRunsIsShown) {
    environment.screen = {160, 120, 2};
    for (const bool batching : {false, true}) {
        const std::string what = "batching " + std::to_string(batching);
        startMiniGame({{"game.js", kWebGLAtLoadGame}}, {}, batching);
        view->layer().sink().setKeepFrames(true);
        EXPECT_EQ(gameLines(1), Lines{"later"}) << what;
        const platform::GLFrame& frame = view->layer().sink().lastFrame();
        ASSERT_EQ(frame.width, 320) << what;
        const auto at = [&](int x, int y) {
            const uint8_t* p = frame.rgba.data() + (static_cast<size_t>(y) * 320 + x) * 4;
            return std::array<int, 4>{p[0], p[1], p[2], p[3]};
        };
        // Rows top down: red in the top-left quarter, green elsewhere.
        EXPECT_EQ(at(20, 20), (std::array<int, 4>{255, 0, 0, 255})) << what;
        EXPECT_EQ(at(300, 220), (std::array<int, 4>{0, 255, 0, 255})) << what;
        stopMiniGame();
    }
}

// The attributes a game asks of a canvas's WebGL context hold, on the screen canvas and on one made
// off it: a stencil buffer that masks, where asked.
constexpr const char* kStencilGame = R"JS(
function masked(canvas, attributes) {
  canvas.width = 8; canvas.height = 8;
  var gl = canvas.getContext('webgl', attributes);
  // 1 in the lower-left quarter's stencil, 0 elsewhere; red drawn where it is 1.
  gl.clearStencil(0); gl.clear(gl.STENCIL_BUFFER_BIT);
  gl.enable(gl.SCISSOR_TEST); gl.scissor(0, 0, 4, 4);
  gl.clearStencil(1); gl.clear(gl.STENCIL_BUFFER_BIT);
  gl.disable(gl.SCISSOR_TEST);
  gl.enable(gl.STENCIL_TEST); gl.stencilFunc(gl.EQUAL, 1, 0xFF);
  var program = gl.createProgram();
  [[gl.VERTEX_SHADER, 'attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }'],
   [gl.FRAGMENT_SHADER, 'precision mediump float; void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }']]
      .forEach(function (s) {
        var shader = gl.createShader(s[0]); gl.shaderSource(shader, s[1]); gl.compileShader(shader);
        gl.attachShader(program, shader);
      });
  gl.linkProgram(program); gl.useProgram(program);
  gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
  gl.enableVertexAttribArray(0); gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
  gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  var out = new Uint8Array(4), inside, outside;
  gl.readPixels(1, 1, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, out); inside = out[0];
  gl.readPixels(6, 6, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, out); outside = out[0];
  return gl.getParameter(gl.STENCIL_BITS) + ' ' + gl.getContextAttributes().stencil + ' ' + inside + ' ' + outside;
}
var screen = wx.createCanvas();
record('screen ' + masked(screen, { stencil: true }));
record('off screen ' + masked(wx.createCanvas(), { stencil: true }));
record('not asked ' + masked(wx.createCanvas()).split(' ').slice(0, 2).join(' '));
)JS";

TEST_F(WaCoreScreenCanvasTest, AWebGLContextHasTheStencilBufferItAskedFor) {
    for (const bool batching : {false, true}) {
        startMiniGame({{"game.js", kStencilGame}}, {}, batching);
        EXPECT_EQ(gameLines(3), (Lines{"screen 8 true 255 0", "off screen 8 true 255 0", "not asked 0 false"}))
            << "batching " << batching;
        stopMiniGame();
    }
}

}  // namespace
}  // namespace larch::playertest
