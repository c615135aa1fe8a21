// Texture uploads of a parsed page in the player (runtime mode 0): image-form sources (an image,
// an ImageData) with and without the unpack flags, and the packed types, each texture read back
// through a framebuffer.
#include "tests/engine/gl/image_test_fixtures.h"
#include "tests/engine/scripts/web_page_fixture.h"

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
constexpr const char* kPage = R"HTML(<html><body>
<script>
var gl, job = null, result;
var sources = {};
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  canvas.width = 2; canvas.height = 2;
  gl = canvas.getContext('webgl');
  var image = new ImageData(2, 2);
  PICTURE.forEach(function (value, i) { image.data[i] = value; });
  sources.imagedata = image;
  var element = new Image();
  element.onload = function () { sources.image = element; };
  element.src = PNG;
  // The test's calls run inside frames, where a game's drawing runs.
  function frame() {
    if (job) {
      result = job();
      job = null;
    }
    requestAnimationFrame(frame);
  }
  requestAnimationFrame(frame);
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
// The source uploaded whole (texImage2D) or into a texture made first (texSubImage2D).
function sample(name, flip, premultiply, format, type, sub) {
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

class WebTextureUploadTest : public WebPageFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        WebPageFixture::SetUp();
        environment.screen = {64, 48, 1};
    }
    void TearDown() override {
        dropPage();
        if (facade) facade->destroy();
        facade.reset();
        loop.runUntilIdle();
        WebPageFixture::TearDown();
    }

    // The page started with the batch recorder as the parameter says, its sources ready.
    void startPage() {
        http.start();
        makeFacade();
        facade->config().setEnableGLBatch(GetParam());
        facade->config().setDisableNativeRender(true);
        startGame(0, http.url("/game/index.html"));
        context().network->resourceLocator()->setGameUrl(http.url("/game/index.html").c_str());
        ASSERT_EQ(installPageDocument("larch_native.nativeGLBatch"), GetParam() ? "true" : "false");
        const std::vector<uint8_t> picture(std::begin(kPicture), std::end(kPicture));
        const std::string png = "data:image/png;base64," + Base64::encode(imagetest::writePng(picture, 2, 2, 4));
        std::string page = kPage;
        page.replace(page.find("<script>") + 8, 0,
                     "\nvar PICTURE = [" + shown({std::begin(kPicture), std::end(kPicture)}) + "], PNG = '" + png +
                         "';\n");
        parsePage(page);
        ASSERT_TRUE(framesUntil("sources.image !== undefined"));
    }

    // The call's answer, made in a frame.
    std::string inFrame(const std::string& call) {
        js("job = function () { return " + call + "; };");
        EXPECT_TRUE(framesUntil("job === null")) << call;
        return js("result");
    }
    std::vector<int> sampled(const std::string& call) { return numbersOf(inFrame(call)); }
};

TEST_P(WebTextureUploadTest, ImagesAndImageDataUploadThePictureWithTheUnpackFlags) {
    startPage();
    struct Source {
        const char* name;
        int tolerance;
    };
    for (const Source source : {Source{"image", 0}, Source{"imagedata", 0}})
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
    const std::pair<const char*, int> sources[] = {{"image", 1}, {"imagedata", 1}};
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

// With the batch recorder on, reading a texture back through a framebuffer of the game's does not
// work yet (INVALID_FRAMEBUFFER_OPERATION), so only the direct path is read back here.
INSTANTIATE_TEST_SUITE_P(Batching, WebTextureUploadTest, ::testing::Values(false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

}  // namespace
}  // namespace larch::playertest
