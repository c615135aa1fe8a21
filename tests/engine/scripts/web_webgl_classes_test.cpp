// A page sees WebGL's object interfaces as globals, as a browser's does: what the context makes and
// answers is an instance of its interface, with the batch recorder on and off.
#include "tests/engine/scripts/web_webgl_page.h"

#include <string>

namespace larch::playertest {
namespace {

// The page script makes WebGL objects, tests each with instanceof against the global of its name
// and stores the result under a row name; the test then compares the rows with a table, once for
// each recorder setting. The helper is() looks for the global first, so a missing interface gives
// 'no' instead of an exception that would end the script before its later rows.
constexpr const char* kClassesPage = R"JS(
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  document.body.appendChild(canvas);
  var gl = canvas.getContext('webgl');
  function is(value, name) {
    return typeof window[name] === 'function' && value instanceof window[name] ? 'yes' : 'no';
  }
  var texture = gl.createTexture(), buffer = gl.createBuffer(), framebuffer = gl.createFramebuffer();
  var renderbuffer = gl.createRenderbuffer();
  var program = linked(gl, 'uniform vec4 v; void main() { gl_Position = v; }',
                       'precision mediump float; void main() { gl_FragColor = vec4(1.0); }');
  gl.useProgram(program);
  gl.bindTexture(gl.TEXTURE_2D, texture);
  row(gl, 'texture', is(texture, 'WebGLTexture'));
  row(gl, 'buffer', is(buffer, 'WebGLBuffer'));
  row(gl, 'framebuffer', is(framebuffer, 'WebGLFramebuffer'));
  row(gl, 'renderbuffer', is(renderbuffer, 'WebGLRenderbuffer'));
  row(gl, 'program', is(program, 'WebGLProgram'));
  row(gl, 'shader', is(gl.getAttachedShaders(program)[0], 'WebGLShader'));
  row(gl, 'a texture is not a buffer', is(texture, 'WebGLBuffer'));
  row(gl, 'bound texture', is(gl.getParameter(gl.TEXTURE_BINDING_2D), 'WebGLTexture'));
  row(gl, 'location', is(gl.getUniformLocation(program, 'v'), 'WebGLUniformLocation'));
  var made = 'made';
  try { new WebGLTexture(); } catch (e) { made = e.name + ' ' + (e instanceof TypeError) + ' ' + String(e); }
  row(gl, 'new WebGLTexture', made);
  done = true;
});
)JS";

class WebGLClassesTest : public WebGLPageTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WebGLClassesTest, ObjectsAreInstancesOfTheirGlobalInterfaces) {
    // An answer is the value's type, the value and the GL error code, so "string:yes 0" is a yes
    // with no error pending. The texture tested as a buffer must say no, which one prototype
    // shared by both interfaces would fail. The last row would hold 'made' if the constructor did
    // not throw.
    const Case cases[] = {
        {"texture", "string:yes 0"},
        {"buffer", "string:yes 0"},
        {"framebuffer", "string:yes 0"},
        {"renderbuffer", "string:yes 0"},
        {"program", "string:yes 0"},
        {"shader", "string:yes 0"},
        {"a texture is not a buffer", "string:no 0"},
        {"bound texture", "string:yes 0"},
        {"location", "string:yes 0"},
        {"new WebGLTexture", "string:TypeError true TypeError: function is not a constructor 0"},
    };
    runPage(GetParam(), kClassesPage);
    // EXPECT_EQ lets the loop go on after a mismatch, so one run shows every wrong row.
    for (const Case& c : cases) EXPECT_EQ(answer(c.name), c.answer) << c.name << (GetParam() ? " batching" : "");
}

INSTANTIATE_TEST_SUITE_P(Batching, WebGLClassesTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest
