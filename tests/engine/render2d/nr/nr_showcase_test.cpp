// A showcase scene built from JavaScript through the nr functions and drawn by nrRender on real GL,
// compared with a reference picture. LARCH_UPDATE_GOLDEN=1 writes the reference anew.
#include "engine/render2d/displaylist/display_list.h"
#include "engine/render2d/displaylist/graphics_node.h"
#include "tests/engine/render2d/nr/nr_fixture.h"
#include "tests/engine/render2d/nr/nr_scene_helpers.h"
#include "tests/support/png_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace larch {
namespace {

// Checks the whole nr drawing path from script to pixels. The fixture sets up the renderer, fixes
// the particle random source and runs the scene script, which draws its last step itself and hands
// back 'ok' or an error text. The screen is then read back, compared byte for byte with what
// nrGetPixels returns, and compared with tolerance to the reference picture. The size constants
// must agree with the 320 and 240 written out in the scripts, because nothing passes them across.
constexpr int kWidth = 320;
constexpr int kHeight = 240;
// The same path is read by a normal run and overwritten by an update run, so updating changes the
// test data in place.
const std::string kReference = std::string(LARCH_NR_TEST_DATA) + "/nr_showcase.png";

// The scene on a grid of 53 × 60 pixel cells.
constexpr char kScene[] = R"(
(function () {
    var W = 320, H = 240;
    function cellX(c) { return 4 + c * 53; }
    function cellY(r) { return 4 + r * 60; }
    var root = node(13);
    var back = child(root, 8, 0, 0);
    fill(back, 0xE8E8E0); rect(back, 0, 0, W, H); endFill(back);

    // A tile drawn into a render buffer, then used as the bitmap data of every bitmap. The black
    // bar marks its top-left corner.
    var tile = node(8);
    fill(tile, 0xE04040); rect(tile, 0, 0, 32, 32); endFill(tile);
    fill(tile, 0x40A040); rect(tile, 32, 0, 32, 32); endFill(tile);
    fill(tile, 0x4060E0); rect(tile, 0, 32, 32, 32); endFill(tile);
    fill(tile, 0xF0C020); rect(tile, 32, 32, 32, 32); endFill(tile);
    fill(tile, 0xFFFFFF); circle(tile, 32, 32, 10); endFill(tile);
    fill(tile, 0x000000); rect(tile, 4, 4, 16, 4); endFill(tile);
    var buffer = new nr.NativeRenderBuffer();
    keep.push(buffer);
    nr.nrActiveBuffer(buffer.nativeId, 64, 64);
    nr.nrRenderDisplayObject(tile, 1, false, 0, 0, 0, 0);
    nr.nrActiveBuffer(0, 0, 0);
    var data = new nr.NativeBitmapData();
    keep.push(data);
    i(166); i(data.nativeId); i(1); i(buffer.nativeId); send();
    var tex = data.nativeId;

    // Row 0: plain, tinted with alpha, a nine-slice panel, colour transform, cache as bitmap.
    bitmap(root, tex, cellX(0), cellY(0), 0.75);
    var tinted = bitmap(root, tex, cellX(1), cellY(0), 0.75);
    i(179); i(tinted); i(0xFF8080); i(108); i(tinted); f(0.6); send();
    var panel = bitmap(root, tex, cellX(2), cellY(0));
    i(124); i(panel); f(16); f(16); f(32); f(32); i(114); i(panel); f(100); i(115); i(panel); f(48); send();
    var gray = bitmap(root, tex, cellX(4), cellY(0), 0.75);
    setFilters(gray, [filter(1, 'matrix colorAdd ',
        [16, 0.3, 0.59, 0.11, 0, 0.3, 0.59, 0.11, 0, 0.3, 0.59, 0.11, 0, 0, 0, 0, 1, 4, 0.2, 0, 0.1, 0])]);
    var cached = child(root, 0, cellX(5), cellY(0));
    var cachedShape = child(cached, 8, 0, 0);
    fill(cachedShape, 0x8040C0); roundRect(cachedShape, 0, 0, 48, 48, 16); endFill(cachedShape);
    bitmap(cached, tex, 8, 8, 0.5);
    i(135); i(cached); i(1); send();

    // Row 1: circle with a stroke, round rect, gradient, blur, glow, particles.
    var shapes = child(root, 8, 0, 0);
    lineStyle(shapes, 3, 0x202060); fill(shapes, 0xE06020); circle(shapes, cellX(0) + 24, cellY(1) + 24, 22); endFill(shapes);
    lineStyle(shapes, 0, 0);
    fill(shapes, 0x20A080); roundRect(shapes, cellX(1), cellY(1), 48, 48, 18); endFill(shapes);
    var gradient = child(root, 8, cellX(2), cellY(1));
    i(153); i(gradient); i(0); i(2); f(24); f(0); f(0); f(24); f(24); f(24);
    f(0); i(0x2040FFFF | 0); f(1); i(0xFFE020FF | 0); send();
    rect(gradient, 0, 0, 48, 48); endFill(gradient);
    var blurred = bitmap(root, tex, cellX(3), cellY(1), 0.75);
    setFilters(blurred, [filter(2, 'blur ', [2, 6, 0], 6), filter(2, 'blur ', [2, 0, 6], 6)]);
    var glowing = child(root, 8, cellX(4), cellY(1));
    fill(glowing, 0x3070E0); circle(glowing, 24, 24, 14); endFill(glowing);
    setFilters(glowing, [filter(3, 'dist angle color alpha blurX blurY strength inner knockout hideObject ',
        [1, 0, 1, 0, 4, 1, 0.9, 0.1, 1, 1, 1, 1, 8, 1, 8, 1, 2, 1, 0, 1, 1, 1, 0], 10)]);
    var sparks = child(root, 10, cellX(5) + 24, cellY(1) + 44);
    i(170); i(sparks); i(tex); i(179); i(sparks); i(0xFF9020); send();
    region(sparks, 28, 28, 8, 8, 64, 64);
    var params = [0, 0, 1, 0, 2, -1, 3, 40, 4, 4, 5, 0, 6, 0, 7, 40, 8, 50, 9, 15, 10, 900, 11, 200,
                  12, 270, 13, 40, 14, 6, 15, 2, 16, 2, 17, 1, 26, 1, 27, 0, 28, 0.2, 29, 0];
    i(904); i(sparks); i(params.length); params.forEach(f); send();

    // Rows 2 and 3: the text field, a scroll rect, a rotated mask and the blend modes.
    var text = child(root, 7, cellX(0), cellY(2));
    textProp(text, 3, [floatWord(150)]);
    textProp(text, 4, [floatWord(110)]);
    textProp(text, 0, [floatWord(16)]);
    textProp(text, 13, [1]);
    textProp(text, 21, [1]);
    textProp(text, 22, [1]);
    textProp(text, 23, [0x3050A0]);
    textProp(text, 24, [1]);
    textProp(text, 25, [0xFFF8E0]);
    textProp(text, 2, [0x202020]);
    var runs = [2];
    function run(words, color, strokeColor, stroke, underline) {
        runs.push(1, color, strokeColor, floatWord(16), floatWord(stroke), -1, -1, underline, 0);
        Array.prototype.push.apply(runs, packString(words));
    }
    run('Wrapped English text with an underline. ', 0x1A3A8B, 0x000000, 0, 1);
    run('中文换行测试，带描边的文字。', 0xC02020, 0xFFE000, 2, 0);
    textProp(text, 27, runs);

    var scroller = child(root, 0, cellX(3), cellY(2));
    bitmap(scroller, tex, 0, 0);
    var dot = child(scroller, 8, 0, 0);
    fill(dot, 0x000000); circle(dot, 48, 48, 6); endFill(dot);
    i(128); i(scroller); f(12); f(12); f(40); f(40); send();

    var masked = child(root, 0, cellX(4), cellY(2));
    var maskedBitmap = bitmap(masked, tex, 0, 0, 0.75);
    var mask = child(masked, 8, 24, 24);
    fill(mask, 0xFFFFFF); rect(mask, -15, -15, 30, 30); endFill(mask);
    i(103); i(mask); f(30); send();
    i(131); i(maskedBitmap); i(mask); send();

    var blends = child(root, 8, cellX(5), cellY(2));
    fill(blends, 0x4080C0); rect(blends, 0, 0, 24, 108); endFill(blends);
    fill(blends, 0xD0D0D0); rect(blends, 24, 0, 24, 108); endFill(blends);
    for (var mode = 0; mode < 4; ++mode) {
        var spot = child(root, 8, cellX(5) + 24, cellY(2) + 14 + mode * 27);
        fill(spot, 0xC04020, 0.8); circle(spot, 0, 0, 12); endFill(spot);
        i(126); i(spot); i(mode); send();
    }

    for (var frame = 0; frame < 60; ++frame) nr.nrUpdateCallbackList(1000 / 60);
    nr.nrRender();
    return 'ok';
})();
)";

class NrShowcaseTest : public NrFixture {
public:
    NrShowcaseTest() : NrFixture(kWidth, kHeight, true) {}

protected:
    // Builds and draws the scene; the random source is fixed so particles land the same each run.
    void drawScene() {
        // Runs before any node of the scene is made. The size repeats kWidth and kHeight as
        // literals and has to change together with them.
        eval("nr.nrInit(); nr.nrResize(320, 240);");
        // The lambda holds its own copy of the seed, so the sequence goes on after this function
        // has returned. Another seed would move the particles and call for a new reference
        // picture.
        uint32_t seed = 20261212;
        list().setParticleRandom([seed]() mutable {
            // Unsigned arithmetic wraps at 32 bits by definition, which gives the same sequence on
            // every platform.
            seed = seed * 1103515245u + 12345u;
            // Dropping the lowest bit leaves 31 bits, so the cast can't give a negative number. A
            // seed of 1, for example, steps to 1103527590 and returns 551763795.
            return static_cast<int32_t>(seed >> 1);
        });
        // Defines node, child, fill and the other functions the scene calls by name, so it has to
        // come before the scene.
        eval(kSceneHelpers);
        // A try statement yields the value of the block that ran: the scene function's 'ok', or
        // the message and stack built in the catch block. A script error thus shows up in the
        // assertion below with its place in the script.
        const std::string result = evalString(std::string("try {") + kScene + "} catch (e) { String(e) + ' ' + e.stack }");
        ASSERT_EQ(result, "ok");
    }
};

TEST_F(NrShowcaseTest, TheSceneMatchesTheReferencePicture) {
    drawScene();
    // A failed ASSERT inside drawScene only leaves that function. Without this check the test
    // would go on to compare a half-built picture.
    ASSERT_FALSE(HasFatalFailure());
    // The read below takes only a size, so the binding chooses what is read. The scene also draws
    // into a render buffer, hence the explicit return to the screen.
    GLState::bindFramebuffer(GL_FRAMEBUFFER, screen_);
    const platform::GLFrame frame = platform::readFramebuffer(kWidth, kHeight);
    // 320 × 240 × 4 = 307200 bytes; the row offsets and loops below rely on this length.
    ASSERT_EQ(frame.rgba.size(), static_cast<size_t>(kWidth * kHeight * 4));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // nrGetPixels reads the same picture, rows from the bottom as GL keeps them.
    JSValueRef value = eval("var px = new Uint8Array(320 * 240 * 4); nr.nrGetPixels(0, 0, 320, 240, px); px");
    // The script ends in the bare expression px, which makes the array its result.
    JSObjectRef array = JSValueToObject(ctx(), value, nullptr);
    ASSERT_NE(array, nullptr);
    const auto* bytes = static_cast<const uint8_t*>(JSObjectGetTypedArrayBytesPtr(ctx(), array, nullptr));
    // Checked before the row loop, which would otherwise read past the end of a shorter array.
    ASSERT_EQ(JSObjectGetTypedArrayByteLength(ctx(), array, nullptr), frame.rgba.size());
    const size_t row = kWidth * 4;
    for (int y = 0; y < kHeight; ++y) {
        // The two pictures have opposite row orders: row 0 of the frame is compared with row 239
        // of the array, at byte 239 × 1280 = 305920. There is no tolerance here, since both come
        // from the same drawing.
        ASSERT_EQ(std::memcmp(bytes + static_cast<size_t>(kHeight - 1 - y) * row, frame.rgba.data() + y * row, row), 0)
            << "row " << y;
    }

    std::string error;
    // Only the exact value "1" writes the reference; unset, empty or "0" compares as usual. The
    // checks above have already run by then.
    if (const char* update = std::getenv("LARCH_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        ASSERT_TRUE(platform::writePng(kReference, frame, &error)) << error;
        // Leaves the test as skipped, so an update run can't be taken for a passed comparison.
        GTEST_SKIP() << "wrote " << kReference;
    }
    testing::RgbaImage reference;
    ASSERT_TRUE(testing::readPngFile(kReference, reference, &error)) << error;
    // The loop below indexes the reference by the frame's length, so both sizes must agree before
    // it starts.
    ASSERT_EQ(reference.width, static_cast<uint32_t>(kWidth));
    ASSERT_EQ(reference.height, static_cast<uint32_t>(kHeight));
    // Glyph edges may move by a shade between builds; shapes may not.
    int off = 0;
    long total = 0;
    // Counts single channels, alpha included, not pixels: one wrong pixel can add up to four to
    // the count.
    for (size_t k = 0; k < frame.rgba.size(); ++k) {
        const int d = std::abs(static_cast<int>(frame.rgba[k]) - static_cast<int>(reference.pixels[k]));
        total += d;
        // A difference of exactly 40 is still tolerated; 41 counts.
        if (d > 40) ++off;
    }
    const double mean = static_cast<double>(total) / static_cast<double>(frame.rgba.size());
    // Integer division makes the limit 614, so at most 613 channels may be far off. This catches a
    // small part that is badly wrong, which the mean would hide.
    EXPECT_LT(off, kWidth * kHeight * 4 / 500) << "channels far from the reference";
    // Catches a slight shift over the whole picture, which the count above misses: every channel
    // off by 1 gives a count of 0 but a mean of exactly 1.0, and fails.
    EXPECT_LT(mean, 1.0);
    // Also true when an earlier EXPECT failed, such as the GL error check. The picture goes to the
    // temporary folder, so the reference stays as it was.
    if (HasFailure()) {
        const std::string actual = ::testing::TempDir() + "/nr_showcase_actual.png";
        platform::writePng(actual, frame);
        ADD_FAILURE() << off << " channels off, mean difference " << mean << "; this run's picture: " << actual;
    }
}

}  // namespace
}  // namespace larch
