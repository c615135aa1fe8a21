// A game's drawing through the bindings, checked in pixels: a texture made from script pixels,
// a framebuffer pass, an indexed textured quad and a blended quad, read back by the script and by GL.
#include "tests/engine/gl/webgl/bindings/webgl_binding_fixture.h"

#include <string>

namespace larch {
namespace {

using webgltest::Pixel;
using webgltest::webglScriptPrelude;

// One script builds a program, a quad and its textures, draws into a texture and then onto the
// canvas, and the test afterwards judges the pixels. The script leaves its results as globals, so
// the later evals can call pixel() and read passComplete; they depend on the script having run to
// its end. Colours are checked through the script's own read first, then through the native
// context behind the same gl object, which ties the two views together.
class WebGLScriptDrawTest : public webgltest::WebGLScriptTest {};

// The script takes gl and names such as ARRAY_BUFFER from outside itself, so it cannot run without
// the prelude. u_box places the unit quad as offset plus scale: box (-1, -1, 1, 2) spans x from -1
// to 0, the left 16 of 32 pixels. texture() leaves its new texture bound, hence the checker is
// bound again before the pass; otherwise the pass would sample the texture it draws into. The last
// draw takes the four corners in order as a fan, without the indices.
constexpr const char* kWebGLDrawScript = R"JS(
function shader(type, text) {
  var s = gl.createShader(type); gl.shaderSource(s, text); gl.compileShader(s);
  if (!gl.getShaderParameter(s, 0x8B81)) throw new Error(gl.getShaderInfoLog(s));
  return s;
}
var program = gl.createProgram();
gl.attachShader(program, shader(0x8B31,
  'attribute vec2 a_position; attribute vec2 a_uv; uniform vec4 u_box; varying vec2 v_uv;' +
  'void main() { v_uv = a_uv; gl_Position = vec4(u_box.xy + a_position * u_box.zw, 0.0, 1.0); }'));
gl.attachShader(program, shader(0x8B30,
  'precision mediump float; uniform sampler2D u_texture; uniform vec4 u_tint; varying vec2 v_uv;' +
  'void main() { gl_FragColor = texture2D(u_texture, v_uv) * u_tint; }'));
gl.bindAttribLocation(program, 0, 'a_position');
gl.bindAttribLocation(program, 1, 'a_uv');
gl.linkProgram(program);
if (!gl.getProgramParameter(program, 0x8B82)) throw new Error(gl.getProgramInfoLog(program));
gl.useProgram(program);
var box = gl.getUniformLocation(program, 'u_box'), tint = gl.getUniformLocation(program, 'u_tint');
gl.uniform1i(gl.getUniformLocation(program, 'u_texture'), 0);

// A unit quad (0..1) with texture coordinates, drawn as two indexed triangles.
gl.bindBuffer(ARRAY_BUFFER, gl.createBuffer());
gl.bufferData(ARRAY_BUFFER, new Float32Array([0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 0, 1, 0, 1]), STATIC_DRAW);
gl.bindBuffer(0x8893, gl.createBuffer());
gl.bufferData(0x8893, new Uint16Array([0, 1, 2, 0, 2, 3]), STATIC_DRAW);
gl.enableVertexAttribArray(0); gl.enableVertexAttribArray(1);
gl.vertexAttribPointer(0, 2, FLOAT, false, 16, 0);
gl.vertexAttribPointer(1, 2, FLOAT, false, 16, 8);

function texture(size, pixels) {
  var t = gl.createTexture();
  gl.bindTexture(TEXTURE_2D, t);
  gl.texParameteri(TEXTURE_2D, 0x2801, 0x2600); gl.texParameteri(TEXTURE_2D, 0x2800, 0x2600);
  gl.texParameteri(TEXTURE_2D, 0x2802, 0x812F); gl.texParameteri(TEXTURE_2D, 0x2803, 0x812F);
  gl.texImage2D(TEXTURE_2D, 0, RGBA, size, size, 0, RGBA, UNSIGNED_BYTE, pixels);
  return t;
}
// 2 x 2: red, green on the first (bottom) row; blue, white above.
var checker = texture(2, new Uint8Array([255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255]));

// The pass: the checker fills a 16 x 16 texture.
var passTexture = texture(16, null);
var pass = gl.createFramebuffer();
gl.bindFramebuffer(0x8D40, pass);
gl.framebufferTexture2D(0x8D40, 0x8CE0, TEXTURE_2D, passTexture, 0);
var passComplete = gl.checkFramebufferStatus(0x8D40) === 0x8CD5;
gl.viewport(0, 0, 16, 16);
gl.bindTexture(TEXTURE_2D, checker);
gl.uniform4f(box, -1, -1, 2, 2);
gl.uniform4f(tint, 1, 1, 1, 1);
gl.drawElements(0x0004, 6, 0x1403, 0);

// The canvas: grey, the pass's picture on the left half, then a half-transparent black quad
// blended over the right half.
gl.bindFramebuffer(0x8D40, null);
gl.viewport(0, 0, 32, 32);
gl.clearColor(0.5, 0.5, 0.5, 1);
gl.clear(COLOR_BUFFER_BIT);
gl.bindTexture(TEXTURE_2D, passTexture);
gl.uniform4f(box, -1, -1, 1, 2);
gl.drawElements(0x0004, 6, 0x1403, 0);
gl.enable(0x0BE2);
gl.blendFunc(0x0302, 0x0303);
gl.bindTexture(TEXTURE_2D, checker);
gl.uniform4f(box, 0, -1, 1, 2);
gl.uniform4f(tint, 0, 0, 0, 0.5);
gl.drawArrays(0x0006, 0, 4);
gl.disable(0x0BE2);

function pixel(x, y) {
  var out = new Uint8Array(4);
  gl.readPixels(x, y, 1, 1, RGBA, UNSIGNED_BYTE, out);
  return Array.prototype.join.call(out, ',');
}
)JS";

TEST_F(WebGLScriptDrawTest, TexturedPassAndBlendedQuadLandWhereTheScriptPutThem) {
    startScript();
    // The prelude goes first in the same source, and its 32 by 32 matches the viewport the script
    // sets for the canvas.
    eval(webglScriptPrelude(32, 32) + kWebGLDrawScript);
    // The message looks at the log's size before calling back(), which is undefined on an empty
    // container.
    ASSERT_FALSE(loggedTag("ERROR")) << (log.empty() ? "" : log.back());
    // With an incomplete framebuffer the pass would draw nothing, and the pixel checks below would
    // fail without showing why.
    ASSERT_TRUE(evalBool("passComplete"));
    // Asked before any pixel is read, so it covers the set-up and the draws but not the reads that
    // follow.
    EXPECT_EQ(evalNumber("gl.getError()"), 0);
    // The left half shows the checker through the pass: its four cells in their corners.
    EXPECT_EQ(evalString("pixel(4, 4)"), "255,0,0,255");
    // Each checker cell is 8 pixels wide and 16 high on the left half. Pixel 11 has its centre at
    // 11.5 / 16 = 0.72, past the middle, so it shows the second texel; row 27 likewise falls in
    // the upper row.
    EXPECT_EQ(evalString("pixel(11, 4)"), "0,255,0,255");
    EXPECT_EQ(evalString("pixel(4, 27)"), "0,0,255,255");
    EXPECT_EQ(evalString("pixel(11, 27)"), "255,255,255,255");

    // The right half is the grey halved by the blend; GL agrees with the script's read.
    WebGLRenderingContextBase* gl = nativeContext("gl");
    // An assertion rather than an expectation, because gl is dereferenced next.
    ASSERT_NE(gl, nullptr);
    // Black at alpha 0.5 over grey gives 0 * 0.5 + 0.5 * 0.5 = 0.25, about 64. Alpha gives 0.5 *
    // 0.5 + 1 * 0.5 = 0.75, about 191. The tolerance of 2 absorbs rounding when the grey is stored
    // and blended.
    expectNear(readPixel(*gl, 24, 16), Pixel{64, 64, 64, 191}, 2, "blended right half");
    // Joined with commas just as pixel() joins its bytes, so the two reads are compared exactly.
    const Pixel left = readPixel(*gl, 4, 27);
    EXPECT_EQ(evalString("pixel(4, 27)"), std::to_string(left[0]) + "," + std::to_string(left[1]) + "," +
                                              std::to_string(left[2]) + "," + std::to_string(left[3]));
}

}  // namespace
}  // namespace larch
