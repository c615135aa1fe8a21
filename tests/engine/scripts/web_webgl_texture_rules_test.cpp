// WebGL 1's texture rules as pages meet them in the player (runtime mode 0), with the batch
// recorder on and off: pixel arrays put with texImage2D and texSubImage2D follow the unpack flags
// in every type, and a texture whose size is not a power of two samples as incomplete (0, 0, 0, 1)
// unless it is clamped and not mipmapped, and has no mipmaps made for it; a FLOAT texture filtered
// linearly samples as incomplete too; types of extensions not asked for are refused.
#include "tests/engine/scripts/web_webgl_page.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace larch::playertest {
namespace {

// The rectangle every upload puts, RGBA bytes, first row first: red, red / a half-opaque blue and a
// transparent green. `put` packs it into a type, uploads it with the flags (into a 4 × 4 texture
// of marker texels with texSubImage2D at (0, 0), or as the whole 2 × 2 texture with texImage2D)
// and answers the texture's texels through a framebuffer, first row first, then the error.
constexpr const char* kUnpackPage = R"JS(
var gl;
var RECT = [[255, 0, 0, 255], [255, 0, 0, 255], [0, 0, 255, 128], [0, 255, 0, 0]];
var MARKER = [16, 32, 48, 255];
function pack(type, p) {
  if (type === gl.UNSIGNED_SHORT_4_4_4_4) return (p[0] >> 4) << 12 | (p[1] >> 4) << 8 | (p[2] >> 4) << 4 | p[3] >> 4;
  if (type === gl.UNSIGNED_SHORT_5_5_5_1) return (p[0] >> 3) << 11 | (p[1] >> 3) << 6 | (p[2] >> 3) << 1 | p[3] >> 7;
  return (p[0] >> 3) << 11 | (p[1] >> 2) << 5 | p[2] >> 3;
}
function pixels(format, type, texels) {
  if (type !== gl.UNSIGNED_BYTE) return new Uint16Array(texels.map(function (p) { return pack(type, p); }));
  var out = [];
  texels.forEach(function (p) { out.push.apply(out, format === gl.RGB ? p.slice(0, 3) : p); });
  return new Uint8Array(out);
}
function put(sub, format, type, flip, premultiply) {
  var texture = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_2D, texture);
  var size = sub ? 4 : 2;
  if (sub) {
    var marker = [];
    for (var k = 0; k < 16; k++) marker.push(MARKER);
    gl.texImage2D(gl.TEXTURE_2D, 0, format, 4, 4, 0, format, type, pixels(format, type, marker));
  }
  gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, flip);
  gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, premultiply);
  var data = pixels(format, type, RECT), before = Array.prototype.join.call(data);
  if (sub) gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 2, 2, format, type, data);
  else gl.texImage2D(gl.TEXTURE_2D, 0, format, 2, 2, 0, format, type, data);
  gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
  gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
  var framebuffer = gl.createFramebuffer();
  gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
  gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
  var out = new Uint8Array(size * size * 4);
  gl.readPixels(0, 0, size, size, gl.RGBA, gl.UNSIGNED_BYTE, out);
  gl.bindFramebuffer(gl.FRAMEBUFFER, null);
  gl.deleteFramebuffer(framebuffer);
  gl.deleteTexture(texture);
  var unchanged = Array.prototype.join.call(data) === before;
  return Array.prototype.join.call(out) + ',' + gl.getError() + ',' + (unchanged ? 'kept' : 'changed');
}
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  canvas.width = 4; canvas.height = 4;
  document.body.appendChild(canvas);
  gl = canvas.getContext('webgl');
  done = true;
});
)JS";

struct Rgba {
    int r, g, b, a;
};

std::vector<int> texelValuesOf(const std::string& text) {
    std::vector<int> values;
    std::stringstream stream(text);
    for (std::string item; std::getline(stream, item, ',');) values.push_back(std::atoi(item.c_str()));
    return values;
}

std::string listed(const std::vector<int>& values) {
    std::string text;
    for (int value : values) text += (text.empty() ? "" : ",") + std::to_string(value);
    return text;
}

// A packed type's bits per channel (0: the channel is absent and reads as 255).
struct PixelType {
    const char* format;
    const char* type;
    int bits[4];
};

// A channel as the type keeps it and GL widens it back to 8 bits.
int quantised(int value, int bits) {
    if (bits == 0) return 255;
    if (bits == 8) return value;
    const int levels = (1 << bits) - 1;
    return ((value >> (8 - bits)) * 255 + levels / 2) / levels;
}

Rgba stored(const PixelType& type, Rgba p, bool premultiply) {
    Rgba q{quantised(p.r, type.bits[0]), quantised(p.g, type.bits[1]), quantised(p.b, type.bits[2]),
           quantised(p.a, type.bits[3])};
    if (premultiply && type.bits[3] != 0) {
        q.r = (q.r * q.a + 127) / 255;
        q.g = (q.g * q.a + 127) / 255;
        q.b = (q.b * q.a + 127) / 255;
    }
    return q;
}

class WebGLUnpackRulesTest : public WebGLPageTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WebGLUnpackRulesTest, PixelArraysFollowTheUnpackFlagsInEveryType) {
    runPage(GetParam(), kUnpackPage);
    const Rgba rect[4] = {{255, 0, 0, 255}, {255, 0, 0, 255}, {0, 0, 255, 128}, {0, 255, 0, 0}};
    const Rgba marker{16, 32, 48, 255};
    const PixelType types[] = {{"gl.RGBA", "gl.UNSIGNED_BYTE", {8, 8, 8, 8}},
                               {"gl.RGBA", "gl.UNSIGNED_SHORT_4_4_4_4", {4, 4, 4, 4}},
                               {"gl.RGBA", "gl.UNSIGNED_SHORT_5_5_5_1", {5, 5, 5, 1}},
                               {"gl.RGB", "gl.UNSIGNED_SHORT_5_6_5", {5, 6, 5, 0}}};
    for (const PixelType& type : types)
        for (const bool sub : {true, false})
            for (const bool flip : {false, true})
                for (const bool premultiply : {false, true}) {
                    const int size = sub ? 4 : 2;
                    std::vector<int> expected;
                    for (int y = 0; y < size; ++y)
                        for (int x = 0; x < size; ++x) {
                            // The rectangle's rows, the last first when flipped; the marker around it.
                            const Rgba texel =
                                x < 2 && y < 2 ? stored(type, rect[(flip ? 1 - y : y) * 2 + x], premultiply)
                                               : stored(type, marker, false);
                            expected.insert(expected.end(), {texel.r, texel.g, texel.b, texel.a});
                        }
                    const std::string call = std::string("put(") + (sub ? "true" : "false") + ", " + type.format +
                                             ", " + type.type + ", " + (flip ? "true" : "false") + ", " +
                                             (premultiply ? "true" : "false") + ")";
                    const std::string answer = inFrame(call);
                    std::vector<int> seen = texelValuesOf(answer);
                    ASSERT_EQ(seen.size(), expected.size() + 2) << call << ": " << answer;
                    EXPECT_EQ(seen[expected.size()], 0) << call << ": the error";
                    EXPECT_TRUE(answer.ends_with(",kept")) << call << ": the page's array was changed";
                    seen.resize(expected.size());
                    // One step of the type's coarsest channel, for the rounding of premultiplied values.
                    const int tolerance = type.bits[0] == 8 ? 1 : 255 / ((1 << type.bits[0]) - 1) + 1;
                    for (size_t i = 0; i < expected.size(); ++i)
                        EXPECT_NEAR(seen[i], expected[i], tolerance)
                            << call << " value " << i << ": " << listed(seen) << " expected " << listed(expected)
                            << (GetParam() ? " batching" : "");
                }
}

INSTANTIATE_TEST_SUITE_P(Batching, WebGLUnpackRulesTest, ::testing::Bool(), batchingName);

// A texture set up by `setUp` (bound to unit `unit`, sampled by `t`), drawn over the 4 × 4 screen
// canvas; the centre pixel read, then the error. Each case starts from a new white texture of the
// size given with nearest filtering.
constexpr const char* kIncompletePage = R"JS(
var gl, program, quad;
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  canvas.width = 4; canvas.height = 4;
  document.body.appendChild(canvas);
  gl = canvas.getContext('webgl');
  program = linked(gl, 'attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }',
    'precision mediump float; uniform sampler2D t; void main() { gl_FragColor = texture2D(t, vec2(0.5)); }');
  gl.bindAttribLocation(program, 0, 'p');
  gl.linkProgram(program);
  gl.useProgram(program);
  quad = gl.createBuffer();
  gl.bindBuffer(gl.ARRAY_BUFFER, quad);
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 8, 0);
  done = true;
});
function white(width, height) {
  return new Uint8Array(width * height * 4).fill(255);
}
function sampled(width, height, unit, setUp) {
  gl.activeTexture(gl.TEXTURE0 + unit);
  var texture = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_2D, texture);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE, white(width, height));
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
  var error = setUp(texture) || 0;
  gl.uniform1i(gl.getUniformLocation(program, 't'), unit);
  gl.clearColor(0.5, 0.5, 0.5, 0.5);
  gl.clear(gl.COLOR_BUFFER_BIT);
  gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  var out = new Uint8Array(4);
  gl.readPixels(2, 2, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, out);
  var bound = gl.getParameter(gl.TEXTURE_BINDING_2D) === texture;
  gl.deleteTexture(texture);
  gl.activeTexture(gl.TEXTURE0);
  return Array.prototype.join.call(out) + ' ' + error + ' ' + gl.getError() + (bound ? '' : ' unbound');
}
function clamped(filter) {
  return function () {
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, filter);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
  };
}
function wrapped(s, t) {
  return function () {
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, s);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, t);
  };
}
function mipmapped() {
  gl.generateMipmap(gl.TEXTURE_2D);
  return gl.getError();
}
// The texture given FLOAT texels of 1 (OES_texture_float), sampled with the filters given.
function floats(min, mag) {
  return function () {
    gl.getExtension('OES_texture_float');
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 4, 4, 0, gl.RGBA, gl.FLOAT, new Float32Array(64).fill(1));
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, min);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, mag);
  };
}
)JS";

class WebGLIncompleteTextureTest : public WebGLPageTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WebGLIncompleteTextureTest, TexturesOfOtherSizesThanPowersOfTwoSampleAsWebGLSays) {
    runPage(GetParam(), kIncompletePage);
    const Case cases[] = {
        {"sampled(3, 5, 0, clamped(gl.LINEAR))", "255,255,255,255 0 0"},
        {"sampled(3, 5, 0, clamped(gl.NEAREST))", "255,255,255,255 0 0"},
        {"sampled(3, 5, 0, function () {})", "0,0,0,255 0 0"},
        {"sampled(3, 5, 0, clamped(gl.LINEAR_MIPMAP_NEAREST))", "0,0,0,255 0 0"},
        {"sampled(3, 5, 0, clamped(gl.NEAREST_MIPMAP_LINEAR))", "0,0,0,255 0 0"},
        {"sampled(3, 4, 0, wrapped(gl.REPEAT, gl.CLAMP_TO_EDGE))", "0,0,0,255 0 0"},
        {"sampled(4, 3, 0, wrapped(gl.CLAMP_TO_EDGE, gl.MIRRORED_REPEAT))", "0,0,0,255 0 0"},
        {"sampled(3, 5, 2, wrapped(gl.REPEAT, gl.REPEAT))", "0,0,0,255 0 0"},
        {"sampled(3, 5, 0, mipmapped)", "0,0,0,255 1282 0"},
        {"sampled(3, 5, 0, function () { clamped(gl.LINEAR_MIPMAP_LINEAR)(); return mipmapped(); })",
         "0,0,0,255 1282 0"},
        // Powers of two take every filter and wrap.
        {"sampled(4, 2, 0, wrapped(gl.REPEAT, gl.MIRRORED_REPEAT))", "255,255,255,255 0 0"},
        {"sampled(4, 4, 0, mipmapped)", "255,255,255,255 0 0"},
        {"sampled(4, 4, 3, function () { clamped(gl.LINEAR_MIPMAP_LINEAR)(); return mipmapped(); })",
         "255,255,255,255 0 0"},
        // A texture given a new size or new parameters is judged as it is then.
        {"sampled(3, 5, 0, function () { wrapped(gl.REPEAT, gl.REPEAT)(); gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA,"
         " 4, 4, 0, gl.RGBA, gl.UNSIGNED_BYTE, white(4, 4)); })",
         "255,255,255,255 0 0"},
        {"sampled(4, 4, 0, function () { wrapped(gl.REPEAT, gl.REPEAT)(); gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA,"
         " 3, 3, 0, gl.RGBA, gl.UNSIGNED_BYTE, white(3, 3)); })",
         "0,0,0,255 0 0"},
        {"sampled(3, 5, 0, function (t) { wrapped(gl.REPEAT, gl.REPEAT)(); gl.texParameterf(gl.TEXTURE_2D,"
         " gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE); gl.texParameterf(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T,"
         " gl.CLAMP_TO_EDGE); })",
         "255,255,255,255 0 0"},
        // FLOAT texels take the nearest filters alone: OES_texture_float_linear is not offered.
        {"sampled(4, 4, 0, floats(gl.NEAREST, gl.NEAREST))", "255,255,255,255 0 0"},
        {"sampled(4, 4, 0, floats(gl.LINEAR, gl.NEAREST))", "0,0,0,255 0 0"},
        {"sampled(4, 4, 0, floats(gl.NEAREST, gl.LINEAR))", "0,0,0,255 0 0"},
        {"sampled(4, 4, 0, floats(gl.LINEAR_MIPMAP_LINEAR, gl.LINEAR))", "0,0,0,255 0 0"},
        {"sampled(4, 4, 0, function () { floats(gl.NEAREST, gl.NEAREST)(); gl.texParameteri(gl.TEXTURE_2D,"
         " gl.TEXTURE_MAG_FILTER, gl.LINEAR); })",
         "0,0,0,255 0 0"},
        {"sampled(4, 4, 0, function () { floats(gl.LINEAR, gl.LINEAR)(); gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA,"
         " 4, 4, 0, gl.RGBA, gl.UNSIGNED_BYTE, white(4, 4)); })",
         "255,255,255,255 0 0"},
        // A parameter GL refuses changes nothing.
        {"sampled(3, 5, 0, function () { clamped(gl.LINEAR)(); gl.texParameteri(gl.TEXTURE_2D,"
         " gl.TEXTURE_WRAP_S, 0x1234); return gl.getError(); })",
         "255,255,255,255 1280 0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(inFrame(c.name), c.answer) << c.name << (GetParam() ? " batching" : "");
    }
    EXPECT_EQ(js("gl.getExtension('OES_texture_float_linear')"), "null");
    EXPECT_EQ(js("gl.getSupportedExtensions().indexOf('OES_texture_float_linear')"), "-1");
}

INSTANTIATE_TEST_SUITE_P(Batching, WebGLIncompleteTextureTest, ::testing::Bool(), batchingName);

// Uploads of a type that comes with an extension the page has not asked for (FLOAT before
// OES_texture_float) or cannot ask for (HALF_FLOAT_OES, whose OES_texture_half_float is not
// offered): without pixels, of a typed array, of a canvas, whole or over a texture; each one
// refused with INVALID_ENUM, and the texture keeps its texel.
constexpr const char* kExtensionTypesPage = R"JS(
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  canvas.width = 4; canvas.height = 4;
  document.body.appendChild(canvas);
  var gl = canvas.getContext('webgl');
  var HALF_FLOAT_OES = 0x8D61;
  var texture = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_2D, texture);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array([9, 18, 27, 36]));
  var picture = document.createElement('canvas');
  picture.width = 1; picture.height = 1;
  picture.getContext('2d').fillRect(0, 0, 1, 1);
  function texel() {
    var framebuffer = gl.createFramebuffer();
    gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
    var out = new Uint8Array(4);
    gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, out);
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    gl.deleteFramebuffer(framebuffer);
    return Array.prototype.join.call(out);
  }
  function uploads(name, type, array) {
    row(gl, name + ' without pixels', gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, type, null));
    row(gl, name + ' of an array', gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, type, array));
    row(gl, name + ' of an array over it', gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 1, 1, gl.RGBA, type, array));
    row(gl, name + ' of a canvas', gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, type, picture));
    row(gl, name + ' of a canvas over it', gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, gl.RGBA, type, picture));
  }
  uploads('HALF_FLOAT_OES', HALF_FLOAT_OES, new Uint16Array(4));
  uploads('FLOAT', gl.FLOAT, new Float32Array(4));
  row(gl, 'the texture', texel());
  row(gl, 'OES_texture_half_float', gl.getExtension('OES_texture_half_float'));
  row(gl, 'OES_texture_float', gl.getExtension('OES_texture_float') !== null);
  uploads('HALF_FLOAT_OES with OES_texture_float', HALF_FLOAT_OES, new Uint16Array(4));
  row(gl, 'the texture then', texel());
  done = true;
});
)JS";

class WebGLExtensionTypesTest : public WebGLPageTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WebGLExtensionTypesTest, TypesOfExtensionsNotAskedForAreRefused) {
    runPage(GetParam(), kExtensionTypesPage);
    std::vector<std::pair<std::string, std::string>> cases;
    for (const char* type : {"HALF_FLOAT_OES", "FLOAT", "HALF_FLOAT_OES with OES_texture_float"})
        for (const char* upload : {" without pixels", " of an array", " of an array over it", " of a canvas",
                                   " of a canvas over it"})
            cases.emplace_back(std::string(type) + upload, "undefined 1280");
    cases.emplace_back("the texture", "string:9,18,27,36 0");
    cases.emplace_back("OES_texture_half_float", "null 0");
    cases.emplace_back("OES_texture_float", "boolean:true 0");
    cases.emplace_back("the texture then", "string:9,18,27,36 0");
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(answer(name), expected) << name << (GetParam() ? " batching" : "");
}

INSTANTIATE_TEST_SUITE_P(Batching, WebGLExtensionTypesTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest
