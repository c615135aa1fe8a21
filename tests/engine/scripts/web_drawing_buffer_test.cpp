// A WebGL canvas's drawing buffer as a page written for a browser meets it: its own pixels at the
// canvas's size whatever the screen's scale (viewport, scissor and reads in those pixels, the
// screen showing them scaled), a resize that clears it, a canvas never put into the document that
// keeps its whole picture and the attributes it asked for, and the last picture kept when the page
// stops drawing, cleared once shown unless the page asked to preserve it, each with the batch
// recorder on and off.
#include "tests/engine/scripts/web_canvas_page_fixture.h"

#include <array>
#include <string>
#include <vector>

namespace larch::playertest {
namespace {

using Pixel = std::array<uint8_t, 4>;

// The pixels of a read as letters: r, g, b for opaque red, green and blue, (r,g,b,a) for others.
constexpr const char* kPixelLetters = R"JS(
function letters(data) {
  var text = '';
  for (var i = 0; i < data.length; i += 4) {
    var p = [data[i], data[i + 1], data[i + 2], data[i + 3]].join();
    text += p === '255,0,0,255' ? 'r' : p === '0,255,0,255' ? 'g' : p === '0,0,255,255' ? 'b' : '(' + p + ')';
  }
  return text;
}
)JS";

// A 16 x 16 screen canvas: blue, its lower-left quarter red and its upper-right quarter green (GL's
// rows, from the bottom). Then the boxes and the reads of `rects` as the page sees them.
std::string quartersPage(const std::vector<std::array<int, 4>>& rects) {
    std::string list;
    for (const auto& r : rects)
        list += "[" + std::to_string(r[0]) + "," + std::to_string(r[1]) + "," + std::to_string(r[2]) + "," +
                std::to_string(r[3]) + "],";
    return std::string("<html><body><script>\n") + kPixelLetters + "var RECTS = [" + list + "];\n" + R"JS(
var report = '', canvas, gl;
function readAll(width, height) {
  var out = new Uint8Array(width * height * 4);
  gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, out);
  return letters(out);
}
window.addEventListener('load', function () {
  canvas = document.createElement('canvas');
  document.body.appendChild(canvas);
  canvas.width = 16; canvas.height = 16;
  gl = canvas.getContext('webgl');
  requestAnimationFrame(function () {
    var parts = [Array.prototype.join.call(gl.getParameter(gl.VIEWPORT))];
    gl.clearColor(0, 0, 1, 1); gl.clear(gl.COLOR_BUFFER_BIT);
    gl.enable(gl.SCISSOR_TEST);
    gl.scissor(0, 0, 8, 8); gl.clearColor(1, 0, 0, 1); gl.clear(gl.COLOR_BUFFER_BIT);
    gl.scissor(8, 8, 8, 8); gl.clearColor(0, 1, 0, 1); gl.clear(gl.COLOR_BUFFER_BIT);
    gl.scissor(2, 3, 4, 5);
    parts.push(Array.prototype.join.call(gl.getParameter(gl.SCISSOR_BOX)));
    gl.disable(gl.SCISSOR_TEST);
    RECTS.forEach(function (r) {
      var out = new Uint8Array(r[2] * r[3] * 4);
      gl.readPixels(r[0], r[1], r[2], r[3], gl.RGBA, gl.UNSIGNED_BYTE, out);
      parts.push(letters(out));
    });
    report = parts.join(' ');
  });
});
// A browser clears the drawing buffer when the canvas is given a new size.
function resize() {
  canvas.width = 20;
  return gl.drawingBufferWidth + 'x' + gl.drawingBufferHeight + ' ' + readAll(20, 16);
}
</script></body></html>)JS";
}

// What the quarters page's canvas holds at (x, y), GL's rows.
char quarterLetter(int x, int y) {
    if (x < 8 && y < 8) return 'r';
    if (x >= 8 && y >= 8) return 'g';
    return 'b';
}

std::string expectedRead(const std::array<int, 4>& rect) {
    std::string text;
    for (int y = rect[1]; y < rect[1] + rect[3]; ++y)
        for (int x = rect[0]; x < rect[0] + rect[2]; ++x) text += quarterLetter(x, y);
    return text;
}

class WebDrawingBufferTest : public WebCanvasPageTest {
protected:
    // The points of the screen; its pixels are `scale` times as many on each side.
    void useScreen(int width, int height, float scale) {
        environment.screen = {static_cast<float>(width), static_cast<float>(height), scale};
        screenWidth = static_cast<int>(static_cast<float>(width) * scale);
        screenHeight = static_cast<int>(static_cast<float>(height) * scale);
    }

    // A pixel of the last frame shown, top row first, in the screen's pixels.
    Pixel shown(int x, int y) {
        const platform::GLFrame& frame = view->layer().sink().lastFrame();
        EXPECT_EQ(frame.width, screenWidth);
        EXPECT_EQ(frame.height, screenHeight);
        const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(frame.width) + static_cast<size_t>(x)) * 4;
        if (frame.rgba.size() < at + 4) return {};
        return {frame.rgba[at], frame.rgba[at + 1], frame.rgba[at + 2], frame.rgba[at + 3]};
    }

    int screenWidth = kWidth;
    int screenHeight = kHeight;
};

constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kGreen{0, 255, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};
constexpr Pixel kNothing{0, 0, 0, 0};

// The drawing buffer is the canvas's pixels at every screen scale: the default viewport, the
// scissor box and every read rectangle speak canvas pixels; only the screen shows it scaled.
TEST_F(WebDrawingBufferTest, ViewportScissorAndReadsSpeakCanvasPixelsAtEveryScreenScale) {
    const std::vector<std::array<int, 4>> rects = {{0, 0, 16, 16}, {6, 6, 4, 4}, {7, 0, 2, 16},
                                                   {0, 15, 16, 1}, {15, 15, 1, 1}, {3, 9, 5, 2}};
    std::string expected = "0,0,16,16 2,3,4,5";
    for (const auto& rect : rects) expected += " " + expectedRead(rect);
    for (const float scale : {1.0f, 2.0f, 3.0f}) {
        for (int batching = 0; batching < 2; ++batching) {
            const std::string what = "scale " + std::to_string(scale) + ", batching " + std::to_string(batching);
            useScreen(kWidth, kHeight, scale);
            startPage(batching == 1, quartersPage(rects));
            ASSERT_TRUE(framesUntil("report !== ''")) << what;
            EXPECT_EQ(js("report"), expected) << what;
            runFrames(1);
            // The screen shows the canvas at its own size in points, at the top left: each canvas
            // pixel covers scale x scale screen pixels. Rows from the top here.
            const auto at = [&](int x, int yFromTop) {
                return shown(static_cast<int>((static_cast<float>(x) + 0.5f) * scale),
                             static_cast<int>((static_cast<float>(yFromTop) + 0.5f) * scale));
            };
            EXPECT_EQ(at(4, 4), kBlue) << what;
            EXPECT_EQ(at(12, 4), kGreen) << what;
            EXPECT_EQ(at(4, 12), kRed) << what;
            EXPECT_EQ(at(12, 12), kBlue) << what;
            EXPECT_EQ(at(15, 0), kGreen) << what;
            EXPECT_EQ(at(0, 15), kRed) << what;
            EXPECT_EQ(at(20, 4), kNothing) << what;
            EXPECT_EQ(at(4, 20), kNothing) << what;
            // A new size gives a cleared drawing buffer of that size.
            std::string cleared;
            for (int i = 0; i < 20 * 16; ++i) cleared += "(0,0,0,0)";
            EXPECT_EQ(js("resize()"), "20x16 " + cleared) << what;
            closePage();
        }
    }
}

// A framework's capability check makes a WebGL canvas that is never put into the document, draws
// on it and reads it back; the page's own canvas comes after it.
constexpr const char* kCheckCanvasPage = R"HTML(<html><body><script>
var report = '', frames = 0;
function pixel(g, x, y) {
  var out = new Uint8Array(4);
  g.readPixels(x, y, 1, 1, g.RGBA, g.UNSIGNED_BYTE, out);
  return Array.prototype.join.call(out);
}
window.addEventListener('load', function () {
  var probe = document.createElement('canvas');
  probe.width = 300; probe.height = 150;
  var check = probe.getContext('webgl');
  check.clearColor(1, 0, 0, 1);
  check.clear(check.COLOR_BUFFER_BIT);
  var stencilled = document.createElement('canvas').getContext('webgl', { stencil: true });
  report = [pixel(check, 2, 2), pixel(check, 298, 148), pixel(check, 150, 100), check.getParameter(check.STENCIL_BITS),
            check.getParameter(check.DEPTH_BITS) > 0, stencilled.getParameter(stencilled.STENCIL_BITS)].join(' ');
  var canvas = document.createElement('canvas');
  document.body.appendChild(canvas);
  canvas.width = 64; canvas.height = 48;
  var gl = canvas.getContext('webgl');
  requestAnimationFrame(function draw() {
    gl.clearColor(0, 0, 1, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    frames++;
    requestAnimationFrame(draw);
  });
});
</script></body></html>)HTML";

TEST_F(WebDrawingBufferTest, ACanvasNeverPutIntoTheDocumentKeepsItsWholePictureAndItsAttributes) {
    for (const float scale : {1.0f, 2.0f}) {
        for (int batching = 0; batching < 2; ++batching) {
            const std::string what = "scale " + std::to_string(scale) + ", batching " + std::to_string(batching);
            useScreen(kWidth, kHeight, scale);
            startPage(batching == 1, kCheckCanvasPage);
            ASSERT_TRUE(framesUntil("frames >= 2")) << what;
            EXPECT_EQ(js("report"), "255,0,0,255 255,0,0,255 255,0,0,255 0 true 8") << what;
            // The check's red is nowhere on the screen: the page's canvas is.
            for (const auto& [x, y] : {std::pair{0, 0}, {screenWidth - 1, 0}, {0, screenHeight - 1}, {10, 10}})
                EXPECT_EQ(shown(x, y), kBlue) << what << " at " << x << "," << y;
            closePage();
        }
    }
}

// Where a page makes its screen canvas's context: after putting the canvas into the document, or
// before (a framework's stage made first, shown later).
struct ContextOrder {
    const char* name;
    const char* script;  // leaves `canvas` (64 x 48, in the document) and its context `gl`
};

constexpr ContextOrder kContextOrders[] = {
    {"context after appendChild",
     "var canvas = document.createElement('canvas'); document.body.appendChild(canvas);"
     " canvas.width = 64; canvas.height = 48; var gl = canvas.getContext('webgl');"},
    {"context before appendChild",
     "var canvas = document.createElement('canvas'); canvas.width = 64; canvas.height = 48;"
     " var gl = canvas.getContext('webgl'); document.body.appendChild(canvas);"},
};

// One question asked of a WebGL context that is never shown, then a page that draws once and
// waits: the screen keeps showing that picture.
TEST_F(WebDrawingBufferTest, APageThatDrawsOnceKeepsItsPictureAfterAQuestionToAnotherContext) {
    const char* questions[] = {"probe.getParameter(probe.MAX_TEXTURE_SIZE);", "probe.getExtension('OES_texture_float');",
                               "probe.getSupportedExtensions();"};
    for (const ContextOrder& order : kContextOrders) {
        for (const char* question : questions) {
            for (int batching = 0; batching < 2; ++batching) {
                const std::string what =
                    std::string(order.name) + ", " + question + " batching " + std::to_string(batching);
                const std::string page = std::string(R"HTML(<html><body><script>
var drawn = false;
window.addEventListener('load', function () {
  var probe = document.createElement('canvas').getContext('webgl');
  )HTML") + question + "\n" + order.script + R"HTML(
  requestAnimationFrame(function () {
    gl.clearColor(0, 0, 1, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.enable(gl.SCISSOR_TEST);
    gl.scissor(8, 8, 16, 16);
    gl.clearColor(1, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    drawn = true;
  });
});
</script></body></html>)HTML";
                startPage(batching == 1, page);
                ASSERT_TRUE(framesUntil("drawn")) << what;
                runFrames(5);
                EXPECT_EQ(shown(2, 2), kBlue) << what;
                EXPECT_EQ(shown(16, 47 - 16), kRed) << what;
                EXPECT_EQ(shown(60, 10), kBlue) << what;
                closePage();
            }
        }
    }
}

// Frame 1 fills the screen canvas red; frame 2 reads it and clears only a green square in the
// middle; frame 3 and a timeout after it read both. A browser clears the buffer once it has shown it
// unless the page asked to keep it.
std::string partialRedrawPage(const char* preserve) {
    return std::string("<html><body><script>\nvar PRESERVE = ") + preserve + ";\n" + R"JS(
var reads = [], frames = 0, gl;
function pixel(x, y) {
  var out = new Uint8Array(4);
  gl.readPixels(x, y, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, out);
  return '(' + Array.prototype.join.call(out) + ')';
}
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  document.body.appendChild(canvas);
  canvas.width = 16; canvas.height = 16;
  gl = canvas.getContext('webgl', PRESERVE === undefined ? undefined : { preserveDrawingBuffer: PRESERVE });
  requestAnimationFrame(function frame() {
    ++frames;
    if (frames === 1) { gl.clearColor(1, 0, 0, 1); gl.clear(gl.COLOR_BUFFER_BIT); }
    if (frames === 2) {
      reads.push(pixel(2, 2));
      gl.enable(gl.SCISSOR_TEST); gl.scissor(6, 6, 4, 4);
      gl.clearColor(0, 1, 0, 1); gl.clear(gl.COLOR_BUFFER_BIT); gl.disable(gl.SCISSOR_TEST);
    }
    if (frames === 3) {
      reads.push(pixel(2, 2) + pixel(8, 8));
      setTimeout(function () { reads.push(pixel(2, 2) + pixel(8, 8)); }, 0);
      return;
    }
    requestAnimationFrame(frame);
  });
});
</script></body></html>)JS";
}

TEST_F(WebDrawingBufferTest, APictureShownIsClearedUnlessThePageAskedToPreserveIt) {
    struct Case {
        const char* preserve;
        const char* reads;
        Pixel corner;  // what the screen shows beside the green square
    };
    const Case cases[] = {
        {"undefined", "(0,0,0,0) (0,0,0,0)(0,0,0,0) (0,0,0,0)(0,0,0,0)", kNothing},
        {"false", "(0,0,0,0) (0,0,0,0)(0,0,0,0) (0,0,0,0)(0,0,0,0)", kNothing},
        {"true", "(255,0,0,255) (255,0,0,255)(0,255,0,255) (255,0,0,255)(0,255,0,255)", kRed},
    };
    for (const Case& c : cases) {
        for (int batching = 0; batching < 2; ++batching) {
            const std::string what = std::string("preserve ") + c.preserve + ", batching " + std::to_string(batching);
            startPage(batching == 1, partialRedrawPage(c.preserve));
            ASSERT_TRUE(framesUntil("reads.length === 3")) << what;
            EXPECT_EQ(js("reads.join(' ')"), c.reads) << what;
            // Rows from the top: the canvas is the screen's top-left 16 x 16.
            EXPECT_EQ(shown(8, 15 - 8), kGreen) << what;
            EXPECT_EQ(shown(2, 15 - 2), c.corner) << what;
            closePage();
        }
    }
}

}  // namespace
}  // namespace larch::playertest
