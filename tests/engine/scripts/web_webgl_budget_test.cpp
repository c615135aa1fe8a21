// What a page's WebGL contexts may hold together, with the batch recorder off and on: past sixteen
// live contexts the oldest is lost (its canvas hears "webglcontextlost", isContextLost() answers
// true and its GL objects are freed), and texture storage past the engine's byte budget is refused
// with OUT_OF_MEMORY and stores nothing, once what the page dropped has been collected. Peak
// resident memory stays bounded either way.
#include "engine/gl/webgl/webgl_budget.h"
#include "tests/engine/scripts/hostile_arguments_sweep.h"
#include "tests/engine/scripts/web_canvas_page_fixture.h"

#include <cstdio>
#include <string>
#include <utility>

namespace larch::playertest {
namespace {

// contexts(count, keep): makes `count` WebGL canvases of 64 x 64, each cleared to a colour of its
// own and given a texture; kept ones stay in `kept`. state() answers, per kept context, "L" when
// lost (with its first and second getError) or its centre colour's red channel when live.
// uploads(count, size, pixels) uploads `count` textures of size x size RGBA into the screen
// context, answering the error each left.
constexpr const char* kBudgetScript = R"JS(
var kept = [], lostEvents = 0, screenGL = null, textures = [];
window.addEventListener('load', function () {
  var screen = document.createElement('canvas');
  screen.width = 64; screen.height = 48;
  document.body.appendChild(screen);
  screenGL = screen.getContext('webgl');
});
function contexts(count, keep) {
  for (var i = 0; i < count; i++) {
    var canvas = document.createElement('canvas');
    canvas.width = 64; canvas.height = 64;
    canvas.addEventListener('webglcontextlost', function (event) {
      if (event.type === 'webglcontextlost' && event.target.getContext('webgl').isContextLost()) lostEvents++;
    });
    var gl = canvas.getContext('webgl');
    gl.clearColor((kept.length % 200) / 255, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    var texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 256, 256, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    if (keep) kept.push({ gl: gl, texture: texture });
  }
  return kept.length;
}
function state() {
  return kept.map(function (k) {
    var gl = k.gl;
    if (gl.isContextLost()) return 'L' + gl.getError() + ',' + gl.getError() + (gl.isTexture(k.texture) ? 't' : '');
    var out = new Uint8Array(4);
    gl.readPixels(32, 32, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, out);
    return String(out[0]) + (gl.isTexture(k.texture) ? '' : '!');
  }).join(' ');
}
function uploads(count, size, withPixels) {
  var gl = screenGL, pixels = withPixels ? new Uint8Array(size * size * 4) : null, answers = [];
  for (var i = 0; i < count; i++) {
    var texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, size, size, 0, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    answers.push(gl.getError());
    textures.push(texture);
  }
  return answers.join(',');
}
// buffers(count, size, target, contextCount): `count` buffers of `size` bytes for `target`, kept,
// made in turn by `contextCount` canvases' contexts, each filled a megabyte at a time with
// bufferSubData; answers the error each left.
var bufferContexts = [], keptBuffers = [];
function buffers(count, size, target, contextCount) {
  while (bufferContexts.length < contextCount) {
    var canvas = document.createElement('canvas');
    canvas.width = 16; canvas.height = 16;
    bufferContexts.push(canvas.getContext('webgl'));
  }
  var chunk = new Uint8Array(1 << 20), answers = [];
  for (var i = 0; i < count; i++) {
    var gl = bufferContexts[i % contextCount], buffer = gl.createBuffer();
    gl.bindBuffer(target, buffer);
    gl.bufferData(target, size, gl.STATIC_DRAW);
    var error = gl.getError();
    for (var at = 0; error === 0 && at < size; at += chunk.length) gl.bufferSubData(target, at, chunk);
    answers.push(error || gl.getError());
    keptBuffers.push({ gl: gl, buffer: buffer });
  }
  return answers.join(',');
}
function dropBuffers() {
  keptBuffers.forEach(function (k) { k.gl.deleteBuffer(k.buffer); });
  keptBuffers = [];
}
// spread(contextCount, perContext, size): each of `contextCount` new canvases' contexts uploads
// `perContext` textures of size x size RGBA from pixels, all kept; answers the errors.
var spreadKept = [];
function spread(contextCount, perContext, size) {
  var pixels = new Uint8Array(size * size * 4).fill(200), answers = [];
  for (var c = 0; c < contextCount; c++) {
    var canvas = document.createElement('canvas');
    canvas.width = 16; canvas.height = 16;
    var gl = canvas.getContext('webgl');
    spreadKept.push(gl);
    for (var i = 0; i < perContext; i++) {
      var texture = gl.createTexture();
      spreadKept.push(texture);
      gl.bindTexture(gl.TEXTURE_2D, texture);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, size, size, 0, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
      answers.push(gl.getError());
    }
  }
  return answers.join(',');
}
// churn(count): `count` contexts made and dropped, each given a 512 x 512 texture from pixels and
// a megabyte buffer.
function churn(count) {
  var pixels = new Uint8Array(512 * 512 * 4).fill(100);
  for (var i = 0; i < count; i++) {
    var canvas = document.createElement('canvas');
    canvas.width = 16; canvas.height = 16;
    var gl = canvas.getContext('webgl');
    gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 512, 512, 0, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, pixels, gl.STATIC_DRAW);
  }
  return count;
}
// cycle(count, size): `count` textures of size x size uploaded from pixels into the screen's
// context and deleted, one after another.
function cycle(count, size) {
  var gl = screenGL;
  for (var i = 0; i < count; i++) {
    var pixels = new Uint8Array(size * size * 4).fill(50);
    var texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, size, size, 0, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    gl.deleteTexture(texture);
  }
  return gl.getError();
}
// dropped(kind, count, size): `count` objects of `kind` made in the screen's context, given
// storage and let go of, as games leave them to the collector: never deleted, never kept. A
// texture is size x size RGBA from pixels, a buffer an array buffer of size * size * 4 bytes from
// them, a renderbuffer size x size RGBA4. Answers the error each left.
var droppedPixels = null;
function dropped(kind, count, size) {
  var gl = screenGL, answers = [];
  if (!droppedPixels || droppedPixels.length !== size * size * 4) droppedPixels = new Uint8Array(size * size * 4).fill(70);
  for (var i = 0; i < count; i++) {
    if (kind === 'texture') {
      gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, size, size, 0, gl.RGBA, gl.UNSIGNED_BYTE, droppedPixels);
    } else if (kind === 'buffer') {
      gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
      gl.bufferData(gl.ARRAY_BUFFER, droppedPixels, gl.STATIC_DRAW);
    } else {
      gl.bindRenderbuffer(gl.RENDERBUFFER, gl.createRenderbuffer());
      gl.renderbufferStorage(gl.RENDERBUFFER, gl.RGBA4, size, size);
    }
    answers.push(gl.getError());
  }
  gl.bindTexture(gl.TEXTURE_2D, null);
  gl.bindBuffer(gl.ARRAY_BUFFER, null);
  gl.bindRenderbuffer(gl.RENDERBUFFER, null);
  return answers.join(',');
}
// The framebuffer status of a texture as colour attachment: complete only with storage.
function status(texture) {
  var gl = screenGL, framebuffer = gl.createFramebuffer();
  gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
  gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
  var answer = gl.checkFramebufferStatus(gl.FRAMEBUFFER);
  gl.bindFramebuffer(gl.FRAMEBUFFER, null);
  gl.deleteFramebuffer(framebuffer);
  return answer;
}
)JS";

class WebWebGLBudgetTest : public WebCanvasPageTest, public ::testing::WithParamInterface<bool> {
protected:
    void startBudgetPage() {
        startPage(GetParam(), std::string("<html><body><script>") + kFrameJobScript + kBudgetScript +
                                  "</script></body></html>");
        ASSERT_TRUE(framesUntil("screenGL !== null"));
    }

    // Checks that `answers` (the errors of `count` uploads of `bytes` each) are the uploads the
    // budget holds, answered 0, then refusals with OUT_OF_MEMORY; the budget also holds the small
    // drawing buffers. Answers how many were taken.
    static size_t checkUploads(const std::string& answers, size_t count, size_t bytes,
                               size_t limit = WebGLBudget::defaultByteLimit()) {
        size_t taken = 0;
        while (taken < count && answers.compare(taken * 2, 2, taken + 1 < count ? "0," : "0") == 0) ++taken;
        std::string refused;
        for (size_t i = taken; i < count; ++i) refused += (refused.empty() ? "" : ",") + std::string("1285");
        EXPECT_EQ(answers.substr(std::min(answers.size(), taken * 2)), refused) << answers;
        EXPECT_LE(taken * bytes, limit) << answers;
        EXPECT_GT((taken + 1) * bytes, limit - (size_t{16} << 20)) << answers;
        return taken;
    }
};

TEST_P(WebWebGLBudgetTest, PastSixteenLiveContextsTheOldestAreLostAndHearOfIt) {
    startBudgetPage();
    // The screen's context is the oldest of the 41: it is lost first, then the first 24 kept.
    EXPECT_EQ(inFrame("contexts(40, true)"), "40");
    ASSERT_TRUE(framesUntil("lostEvents >= 24"));
    EXPECT_EQ(js("lostEvents"), "24");
    EXPECT_EQ(inFrame("screenGL.isContextLost()"), "true");
    std::string expected;
    for (int i = 0; i < 40; ++i) expected += (i ? " " : "") + (i < 24 ? std::string("L37442,0") : std::to_string(i));
    EXPECT_EQ(inFrame("state()"), expected);
    // A lost context answers as lost from then on, and makes nothing.
    EXPECT_EQ(inFrame("[kept[0].gl.createTexture(), kept[0].gl.getError(), kept[0].gl.getParameter(kept[0].gl.VIEWPORT)]"
                      ".map(String).join()"),
              "null,0,null");
}

TEST_P(WebWebGLBudgetTest, ContextsMadeByTheHundredHoldBoundedMemory) {
    startBudgetPage();
    // The engine's GL contexts and programs are made before the peak starts.
    inFrame("contexts(1, false)");
    resetResidentPeak();
    const size_t before = residentBytes("VmRSS");
    inFrame("contexts(100, false)");
    EXPECT_EQ(inFrame("contexts(100, true)"), "100");
    runFrames(2);
    const size_t peak = residentBytes("VmHWM");
    // Sixteen live contexts with their drawing buffers and textures, and the records of the rest.
    EXPECT_LT(peak, before + (size_t{160} << 20)) << "before " << before << " peak " << peak;
}

TEST_P(WebWebGLBudgetTest, TexturesPastTheBudgetAreRefusedAndStoreNothing) {
    startBudgetPage();
    constexpr size_t kPicture = size_t{8192} * 8192 * 4;
    // Forty pictures in one frame, without pixels: the budget counts what GL would allocate.
    checkUploads(inFrame("uploads(40, 8192, false)"), 40, kPicture);
    EXPECT_EQ(inFrame("[status(textures[0]), status(textures[39])].join()"), "36053,36054");
    // Storage given back by deletion is there for the next upload.
    EXPECT_EQ(inFrame("screenGL.deleteTexture(textures[0]), uploads(1, 8192, false)"), "0");
}

TEST_P(WebWebGLBudgetTest, TextureUploadsWithPixelsHoldNoMoreThanTheBudget) {
    startBudgetPage();
    constexpr size_t kPicture = size_t{8192} * 8192 * 4;
    const size_t limit = WebGLBudget::defaultByteLimit();
    const size_t count = limit / kPicture + 2;
    resetResidentPeak();
    const size_t before = residentBytes("VmRSS");
    checkUploads(inFrame("uploads(" + std::to_string(count) + ", 8192, true)"), count, kPicture);
    const size_t peak = residentBytes("VmHWM");
    // The budget's textures and the page's one picture array, with room for the rest.
    EXPECT_LT(peak, before + limit + kPicture + (size_t{256} << 20)) << "before " << before << " peak " << peak;
}

// Buffers count as textures do: kept ones, spread over several contexts, stop at the budget with
// OUT_OF_MEMORY, an element buffer counting twice (GL's store and the copy its draws are checked
// against), and the process holds little more than the budget. The budget is made small.
TEST_P(WebWebGLBudgetTest, BuffersPastTheBudgetAreRefused) {
    startBudgetPage();
    constexpr size_t kLimit = size_t{128} << 20;
    constexpr size_t kBuffer = size_t{16} << 20;
    WebGLBudget::of(&context())->setByteLimit(kLimit);
    for (const auto& [target, copies] : {std::pair{GL_ARRAY_BUFFER, size_t{1}}, std::pair{GL_ELEMENT_ARRAY_BUFFER, size_t{2}}}) {
        SCOPED_TRACE(target);
        const size_t count = kLimit / (kBuffer * copies) + 3;
        resetResidentPeak();
        const size_t before = residentBytes("VmRSS");
        const std::string answers = inFrame("buffers(" + std::to_string(count) + ", " + std::to_string(kBuffer) + ", " +
                                            std::to_string(target) + ", 4)");
        const size_t peak = residentBytes("VmHWM");
        checkUploads(answers, count, kBuffer * copies, kLimit);
        EXPECT_LT(residentGrowth(before, peak), kLimit + (size_t{96} << 20)) << "before " << before << " peak " << peak;
        // Given back by deletion.
        inFrame("dropBuffers()");
        EXPECT_LT(WebGLBudget::of(&context())->heldBytes(), kBuffer);
    }
}

// What the process holds follows the budget: sixteen contexts filling it with textures from
// pixels hold little more than it (no copy of a picture stays behind), and contexts made and
// dropped by the hundred hold what the live ones do. The budget is made small.
TEST_P(WebWebGLBudgetTest, TheProcessHoldsLittleMoreThanTheBudget) {
    startBudgetPage();
    constexpr size_t kLimit = size_t{256} << 20;
    constexpr size_t kPicture = size_t{1024} * 1024 * 4;
    WebGLBudget::of(&context())->setByteLimit(kLimit);
    inFrame("churn(1)");
    resetResidentPeak();
    size_t before = residentBytes("VmRSS");
    checkUploads(inFrame("spread(16, 5, 1024)"), 80, kPicture, kLimit);
    size_t peak = residentBytes("VmHWM");
    EXPECT_LT(residentGrowth(before, peak), kLimit + (size_t{64} << 20)) << "before " << before << " peak " << peak;
    std::printf("spread textures: before %zu MiB, peak %zu MiB\n", before >> 20, peak >> 20);
    js("spreadKept = [];");

    resetResidentPeak();
    before = residentBytes("VmRSS");
    EXPECT_EQ(inFrame("churn(300)"), "300");
    runFrames(2);
    peak = residentBytes("VmHWM");
    std::printf("churned contexts: before %zu MiB, peak %zu MiB\n", before >> 20, peak >> 20);
    // Sixteen live contexts, each with its drawing buffer, texture and buffer: what the dropped ones
    // freed is given back to the system, not kept by the allocator for the next.
    EXPECT_LT(residentGrowth(before, peak), size_t{64} << 20) << "before " << before << " peak " << peak;
}

// Textures of a megabyte uploaded and deleted one after another, nothing kept: what the engine and
// the driver free is given back, and the process ends where it began.
TEST_P(WebWebGLBudgetTest, TexturesUploadedAndDeletedGiveTheirMemoryBack) {
    startBudgetPage();
    EXPECT_EQ(inFrame("cycle(20, 512)"), "0");
    runFrames(1);
    const size_t before = residentBytes("VmRSS");
    for (int round = 0; round < 100; ++round) EXPECT_EQ(inFrame("cycle(5, 512)"), "0");
    runFrames(1);
    const size_t after = residentBytes("VmRSS");
    std::printf("cycled textures: before %zu MiB, after %zu MiB\n", before >> 20, after >> 20);
    EXPECT_LT(residentGrowth(before, after), size_t{64} << 20) << "before " << before << " after " << after;
}

// Textures, buffers and renderbuffers made and let go of one after another, never deleted: the
// budget lets the collector free the dropped ones before it refuses, so each is taken, in the
// frame that dropped the others and in a later one, and the process holds little more than the
// budget. The budget is made small.
TEST_P(WebWebGLBudgetTest, ObjectsLeftToTheCollectorAreNotRefused) {
    startBudgetPage();
    constexpr size_t kLimit = size_t{256} << 20;
    constexpr size_t kSize = 4096;
    constexpr size_t kPicture = kSize * kSize * 4;
    WebGLBudget::of(&context())->setByteLimit(kLimit);
    const std::string twenty = "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0";
    for (const char* kind : {"texture", "buffer", "renderbuffer"}) {
        SCOPED_TRACE(kind);
        const std::string call = std::string("dropped('") + kind + "', ";
        inFrame(call + "1, 16)");
        resetResidentPeak();
        const size_t before = residentBytes("VmRSS");
        EXPECT_EQ(inFrame(call + "20, " + std::to_string(kSize) + ")"), twenty);
        runFrames(2);
        EXPECT_EQ(inFrame(call + "1, " + std::to_string(kSize) + ")"), "0");
        const size_t peak = residentBytes("VmHWM");
        std::printf("dropped %ss: before %zu MiB, peak %zu MiB\n", kind, before >> 20, peak >> 20);
        // The budget's worth of storage not yet collected, the page's one picture and the copy an
        // upload makes of it, with room for the rest.
        EXPECT_LT(residentGrowth(before, peak), kLimit + 2 * kPicture + (size_t{64} << 20))
            << "before " << before << " peak " << peak;
        js("droppedPixels = null;");
    }
}

// A page that keeps the budget full and retries: twenty buffers a frame, each refused. A full
// collection walks the whole live heap, here a million small objects, and gives back only what the
// page dropped: once one has found nothing to give, the next waits until the page may have dropped
// enough since, not for the next frame.
TEST_P(WebWebGLBudgetTest, RefusalsWhileFullDoNotCollectEveryFrame) {
    startBudgetPage();
    constexpr size_t kLimit = size_t{64} << 20;
    WebGLBudget::of(&context())->setByteLimit(kLimit);
    js("var heap = []; for (var i = 0; i < 1000000; i++) heap.push({ i: i });");
    inFrame("uploads(15, 1024, false)");
    inFrame("buffers(8, 1 << 20, 34962, 1)");
    ASSERT_GT(WebGLBudget::of(&context())->heldBytes(), kLimit - (size_t{1} << 20));
    std::string refusals = "1285";
    for (int i = 1; i < 20; ++i) refusals += ",1285";
    const ArrayBufferBudget& arrays = engine().arrayBuffers();
    const size_t before = arrays.collections();
    for (int frame = 0; frame < 8; ++frame) EXPECT_EQ(inFrame("buffers(20, 1 << 20, 34962, 1)"), refusals) << frame;
    EXPECT_LE(arrays.collections() - before, 1u);
    // The page lets go of the textures it kept and asks for one a frame: a collection looks for
    // what was kept and dropped a few frames on, and the texture is had.
    js("textures = [];");
    int frames = 0;
    while (inFrame("uploads(1, 1024, false)") != "0" && ++frames < 64) {
    }
    EXPECT_LT(frames, 64) << "the dropped textures were never collected";
    EXPECT_LE(arrays.collections() - before, 3u);
}

// Drawing buffers count too: canvases as large as the driver allows (2 GiB of colour and depth
// each) get smaller drawing buffers, as a browser gives when it cannot have the memory, and draw.
// The page reads the size the buffer has, and the viewport covers it; a canvas made small again on
// one side gets the other side back, the viewport staying at the first buffer as a browser keeps it.
TEST_P(WebWebGLBudgetTest, DrawingBuffersPastTheBudgetAreMadeSmaller) {
    startBudgetPage();
    resetResidentPeak();
    const size_t before = residentBytes("VmRSS");
    // Per canvas: the green read at the buffer's far corner and the error, then whether the
    // buffer is smaller than the canvas and the viewport is the buffer.
    EXPECT_EQ(inFrame("[0, 1, 2].map(function () {"
                      "  var canvas = document.createElement('canvas');"
                      "  canvas.width = 16384; canvas.height = 16384;"
                      "  var gl = canvas.getContext('webgl');"
                      "  var w = gl.drawingBufferWidth, h = gl.drawingBufferHeight, box = gl.getParameter(gl.VIEWPORT);"
                      "  gl.clearColor(0, 1, 0, 1); gl.clear(gl.COLOR_BUFFER_BIT);"
                      "  var out = new Uint8Array(4); gl.readPixels(w - 1, h - 1, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, out);"
                      "  return out[1] + ' ' + gl.getError() + ' ' + (w < 16384 && h < 16384) + ' ' +"
                      "         (box.join() === [0, 0, w, h].join() || box.join() + ' for ' + w + 'x' + h);"
                      "}).join(' | ')"),
              "255 0 true true | 255 0 true true | 255 0 true true");
    const size_t peak = residentBytes("VmHWM");
    EXPECT_LT(peak, before + WebGLBudget::defaultByteLimit() + (size_t{256} << 20))
        << "before " << before << " peak " << peak;
    EXPECT_EQ(inFrame("(function () {"
                      "  var canvas = document.createElement('canvas');"
                      "  canvas.width = 16384; canvas.height = 16384;"
                      "  var gl = canvas.getContext('webgl');"
                      "  var limit = Math.min(16384, gl.getParameter(gl.MAX_TEXTURE_SIZE),"
                      "                       gl.getParameter(gl.MAX_RENDERBUFFER_SIZE), gl.getParameter(gl.MAX_VIEWPORT_DIMS)[0]);"
                      "  var first = gl.drawingBufferWidth;"
                      "  canvas.height = 16;"
                      "  return (gl.drawingBufferWidth === limit) + ' ' + gl.drawingBufferHeight + ' ' +"
                      "         (gl.getParameter(gl.VIEWPORT)[2] === first);"
                      "})()"),
              "true 16 true");
}

INSTANTIATE_TEST_SUITE_P(Batching, WebWebGLBudgetTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest
