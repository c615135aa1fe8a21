// WebGL 1's framebuffer rules as pages meet them in the player (runtime mode 0), with the batch
// recorder on and off: checkFramebufferStatus for each combination of attachments, clear, draws
// and reads refused with INVALID_FRAMEBUFFER_OPERATION on an incomplete one (changing nothing), and
// reads that reach outside the framebuffer leaving the page's bytes there as they were.
#include "tests/engine/scripts/web_webgl_page.h"

#include <string>
#include <tuple>
#include <vector>

namespace larch::playertest {
namespace {

// `tried(build)`: the framebuffer `build` makes (and binds) is asked its status, cleared red, read
// into an array of 7s and drawn on in green; answered as "status clearError readError read
// drawError texel", where texel is what the colour texture (made blue first) holds afterwards, read
// through a framebuffer of its own ("-" without one).
constexpr const char* kCompletenessPage = R"JS(
var gl, program, colour = null;
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  document.body.appendChild(canvas);
  gl = canvas.getContext('webgl');
  program = linked(gl, 'attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }',
    'precision mediump float; void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }');
  gl.bindAttribLocation(program, 0, 'p');
  gl.linkProgram(program);
  gl.useProgram(program);
  gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 8, 0);
  done = true;
});
// A blue texture of the size, format and type given, kept as the case's colour texture.
// Only a blue one that has texels is kept.
function texture(size, format, type) {
  var t = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_2D, t);
  var data = null;
  if (format === undefined) {
    format = gl.RGBA; type = gl.UNSIGNED_BYTE;
    data = new Uint8Array(size * size * 4);
    for (var k = 0; k < size * size; k++) data.set([0, 0, 255, 255], k * 4);
    if (size > 0) colour = t;
  }
  gl.texImage2D(gl.TEXTURE_2D, 0, format, size, size, 0, format, type, data);
  return t;
}
function storage(format, size) {
  var renderbuffer = gl.createRenderbuffer();
  gl.bindRenderbuffer(gl.RENDERBUFFER, renderbuffer);
  if (size) gl.renderbufferStorage(gl.RENDERBUFFER, format, size, size);
  return renderbuffer;
}
function framebuffer() {
  var f = gl.createFramebuffer();
  gl.bindFramebuffer(gl.FRAMEBUFFER, f);
  return f;
}
function colourAt(t, level) {
  gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, t, level || 0);
}
function at(point, renderbuffer) {
  gl.framebufferRenderbuffer(gl.FRAMEBUFFER, point, gl.RENDERBUFFER, renderbuffer);
}
function texelOf(t) {
  gl.bindFramebuffer(gl.FRAMEBUFFER, gl.createFramebuffer());
  colourAt(t);
  var out = new Uint8Array(4);
  gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, out);
  gl.bindFramebuffer(gl.FRAMEBUFFER, null);
  return Array.prototype.join.call(out);
}
function tried(build) {
  colour = null;
  build();
  gl.getError();
  var parts = [gl.checkFramebufferStatus(gl.FRAMEBUFFER)];
  gl.viewport(0, 0, 1, 1);
  gl.clearColor(1, 0, 0, 1);
  gl.clear(gl.COLOR_BUFFER_BIT);
  parts.push(gl.getError());
  var out = new Uint8Array([7, 7, 7, 7]);
  gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, out);
  parts.push(gl.getError(), Array.prototype.join.call(out));
  gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  parts.push(gl.getError());
  var kept = colour;
  gl.bindFramebuffer(gl.FRAMEBUFFER, null);
  parts.push(kept && gl.isTexture(kept) ? texelOf(kept) : '-');
  return parts.join(' ');
}
)JS";

// The parameter is the recorder setting. The cases are scripts built in C++ and run in the loaded
// page, which supplies the helpers they call.
class WebGLCompletenessTest : public WebGLPageTest, public ::testing::WithParamInterface<bool> {};

// One page serves all the rows. tried() forgets the last colour texture before building and binds
// the canvas again at the end, so each row starts without the previous one's framebuffer.
TEST_P(WebGLCompletenessTest, EachCombinationOfAttachmentsIsJudgedAsWebGLJudgesIt) {
    // This has to come first: loading sets gl and links the program that tried() draws with. The
    // helpers are globals, so scripts run in later frames can reach them.
    runPage(GetParam(), kCompletenessPage);
    // Complete: cleared red and read so, then drawn green. Incomplete: every call refused, the
    // array and the texture as they were.
    const std::string complete = "36053 0 0 255,0,0,255 0 ";
    // Builds the answer of an incomplete framebuffer, in which clear, read and draw each give
    // 1286. For example, refused("36055", "-") is "36055 1286 1286 7,7,7,7 1286 -".
    const auto refused = [](const char* status, const char* texel) {
        return std::string(status) + " 1286 1286 7,7,7,7 1286 " + texel;
    };
    // Blue is the texture as made and green is what the draw leaves. A red texel would mean that
    // the clear got through and the draw did not.
    const std::string blue = "0,0,255,255", green = "0,255,0,255";
    // build holds JavaScript statements without a final semicolon, which is added when the call is
    // put together; answer is the whole text that tried() returns.
    struct Row {
        std::string build;
        std::string answer;
    };
    std::vector<Row> rows;
    const auto add = [&](const char* build, const std::string& expected) { rows.push_back({build, expected}); };
    // 36055 is FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT: nothing is attached at all.
    add("framebuffer()", refused("36055", "-"));
    add("framebuffer(); colourAt(texture(64))", complete + green);
    add("framebuffer(); at(gl.COLOR_ATTACHMENT0, storage(gl.RGBA4, 64))", complete + "-");
    // Red reads back exactly even from these small formats, as 0 and 1 survive any bit depth, and
    // RGB565, having no alpha, reads it as 255.
    add("framebuffer(); at(gl.COLOR_ATTACHMENT0, storage(gl.RGB565, 8))", complete + "-");
    add("framebuffer(); colourAt(texture(64)); at(gl.DEPTH_ATTACHMENT, storage(gl.DEPTH_COMPONENT16, 64))",
        complete + green);
    add("framebuffer(); colourAt(texture(64)); at(gl.DEPTH_STENCIL_ATTACHMENT, storage(gl.DEPTH_STENCIL, 64))",
        complete + green);
    // 36057 is FRAMEBUFFER_INCOMPLETE_DIMENSIONS: 64 against 32.
    add("framebuffer(); colourAt(texture(64)); at(gl.DEPTH_ATTACHMENT, storage(gl.DEPTH_COMPONENT16, 32))",
        refused("36057", blue.c_str()));
    add("framebuffer(); at(gl.COLOR_ATTACHMENT0, storage(gl.RGBA4, 16)); at(gl.DEPTH_ATTACHMENT,"
        " storage(gl.DEPTH_COMPONENT16, 8))",
        refused("36057", "-"));
    // 36061 is FRAMEBUFFER_UNSUPPORTED. WebGL 1 refuses separate depth and stencil attachments
    // together, though their sizes match; the combined DEPTH_STENCIL row above is the accepted
    // way.
    add("framebuffer(); colourAt(texture(64)); at(gl.DEPTH_ATTACHMENT, storage(gl.DEPTH_COMPONENT16, 64));"
        " at(gl.STENCIL_ATTACHMENT, storage(gl.STENCIL_INDEX8, 64))",
        refused("36061", blue.c_str()));
    // With size 0, storage() skips renderbufferStorage, so the renderbuffer has no storage and the
    // status is 36054, FRAMEBUFFER_INCOMPLETE_ATTACHMENT.
    add("framebuffer(); colourAt(texture(64)); at(gl.DEPTH_ATTACHMENT, storage(gl.DEPTH_COMPONENT16, 0))",
        refused("36054", blue.c_str()));
    add("framebuffer(); colourAt(texture(64)); at(gl.DEPTH_ATTACHMENT, storage(gl.RGBA4, 64))",
        refused("36054", blue.c_str()));
    // A texture without texels is not kept as the colour texture, hence "-".
    add("framebuffer(); colourAt(texture(0))", refused("36054", "-"));
    add("framebuffer(); colourAt(texture(8, gl.LUMINANCE, gl.UNSIGNED_BYTE))", refused("36054", "-"));
    // Deleting a texture attached to the bound framebuffer also detaches it, so the status is a
    // missing attachment. isTexture is then false, which gives "-".
    add("framebuffer(); var t = texture(64); colourAt(t); gl.deleteTexture(t)", refused("36055", "-"));
    add("framebuffer(); colourAt(texture(64)); colourAt(null)", refused("36055", blue.c_str()));
    add("framebuffer(); var r = storage(gl.RGBA4, 64); at(gl.COLOR_ATTACHMENT0, r); gl.deleteRenderbuffer(r)",
        refused("36055", "-"));
    add("framebuffer(); at(gl.COLOR_ATTACHMENT0, storage(gl.RGBA4, 64)); at(gl.COLOR_ATTACHMENT0, null)",
        refused("36055", "-"));
    // WebGL 1 attaches only level 0, so this call fails and nothing is attached: 36055, not 36054.
    // tried() drains that error before it asks for the status.
    add("framebuffer(); colourAt(texture(64), 1)", refused("36055", blue.c_str()));
    // The canvas's own framebuffer counts as complete.
    add("gl.bindFramebuffer(gl.FRAMEBUFFER, null)", complete + "-");
    for (const Row& row : rows) {
        // The build text becomes the body of a function, so a var in it stays local to its row.
        EXPECT_EQ(inFrame("tried(function () { " + row.build + "; })"), row.answer)
            << row.build << (GetParam() ? " batching" : "");
    }
}

INSTANTIATE_TEST_SUITE_P(Batching, WebGLCompletenessTest, ::testing::Bool(), batchingName);

// The 6 × 4 screen canvas cleared green, and a 4 × 2 texture cleared blue in a framebuffer; `read`
// reads a rectangle of either into an array of 7s and answers it as letters (g, b, and . for a
// pixel left as it was), then the error.
constexpr const char* kReadOutsidePage = R"JS(
var gl, target;
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  canvas.width = 6; canvas.height = 4;
  document.body.appendChild(canvas);
  // Kept once shown: the reads come in later frames.
  gl = canvas.getContext('webgl', { preserveDrawingBuffer: true });
  var texture = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_2D, texture);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 4, 2, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
  target = gl.createFramebuffer();
  gl.bindFramebuffer(gl.FRAMEBUFFER, target);
  gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
  gl.clearColor(0, 0, 1, 1);
  gl.clear(gl.COLOR_BUFFER_BIT);
  gl.bindFramebuffer(gl.FRAMEBUFFER, null);
  gl.clearColor(0, 1, 0, 1);
  gl.clear(gl.COLOR_BUFFER_BIT);
  done = true;
});
function read(fromTarget, x, y, width, height) {
  gl.bindFramebuffer(gl.FRAMEBUFFER, fromTarget ? target : null);
  var out = new Uint8Array(width * height * 4).fill(7);
  gl.readPixels(x, y, width, height, gl.RGBA, gl.UNSIGNED_BYTE, out);
  var text = '';
  for (var i = 0; i < out.length; i += 4) {
    var p = Array.prototype.join.call(out.subarray(i, i + 4));
    text += p === '0,255,0,255' ? 'g' : p === '0,0,255,255' ? 'b' : p === '7,7,7,7' ? '.' : '(' + p + ')';
  }
  gl.bindFramebuffer(gl.FRAMEBUFFER, null);
  return text + ' ' + gl.getError();
}
)JS";

// Batching, and the screen's scale.
class WebGLReadOutsideTest : public WebGLPageTest, public ::testing::WithParamInterface<std::tuple<bool, int>> {};

// The expected letters are worked out pixel by pixel from the framebuffer's bounds, so a new
// rectangle needs only an entry in reads.
TEST_P(WebGLReadOutsideTest, BytesForPixelsOutsideTheFramebufferAreLeftAsThePageHadThem) {
    const auto [batching, scale] = GetParam();
    // Set before the page starts so that its canvas is made at this scale. The expected text
    // leaves scale out: readPixels counts canvas pixels at either one.
    environment.screen = {static_cast<float>(kWidth), static_cast<float>(kHeight), static_cast<float>(scale)};
    runPage(batching, kReadOutsidePage);
    struct Read {
        bool target;
        int x, y, width, height;
    };
    // The rectangles lie inside, hang over edges or miss entirely. {true, 0, 2, 1, 1} is outside
    // the 4 × 2 target but inside the 6 × 4 canvas, so it catches bounds taken from the wrong one.
    const Read reads[] = {{false, 0, 0, 6, 4},   {false, -2, -1, 4, 3}, {false, 4, 2, 4, 4}, {false, -1, 1, 8, 1},
                          {false, 6, 0, 2, 2},   {false, -3, -3, 2, 2}, {true, 0, 0, 4, 2},  {true, 2, 1, 4, 3},
                          {true, -1, -1, 6, 4}, {true, 4, 0, 3, 1},    {true, 0, 2, 1, 1}};
    for (const Read& r : reads) {
        // These must match the sizes in the page script.
        const int boundsWidth = r.target ? 4 : 6, boundsHeight = r.target ? 2 : 4;
        std::string expected;
        // Rows go up from the lowest y, the order in which readPixels fills the array. For {false,
        // -2, -1, 4, 3} the rows are "....", "..gg" and "..gg".
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x)
                expected += x >= 0 && y >= 0 && x < boundsWidth && y < boundsHeight ? (r.target ? 'b' : 'g') : '.';
        const std::string call = std::string("read(") + (r.target ? "true" : "false") + ", " + std::to_string(r.x) +
                                 ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
                                 std::to_string(r.height) + ")";
        // The " 0" says that reading outside is no error, even when no pixel is inside.
        EXPECT_EQ(inFrame(call), expected + " 0") << call << (batching ? " batching" : "") << " scale " << scale;
    }
}

// Combine pairs both recorder settings with both scales, four runs in all.
INSTANTIATE_TEST_SUITE_P(BatchingAndScale, WebGLReadOutsideTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(1, 2)),
                         [](const ::testing::TestParamInfo<std::tuple<bool, int>>& info) {
                             // Gives names such as BatchingOnScale2; they must be unique and free
                             // of spaces and punctuation for the test library to accept them.
                             return std::string(std::get<0>(info.param) ? "BatchingOn" : "BatchingOff") + "Scale" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace larch::playertest
