// WebGL objects and contexts a page lets go of, in the player (runtime mode 0) with the batch
// recorder on and off: objects the collector takes while another GL context is current.
#include "engine/core/script/script_object.h"
#include "engine/gl/webgl/webgl_context.h"
#include "tests/engine/scripts/web_canvas_page_fixture.h"

#include <string>
#include <utility>

namespace larch::playertest {
namespace {

// A page that drops a program it used and goes on drawing with another, while enough garbage is
// made at the start of each tick that the collector takes the first program before the page's
// context is made current again.
constexpr const char* kDroppedProgramPage = R"HTML(<html><body onload="start()">
<canvas id="example" width="32" height="32"></canvas>
<script>
var gl, cv, tick = 0;
var VS = 'attribute vec4 p; varying vec2 t; void main() { gl_Position = p; t = p.xy; }';
function program(fs) {
  var prog = gl.createProgram();
  [[gl.VERTEX_SHADER, VS], [gl.FRAGMENT_SHADER, 'precision mediump float; varying vec2 t;' + fs]].forEach(function (s) {
    var shader = gl.createShader(s[0]); gl.shaderSource(shader, s[1]); gl.compileShader(shader); gl.attachShader(prog, shader);
  });
  gl.bindAttribLocation(prog, 0, 'p'); gl.linkProgram(prog); gl.useProgram(prog);
}
function draw(target, faces) {
  var texture = gl.createTexture(); gl.bindTexture(target, texture);
  gl.texParameteri(target, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
  faces.forEach(function (face) { gl.texImage2D(face, 0, gl.RGBA, gl.RGBA, gl.FLOAT, cv); });
  gl.drawArrays(gl.TRIANGLES, 0, 6);
  gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
  gl.deleteTexture(texture);
}
function start() {
  gl = document.getElementById('example').getContext('webgl'); gl.getExtension('OES_texture_float');
  cv = document.createElement('canvas'); cv.getContext('2d').fillRect(0, 0, 8, 8);
  gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([1, 1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1]), gl.STATIC_DRAW);
  gl.enableVertexAttribArray(0); gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
  program('uniform sampler2D s; void main() { gl_FragColor = texture2D(s, t); }');
  draw(gl.TEXTURE_2D, [gl.TEXTURE_2D]);
  program('uniform samplerCube s; void main() { gl_FragColor = textureCube(s, vec3(1., t)); }');
  setTimeout(next, 0);
}
function next() {
  var junk = []; for (var i = 0; i < 20000; i++) junk.push({ i: i, s: 'x' + i });
  draw(gl.TEXTURE_CUBE_MAP, [0, 1, 2, 3, 4, 5].map(function (k) { return gl.TEXTURE_CUBE_MAP_POSITIVE_X + k; }));
  console.log('TICK ' + ++tick);
  if (tick < 100) setTimeout(next, 0); else console.log('DONE');
}
</script></body></html>)HTML";

class WebWebGLLifetimeTest : public WebCanvasPageTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WebWebGLLifetimeTest, AProgramCollectedWhileAnotherContextIsCurrentLeavesTheDrawsWhole) {
    startPage(GetParam(), kDroppedProgramPage);
    ASSERT_TRUE(framesUntil("tick === 100")) << js("tick");
}

INSTANTIATE_TEST_SUITE_P(Batching, WebWebGLLifetimeTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest
