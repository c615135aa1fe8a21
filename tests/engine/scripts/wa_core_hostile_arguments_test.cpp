// A mini-game that calls every method it can reach with extreme values: wx and the globals the
// adapter gives a game, the canvases, contexts, WebGL records, images, audio, files, requests,
// downloads and sockets that wx makes, and whatever their methods answer. It must throw or fail
// where it does, never crash, and hold bounded memory.
#include "tests/engine/scripts/hostile_arguments_sweep.h"
#include "tests/engine/scripts/wa_core_fixture.h"

#include <cstdio>
#include <string>

namespace larch::playertest {
namespace {

constexpr const char* kSweepGame = R"JS(
var seeds = GameGlobal.seeds = [];
function seed(name, make) {
  try { var object = make(); if (object) seeds.push([name, object]); } catch (e) { console.log('no ' + name + ': ' + e); }
}
var canvas = wx.createCanvas();
seed('canvas', function () { return canvas; });
var gl = canvas.getContext('webgl');
seed('gl', function () { return gl; });
seed('texture', function () { return gl.createTexture(); });
seed('buffer', function () { return gl.createBuffer(); });
seed('program', function () { return gl.createProgram(); });
seed('shader', function () { return gl.createShader(gl.FRAGMENT_SHADER); });
seed('framebuffer', function () { return gl.createFramebuffer(); });
seed('renderbuffer', function () { return gl.createRenderbuffer(); });
(gl.getSupportedExtensions() || []).forEach(function (name) {
  if (name !== 'WEBGL_lose_context') seed(name, function () { return gl.getExtension(name); });
});
var ctx = wx.createCanvas().getContext('2d');
seed('ctx', function () { return ctx; });
seed('gradient', function () { return ctx.createLinearGradient(0, 0, 10, 0); });
seed('imageData', function () { return ctx.createImageData(2, 2); });
seed('image', function () { return wx.createImage(); });
seed('audio', function () { return wx.createInnerAudioContext(); });
seed('fs', function () { return wx.getFileSystemManager(); });
seed('request', function () { return wx.request({ url: 'http://127.0.0.1:9/' }); });
seed('download', function () { return wx.downloadFile({ url: 'http://127.0.0.1:9/' }); });
seed('socket', function () { return wx.connectSocket({ url: 'ws://127.0.0.1:9/' }); });
seed('wx', function () { return wx; });
)JS";

// What would stop the sweep rather than test a method: leaving the game, and losing the WebGL
// context that the rest is swept on. The engine's context factories make a GL context or a vector
// canvas per call, each a second under the sanitizer: the seeds reach them through getContext.
constexpr const char* kSkip =
    "['wx.exitMiniProgram', 'wx.restartMiniProgram', 'WEBGL_lose_context.loseContext',"
    " 'WebGLRenderingContext.create', 'CanvasRenderingContext2D.create']";

using WaHostileArgumentsTest = WaCoreTest;

TEST_F(WaHostileArgumentsTest, EveryMethodTakesExtremeValuesWithoutHarm) {
    startMiniGame({{"game.js", kSweepGame}});
    runFrames(2);
    js(kHostileSweepScript);
    js("var builtins = '" + builtinGlobalNames() + "'.split(',');");
    js("seeds = seeds.concat(hostileGlobalSeeds(this, builtins.concat(['seeds', 'builtins'])));");

    resetResidentPeak();
    const size_t before = residentBytes("VmRSS");
    js(std::string("var sweeper = new HostileSweep(seeds, ") + kSkip + ", hostileBuiltinPrototypes(this, builtins));");
    runHostileSweep("sweeper", [this](const std::string& source) { return js(source); },
                    [this] {
                        runFrames(1);
                        loop.runUntilIdle();
                    },
                    50);
    for (int i = 0; i < 30; ++i) {
        runFrames(1);
        loop.runUntilIdle();
    }
    js("var called = sweeper.called;");
    const size_t peak = residentBytes("VmHWM");

    EXPECT_EQ(js("1 + 1"), "2");
    for (const char* member : {"wx.request", "wx.setStorageSync", "WebGLRenderingContext.readPixels",
                               "CanvasRenderingContext2D.getImageData", "fs.writeFileSync"})
        EXPECT_EQ(js("called.indexOf('" + std::string(member) + "') >= 0"), "true") << member;
    EXPECT_LT(residentGrowth(before, peak), size_t{1} << 30) << "before " << before << " peak " << peak;
    std::printf("swept %s members; resident %zu MiB, peak %zu MiB\n", js("called.length").c_str(), before >> 20,
                peak >> 20);
}

// The file manager's reads kept: what the engine hands the game counts against the budget the
// game's own arrays do, so that past it a read fails with "out of memory" and the process holds
// little more than the budget. A read dropped is collected before anything is refused, so that
// the calls after it, large or small, go on. The budget is made small for the test.
TEST_F(WaHostileArgumentsTest, FileReadsKeptStopAtTheBudgetAndDroppedOnesMakeRoom) {
    startMiniGame({{"game.js", "GameGlobal.fsm = wx.getFileSystemManager();"}});
    runFrames(2);
    js("fsm.writeFileSync('user://user/part.bin', new ArrayBuffer(16 << 20));"
       "fsm.writeFileSync('user://user/whole.bin', new ArrayBuffer(80 << 20));");
    constexpr size_t kCap = size_t{96} << 20;
    engine().arrayBuffers().setCap(kCap);
    resetResidentPeak();
    const size_t before = residentBytes("VmRSS");
    EXPECT_EQ(js("var reads = [], refused = 'nothing';"
                 "try { for (var i = 0; i < 12; ++i) reads.push(fsm.readFileSync('user://user/part.bin')); }"
                 "catch (e) { refused = e.message; }"
                 "refused + ' ' + (reads.length > 2 && reads.length < 6)"),
              "fail out of memory user://user/part.bin true");
    const size_t peak = residentBytes("VmHWM");
    EXPECT_LT(residentGrowth(before, peak), kCap + (size_t{96} << 20)) << "before " << before << " peak " << peak;
    js("reads = [];");
    // Nearly the whole budget read and dropped: each call after it works.
    EXPECT_EQ(js("var whole = fsm.readFileSync('user://user/whole.bin'); whole.byteLength"), "83886080");
    js("whole = null;");
    const struct {
        const char* call;
        const char* answer;
    } calls[] = {
        {"fsm.mkdirSync('user://user/made'); 'made'", "made"},
        {"fsm.writeFileSync('user://user/made/a.txt', 'a'); fsm.readFileSync('user://user/made/a.txt', 'utf8')", "a"},
        {"new Uint8Array(4096).length", "4096"},
        {"fsm.readFileSync('user://user/part.bin').byteLength", "16777216"},
        {"new Uint8Array(32 << 20).length", "33554432"},
    };
    for (const auto& c : calls) EXPECT_EQ(js(std::string("try { ") + c.call + " } catch (e) { 'threw ' + e }"), c.answer) << c.call;
}

}  // namespace
}  // namespace larch::playertest
