// Pages drawing on the screen canvas in the player (runtime mode 0): a parsed page whose script
// makes, appends and draws on a WebGL canvas, the same pixels with the batch recorder on and off;
// the web sample drawing, loading its level by XHR and keeping its best score across a reload.
#include "tests/engine/scripts/web_canvas_page_fixture.h"

#include "engine/services/storage/web_storage.h"
#include "tests/support/file_bytes.h"
#include "tests/support/png_reader.h"
#include "tests/support/temp_folder.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace larch::playertest {
namespace {

// A canvas made, appended and drawn on every animation frame: a clear, blended quads of several
// colours and a scissored one; the same picture each frame.
constexpr const char* kDrawingPage = R"HTML(<html><body><script>
var frames = 0, failure = '';
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  document.body.appendChild(canvas);
  canvas.width = 64; canvas.height = 48;
  var gl = canvas.getContext('webgl');
  function shader(type, text) {
    var s = gl.createShader(type); gl.shaderSource(s, text); gl.compileShader(s);
    if (!gl.getShaderParameter(s, gl.COMPILE_STATUS)) failure += 'compile ' + gl.getShaderInfoLog(s) + ';';
    return s;
  }
  var program = gl.createProgram();
  gl.attachShader(program, shader(gl.VERTEX_SHADER,
    'attribute vec2 p; uniform vec4 box; void main() { gl_Position = vec4(box.xy + p * box.zw, 0.0, 1.0); }'));
  gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
    'precision mediump float; uniform vec4 tint; void main() { gl_FragColor = tint; }'));
  gl.bindAttribLocation(program, 0, 'p');
  gl.linkProgram(program);
  if (!gl.getProgramParameter(program, gl.LINK_STATUS)) failure = 'link';
  var box = gl.getUniformLocation(program, 'box'), tint = gl.getUniformLocation(program, 'tint');
  var buffer = gl.createBuffer();
  gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([0, 0, 1, 0, 0, 1, 1, 1]), gl.STATIC_DRAW);
  function draw() {
    gl.viewport(0, 0, 64, 48);
    gl.disable(gl.SCISSOR_TEST);
    gl.clearColor(0.1, 0.2, 0.3, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.useProgram(program);
    gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 8, 0);
    gl.enable(gl.BLEND);
    gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
    for (var i = 0; i < 8; i++) {
      gl.uniform4f(box, -1 + i * 0.22, -0.9 + (i % 3) * 0.5, 0.5, 0.7);
      gl.uniform4f(tint, i / 8, 1 - i / 8, 0.5, 0.75);
      gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    }
    gl.enable(gl.SCISSOR_TEST);
    gl.scissor(8, 8, 20, 10);
    gl.uniform4f(box, -1, -1, 2, 2);
    gl.uniform4f(tint, 1, 1, 1, 1);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    frames++;
    requestAnimationFrame(draw);
  }
  requestAnimationFrame(draw);
});
</script></body></html>)HTML";

TEST_F(WebCanvasPageTest, APageDrawsTheSamePixelsWithBatchingOnAndOff) {
    std::vector<uint8_t> pixels[2];
    for (int batching = 0; batching < 2; ++batching) {
        startPage(batching == 1, kDrawingPage);
        ASSERT_TRUE(framesUntil("frames >= 3")) << "batching " << batching;
        EXPECT_EQ(js("failure"), "") << "batching " << batching;
        pixels[batching] = screenPixels();
        // Not blank: the clear colour in a corner, and the quads' colours.
        EXPECT_EQ(std::vector<uint8_t>(pixels[batching].end() - 4, pixels[batching].end()),
                  (std::vector<uint8_t>{26, 51, 76, 255}))
            << "batching " << batching;
        EXPECT_GT(distinctColours(pixels[batching]), 8u) << "batching " << batching;
        closePage();
    }
    EXPECT_TRUE(pixels[0] == pixels[1]);
}

// The web sample's own files, its level served by the loopback server.
class WebSampleTest : public WebCanvasPageTest {
protected:
    void SetUp() override {
        WebCanvasPageTest::SetUp();
        const std::string folder = std::string(LARCH_SAMPLES_DIR) + "/web-game/";
        for (const char* name : {"settings.js", "main.js"}) sources[name] = testing::readFileBytes(folder + name);
        level = testing::readFileBytes(folder + "level.json");
        http.server().Get("/game/level.json", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(level, "application/json");
        });
        page = testing::readFileBytes(folder + "index.html");
    }
    std::string level;
    std::string page;
};

TEST_F(WebSampleTest, TheSampleDrawsItsLevelAndKeepsItsBestScoreAcrossAReload) {
    ASSERT_FALSE(page.empty());
    ASSERT_FALSE(level.empty());
    startPage(true, page);
    ASSERT_TRUE(framesUntil("window.webGame !== undefined && webGame.saved"));
    EXPECT_EQ(js("[webGame.level.name, webGame.score, webGame.best.local, webGame.best.indexed,"
                 " localStorage.getItem('web-game.best')].join()"),
              "First steps,120,0,0,120");
    runFrames(2);
    const std::vector<uint8_t> pixels = screenPixels();
    EXPECT_GT(distinctColours(pixels), 1u);
    // The square covers the screen's centre in the level's colour (or the green a timer turns it
    // to half a second in); the corner has the background.
    const size_t centre = (static_cast<size_t>(kHeight / 2) * kWidth + kWidth / 2) * 4;
    const std::vector<uint8_t> middle(pixels.begin() + centre, pixels.begin() + centre + 4);
    EXPECT_TRUE(middle == (std::vector<uint8_t>{51, 153, 242, 255}) || middle == (std::vector<uint8_t>{51, 204, 77, 255}))
        << int(middle[0]) << "," << int(middle[1]) << "," << int(middle[2]);
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), (std::vector<uint8_t>{26, 31, 51, 255}));
    // The frame written as a picture reads back whole.
    std::string error;
    const larch::testing::TempFolder pictures("web-game");
    const std::filesystem::path picture = pictures.path() / "frame.png";
    EXPECT_TRUE(view->layer().sink().writeLastFrame(picture.string(), &error)) << error;
    larch::testing::RgbaImage written;
    EXPECT_TRUE(larch::testing::readPngFile(picture, written, &error)) << error;
    EXPECT_GT(written.width * written.height, 0u);

    // A reload with a lower score for the level keeps the best one in both stores.
    closePage();
    level = R"({"name": "Second try", "points": 80})";
    startPage(false, page);
    ASSERT_TRUE(framesUntil("window.webGame !== undefined && webGame.saved"));
    EXPECT_EQ(js("[webGame.level.name, webGame.score, webGame.best.local, webGame.best.indexed,"
                 " localStorage.getItem('web-game.best')].join()"),
              "Second try,80,120,120,120");
}

}  // namespace
}  // namespace larch::playertest
