// Arrays of the wrong length given to the uniform and vertex attribute calls of a page in the
// player (runtime mode 0), with the batch recorder on and off: empty, short or not a whole number
// of vectors is INVALID_VALUE and leaves the value as it was; a transposed matrix too.
#include "tests/engine/scripts/web_webgl_page.h"

#include "engine/core/script/script_object.h"

#include <string>
#include <vector>

namespace larch::playertest {
namespace {

// Every uniform of one type per kind of call, each set first to the values `start` gives it.
constexpr const char* kLengthsPage = R"JS(
var gl, program, starts = {};
var SIZES = { '1f': 1, '2f': 2, '3f': 3, '4f': 4, '1i': 1, '2i': 2, '3i': 3, '4i': 4, 'Matrix2f': 4, 'Matrix3f': 9,
              'Matrix4f': 16 };
var NAMES = { '1f': 'f1', '2f': 'f2', '3f': 'f3', '4f': 'f4', '1i': 'i1', '2i': 'i2', '3i': 'i3', '4i': 'i4',
              'Matrix2f': 'm2', 'Matrix3f': 'm3', 'Matrix4f': 'm4' };
function values(count, from) {
  var out = [];
  for (var k = 0; k < count; k++) out.push(from + k);
  return out;
}
// uniform<kind>v(location, values), with the transpose flag first for matrices.
function set(kind, location, data, transpose) {
  if (kind.indexOf('Matrix') === 0) gl['uniform' + kind + 'v'](location, transpose || false, data);
  else gl['uniform' + kind + 'v'](location, data);
}
function now(kind) { return show(gl.getUniform(program, gl.getUniformLocation(program, NAMES[kind]))); }
// The error an attempt leaves, then the uniform's value after it.
function attempt(kind, data, transpose) {
  set(kind, gl.getUniformLocation(program, NAMES[kind]), data, transpose);
  return gl.getError() + ' ' + now(kind);
}
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  document.body.appendChild(canvas);
  gl = canvas.getContext('webgl');
  program = linked(gl,
    'attribute vec4 p; uniform float f1; uniform vec2 f2; uniform vec3 f3; uniform vec4 f4; uniform int i1;' +
    ' uniform ivec2 i2; uniform ivec3 i3; uniform ivec4 i4; uniform mat2 m2; uniform mat3 m3; uniform mat4 m4;' +
    ' void main() { gl_Position = p + vec4(f1) + vec4(f2, f3.x, f4.y) + vec4(float(i1 + i2.x + i3.y + i4.z)) +' +
    ' vec4(m2[0], m3[1].xy) + m4[2]; }',
    'precision mediump float; void main() { gl_FragColor = vec4(1.0); }');
  gl.useProgram(program);
  Object.keys(SIZES).forEach(function (kind) {
    set(kind, gl.getUniformLocation(program, NAMES[kind]), values(SIZES[kind], 1));
    starts[kind] = now(kind);
  });
  row(gl, 'set up', '');
  gl.enableVertexAttribArray(0);
  done = true;
});
)JS";

class WebUniformArrayLengthsTest : public WebGLPageTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WebUniformArrayLengthsTest, ArraysOfTheWrongLengthAreRefusedAndChangeNothing) {
    runPage(GetParam(), kLengthsPage);
    ASSERT_EQ(answer("set up"), "string: 0");
    struct Kind {
        const char* name;
        int size;
        const char* typedArray;
    };
    const Kind kinds[] = {{"1f", 1, "Float32Array"},  {"2f", 2, "Float32Array"},      {"3f", 3, "Float32Array"},
                          {"4f", 4, "Float32Array"},  {"1i", 1, "Int32Array"},        {"2i", 2, "Int32Array"},
                          {"3i", 3, "Int32Array"},    {"4i", 4, "Int32Array"},        {"Matrix2f", 4, "Float32Array"},
                          {"Matrix3f", 9, "Float32Array"}, {"Matrix4f", 16, "Float32Array"}};
    for (const Kind& kind : kinds) {
        const std::string k = std::string("'") + kind.name + "'";
        const std::string start = js("starts[" + k + "]");
        ASSERT_NE(start, "null") << kind.name;
        std::vector<std::string> refused = {"[]", std::string("new ") + kind.typedArray + "(0)",
                                            "values(" + std::to_string(kind.size - 1) + ", 50)"};
        if (kind.size > 1) refused.push_back("values(" + std::to_string(kind.size + 1) + ", 50)");
        for (const std::string& data : refused)
            EXPECT_EQ(inFrame("attempt(" + k + ", " + data + ")"), "1281 " + start)
                << kind.name << " with " << data << (GetParam() ? " batching" : "");
        if (kind.name[0] == 'M') {
            EXPECT_EQ(inFrame("attempt(" + k + ", values(" + std::to_string(kind.size) + ", 50), true)"),
                      "1281 " + start)
                << kind.name << " transposed" << (GetParam() ? " batching" : "");
        }
        // A null location is ignored, whatever the array.
        EXPECT_EQ(inFrame("(set(" + k + ", null, []), gl.getError() + ' ' + now(" + k + "))"), "0 " + start)
            << kind.name << " at null" << (GetParam() ? " batching" : "");
        // The whole vector is taken.
        EXPECT_NE(inFrame("attempt(" + k + ", values(" + std::to_string(kind.size) + ", 50))"), "0 " + start)
            << kind.name << (GetParam() ? " batching" : "");
    }
}

TEST_P(WebUniformArrayLengthsTest, ShortVertexAttribArraysAreRefusedAndChangeNothing) {
    runPage(GetParam(), kLengthsPage);
    const std::string start = "Float32Array(1,2,3,4)";
    ASSERT_EQ(inFrame("(gl.vertexAttrib4f(1, 1, 2, 3, 4), show(gl.getVertexAttrib(1, gl.CURRENT_VERTEX_ATTRIB)))"),
              start);
    for (int size = 1; size <= 4; ++size)
        for (const std::string& data : {std::string("[]"), "new Float32Array(" + std::to_string(size - 1) + ")"}) {
            const std::string call = "(gl.vertexAttrib" + std::to_string(size) + "fv(1, " + data +
                                     "), gl.getError() + ' ' + show(gl.getVertexAttrib(1, gl.CURRENT_VERTEX_ATTRIB)))";
            EXPECT_EQ(inFrame(call), "1281 " + start) << call << (GetParam() ? " batching" : "");
        }
    EXPECT_EQ(inFrame("(gl.vertexAttrib2fv(1, [5, 6, 7]), gl.getError() + ' ' +"
                      " show(gl.getVertexAttrib(1, gl.CURRENT_VERTEX_ATTRIB)))"),
              "0 Float32Array(5,6,0,1)");
}

// A location the page dropped and asks for again after its garbage brought collections is a
// location that works, round after round: the collector may find its old script
// object dead long before it is finalised, and that one must not come back.
TEST_P(WebUniformArrayLengthsTest, ALocationAskedForAgainAfterCollectionsWorks) {
    runPage(GetParam(), kLengthsPage);
    js("function garbage() { var junk = []; for (var j = 0; j < 200000; ++j) { junk.push({a: j});"
       "  if (junk.length > 50000) junk = []; } }");
    for (int round = 0; round < 8; ++round) {
        js("gl.getUniformLocation(program, 'f1').$round = " + std::to_string(round));
        ScriptObject::releaseRecentWrappers();
        EXPECT_EQ(inFrame("(garbage(), gl.uniform1f(gl.getUniformLocation(program, 'f1'), " + std::to_string(round) +
                          "), gl.getError() + ' ' + now('1f'))"),
                  "0 number:" + std::to_string(round))
            << "round " << round << (GetParam() ? " batching" : "");
    }
}

INSTANTIATE_TEST_SUITE_P(Batching, WebUniformArrayLengthsTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest
