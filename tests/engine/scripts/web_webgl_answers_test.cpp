// What a page's WebGL queries answer in the player (runtime mode 0): getters giving WebGL's values
// and shapes, the constants on the interface, refused queries and objects of another context;
// uniform locations as objects checked against the program in use; vectors of elements that are no
// numbers and buffers uploaded from a DataView, attribute offsets past 32 bits, the derivative hint and the
// class names, with the batch recorder on and off.
#include "tests/engine/scripts/web_webgl_page.h"

#include <string>

namespace larch::playertest {
namespace {

// Each row() call stores the value it is given together with the GL error pending at that moment.
// The bare getError() before the first row therefore keeps an error of the set-up out of the first
// answer. Objects are compared with === inside the page, because a row is only text and could not
// tell one buffer or texture from another. Order matters too: the depth attachment is queried
// while still empty and again once the renderbuffer is attached, and the foreign texture is bound
// in its own context first, since isTexture() is false for one never bound.
constexpr const char* kGetterPage = R"JS(
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  document.body.appendChild(canvas);
  var gl = canvas.getContext('webgl');
  var vertexText = 'attribute vec4 p; uniform vec4 v4; uniform mat2 m2; uniform bool b; uniform bvec2 bv;' +
    ' uniform ivec3 iv; uniform float f[3];' +
    ' void main() { gl_Position = p + v4 + vec4(m2[0], m2[1]) + (b ? vec4(1.0) : vec4(0.0)) +' +
    ' (bv.y ? vec4(1.0) : vec4(0.0)) + vec4(iv, 0) + vec4(f[2]); }';
  var vertex = compiled(gl, gl.VERTEX_SHADER, vertexText);
  var fragment = compiled(gl, gl.FRAGMENT_SHADER,
    'precision mediump float; uniform sampler2D s; void main() { gl_FragColor = texture2D(s, vec2(0.5)); }');
  var program = gl.createProgram();
  gl.attachShader(program, vertex);
  gl.attachShader(program, fragment);
  gl.linkProgram(program);
  gl.useProgram(program);
  function at(name) { return gl.getUniformLocation(program, name); }
  gl.uniform4f(at('v4'), 1, 2, 3, 4);
  gl.uniformMatrix2fv(at('m2'), false, [1, 2, 3, 4]);
  gl.uniform1i(at('b'), 1);
  gl.uniform2i(at('bv'), 0, 1);
  gl.uniform3i(at('iv'), 4, 5, 6);
  gl.uniform1i(at('s'), 3);
  gl.uniform1fv(at('f'), [0.5, 1.5, 2.5]);
  gl.getError();
  row(gl, 'uniform vec4', gl.getUniform(program, at('v4')));
  row(gl, 'uniform mat2', gl.getUniform(program, at('m2')));
  row(gl, 'uniform bool', gl.getUniform(program, at('b')));
  row(gl, 'uniform bvec2', gl.getUniform(program, at('bv')));
  row(gl, 'uniform ivec3', gl.getUniform(program, at('iv')));
  row(gl, 'uniform sampler', gl.getUniform(program, at('s')));
  row(gl, 'uniform array element', gl.getUniform(program, at('f[2]')));

  var buffer = gl.createBuffer();
  gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array(8), gl.STATIC_DRAW);
  row(gl, 'buffer size from data', gl.getBufferParameter(gl.ARRAY_BUFFER, gl.BUFFER_SIZE));
  gl.bufferData(gl.ARRAY_BUFFER, 100, gl.DYNAMIC_DRAW);
  gl.bufferSubData(gl.ARRAY_BUFFER, 4, new Uint8Array(8));
  row(gl, 'buffer size from a size', gl.getBufferParameter(gl.ARRAY_BUFFER, gl.BUFFER_SIZE));
  row(gl, 'buffer usage', gl.getBufferParameter(gl.ARRAY_BUFFER, gl.BUFFER_USAGE));
  row(gl, 'buffer query refused', gl.getBufferParameter(gl.ARRAY_BUFFER, 0x1234));

  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 8, 0);
  gl.vertexAttrib4f(1, 0.25, 0.5, 0.75, 1);
  row(gl, 'attrib buffer', gl.getVertexAttrib(0, gl.VERTEX_ATTRIB_ARRAY_BUFFER_BINDING) === buffer);
  row(gl, 'attrib enabled', gl.getVertexAttrib(0, gl.VERTEX_ATTRIB_ARRAY_ENABLED));
  row(gl, 'attrib size', gl.getVertexAttrib(0, gl.VERTEX_ATTRIB_ARRAY_SIZE));
  row(gl, 'attrib type', gl.getVertexAttrib(0, gl.VERTEX_ATTRIB_ARRAY_TYPE));
  row(gl, 'attrib current value', gl.getVertexAttrib(1, gl.CURRENT_VERTEX_ATTRIB));
  row(gl, 'attrib without buffer', gl.getVertexAttrib(1, gl.VERTEX_ATTRIB_ARRAY_BUFFER_BINDING));
  row(gl, 'attrib query refused', gl.getVertexAttrib(0, 0x1234));
  row(gl, 'attrib past the last', gl.getVertexAttrib(100000, gl.VERTEX_ATTRIB_ARRAY_SIZE));

  var framebuffer = gl.createFramebuffer(), texture = gl.createTexture(), depth = gl.createRenderbuffer();
  gl.bindTexture(gl.TEXTURE_2D, texture);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 4, 4, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
  gl.bindRenderbuffer(gl.RENDERBUFFER, depth);
  gl.renderbufferStorage(gl.RENDERBUFFER, gl.DEPTH_COMPONENT16, 4, 4);
  gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
  gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
  function attachment(point, pname) { return gl.getFramebufferAttachmentParameter(gl.FRAMEBUFFER, point, pname); }
  row(gl, 'colour attachment type', attachment(gl.COLOR_ATTACHMENT0, gl.FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE));
  row(gl, 'colour attachment object', attachment(gl.COLOR_ATTACHMENT0, gl.FRAMEBUFFER_ATTACHMENT_OBJECT_NAME) === texture);
  row(gl, 'colour attachment level', attachment(gl.COLOR_ATTACHMENT0, gl.FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL));
  row(gl, 'empty attachment type', attachment(gl.DEPTH_ATTACHMENT, gl.FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE));
  gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.DEPTH_ATTACHMENT, gl.RENDERBUFFER, depth);
  row(gl, 'depth attachment type', attachment(gl.DEPTH_ATTACHMENT, gl.FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE));
  row(gl, 'depth attachment object', attachment(gl.DEPTH_ATTACHMENT, gl.FRAMEBUFFER_ATTACHMENT_OBJECT_NAME) === depth);
  gl.bindFramebuffer(gl.FRAMEBUFFER, null);
  row(gl, 'attachment of the default framebuffer', attachment(gl.COLOR_ATTACHMENT0, gl.FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE));

  var shaders = gl.getAttachedShaders(program);
  row(gl, 'attached shaders', shaders.length === 2 && shaders[0] === vertex && shaders[1] === fragment);
  row(gl, 'shader source', gl.getShaderSource(vertex) === vertexText);
  row(gl, 'source of a new shader', gl.getShaderSource(gl.createShader(gl.VERTEX_SHADER)));

  row(gl, 'interface constant', WebGLRenderingContext.RGBA);
  row(gl, 'prototype constant', gl.RGBA);
  row(gl, 'parameter refused', gl.getParameter(0x1234));
  row(gl, 'parameter kept', gl.getParameter(gl.SAMPLE_COVERAGE));

  var other = document.createElement('canvas').getContext('webgl');
  var foreign = other.createTexture();
  other.bindTexture(other.TEXTURE_2D, foreign);  // a texture never bound is no texture yet
  gl.bindTexture(gl.TEXTURE_2D, texture);
  row(gl, 'foreign texture is not a texture', gl.isTexture(foreign));
  gl.bindTexture(gl.TEXTURE_2D, foreign);
  row(gl, 'binding a foreign texture', gl.getError());
  row(gl, 'binding after the refusal', gl.getParameter(gl.TEXTURE_BINDING_2D) === texture);
  gl.deleteTexture(foreign);
  row(gl, 'deleting a foreign texture', gl.getError());
  row(gl, 'the foreign texture lives on', other.isTexture(foreign));
  done = true;
});
)JS";

// One uniform only, so GL places it at location 0.
constexpr const char* kLocationPage = R"JS(
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  document.body.appendChild(canvas);
  var gl = canvas.getContext('webgl');
  var vertex = 'attribute vec4 p; void main() { gl_Position = p; }';
  var program = linked(gl, vertex, 'precision mediump float; uniform vec4 tint; void main() { gl_FragColor = tint; }');
  var second = linked(gl, vertex, 'precision mediump float; uniform vec4 shade; void main() { gl_FragColor = shade; }');
  gl.useProgram(program);
  var tint = gl.getUniformLocation(program, 'tint');
  var shade = gl.getUniformLocation(second, 'shade');
  function tintNow() { return show(gl.getUniform(program, tint)); }
  row(gl, 'location at 0 is an object', typeof tint + ' ' + !!tint);
  row(gl, 'missing name', gl.getUniformLocation(program, 'missing'));
  gl.uniform4f(tint, 1, 2, 3, 4);
  row(gl, 'set through the location', tintNow());
  gl.uniform4f(null, 9, 9, 9, 9);
  row(gl, 'null location', gl.getError() + ' ' + tintNow());
  gl.uniform4fv(null, [9, 9, 9, 9]);
  gl.uniformMatrix2fv(null, false, [9, 9, 9, 9]);
  row(gl, 'null location, vector and matrix', gl.getError() + ' ' + tintNow());
  gl.uniform4f(shade, 9, 9, 9, 9);
  row(gl, 'location of another program', gl.getError() + ' ' + tintNow());
  gl.uniform4fv(shade, [9, 9, 9, 9]);
  row(gl, 'location of another program, vector', gl.getError() + ' ' + tintNow());
  gl.uniform4fv(tint, new Float32Array([5, 6, 7, 8]));
  row(gl, 'vector through the location', tintNow());
  row(gl, 'active uniform', gl.getActiveUniform(program, 0).name);
  row(gl, 'active uniform past the last', gl.getActiveUniform(program, 1));
  row(gl, 'active attribute', gl.getActiveAttrib(program, 0).name);
  row(gl, 'active attribute past the last', gl.getActiveAttrib(program, 1));
  gl.linkProgram(program);
  gl.useProgram(program);
  gl.uniform4f(tint, 9, 9, 9, 9);
  row(gl, 'location of an earlier link', gl.getError());
  var relinked = gl.getUniformLocation(program, 'tint');
  gl.uniform4f(relinked, 0.5, 0.25, 0, 1);
  row(gl, 'location of the new link', show(gl.getUniform(program, relinked)));
  row(gl, 'getUniform with an earlier link', gl.getUniform(program, tint));
  gl.useProgram(null);
  gl.uniform4f(relinked, 9, 9, 9, 9);
  row(gl, 'no program in use', gl.getError());
  done = true;
});
)JS";

// The texture, renderbuffer and mask queries, in the shapes WebGL gives them.
constexpr const char* kParameterPage = R"JS(
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  document.body.appendChild(canvas);
  var gl = canvas.getContext('webgl');
  gl.colorMask(true, false, true, false);
  row(gl, 'colour write mask', gl.getParameter(gl.COLOR_WRITEMASK));
  gl.colorMask(true, true, true, true);
  function stencilMasks() {
    return [gl.STENCIL_VALUE_MASK, gl.STENCIL_WRITEMASK, gl.STENCIL_BACK_VALUE_MASK, gl.STENCIL_BACK_WRITEMASK]
        .map(function (name) { return gl.getParameter(name); });
  }
  row(gl, 'stencil masks as made', stencilMasks());
  gl.stencilFuncSeparate(gl.BACK, gl.ALWAYS, 0, 0xF0);
  gl.stencilMask(0x0F);
  row(gl, 'stencil masks set', stencilMasks());
  gl.stencilFunc(gl.ALWAYS, 0, -1);
  gl.stencilMask(-1);
  row(gl, 'stencil masks of -1', stencilMasks());
  var texture = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_2D, texture);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
  row(gl, 'min filter', gl.getTexParameter(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER));
  row(gl, 'wrap as made', gl.getTexParameter(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S));
  row(gl, 'texture query refused', gl.getTexParameter(gl.TEXTURE_2D, gl.TEXTURE_BINDING_2D));
  row(gl, 'texture target refused', gl.getTexParameter(gl.RENDERBUFFER, gl.TEXTURE_MIN_FILTER));
  gl.bindTexture(gl.TEXTURE_2D, null);
  row(gl, 'no texture bound', gl.getTexParameter(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER));
  var renderbuffer = gl.createRenderbuffer();
  gl.bindRenderbuffer(gl.RENDERBUFFER, renderbuffer);
  gl.renderbufferStorage(gl.RENDERBUFFER, gl.RGBA4, 8, 4);
  row(gl, 'renderbuffer width', gl.getRenderbufferParameter(gl.RENDERBUFFER, gl.RENDERBUFFER_WIDTH));
  row(gl, 'renderbuffer format', gl.getRenderbufferParameter(gl.RENDERBUFFER, gl.RENDERBUFFER_INTERNAL_FORMAT));
  row(gl, 'renderbuffer samples', gl.getRenderbufferParameter(gl.RENDERBUFFER, 0x8CAB));
  row(gl, 'renderbuffer query refused', gl.getRenderbufferParameter(gl.RENDERBUFFER, 0x1234));
  gl.bindRenderbuffer(gl.RENDERBUFFER, null);
  row(gl, 'no renderbuffer bound', gl.getRenderbufferParameter(gl.RENDERBUFFER, gl.RENDERBUFFER_WIDTH));
  function formats() {
    var list = gl.getParameter(gl.COMPRESSED_TEXTURE_FORMATS);
    return Object.prototype.toString.call(list) + ' [' + Array.prototype.join.call(list, ',') + ']';
  }
  // As a browser lists them: the formats of the compressed-texture extensions the page enabled.
  row(gl, 'compressed formats', formats());
  var offered = gl.getSupportedExtensions().indexOf('WEBGL_compressed_texture_etc1') >= 0;
  row(gl, 'compressed formats with ETC1', offered && gl.getExtension('WEBGL_compressed_texture_etc1') ? formats() : 'not offered');
  done = true;
});
)JS";

// A quad's vertices written through a DataView that starts 8 bytes into its buffer, uploaded whole
// and as a sub-upload, then drawn red.
constexpr const char* kDataViewPage = R"JS(
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  document.body.appendChild(canvas);
  canvas.width = 4; canvas.height = 4;
  var gl = canvas.getContext('webgl');
  var program = linked(gl, 'attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }',
                       'precision mediump float; void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }');
  gl.useProgram(program);
  var view = new DataView(new ArrayBuffer(40), 8, 32);
  [-1, -1, 1, -1, -1, 1, 1, 1].forEach(function (v, i) { view.setFloat32(i * 4, v, true); });
  function drawn() {
    gl.clearColor(0, 0, 0, 0); gl.clear(gl.COLOR_BUFFER_BIT);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    var out = new Uint8Array(4);
    gl.readPixels(1, 1, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, out);
    return Array.prototype.join.call(out);
  }
  gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
  var at = gl.getAttribLocation(program, 'p');
  gl.enableVertexAttribArray(at);
  gl.bufferData(gl.ARRAY_BUFFER, view, gl.STATIC_DRAW);
  row(gl, 'size from a DataView', gl.getBufferParameter(gl.ARRAY_BUFFER, gl.BUFFER_SIZE));
  gl.vertexAttribPointer(at, 2, gl.FLOAT, false, 0, 0);
  row(gl, 'drawn from a DataView', drawn());
  gl.bufferData(gl.ARRAY_BUFFER, 32, gl.STATIC_DRAW);
  row(gl, 'drawn from zeros', drawn());
  gl.bufferSubData(gl.ARRAY_BUFFER, 0, view);
  row(gl, 'drawn after a DataView sub-upload', drawn());
  done = true;
});
)JS";

// Vector and matrix values given as plain arrays with elements that are not numbers.
constexpr const char* kVectorElementsPage = R"JS(
window.addEventListener('load', function () {
  var gl = document.createElement('canvas').getContext('webgl');
  var program = linked(gl,
    'attribute vec4 a; uniform vec3 v3; uniform vec2 v2; uniform mat2 m2;' +
    ' void main() { gl_Position = a + vec4(v3, 0.0) + vec4(v2, 0.0, 0.0) + vec4(m2[0], m2[1]); }',
    'precision mediump float; void main() { gl_FragColor = vec4(1.0); }');
  gl.useProgram(program);
  function at(name) { return gl.getUniformLocation(program, name); }
  gl.uniform3fv(at('v3'), [NaN, 'q', 1]);
  row(gl, 'vec3 of NaN and a letter', gl.getUniform(program, at('v3')));
  gl.uniform2fv(at('v2'), [1, 'x']);
  row(gl, 'vec2 with a letter', gl.getUniform(program, at('v2')));
  gl.uniformMatrix2fv(at('m2'), false, [NaN, 1, 'a', 2]);
  row(gl, 'mat2 of NaN and a letter', gl.getUniform(program, at('m2')));
  gl.vertexAttrib3fv(1, ['q', NaN, 1]);
  row(gl, 'attribute of a letter and NaN', gl.getVertexAttrib(1, gl.CURRENT_VERTEX_ATTRIB));
  gl.uniform3fv(at('v3'), new Float32Array([NaN, 1, 2]));
  row(gl, 'vec3 of a Float32Array holding NaN', gl.getUniform(program, at('v3')));
  done = true;
});
)JS";

// bufferData given what is no buffer: a browser takes it as the size, converted to a number, and
// refuses no data at all; too few arguments, or a sub-upload of what is no buffer, throw.
constexpr const char* kSizeValuesPage = R"JS(
window.addEventListener('load', function () {
  var gl = document.createElement('canvas').getContext('webgl');
  gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
  [['plain [1,2,3]', [1, 2, 3]], ['plain [5]', [5]], ['empty array', []], ['text 12', '12'], ['true', true],
   ['object', {}], ['nested [[6]]', [[6]]], ['null', null], ['undefined', undefined]].forEach(function (c) {
    gl.bufferData(gl.ARRAY_BUFFER, new Uint8Array(7), gl.STATIC_DRAW);
    gl.bufferData(gl.ARRAY_BUFFER, c[1], gl.STATIC_DRAW);
    row(gl, c[0], gl.getBufferParameter(gl.ARRAY_BUFFER, gl.BUFFER_SIZE));
  });
  function thrown(call) { try { call(); return 'none'; } catch (e) { return e.name; } }
  [['no usage', function () { gl.bufferData(gl.ARRAY_BUFFER, 4); }],
   ['target only', function () { gl.bufferData(gl.ARRAY_BUFFER); }],
   ['sub-upload of a plain array', function () { gl.bufferSubData(gl.ARRAY_BUFFER, 0, [1, 2]); }],
   ['sub-upload of null', function () { gl.bufferSubData(gl.ARRAY_BUFFER, 0, null); }],
   ['sub-upload without data', function () { gl.bufferSubData(gl.ARRAY_BUFFER, 0); }]].forEach(function (c) {
    gl.bufferData(gl.ARRAY_BUFFER, new Uint8Array(7), gl.STATIC_DRAW);
    row(gl, c[0], thrown(c[1]) + ' ' + gl.getBufferParameter(gl.ARRAY_BUFFER, gl.BUFFER_SIZE));
  });
  done = true;
});
)JS";

using WebGLAnswersTest = WebGLPageTest;

// WithParamInterface is what makes GetParam() available. It is added per test class and not to the
// WebGLAnswersTest alias, which a plain TEST_F further down uses without a parameter.
class WebGLVectorElementsTest : public WebGLAnswersTest, public ::testing::WithParamInterface<bool> {};

// A plain array's elements are converted as every float argument is (NaN and what is no number
// give 0), the same with the batch recorder as without; a Float32Array is taken as it is.
TEST_P(WebGLVectorElementsTest, ElementsThatAreNoNumbersStoreZeroWithAndWithoutBatching) {
    // The first four rows come from plain arrays: [NaN, 'q', 1] is stored as 0, 0, 1, and the
    // matrix [NaN, 1, 'a', 2] as 0, 1, 0, 2, so only the bad elements change and the others keep
    // their places. The attribute is set with three components, and GL fills the fourth with 1,
    // which gives 0, 0, 1, 1. The last row sets v3 again from a Float32Array and must still show
    // NaN; the page reads the first v3 row before that second call overwrites it.
    const Case cases[] = {
        {"vec3 of NaN and a letter", "Float32Array(0,0,1) 0"},
        {"vec2 with a letter", "Float32Array(1,0) 0"},
        {"mat2 of NaN and a letter", "Float32Array(0,1,0,2) 0"},
        {"attribute of a letter and NaN", "Float32Array(0,0,1,1) 0"},
        {"vec3 of a Float32Array holding NaN", "Float32Array(NaN,1,2) 0"},
    };
    // Answers exist only once the page has run, so this call has to come before the first
    // answer(). Its first argument chooses whether the calls go through the batch recorder.
    runPage(GetParam(), kVectorElementsPage);
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every row that differs.
    // The row name and the mode are in the message because all rows share this one line.
    for (const Case& c : cases) EXPECT_EQ(answer(c.name), c.answer) << c.name << (GetParam() ? " batching" : "");
}

// Bool() yields false and true, so each test of the suite runs twice. A TEST_P that no suite
// instantiates has no instance to run, so a new parameterised class needs its own line like this
// one. batchingName supplies the instance names, which must differ from each other.
INSTANTIATE_TEST_SUITE_P(Batching, WebGLVectorElementsTest, ::testing::Bool(), batchingName);

// The page checks an upload in two ways: by the size GL reports for the buffer, and by drawing a
// quad from it and reading one pixel back. The attribute pointer is set once and stays valid
// through the later uploads, because bufferData() replaces the store of the same buffer object.
class WebGLDataViewTest : public WebGLAnswersTest, public ::testing::WithParamInterface<bool> {};

// A DataView is a buffer source as a typed array is: its bytes, from its own offset, go to GL.
TEST_P(WebGLDataViewTest, BufferUploadsTakeADataViewsBytes) {
    // The view covers 32 of the 40 bytes of its ArrayBuffer, which is four vertices of two 4-byte
    // floats. A size of 40 would mean that the whole ArrayBuffer was uploaded instead of the view.
    // The zeros row sits between the two red ones for a reason: bufferData() with the size 32
    // leaves four vertices at one point, nothing is drawn and the cleared 0,0,0,0 is read. The red
    // after it can then come only from the sub-upload and not from vertices left over from the
    // first upload.
    const Case cases[] = {
        {"size from a DataView", "number:32 0"},
        {"drawn from a DataView", "string:255,0,0,255 0"},
        {"drawn from zeros", "string:0,0,0,0 0"},
        {"drawn after a DataView sub-upload", "string:255,0,0,255 0"},
    };
    runPage(GetParam(), kDataViewPage);
    // Each answer is the page's text followed by the error code, so a row with the right pixel
    // still fails if one of the calls before it left a GL error.
    for (const Case& c : cases) EXPECT_EQ(answer(c.name), c.answer) << c.name << (GetParam() ? " batching" : "");
}

INSTANTIATE_TEST_SUITE_P(Batching, WebGLDataViewTest, ::testing::Bool(), batchingName);

// Before every case the page fills the buffer with 7 bytes. None of the sizes tried comes to 7, so
// a reported 7 means that the call left the buffer alone, and another number is the size it took.
class WebGLSizeValuesTest : public WebGLAnswersTest, public ::testing::WithParamInterface<bool> {};

// As in a browser: [5] sizes the buffer 5, [1, 2, 3] and {} (NaN) size it 0; null and undefined
// are INVALID_VALUE and leave the buffer as it was; the TypeErrors leave it too.
TEST_P(WebGLSizeValuesTest, BufferDataTakesWhatIsNoBufferAsItsSize) {
    // The sizes follow script's conversion of a value to a number, which for arrays goes through
    // text: [1, 2, 3] becomes "1,2,3", which is no number and gives 0; [] becomes "" and gives 0;
    // [[6]] becomes "6" and gives 6. A size of 0 is accepted without an error, so 0 and a refusal
    // stay distinguishable. In the last five rows the text is the name of the exception and then
    // the size. Their error code is 0, because a TypeError is thrown to the script and leaves no
    // GL error behind.
    const Case cases[] = {
        {"plain [1,2,3]", "number:0 0"},
        {"plain [5]", "number:5 0"},
        {"empty array", "number:0 0"},
        {"text 12", "number:12 0"},
        {"true", "number:1 0"},
        {"object", "number:0 0"},
        {"nested [[6]]", "number:6 0"},
        {"null", "number:7 1281"},
        {"undefined", "number:7 1281"},
        {"no usage", "string:TypeError 7 0"},
        {"target only", "string:TypeError 7 0"},
        {"sub-upload of a plain array", "string:TypeError 7 0"},
        {"sub-upload of null", "string:TypeError 7 0"},
        {"sub-upload without data", "string:TypeError 7 0"},
    };
    runPage(GetParam(), kSizeValuesPage);
    // The null and undefined rows are the ones whose error code is not 0. The page does not read
    // the error itself there, so the code that row() appends is the one bufferData() left.
    for (const Case& c : cases) EXPECT_EQ(answer(c.name), c.answer) << c.name << (GetParam() ? " batching" : "");
}

INSTANTIATE_TEST_SUITE_P(Batching, WebGLSizeValuesTest, ::testing::Bool(), batchingName);

// The page changes state and reads it back step by step, so the rows depend on their order: the
// masks are read as made, after a partial change and after -1, and the texture and renderbuffer
// queries are repeated once the object is unbound.
class WebGLParameterAnswersTest : public WebGLAnswersTest, public ::testing::WithParamInterface<bool> {};

// The test covers the shape of an answer as well as its value: a mask of four flags is an Array of
// booleans, a stencil mask is an unsigned number, and the format list is a Uint32Array even when
// it is empty.
TEST_P(WebGLParameterAnswersTest, TextureRenderbufferAndMaskQueriesAnswerInWebGLShapes) {
    // The four stencil masks are listed as front value, front write, back value, back write.
    // stencilFuncSeparate() on BACK changes only the third, to 240 (0xF0), while stencilMask(0x0F)
    // writes both faces, so the second and the fourth become 15. A mask of -1 has all 32 bits set
    // and must read as 4294967295, not as a negative number. 9729 is LINEAR, 10497 the default
    // REPEAT and 32854 RGBA4. An unknown query or target gives 1280 (INVALID_ENUM), and a query
    // with nothing bound gives 1282 (INVALID_OPERATION).
    const Case cases[] = {
        {"colour write mask", "Array(boolean:true,boolean:false,boolean:true,boolean:false) 0"},
        {"stencil masks as made", "Array(number:4294967295,number:4294967295,number:4294967295,number:4294967295) 0"},
        {"stencil masks set", "Array(number:4294967295,number:15,number:240,number:15) 0"},
        {"stencil masks of -1", "Array(number:4294967295,number:4294967295,number:4294967295,number:4294967295) 0"},
        {"min filter", "number:9729 0"},
        {"wrap as made", "number:10497 0"},
        {"texture query refused", "null 1280"},
        {"texture target refused", "null 1280"},
        {"no texture bound", "null 1282"},
        {"renderbuffer width", "number:8 0"},
        {"renderbuffer format", "number:32854 0"},
        {"renderbuffer samples", "null 1280"},
        {"renderbuffer query refused", "null 1280"},
        {"no renderbuffer bound", "null 1282"},
        {"compressed formats", "string:[object Uint32Array] [] 0"},
        {"compressed formats with ETC1", "string:[object Uint32Array] [36196] 0"},
    };
    // The ETC1 row needs a GL that offers the extension: where it is missing, the page stores "not
    // offered" and the row fails. The list then holds 36196 alone, as this is the only
    // compressed-texture extension the page enables; enabling another one before this row would
    // lengthen the list.
    runPage(GetParam(), kParameterPage);
    for (const Case& c : cases) EXPECT_EQ(answer(c.name), c.answer) << c.name << (GetParam() ? " batching" : "");
}

INSTANTIATE_TEST_SUITE_P(Batching, WebGLParameterAnswersTest, ::testing::Bool(), batchingName);

// This test is a TEST_F and has no parameter, so it needs no instantiation and runs once.
TEST_F(WebGLAnswersTest, GettersAnswerWebGLValuesAndShapes) {
    // The shape follows the declared type and not the call that set it: uniform2i(0, 1) on a bvec2
    // reads as an Array of two booleans, uniform1i on a bool as true, and a sampler as the plain
    // number of its unit. The first buffer size is 8 floats of 4 bytes, 32. 35048 is DYNAMIC_DRAW,
    // 5126 FLOAT, 5890 TEXTURE, 36161 RENDERBUFFER and 6408 RGBA. An empty attachment point
    // answers 0 (NONE) without an error, whereas the default framebuffer has no such attachment to
    // ask about and gives 1282.
    const Case cases[] = {
        {"uniform vec4", "Float32Array(1,2,3,4) 0"},
        {"uniform mat2", "Float32Array(1,2,3,4) 0"},
        {"uniform bool", "boolean:true 0"},
        {"uniform bvec2", "Array(boolean:false,boolean:true) 0"},
        {"uniform ivec3", "Int32Array(4,5,6) 0"},
        {"uniform sampler", "number:3 0"},
        {"uniform array element", "number:2.5 0"},
        {"buffer size from data", "number:32 0"},
        {"buffer size from a size", "number:100 0"},
        {"buffer usage", "number:35048 0"},
        {"buffer query refused", "null 1280"},
        {"attrib buffer", "boolean:true 0"},
        {"attrib enabled", "boolean:true 0"},
        {"attrib size", "number:2 0"},
        {"attrib type", "number:5126 0"},
        {"attrib current value", "Float32Array(0.25,0.5,0.75,1) 0"},
        {"attrib without buffer", "null 0"},
        {"attrib query refused", "null 1280"},
        {"attrib past the last", "null 1281"},
        {"colour attachment type", "number:5890 0"},
        {"colour attachment object", "boolean:true 0"},
        {"colour attachment level", "number:0 0"},
        {"empty attachment type", "number:0 0"},
        {"depth attachment type", "number:36161 0"},
        {"depth attachment object", "boolean:true 0"},
        {"attachment of the default framebuffer", "null 1282"},
        {"attached shaders", "boolean:true 0"},
        {"shader source", "boolean:true 0"},
        {"source of a new shader", "string: 0"},
        {"interface constant", "number:6408 0"},
        {"prototype constant", "number:6408 0"},
        {"parameter refused", "null 1280"},
        {"parameter kept", "boolean:false 0"},
        {"foreign texture is not a texture", "boolean:false 0"},
        {"binding a foreign texture", "number:1282 0"},
        {"binding after the refusal", "boolean:true 0"},
        {"deleting a foreign texture", "number:1282 0"},
        {"the foreign texture lives on", "boolean:true 0"},
    };
    // The recorder stays off here, so these rows say nothing about batched calls.
    runPage(false, kGetterPage);
    // In the foreign texture rows for binding and deleting, the value is itself a getError()
    // result. That read takes the pending error, which is why the answer is "number:1282 0" and
    // not a trailing 1282.
    for (const Case& c : cases) EXPECT_EQ(answer(c.name), c.answer) << c.name;
}

// The page links two programs with one uniform each and later links the first one again. A
// location therefore has to be told apart by its program and by the link it came from, because the
// index GL uses may well be the same in all three cases.
class WebGLLocationTest : public WebGLAnswersTest, public ::testing::WithParamInterface<bool> {};

// Most rows pair an error code with the value of tint, since a refusal is only right if it also
// leaves the uniform as it was. The page builds that text from left to right, so getError() runs
// before getUniform() and reports the set call alone.
TEST_P(WebGLLocationTest, LocationsAreObjectsCheckedAgainstTheProgramInUse) {
    // A location handed out as the bare number 0 would read "number false", so "object true" shows
    // that a page can test it for truth. The attempts to write 9s must leave 1, 2, 3, 4 in place:
    // a null location is ignored with error 0, and one of another program gives 1282. After
    // linkProgram() the old tint is refused for setting and for getUniform(), while a location
    // asked for again works. With no program in use even that fresh one gives 1282. Index 1 lies
    // past the only uniform and the only attribute, hence null with 1281 (INVALID_VALUE).
    const Case cases[] = {
        {"location at 0 is an object", "string:object true 0"},
        {"missing name", "null 0"},
        {"set through the location", "string:Float32Array(1,2,3,4) 0"},
        {"null location", "string:0 Float32Array(1,2,3,4) 0"},
        {"null location, vector and matrix", "string:0 Float32Array(1,2,3,4) 0"},
        {"location of another program", "string:1282 Float32Array(1,2,3,4) 0"},
        {"location of another program, vector", "string:1282 Float32Array(1,2,3,4) 0"},
        {"vector through the location", "string:Float32Array(5,6,7,8) 0"},
        {"active uniform", "string:tint 0"},
        {"active uniform past the last", "null 1281"},
        {"active attribute", "string:p 0"},
        {"active attribute past the last", "null 1281"},
        {"location of an earlier link", "number:1282 0"},
        {"location of the new link", "string:Float32Array(0.5,0.25,0,1) 0"},
        {"getUniform with an earlier link", "null 1282"},
        {"no program in use", "number:1282 0"},
    };
    runPage(GetParam(), kLocationPage);
    // A row that fails in one mode only points at the check made on that path, as the page and the
    // expected text are the same in both.
    for (const Case& c : cases) EXPECT_EQ(answer(c.name), c.answer) << c.name << (GetParam() ? " batching" : "");
}

INSTANTIATE_TEST_SUITE_P(Batching, WebGLLocationTest, ::testing::Bool(), batchingName);

// Answers a browser gives that the recorder must give too: attribute offsets that are no 32-bit
// offsets, the derivative hint of OES_standard_derivatives, the class names of the context and its objects.
constexpr const char* kBrowserAnswersPage = R"JS(
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  document.body.appendChild(canvas);
  var gl = canvas.getContext('webgl');
  gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
  gl.bufferData(gl.ARRAY_BUFFER, 16, gl.STATIC_DRAW);
  [['2^32', 4294967296], ['2^31', 2147483648], ['2^32 + 4', 4294967300], ['-4', -4], ['2', 2],
   ['2^31 - 4', 2147483644]].forEach(function (offset) {
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 4);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, offset[1]);
    row(gl, 'offset ' + offset[0], gl.getVertexAttribOffset(0, gl.VERTEX_ATTRIB_ARRAY_POINTER));
  });

  gl.hint(0x8B8B, gl.NICEST);
  row(gl, 'derivative hint before the extension', gl.getError());
  row(gl, 'derivative hint read before the extension', gl.getParameter(0x8B8B));
  var derivatives = gl.getExtension('OES_standard_derivatives');
  row(gl, 'derivative hint at first', gl.getParameter(derivatives.FRAGMENT_SHADER_DERIVATIVE_HINT_OES));
  gl.hint(derivatives.FRAGMENT_SHADER_DERIVATIVE_HINT_OES, gl.NICEST);
  row(gl, 'derivative hint set', gl.getError() + ' ' + gl.getParameter(0x8B8B));
  gl.hint(derivatives.FRAGMENT_SHADER_DERIVATIVE_HINT_OES, 0x1234);
  row(gl, 'derivative hint of no mode', gl.getError() + ' ' + gl.getParameter(0x8B8B));

  row(gl, 'mipmap hint at first', gl.getParameter(gl.GENERATE_MIPMAP_HINT));
  [['nicest', gl.NICEST], ['fastest', gl.FASTEST], ['of no mode', 0x1234], ['dont care', gl.DONT_CARE]].forEach(
    function (mode) {
      gl.hint(gl.GENERATE_MIPMAP_HINT, mode[1]);
      row(gl, 'mipmap hint ' + mode[0], gl.getError() + ' ' + gl.getParameter(gl.GENERATE_MIPMAP_HINT));
    });

  gl.scissor(1, 2, '7', '8');
  row(gl, 'scissor of number texts', gl.getParameter(gl.SCISSOR_BOX));
  gl.scissor('3', true, 7, true);
  row(gl, 'scissor of booleans', gl.getParameter(gl.SCISSOR_BOX));
  gl.scissor(1, 2, 'x', undefined);
  row(gl, 'scissor of no numbers', gl.getParameter(gl.SCISSOR_BOX));

  var bound = gl.createProgram();
  [['plain', 'a_position'], ['not ASCII', 'pos\u00e9_\ud83d\ude00'], ['of 257 characters', new Array(258).join('a')],
   ['of 400000 characters', new Array(400001).join('a')], ['of 256 characters', new Array(257).join('a')]].forEach(
    function (name) {
      gl.bindAttribLocation(bound, 1, name[1]);
      row(gl, 'attribute name ' + name[0], gl.getError());
    });

  function named(value) { return Object.prototype.toString.call(value); }
  row(gl, 'context class', named(gl));
  row(gl, 'context as text', String(gl) + ' ' + named(document.createElement('canvas').getContext('2d')) + ' ' +
      String(document.createElement('canvas').getContext('2d')));
  row(gl, 'object classes', [gl.createBuffer(), gl.createTexture(), gl.createProgram(),
      gl.createShader(gl.VERTEX_SHADER), gl.createFramebuffer(), gl.createRenderbuffer()].map(named).join());
  done = true;
});
)JS";

// The page goes through unrelated areas on one context: pointer offsets, hints, the scissor box,
// attribute names and class names. Several rows rely on the state the row before them left, so
// moving calls around in the page changes what is expected here.
class WebGLBrowserAnswersTest : public WebGLAnswersTest, public ::testing::WithParamInterface<bool> {};

// Each attempt is followed by a read of the state it aimed at, or of its error, so both a call
// wrongly let through and one wrongly refused show up in the text.
TEST_P(WebGLBrowserAnswersTest, OffsetsHintsAndClassNamesAnswerAsABrowserDoes) {
    // Every offset is tried after a valid offset of 4, so 4 marks a refusal. Cut to 32 bits, 2^32
    // + 4 would also be 4, and there only the 1282 tells a refusal from a wrapped value. 2 is
    // refused because it is no multiple of the 4-byte float; 2^31 - 4 is the largest multiple
    // within a signed 32-bit number and is taken. Hints read 4352 for DONT_CARE, 4353 for FASTEST
    // and 4354 for NICEST, and a refused mode leaves the one before. Scissor arguments convert
    // like numbers: true is 1, 'x' and undefined are 0.
    const Case cases[] = {
        {"offset 2^32", "number:4 1282"},
        {"offset 2^31", "number:4 1282"},
        {"offset 2^32 + 4", "number:4 1282"},
        {"offset -4", "number:4 1281"},
        {"offset 2", "number:4 1282"},
        {"offset 2^31 - 4", "number:2147483644 0"},
        {"derivative hint before the extension", "number:1280 0"},
        {"derivative hint read before the extension", "null 1280"},
        {"derivative hint at first", "number:4352 0"},
        {"derivative hint set", "string:0 4354 0"},
        {"derivative hint of no mode", "string:1280 4354 0"},
        {"mipmap hint at first", "number:4352 0"},
        {"mipmap hint nicest", "string:0 4354 0"},
        {"mipmap hint fastest", "string:0 4353 0"},
        {"mipmap hint of no mode", "string:1280 4353 0"},
        {"mipmap hint dont care", "string:0 4352 0"},
        {"scissor of number texts", "Int32Array(1,2,7,8) 0"},
        {"scissor of booleans", "Int32Array(3,1,7,1) 0"},
        {"scissor of no numbers", "Int32Array(1,2,0,0) 0"},
        {"attribute name plain", "number:0 0"},
        {"attribute name not ASCII", "number:1281 0"},
        {"attribute name of 257 characters", "number:1281 0"},
        {"attribute name of 400000 characters", "number:1281 0"},
        {"attribute name of 256 characters", "number:0 0"},
        {"context class", "string:[object WebGLRenderingContext] 0"},
        {"context as text",
         "string:[object WebGLRenderingContext] [object CanvasRenderingContext2D] [object CanvasRenderingContext2D] 0"},
        {"object classes",
         "string:[object WebGLBuffer],[object WebGLTexture],[object WebGLProgram],[object WebGLShader],"
         "[object WebGLFramebuffer],[object WebGLRenderbuffer] 0"},
    };
    // The hint tried before the extension is enabled must fail without a trace: the page asks for
    // NICEST then, yet the first read afterwards is still 4352. An attribute name may have 256
    // characters but not 257. The one of 256 comes after the refused 400000, so it also shows that
    // an oversized name does not upset the call that follows it.
    runPage(GetParam(), kBrowserAnswersPage);
    // The class names are compared as one joined text. The page joins them with a bare comma, so
    // the expected string must have no space after the commas either.
    for (const Case& c : cases) EXPECT_EQ(answer(c.name), c.answer) << c.name << (GetParam() ? " batching" : "");
}

INSTANTIATE_TEST_SUITE_P(Batching, WebGLBrowserAnswersTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest
