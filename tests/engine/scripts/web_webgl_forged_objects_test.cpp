// A page's WebGL calls given values that only look like WebGL objects throw a TypeError, as a
// browser's do, with the batch recorder on and off: only an object the context made is one of its
// interface, and the call changes nothing.
#include "tests/engine/scripts/web_webgl_page.h"

#include <string>

namespace larch::playertest {
namespace {

// The script passes twelve kinds of forged value to eleven WebGL calls and lists, for each call,
// the kinds that did not throw a TypeError, so an empty list is a pass. The forgeries grow closer
// to the real thing: plain values, bare objects with the right prototype, objects that inherit
// from a real one, and copies of a real one's own properties. Since several of them satisfy
// instanceof, neither the prototype nor visible properties can serve as the proof of identity.
constexpr const char* kForgedPage = R"JS(
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  document.body.appendChild(canvas);
  var gl = canvas.getContext('webgl');
  var texture = gl.createTexture(), buffer = gl.createBuffer();
  var program = linked(gl, 'uniform vec4 v; void main() { gl_Position = v; }',
                       'precision mediump float; void main() { gl_FragColor = vec4(1.0); }');
  var location = gl.getUniformLocation(program, 'v');
  function lookalike(real, proto) {
    var made = Object.create(proto);
    Object.getOwnPropertyNames(real).forEach(function (name) { made[name] = real[name]; });
    return made;
  }
  var forged = {
    'one': function () { return 1; }, 'text': function () { return 'x'; }, 'array': function () { return [1]; },
    'object': function () { return {}; },
    'made texture': function () { return Object.create(WebGLTexture.prototype); },
    'made program': function () { return Object.create(WebGLProgram.prototype); },
    'made location': function () { return Object.create(WebGLUniformLocation.prototype); },
    'texture child': function () { return Object.create(texture); },
    'program child': function () { return Object.create(program); },
    'texture lookalike': function () { return lookalike(texture, WebGLTexture.prototype); },
    'program lookalike': function () { return lookalike(program, WebGLProgram.prototype); },
    'location lookalike': function () { return lookalike(location, WebGLUniformLocation.prototype); }
  };
  var calls = {
    bindTexture: function (v) { gl.bindTexture(gl.TEXTURE_2D, v); },
    deleteTexture: function (v) { gl.deleteTexture(v); },
    isTexture: function (v) { gl.isTexture(v); },
    linkProgram: function (v) { gl.linkProgram(v); },
    useProgram: function (v) { gl.useProgram(v); },
    getProgramParameter: function (v) { gl.getProgramParameter(v, gl.LINK_STATUS); },
    bindBuffer: function (v) { gl.bindBuffer(gl.ARRAY_BUFFER, v); },
    attachShader: function (v) { gl.attachShader(program, v); },
    uniform1f: function (v) { gl.uniform1f(v, 1); },
    uniform4fv: function (v) { gl.uniform4fv(v, [1, 2, 3, 4]); },
    getUniform: function (v) { gl.getUniform(program, v); }
  };
  gl.useProgram(program);
  gl.bindTexture(gl.TEXTURE_2D, texture);
  gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
  gl.uniform4f(location, 0.5, 0.5, 0.5, 0.5);
  Object.keys(calls).forEach(function (name) {
    var taken = [];
    Object.keys(forged).forEach(function (kind) {
      try { calls[name](forged[kind]()); taken.push(kind); } catch (e) { if (!(e instanceof TypeError)) taken.push(kind + ' ' + e); }
    });
    row(gl, name, taken.join('/'));
  });
  row(gl, 'state kept', gl.getParameter(gl.TEXTURE_BINDING_2D) === texture && gl.getParameter(gl.CURRENT_PROGRAM) === program &&
      gl.getParameter(gl.ARRAY_BUFFER_BINDING) === buffer && gl.isTexture(texture) &&
      gl.getUniform(program, location)[0] === 0.5);
  var nulls = [];
  ['bindTexture', 'deleteTexture', 'useProgram', 'bindBuffer', 'uniform1f', 'linkProgram', 'getUniform'].forEach(function (name) {
    try { calls[name](null); nulls.push(name + ' ok'); } catch (e) { nulls.push(name + ' ' + e.name); }
  });
  row(gl, 'null', nulls.join('/'));
  done = true;
});
)JS";

// The parameter is the recorder setting; a forged value has to throw from the call itself in both,
// where the script's try can catch it.
class WebGLForgedObjectsTest : public WebGLPageTest, public ::testing::WithParamInterface<bool> {};

// After the forged calls the script checks that the earlier bindings still hold and that the
// uniform still starts with 0.5, where an accepted uniform4fv would have written 1. The null calls
// come last because they do succeed in unbinding the texture, program and buffer, which would
// spoil that check.
TEST_P(WebGLForgedObjectsTest, ValuesThatAreNoObjectOfTheInterfaceThrowATypeError) {
    // "string: 0" is an empty list with no GL error: a forged value raises an exception and leaves
    // getError alone. Null is allowed where it means unbind or ignore, but linkProgram and the
    // location of getUniform require an object.
    const Case cases[] = {
        {"bindTexture", "string: 0"},
        {"deleteTexture", "string: 0"},
        {"isTexture", "string: 0"},
        {"linkProgram", "string: 0"},
        {"useProgram", "string: 0"},
        {"getProgramParameter", "string: 0"},
        {"bindBuffer", "string: 0"},
        {"attachShader", "string: 0"},
        {"uniform1f", "string: 0"},
        {"uniform4fv", "string: 0"},
        {"getUniform", "string: 0"},
        {"state kept", "boolean:true 0"},
        {"null", "string:bindTexture ok/deleteTexture ok/useProgram ok/bindBuffer ok/uniform1f ok/"
                 "linkProgram TypeError/getUniform TypeError 0"},
    };
    runPage(GetParam(), kForgedPage);
    // A failing row names the kinds that got through, joined by slashes, with any exception that
    // was not a TypeError.
    for (const Case& c : cases) EXPECT_EQ(answer(c.name), c.answer) << c.name << (GetParam() ? " batching" : "");
}

// Runs the table with the recorder off, then on.
INSTANTIATE_TEST_SUITE_P(Batching, WebGLForgedObjectsTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest
