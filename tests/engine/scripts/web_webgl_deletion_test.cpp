// Shaders and programs a page deletes while they are still used, in the player (runtime mode 0),
// with the batch recorder on and off: as in a browser, a shader deleted while attached lives until
// it is detached (or its program goes), and a program deleted while in use lives, and draws, until
// another is used; meanwhile they are shader and program, their queries answer, DELETE_STATUS
// is true and they can be attached. Once gone they answer null with INVALID_VALUE.
#include "tests/engine/scripts/web_webgl_page.h"

#include <string>

namespace larch::playertest {
namespace {

// One script walks shaders and programs through deletion in a fixed order, and each row records
// what a query or call answers at that point with its error code; the test checks the rows
// afterwards against a table. The steps share state, so they can't be reordered: the fragment
// shader from the first program is attached again to a later one, and both programs bind p to
// attribute 0 before linking so that one vertex buffer setup serves them. drawn() clears to
// transparent black before it draws, so a coloured pixel can come only from that draw.
constexpr const char* kDeletionPage = R"JS(
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  canvas.width = 4; canvas.height = 4;
  document.body.appendChild(canvas);
  var gl = canvas.getContext('webgl');
  var vertexText = 'attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }';
  var fragmentText = 'precision mediump float; uniform vec4 colour; void main() { gl_FragColor = colour; }';
  var vertex = compiled(gl, gl.VERTEX_SHADER, vertexText), fragment = compiled(gl, gl.FRAGMENT_SHADER, fragmentText);
  var program = gl.createProgram();
  gl.attachShader(program, vertex);
  gl.attachShader(program, fragment);
  gl.bindAttribLocation(program, 0, 'p');
  gl.linkProgram(program);
  gl.useProgram(program);
  var colour = gl.getUniformLocation(program, 'colour');
  var buffer = gl.createBuffer();
  gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
  function drawn(rgba) {
    gl.uniform4fv(colour, rgba);
    gl.clearColor(0, 0, 0, 0);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
    var out = new Uint8Array(4);
    gl.readPixels(2, 2, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, out);
    return Array.prototype.join.call(out);
  }

  // A shader deleted while attached.
  gl.deleteShader(vertex);
  row(gl, 'an attached shader deleted is a shader still', gl.isShader(vertex));
  row(gl, 'DELETE_STATUS of the attached shader', gl.getShaderParameter(vertex, gl.DELETE_STATUS));
  row(gl, 'its COMPILE_STATUS', gl.getShaderParameter(vertex, gl.COMPILE_STATUS));
  row(gl, 'its SHADER_TYPE', gl.getShaderParameter(vertex, gl.SHADER_TYPE));
  row(gl, 'its info log', typeof gl.getShaderInfoLog(vertex));
  row(gl, 'still attached', gl.getAttachedShaders(program)[0] === vertex);
  row(gl, 'detached', gl.detachShader(program, vertex));
  row(gl, 'its DELETE_STATUS once detached', gl.getShaderParameter(vertex, gl.DELETE_STATUS));
  row(gl, 'a shader once detached', gl.isShader(vertex));
  row(gl, 'shaders left attached', gl.getAttachedShaders(program).length);
  var lone = gl.createShader(gl.VERTEX_SHADER);
  gl.deleteShader(lone);
  row(gl, 'DELETE_STATUS of a shader deleted unattached', gl.getShaderParameter(lone, gl.DELETE_STATUS));

  // The program in use, deleted.
  gl.deleteProgram(program);
  row(gl, 'the program in use deleted is a program still', gl.isProgram(program));
  row(gl, 'DELETE_STATUS of the program in use', gl.getProgramParameter(program, gl.DELETE_STATUS));
  row(gl, 'its LINK_STATUS', gl.getProgramParameter(program, gl.LINK_STATUS));
  row(gl, 'still in use', gl.getParameter(gl.CURRENT_PROGRAM) === program);
  row(gl, 'its shaders', gl.getAttachedShaders(program).length);
  row(gl, 'drawn with it', drawn([0, 1, 0, 1]));
  gl.useProgram(null);
  row(gl, 'its DELETE_STATUS once no longer in use', gl.getProgramParameter(program, gl.DELETE_STATUS));
  row(gl, 'a program once no longer in use', gl.isProgram(program));
  row(gl, 'its shaders once gone', gl.getAttachedShaders(program));
  row(gl, 'the shader it had, not deleted', gl.isShader(fragment));

  // A deleted shader goes with the program it was attached to.
  var second = gl.createProgram(), shader = compiled(gl, gl.VERTEX_SHADER, vertexText);
  gl.attachShader(second, shader);
  gl.deleteShader(shader);
  row(gl, 'DELETE_STATUS of a shader attached to a program not in use', gl.getShaderParameter(shader, gl.DELETE_STATUS));
  gl.deleteProgram(second);
  row(gl, 'DELETE_STATUS once its program is deleted', gl.getShaderParameter(shader, gl.DELETE_STATUS));

  // A shader deleted while attached to one program attaches to another, which links and draws with
  // it; the program in use deleted takes shaders too. Once gone from GL neither attaches.
  var first = gl.createProgram(), other = gl.createProgram(), kept = compiled(gl, gl.VERTEX_SHADER, vertexText);
  gl.attachShader(first, kept);
  gl.deleteShader(kept);
  row(gl, 'a shader deleted while attached, attached to another program', gl.attachShader(other, kept));
  row(gl, 'the other program has it', gl.getAttachedShaders(other)[0] === kept);
  gl.attachShader(other, fragment);
  gl.bindAttribLocation(other, 0, 'p');
  gl.linkProgram(other);
  row(gl, 'the other program links with it', gl.getProgramParameter(other, gl.LINK_STATUS));
  gl.useProgram(other);
  colour = gl.getUniformLocation(other, 'colour');
  row(gl, 'and draws with it', drawn([0, 0, 1, 1]));
  gl.detachShader(first, kept);
  row(gl, 'a shader still while the other program has it', gl.isShader(kept));
  gl.detachShader(other, kept);
  row(gl, 'DELETE_STATUS once both let go', gl.getShaderParameter(kept, gl.DELETE_STATUS));
  row(gl, 'a shader gone attached', gl.attachShader(first, kept));
  gl.deleteProgram(other);
  row(gl, 'the program in use deleted takes a shader', gl.attachShader(other, compiled(gl, gl.VERTEX_SHADER, vertexText)));
  var attached = gl.getAttachedShaders(other);
  row(gl, 'its shaders then', attached && attached.length);
  gl.useProgram(null);
  row(gl, 'a program gone takes none', gl.attachShader(other, compiled(gl, gl.VERTEX_SHADER, vertexText)));
  done = true;
});
)JS";

// The bool parameter is the batch recorder's setting. Deletion has to give the same answers
// whether calls are recorded or run directly, so both settings share one table.
class WebGLDeletionTest : public WebGLPageTest, public ::testing::WithParamInterface<bool> {};

// The lifetimes are checked from both ends: what still works while something holds the object, and
// what fails once the last holder lets go. For the shader called kept, two programs hold it when
// it is deleted. Detaching it from the first leaves isShader true, and detaching it from the other
// makes DELETE_STATUS answer null with 1281. For a program the holder is the context, so
// useProgram(null) is the step that ends it, and a program that is not in use goes at once,
// together with its deleted shader.
TEST_P(WebGLDeletionTest, ObjectsDeletedInUseLiveUntilLetGo) {
    // Each name must match a row of the script exactly. 1281 is INVALID_VALUE, 35633 is
    // VERTEX_SHADER, and a call that returns nothing shows as undefined. isShader and isProgram
    // answer false for a gone object without an error, while the parameter queries answer null
    // with one. "its shaders" is 1 because the vertex shader was detached earlier, yet the program
    // still draws green from what it linked. "its shaders then" is 2: the fragment shader left
    // from linking and the vertex shader attached after the deletion.
    const Case cases[] = {
        {"an attached shader deleted is a shader still", "boolean:true 0"},
        {"DELETE_STATUS of the attached shader", "boolean:true 0"},
        {"its COMPILE_STATUS", "boolean:true 0"},
        {"its SHADER_TYPE", "number:35633 0"},
        {"its info log", "string:string 0"},
        {"still attached", "boolean:true 0"},
        {"detached", "undefined 0"},
        {"its DELETE_STATUS once detached", "null 1281"},
        {"a shader once detached", "boolean:false 0"},
        {"shaders left attached", "number:1 0"},
        {"DELETE_STATUS of a shader deleted unattached", "null 1281"},
        {"the program in use deleted is a program still", "boolean:true 0"},
        {"DELETE_STATUS of the program in use", "boolean:true 0"},
        {"its LINK_STATUS", "boolean:true 0"},
        {"still in use", "boolean:true 0"},
        {"its shaders", "number:1 0"},
        {"drawn with it", "string:0,255,0,255 0"},
        {"its DELETE_STATUS once no longer in use", "null 1281"},
        {"a program once no longer in use", "boolean:false 0"},
        {"its shaders once gone", "null 1281"},
        {"the shader it had, not deleted", "boolean:true 0"},
        {"DELETE_STATUS of a shader attached to a program not in use", "boolean:true 0"},
        {"DELETE_STATUS once its program is deleted", "null 1281"},
        {"a shader deleted while attached, attached to another program", "undefined 0"},
        {"the other program has it", "boolean:true 0"},
        {"the other program links with it", "boolean:true 0"},
        {"and draws with it", "string:0,0,255,255 0"},
        {"a shader still while the other program has it", "boolean:true 0"},
        {"DELETE_STATUS once both let go", "null 1281"},
        {"a shader gone attached", "undefined 1281"},
        {"the program in use deleted takes a shader", "undefined 0"},
        {"its shaders then", "number:2 0"},
        {"a program gone takes none", "undefined 1281"},
    };
    // The whole script runs once here, before any answer is read, since later rows depend on the
    // objects that earlier ones left behind. It sets done on its last line, so an exception
    // partway leaves done unset.
    runPage(GetParam(), kDeletionPage);
    // A mismatch doesn't stop the loop. As a wrong lifetime early in the script tends to upset
    // later rows too, read the first failure first.
    for (const Case& c : cases) EXPECT_EQ(answer(c.name), c.answer) << c.name << (GetParam() ? " batching" : "");
}

// Bool() supplies false and true, so the test runs once without the recorder and once with it;
// without this line it would have no parameters to run with.
INSTANTIATE_TEST_SUITE_P(Batching, WebGLDeletionTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest
