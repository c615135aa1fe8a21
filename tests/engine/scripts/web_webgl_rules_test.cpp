// WebGL 1's rules as pages meet them in the player (runtime mode 0), with the batch recorder on
// and off: uploads that follow the unpack flags as they are at each call, links refused for
// aliased attributes, depth and stencil through DEPTH_STENCIL_ATTACHMENT with the framebuffer
// completeness WebGL defines, the read formats readPixels takes, and uniform array elements.
#include "tests/engine/scripts/web_webgl_page.h"

#include <string>
#include <utility>
#include <vector>

namespace larch::playertest {
namespace {

// One picture of 1 × 2 texels kept in one array, as pages keep theirs: a red first row and a
// half-opaque blue second one. `uploads` gives it to a new texture for each [flipY, premultiply]
// pair in turn and reads the texture back through a framebuffer, first row first.
constexpr const char* kUnpackFlagsPage = R"JS(
var gl, picture = new Uint8Array([255, 0, 0, 255, 0, 0, 255, 128]);
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  canvas.width = 2; canvas.height = 2;
  document.body.appendChild(canvas);
  gl = canvas.getContext('webgl');
  done = true;
});
function uploads(flags) {
  return flags.map(function (pair) {
    gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, pair[0]);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, pair[1]);
    var texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 2, 0, gl.RGBA, gl.UNSIGNED_BYTE, picture);
    var framebuffer = gl.createFramebuffer();
    gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
    var out = new Uint8Array(8);
    gl.readPixels(0, 0, 1, 2, gl.RGBA, gl.UNSIGNED_BYTE, out);
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    gl.deleteFramebuffer(framebuffer);
    gl.deleteTexture(texture);
    return Array.prototype.join.call(out) + ' ' + gl.getError();
  }).join('|');
}
)JS";

// The parameter is the batching switch: GetParam() goes to runPage, and the failure messages
// append " batching" when it is true. The suites below use it the same way.
class WebGLUnpackFlagsTest : public WebGLPageTest, public ::testing::WithParamInterface<bool> {};

// The page's load listener only makes the context, so the uploads happen in calls the test sends
// afterwards. All sequences share that one context, and its unpack flags stay as the last upload
// left them; uploads sets both flags before each texImage2D, so no sequence depends on the one
// before it.
TEST_P(WebGLUnpackFlagsTest, EachUploadFollowsTheFlagsAsTheyAreThen) {
    // Returns once the load listener has set `done`, which is after it has assigned `gl`. The
    // calls to uploads below need that context.
    runPage(GetParam(), kUnpackFlagsPage);
    // Premultiplying scales each colour by alpha / 255 and keeps alpha itself: blue 255 * 128 /
    // 255 = 128, so 0,0,255,128 becomes 0,0,128,128. Red has alpha 255 and comes out the same
    // either way, which is why it needs no second form.
    const std::string red = "255,0,0,255", blue = "0,0,255,128", premultipliedBlue = "0,0,128,128";
    // The texels one upload gives: the picture's rows, the last first when flipped.
    const auto texels = [&](bool flip, bool premultiply) {
        // Only the half-opaque row depends on the premultiply flag, so it is picked first and the
        // flip then decides which side of red it goes.
        const std::string second = premultiply ? premultipliedBlue : blue;
        // Must match the text uploads builds for one pair: eight bytes joined by commas, a space,
        // then the error left after the read back. With both flags on that is
        // "0,0,128,128,255,0,0,255 0".
        return (flip ? second + "," + red : red + "," + second) + " 0";
    };
    // One run of uploads made by a single call. The order of `flags` is the order of the uploads,
    // and `name` serves only the failure messages.
    struct Sequence {
        const char* name;
        std::vector<std::pair<bool, bool>> flags;  // flipY, premultiply for each upload
    };
    // The repeated pairs tell a conversion made on a copy from one written back into the page's
    // array. Flipping `picture` in place would make the second upload of "flip on twice" come out
    // red first again, and premultiplying it in place would take blue from 128 to 64 the second
    // time (128 * 128 / 255). The pairs that go from on to off show whether an earlier upload's
    // flag or converted data is used again for a later one.
    const Sequence sequences[] = {
        {"flip off, on, off", {{false, false}, {true, false}, {false, false}}},
        {"flip on twice", {{true, false}, {true, false}}},
        {"premultiply on, off", {{false, true}, {false, false}}},
        {"premultiply on twice", {{false, true}, {false, true}}},
        {"both on, then both off", {{true, true}, {false, false}}},
        {"both on, flip off, both off", {{true, true}, {false, true}, {false, false}}},
    };
    // `picture` is never reset between sequences, so a change made to it by one would also reach
    // the expected texels of those after it.
    for (const Sequence& sequence : sequences) {
        // Declares two strings: `call` starts with the open call and list, `expected` starts
        // empty.
        std::string call = "uploads([", expected;
        // Both strings grow from the same pair in step, so the nth part of `expected` belongs to
        // the nth upload in the call.
        for (const auto& [flip, premultiply] : sequence.flags) {
            // A finished pair ends in ']', so `call` ends in '[' only before the first one, and
            // that is the one pair that gets no comma. For "flip on twice" the text grows to
            // "uploads([[true,false]" and then "uploads([[true,false],[true,false]".
            call += std::string(call.back() == '[' ? "" : ",") + "[" + (flip ? "true" : "false") + "," +
                    (premultiply ? "true" : "false") + "]";
            // The '|' is the separator uploads joins its answers with; it goes before each part
            // but the first, so there is none at the end.
            expected += (expected.empty() ? "" : "|") + texels(flip, premultiply);
        }
        // The added "])" closes the list and the call. This goes through inFrame because uploads
        // makes GL calls, while the check of `picture` below only reads a script value and uses
        // js.
        EXPECT_EQ(inFrame(call + "])"), expected) << sequence.name << (GetParam() ? " batching" : "");
        // The page's array is read, never changed, by the uploads.
        EXPECT_EQ(js("picture.join()"), "255,0,0,255,0,0,255,128") << sequence.name;
    }
}

// Bool() gives false and then true, so each test body runs twice as two separate tests, each with
// its own fixture and page.
INSTANTIATE_TEST_SUITE_P(Batching, WebGLUnpackFlagsTest, ::testing::Bool(), batchingName);

// Attributes bound to one location: a link with both active fails, with a log; one left unused
// does not alias; a matrix covers as many locations as it has columns.
constexpr const char* kLinkPage = R"JS(
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  document.body.appendChild(canvas);
  var gl = canvas.getContext('webgl');
  var fragment = 'precision mediump float; void main() { gl_FragColor = vec4(1.0); }';
  function program(vertex, bindings) {
    var p = gl.createProgram();
    gl.attachShader(p, compiled(gl, gl.VERTEX_SHADER, vertex));
    gl.attachShader(p, compiled(gl, gl.FRAGMENT_SHADER, fragment));
    for (var name in bindings) gl.bindAttribLocation(p, bindings[name], name);
    gl.linkProgram(p);
    return p;
  }
  var both = 'attribute vec4 a; attribute vec4 b; void main() { gl_Position = a + b; }';
  var aliased = program(both, { a: 0, b: 0 });
  row(gl, 'aliased link', gl.getProgramParameter(aliased, gl.LINK_STATUS));
  var log = gl.getProgramInfoLog(aliased);
  row(gl, 'aliased link log', typeof log === 'string' && log.length > 0);
  gl.useProgram(aliased);
  row(gl, 'using the aliased program', gl.getError());
  gl.bindAttribLocation(aliased, 1, 'b');
  gl.linkProgram(aliased);
  row(gl, 'linked again apart', gl.getProgramParameter(aliased, gl.LINK_STATUS));
  gl.useProgram(aliased);
  row(gl, 'using it then', gl.getError());
  var unused = program('attribute vec4 a; attribute vec4 b; void main() { gl_Position = a; }', { a: 0, b: 0 });
  row(gl, 'one of them unused', gl.getProgramParameter(unused, gl.LINK_STATUS));
  var matrix = 'attribute mat2 m; attribute vec4 c; void main() { gl_Position = vec4(m[0], m[1]) + c; }';
  row(gl, 'into a matrix column', gl.getProgramParameter(program(matrix, { m: 0, c: 1 }), gl.LINK_STATUS));
  row(gl, 'past the matrix', gl.getProgramParameter(program(matrix, { m: 0, c: 2 }), gl.LINK_STATUS));
  done = true;
});
)JS";

// Here the page does all its work in the load listener and keeps the answers as rows; the test
// only compares them. The remaining suites are built the same way.
class WebGLLinkTest : public WebGLPageTest, public ::testing::WithParamInterface<bool> {};

// One program object goes through the first five rows: it fails to link, is refused by useProgram,
// is bound apart, links and is used. A new binding counts only from the next linkProgram, so the
// page has to link again after moving `b` to location 1.
TEST_P(WebGLLinkTest, AttributesAliasedToOneLocationFailTheLink) {
    // Each answer is the value as `show` writes it and then the error `row` reads. In the "using"
    // rows the value is itself a getError() call, which takes the error away, so the refused
    // program gives "number:1282 0" with 1282 as the value and nothing left behind it. A failed
    // link is no GL error, hence "boolean:false 0". In the matrix rows `m` is a mat2 bound at 0
    // and fills locations 0 and 1: `c` at 1 collides with its second column, `c` at 2 is clear of
    // it.
    const Case cases[] = {
        {"aliased link", "boolean:false 0"},
        {"aliased link log", "boolean:true 0"},
        {"using the aliased program", "number:1282 0"},
        {"linked again apart", "boolean:true 0"},
        {"using it then", "number:0 0"},
        {"one of them unused", "boolean:true 0"},
        {"into a matrix column", "boolean:false 0"},
        {"past the matrix", "boolean:true 0"},
    };
    // The rows are complete when this returns, since the listener sets `done` as its last step.
    runPage(GetParam(), kLinkPage);
    // The name is the key into the page's `rows`, so it has to be spelled exactly as in the
    // script's row call. Renaming a row means changing both places.
    for (const Case& c : cases) EXPECT_EQ(answer(c.name), c.answer) << c.name << (GetParam() ? " batching" : "");
}

INSTANTIATE_TEST_SUITE_P(Batching, WebGLLinkTest, ::testing::Bool(), batchingName);

// A 4 × 4 framebuffer with a DEPTH_STENCIL renderbuffer at DEPTH_STENCIL_ATTACHMENT: depth and
// stencil tests take effect. Then the attachment sets WebGL 1 calls incomplete or unsupported.
constexpr const char* kDepthStencilPage = R"JS(
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  document.body.appendChild(canvas);
  var gl = canvas.getContext('webgl');
  var program = linked(gl, 'attribute vec2 p; uniform float z; void main() { gl_Position = vec4(p, z, 1.0); }',
    'precision mediump float; uniform vec4 colour; void main() { gl_FragColor = colour; }');
  gl.useProgram(program);
  var buffer = gl.createBuffer();
  gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1, -1, -1, 0, -1, -1, 1, 0, 1]),
                gl.STATIC_DRAW);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 8, 0);
  // The whole framebuffer (first 4 vertices) or its left half (the next 4), at depth z.
  function quad(z, colour, leftHalf) {
    gl.uniform1f(gl.getUniformLocation(program, 'z'), z);
    gl.uniform4fv(gl.getUniformLocation(program, 'colour'), colour);
    gl.drawArrays(gl.TRIANGLE_STRIP, leftHalf ? 4 : 0, 4);
  }
  function pixel(x) {
    var out = new Uint8Array(4);
    gl.readPixels(x, 1, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, out);
    return Array.prototype.join.call(out);
  }
  function colourTexture(size) {
    var texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, size, size, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    return texture;
  }
  function storage(format, size) {
    var renderbuffer = gl.createRenderbuffer();
    gl.bindRenderbuffer(gl.RENDERBUFFER, renderbuffer);
    gl.renderbufferStorage(gl.RENDERBUFFER, format, size, size);
    return renderbuffer;
  }
  // A new framebuffer with a 4 × 4 colour texture and the renderbuffers given by attachment point.
  function framebuffer(attachments) {
    var f = gl.createFramebuffer();
    gl.bindFramebuffer(gl.FRAMEBUFFER, f);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, colourTexture(4), 0);
    attachments.forEach(function (a) { gl.framebufferRenderbuffer(gl.FRAMEBUFFER, a[0], gl.RENDERBUFFER, a[1]); });
    return f;
  }

  var depthStencil = storage(gl.DEPTH_STENCIL, 4);
  row(gl, 'its format', gl.getRenderbufferParameter(gl.RENDERBUFFER, gl.RENDERBUFFER_INTERNAL_FORMAT));
  framebuffer([[gl.DEPTH_STENCIL_ATTACHMENT, depthStencil]]);
  row(gl, 'attached', gl.getFramebufferAttachmentParameter(gl.FRAMEBUFFER, gl.DEPTH_STENCIL_ATTACHMENT,
      gl.FRAMEBUFFER_ATTACHMENT_OBJECT_NAME) === depthStencil);
  row(gl, 'complete', gl.checkFramebufferStatus(gl.FRAMEBUFFER));
  row(gl, 'stencil bits', gl.getParameter(gl.STENCIL_BITS));
  row(gl, 'has depth', gl.getParameter(gl.DEPTH_BITS) >= 16);
  gl.viewport(0, 0, 4, 4);
  gl.clearColor(0, 0, 0, 0);
  gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT | gl.STENCIL_BUFFER_BIT);
  gl.enable(gl.DEPTH_TEST);
  quad(-0.5, [0, 1, 0, 1]);
  quad(0.5, [1, 0, 0, 1]);
  row(gl, 'the nearer quad stays', pixel(2));
  gl.disable(gl.DEPTH_TEST);
  gl.clear(gl.COLOR_BUFFER_BIT | gl.STENCIL_BUFFER_BIT);
  gl.enable(gl.STENCIL_TEST);
  gl.stencilFunc(gl.ALWAYS, 1, 0xff);
  gl.stencilOp(gl.KEEP, gl.KEEP, gl.REPLACE);
  gl.colorMask(false, false, false, false);
  quad(0, [1, 1, 1, 1], true);
  gl.colorMask(true, true, true, true);
  gl.stencilFunc(gl.EQUAL, 1, 0xff);
  gl.stencilOp(gl.KEEP, gl.KEEP, gl.KEEP);
  quad(0, [0, 0, 1, 1]);
  gl.disable(gl.STENCIL_TEST);
  row(gl, 'inside the stencil', pixel(0));
  row(gl, 'outside the stencil', pixel(3));

  var depth = storage(gl.DEPTH_COMPONENT16, 4), stencil = storage(gl.STENCIL_INDEX8, 4);
  function status(attachments) {
    framebuffer(attachments);
    return gl.checkFramebufferStatus(gl.FRAMEBUFFER);
  }
  row(gl, 'depth alone', status([[gl.DEPTH_ATTACHMENT, depth]]));
  row(gl, 'depth format at depth-stencil', status([[gl.DEPTH_STENCIL_ATTACHMENT, depth]]));
  row(gl, 'depth-stencil format at depth', status([[gl.DEPTH_ATTACHMENT, depthStencil]]));
  row(gl, 'depth-stencil format at stencil', status([[gl.STENCIL_ATTACHMENT, depthStencil]]));
  row(gl, 'depth and stencil apart', status([[gl.DEPTH_ATTACHMENT, depth], [gl.STENCIL_ATTACHMENT, stencil]]));
  row(gl, 'depth and depth-stencil', status([[gl.DEPTH_ATTACHMENT, depth], [gl.DEPTH_STENCIL_ATTACHMENT, depthStencil]]));
  row(gl, 'sizes differ', status([[gl.DEPTH_STENCIL_ATTACHMENT, storage(gl.DEPTH_STENCIL, 2)]]));
  var empty = gl.createRenderbuffer();
  gl.bindRenderbuffer(gl.RENDERBUFFER, empty);
  row(gl, 'no storage', status([[gl.DEPTH_STENCIL_ATTACHMENT, empty]]));
  gl.clear(gl.COLOR_BUFFER_BIT);
  row(gl, 'clearing an incomplete framebuffer', gl.getError());
  quad(0, [1, 1, 1, 1]);
  row(gl, 'drawing into it', gl.getError());
  gl.bindFramebuffer(gl.FRAMEBUFFER, null);
  row(gl, 'the default framebuffer', gl.checkFramebufferStatus(gl.FRAMEBUFFER));
  done = true;
});
)JS";

// The page's framebuffers are 4 × 4 and have their own colour texture, so the pixels read back do
// not depend on the canvas.
class WebGLDepthStencilTest : public WebGLPageTest, public ::testing::WithParamInterface<bool> {};

// The first half of the rows shows that the attachment works by drawing through it, the second
// half only asks for the status of other attachment sets. The order matters near the end: the
// framebuffer without storage is still bound when the page clears and draws, and both must be
// refused with an error.
TEST_P(WebGLDepthStencilTest, DepthStencilAttachmentsTestAndCompletenessIsWebGLs) {
    // Depth: the green quad at z -0.5 lands at depth 0.25 and the red one at 0.5 lands at 0.75,
    // which fails the default LESS test, so green stays. Stencil: the left half writes 1 with
    // colour masked off, then blue is drawn where the stencil equals 1, so x = 0 is blue and x = 3
    // keeps the clear colour of zeros. Stencil bits must be exactly 8, while depth needs only 16
    // or more. "sizes differ" puts a 2 × 2 renderbuffer beside the 4 × 4 texture.
    const Case cases[] = {
        {"its format", "number:34041 0"},
        {"attached", "boolean:true 0"},
        {"complete", "number:36053 0"},
        {"stencil bits", "number:8 0"},
        {"has depth", "boolean:true 0"},
        {"the nearer quad stays", "string:0,255,0,255 0"},
        {"inside the stencil", "string:0,0,255,255 0"},
        {"outside the stencil", "string:0,0,0,0 0"},
        {"depth alone", "number:36053 0"},
        {"depth format at depth-stencil", "number:36054 0"},
        {"depth-stencil format at depth", "number:36054 0"},
        {"depth-stencil format at stencil", "number:36054 0"},
        {"depth and stencil apart", "number:36061 0"},
        {"depth and depth-stencil", "number:36061 0"},
        {"sizes differ", "number:36057 0"},
        {"no storage", "number:36054 0"},
        {"clearing an incomplete framebuffer", "number:1286 0"},
        {"drawing into it", "number:1286 0"},
        {"the default framebuffer", "number:36053 0"},
    };
    // The draws, clears and status checks all happen in the load listener, so a row's answer can
    // depend on state left by the rows before it.
    runPage(GetParam(), kDepthStencilPage);
    for (const Case& c : cases) EXPECT_EQ(answer(c.name), c.answer) << c.name << (GetParam() ? " batching" : "");
}

INSTANTIATE_TEST_SUITE_P(Batching, WebGLDepthStencilTest, ::testing::Bool(), batchingName);

// readPixels of a framebuffer holding one opaque orange texel, each format and type into an array
// of the size it would fill (set to 7s first): what the array holds afterwards, then the error.
constexpr const char* kReadFormatsPage = R"JS(
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  document.body.appendChild(canvas);
  var gl = canvas.getContext('webgl');
  var texture = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_2D, texture);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array([255, 128, 0, 255]));
  gl.bindFramebuffer(gl.FRAMEBUFFER, gl.createFramebuffer());
  gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
  row(gl, 'the implementation pair', gl.getParameter(gl.IMPLEMENTATION_COLOR_READ_FORMAT) + ',' +
      gl.getParameter(gl.IMPLEMENTATION_COLOR_READ_TYPE));
  function read(name, format, type, array) {
    array.fill(7);
    gl.readPixels(0, 0, 1, 1, format, type, array);
    row(gl, name, Array.prototype.join.call(array));
  }
  read('RGBA bytes', gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
  read('ALPHA bytes', gl.ALPHA, gl.UNSIGNED_BYTE, new Uint8Array(1));
  read('RGB bytes', gl.RGB, gl.UNSIGNED_BYTE, new Uint8Array(3));
  read('RGBA 4444', gl.RGBA, gl.UNSIGNED_SHORT_4_4_4_4, new Uint16Array(1));
  read('RGBA 5551', gl.RGBA, gl.UNSIGNED_SHORT_5_5_5_1, new Uint16Array(1));
  read('RGB 565', gl.RGB, gl.UNSIGNED_SHORT_5_6_5, new Uint16Array(1));
  read('LUMINANCE bytes', gl.LUMINANCE, gl.UNSIGNED_BYTE, new Uint8Array(1));
  read('LUMINANCE_ALPHA bytes', gl.LUMINANCE_ALPHA, gl.UNSIGNED_BYTE, new Uint8Array(2));
  read('RGBA shorts', gl.RGBA, gl.UNSIGNED_SHORT, new Uint16Array(4));
  read('an unknown type', gl.RGBA, 0x1234, new Uint8Array(4));
  done = true;
});
)JS";

// The read arrays are prefilled with 7, a value no channel of the orange texel has, so a refused
// read that wrote anything would show.
class WebGLReadFormatsTest : public WebGLPageTest, public ::testing::WithParamInterface<bool> {};

// Each read gets an array of the right kind and size for its type, so a refusal comes from the
// format and type and not from the array.
TEST_P(WebGLReadFormatsTest, OnlyRGBABytesAndTheImplementationPairAreRead) {
    // The two error codes split the refusals. Those with 1282 name a format and a type readPixels
    // knows but in a pair it does not offer here; those with 1280 name a format or type it does
    // not accept at all, such as LUMINANCE or the made-up 0x1234. If the first row's pair ever
    // changes, the row for the new pair must change from refused to read as well.
    const Case cases[] = {
        // The driver's pair for an RGBA framebuffer is RGBA bytes, so every other pair is refused.
        {"the implementation pair", "string:6408,5121 0"},
        {"RGBA bytes", "string:255,128,0,255 0"},
        {"ALPHA bytes", "string:7 1282"},
        {"RGB bytes", "string:7,7,7 1282"},
        {"RGBA 4444", "string:7 1282"},
        {"RGBA 5551", "string:7 1282"},
        {"RGB 565", "string:7 1282"},
        {"LUMINANCE bytes", "string:7 1280"},
        {"LUMINANCE_ALPHA bytes", "string:7,7 1280"},
        {"RGBA shorts", "string:7,7,7,7 1280"},
        {"an unknown type", "string:7,7,7,7 1280"},
    };
    runPage(GetParam(), kReadFormatsPage);
    for (const Case& c : cases) EXPECT_EQ(answer(c.name), c.answer) << c.name << (GetParam() ? " batching" : "");
}

INSTANTIATE_TEST_SUITE_P(Batching, WebGLReadFormatsTest, ::testing::Bool(), batchingName);

// Elements of uniform arrays, named as pages name them.
constexpr const char* kUniformArraysPage = R"JS(
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  document.body.appendChild(canvas);
  var gl = canvas.getContext('webgl');
  var program = linked(gl,
    'attribute vec4 p; uniform vec4 u[3]; uniform float f[4]; uniform mat2 m[2]; uniform float g[2];' +
    ' uniform bool b[2]; uniform ivec2 i[2]; struct L { vec2 at; float w; }; uniform L l[2];' +
    ' void main() { gl_Position = p + u[0] + u[1] + u[2] + vec4(f[0] + f[1] + f[2] + f[3]) +' +
    ' vec4(m[0][0], m[1][1]) + vec4(g[1]) + (b[1] ? vec4(1.0) : vec4(0.0)) + vec4(vec2(i[0] + i[1]), 0.0, 0.0) +' +
    ' vec4(l[0].at, l[1].w, l[0].w); }',
    'precision mediump float; uniform vec4 c[2]; uniform sampler2D s[2];' +
    ' void main() { gl_FragColor = c[0] + c[1] + texture2D(s[0], vec2(0.5)) + texture2D(s[1], vec2(0.5)); }');
  gl.useProgram(program);
  function at(name) { return gl.getUniformLocation(program, name); }
  gl.uniform4fv(at('u'), [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]);
  gl.uniform1fv(at('f[0]'), [0.5, 1.5, 2.5, 3.5]);
  gl.uniformMatrix2fv(at('m'), false, [1, 2, 3, 4, 5, 6, 7, 8]);
  gl.uniform4fv(at('c'), [0.25, 0.5, 0.75, 1, 0, 0.25, 0.5, 0.75]);
  gl.uniform1f(at('g[1]'), 4.5);
  gl.uniform1iv(at('b'), [0, 1]);
  gl.uniform2iv(at('i[0]'), [1, 2, 3, 4]);
  gl.uniform1f(at('l[1].w'), 0.75);
  gl.uniform1iv(at('s'), [3, 5]);
  gl.getError();
  ['u', 'u[0]', 'u[1]', 'u[2]', 'f[1]', 'f[3]', 'm[1]', 'c[1]', 'g[1]', 'b[1]', 'i[1]', 'l[1].w', 's[1]'
  ].forEach(function (name) {
    row(gl, name, gl.getUniform(program, at(name)));
  });
  row(gl, 'u[3]', at('u[3]'));
  gl.uniform4f(at('u[1]'), 0, 0, 0, 1);
  row(gl, 'set through u[1]', gl.getUniform(program, at('u[1]')));
  row(gl, 'u[2] after', gl.getUniform(program, at('u[2]')));
  done = true;
});
)JS";

// The row names are mostly the uniform names themselves, so a case's name is also what the page
// passed to getUniformLocation.
class WebGLUniformArraysTest : public WebGLPageTest, public ::testing::WithParamInterface<bool> {};

// Values go in mostly through whole-array calls and come back one element at a time, so each row
// shows that the name of an element leads to its own slot. The shaders use every element that is
// read back, which keeps it active after the link.
TEST_P(WebGLUniformArraysTest, EachElementOfAnArrayHasItsValue) {
    // An element's value is its slice of the array set: `u[1]` is a vec4, so it takes values 5 to
    // 8 of the twelve, and `m[1]` is a mat2, so it takes the last four of eight. The kind follows
    // the uniform's type, not the setter: `b` is set with integers 0 and 1 and `b[1]` reads as
    // true, and a sampler reads as its unit number. `u` and `u[0]` name the same element. `u[3]`
    // is past the end, which gives a null location and no error. Setting `u[1]` alone must leave
    // `u[2]` at 9 to 12.
    const Case cases[] = {
        {"u", "Float32Array(1,2,3,4) 0"},
        {"u[0]", "Float32Array(1,2,3,4) 0"},
        {"u[1]", "Float32Array(5,6,7,8) 0"},
        {"u[2]", "Float32Array(9,10,11,12) 0"},
        {"f[1]", "number:1.5 0"},
        {"f[3]", "number:3.5 0"},
        {"m[1]", "Float32Array(5,6,7,8) 0"},
        {"c[1]", "Float32Array(0,0.25,0.5,0.75) 0"},
        {"g[1]", "number:4.5 0"},
        {"b[1]", "boolean:true 0"},
        {"i[1]", "Int32Array(3,4) 0"},
        {"l[1].w", "number:0.75 0"},
        {"s[1]", "number:5 0"},
        {"u[3]", "null 0"},
        {"set through u[1]", "Float32Array(0,0,0,1) 0"},
        {"u[2] after", "Float32Array(9,10,11,12) 0"},
    };
    // The "set through u[1]" rows come after the others in the script, so `u[1]` is recorded as
    // 5,6,7,8 before it is overwritten.
    runPage(GetParam(), kUniformArraysPage);
    for (const Case& c : cases) EXPECT_EQ(answer(c.name), c.answer) << c.name << (GetParam() ? " batching" : "");
}

INSTANTIATE_TEST_SUITE_P(Batching, WebGLUniformArraysTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest
