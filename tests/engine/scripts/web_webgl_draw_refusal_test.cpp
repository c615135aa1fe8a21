// Draws a page makes with something wrong, in the player (runtime mode 0), with the batch recorder
// on and off: each is refused with the error a browser gives, draws nothing, and the next good draw
// still draws. With the recorder on the draw runs at the flush that getError makes, so the answer
// shows that the flushed draw passed the same checks as the direct one.
#include "tests/engine/scripts/web_webgl_page.h"

#include <string>

namespace larch::playertest {
namespace {

// Every case starts from a fresh good state (a red program in use, one triangle over the whole
// canvas in a buffer on attribute 0, its three indices bound, the canvas as target), spoils one
// thing, drains earlier errors, draws, and keeps the error and the pixel the draw left.
constexpr const char* kDrawRefusalPage = R"JS(
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  canvas.width = 4; canvas.height = 4;
  document.body.appendChild(canvas);
  var gl = canvas.getContext('webgl');
  var vertexText = 'attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }';
  var redText = 'precision mediump float; void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }';
  function good() {
    var s = { vertex: compiled(gl, gl.VERTEX_SHADER, vertexText), fragment: compiled(gl, gl.FRAGMENT_SHADER, redText) };
    s.program = gl.createProgram();
    gl.attachShader(s.program, s.vertex);
    gl.attachShader(s.program, s.fragment);
    gl.bindAttribLocation(s.program, 0, 'p');
    gl.linkProgram(s.program);
    gl.useProgram(s.program);
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    s.vertices = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, s.vertices);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    gl.disableVertexAttribArray(1);
    s.indices = gl.createBuffer();
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, s.indices);
    gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, new Uint16Array([0, 1, 2]), gl.STATIC_DRAW);
    return s;
  }
  function refused(name, spoil, draw) {
    var s = good();
    gl.clearColor(0, 0, 0, 0);
    gl.clear(gl.COLOR_BUFFER_BIT);
    spoil(s);
    while (gl.getError() !== gl.NO_ERROR) {}
    draw();
    var error = gl.getError();
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    var out = new Uint8Array(4);
    gl.readPixels(2, 2, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, out);
    rows[name] = Array.prototype.join.call(out) + ' ' + error;
  }
  function nothing() {}
  function arrays(first, count) { return function () { gl.drawArrays(gl.TRIANGLES, first, count); }; }
  function elements(count, type, offset) { return function () { gl.drawElements(gl.TRIANGLES, count, type, offset); }; }
  var triangle = arrays(0, 3), indexed = elements(3, gl.UNSIGNED_SHORT, 0);

  refused('drawArrays', nothing, triangle);
  refused('drawElements', nothing, indexed);
  refused('count past the vertices', nothing, arrays(0, 6));
  refused('first past the vertices', nothing, arrays(1, 3));
  refused('first and count beyond 32 bits', nothing, arrays(0x7fffffff, 3));
  refused('offset leaving too few vertices', function () { gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 8); }, triangle);
  refused('stride leaving too few vertices', function () { gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 12, 0); }, triangle);
  refused('vertices shrunk after the pointer', function () {
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array(2), gl.STATIC_DRAW);
  }, triangle);
  refused('an enabled attribute with no buffer', function () { gl.enableVertexAttribArray(1); }, triangle);
  refused('the vertex buffer deleted', function (s) { gl.deleteBuffer(s.vertices); }, triangle);
  refused('an index past the vertices', function () {
    gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, new Uint16Array([0, 1, 3]), gl.STATIC_DRAW);
  }, indexed);
  refused('an index far past the vertices', function () {
    gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, new Uint16Array([0, 65535, 2]), gl.STATIC_DRAW);
  }, indexed);
  refused('an index past the vertices after bufferSubData', function () {
    gl.bufferSubData(gl.ELEMENT_ARRAY_BUFFER, 2, new Uint16Array([7]));
  }, indexed);
  refused('count past the indices', nothing, elements(6, gl.UNSIGNED_SHORT, 0));
  refused('offset past the indices', nothing, elements(3, gl.UNSIGNED_SHORT, 8));
  refused('an offset between indices', nothing, elements(1, gl.UNSIGNED_SHORT, 1));
  refused('the element buffer deleted', function (s) { gl.deleteBuffer(s.indices); }, indexed);
  refused('no element buffer', function () { gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, null); }, indexed);
  refused('no program', function () { gl.useProgram(null); }, triangle);
  refused('no program for elements', function () { gl.useProgram(null); }, indexed);
  refused('a deleted program used again', function (s) {
    gl.useProgram(null);
    gl.deleteProgram(s.program);
    gl.useProgram(s.program);
  }, triangle);
  refused('the program in use failing to link again', function (s) {
    gl.detachShader(s.program, s.fragment);
    gl.linkProgram(s.program);
  }, triangle);
  refused('a framebuffer with no attachment', function () {
    gl.bindFramebuffer(gl.FRAMEBUFFER, gl.createFramebuffer());
  }, triangle);
  refused('a framebuffer whose texture was deleted', function () {
    var texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 4, 4, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    gl.bindFramebuffer(gl.FRAMEBUFFER, gl.createFramebuffer());
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
    gl.deleteTexture(texture);
  }, indexed);
  refused('a mode past TRIANGLE_FAN', nothing, function () { gl.drawArrays(7, 0, 3); });
  refused('an index type of FLOAT', nothing, elements(3, gl.FLOAT, 0));
  refused('a negative count', nothing, arrays(0, -3));
  refused('a negative first', nothing, arrays(-1, 3));
  refused('a negative element count', nothing, elements(-3, gl.UNSIGNED_SHORT, 0));
  refused('a negative element offset', nothing, elements(3, gl.UNSIGNED_SHORT, -2));
  refused('no vertices asked', nothing, arrays(0, 0));
  refused('the good draw after them', nothing, triangle);
  done = true;
});
)JS";

// The parameter turns the batch recorder on or off. One table serves both settings, which is how a
// flushed draw is held to the checks of a direct one: a check made on one path alone would fail
// under one of the two.
class WebGLDrawRefusalTest : public WebGLPageTest, public ::testing::WithParamInterface<bool> {};

// Each row pairs the pixel with the error because neither is enough alone: a draw could report an
// error and still paint, or paint nothing and stay silent. The error is taken straight after the
// draw, before the canvas is bound again and read, so it belongs to the draw. For the two
// framebuffer cases the pixel therefore comes from the canvas and shows that the refused draw did
// not land there instead. The first two rows and the last are good draws, which prove that the
// setup can paint and that the refusals left nothing broken.
TEST_P(WebGLDrawRefusalTest, ADrawWithSomethingWrongIsRefusedAsTheDirectCallIs) {
    // The codes are 1280 INVALID_ENUM, 1281 INVALID_VALUE, 1282 INVALID_OPERATION and 1286
    // INVALID_FRAMEBUFFER_OPERATION. The vertex buffer holds 24 bytes, three vertices of 8. An
    // offset of 8 leaves room for two, and a stride of 12 puts the third at byte 24, past the end.
    // 0x7fffffff plus 3 exceeds a signed 32-bit integer, so a sum that wrapped could pass as
    // small. One index at offset 1 fits the 6 index bytes and fails only because 1 is no multiple
    // of 2. A count of 0 draws nothing but is no error.
    const Case cases[] = {
        {"drawArrays", "255,0,0,255 0"},
        {"drawElements", "255,0,0,255 0"},
        {"count past the vertices", "0,0,0,0 1282"},
        {"first past the vertices", "0,0,0,0 1282"},
        {"first and count beyond 32 bits", "0,0,0,0 1282"},
        {"offset leaving too few vertices", "0,0,0,0 1282"},
        {"stride leaving too few vertices", "0,0,0,0 1282"},
        {"vertices shrunk after the pointer", "0,0,0,0 1282"},
        {"an enabled attribute with no buffer", "0,0,0,0 1282"},
        {"the vertex buffer deleted", "0,0,0,0 1282"},
        {"an index past the vertices", "0,0,0,0 1282"},
        {"an index far past the vertices", "0,0,0,0 1282"},
        {"an index past the vertices after bufferSubData", "0,0,0,0 1282"},
        {"count past the indices", "0,0,0,0 1282"},
        {"offset past the indices", "0,0,0,0 1282"},
        {"an offset between indices", "0,0,0,0 1282"},
        {"the element buffer deleted", "0,0,0,0 1282"},
        {"no element buffer", "0,0,0,0 1282"},
        {"no program", "0,0,0,0 1282"},
        {"no program for elements", "0,0,0,0 1282"},
        {"a deleted program used again", "0,0,0,0 1282"},
        {"the program in use failing to link again", "0,0,0,0 1282"},
        {"a framebuffer with no attachment", "0,0,0,0 1286"},
        {"a framebuffer whose texture was deleted", "0,0,0,0 1286"},
        {"a mode past TRIANGLE_FAN", "0,0,0,0 1280"},
        {"an index type of FLOAT", "0,0,0,0 1280"},
        {"a negative count", "0,0,0,0 1281"},
        {"a negative first", "0,0,0,0 1281"},
        {"a negative element count", "0,0,0,0 1281"},
        {"a negative element offset", "0,0,0,0 1281"},
        {"no vertices asked", "0,0,0,0 0"},
        {"the good draw after them", "255,0,0,255 0"},
    };
    // All cases run in one page and one context, so a case is kept apart from the last by good(),
    // which makes new shaders, a new program and new buffers and disables attribute 1 again. A new
    // case that changes other state, such as the viewport or blending, would need good() to reset
    // that as well.
    runPage(GetParam(), kDrawRefusalPage);
    // These answers have no type in front, unlike those of the other WebGL page tests, because
    // refused() writes the text into rows itself: four colour bytes, a space, then the error. A
    // red pixel beside a nonzero error would mean that the draw was reported as refused but ran.
    for (const Case& c : cases) EXPECT_EQ(answer(c.name), c.answer) << c.name << (GetParam() ? " batching" : "");
}

// Both recorder settings are needed: with false the draw is checked when it is called, and with
// true it is checked when it is flushed.
INSTANTIATE_TEST_SUITE_P(Batching, WebGLDrawRefusalTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest
