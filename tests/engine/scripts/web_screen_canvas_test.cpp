// The screen canvas as pages size it: before or after it is put into the document, by its markup
// attributes or never (a browser's 300 x 150), with WebGL and canvas 2D, batching on and off, all
// drawing the same pixels; the last picture kept while a game draws nothing; the attributes a
// WebGL context is made with; toDataURL; a canvas drawn into a 2D canvas as an image.
#include "tests/engine/scripts/web_canvas_page_fixture.h"

#include "engine/core/base64.h"
#include "engine/gl/image_codec.h"
#include "tests/support/png_reader.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace larch::playertest {
namespace {

struct SizingOrder {
    const char* name;
    const char* markup;  // inside <body>
    const char* script;  // leaves `canvas` appended
    const char* size;    // what the canvas reports: its size, then its box
};

constexpr SizingOrder kSizingOrders[] = {
    {"sized after appendChild", "",
     "var canvas = document.createElement('canvas'); document.body.appendChild(canvas);"
     " canvas.width = 300; canvas.height = 150;",
     "300x150 300x150"},
    {"sized before appendChild", "",
     "var canvas = document.createElement('canvas'); canvas.width = 300; canvas.height = 150;"
     " document.body.appendChild(canvas);",
     "300x150 300x150"},
    {"sized by its attributes", "<canvas id='c' width='300' height='150'></canvas>",
     "var canvas = document.getElementById('c'); if (!canvas.parentNode) document.body.appendChild(canvas);",
     "300x150 300x150"},
    {"never sized", "", "var canvas = document.createElement('canvas'); document.body.appendChild(canvas);",
     "300x150 300x150"},
};

// Every frame: blue over the whole canvas, a red quad at canvas pixels (8, 8) to (24, 20) through
// the default viewport, and a green one filling a viewport and scissor box at (40, 20) to (56, 30),
// both in top-left canvas pixels. The canvas is at least 64 x 48, shown at its own size.
constexpr const char* kWebGLDrawing = R"JS(
var gl = canvas.getContext('webgl');
function shader(type, text) {
  var s = gl.createShader(type); gl.shaderSource(s, text); gl.compileShader(s); return s;
}
var program = gl.createProgram();
gl.attachShader(program, shader(gl.VERTEX_SHADER, 'attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }'));
gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
  'precision mediump float; uniform vec4 tint; void main() { gl_FragColor = tint; }'));
gl.bindAttribLocation(program, 0, 'p');
gl.linkProgram(program);
var tint = gl.getUniformLocation(program, 'tint');
var buffer = gl.createBuffer();
// Clip-space quad of a top-left pixel rectangle of the whole canvas.
function quad(x0, y0, x1, y1) {
  var w = canvas.width, h = canvas.height;
  var l = x0 / w * 2 - 1, r = x1 / w * 2 - 1, t = 1 - y0 / h * 2, b = 1 - y1 / h * 2;
  return new Float32Array([l, b, r, b, l, t, r, t]);
}
function fill(vertices, r, g, b) {
  gl.bufferData(gl.ARRAY_BUFFER, vertices, gl.STREAM_DRAW);
  gl.uniform4f(tint, r, g, b, 1);
  gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
}
function draw() {
  var h = canvas.height;
  gl.disable(gl.SCISSOR_TEST);
  gl.viewport(0, 0, canvas.width, h);
  gl.clearColor(0, 0, 1, 1);
  gl.clear(gl.COLOR_BUFFER_BIT);
  gl.useProgram(program);
  gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 8, 0);
  fill(quad(8, 8, 24, 20), 1, 0, 0);
  gl.viewport(40, h - 30, 16, 10);
  gl.enable(gl.SCISSOR_TEST);
  gl.scissor(40, h - 30, 16, 10);
  fill(new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), 0, 1, 0);
}
)JS";

constexpr const char* k2DDrawing = R"JS(
var ctx = canvas.getContext('2d');
function draw() {
  ctx.fillStyle = '#0000ff'; ctx.fillRect(0, 0, canvas.width, canvas.height);
  ctx.fillStyle = '#ff0000'; ctx.fillRect(8, 8, 16, 12);
  ctx.fillStyle = '#00ff00'; ctx.fillRect(40, 20, 16, 10);
}
)JS";

// Draws on every animation frame until `stopAt` frames have drawn (0: never stops), then keeps
// asking for frames without drawing, as a paused menu does.
std::string sizingPage(const SizingOrder& order, const char* drawing, int stopAt = 0) {
    return std::string("<html><body>") + order.markup + "<script>\nvar frames = 0, stopAt = " +
           std::to_string(stopAt) + ";\nwindow.addEventListener('load', function () {\n" + order.script + drawing +
           "\nvar box = canvas.getBoundingClientRect();\n"
           "window.size = canvas.width + 'x' + canvas.height + ' ' + box.width + 'x' + box.height;\n"
           "function frame() { if (!stopAt || frames < stopAt) { draw(); frames++; } else { frames++; }"
           " requestAnimationFrame(frame); }\n"
           "requestAnimationFrame(frame);\n});\n</script></body></html>";
}

// The sizing table's screen is larger than a browser canvas's 300 x 150, so every order shows the
// whole canvas at the screen's top left, as a page shows it, and a canvas placed anywhere else
// misses the pixels looked at.
class WebScreenCanvasTest : public WebCanvasPageTest {
protected:
    void useScreenAroundTheCanvas() {
        environment.screen = {320, 200, 1};
        width = 320;
    }
    std::vector<uint8_t> shownPixels() { return view->layer().sink().lastFrame().rgba; }

    std::array<uint8_t, 4> pixelAt(const std::vector<uint8_t>& pixels, int x, int y) {
        const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        if (pixels.size() < at + 4) return {};
        return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
    }

    // The picture both drawings make, at the centre of each part.
    void expectDrawing(const std::vector<uint8_t>& pixels, const std::string& what) {
        using P = std::array<uint8_t, 4>;
        EXPECT_EQ(pixelAt(pixels, 2, 2), (P{0, 0, 255, 255})) << what;
        EXPECT_EQ(pixelAt(pixels, 60, 44), (P{0, 0, 255, 255})) << what;
        EXPECT_EQ(pixelAt(pixels, 16, 14), (P{255, 0, 0, 255})) << what;
        EXPECT_EQ(pixelAt(pixels, 9, 9), (P{255, 0, 0, 255})) << what;
        EXPECT_EQ(pixelAt(pixels, 48, 25), (P{0, 255, 0, 255})) << what;
        EXPECT_EQ(pixelAt(pixels, 55, 29), (P{0, 255, 0, 255})) << what;
        // Outside the boxes: the blue.
        EXPECT_EQ(pixelAt(pixels, 26, 14), (P{0, 0, 255, 255})) << what;
        EXPECT_EQ(pixelAt(pixels, 48, 32), (P{0, 0, 255, 255})) << what;
        // Beside and below the canvas the screen is not the page's drawing.
        EXPECT_EQ(pixelAt(pixels, 310, 20), (P{0, 0, 0, 0})) << what;
        EXPECT_EQ(pixelAt(pixels, 20, 180), (P{0, 0, 0, 0})) << what;
    }

    int width = kWidth;
};

TEST_F(WebScreenCanvasTest, EverySizingOrderDrawsTheSamePixelsWithBatchingOnAndOff) {
    useScreenAroundTheCanvas();
    for (const char* drawing : {kWebGLDrawing, k2DDrawing}) {
        const std::string kind = drawing == kWebGLDrawing ? "webgl" : "2d";
        std::vector<uint8_t> first;
        for (const SizingOrder& order : kSizingOrders) {
            for (int batching = 0; batching < 2; ++batching) {
                const std::string what = kind + ", " + order.name + ", batching " + std::to_string(batching);
                startPage(batching == 1, sizingPage(order, drawing));
                ASSERT_TRUE(framesUntil("frames >= 3")) << what;
                EXPECT_EQ(js("size"), order.size) << what;
                const std::vector<uint8_t> pixels = shownPixels();
                expectDrawing(pixels, what);
                if (first.empty()) first = pixels;
                EXPECT_TRUE(pixels == first) << what;
                closePage();
            }
        }
    }
}

// A high-density canvas as pages make it: backing pixels at the device's ratio, its CSS size the
// window's, given before or after it is put into the document and its context made. The page sees
// the CSS size and the screen shows the whole canvas.
struct HighDensityOrder {
    const char* name;
    const char* markup;  // inside <body>
    const char* script;  // SIZE stands for the sizing
};

constexpr HighDensityOrder kHighDensityOrders[] = {
    {"styled before appendChild", "",
     "var canvas = document.createElement('canvas'); SIZE document.body.appendChild(canvas);"
     " var ctx = canvas.getContext('2d');"},
    {"styled before getContext, in the markup", "<canvas id='c'></canvas>",
     "var canvas = document.getElementById('c'); SIZE var ctx = canvas.getContext('2d');"},
    {"styled after getContext", "",
     "var canvas = document.createElement('canvas'); document.body.appendChild(canvas);"
     " var ctx = canvas.getContext('2d'); SIZE"},
};

// The CSS sizes such pages write: the window's in pixels, or "100%" of it.
constexpr std::array<std::array<const char*, 2>, 2> kWindowStyles{{{"innerWidth + 'px'", "innerHeight + 'px'"},
                                                                    {"'100%'", "'100%'"}}};

std::string highDensityPage(const HighDensityOrder& order, const std::array<const char*, 2>& style) {
    std::string script = order.script;
    script.replace(script.find("SIZE"), 4,
                   std::string("canvas.width = innerWidth * devicePixelRatio; canvas.height = innerHeight * devicePixelRatio;"
                               " canvas.style.width = ") + style[0] + "; canvas.style.height = " + style[1] + ";");
    // Blue, with the canvas's bottom-right quarter red.
    return std::string("<html><body>") + order.markup + "<script>\nvar frames = 0, size = '';\n"
           "window.addEventListener('load', function () {\n" + script +
           "\nvar box = canvas.getBoundingClientRect();\n"
           "size = canvas.width + 'x' + canvas.height + ' ' + canvas.style.width + 'x' + canvas.style.height + ' ' +"
           " box.width + 'x' + box.height;\n"
           "function frame() {\n"
           "  var w = canvas.width, h = canvas.height;\n"
           "  ctx.fillStyle = '#0000ff'; ctx.fillRect(0, 0, w, h);\n"
           "  ctx.fillStyle = '#ff0000'; ctx.fillRect(w / 2, h / 2, w / 2, h / 2);\n"
           "  frames++; requestAnimationFrame(frame);\n"
           "}\n"
           "requestAnimationFrame(frame);\n});\n</script></body></html>";
}

TEST_F(WebScreenCanvasTest, AHighDensityCanvasShowsWholeAtItsCssSize) {
    environment.screen = {kWidth, kHeight, 2};
    width = kWidth * 2;
    for (const auto& style : kWindowStyles)
    for (const HighDensityOrder& order : kHighDensityOrders)
        for (int batching = 0; batching < 2; ++batching) {
            const std::string what =
                std::string(order.name) + ", style " + style[0] + ", batching " + std::to_string(batching);
            startPage(batching == 1, highDensityPage(order, style));
            ASSERT_TRUE(framesUntil("frames >= 3")) << what;
            // A browser reads a percentage back as written; the box is the window's either way.
            if (style[0][0] == '\'')
                EXPECT_EQ(js("size.split(' ')[0] + ' ' + size.split(' ')[2]"), "128x96 64x48") << what;
            else
                EXPECT_EQ(js("size"), "128x96 64pxx48px 64x48") << what;
            using P = std::array<uint8_t, 4>;
            const std::vector<uint8_t> pixels = shownPixels();
            EXPECT_EQ(pixelAt(pixels, 4, 4), (P{0, 0, 255, 255})) << what;
            EXPECT_EQ(pixelAt(pixels, 60, 44), (P{0, 0, 255, 255})) << what;
            EXPECT_EQ(pixelAt(pixels, 68, 52), (P{255, 0, 0, 255})) << what;
            EXPECT_EQ(pixelAt(pixels, 124, 92), (P{255, 0, 0, 255})) << what;
            closePage();
        }
}

// A style written in the page's markup sizes the canvas on the screen as one set from script does,
// and reads back as a browser reads it: the canvas of 100 x 50 shown at 200 x 100, here 32 x 24
// shown at the whole 64 x 48 screen.
TEST_F(WebScreenCanvasTest, AStyleWrittenInTheMarkupShowsTheCanvasAtItsCssSize) {
    const struct {
        const char* markup;
        const char* size;
    } pages[] = {
        {"<canvas id='c' width='100' height='50' style='width:200px;height:100px'></canvas>", "100x50 200pxx100px 200x100"},
        {"<canvas id='c' width='32' height='24' style='width: 64px; height: 48px;'></canvas>", "32x24 64pxx48px 64x48"},
    };
    for (const auto& page : pages)
        for (int batching = 0; batching < 2; ++batching) {
            const std::string what = std::string(page.markup) + ", batching " + std::to_string(batching);
            startPage(batching == 1,
                      std::string("<html><body>") + page.markup +
                          "<script>\nvar frames = 0, size = '';\n"
                          "window.addEventListener('load', function () {\n"
                          "var canvas = document.getElementById('c'), ctx = canvas.getContext('2d');\n"
                          "var box = canvas.getBoundingClientRect();\n"
                          "size = canvas.width + 'x' + canvas.height + ' ' + canvas.style.width + 'x' +"
                          " canvas.style.height + ' ' + box.width + 'x' + box.height;\n"
                          "requestAnimationFrame(function frame() {\n"
                          "  var w = canvas.width, h = canvas.height;\n"
                          "  ctx.fillStyle = '#0000ff'; ctx.fillRect(0, 0, w, h);\n"
                          "  ctx.fillStyle = '#ff0000'; ctx.fillRect(w / 2, h / 2, w / 2, h / 2);\n"
                          "  frames++; requestAnimationFrame(frame);\n"
                          "});\n});\n</script></body></html>");
            ASSERT_TRUE(framesUntil("frames >= 3")) << what;
            EXPECT_EQ(js("size"), page.size) << what;
            if (page.size[0] == '3') {
                // Past the canvas's own 32 x 24 the screen still shows it: red from (32, 24) on.
                using P = std::array<uint8_t, 4>;
                const std::vector<uint8_t> pixels = shownPixels();
                EXPECT_EQ(pixelAt(pixels, 20, 20), (P{0, 0, 255, 255})) << what;
                EXPECT_EQ(pixelAt(pixels, 40, 20), (P{0, 0, 255, 255})) << what;
                EXPECT_EQ(pixelAt(pixels, 40, 30), (P{255, 0, 0, 255})) << what;
                EXPECT_EQ(pixelAt(pixels, 60, 44), (P{255, 0, 0, 255})) << what;
            }
            closePage();
        }
}

// A screen canvas sized again after it was put in (a game that appends first and sizes later, or
// resizes on a later frame) shows at its new size, as in a browser, unless the page gave it a CSS
// size, which keeps its box.
TEST_F(WebScreenCanvasTest, AScreenCanvasSizedAgainShowsAtItsNewSize) {
    useScreenAroundTheCanvas();
    const struct {
        const char* name;
        const char* markup;
        const char* script;  // leaves `canvas` appended at 100 x 100
        const char* size;    // after the resize: its size, its style, its box
        bool shownWhole;     // the new size shown at its own size
    } orders[] = {
        {"sized after appendChild", "",
         "var canvas = document.createElement('canvas'); document.body.appendChild(canvas);"
         " canvas.width = 100; canvas.height = 100;",
         "200x160 x 200x160", true},
        {"sized before appendChild", "",
         "var canvas = document.createElement('canvas'); canvas.width = 100; canvas.height = 100;"
         " document.body.appendChild(canvas);",
         "200x160 x 200x160", true},
        {"sized by its attributes", "<canvas id='c' width='100' height='100'></canvas>",
         "var canvas = document.getElementById('c'); if (!canvas.parentNode) document.body.appendChild(canvas);",
         "200x160 x 200x160", true},
        {"with a CSS size", "",
         "var canvas = document.createElement('canvas'); document.body.appendChild(canvas);"
         " canvas.width = 100; canvas.height = 100; canvas.style.width = '100px'; canvas.style.height = '100px';",
         "200x160 100pxx100px 100x100", false},
    };
    for (const auto& order : orders)
        for (int batching = 0; batching < 2; ++batching) {
            const std::string what = std::string(order.name) + ", batching " + std::to_string(batching);
            // Blue, with the canvas's bottom-right quarter red; 200 x 160 from the third frame.
            startPage(batching == 1,
                      std::string("<html><body>") + order.markup +
                          "<script>\nvar frames = 0, size = '';\n"
                          "window.addEventListener('load', function () {\n" + order.script +
                          "\nvar ctx = canvas.getContext('2d');\n"
                          "requestAnimationFrame(function frame() {\n"
                          "  if (frames === 2) {\n"
                          "    canvas.width = 200; canvas.height = 160; var box = canvas.getBoundingClientRect();\n"
                          "    size = canvas.width + 'x' + canvas.height + ' ' + canvas.style.width + 'x' +"
                          " canvas.style.height + ' ' + box.width + 'x' + box.height;\n"
                          "  }\n"
                          "  var w = canvas.width, h = canvas.height;\n"
                          "  ctx.fillStyle = '#0000ff'; ctx.fillRect(0, 0, w, h);\n"
                          "  ctx.fillStyle = '#ff0000'; ctx.fillRect(w / 2, h / 2, w / 2, h / 2);\n"
                          "  frames++; requestAnimationFrame(frame);\n"
                          "});\n});\n</script></body></html>");
            ASSERT_TRUE(framesUntil("frames >= 5")) << what;
            EXPECT_EQ(js("size"), order.size) << what;
            using P = std::array<uint8_t, 4>;
            const std::vector<uint8_t> pixels = shownPixels();
            if (order.shownWhole) {
                EXPECT_EQ(pixelAt(pixels, 50, 40), (P{0, 0, 255, 255})) << what;
                EXPECT_EQ(pixelAt(pixels, 150, 40), (P{0, 0, 255, 255})) << what;
                EXPECT_EQ(pixelAt(pixels, 110, 90), (P{255, 0, 0, 255})) << what;
                EXPECT_EQ(pixelAt(pixels, 195, 155), (P{255, 0, 0, 255})) << what;
                EXPECT_EQ(pixelAt(pixels, 210, 20), (P{0, 0, 0, 0})) << what;
                EXPECT_EQ(pixelAt(pixels, 20, 170), (P{0, 0, 0, 0})) << what;
            } else {
                // The whole picture squeezed into the CSS box of 100 x 100.
                EXPECT_EQ(pixelAt(pixels, 25, 25), (P{0, 0, 255, 255})) << what;
                EXPECT_EQ(pixelAt(pixels, 75, 75), (P{255, 0, 0, 255})) << what;
                EXPECT_EQ(pixelAt(pixels, 150, 120), (P{0, 0, 0, 0})) << what;
            }
            closePage();
        }
}

// A screen canvas given a CSS size on one side only shows with the other side its aspect gives, as
// a browser shows it: the canvas of 100 x 50 at 200 x 100, or at 160 x 80 for half the window's
// width, which reads back as written; its box and client size are that size. The box is the one a
// browser lays out for each length a page writes.
TEST_F(WebScreenCanvasTest, AScreenCanvasStyledOnOneSideKeepsItsAspect) {
    useScreenAroundTheCanvas();
    const struct {
        const char* style;
        const char* size;  // its size, its style, its box, its client size, the box's place
        int boxWidth, boxHeight;
    } cases[] = {
        {"canvas.style.width = '200px';", "100x50 200pxx 200x100 200x100 0,0", 200, 100},
        {"canvas.style.height = '100px';", "100x50 x100px 200x100 200x100 0,0", 200, 100},
        {"canvas.style.width = '50%';", "100x50 50%x 160x80 160x80 0,0", 160, 80},
        // Lengths of the window's sides, and of inches, in CSS pixels.
        {"canvas.style.width = '50vw';", "100x50 50vwx 160x80 160x80 0,0", 160, 80},
        {"canvas.style.height = '40vh';", "100x50 x40vh 160x80 160x80 0,0", 160, 80},
        {"canvas.style.width = '100vmin';", "100x50 100vminx 200x100 200x100 0,0", 200, 100},
        {"canvas.style.width = '1in';", "100x50 1inx 96x48 96x48 0,0", 96, 48},
        // The page's height is auto: a percentage of it is auto too, and the canvas keeps its own
        // size; placed over the window, absolute or fixed, it is of the window's height.
        {"canvas.style.height = '50%';", "100x50 x50% 100x50 100x50 0,0", 100, 50},
        {"canvas.style.position = 'absolute'; canvas.style.height = '50%';", "100x50 x50% 200x100 200x100 0,0", 200, 100},
        {"canvas.style.height = '50%'; canvas.style.position = 'fixed';", "100x50 x50% 200x100 200x100 0,0", 200, 100},
        // A fraction of a pixel stays in the box; the client size rounds it.
        {"canvas.style.width = '187.5px';", "100x50 187.5pxx 187.5x93.75 188x94 0,0", 187, 93},
        {"canvas.style.height = '60.5px';", "100x50 x60.5px 121x60.5 121x61 0,0", 121, 60},
        // The style attribute written replaces the style, as the style's members do.
        {"canvas.style.width = '300px'; canvas.setAttribute('style', 'width:120px');", "100x50 120pxx 120x60 120x60 0,0", 120, 60},
        {"canvas.style.width = '50px'; canvas.setAttribute('style', 'width: 150px; height: 40px');",
         "100x50 150pxx40px 150x40 150x40 0,0", 150, 40},
        {"canvas.style.width = '300px'; canvas.removeAttribute('style');", "100x50 x 100x50 100x50 0,0", 100, 50},
        // Offsets and a transform the new attribute does not name are gone with the old style.
        {"canvas.style.position = 'absolute'; canvas.style.left = '30px'; canvas.style.top = '40px';"
         " canvas.removeAttribute('style');",
         "100x50 x 100x50 100x50 0,0", 100, 50},
        {"canvas.style.left = '30px'; canvas.style.top = '40px';"
         " canvas.setAttribute('style', 'position:absolute;width:120px');",
         "100x50 120pxx 120x60 120x60 0,0", 120, 60},
        {"canvas.style.transform = 'matrix(0.5,0,0,0.5,0,0)'; canvas.setAttribute('style', 'width:120px');",
         "100x50 120pxx 120x60 120x60 0,0", 120, 60},
        // The style's own calls write it as the attribute does.
        {"canvas.style.setProperty('width', '160px');", "100x50 160pxx 160x80 160x80 0,0", 160, 80},
        {"canvas.style.width = '300px'; canvas.style.cssText = 'height: 70px';", "100x50 x70px 140x70 140x70 0,0", 140,
         70},
        // cssText reads the declarations as they are: added to, it keeps what was written since.
        {"canvas.style.width = '300px'; canvas.style.cssText += 'height: 30px';", "100x50 300pxx30px 300x30 300x30 0,0",
         300, 30},
        // calc() of the window's sides, read back in a browser's form; one without spaces is refused.
        {"canvas.style.width = 'calc(50vw - 10px)';", "100x50 calc(-10px + 50vw)x 150x75 150x75 0,0", 150, 75},
        {"canvas.style.position = 'absolute'; canvas.style.width = 'calc(100% - 20px)';",
         "100x50 calc(100% - 20px)x 300x150 300x150 0,0", 300, 150},
        {"canvas.style.width = '200px'; canvas.style.width = 'calc(50vw-10px)';", "100x50 200pxx 200x100 200x100 0,0",
         200, 100},
        // A negative size is refused: the size before it stays.
        {"canvas.style.width = '-100px';", "100x50 x 100x50 100x50 0,0", 100, 50},
        {"canvas.style.width = '200px'; canvas.style.width = '-100px';", "100x50 200pxx 200x100 200x100 0,0", 200, 100},
        {"canvas.style.height = '-1e2px';", "100x50 x 100x50 100x50 0,0", 100, 50},
        {"canvas.style.width = '300px'; canvas.setAttribute('style', 'width:-5px');", "100x50 x 100x50 100x50 0,0", 100,
         50},
    };
    for (const auto& c : cases)
        for (int batching = 0; batching < 2; ++batching) {
            const std::string what = std::string(c.style) + " batching " + std::to_string(batching);
            // Blue, with the canvas's bottom-right quarter red.
            startPage(batching == 1,
                      std::string("<html><body><script>\nvar frames = 0, size = '';\n"
                                  "window.addEventListener('load', function () {\n"
                                  "var canvas = document.createElement('canvas'); document.body.appendChild(canvas);"
                                  " canvas.width = 100; canvas.height = 50; var ctx = canvas.getContext('2d');\n") +
                          c.style +
                          "\nvar box = canvas.getBoundingClientRect();\n"
                          "size = canvas.width + 'x' + canvas.height + ' ' + canvas.style.width + 'x' +"
                          " canvas.style.height + ' ' + box.width + 'x' + box.height + ' ' + canvas.clientWidth + 'x' +"
                          " canvas.clientHeight + ' ' + box.left + ',' + box.top;\n"
                          "requestAnimationFrame(function frame() {\n"
                          "  ctx.fillStyle = '#0000ff'; ctx.fillRect(0, 0, 100, 50);\n"
                          "  ctx.fillStyle = '#ff0000'; ctx.fillRect(50, 25, 50, 25);\n"
                          "  frames++; requestAnimationFrame(frame);\n"
                          "});\n});\n</script></body></html>");
            ASSERT_TRUE(framesUntil("frames >= 3")) << what;
            EXPECT_EQ(js("size"), c.size) << what;
            using P = std::array<uint8_t, 4>;
            const std::vector<uint8_t> pixels = shownPixels();
            const int w = c.boxWidth, h = c.boxHeight;
            EXPECT_EQ(pixelAt(pixels, w / 4, h / 4), (P{0, 0, 255, 255})) << what;
            EXPECT_EQ(pixelAt(pixels, w * 3 / 4, h / 4), (P{0, 0, 255, 255})) << what;
            EXPECT_EQ(pixelAt(pixels, w * 3 / 4, h * 3 / 4), (P{255, 0, 0, 255})) << what;
            EXPECT_EQ(pixelAt(pixels, w - 2, h - 2), (P{255, 0, 0, 255})) << what;
            // Beside and below the box the screen is not the page's drawing.
            EXPECT_EQ(pixelAt(pixels, w + 4, h / 2), (P{0, 0, 0, 0})) << what;
            EXPECT_EQ(pixelAt(pixels, w / 2, h + 4), (P{0, 0, 0, 0})) << what;
            // The picture starts on the box's top row, whatever fraction of a row the box's height
            // has: its whole rows from the screen's first down (the left half is all blue).
            int firstRow = -1, rows = 0;
            for (int y = 0; y < 200; ++y)
                if (pixelAt(pixels, w / 4, y) == P{0, 0, 255, 255}) {
                    if (firstRow < 0) firstRow = y;
                    ++rows;
                }
            EXPECT_EQ(firstRow, 0) << what;
            EXPECT_EQ(rows, h) << what;
            closePage();
        }
}

// The fixed-design game: a canvas 640 wide styled 375px, shown at a device ratio of 2 in either
// orientation. Its box is a whole number of device pixels on the sides the screen shows in full,
// and the picture fills every one of them, drawn by 2D or by WebGL through its scissor.
TEST_F(WebScreenCanvasTest, AFixedDesignCanvasFillsEveryDevicePixelOfItsBox) {
    const struct {
        int screenWidth, screenHeight;  // CSS pixels, at a device ratio of 2
        int canvasHeight;               // 640 wide
        int columns, rows;              // red device pixels across and down
    } cases[] = {
        {667, 375, 1136, 750, 750},  // box 375 x 665.625, past the screen's foot
        {667, 375, 320, 750, 375},   // box 375 x 187.5
        {375, 667, 320, 750, 375},
        {375, 667, 1136, 750, 1331},  // 1331.25 device rows
    };
    for (const auto& c : cases)
        for (const char* kind : {"2d", "webgl"}) {
            const std::string what = std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight) + " canvas 640x" +
                                     std::to_string(c.canvasHeight) + " " + kind;
            environment.screen = {static_cast<float>(c.screenWidth), static_cast<float>(c.screenHeight), 2};
            width = c.screenWidth * 2;
            startPage(false, std::string("<html><body><script>\nvar frames = 0, KIND = '") + kind +
                                 "';\nwindow.addEventListener('load', function () {\n"
                                 "var canvas = document.createElement('canvas'); document.body.appendChild(canvas);\n"
                                 "canvas.width = 640; canvas.height = " + std::to_string(c.canvasHeight) +
                                 "; canvas.style.width = '375px';\n"
                                 "var ctx = canvas.getContext(KIND);\n"
                                 "requestAnimationFrame(function frame() {\n"
                                 "  if (KIND === '2d') { ctx.fillStyle = '#ff0000'; ctx.fillRect(0, 0, 640, canvas.height); }\n"
                                 "  else { ctx.enable(ctx.SCISSOR_TEST); ctx.scissor(0, 0, 640, canvas.height);"
                                 " ctx.clearColor(1, 0, 0, 1); ctx.clear(ctx.COLOR_BUFFER_BIT); }\n"
                                 "  frames++; requestAnimationFrame(frame);\n"
                                 "});\n});\n</script></body></html>");
            ASSERT_TRUE(framesUntil("frames >= 3")) << what;
            using P = std::array<uint8_t, 4>;
            const std::vector<uint8_t> pixels = shownPixels();
            int columns = 0, rows = 0;
            for (int x = 0; x < width; ++x)
                if (pixelAt(pixels, x, 100) == P{255, 0, 0, 255}) ++columns;
            for (int y = 0; y < c.screenHeight * 2; ++y)
                if (pixelAt(pixels, 100, y) == P{255, 0, 0, 255}) ++rows;
            EXPECT_EQ(columns, c.columns) << what;
            EXPECT_EQ(rows, c.rows) << what;
            // The rows counted are the box's top ones.
            EXPECT_EQ(pixelAt(pixels, 100, 0), (P{255, 0, 0, 255})) << what;
            closePage();
        }
}

// A scale transform shows the canvas's box scaled from its top left, as matrix() does, one factor
// scaling both sides; the box is the CSS size the page wrote, and the client size and the style
// read back stay the box's before its transform, as a browser's.
TEST_F(WebScreenCanvasTest, AScaleTransformScalesTheShownCanvas) {
    useScreenAroundTheCanvas();
    const struct {
        const char* transform;
        const char* after;  // run after the transform is written
        const char* rect;   // the box's width and height, the client size, the style's width
        int boxWidth, boxHeight;
    } cases[] = {
        {"matrix(0.5, 0, 0, 0.5, 0, 0)", "", "50x25 100x50 ", 50, 25},
        {"scale(0.5)", "", "50x25 100x50 ", 50, 25},
        {"scale(50%)", "", "50x25 100x50 ", 50, 25},
        {"scale(2)", "", "200x100 100x50 ", 200, 100},
        {"scale(2, 1)", "", "200x50 100x50 ", 200, 50},
        {"matrix(0.5, 0, 0, 0.5, 0, 0)", "canvas.style.width = '300px';", "150x75 300x150 300px", 150, 75},
        {"scale(0.5)", "canvas.style.width = '300px'; canvas.style.width = '200px';", "100x50 200x100 200px", 100, 50},
        // The attribute replaces the origin too: it names its own.
        {"scale(0.5)", "canvas.setAttribute('style', 'width:300px;transform:matrix(0.5,0,0,0.5,0,0);transform-origin:0 0');",
         "150x75 300x150 300px", 150, 75},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.transform) + " " + c.after;
        // Blue, with the canvas's bottom-right quarter red.
        startPage(false, std::string("<html><body><script>\nvar frames = 0, size = '';\n"
                                     "window.addEventListener('load', function () {\n"
                                     "var canvas = document.createElement('canvas'); document.body.appendChild(canvas);"
                                     " canvas.width = 100; canvas.height = 50; var ctx = canvas.getContext('2d');\n"
                                     "canvas.style.transformOrigin = '0 0'; canvas.style.transform = '") +
                             c.transform + "'; " + c.after +
                             "\nvar box = canvas.getBoundingClientRect(); size = box.width + 'x' + box.height + ' ' +"
                             " canvas.clientWidth + 'x' + canvas.clientHeight + ' ' + canvas.style.width;\n"
                             "requestAnimationFrame(function frame() {\n"
                             "  ctx.fillStyle = '#0000ff'; ctx.fillRect(0, 0, 100, 50);\n"
                             "  ctx.fillStyle = '#ff0000'; ctx.fillRect(50, 25, 50, 25);\n"
                             "  frames++; requestAnimationFrame(frame);\n"
                             "});\n});\n</script></body></html>");
        ASSERT_TRUE(framesUntil("frames >= 3")) << what;
        EXPECT_EQ(js("size"), c.rect) << what;
        using P = std::array<uint8_t, 4>;
        const std::vector<uint8_t> pixels = shownPixels();
        const int w = c.boxWidth, h = c.boxHeight;
        EXPECT_EQ(pixelAt(pixels, w / 4, h / 4), (P{0, 0, 255, 255})) << what;
        EXPECT_EQ(pixelAt(pixels, w * 3 / 4, h * 3 / 4), (P{255, 0, 0, 255})) << what;
        EXPECT_EQ(pixelAt(pixels, w - 1, h - 1), (P{255, 0, 0, 255})) << what;
        EXPECT_EQ(pixelAt(pixels, w + 2, h / 2), (P{0, 0, 0, 0})) << what;
        EXPECT_EQ(pixelAt(pixels, w / 2, h + 2), (P{0, 0, 0, 0})) << what;
        closePage();
    }
}

// A 100x50 canvas of the kind ("2d" or "webgl"), styled by `style`, drawn blue with its
// bottom-right quarter red every frame; `rect` holds its box, client size and transform as read.
std::string quarteredCanvasPage(const char* kind, const char* style) {
    return std::string("<html><body><script>\nvar frames = 0, rect = '', KIND = '") + kind +
           "';\nwindow.addEventListener('load', function () {\n"
           "var canvas = document.createElement('canvas'); document.body.appendChild(canvas);"
           " canvas.width = 100; canvas.height = 50; var ctx = canvas.getContext(KIND);"
           " var s = canvas.style;\n" +
           style +
           "\nvar r = canvas.getBoundingClientRect(); rect = [r.left, r.top, r.width, r.height].join()"
           " + ' ' + canvas.clientWidth + 'x' + canvas.clientHeight + ' ' + s.transform;\n"
           "requestAnimationFrame(function frame() {\n"
           "  if (KIND === '2d') { ctx.fillStyle = '#0000ff'; ctx.fillRect(0, 0, 100, 50);"
           " ctx.fillStyle = '#ff0000'; ctx.fillRect(50, 25, 50, 25); }\n"
           "  else { ctx.disable(ctx.SCISSOR_TEST); ctx.clearColor(0, 0, 1, 1); ctx.clear(ctx.COLOR_BUFFER_BIT);"
           " ctx.enable(ctx.SCISSOR_TEST); ctx.scissor(50, 0, 50, 25); ctx.clearColor(1, 0, 0, 1);"
           " ctx.clear(ctx.COLOR_BUFFER_BIT); }\n"
           "  frames++; requestAnimationFrame(frame);\n"
           "});\n});\n</script></body></html>";
}

// The box a page's style and transform give the screen canvas, where a browser lays it out: a
// scale turns about the box's centre unless the page moves its origin, a negative one mirrors the
// picture in place, offsets keep their fraction and a side written 0 is a box of none. Each case's
// box and pixels as Chromium has them, drawn by 2D (rows top down) and WebGL (rows bottom up).
TEST_F(WebScreenCanvasTest, TheStyledBoxShowsWhereABrowserShowsIt) {
    useScreenAroundTheCanvas();
    const struct {
        const char* style;
        const char* rect;  // left, top, width, height; the client size; the transform read back
        bool mirrorX, mirrorY;
    } cases[] = {
        {"s.transform = 'scale(-1, 1)';", "0,0,100,50 100x50 scale(-1, 1)", true, false},
        {"s.transform = 'scaleX(-1)';", "0,0,100,50 100x50 scaleX(-1)", true, false},
        {"s.transform = 'scaleY(-1)';", "0,0,100,50 100x50 scaleY(-1)", false, true},
        {"s.transform = 'scale(-1, -1)';", "0,0,100,50 100x50 scale(-1, -1)", true, true},
        {"s.transform = 'scaleX(0.5)';", "25,0,50,50 100x50 scaleX(0.5)", false, false},
        {"s.transform = 'scale(50%)';", "25,12.5,50,25 100x50 scale(0.5)", false, false},
        {"s.transform = 'matrix(0.5,0,0,0.5,10,20)';", "35,32.5,50,25 100x50 matrix(0.5, 0, 0, 0.5, 10, 20)", false,
         false},
        {"s.transformOrigin = 'right bottom'; s.transform = 'scale(0.5)';", "50,25,50,25 100x50 scale(0.5)", false,
         false},
        {"s.position = 'absolute'; s.left = '150px'; s.transformOrigin = '0 0'; s.transform = 'scale(-1, 1)';",
         "50,0,100,50 100x50 scale(-1, 1)", true, false},
        {"s.position = 'absolute'; s.left = '10.5px'; s.top = '20.25px';", "10.5,20.25,100,50 100x50 ", false, false},
        {"s.width = '0px';", "0,0,0,0 0x0 ", false, false},
        {"s.height = '0px';", "0,0,0,0 0x0 ", false, false},
        {"s.width = '200px'; s.height = '0px';", "0,0,200,0 200x0 ", false, false},
    };
    for (const auto& c : cases)
        for (const char* kind : {"2d", "webgl"}) {
            const std::string what = std::string(c.style) + " " + kind;
            // Blue, with the canvas's bottom-right quarter red.
            startPage(false, quarteredCanvasPage(kind, c.style));
            ASSERT_TRUE(framesUntil("frames >= 3")) << what;
            const std::string rect = js("rect");
            EXPECT_EQ(rect, c.rect) << what;
            double left = 0, top = 0, w = 0, h = 0;
            ASSERT_EQ(std::sscanf(rect.c_str(), "%lf,%lf,%lf,%lf", &left, &top, &w, &h), 4) << what;
            using P = std::array<uint8_t, 4>;
            const std::vector<uint8_t> pixels = shownPixels();
            // The centre of each quarter as shown: red where the canvas's bottom right lands.
            for (int qx = 0; qx < 2; ++qx)
                for (int qy = 0; qy < 2; ++qy) {
                    if (w == 0 || h == 0) break;
                    const bool red = (qx == 1) != c.mirrorX && (qy == 1) != c.mirrorY;
                    const int x = static_cast<int>(left + w * (qx == 0 ? 0.25 : 0.75));
                    const int y = static_cast<int>(top + h * (qy == 0 ? 0.25 : 0.75));
                    EXPECT_EQ(pixelAt(pixels, x, y), red ? (P{255, 0, 0, 255}) : (P{0, 0, 255, 255}))
                        << what << " at " << x << "," << y;
                }
            // Beside and below the box, and everywhere for a box of none, the screen is not the drawing.
            EXPECT_EQ(pixelAt(pixels, static_cast<int>(left + w) + 3, static_cast<int>(top + h / 2)), (P{0, 0, 0, 0}))
                << what;
            EXPECT_EQ(pixelAt(pixels, static_cast<int>(left + w / 2), static_cast<int>(top + h) + 3), (P{0, 0, 0, 0}))
                << what;
            if (left > 3)
                EXPECT_EQ(pixelAt(pixels, static_cast<int>(left) - 3, static_cast<int>(top + h / 2)), (P{0, 0, 0, 0}))
                    << what;
            if (w == 0 || h == 0) EXPECT_EQ(pixelAt(pixels, 20, 20), (P{0, 0, 0, 0})) << what;
            closePage();
        }
}

// A page's translation, a list of functions and a quarter turn, and the device's quarter turn:
// the box where a browser lays it out (a turned box's rect its bounds) and the canvas's red
// bottom-right quarter where a browser shows it, the view keeping the whole screen.
TEST_F(WebScreenCanvasTest, TurnsTranslationsAndListsShowAsABrowserShowsThem) {
    useScreenAroundTheCanvas();
    const struct {
        const char* style;
        const char* rect;  // left, top, width, height; the client size; the transform read back
        int redX, redY, blueX, blueY;
    } cases[] = {
        {"s.position = 'absolute'; s.left = '50%'; s.top = '50%'; s.transform = 'translate(-50%,-50%)';",
         "110,75,100,50 100x50 translate(-50%, -50%)", 185, 112, 135, 87},
        {"s.transform = 'translate(10px,20px) scale(0.5)';", "35,32.5,50,25 100x50 translate(10px, 20px) scale(0.5)",
         72, 51, 47, 38},
        {"s.transform = 'rotate(90deg)';", "25,-25,50,100 100x50 rotate(90deg)", 37, 50, 62, 50},
        {"larch_native.setCanvasStyleTransform(0, 1, -1, 0, 0, 0);", "25,-25,50,100 100x50 ", 37, 50, 62, 50},
    };
    for (const auto& c : cases)
        for (const char* kind : {"2d", "webgl"}) {
            const std::string what = std::string(c.style) + " " + kind;
            startPage(false, quarteredCanvasPage(kind, c.style));
            ASSERT_TRUE(framesUntil("frames >= 3")) << what;
            EXPECT_EQ(js("rect"), c.rect) << what;
            using P = std::array<uint8_t, 4>;
            const std::vector<uint8_t> pixels = shownPixels();
            ASSERT_EQ(pixels.size(), 320u * 200u * 4u) << what;
            EXPECT_EQ(pixelAt(pixels, c.redX, c.redY), (P{255, 0, 0, 255})) << what;
            EXPECT_EQ(pixelAt(pixels, c.blueX, c.blueY), (P{0, 0, 255, 255})) << what;
            EXPECT_EQ(pixelAt(pixels, 5, 100), (P{0, 0, 0, 0})) << what;
            EXPECT_EQ(pixelAt(pixels, 300, 100), (P{0, 0, 0, 0})) << what;
            closePage();
        }
}

// A paused game asks for frames and draws nothing: the screen keeps its last picture.
TEST_F(WebScreenCanvasTest, TheLastPictureStaysWhileTheGameDrawsNothing) {
    useScreenAroundTheCanvas();
    for (const char* drawing : {kWebGLDrawing, k2DDrawing}) {
        for (int batching = 0; batching < 2; ++batching) {
            const std::string what =
                std::string(drawing == kWebGLDrawing ? "webgl" : "2d") + ", batching " + std::to_string(batching);
            startPage(batching == 1, sizingPage(kSizingOrders[0], drawing, 2));
            ASSERT_TRUE(framesUntil("frames >= 6")) << what;
            runFrames(3);
            expectDrawing(shownPixels(), what);
            closePage();
        }
    }
}

// What a page reads back from its screen canvas: rows from the top, at the canvas's place on a
// screen larger than it, for 2D (getImageData) and WebGL (readPixels, rows from the bottom).
constexpr const char* kReadBackPage = R"HTML(<html><body><script>
var read = '';
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  document.body.appendChild(canvas);
  canvas.width = 300; canvas.height = 150;
  var ctx = canvas.getContext(KIND);
  function pixel(x, y) {
    if (KIND === '2d') return Array.prototype.join.call(ctx.getImageData(x, y, 1, 1).data);
    var out = new Uint8Array(4);
    ctx.readPixels(x, 149 - y, 1, 1, ctx.RGBA, ctx.UNSIGNED_BYTE, out);
    return Array.prototype.join.call(out);
  }
  requestAnimationFrame(function () {
    if (KIND === '2d') {
      ctx.fillStyle = '#ff0000'; ctx.fillRect(0, 0, 300, 10);
      ctx.fillStyle = '#0000ff'; ctx.fillRect(0, 10, 300, 140);
    } else {
      ctx.clearColor(0, 0, 1, 1); ctx.clear(ctx.COLOR_BUFFER_BIT);
      ctx.enable(ctx.SCISSOR_TEST); ctx.scissor(0, 140, 300, 10);
      ctx.clearColor(1, 0, 0, 1); ctx.clear(ctx.COLOR_BUFFER_BIT);
    }
    read = pixel(5, 5) + ' ' + pixel(5, 100) + ' ' + pixel(295, 145);
  });
});
</script></body></html>)HTML";

TEST_F(WebScreenCanvasTest, ReadsOfTheScreenCanvasComeFromItsPlace) {
    useScreenAroundTheCanvas();
    for (const char* kind : {"2d", "webgl"})
        for (int batching = 0; batching < 2; ++batching) {
            const std::string what = std::string(kind) + ", batching " + std::to_string(batching);
            std::string page = kReadBackPage;
            page.replace(page.find("<script>") + 8, 0, std::string("\nvar KIND = '") + kind + "';");
            startPage(batching == 1, page);
            ASSERT_TRUE(framesUntil("read !== ''")) << what;
            EXPECT_EQ(js("read"), "255,0,0,255 0,0,255,255 0,0,255,255") << what;
            closePage();
        }
}

// A page that draws once, as it loads, and reads its screen canvas then, two frames later and
// from a timer: every read gives the picture the screen shows, as a browser's canvas does, though
// the screen's own storage holds nothing defined once a frame is presented.
constexpr const char* kDrawOncePage = R"HTML(<html><body><canvas id='c' width='100' height='100'></canvas><script>
var reads = [];
var canvas = document.getElementById('c'), ctx = canvas.getContext('2d');
ctx.fillStyle = 'red'; ctx.fillRect(0, 0, 100, 100);
function report() {
  reads.push(Array.prototype.join.call(ctx.getImageData(50, 50, 1, 1).data) + ' ' + canvas.toDataURL());
}
report();
setTimeout(report, 500);
requestAnimationFrame(function () { requestAnimationFrame(report); });
</script></body></html>)HTML";

TEST_F(WebScreenCanvasTest, ReadsInAnyTaskGiveThePictureTheScreenShows) {
    useScreenAroundTheCanvas();
    for (int batching = 0; batching < 2; ++batching) {
        startPage(batching == 1, kDrawOncePage);
        ASSERT_TRUE(framesUntil("reads.length === 3")) << batching;
        for (int i = 0; i < 3; ++i) {
            const std::string read = js("reads[" + std::to_string(i) + "]");
            const std::string what = "batching " + std::to_string(batching) + ", read " + std::to_string(i);
            EXPECT_EQ(read.substr(0, read.find(' ')), "255,0,0,255") << what;
            const std::string prefix = "data:image/png;base64,";
            const std::string url = read.substr(read.find(' ') + 1);
            ASSERT_EQ(url.substr(0, prefix.size()), prefix) << what;
            const std::string png = Base64::decode(std::string_view(url).substr(prefix.size()));
            testing::RgbaImage image;
            ASSERT_TRUE(testing::readPngBytes({reinterpret_cast<const uint8_t*>(png.data()), png.size()}, image)) << what;
            ASSERT_EQ(image.width, 100u) << what;
            const uint8_t* middle = image.at(50, 50);
            EXPECT_EQ(std::vector<int>(middle, middle + 4), (std::vector<int>{255, 0, 0, 255})) << what;
        }
        closePage();
    }
}

// A second WebGL context (a canvas never put into the document) beside the screen's: GL's default
// state, the attributes it asked for and a depth buffer that works.
constexpr const char* kSecondContextPage = R"HTML(<html><body><script>
var report = '';
window.addEventListener('load', function () {
  var screen = document.createElement('canvas');
  document.body.appendChild(screen);
  screen.width = 64; screen.height = 48;
  var first = screen.getContext('webgl');
  first.enable(first.BLEND);
  first.blendFunc(first.SRC_ALPHA, first.ONE_MINUS_SRC_ALPHA);
  first.bindTexture(first.TEXTURE_2D, first.createTexture());
  var other = document.createElement('canvas');
  other.width = 20; other.height = 10;
  var gl = other.getContext('webgl', { alpha: false, stencil: true, premultipliedAlpha: false });
  var plain = document.createElement('canvas').getContext('webgl');
  var attributes = gl.getContextAttributes(), defaults = plain.getContextAttributes();
  var facts = [
    gl.getParameter(gl.BLEND) === false, gl.getParameter(gl.BLEND_SRC_RGB) === gl.ONE,
    gl.getParameter(gl.BLEND_DST_RGB) === gl.ZERO, gl.getParameter(gl.TEXTURE_BINDING_2D) === null,
    gl.getParameter(gl.DEPTH_BITS) > 0, gl.getParameter(gl.STENCIL_BITS) > 0,
    plain.getParameter(plain.DEPTH_BITS) > 0, plain.getParameter(plain.STENCIL_BITS) === 0,
    attributes.alpha === false, attributes.depth === true, attributes.stencil === true,
    attributes.premultipliedAlpha === false, attributes.antialias === false,
    defaults.alpha === true, defaults.stencil === false, defaults.premultipliedAlpha === true,
    gl.drawingBufferWidth === 20, gl.drawingBufferHeight === 10, first.drawingBufferWidth === 64];
  report = facts.map(function (fact) { return fact ? 1 : 0; }).join('');
  // Depth: a far quad drawn after a near one stays behind it; no alpha: transparent reads opaque.
  var program = gl.createProgram();
  function shader(type, text) { var s = gl.createShader(type); gl.shaderSource(s, text); gl.compileShader(s); return s; }
  gl.attachShader(program, shader(gl.VERTEX_SHADER,
    'attribute vec2 p; uniform float z; void main() { gl_Position = vec4(p, z, 1.0); }'));
  gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
    'precision mediump float; uniform vec4 tint; void main() { gl_FragColor = tint; }'));
  gl.bindAttribLocation(program, 0, 'p');
  gl.linkProgram(program);
  gl.useProgram(program);
  gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 8, 0);
  gl.clearColor(0, 0, 0, 0);
  gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
  gl.enable(gl.DEPTH_TEST);
  gl.uniform1f(gl.getUniformLocation(program, 'z'), 0.2);
  gl.uniform4f(gl.getUniformLocation(program, 'tint'), 1, 0, 0, 1);
  gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  gl.uniform1f(gl.getUniformLocation(program, 'z'), 0.6);
  gl.uniform4f(gl.getUniformLocation(program, 'tint'), 0, 1, 0, 1);
  gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  var pixel = new Uint8Array(4);
  gl.readPixels(5, 5, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
  gl.disable(gl.DEPTH_TEST);
  gl.clear(gl.COLOR_BUFFER_BIT);
  var cleared = new Uint8Array(4);
  gl.readPixels(5, 5, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, cleared);
  report += ' ' + Array.prototype.join.call(pixel) + ' ' + Array.prototype.join.call(cleared);
  // The first context's own state is its own.
  report += ' ' + (first.getParameter(first.BLEND_SRC_RGB) === first.SRC_ALPHA ? 1 : 0) +
            (first.getParameter(first.TEXTURE_BINDING_2D) !== null ? 1 : 0);
});
</script></body></html>)HTML";

TEST_F(WebScreenCanvasTest, ASecondContextStartsWithItsOwnStateAndTheAttributesItAskedFor) {
    for (int batching = 0; batching < 2; ++batching) {
        startPage(batching == 1, kSecondContextPage);
        ASSERT_TRUE(framesUntil("report !== ''")) << batching;
        EXPECT_EQ(js("report"), "1111111111111111111 255,0,0,255 0,0,0,255 11") << batching;
        closePage();
    }
}

// The screen canvas's picture as a PNG data URL, drawn with half alpha: the colour divided by it,
// as a browser exports premultiplied drawing buffers.
constexpr const char* kDataUrlPage = R"HTML(<html><body><script>
var url = '';
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  document.body.appendChild(canvas);
  canvas.width = 64; canvas.height = 48;
  var gl = canvas.getContext('webgl');
  requestAnimationFrame(function () {
    gl.clearColor(0, 0, 0, 0);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.enable(gl.SCISSOR_TEST);
    gl.scissor(0, 24, 32, 24);
    gl.clearColor(0.5, 0, 0.25, 0.5);
    gl.clear(gl.COLOR_BUFFER_BIT);
    url = canvas.toDataURL();
  });
});
</script></body></html>)HTML";

TEST_F(WebScreenCanvasTest, ToDataURLGivesThePictureNotPremultiplied) {
    for (int batching = 0; batching < 2; ++batching) {
        startPage(batching == 1, kDataUrlPage);
        ASSERT_TRUE(framesUntil("url !== ''")) << batching;
        const std::string url = js("url");
        const std::string prefix = "data:image/png;base64,";
        ASSERT_EQ(url.substr(0, prefix.size()), prefix) << batching;
        const std::string png = Base64::decode(std::string_view(url).substr(prefix.size()));
        testing::RgbaImage image;
        std::string error;
        ASSERT_TRUE(testing::readPngBytes({reinterpret_cast<const uint8_t*>(png.data()), png.size()}, image, &error))
            << error;
        ASSERT_EQ(image.width, 64u);
        ASSERT_EQ(image.height, 48u);
        // The top-left quarter (GL's upper rows) has the half-transparent colour, the rest nothing.
        const uint8_t* drawn = image.at(4, 4);
        EXPECT_EQ(std::vector<int>(drawn, drawn + 4), (std::vector<int>{255, 0, 128, 128})) << batching;
        const uint8_t* empty = image.at(60, 44);
        EXPECT_EQ(empty[3], 0) << batching;
        closePage();
    }
}

// toDataURL('image/jpeg', quality) as a browser writes it: a JPEG of the picture laid over black
// (JPEG has no alpha), at the quality when it is a number from 0 to 1, else 0.92; any other type
// gives a PNG. The screen's WebGL canvas draws a half-transparent colour in its top-left quarter;
// an off-screen 2D canvas is opaque red on the left and half-transparent blue on the right.
constexpr const char* kJpegPage = R"HTML(<html><body><script>
var urls = null;
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  document.body.appendChild(canvas);
  canvas.width = 64; canvas.height = 48;
  var gl = canvas.getContext('webgl');
  var flat = document.createElement('canvas');
  flat.width = 32; flat.height = 32;
  var ctx = flat.getContext('2d');
  ctx.fillStyle = '#ff0000'; ctx.fillRect(0, 0, 16, 32);
  ctx.fillStyle = 'rgba(0,0,255,0.5)'; ctx.fillRect(16, 0, 16, 32);
  requestAnimationFrame(function () {
    gl.clearColor(0, 0, 0, 0);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.enable(gl.SCISSOR_TEST);
    gl.scissor(0, 24, 32, 24);
    gl.clearColor(0.5, 0, 0.25, 0.5);
    gl.clear(gl.COLOR_BUFFER_BIT);
    urls = {
      gl: canvas.toDataURL('image/jpeg'), glNamedAgain: canvas.toDataURL('IMAGE/JPEG', 0.92),
      flat: flat.toDataURL('image/jpeg'), best: flat.toDataURL('image/jpeg', 1), worst: flat.toDataURL('image/jpeg', 0),
      text: flat.toDataURL('image/jpeg', '0.1'), beyond: flat.toDataURL('image/jpeg', 7),
      webp: flat.toDataURL('image/webp'), none: flat.toDataURL()
    };
  });
});
</script></body></html>)HTML";

// The RGB pixels of a JPEG data URL; empty when it is none.
std::vector<uint8_t> decodeJpegDataUrl(const std::string& url, int& width, int& height) {
    const std::string prefix = "data:image/jpeg;base64,";
    if (!url.starts_with(prefix)) return {};
    const std::string jpeg = Base64::decode(std::string_view(url).substr(prefix.size()));
    PixelBuffer pixels = ImageCodec::decodeFromMemory(
        std::span(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size()), &width, &height, GL_UNSIGNED_BYTE, 3,
        false, false);
    if (!pixels) return {};
    return {pixels.get(), pixels.get() + static_cast<size_t>(width) * height * 3};
}

TEST_F(WebScreenCanvasTest, ToDataURLWritesAJpegOverBlackWhenAskedFor) {
    for (int batching = 0; batching < 2; ++batching) {
        startPage(batching == 1, kJpegPage);
        ASSERT_TRUE(framesUntil("urls !== null")) << batching;
        const auto near = [](const std::vector<uint8_t>& rgb, int width, int x, int y, std::array<int, 3> expected) {
            const size_t at = (static_cast<size_t>(y) * width + x) * 3;
            for (size_t c = 0; c < 3; ++c)
                if (at + c >= rgb.size() || std::abs(rgb[at + c] - expected[c]) > 12) return false;
            return true;
        };
        int width = 0, height = 0;
        const std::vector<uint8_t> gl = decodeJpegDataUrl(js("urls.gl"), width, height);
        ASSERT_EQ(width, 64) << batching;
        ASSERT_EQ(height, 48) << batching;
        EXPECT_TRUE(near(gl, width, 8, 8, {128, 0, 64})) << batching;
        EXPECT_TRUE(near(gl, width, 56, 40, {0, 0, 0})) << batching;
        EXPECT_EQ(js("urls.glNamedAgain === urls.gl"), "true") << batching;

        const std::vector<uint8_t> flat = decodeJpegDataUrl(js("urls.flat"), width, height);
        ASSERT_EQ(width, 32) << batching;
        EXPECT_TRUE(near(flat, width, 4, 16, {255, 0, 0})) << batching;
        EXPECT_TRUE(near(flat, width, 28, 16, {0, 0, 128})) << batching;
        // A lower quality writes fewer bytes; a quality that is no number from 0 to 1 is the default.
        EXPECT_EQ(js("urls.best.length > urls.flat.length && urls.flat.length > urls.worst.length"), "true")
            << batching;
        EXPECT_EQ(js("urls.text === urls.flat && urls.beyond === urls.flat"), "true") << batching;
        EXPECT_EQ(js("urls.webp.indexOf('data:image/png;base64,') + ' ' + urls.none.indexOf('data:image/png;base64,')"),
                  "0 0")
            << batching;
        closePage();
    }
}

// A canvas with no pixels (a side of 0) exports as a browser's does: "data:,", whatever the type
// asked for, 2D or WebGL, with or without a context.
TEST_F(WebScreenCanvasTest, ToDataURLOfACanvasWithoutPixelsIsAnEmptyDataURL) {
    for (int batching = 0; batching < 2; ++batching) {
        startPage(batching == 1, R"HTML(<html><body><script>
var urls = null;
window.addEventListener('load', function () {
  function canvas(width, height, type) {
    var c = document.createElement('canvas');
    c.width = width; c.height = height;
    if (type) c.getContext(type);
    return c;
  }
  var all = [canvas(0, 0, '2d'), canvas(0, 10, '2d'), canvas(10, 0, '2d'), canvas(0, 0, 'webgl'), canvas(0, 0)];
  var shrunk = canvas(16, 16, '2d');
  shrunk.width = 0;
  all.push(shrunk);
  urls = all.map(function (c) {
    return [c.toDataURL('image/jpeg'), c.toDataURL(), c.toDataURL('image/png', 1)].join(' ');
  }).join('|');
});
</script></body></html>)HTML");
        ASSERT_TRUE(framesUntil("urls !== null")) << batching;
        const std::string none = "data:, data:, data:,";
        EXPECT_EQ(js("urls"), none + "|" + none + "|" + none + "|" + none + "|" + none + "|" + none) << batching;
        closePage();
    }
}

// Canvases drawn into the screen's 2D canvas as images: an off-screen 2D canvas and an off-screen
// WebGL canvas, whole and in part, scaled.
constexpr const char* kCanvasSourcePage = R"HTML(<html><body><script>
var frames = 0;
window.addEventListener('load', function () {
  var screen = document.createElement('canvas');
  screen.width = 64; screen.height = 48;
  document.body.appendChild(screen);
  var ctx = screen.getContext('2d');
  var sprite = document.createElement('canvas');
  sprite.width = 8; sprite.height = 8;
  var spriteContext = sprite.getContext('2d');
  spriteContext.fillStyle = '#ff0000'; spriteContext.fillRect(0, 0, 8, 4);
  spriteContext.fillStyle = '#00ff00'; spriteContext.fillRect(0, 4, 8, 4);
  var picture = document.createElement('canvas');
  picture.width = 10; picture.height = 10;
  var gl = picture.getContext('webgl');
  gl.clearColor(1, 1, 0, 1);
  gl.clear(gl.COLOR_BUFFER_BIT);
  function draw() {
    ctx.fillStyle = '#0000ff'; ctx.fillRect(0, 0, 64, 48);
    ctx.drawImage(sprite, 4, 4);
    ctx.drawImage(sprite, 20, 4, 16, 16);
    ctx.drawImage(sprite, 0, 4, 8, 4, 40, 4, 8, 8);
    ctx.drawImage(picture, 4, 30);
    frames++;
    requestAnimationFrame(draw);
  }
  requestAnimationFrame(draw);
});
</script></body></html>)HTML";

TEST_F(WebScreenCanvasTest, ACanvasIsDrawnAsAnImage) {
    using P = std::array<uint8_t, 4>;
    for (int batching = 0; batching < 2; ++batching) {
        const std::string what = "batching " + std::to_string(batching);
        startPage(batching == 1, kCanvasSourcePage);
        ASSERT_TRUE(framesUntil("frames >= 2")) << what;
        const std::vector<uint8_t> pixels = screenPixels();
        // The sprite at its own size: red above green.
        EXPECT_EQ(pixelAt(pixels, 6, 5), (P{255, 0, 0, 255})) << what;
        EXPECT_EQ(pixelAt(pixels, 6, 10), (P{0, 255, 0, 255})) << what;
        // Scaled to 16 x 16.
        EXPECT_EQ(pixelAt(pixels, 28, 7), (P{255, 0, 0, 255})) << what;
        EXPECT_EQ(pixelAt(pixels, 28, 16), (P{0, 255, 0, 255})) << what;
        // Its green half alone, made 8 x 8.
        EXPECT_EQ(pixelAt(pixels, 44, 5), (P{0, 255, 0, 255})) << what;
        EXPECT_EQ(pixelAt(pixels, 44, 10), (P{0, 255, 0, 255})) << what;
        // The WebGL canvas's yellow, and the background around everything.
        EXPECT_EQ(pixelAt(pixels, 9, 35), (P{255, 255, 0, 255})) << what;
        EXPECT_EQ(pixelAt(pixels, 2, 2), (P{0, 0, 255, 255})) << what;
        EXPECT_EQ(pixelAt(pixels, 16, 35), (P{0, 0, 255, 255})) << what;
        closePage();
    }
}

}  // namespace
}  // namespace larch::playertest
