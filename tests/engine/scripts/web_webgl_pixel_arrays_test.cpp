// The arrays a page's pixel calls take in the player (runtime mode 0), with the batch recorder on
// and off: texImage2D, texSubImage2D and readPixels want the array kind of their type (bytes for
// UNSIGNED_BYTE, Uint16Array for the packed types, Float32Array for FLOAT) and refuse any other
// with INVALID_OPERATION, touching neither the texture nor the array; a source that is no picture
// throws.
#include "tests/engine/scripts/web_webgl_page.h"

#include <string>

namespace larch::playertest {
namespace {

// `upload` puts one texel with the array given into a new 1 × 1 texture holding a marker texel (with
// texSubImage2D when `sub`), then reads the texture back: the error of the upload, then the texel.
constexpr const char* kPixelArraysPage = R"JS(
var gl;
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  canvas.width = 2; canvas.height = 2;
  document.body.appendChild(canvas);
  gl = canvas.getContext('webgl');
  gl.getExtension('OES_texture_float');
  done = true;
});
function upload(sub, format, type, array) {
  var texture = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_2D, texture);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array([16, 32, 48, 64]));
  gl.getError();
  if (sub) gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 1, 1, format, type, array);
  else gl.texImage2D(gl.TEXTURE_2D, 0, format, 1, 1, 0, format, type, array);
  var error = gl.getError();
  return error + ' ' + texel(texture);
}
// The texel of a 1 x 1 texture, read through a framebuffer; the texture is deleted.
function texel(texture) {
  var framebuffer = gl.createFramebuffer();
  gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
  gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
  var out = new Uint8Array(4);
  if (gl.checkFramebufferStatus(gl.FRAMEBUFFER) === gl.FRAMEBUFFER_COMPLETE)
    gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, out);
  gl.bindFramebuffer(gl.FRAMEBUFFER, null);
  gl.deleteFramebuffer(framebuffer);
  gl.deleteTexture(texture);
  gl.getError();
  return Array.prototype.join.call(out);
}
// The image form given `src` over a texture holding a marker texel: what it threw, the error, the texel.
function imageSource(sub, src) {
  var texture = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_2D, texture);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array([16, 32, 48, 64]));
  gl.getError();
  var thrown = 'none';
  try {
    if (sub) gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, gl.RGBA, gl.UNSIGNED_BYTE, src);
    else gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, src);
  } catch (e) {
    thrown = e.name;
  }
  var error = gl.getError();
  return thrown + ' ' + error + ' ' + texel(texture);
}
// readPixels of the cleared screen canvas into the array given: the error, then the array.
function read(type, array) {
  gl.clearColor(1, 0, 0, 1);
  gl.clear(gl.COLOR_BUFFER_BIT);
  array.fill(7);
  gl.readPixels(0, 0, 1, 1, gl.RGBA, type, array);
  return gl.getError() + ' ' + Array.prototype.join.call(array);
}
)JS";

class WebGLPixelArraysTest : public WebGLPageTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WebGLPixelArraysTest, EachTypeTakesItsOwnArrayKind) {
    runPage(GetParam(), kPixelArraysPage);
    const Case cases[] = {
        {"upload(false, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array([255, 0, 0, 255]))", "0 255,0,0,255"},
        {"upload(false, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8ClampedArray([255, 0, 0, 255]))", "0 255,0,0,255"},
        {"upload(false, gl.RGBA, gl.UNSIGNED_BYTE, new Uint16Array([255, 0, 0, 255]))", "1282 16,32,48,64"},
        {"upload(false, gl.RGBA, gl.UNSIGNED_BYTE, new Int8Array([127, 0, 0, 127]))", "1282 16,32,48,64"},
        {"upload(false, gl.RGBA, gl.UNSIGNED_BYTE, new Float32Array([1, 0, 0, 1]))", "1282 16,32,48,64"},
        {"upload(false, gl.RGBA, gl.UNSIGNED_SHORT_4_4_4_4, new Uint16Array([0xf00f]))", "0 255,0,0,255"},
        {"upload(false, gl.RGBA, gl.UNSIGNED_SHORT_4_4_4_4, new Uint8Array([0x0f, 0xf0]))", "1282 16,32,48,64"},
        {"upload(false, gl.RGBA, gl.UNSIGNED_SHORT_5_5_5_1, new Int16Array([-2047]))", "1282 16,32,48,64"},
        {"upload(false, gl.RGB, gl.UNSIGNED_SHORT_5_6_5, new Uint16Array([0xf800]))", "0 255,0,0,255"},
        {"upload(false, gl.RGB, gl.UNSIGNED_SHORT_5_6_5, new Uint8Array([0x00, 0xf8]))", "1282 16,32,48,64"},
        {"upload(false, gl.RGBA, gl.FLOAT, new Uint8Array(16))", "1282 16,32,48,64"},
        {"upload(true, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array([0, 255, 0, 255]))", "0 0,255,0,255"},
        {"upload(true, gl.RGBA, gl.UNSIGNED_BYTE, new Float32Array([0, 1, 0, 1]))", "1282 16,32,48,64"},
        {"upload(true, gl.RGBA, gl.UNSIGNED_SHORT_4_4_4_4, new Uint8Array([0xf0, 0x0f]))", "1282 16,32,48,64"},
        {"upload(true, gl.RGBA, gl.UNSIGNED_BYTE, new Uint16Array([0, 255, 0, 255]))", "1282 16,32,48,64"},
        {"read(gl.UNSIGNED_BYTE, new Uint8Array(4))", "0 255,0,0,255"},
        {"read(gl.UNSIGNED_BYTE, new Uint8ClampedArray(4))", "0 255,0,0,255"},
        {"read(gl.UNSIGNED_BYTE, new Float32Array(4))", "1282 7,7,7,7"},
        {"read(gl.UNSIGNED_BYTE, new Uint16Array(4))", "1282 7,7,7,7"},
        {"read(gl.UNSIGNED_BYTE, new Int8Array(4))", "1282 7,7,7,7"},
        {"read(gl.UNSIGNED_BYTE, new Uint8Array(3))", "1282 7,7,7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(inFrame(c.name), c.answer) << c.name << (GetParam() ? " batching" : "");
    }
}

// A source that is no picture (an object shaped like image data included) throws a TypeError and
// leaves the texture as it was, as a browser's, batching on and off alike; image data still uploads.
TEST_P(WebGLPixelArraysTest, ASourceThatIsNoPictureThrowsAndKeepsTheTexture) {
    runPage(GetParam(), kPixelArraysPage);
    for (const char* sub : {"false", "true"}) {
        for (const char* source : {"null", "undefined", "{}", "5", "'x'",
                                   "{width: 1, height: 1, data: new Uint8Array([255, 0, 0, 255])}"}) {
            const std::string call = std::string("imageSource(") + sub + ", " + source + ")";
            EXPECT_EQ(inFrame(call), "TypeError 0 16,32,48,64") << call << (GetParam() ? " batching" : "");
        }
        const std::string data =
            std::string("imageSource(") + sub + ", new ImageData(new Uint8ClampedArray([255, 0, 0, 255]), 1))";
        EXPECT_EQ(inFrame(data), "none 0 255,0,0,255") << data << (GetParam() ? " batching" : "");
    }
}

INSTANTIATE_TEST_SUITE_P(Batching, WebGLPixelArraysTest, ::testing::Bool(), batchingName);

}  // namespace
}  // namespace larch::playertest
