// A framework's renderer as it draws in the player (runtime mode 0), with the batch recorder off
// and on: textures rendered through framebuffers and drawn later, framebuffers left bound across
// frame ends and deleted between frames, 2D canvases uploaded into WebGL textures every frame, a
// WebGL canvas never put into the document, and a 2D canvas as the screen canvas. Each page reads
// its pixels back as letters; both settings must read alike, as a browser would draw them.
#include "tests/engine/scripts/web_canvas_page_fixture.h"
#include "tests/support/log_capture.h"

#include <string>

namespace larch::playertest {
namespace {

// Letters for read pixels (r, g, b, y opaque red, green, blue, yellow; . transparent; w white) and
// a sprite renderer as frameworks write theirs: one textured quad program, premultiplied blending.
constexpr const char* kRendererScript = R"JS(
var report = [], done = false;
function letter(d, i) {
  var p = [d[i], d[i + 1], d[i + 2], d[i + 3]].join();
  return p === '255,0,0,255' ? 'r' : p === '0,255,0,255' ? 'g' : p === '0,0,255,255' ? 'b' :
         p === '255,255,0,255' ? 'y' : p === '0,0,0,0' ? '.' : p === '255,255,255,255' ? 'w' : '(' + p + ')';
}
// Pixels (x, y) of GL's rows, as letters.
function read(gl, points) {
  var out = new Uint8Array(4), text = '';
  points.forEach(function (at) {
    gl.readPixels(at[0], at[1], 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, out);
    text += letter(out, 0);
  });
  return text;
}
function Renderer(gl) {
  function shader(type, text) { var s = gl.createShader(type); gl.shaderSource(s, text); gl.compileShader(s); return s; }
  var program = gl.createProgram();
  gl.attachShader(program, shader(gl.VERTEX_SHADER, 'attribute vec2 p; uniform vec4 r; varying vec2 t;' +
    ' void main() { t = p; gl_Position = vec4(r.xy + p * r.zw, 0.0, 1.0); }'));
  gl.attachShader(program, shader(gl.FRAGMENT_SHADER, 'precision mediump float; uniform sampler2D s; varying vec2 t;' +
    ' void main() { gl_FragColor = texture2D(s, t); }'));
  gl.linkProgram(program);
  var where = gl.getUniformLocation(program, 'r'), sampler = gl.getUniformLocation(program, 's');
  var position = gl.getAttribLocation(program, 'p');
  var buffer = gl.createBuffer();
  gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([0, 0, 1, 0, 0, 1, 1, 1]), gl.STATIC_DRAW);
  this.texture = function (width, height, pixels) {
    var texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    if (pixels === undefined || pixels instanceof Uint8Array)
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE, pixels || null);
    else gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    return texture;
  };
  this.upload = function (texture, source) {
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, source);
  };
  // A sprite over the clip-space box (x, y, w, h).
  this.sprite = function (texture, x, y, w, h) {
    gl.useProgram(program);
    gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
    gl.enableVertexAttribArray(position);
    gl.vertexAttribPointer(position, 2, gl.FLOAT, false, 8, 0);
    gl.enable(gl.BLEND);
    gl.blendFunc(gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
    gl.activeTexture(gl.TEXTURE0);
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.uniform1i(sampler, 0);
    gl.uniform4f(where, x, y, w, h);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  };
  // generateTexture: a render texture of the size, its framebuffer, the drawing, then the screen.
  this.target = function (width, height) {
    var texture = this.texture(width, height);
    var framebuffer = gl.createFramebuffer();
    gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
    return { texture: texture, framebuffer: framebuffer, width: width, height: height };
  };
  this.begin = function (target, canvasWidth, canvasHeight) {
    gl.bindFramebuffer(gl.FRAMEBUFFER, target ? target.framebuffer : null);
    if (target) gl.viewport(0, 0, target.width, target.height);
    else gl.viewport(0, 0, canvasWidth, canvasHeight);
    gl.clearColor(0, 0, 0, 0);
    gl.clear(gl.COLOR_BUFFER_BIT);
  };
}
// A 2D canvas of one colour, with a line of text in another when asked.
function painted(width, height, colour, text) {
  var canvas = document.createElement('canvas');
  canvas.width = width; canvas.height = height;
  var c = canvas.getContext('2d');
  c.fillStyle = colour;
  c.fillRect(0, 0, width, height);
  if (text) { c.fillStyle = '#ffffff'; c.font = '8px sans-serif'; c.fillText(text, 1, 7); }
  return canvas;
}
// The page's frames: each step runs in a frame of its own, the next frame reads the screen canvas.
function frames(steps) {
  var at = 0;
  requestAnimationFrame(function frame() {
    if (at < steps.length) {
      var answer = steps[at++]();
      if (answer !== undefined) report.push(answer);
      requestAnimationFrame(frame);
    } else {
      done = true;
    }
  });
}
)JS";

// Puts the shared helpers and the test's body into one script element, helpers first, so the body
// can use Renderer, painted and frames at once. The body must not contain a closing script tag,
// since that would end the element early.
std::string page(const char* body) {
    return std::string("<html><body><script>\n") + kRendererScript + body + "\n</script></body></html>";
}

// A 64 x 48 screen canvas. The render texture is 16 x 16; its left half gets the sprite texture.
// The screen shows the render texture over the left half of a blue background.
constexpr const char* kRenderTexturePage = R"JS(
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  canvas.width = 64; canvas.height = 48;
  document.body.appendChild(canvas);
  var gl = canvas.getContext('webgl');
  var renderer = new Renderer(gl), blue = renderer.texture(1, 1, new Uint8Array([0, 0, 255, 255]));
  var source = painted(4, 4, '#ff0000'), sourceTexture = renderer.texture(0, 0, source), target = null;
  // Left half of the screen: the render texture, left quarter its sprite half.
  var points = [[8, 24], [24, 24], [48, 24]];
  function render(colour) {
    source.getContext('2d').fillStyle = colour;
    source.getContext('2d').fillRect(0, 0, 4, 4);
    renderer.upload(sourceTexture, source);
    renderer.begin(target);
    renderer.sprite(sourceTexture, -1, -1, 1, 2);
  }
  function show() {
    renderer.begin(null, 64, 48);
    renderer.sprite(blue, -1, -1, 2, 2);
    renderer.sprite(target.texture, -1, -1, 1, 2);
    return read(gl, points);
  }
  frames([
    function () { target = renderer.target(16, 16); render('#ff0000'); return show(); },
    // The render texture drawn again in a later frame, nothing rendered into it.
    function () { return show(); },
    // Rendered into, and the frame ends with its framebuffer still bound.
    function () { show(); render('#00ff00'); },
    function () { return show(); },
    // A new render texture of another size in place of the deleted one.
    function () {
      gl.deleteFramebuffer(target.framebuffer);
      gl.deleteTexture(target.texture);
      target = renderer.target(32, 8);
      render('#ffff00');
      return show();
    },
    // Read back from the render texture's framebuffer itself.
    function () {
      gl.bindFramebuffer(gl.FRAMEBUFFER, target.framebuffer);
      var inside = read(gl, [[4, 4], [28, 4]]);
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      return inside + ' ' + gl.checkFramebufferStatus(gl.FRAMEBUFFER) + ' ' + gl.getError();
    },
    // The last frame ends with the render texture's framebuffer bound: the screen shows the
    // canvas's own picture all the same.
    function () { show(); render('#00ff00'); }
  ]);
});
)JS";

// The parameter says whether the batch recorder is on and is handed to startPage, so each test
// below runs once with each setting against the same expected values.
class WebRenderToTextureTest : public WebCanvasPageTest, public ::testing::WithParamInterface<bool> {
protected:
    // A pixel of the last frame shown, top row first, as "r,g,b,a".
    std::string shownAt(int x, int y) {
        // Taken anew at each call, so successive calls read whatever the screen shows at that
        // moment.
        const std::vector<uint8_t> pixels = screenPixels();
        // Four bytes per pixel, rows from the top. On a screen 64 wide, (8, 24) starts at byte (24
        // * 64 + 8) * 4 = 6176. GL's own reads in the page scripts count rows from the bottom
        // instead.
        const size_t i = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4;
        // An empty or short capture gives a word that equals no colour, so the check fails with a
        // readable message instead of reading past the end.
        if (pixels.size() < i + 4) return "none";
        return std::to_string(pixels[i]) + "," + std::to_string(pixels[i + 1]) + "," + std::to_string(pixels[i + 2]) +
               "," + std::to_string(pixels[i + 3]);
    }
};

// The page's last step leaves a framebuffer bound on purpose, so the test reads pixels in two
// ways: through the page's report while the steps run, and from the screen once they are over.
TEST_P(WebRenderToTextureTest, TexturesRenderedThroughFramebuffersHoldTheirDrawing) {
    testing::LogCapture log;
    startPage(GetParam(), page(kRenderTexturePage));
    // The page sets done in the frame after its last step, so by then each step has run and its
    // frame has ended.
    ASSERT_TRUE(framesUntil("done"));
    // The render texture covers x 0 to 32 and its sprite half x 0 to 16. So the point at 8 gives
    // the sprite's colour, the one at 24 shows blue through the transparent half, and the one at
    // 48 is plain background. Steps that return nothing add no entry, so seven steps leave five.
    // The last entry reads inside the 32 x 8 texture: yellow at x 4, transparent at x 28, then the
    // code for a complete framebuffer and no GL error.
    EXPECT_EQ(js("report.join(' | ')"), "rbb | rbb | gbb | ybb | y. 36053 0");
    // Nothing draws any more in these frames; they let the picture of the last step reach the
    // screen.
    runFrames(2);
    // The last step first shows the yellow texture on the canvas and then renders green into the
    // texture. Yellow is therefore right: green here would mean that the screen took the bound
    // framebuffer, or the texture's later content.
    EXPECT_EQ(shownAt(8, 24), "255,255,0,255");
    // The transparent half of the render texture, with the blue background showing through as in
    // the page's own reads.
    EXPECT_EQ(shownAt(24, 24), "0,0,255,255");
    EXPECT_EQ(shownAt(48, 24), "0,0,255,255");
    EXPECT_FALSE(log.has("", "context is lost"));
}

// Sprites drawn on 2D canvases, text among them, uploaded into WebGL textures every frame; one of
// them drawn by a WebGL canvas never put into the document and read back.
constexpr const char* kCanvasUploadsPage = R"JS(
window.addEventListener('load', function () {
  var probe = document.createElement('canvas');
  probe.width = 8; probe.height = 8;
  var offscreen = probe.getContext('webgl');
  var canvas = document.createElement('canvas');
  canvas.width = 64; canvas.height = 48;
  document.body.appendChild(canvas);
  var gl = canvas.getContext('webgl');
  var renderer = new Renderer(gl), offscreenRenderer = new Renderer(offscreen);
  var label = painted(16, 8, '#0000ff', 'Hi'), tile = painted(4, 4, '#ff0000');
  var labelTexture = renderer.texture(0, 0, label), tileTexture = renderer.texture(0, 0, tile);
  var probeTexture = renderer.texture(1, 1, new Uint8Array(4));
  var offscreenTile = offscreenRenderer.texture(0, 0, tile);
  var points = [[4, 40], [60, 26], [24, 8], [56, 8]];
  function draw(colour) {
    tile.getContext('2d').fillStyle = colour;
    tile.getContext('2d').fillRect(0, 0, 4, 4);
    renderer.upload(tileTexture, tile);
    renderer.upload(labelTexture, label);
    offscreenRenderer.upload(offscreenTile, tile);
    offscreenRenderer.begin(null, 8, 8);
    offscreenRenderer.sprite(offscreenTile, -1, -1, 2, 2);
    var own = read(offscreen, [[4, 4]]);
    renderer.upload(probeTexture, probe);
    renderer.begin(null, 64, 48);
    renderer.sprite(tileTexture, -1, 0, 1, 1);
    renderer.sprite(labelTexture, 0, 0, 1, 1);
    renderer.sprite(probeTexture, -1, -1, 2, 1);
    return own + ' ' + read(gl, points);
  }
  frames([
    function () { return draw('#ff0000'); },
    function () { return draw('#00ff00'); },
    function () { return draw('#ffff00'); }
  ]);
});
)JS";

// The tile changes colour in each frame and is uploaded again, so a texture still holding the
// frame before would repeat the previous letter.
TEST_P(WebRenderToTextureTest, CanvasesUploadedEveryFrameShowTheirPictureOfThatFrame) {
    testing::LogCapture log;
    startPage(GetParam(), page(kCanvasUploadsPage));
    ASSERT_TRUE(framesUntil("done"));
    // The letter before the space is read from the canvas outside the document. The next four are
    // the tile at the top left, the label at the top right, and two points of the lower half,
    // which shows that same canvas as a texture. So the first, second, fourth and fifth letters
    // change together while the label stays blue. Its point falls on column 14 of the 16 wide
    // label, to the right of the short text.
    EXPECT_EQ(js("report.join(' | ')"), "r rbrr | g gbgg | y ybyy");
    EXPECT_FALSE(log.has("", "context is lost"));
}

// A canvas game: the screen canvas is a 2D canvas; sprites and a text canvas are drawn into it
// with drawImage every frame.
constexpr const char* kCanvasGamePage = R"JS(
var screen;
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  canvas.width = 64; canvas.height = 48;
  document.body.appendChild(canvas);
  screen = canvas.getContext('2d');
  var label = painted(16, 8, '#0000ff', 'Hi'), tile = painted(8, 8, '#ff0000');
  var points = [[4, 4], [20, 4], [60, 2], [4, 40]];
  function draw(colour) {
    tile.getContext('2d').fillStyle = colour;
    tile.getContext('2d').fillRect(0, 0, 8, 8);
    screen.clearRect(0, 0, 64, 48);
    screen.fillStyle = '#00ff00';
    screen.fillRect(0, 24, 64, 24);
    screen.drawImage(tile, 0, 0, 16, 16);
    screen.drawImage(label, 32, 0, 32, 16);
    var data = screen.getImageData(0, 0, 64, 48).data;
    return points.map(function (at) { return letter(data, (at[1] * 64 + at[0]) * 4); }).join('');
  }
  frames([
    function () { return draw('#ff0000'); },
    function () { return draw('#ffff00'); },
    function () { return draw('#ff0000'); }
  ]);
});
)JS";

// Here the page reads its own canvas with getImageData, whose rows start at the top, so its points
// and the ones read from the screen use the same coordinates.
TEST_P(WebRenderToTextureTest, ACanvasGameDrawsItsScreenCanvas) {
    testing::LogCapture log;
    startPage(GetParam(), page(kCanvasGamePage));
    ASSERT_TRUE(framesUntil("done"));
    // The tile is drawn at twice its size over x and y 0 to 16, so (4, 4) has its colour. Nothing
    // covers (20, 4) after clearRect, hence the dot. (60, 2) lies on the label and (4, 40) on the
    // green lower half. The third frame returns to red, so the picture has to follow the tile both
    // ways.
    EXPECT_EQ(js("report.join(' | ')"), "r.bg | y.bg | r.bg");
    // The page draws nothing after its third step, so the screen has to keep that step's picture.
    runFrames(1);
    // The screen shows the canvas at the top left.
    EXPECT_EQ(shownAt(4, 4), "255,0,0,255");
    // The label is drawn at twice its size from x 32, so this is its column 14 and row 1, beyond
    // the text and plain blue.
    EXPECT_EQ(shownAt(60, 2), "0,0,255,255");
    EXPECT_EQ(shownAt(4, 40), "0,255,0,255");
    EXPECT_FALSE(log.has("", "context is lost"));
}

// Games that draw from timers and at load, never asking for an animation frame: a canvas game on
// a 2D screen canvas and a WebGL page that clears once and waits.
constexpr const char* kTimerGamePage = R"JS(
var ticks = 0;
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  canvas.width = 64; canvas.height = 48;
  var c = canvas.getContext('2d');
  document.body.appendChild(canvas);
  // The page's own frame callback throws ahead of the one the first timer draw asks for.
  if (window.frameThrows) requestAnimationFrame(function () { throw new Error('a frame that fails'); });
  function draw() {
    c.fillStyle = ticks % 2 ? '#00ff00' : '#ff0000';
    c.fillRect(0, 0, 64, 24);
    c.fillStyle = '#0000ff';
    c.fillRect(0, 24, 64, 24);
    ticks++;
    if (ticks < 3) setTimeout(draw, 20);
  }
  draw();
});
)JS";

// The scissor box counts rows from the bottom, so y 24 with height 24 is the upper half of the
// screen. The timer's clear paints only there, and the lower half keeps the blue of the load.
// Setting ticks to 3 ends the same wait that the timer game ends by counting its draws.
constexpr const char* kDrawOnceWebGLPage = R"JS(
var ticks = 0;
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  canvas.width = 64; canvas.height = 48;
  document.body.appendChild(canvas);
  // Kept once shown, so the load's blue stays under the timer's red.
  var gl = canvas.getContext('webgl', { preserveDrawingBuffer: true });
  gl.clearColor(0, 0, 1, 1);
  gl.clear(gl.COLOR_BUFFER_BIT);
  setTimeout(function () {
    gl.enable(gl.SCISSOR_TEST);
    gl.scissor(0, 24, 64, 24);
    gl.clearColor(1, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    ticks = 3;
  }, 20);
});
)JS";

// No page here asks for a frame in order to draw, so a picture on the screen shows that drawing
// outside animation frames is presented too. The one page callback that does run in a frame only
// throws.
TEST_P(WebRenderToTextureTest, GamesDrawingFromTimersAndAtLoadReachTheScreen) {
    struct Game {
        const char* name;
        // A string rather than a pointer, because the third game's script is put together at run
        // time and has to be owned by its row.
        std::string body;
        const char* top;     // at (8, 4), top row first
        const char* bottom;  // at (60, 44)
    };
    // The timer game draws three times: red at ticks 0, green at 1 and red at 2, after which ticks
    // is 3 and it stops. Its upper half therefore ends red over a blue lower half, the same
    // picture as the WebGL page. The third row declares frameThrows ahead of the same script; as a
    // top-level var it becomes the window property that the page tests.
    const Game games[] = {
        {"timer canvas game", kTimerGamePage, "255,0,0,255", "0,0,255,255"},
        {"WebGL drawn once", kDrawOnceWebGLPage, "255,0,0,255", "0,0,255,255"},
        {"timer game after a frame that throws", std::string("var frameThrows = true;") + kTimerGamePage, "255,0,0,255",
         "0,0,255,255"},
    };
    for (const Game& game : games) {
        // Declared inside the loop, so each game is judged by its own log and not by messages from
        // the game before.
        testing::LogCapture log;
        startPage(GetParam(), page(game.body.c_str()));
        // Waits for the page's last draw, since colours read earlier could belong to the green
        // draw. A failure here leaves the whole test, so the remaining games are not tried.
        ASSERT_TRUE(framesUntil("ticks >= 3")) << game.name;
        // The last draw came from a timer or the load and not from an animation frame, so a few
        // more frames are run to bring it to the screen.
        runFrames(3);
        // Row 4 lies in the upper 24 rows and row 44 in the lower 24, so the two points also tell
        // a picture that is upside down from a right one.
        EXPECT_EQ(shownAt(8, 4), game.top) << game.name;
        EXPECT_EQ(shownAt(60, 44), game.bottom) << game.name;
        EXPECT_FALSE(log.has("", "context is lost")) << game.name;
        // The next game starts a page of its own; its wait on ticks must not be met by the count
        // this page left behind.
        closePage();
    }
}

// Bool gives false and true, so each TEST_P above runs twice, and batchingName turns the value
// into the ending of the test's name.
INSTANTIATE_TEST_SUITE_P(Batching, WebRenderToTextureTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest
