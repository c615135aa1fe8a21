// What a page's WebGL calls do once it has let go of an object with null, or has none bound, in the
// player (runtime mode 0), with the batch recorder on and off: bindings to null unbind, and calls
// that need a bound buffer, texture, renderbuffer or program are refused with INVALID_OPERATION,
// leaving the objects let go as they were.
#include "tests/engine/scripts/web_webgl_page.h"

#include <string>

namespace larch::playertest {
namespace {

// Runs one script in a page and checks a text answer for each WebGL call it makes, with the value
// and the GL error together. The script fills an object, binds null, tries calls that would change
// or read it, then binds it again and looks at what it holds. State carries on from step to step:
// attribute 0 stays enabled on the vertex buffer and the index buffer stays bound, so the draws at
// the end lack only a program. The C++ side runs the script once per recorder setting and compares
// the answers by label with a single table.
constexpr const char* kUnboundPage = R"JS(
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  canvas.width = 4; canvas.height = 4;
  document.body.appendChild(canvas);
  var gl = canvas.getContext('webgl');
  var program = linked(gl, 'attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }',
    'precision mediump float; void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }');
  gl.bindAttribLocation(program, 0, 'p');
  gl.linkProgram(program);
  function pixel(at) {
    var out = new Uint8Array(4);
    gl.readPixels(at, at, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, out);
    return Array.prototype.join.call(out);
  }
  function drawn(draw) {
    gl.clearColor(0, 0, 0, 0);
    gl.clear(gl.COLOR_BUFFER_BIT);
    draw();
    return pixel(2);
  }

  // A triangle over the whole canvas, in a buffer then let go.
  var vertices = gl.createBuffer();
  gl.bindBuffer(gl.ARRAY_BUFFER, vertices);
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
  gl.bindBuffer(gl.ARRAY_BUFFER, null);
  row(gl, 'array buffer binding', gl.getParameter(gl.ARRAY_BUFFER_BINDING));
  row(gl, 'bufferData unbound', gl.bufferData(gl.ARRAY_BUFFER, new Float32Array(8), gl.STATIC_DRAW));
  row(gl, 'bufferData of a size unbound', gl.bufferData(gl.ARRAY_BUFFER, 64, gl.STATIC_DRAW));
  row(gl, 'bufferSubData unbound', gl.bufferSubData(gl.ARRAY_BUFFER, 0, new Float32Array(6)));
  row(gl, 'vertexAttribPointer unbound', gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 8));
  // Offset 0 names no memory: WebGL takes it, and a draw reading the attribute is what fails.
  row(gl, 'vertexAttribPointer unbound at 0', gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0));
  gl.useProgram(program);
  gl.enableVertexAttribArray(0);
  row(gl, 'drawn from no buffer', gl.drawArrays(gl.TRIANGLES, 0, 3));
  gl.disableVertexAttribArray(0);
  gl.useProgram(null);
  row(gl, 'getBufferParameter unbound', gl.getBufferParameter(gl.ARRAY_BUFFER, gl.BUFFER_SIZE));
  gl.bindBuffer(gl.ARRAY_BUFFER, vertices);
  row(gl, 'the array buffer let go', gl.getBufferParameter(gl.ARRAY_BUFFER, gl.BUFFER_SIZE));
  gl.useProgram(program);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
  row(gl, 'drawn from the array buffer let go', drawn(function () { gl.drawArrays(gl.TRIANGLES, 0, 3); }));

  var indices = gl.createBuffer();
  gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, indices);
  gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, new Uint16Array([0, 1, 2]), gl.STATIC_DRAW);
  gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, null);
  row(gl, 'element buffer binding', gl.getParameter(gl.ELEMENT_ARRAY_BUFFER_BINDING));
  row(gl, 'element bufferData unbound', gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, new Uint16Array([0, 0, 0]), gl.STATIC_DRAW));
  row(gl, 'element bufferSubData unbound', gl.bufferSubData(gl.ELEMENT_ARRAY_BUFFER, 0, new Uint16Array([1, 1, 1])));
  row(gl, 'drawElements unbound', drawn(function () { gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_SHORT, 0); }));
  gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, indices);
  row(gl, 'drawn from the element buffer let go',
      drawn(function () { gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_SHORT, 0); }));

  // A blue texel in a texture then let go; the calls that need a texture bound are refused.
  var texture = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_2D, texture);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array([0, 0, 255, 255]));
  gl.bindTexture(gl.TEXTURE_2D, null);
  row(gl, 'texture binding', gl.getParameter(gl.TEXTURE_BINDING_2D));
  row(gl, 'texImage2D unbound',
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4)));
  row(gl, 'texImage2D without pixels unbound',
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 2, 2, 0, gl.RGBA, gl.UNSIGNED_BYTE, null));
  row(gl, 'texSubImage2D unbound',
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4)));
  var picture = new ImageData(new Uint8ClampedArray([0, 255, 0, 255]), 1);
  row(gl, 'texImage2D of image data unbound', gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, picture));
  row(gl, 'texSubImage2D of image data unbound',
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, gl.RGBA, gl.UNSIGNED_BYTE, picture));
  var source = document.createElement('canvas');
  source.width = 1; source.height = 1;
  var context2d = source.getContext('2d');
  context2d.fillStyle = '#00ff00';
  context2d.fillRect(0, 0, 1, 1);
  row(gl, 'texImage2D of a canvas unbound', gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, source));
  row(gl, 'texSubImage2D of a canvas unbound',
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, gl.RGBA, gl.UNSIGNED_BYTE, source));
  row(gl, 'copyTexImage2D unbound', gl.copyTexImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 0, 0, 1, 1, 0));
  row(gl, 'copyTexSubImage2D unbound', gl.copyTexSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 0, 0, 1, 1));
  row(gl, 'texParameteri unbound', gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST));
  row(gl, 'texParameterf unbound', gl.texParameterf(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST));
  row(gl, 'generateMipmap unbound', gl.generateMipmap(gl.TEXTURE_2D));
  row(gl, 'getTexParameter unbound', gl.getTexParameter(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER));
  // A 2D texture bound says nothing of the cube map.
  gl.bindTexture(gl.TEXTURE_2D, texture);
  row(gl, 'cube face texImage2D with no cube map',
      gl.texImage2D(gl.TEXTURE_CUBE_MAP_POSITIVE_X, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4)));
  row(gl, 'cube face copyTexImage2D with no cube map',
      gl.copyTexImage2D(gl.TEXTURE_CUBE_MAP_NEGATIVE_Y, 0, gl.RGBA, 0, 0, 1, 1, 0));
  var framebuffer = gl.createFramebuffer();
  gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
  gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
  row(gl, 'the texture let go', pixel(0));
  gl.bindFramebuffer(gl.FRAMEBUFFER, null);
  row(gl, 'framebuffer binding', gl.getParameter(gl.FRAMEBUFFER_BINDING));
  row(gl, 'the screen after unbinding the framebuffer', gl.checkFramebufferStatus(gl.FRAMEBUFFER));

  var renderbuffer = gl.createRenderbuffer();
  gl.bindRenderbuffer(gl.RENDERBUFFER, renderbuffer);
  gl.renderbufferStorage(gl.RENDERBUFFER, gl.RGBA4, 2, 2);
  gl.bindRenderbuffer(gl.RENDERBUFFER, null);
  row(gl, 'renderbuffer binding', gl.getParameter(gl.RENDERBUFFER_BINDING));
  row(gl, 'renderbufferStorage unbound', gl.renderbufferStorage(gl.RENDERBUFFER, gl.RGBA4, 3, 3));
  row(gl, 'getRenderbufferParameter unbound', gl.getRenderbufferParameter(gl.RENDERBUFFER, gl.RENDERBUFFER_WIDTH));
  gl.bindRenderbuffer(gl.RENDERBUFFER, renderbuffer);
  row(gl, 'the renderbuffer let go', gl.getRenderbufferParameter(gl.RENDERBUFFER, gl.RENDERBUFFER_WIDTH));

  gl.useProgram(null);
  row(gl, 'program in use', gl.getParameter(gl.CURRENT_PROGRAM));
  row(gl, 'drawArrays with no program', drawn(function () { gl.drawArrays(gl.TRIANGLES, 0, 3); }));
  row(gl, 'drawElements with no program',
      drawn(function () { gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_SHORT, 0); }));
  done = true;
});
)JS";

// The parameter is whether the batch recorder is on. WithParamInterface adds only GetParam(),
// because the page fixture already brings the test base class; TestWithParam would bring that base
// in a second time and make it ambiguous.
class WebGLUnboundTest : public WebGLPageTest, public ::testing::WithParamInterface<bool> {};

// An error code alone would not show that a refused call did nothing, so the refused writes carry
// data that would show up later. Zeros over the vertices, or indices 0,0,0 or 1,1,1, would
// collapse the triangle and lose the red pixel. Green or zero texels would replace the blue one
// read through the framebuffer, and a 3x3 renderbuffer would answer width 3 and not 2. Keep such
// data different from the original when adding a call. The attribute pointer is set again after
// the buffer is bound, since it keeps the buffer bound at the time of the call.
TEST_P(WebGLUnboundTest, NullUnbindsAndCallsNeedingABoundObjectAreRefused) {
    // Each answer is the value, with its type in front for numbers and strings, then a space and
    // the GL error: 0 for none, 1282 for INVALID_OPERATION. A call that returns nothing gives
    // "undefined", so only the error tells success from refusal; "null 0" is an empty binding read
    // properly, while "null 1282" is a refused query. The buffer size 24 is six floats of 4 bytes,
    // where the refused calls asked for 32 and 64. Pixels are read at (2, 2) after a clear to
    // 0,0,0,0, so that colour means nothing was drawn, and 36053 is FRAMEBUFFER_COMPLETE.
    const Case cases[] = {
        {"array buffer binding", "null 0"},
        {"bufferData unbound", "undefined 1282"},
        {"bufferData of a size unbound", "undefined 1282"},
        {"bufferSubData unbound", "undefined 1282"},
        {"vertexAttribPointer unbound", "undefined 1282"},
        {"vertexAttribPointer unbound at 0", "undefined 0"},
        {"drawn from no buffer", "undefined 1282"},
        {"getBufferParameter unbound", "null 1282"},
        {"the array buffer let go", "number:24 0"},
        {"drawn from the array buffer let go", "string:255,0,0,255 0"},
        {"element buffer binding", "null 0"},
        {"element bufferData unbound", "undefined 1282"},
        {"element bufferSubData unbound", "undefined 1282"},
        {"drawElements unbound", "string:0,0,0,0 1282"},
        {"drawn from the element buffer let go", "string:255,0,0,255 0"},
        {"texture binding", "null 0"},
        {"texImage2D unbound", "undefined 1282"},
        {"texImage2D without pixels unbound", "undefined 1282"},
        {"texSubImage2D unbound", "undefined 1282"},
        {"texImage2D of image data unbound", "undefined 1282"},
        {"texSubImage2D of image data unbound", "undefined 1282"},
        {"texImage2D of a canvas unbound", "undefined 1282"},
        {"texSubImage2D of a canvas unbound", "undefined 1282"},
        {"copyTexImage2D unbound", "undefined 1282"},
        {"copyTexSubImage2D unbound", "undefined 1282"},
        {"texParameteri unbound", "undefined 1282"},
        {"texParameterf unbound", "undefined 1282"},
        {"generateMipmap unbound", "undefined 1282"},
        {"getTexParameter unbound", "null 1282"},
        {"cube face texImage2D with no cube map", "undefined 1282"},
        {"cube face copyTexImage2D with no cube map", "undefined 1282"},
        {"the texture let go", "string:0,0,255,255 0"},
        {"framebuffer binding", "null 0"},
        {"the screen after unbinding the framebuffer", "number:36053 0"},
        {"renderbuffer binding", "null 0"},
        {"renderbufferStorage unbound", "undefined 1282"},
        {"getRenderbufferParameter unbound", "null 1282"},
        {"the renderbuffer let go", "number:2 0"},
        {"program in use", "null 0"},
        {"drawArrays with no program", "string:0,0,0,0 1282"},
        {"drawElements with no program", "string:0,0,0,0 1282"},
    };
    // The page has to run before any answer is looked up, and it runs once for the whole table, so
    // a step that goes wrong early in the script can upset the rows after it. When several rows
    // fail, start with the first one in script order.
    runPage(GetParam(), kUnboundPage);
    // The label is the only link between a row in the script and its expected answer, so a rename
    // has to be made in both places, and a row added to the script alone goes unchecked here.
    // EXPECT_EQ lets the loop go on after a mismatch, so one run shows every row that differs. The
    // expected text does not depend on the parameter: batching must not change a value or move an
    // error to another call. The suffix in the message tells which setting failed.
    for (const Case& c : cases) EXPECT_EQ(answer(c.name), c.answer) << c.name << (GetParam() ? " batching" : "");
}

// Bool() gives false and then true, so the test runs once with the recorder off and once with it
// on. batchingName supplies the last part of each test's name, which must differ between the two
// values.
INSTANTIATE_TEST_SUITE_P(Batching, WebGLUnboundTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest
