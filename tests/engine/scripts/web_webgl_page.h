// A page's WebGL answers in the player (runtime mode 0): helpers every such page shares, and the
// fixture that runs a page's script to its end and reads back the rows it kept.
#pragma once

#include "tests/engine/scripts/web_canvas_page_fixture.h"

#include <string>

namespace larch::playertest {

// `show` writes a value's kind and content as text, `row` keeps one answer with the error the call
// left; `compiled` and `linked` make shaders and programs.
inline constexpr const char* kWebGLPageHelpers = R"JS(
var rows = {}, done = false;
function show(v) {
  if (v === null) return 'null';
  if (v === undefined) return 'undefined';
  if (v instanceof Float32Array) return 'Float32Array(' + Array.prototype.join.call(v, ',') + ')';
  if (v instanceof Int32Array) return 'Int32Array(' + Array.prototype.join.call(v, ',') + ')';
  if (Array.isArray(v)) return 'Array(' + v.map(show).join(',') + ')';
  return typeof v + ':' + String(v);
}
function row(gl, name, value) { rows[name] = show(value) + ' ' + gl.getError(); }
function compiled(gl, type, text) {
  var s = gl.createShader(type); gl.shaderSource(s, text); gl.compileShader(s); return s;
}
function linked(gl, vertex, fragment) {
  var p = gl.createProgram();
  gl.attachShader(p, compiled(gl, gl.VERTEX_SHADER, vertex));
  gl.attachShader(p, compiled(gl, gl.FRAGMENT_SHADER, fragment));
  gl.linkProgram(p);
  return p;
}
)JS";

class WebGLPageTest : public WebCanvasPageTest {
protected:
    // The page's script run in a game in mode 0 until it is done; inFrame runs calls in its frames.
    void runPage(bool batching, const std::string& script) {
        startPage(batching, std::string("<html><body><script>") + kWebGLPageHelpers + kFrameJobScript + script +
                                "</script></body></html>");
        ASSERT_TRUE(framesUntil("done"));
    }

    std::string answer(const std::string& name) { return js("rows['" + name + "']"); }

    struct Case {
        const char* name;
        const char* answer;  // the value as `show` writes it, then the error left
    };
};

}  // namespace larch::playertest
