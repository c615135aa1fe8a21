// A mini-game's WebGL calls give the same picture and the same answers with the GL batch recorder
// on as without it.
#include "tests/engine/scripts/wa_core_fixture.h"

#include <string>

namespace larch::playertest {
namespace {

// Two textures: a red one made first, then one taken from a canvas that has no context yet, with
// the bind of the second still waiting in the batch. deleteTexture(null) is a no-op in WebGL.
constexpr const char* kTwoTexturesGame = R"JS(
var canvas = wx.createCanvas();
var gl = canvas.getContext('webgl');
var blank = wx.createCanvas(); blank.width = 8; blank.height = 8;
function shader(type, source) { var s = gl.createShader(type); gl.shaderSource(s, source); gl.compileShader(s); return s; }
var p = gl.createProgram();
gl.attachShader(p, shader(gl.VERTEX_SHADER,
  'attribute vec2 a; varying vec2 uv; void main() { uv = a * 0.5 + 0.5; gl_Position = vec4(a, 0.0, 1.0); }'));
gl.attachShader(p, shader(gl.FRAGMENT_SHADER,
  'precision mediump float; uniform sampler2D t; varying vec2 uv; void main() { gl_FragColor = texture2D(t, uv); }'));
gl.bindAttribLocation(p, 0, 'a'); gl.linkProgram(p); gl.useProgram(p);
var b = gl.createBuffer(); gl.bindBuffer(gl.ARRAY_BUFFER, b);
gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
gl.enableVertexAttribArray(0); gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
function texture() {
  var t = gl.createTexture(); gl.bindTexture(gl.TEXTURE_2D, t);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
  return t;
}
var red = texture();
gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array([255, 0, 0, 255]));
var thrown = 'none';
try { gl.deleteTexture(null); } catch (e) { thrown = e.name; }
requestAnimationFrame(function () {
  texture();
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, blank);
  gl.bindTexture(gl.TEXTURE_2D, red);
  gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  var pixel = new Uint8Array(4);
  gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
  record('thrown=' + thrown + ' red=' + Array.prototype.join.call(pixel, ','));
});
)JS";

TEST_F(WaCoreTest, TheBatchRecorderKeepsTheGamesTexturesAndDeletesNothingForNull) {
    for (const bool batching : {false, true}) {
        startMiniGame({{"game.js", kTwoTexturesGame}}, {}, batching);
        std::string report;
        Lines seen;
        recordsInto(seen, [&] {
            for (const std::string& line : seen)
                if (line.rfind("thrown=", 0) == 0) report = line;
            return !report.empty();
        });
        EXPECT_EQ(report, "thrown=none red=255,0,0,255") << "batching " << batching;
        stopMiniGame();
    }
}

}  // namespace
}  // namespace larch::playertest
