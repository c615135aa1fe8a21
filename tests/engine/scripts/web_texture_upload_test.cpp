// Texture uploads of a parsed page in the player (runtime mode 0): image-form sources (an image
// from a data URL and one downloaded, an ImageData, 2D canvases of the markup and of script, a
// WebGL canvas) with and without the unpack flags, the packed types and FLOAT, each texture read
// back, and the page's unpack alignment kept across them, with batching on and off.
#include "tests/engine/gl/image_test_fixtures.h"
#include "tests/engine/scripts/web_canvas_page_fixture.h"

#include "engine/core/base64.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace larch::playertest {
namespace {

// The picture every source holds, straight RGBA, top row first: red, green / blue, a half-opaque
// orange.
constexpr uint8_t kPicture[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 204, 102, 52, 128};

// A WebGL canvas made by script (2×2, off the screen); `sample` answers the four texels of the
// texture a source was uploaded into, first row first, and the GL error.
constexpr const char* kPage = R"HTML(<html><body><canvas id="parsed" width="2" height="2"></canvas>
<script>
var gl;
var sources = {};
window.addEventListener('load', function () {
  // The page's own WebGL canvas is put on the screen; the markup canvas is a source only.
  var canvas = document.createElement('canvas');
  canvas.width = 2; canvas.height = 2;
  document.body.appendChild(canvas);
  gl = canvas.getContext('webgl');
  var image = new ImageData(2, 2);
  PICTURE.forEach(function (value, i) { image.data[i] = value; });
  sources.imagedata = image;
  // Canvas sources: one of the page's markup and one made by script, the picture drawn on each.
  // The half-opaque colour covers the canvas from beyond its edges (no edge of it lies inside),
  // then the opaque texels go over it.
  function paint(canvas) {
    var context = canvas.getContext('2d');
    for (var i = 3; i >= 0; i--) {
      var p = PICTURE.slice(i * 4, i * 4 + 4);
      context.fillStyle = 'rgba(' + p[0] + ',' + p[1] + ',' + p[2] + ',' + p[3] / 255 + ')';
      if (i === 3) context.fillRect(-1, -1, 4, 4);
      else context.fillRect(i % 2, i >> 1, 1, 1);
    }
    return canvas;
  }
  sources.parsed = paint(document.getElementById('parsed'));
  var made = document.createElement('canvas');
  made.width = 2; made.height = 2;
  sources.canvas = paint(made);
  // A canvas of a library's own that offers only its copy into the bound texture.
  sources.copying = {
    copyTexImage2DToCurrentTexture: function () { return made.copyTexImage2DToCurrentTexture.apply(made, arguments); },
    copyTexSubImage2DToCurrentTexture: function () { return made.copyTexSubImage2DToCurrentTexture.apply(made, arguments); }
  };
  var drawn = document.createElement('canvas');
  drawn.width = 2; drawn.height = 2;
  drawn.getContext('webgl');
  sources.webgl = drawn;
  var element = new Image();
  element.onload = function () { sources.image = element; };
  element.src = PNG;
  // The same picture downloaded from the game's server (decoded from the file it is kept in).
  var downloaded = new Image();
  downloaded.onload = function () { sources.downloaded = downloaded; };
  downloaded.src = 'picture.png';
});
function textureOf(setUp) {
  var texture = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_2D, texture);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
  setUp();
  return texture;
}
// The texels of the texture read through a framebuffer, first row first; then the error.
function texels(texture) {
  var framebuffer = gl.createFramebuffer();
  gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
  gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
  var out = new Uint8Array(16);
  gl.readPixels(0, 0, 2, 2, gl.RGBA, gl.UNSIGNED_BYTE, out);
  gl.bindFramebuffer(gl.FRAMEBUFFER, null);
  gl.deleteFramebuffer(framebuffer);
  gl.deleteTexture(texture);
  return Array.prototype.join.call(out) + ',' + gl.getError();
}
// A 2x2 texture of white texels, then a copy of the 2x2 rectangle at (x, y) of a second
// context's 2x2 drawing buffer (cleared green) into it, whole (copyTexImage2D) or over it
// (copyTexSubImage2D); its texels as `texels` gives them.
var copyGL = null;
function copied(x, y, sub) {
  if (!copyGL) {
    var canvas = document.createElement('canvas');
    canvas.width = 2; canvas.height = 2;
    copyGL = canvas.getContext('webgl');
  }
  var c = copyGL;
  c.clearColor(0, 1, 0, 1);
  c.clear(c.COLOR_BUFFER_BIT);
  var texture = c.createTexture();
  c.bindTexture(c.TEXTURE_2D, texture);
  c.texImage2D(c.TEXTURE_2D, 0, c.RGBA, 2, 2, 0, c.RGBA, c.UNSIGNED_BYTE, new Uint8Array(16).fill(255));
  if (sub) c.copyTexSubImage2D(c.TEXTURE_2D, 0, 0, 0, x, y, 2, 2);
  else c.copyTexImage2D(c.TEXTURE_2D, 0, c.RGBA, x, y, 2, 2, 0);
  var framebuffer = c.createFramebuffer();
  c.bindFramebuffer(c.FRAMEBUFFER, framebuffer);
  c.framebufferTexture2D(c.FRAMEBUFFER, c.COLOR_ATTACHMENT0, c.TEXTURE_2D, texture, 0);
  var out = new Uint8Array(16);
  c.readPixels(0, 0, 2, 2, c.RGBA, c.UNSIGNED_BYTE, out);
  c.bindFramebuffer(c.FRAMEBUFFER, null);
  c.deleteFramebuffer(framebuffer);
  c.deleteTexture(texture);
  return Array.prototype.join.call(out) + ',' + c.getError();
}
// The texels of a texture drawn over the whole drawing buffer and read from there, first row
// first; then the error. For textures no framebuffer can hold (FLOAT). A cube map's face (0 to 5)
// is sampled at its texels' centres, found from the pixel drawn.
var DRAW_VERTEX = 'attribute vec2 p; varying vec2 uv; void main() { uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }';
var DRAW_FRAGMENT = 'precision mediump float; varying vec2 uv; uniform sampler2D t;' +
                    'void main() { gl_FragColor = texture2D(t, uv); }';
var CUBE_FRAGMENT = 'precision mediump float; uniform samplerCube t; uniform int face;' +
  'void main() { vec2 c = gl_FragCoord.xy - 1.0;' +
  '  vec3 d = face == 0 ? vec3(1.0, -c.y, -c.x) : face == 1 ? vec3(-1.0, -c.y, c.x) :' +
  '           face == 2 ? vec3(c.x, 1.0, c.y) : face == 3 ? vec3(c.x, -1.0, -c.y) :' +
  '           face == 4 ? vec3(c.x, -c.y, 1.0) : vec3(-c.x, -c.y, -1.0);' +
  '  gl_FragColor = textureCube(t, d); }';
function drawnTexels(texture, face) {
  var cube = face >= 0;
  function shader(type, text) { var s = gl.createShader(type); gl.shaderSource(s, text); gl.compileShader(s); return s; }
  var program = gl.createProgram();
  gl.attachShader(program, shader(gl.VERTEX_SHADER, DRAW_VERTEX));
  gl.attachShader(program, shader(gl.FRAGMENT_SHADER, cube ? CUBE_FRAGMENT : DRAW_FRAGMENT));
  gl.bindAttribLocation(program, 0, 'p');
  gl.linkProgram(program);
  gl.useProgram(program);
  gl.uniform1i(gl.getUniformLocation(program, 't'), 0);
  if (cube) gl.uniform1i(gl.getUniformLocation(program, 'face'), face);
  var buffer = gl.createBuffer();
  gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 8, 0);
  gl.viewport(0, 0, 2, 2);
  gl.bindTexture(cube ? gl.TEXTURE_CUBE_MAP : gl.TEXTURE_2D, texture);
  gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  var out = new Uint8Array(16);
  gl.readPixels(0, 0, 2, 2, gl.RGBA, gl.UNSIGNED_BYTE, out);
  gl.deleteBuffer(buffer);
  gl.deleteProgram(program);
  gl.deleteTexture(texture);
  return Array.prototype.join.call(out) + ',' + gl.getError();
}
// A FLOAT texture of the source in TEXTURE_2D or a face of a cube map whose faces are float,
// uploaded whole or over a float texture made first, by texImage2D / texSubImage2D or by the
// canvas's own copy; then, as a conformance page makes sure the texture holds floats, float pixels
// over its last texel. Its texels as drawnTexels gives them, then the errors of the upload and of
// the float pixels.
function floatTexels(name, face, sub, copy) {
  if (name === 'webgl') paintWebGL();
  var cube = face >= 0, bind = cube ? gl.TEXTURE_CUBE_MAP : gl.TEXTURE_2D;
  var target = cube ? gl.TEXTURE_CUBE_MAP_POSITIVE_X + face : gl.TEXTURE_2D;
  var texture = gl.createTexture();
  gl.bindTexture(bind, texture);
  gl.texParameteri(bind, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
  gl.texParameteri(bind, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
  gl.texParameteri(bind, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
  gl.texParameteri(bind, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
  for (var f = 0; cube && f < 6; f++)
    gl.texImage2D(gl.TEXTURE_CUBE_MAP_POSITIVE_X + f, 0, gl.RGBA, 2, 2, 0, gl.RGBA, gl.FLOAT, null);
  var source = sources[name];
  if (sub) {
    gl.texImage2D(target, 0, gl.RGBA, 2, 2, 0, gl.RGBA, gl.FLOAT, null);
    if (copy) source.copyTexSubImage2DToCurrentTexture(target, 0, 0, 0, gl.RGBA, gl.FLOAT);
    else gl.texSubImage2D(target, 0, 0, 0, gl.RGBA, gl.FLOAT, source);
  } else if (copy) {
    source.copyTexImage2DToCurrentTexture(target, 0, gl.RGBA, gl.FLOAT);
  } else {
    gl.texImage2D(target, 0, gl.RGBA, gl.RGBA, gl.FLOAT, source);
  }
  var uploaded = gl.getError();
  gl.texSubImage2D(target, 0, 1, 1, 1, 1, gl.RGBA, gl.FLOAT, new Float32Array([0.2, 0.4, 0.6, 1]));
  var floats = gl.getError();
  return drawnTexels(texture, face) + ',' + uploaded + ',' + floats;
}
// The WebGL canvas given the picture, premultiplied as its drawing buffer keeps colour; in the
// frame that uploads it.
function paintWebGL() {
  var other = sources.webgl.getContext('webgl');
  other.enable(other.SCISSOR_TEST);
  for (var i = 0; i < 4; i++) {
    var p = PICTURE.slice(i * 4, i * 4 + 4), a = p[3] / 255;
    other.scissor(i % 2, 1 - (i >> 1), 1, 1);
    other.clearColor(p[0] / 255 * a, p[1] / 255 * a, p[2] / 255 * a, a);
    other.clear(other.COLOR_BUFFER_BIT);
  }
}
// The source uploaded whole (texImage2D) or into a texture made first (texSubImage2D).
function sample(name, flip, premultiply, format, type, sub) {
  if (name === 'webgl') paintWebGL();
  return texels(textureOf(function () {
    gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, flip);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, premultiply);
    if (sub) {
      gl.texImage2D(gl.TEXTURE_2D, 0, format, 2, 2, 0, format, type, null);
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, format, type, sources[name]);
    } else {
      gl.texImage2D(gl.TEXTURE_2D, 0, format, format, type, sources[name]);
    }
    gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
  }));
}
// The canvas's own copy into the texture bound (the form a canvas offers besides texImage2D), whole
// or over a texture made first; the texels as `texels` gives them.
function copiedCanvas(name, flip, premultiply, sub) {
  if (name === 'webgl') paintWebGL();
  return texels(textureOf(function () {
    gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, flip);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, premultiply);
    if (sub) {
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 2, 2, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
      sources[name].copyTexSubImage2DToCurrentTexture(gl.TEXTURE_2D, 0, 0, 0);
    } else {
      sources[name].copyTexImage2DToCurrentTexture(gl.TEXTURE_2D, 0, gl.RGBA);
    }
    gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
  }));
}
</script></body></html>)HTML";

// "a,b,c,..." as numbers.
std::vector<int> numbersOf(const std::string& text) {
    std::vector<int> values;
    std::stringstream stream(text);
    for (std::string item; std::getline(stream, item, ',');) values.push_back(std::atoi(item.c_str()));
    return values;
}

// True when every value is within `tolerance` of the expected one.
bool near(const std::vector<int>& seen, const std::vector<int>& expected, int tolerance) {
    if (seen.size() != expected.size()) return false;
    for (size_t i = 0; i < seen.size(); ++i)
        if (std::abs(seen[i] - expected[i]) > tolerance) return false;
    return true;
}

std::string shown(const std::vector<int>& values) {
    std::string text;
    for (int value : values) text += (text.empty() ? "" : ",") + std::to_string(value);
    return text;
}

// The picture as the readback shows it: the texture's first row first, so the picture's top row
// unless flipped; premultiplied as c × (a + 1) >> 8 when asked.
std::vector<int> expectedPixels(bool flip, bool premultiply) {
    std::vector<int> pixels;
    for (int row : flip ? std::vector<int>{1, 0} : std::vector<int>{0, 1})
        for (int i = row * 8; i < row * 8 + 8; ++i) {
            const int alpha = kPicture[(i / 4) * 4 + 3];
            const bool colour = i % 4 != 3;
            pixels.push_back(premultiply && colour ? (kPicture[i] * (alpha + 1)) >> 8 : kPicture[i]);
        }
    return pixels;
}

class WebTextureUploadTest : public WebCanvasPageTest, public ::testing::WithParamInterface<bool> {
protected:
    // The page started with the batch recorder as the parameter says, its sources ready.
    void startPage() {
        const std::vector<uint8_t> picture(std::begin(kPicture), std::end(kPicture));
        const std::vector<uint8_t> pngBytes = imagetest::writePng(picture, 2, 2, 4);
        const std::string png = "data:image/png;base64," + Base64::encode(pngBytes);
        http.server().Get("/game/picture.png", [pngBytes](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(pngBytes.begin(), pngBytes.end()), "image/png");
        });
        std::string page = kPage;
        page.replace(page.find("<script>") + 8, 0,
                     std::string(kFrameJobScript) + "\nvar PICTURE = [" + shown({std::begin(kPicture), std::end(kPicture)}) + "], PNG = '" + png +
                         "';\n");
        WebCanvasPageTest::startPage(GetParam(), page);
        ASSERT_TRUE(framesUntil("sources.image !== undefined && sources.downloaded !== undefined"));
    }

    // The call's answer, made in a frame.
    std::vector<int> sampled(const std::string& call) { return numbersOf(inFrame(call)); }
};

TEST_P(WebTextureUploadTest, ImagesAndImageDataUploadThePictureWithTheUnpackFlags) {
    startPage();
    struct Source {
        const char* name;
        int tolerance;
    };
    // A canvas keeps its picture premultiplied, as a browser's does: the half-opaque texel's
    // colour comes back within a step or two.
    for (const Source source : {Source{"image", 0}, Source{"downloaded", 0}, Source{"imagedata", 0}, Source{"canvas", 2},
                                Source{"parsed", 2}, Source{"webgl", 2}})
        for (const bool sub : {false, true})
            for (const auto& [flip, premultiply] : {std::pair{false, false}, std::pair{true, false},
                                                    std::pair{false, true}, std::pair{true, true}}) {
                const std::vector<int> seen =
                    sampled(std::string("sample('") + source.name + "', " + (flip ? "true" : "false") + ", " +
                            (premultiply ? "true" : "false") + ", gl.RGBA, gl.UNSIGNED_BYTE, " +
                            (sub ? "true" : "false") + ")");
                std::vector<int> expected = expectedPixels(flip, premultiply);
                expected.push_back(0);
                EXPECT_TRUE(near(seen, expected, source.tolerance))
                    << source.name << (sub ? " texSubImage2D" : " texImage2D") << " flip " << flip << " premultiply "
                    << premultiply << ": " << shown(seen) << " expected " << shown(expected);
            }
    // An ImageData is read, not changed, by an upload with the flags.
    EXPECT_EQ(inFrame("sample('imagedata', true, true, gl.RGBA, gl.UNSIGNED_BYTE, false) &&"
                      " Array.prototype.join.call(sources.imagedata.data) === PICTURE.join()"),
              "true");
}

// A canvas's own copy into the bound texture gives what texImage2D of the canvas gives: the
// picture as drawn, first row at the top, unless the unpack flags say otherwise.
TEST_P(WebTextureUploadTest, CanvasCopiesIntoTheBoundTextureFollowTheUnpackFlags) {
    startPage();
    const std::pair<const char*, bool> copies[] = {
        {"canvas", false}, {"canvas", true}, {"parsed", false}, {"parsed", true}, {"webgl", false}};
    for (const auto& [source, sub] : copies)
        for (const auto& [flip, premultiply] : {std::pair{false, false}, std::pair{true, false},
                                                std::pair{false, true}, std::pair{true, true}}) {
            const std::vector<int> seen = sampled(std::string("copiedCanvas('") + source + "', " +
                                                  (flip ? "true" : "false") + ", " + (premultiply ? "true" : "false") +
                                                  ", " + (sub ? "true" : "false") + ")");
            std::vector<int> expected = expectedPixels(flip, premultiply);
            expected.push_back(0);
            EXPECT_TRUE(near(seen, expected, 2))
                << source << (sub ? " sub-copy" : " copy") << " flip " << flip << " premultiply " << premultiply
                << ": " << shown(seen) << " expected " << shown(expected);
        }
}

// An image upload whose formats differ, or whose type does not fit the format, is refused with the
// browser's error (INVALID_ENUM for a type WebGL does not know), not only logged.
TEST_P(WebTextureUploadTest, AnImageUploadOfMismatchedFormatsIsRefusedWithTheBrowsersError) {
    startPage();
    struct Upload {
        const char* arguments;  // internal format, format, type
        const char* error;
    };
    const Upload uploads[] = {{"gl.RGBA, gl.RGB, gl.UNSIGNED_BYTE", "1282"},
                              {"gl.RGB, gl.RGB, gl.UNSIGNED_SHORT_4_4_4_4", "1282"},
                              {"gl.RGBA, gl.RGBA, gl.UNSIGNED_SHORT_5_6_5", "1282"},
                              {"gl.RGBA, gl.RGBA, 0x1234", "1280"},
                              {"gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE", "0"}};
    for (const char* source : {"image", "downloaded"})
        for (const Upload& upload : uploads) {
            const std::string call = std::string("(gl.bindTexture(gl.TEXTURE_2D, gl.createTexture()), gl.getError(),"
                                                 " gl.texImage2D(gl.TEXTURE_2D, 0, ") +
                                     upload.arguments + ", sources." + source + "), gl.getError())";
            EXPECT_EQ(inFrame(call), upload.error) << source << " " << upload.arguments;
        }
}

// The picture as a packed texture: each channel quantised to its bits, which GL widens again.
TEST_P(WebTextureUploadTest, PackedTypesQuantiseThePictureAsABrowserDoes) {
    startPage();
    const auto widen = [](int value, int bits) {
        const int levels = (1 << bits) - 1;
        return ((value >> (8 - bits)) * 255 + levels / 2) / levels;
    };
    struct Type {
        const char* format;
        const char* type;
        int bits[4];  // 0: the channel is absent and reads as 255
    };
    const Type types[] = {{"gl.RGBA", "gl.UNSIGNED_SHORT_4_4_4_4", {4, 4, 4, 4}},
                          {"gl.RGBA", "gl.UNSIGNED_SHORT_5_5_5_1", {5, 5, 5, 1}},
                          {"gl.RGB", "gl.UNSIGNED_SHORT_5_6_5", {5, 6, 5, 0}}};
    const std::pair<const char*, int> sources[] = {{"image", 1}, {"downloaded", 1}, {"imagedata", 1},
                                                   {"canvas", 2}, {"parsed", 2}, {"webgl", 2}};
    for (const auto& [source, tolerance] : sources)
        for (const Type& type : types) {
            std::vector<int> expected;
            for (int i = 0; i < 16; ++i) {
                const int bits = type.bits[i % 4];
                expected.push_back(bits == 0 ? 255 : widen(kPicture[i], bits));
            }
            expected.push_back(0);
            const std::vector<int> seen = sampled(std::string("sample('") + source + "', false, false, " +
                                                  type.format + ", " + type.type + ", false)");
            EXPECT_TRUE(near(seen, expected, tolerance))
                << source << " " << type.type << ": " << shown(seen) << " expected " << shown(expected);
        }
}

// FLOAT textures (OES_texture_float) take each channel as c / 255, from every kind of source, in
// TEXTURE_2D and in cube faces, whole or by texSubImage2D, with batching on and off; float pixels
// then go over them, as into any float texture.
TEST_P(WebTextureUploadTest, FloatTexturesHoldThePictureOfEverySource) {
    startPage();
    ASSERT_EQ(inFrame("gl.getExtension('OES_texture_float') !== null"), "true");
    std::vector<int> expected = expectedPixels(false, false);
    expected.resize(12);
    // The last texel is the float pixels', then no error from the draw, the upload and the pixels.
    expected.insert(expected.end(), {51, 102, 153, 255, 0, 0, 0});
    for (const char* source : {"image", "downloaded", "imagedata", "canvas", "parsed", "webgl"})
        for (const int face : {-1, 0, 1, 2, 3, 4, 5})
            for (const bool sub : {false, true}) {
                const std::string call = std::string("floatTexels('") + source + "', " + std::to_string(face) + ", " +
                                         (sub ? "true" : "false") + ", false)";
                const std::vector<int> seen = sampled(call);
                EXPECT_EQ(shown(seen), shown(expected)) << call;
            }
}

// A canvas's own copy into the bound texture (the recorded copy when batching is on), and
// texImage2D / texSubImage2D of an object that offers only that copy, convert the picture to the
// FLOAT texture's type as texImage2D of the canvas does, in TEXTURE_2D and each cube face.
TEST_P(WebTextureUploadTest, CanvasCopiesIntoFloatTexturesHoldFloats) {
    startPage();
    ASSERT_EQ(inFrame("gl.getExtension('OES_texture_float') !== null"), "true");
    std::vector<int> expected = expectedPixels(false, false);
    expected.resize(12);
    expected.insert(expected.end(), {51, 102, 153, 255, 0, 0, 0});
    struct Copy {
        const char* source;
        bool copy;  // the source's copy called by the page, else texImage2D / texSubImage2D of it
        bool sub;
    };
    const Copy copies[] = {{"canvas", true, false}, {"canvas", true, true},    {"parsed", true, false},
                           {"parsed", true, true},  {"webgl", true, false},    {"copying", false, false},
                           {"copying", false, true}};
    for (const Copy& copy : copies)
        for (const int face : {-1, 0, 3}) {
            const std::string call = std::string("floatTexels('") + copy.source + "', " + std::to_string(face) +
                                     ", " + (copy.sub ? "true" : "false") + ", " + (copy.copy ? "true" : "false") + ")";
            const std::vector<int> seen = sampled(call);
            EXPECT_EQ(shown(seen), shown(expected)) << call;
        }
}

// Copies of rectangles reaching outside the drawing buffer: copyTexImage2D gives transparent
// black there, copyTexSubImage2D leaves the texels it had.
TEST_P(WebTextureUploadTest, CopiesFromOutsideTheDrawingBufferAsABrowserDoes) {
    startPage();
    const std::string green = "0,255,0,255", white = "255,255,255,255", none = "0,0,0,0";
    struct Copy {
        const char* call;
        std::string texels;  // first row first, then the error
    };
    const Copy copies[] = {
        {"copied(0, 0, false)", green + "," + green + "," + green + "," + green + ",0"},
        {"copied(1, 1, false)", green + "," + none + "," + none + "," + none + ",0"},
        {"copied(-1, 0, false)", none + "," + green + "," + none + "," + green + ",0"},
        {"copied(5, 5, false)", none + "," + none + "," + none + "," + none + ",0"},
        {"copied(1, 1, true)", green + "," + white + "," + white + "," + white + ",0"},
        {"copied(-1, 0, true)", white + "," + green + "," + white + "," + green + ",0"},
        {"copied(5, 5, true)", white + "," + white + "," + white + "," + white + ",0"},
    };
    for (const Copy& copy : copies) EXPECT_EQ(inFrame(copy.call), copy.texels) << copy.call;
}

// The page's unpack alignment outlives an upload of a picture without alpha: it reads back as set
// and a tightly packed array of three-byte texels (3 x 2, 18 bytes) uploads after it.
TEST_P(WebTextureUploadTest, ThePagesUnpackAlignmentOutlivesAPictureUpload) {
    startPage();
    for (const char* source : {"image", "downloaded", "imagedata", "canvas", "webgl"}) {
        const std::string call = std::string(R"JS((function () {
  gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
  var texture = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_2D, texture);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGB, gl.RGB, gl.UNSIGNED_BYTE, sources.)JS") + source + R"JS();
  var alignment = gl.getParameter(gl.UNPACK_ALIGNMENT);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGB, 3, 2, 0, gl.RGB, gl.UNSIGNED_BYTE, new Uint8Array(18));
  var error = gl.getError();
  gl.pixelStorei(gl.UNPACK_ALIGNMENT, 4);
  gl.deleteTexture(texture);
  return alignment + ' ' + error;
})())JS";
        EXPECT_EQ(inFrame(call), "1 0") << source;
    }
}

INSTANTIATE_TEST_SUITE_P(Batching, WebTextureUploadTest, ::testing::Values(false, true), batchingName);

}  // namespace
}  // namespace larch::playertest
