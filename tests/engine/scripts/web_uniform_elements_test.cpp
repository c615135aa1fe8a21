// Uniform arrays of every kind a WebGL 1 page declares, in the vertex and the fragment shader, set
// through the array's own location and through its elements' and read back element by element,
// with the batch recorder off and on, as a page writes it: getUniform(program,
// getUniformLocation(program, name)).
#include "tests/engine/scripts/web_webgl_page.h"

#include <string>

namespace larch::playertest {
namespace {

// Each stage declares the same arrays under its own first letter (v: vertex, f: fragment); the
// shaders use every element so that none is optimised away.
constexpr const char* kUniformElementsPage = R"JS(
function declarations(x) {
  return 'uniform float ' + x + 'f[3]; uniform vec2 ' + x + 'v[2]; uniform vec4 ' + x + 'q[2];' +
    ' uniform mat2 ' + x + 'm[2]; uniform mat4 ' + x + 'n[2]; uniform int ' + x + 'i[3]; uniform bool ' + x + 'b[2];';
}
function sum(x) {
  return 'vec4(' + x + 'f[0] + ' + x + 'f[1] + ' + x + 'f[2]) + vec4(' + x + 'v[0] + ' + x + 'v[1], 0.0, 0.0) + ' +
    x + 'q[0] + ' + x + 'q[1] + vec4(' + x + 'm[0][1] + ' + x + 'm[1][0], 0.0, 0.0) + ' + x + 'n[0][3] + ' +
    x + 'n[1][2] + vec4(float(' + x + 'i[0] + ' + x + 'i[1] + ' + x + 'i[2])) + (' + x + 'b[0] || ' + x +
    'b[1] ? vec4(1.0) : vec4(0.0))';
}
// Every matrix element its own number: 16 values from `first` on.
function counting(first, n) {
  var out = [];
  for (var k = 0; k < n; k++) out.push(first + k);
  return out;
}
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  canvas.width = 8; canvas.height = 8;
  document.body.appendChild(canvas);
  var gl = canvas.getContext('webgl');
  var program = linked(gl,
    'struct Light { float f; vec2 a[2]; }; uniform Light s[2]; attribute vec4 p; ' + declarations('v') +
    ' void main() { gl_Position = p + ' + sum('v') + ' + vec4(s[0].f + s[1].f, s[0].a[0] + s[0].a[1] + s[1].a[0] + s[1].a[1], 0.0); }',
    'precision mediump float; ' + declarations('f') + ' void main() { gl_FragColor = ' + sum('f') + '; }');
  rows.link = !!gl.getProgramParameter(program, gl.LINK_STATUS) + ' ' + gl.getProgramInfoLog(program);
  gl.useProgram(program);
  function at(name) { return gl.getUniformLocation(program, name); }
  ['v', 'f'].forEach(function (x) {
    gl.uniform1fv(at(x + 'f'), [1.5, 2.5, 3.5]);
    gl.uniform1f(at(x + 'f[2]'), 4.5);
    gl.uniform2fv(at(x + 'v'), new Float32Array([5, 6]));
    gl.uniform2fv(at(x + 'v[1]'), [7, 8]);
    gl.uniform4fv(at(x + 'q[0]'), [1, 2, 3, 4, 5, 6, 7, 8]);
    gl.uniform4fv(at(x + 'q[1]'), [9, 10, 11, 12]);
    gl.uniformMatrix2fv(at(x + 'm'), false, [1, 2, 3, 4, 5, 6, 7, 8]);
    gl.uniformMatrix4fv(at(x + 'n'), false, counting(0, 16));
    gl.uniformMatrix4fv(at(x + 'n[1]'), false, new Float32Array(counting(100, 16)));
    gl.uniform1iv(at(x + 'i'), new Int32Array([4, 5, 6]));
    gl.uniform1i(at(x + 'i[1]'), 9);
    gl.uniform1iv(at(x + 'b[1]'), [1]);
    gl.uniform1i(at(x + 'b'), 0);
  });
  gl.uniform1f(at('s[1].f'), 0.25);
  gl.uniform2fv(at('s[0].a'), [1, 2, 3, 4]);
  gl.uniform2f(at('s[1].a[1]'), 5, 6);
  rows.setErrors = String(gl.getError());
  // Read with another program in use, as a page's debug view does.
  gl.useProgram(linked(gl, 'attribute vec4 p; void main() { gl_Position = p; }',
                       'precision mediump float; void main() { gl_FragColor = vec4(1.0); }'));
  ['f', 'f[0]', 'f[1]', 'f[2]', 'v', 'v[1]', 'q', 'q[0]', 'q[1]', 'm', 'm[1]', 'n[0]', 'n[1]', 'i', 'i[1]', 'i[2]',
   'b', 'b[0]', 'b[1]'].forEach(function (name) {
    ['v', 'f'].forEach(function (x) { row(gl, x + name, gl.getUniform(program, gl.getUniformLocation(program, x + name))); });
  });
  ['s[0].f', 's[1].f', 's[0].a', 's[0].a[1]', 's[1].a[0]', 's[1].a[1]'].forEach(function (name) {
    row(gl, name, gl.getUniform(program, at(name)));
  });
  // Past the end, and names no array has.
  ['vf[3]', 'fq[2]', 's[2].f', 's[1]', 'vf[]', 'vf[-1]', 'vf[1', 'vf.x'].forEach(function (name) {
    row(gl, 'location ' + name, at(name));
  });
  done = true;
});
)JS";

// The bool parameter goes to runPage() as its first argument, and true means that the batch
// recorder is on. The expected answers are the same for both values, so where recorded calls
// behave differently from direct ones, just one of the two instances fails.
class WebGLUniformElementsTest : public WebGLPageTest, public ::testing::WithParamInterface<bool> {};

// The page does all the setting and reading while it loads and stores one text per row; the body
// only compares those texts. A row stored through row() ends with the GL error pending after its
// query, hence the " 0" that closes the table entries. The page writes link and setErrors into
// rows itself, so those two have no such ending.
TEST_P(WebGLUniformElementsTest, EveryElementReadsWhatWasSetThroughAnyOfItsNames) {
    runPage(GetParam(), kUniformElementsPage);
    const std::string mode = GetParam() ? " batching" : "";
    // The text is the link status, a space and the info log, so "true " also demands an empty log.
    // A failure stops the test here, because without a linked program no uniform has a location
    // and every later row would fail for the same reason.
    ASSERT_EQ(answer("link"), "true ") << mode;
    // The page calls getError() once, after the set calls of both stages, so this single 0 speaks
    // for all of them.
    EXPECT_EQ(answer("setErrors"), "0") << mode;
    // The strings are named locals because the table below takes their c_str(), which must stay
    // valid until the last comparison. Sixteen different numbers per matrix make a transposed or
    // shifted read visible, which equal elements would hide.
    const std::string matrix0 = "Float32Array(0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15) 0";
    const std::string matrix1 =
        "Float32Array(100,101,102,103,104,105,106,107,108,109,110,111,112,113,114,115) 0";
    // The values follow from the order of the set calls. Eight floats through q[0] fill both
    // elements with 1 to 8, then q[1] is replaced by 9 to 12, so 5 to 8 must not show up. Likewise
    // f[2] goes from 3.5 to 4.5 and i ends as 4, 9, 6. A bare array name reads element 0.
    const Case perStage[] = {
        {"f", "number:1.5 0"},
        {"f[0]", "number:1.5 0"},
        {"f[1]", "number:2.5 0"},
        {"f[2]", "number:4.5 0"},
        {"v", "Float32Array(5,6) 0"},
        {"v[1]", "Float32Array(7,8) 0"},
        {"q", "Float32Array(1,2,3,4) 0"},
        {"q[0]", "Float32Array(1,2,3,4) 0"},
        {"q[1]", "Float32Array(9,10,11,12) 0"},
        {"m", "Float32Array(1,2,3,4) 0"},
        {"m[1]", "Float32Array(5,6,7,8) 0"},
        {"n[0]", matrix0.c_str()},
        {"n[1]", matrix1.c_str()},
        {"i", "number:4 0"},
        {"i[1]", "number:9 0"},
        {"i[2]", "number:6 0"},
        {"b", "boolean:false 0"},
        {"b[0]", "boolean:false 0"},
        {"b[1]", "boolean:true 0"},
    };
    // Both stages receive the same values under their own prefix, so one table serves twice:
    // "f[2]" is looked up as vf[2] and then as ff[2].
    for (const char* stage : {"v", "f"})
        for (const Case& c : perStage) {
            const std::string name = stage + std::string(c.name);
            EXPECT_EQ(answer(name), c.answer) << name << mode;
        }
    // s[0].f and s[1].a[0] are never set and keep the zeros a link gives them, while four floats
    // through s[0].a fill its two vec2 elements. A name without a location gives null and no
    // error: vf[3], fq[2] and s[2].f lie one past the end, s[1] names a whole struct, and the last
    // four are malformed or select a component.
    const Case others[] = {
        {"s[0].f", "number:0 0"},
        {"s[1].f", "number:0.25 0"},
        {"s[0].a", "Float32Array(1,2) 0"},
        {"s[0].a[1]", "Float32Array(3,4) 0"},
        {"s[1].a[0]", "Float32Array(0,0) 0"},
        {"s[1].a[1]", "Float32Array(5,6) 0"},
        {"location vf[3]", "null 0"},
        {"location fq[2]", "null 0"},
        {"location s[2].f", "null 0"},
        {"location s[1]", "null 0"},
        {"location vf[]", "null 0"},
        {"location vf[-1]", "null 0"},
        {"location vf[1", "null 0"},
        {"location vf.x", "null 0"},
    };
    for (const Case& c : others) EXPECT_EQ(answer(c.name), c.answer) << c.name << mode;
}

INSTANTIATE_TEST_SUITE_P(Batching, WebGLUniformElementsTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest
