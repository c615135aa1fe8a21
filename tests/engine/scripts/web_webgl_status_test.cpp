// What a page's shader and program queries answer in the player (runtime mode 0), with the batch
// recorder on and off: the statuses as booleans a page compares with === true and === false, the
// counts as numbers, names WebGL does not query refused, and the checks pages write around them.
#include "tests/engine/scripts/web_webgl_page.h"

#include <string>

namespace larch::playertest {
namespace {

// A page script compiles, links and deletes shaders and programs in a WebGL context and records
// each query's answer under a label; the parameterised test below runs it and looks each label up
// in a table of expected answers. The labels are the only link between script and table, so a row
// renamed in one must be renamed in the other. The script sets done last, after all its rows. Both
// attributes and both uniforms feed gl_Position, which keeps them active and makes each count 2.
// The deleted shader is one never attached to a program, since deleting an attached shader only
// marks it for deletion.
constexpr const char* kStatusPage = R"JS(
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  document.body.appendChild(canvas);
  var gl = canvas.getContext('webgl');
  var vertexText = 'attribute vec4 p; attribute vec4 q; uniform vec4 a; uniform vec4 b;' +
                   ' void main() { gl_Position = p + q + a + b; }';
  var vertex = compiled(gl, gl.VERTEX_SHADER, vertexText);
  var fragment = compiled(gl, gl.FRAGMENT_SHADER, 'precision mediump float; void main() { gl_FragColor = vec4(1.0); }');
  var broken = compiled(gl, gl.FRAGMENT_SHADER, 'void main() { this is no shader }');
  row(gl, 'compiled', gl.getShaderParameter(vertex, gl.COMPILE_STATUS));
  row(gl, 'not compiled', gl.getShaderParameter(broken, gl.COMPILE_STATUS));
  row(gl, 'shader not deleted', gl.getShaderParameter(vertex, gl.DELETE_STATUS));
  row(gl, 'shader type', gl.getShaderParameter(fragment, gl.SHADER_TYPE));
  row(gl, 'shader info log length', gl.getShaderParameter(vertex, gl.INFO_LOG_LENGTH));
  row(gl, 'shader source length', gl.getShaderParameter(vertex, gl.SHADER_SOURCE_LENGTH));

  var program = gl.createProgram();
  gl.attachShader(program, vertex);
  gl.attachShader(program, fragment);
  gl.linkProgram(program);
  row(gl, 'linked', gl.getProgramParameter(program, gl.LINK_STATUS));
  row(gl, 'program not deleted', gl.getProgramParameter(program, gl.DELETE_STATUS));
  gl.validateProgram(program);
  row(gl, 'validated', gl.getProgramParameter(program, gl.VALIDATE_STATUS));
  row(gl, 'attached shaders', gl.getProgramParameter(program, gl.ATTACHED_SHADERS));
  row(gl, 'active attributes', gl.getProgramParameter(program, gl.ACTIVE_ATTRIBUTES));
  row(gl, 'active uniforms', gl.getProgramParameter(program, gl.ACTIVE_UNIFORMS));
  row(gl, 'program info log length', gl.getProgramParameter(program, gl.INFO_LOG_LENGTH));
  row(gl, 'longest uniform name', gl.getProgramParameter(program, gl.ACTIVE_UNIFORM_MAX_LENGTH));

  var failed = gl.createProgram();
  gl.attachShader(failed, vertex);
  gl.attachShader(failed, broken);
  gl.linkProgram(failed);
  row(gl, 'not linked', gl.getProgramParameter(failed, gl.LINK_STATUS));
  // As pages check their programs.
  row(gl, 'a page sees the failed link', gl.getProgramParameter(failed, gl.LINK_STATUS) === false);
  row(gl, 'a page sees the link', gl.getProgramParameter(program, gl.LINK_STATUS) === true);
  row(gl, 'a page sees the failed shader', !gl.getShaderParameter(broken, gl.COMPILE_STATUS));

  var gone = compiled(gl, gl.VERTEX_SHADER, vertexText);
  gl.deleteShader(gone);
  row(gl, 'deleted shader', gl.getShaderParameter(gone, gl.COMPILE_STATUS));
  var other = document.createElement('canvas').getContext('webgl');
  row(gl, 'shader of another context', gl.getShaderParameter(other.createShader(gl.VERTEX_SHADER), gl.SHADER_TYPE));
  row(gl, 'program of another context', gl.getProgramParameter(other.createProgram(), gl.LINK_STATUS));
  done = true;
});
)JS";

// WithParamInterface adds just the parameter, because the test base has to come from
// WebGLPageTest; a second base derived from ::testing::Test would make the fixture ambiguous. The
// bool is true for the run with batching.
class WebGLStatusTest : public WebGLPageTest, public ::testing::WithParamInterface<bool> {};

// The type is part of each expected text, so a status answered as the number 1 fails here even
// though a page's plain truth test would accept it.
TEST_P(WebGLStatusTest, StatusesAreBooleansAndCountsNumbers) {
    // Each answer is the value with its type, or a bare null, then the GL error code: 0 none, 1280
    // INVALID_ENUM, 1281 INVALID_VALUE, 1282 INVALID_OPERATION. A deleted shader gives 1281 while
    // a live object of another context gives 1282. The type 35632 is 0x8B30, FRAGMENT_SHADER.
    const Case cases[] = {
        {"compiled", "boolean:true 0"},
        {"not compiled", "boolean:false 0"},
        {"shader not deleted", "boolean:false 0"},
        {"shader type", "number:35632 0"},
        {"shader info log length", "null 1280"},
        {"shader source length", "null 1280"},
        {"linked", "boolean:true 0"},
        {"program not deleted", "boolean:false 0"},
        {"validated", "boolean:true 0"},
        {"attached shaders", "number:2 0"},
        {"active attributes", "number:2 0"},
        {"active uniforms", "number:2 0"},
        {"program info log length", "null 1280"},
        {"longest uniform name", "null 1280"},
        {"not linked", "boolean:false 0"},
        {"a page sees the failed link", "boolean:true 0"},
        {"a page sees the link", "boolean:true 0"},
        {"a page sees the failed shader", "boolean:true 0"},
        {"deleted shader", "null 1281"},
        {"shader of another context", "null 1282"},
        {"program of another context", "null 1282"},
    };
    // The page has to run before the loop, which reads what its rows recorded.
    runPage(GetParam(), kStatusPage);
    // EXPECT_EQ lets the remaining rows be checked after a mismatch, and the suffix tells which of
    // the two runs failed.
    for (const Case& c : cases) EXPECT_EQ(answer(c.name), c.answer) << c.name << (GetParam() ? " batching" : "");
}

// Bool() yields false and true, so the whole table is checked once per recorder mode and both must
// give identical answers.
INSTANTIATE_TEST_SUITE_P(Batching, WebGLStatusTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest
