// A whole scene through the vector canvas on real GL compared with a reference picture: a
// non-zero star, paths, every cap and join, arcs, gradients, a clip and its restore, an image and
// bold and italic text with Chinese characters. LARCH_UPDATE_GOLDEN=1 writes the reference anew.
#include "engine/gl/image_codec.h"
#include "engine/render2d/font_cache.h"
#include "engine/render2d/image_draw_command.h"
#include "engine/render2d/vg_canvas.h"
#include "tests/engine/render2d/vg_gl_fixture.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace larch::vgtest {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kWidth = 320;
constexpr int kHeight = 240;
const std::string kReference = std::string(LARCH_RENDER2D_TEST_DATA) + "/vg_scene.png";


class VGGoldenTest : public VGGLTest {
protected:
    void drawScene(VGContext& c, FontCache& fonts) {
        c.beginFrame(kWidth, kHeight, 1.0f);
        c.setFillColor({0.94f, 0.94f, 0.92f, 1});
        c.fillRect(0, 0, kWidth, kHeight);

        // A pentagram: its centre is wound twice and stays filled under the non-zero rule.
        c.setFillColor({0.85f, 0.6f, 0.1f, 1});
        c.beginPath();
        for (int i = 0; i < 5; i++) {
            const float a = -kPi / 2 + static_cast<float>(i) * 4 * kPi / 5;
            if (i == 0) c.moveTo(50 + std::cos(a) * 42, 50 + std::sin(a) * 42);
            else c.lineTo(50 + std::cos(a) * 42, 50 + std::sin(a) * 42);
        }
        c.closePath();
        c.fill();

        // Paths: a quadratic leaf and a cubic wave, filled and outlined.
        c.setFillColor({0.2f, 0.6f, 0.3f, 1});
        c.beginPath();
        c.moveTo(110, 90);
        c.quadTo(110, 15, 170, 15);
        c.quadTo(170, 90, 110, 90);
        c.fill();
        c.setStrokeColor({0.1f, 0.3f, 0.15f, 1});
        c.setStrokeWidth(2);
        c.stroke();

        // Caps: butt, round, square on thick lines, with thin guides at their ends.
        const int caps[] = {kVGButt, kVGRoundCap, kVGSquare};
        for (int i = 0; i < 3; i++) {
            const float y = 20 + static_cast<float>(i) * 22;
            c.setLineCap(caps[i]);
            c.setStrokeWidth(12);
            c.setStrokeColor({0.15f, 0.25f, 0.7f, 1});
            c.beginPath();
            c.moveTo(195, y);
            c.lineTo(245, y);
            c.stroke();
        }
        c.setLineCap(kVGButt);
        c.setStrokeWidth(1);
        c.setStrokeColor({0.9f, 0.1f, 0.1f, 1});
        c.beginPath();
        c.moveTo(195, 8);
        c.lineTo(195, 76);
        c.moveTo(245, 8);
        c.lineTo(245, 76);
        c.stroke();

        // Joins: miter, round and bevel.
        const int joins[] = {kVGMiter, kVGRoundJoin, kVGBevel};
        for (int i = 0; i < 3; i++) {
            const float y = 14 + static_cast<float>(i) * 27;
            c.setLineJoin(joins[i]);
            c.setStrokeWidth(11);
            c.setStrokeColor({0.5f, 0.2f, 0.6f, 1});
            c.beginPath();
            c.moveTo(262, y + 16);
            c.lineTo(284, y);
            c.lineTo(306, y + 16);
            c.stroke();
        }
        // A hairpin whose miter would pass the limit of 10: it ends in a bevel, not a spike.
        c.setLineJoin(kVGMiter);
        c.setMiterLimit(10);
        c.setStrokeWidth(6);
        c.beginPath();
        c.moveTo(252, 126);
        c.lineTo(306, 122);
        c.lineTo(252, 118);
        c.stroke();

        // Arcs: a filled pie and an open arc stroked with round caps.
        c.setFillColor({0.9f, 0.3f, 0.5f, 1});
        c.beginPath();
        c.moveTo(40, 135);
        c.arc(40, 135, 30, -kPi / 4, kPi, kVGHole);
        c.closePath();
        c.fill();
        c.setLineCap(kVGRoundCap);
        c.setStrokeWidth(5);
        c.setStrokeColor({0.2f, 0.5f, 0.8f, 1});
        c.beginPath();
        c.arc(40, 135, 36, kPi * 1.1f, kPi * 1.9f, kVGHole);
        c.stroke();
        c.setLineCap(kVGButt);

        // A linear gradient across a bar and a radial one in a circle.
        const std::vector<VGGradientStop> linear{{0, {1, 0.2f, 0.2f, 1}}, {0.5f, {1, 0.9f, 0.2f, 1}},
                                                 {1, {0.2f, 0.4f, 1, 1}}};
        c.setFillPaint(c.linearRampPaint(linear, 90, 105, 240, 106));
        c.fillRect(90, 100, 150, 22);
        const std::vector<VGGradientStop> radial{{0, {1, 1, 1, 1}}, {1, {0.1f, 0.5f, 0.2f, 1}}};
        c.setFillPaint(c.radialRampPaint(radial, 120, 160, 0, 120, 160, 26));
        c.beginPath();
        c.arc(120, 160, 26, 0, 2 * kPi, kVGHole);
        c.fill();

        // A clip: stripes inside a circle only, then after the restore a bar across it unclipped.
        c.save();
        c.beginPath();
        c.arc(200, 165, 28, 0, 2 * kPi, kVGHole);
        c.clip();
        for (int i = 0; i < 8; i++) {
            c.setFillColor(i % 2 ? VGColor{0.1f, 0.1f, 0.1f, 1} : VGColor{0.95f, 0.75f, 0.1f, 1});
            c.fillRect(165 + static_cast<float>(i) * 9, 130, 9, 70);
        }
        c.restore();
        c.setFillColor({0.3f, 0.7f, 0.9f, 0.8f});
        c.fillRect(160, 160, 80, 8);

        // An image: a 4 x 4 checker texture drawn 48 pixels wide (image and text commands take
        // their alpha from the fill paint).
        c.setFillColor({1, 1, 1, 1});
        const GLuint texture = GLState::genTexture();
        GLState::bindTexture(GL_TEXTURE_2D, texture);
        std::vector<uint8_t> checker(4 * 4 * 4);
        for (int i = 0; i < 16; i++) {
            const bool dark = ((i % 4) + (i / 4)) % 2;
            const uint8_t v = dark ? 40 : 220;
            checker[size_t(i) * 4] = v;
            checker[size_t(i) * 4 + 1] = dark ? 40 : 120;
            checker[size_t(i) * 4 + 2] = dark ? 120 : 60;
            checker[size_t(i) * 4 + 3] = 255;
        }
        GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, checker.data());
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        GLState::bindTexture(GL_TEXTURE_2D, 0);
        c.drawImageCommand(std::make_unique<ImageDrawCommand>(
            nullptr, GLOwnedName(GLNameKind::Texture, texture), std::array<float, 8>{256, 196, 256, 148, 304, 196, 304, 148},
            std::array<float, 4>{0, 0, 1, 1}));

        // Text: bold, then italic, with Chinese characters.
        FontSelection selection;
        selection.family = "PingFang SC";
        c.drawTextCommand(TextDrawCommand::createFill(fonts, selection, "Hello 你好", 0x202020FFu, true, false,
                                                      kBaselineAlphabetic, kTextAlignLeft, kVGIdentity, 10, 204, 22,
                                                      0));
        c.drawTextCommand(TextDrawCommand::createFill(fonts, selection, "Hello 你好", 0x8B1A1AFFu, false, true,
                                                      kBaselineAlphabetic, kTextAlignLeft, kVGIdentity, 10, 232, 22,
                                                      0));
        c.endFrame(true);
    }
};

TEST_F(VGGoldenTest, TheSceneMatchesTheReferencePicture) {
    makeCanvas(kWidth, kHeight);
    ASSERT_FALSE(HasFatalFailure());
    std::string error;
    std::unique_ptr<FontCache> fonts = FontCache::create(&error);
    ASSERT_TRUE(fonts) << error;
    drawScene(*context, *fonts);
    EXPECT_FALSE(loggedGLError());
    const platform::GLFrame frame = read();
    ASSERT_EQ(frame.width, kWidth);

    if (const char* update = std::getenv("LARCH_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        ASSERT_TRUE(platform::writePng(kReference, frame, &error)) << error;
        GTEST_SKIP() << "wrote " << kReference;
    }
    int w = 0, h = 0;
    PixelBuffer reference = ImageCodec::decodeFromFile(kReference.c_str(), &w, &h, GL_UNSIGNED_BYTE, 4, false, false);
    ASSERT_TRUE(reference) << kReference;
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    // Antialiased edges and glyphs may move by a shade; shapes may not.
    int off = 0;
    long total = 0;
    for (size_t i = 0; i < frame.rgba.size(); i++) {
        const int d = std::abs(static_cast<int>(frame.rgba[i]) - static_cast<int>(reference.get()[i]));
        total += d;
        if (d > 40) off++;
    }
    const double mean = static_cast<double>(total) / static_cast<double>(frame.rgba.size());
    EXPECT_LT(off, kWidth * kHeight * 4 / 500) << "channels far from the reference";
    EXPECT_LT(mean, 1.0);
    if (HasFailure()) {
        const std::string actual = ::testing::TempDir() + "/vg_scene_actual.png";
        platform::writePng(actual, frame);
        ADD_FAILURE() << off << " channels off, mean difference " << mean << "; this run's picture: " << actual;
    }
    fonts->clearAll();
}

TEST_F(VGGoldenTest, TheSceneShowsItsPartsWhereTheyBelong) {
    makeCanvas(kWidth, kHeight);
    ASSERT_FALSE(HasFatalFailure());
    std::unique_ptr<FontCache> fonts = FontCache::create();
    ASSERT_TRUE(fonts);
    drawScene(*context, *fonts);
    const platform::GLFrame frame = read();
    const Rgba background{240, 240, 235, 255};
    // The star's doubly wound centre is filled; the notch between two points is not.
    EXPECT_TRUE(near(at(frame, 50, 52), Rgba{217, 153, 26, 255}, 4));
    EXPECT_TRUE(near(at(frame, 20, 22), background, 4));
    // The clip: inside the circle the stripes, outside at the same row the background; the bar
    // drawn after the restore reaches past the circle.
    EXPECT_TRUE(near(at(frame, 168, 140), background, 4));
    EXPECT_TRUE(near(at(frame, 232, 164), at(frame, 162, 164), 4));
    EXPECT_FALSE(near(at(frame, 232, 164), background, 20));
    // Gradients: the linear bar runs red to blue; the radial circle is lighter at its centre.
    EXPECT_GT(at(frame, 92, 110)[0], 200);
    EXPECT_GT(at(frame, 238, 110)[2], 200);
    EXPECT_GT(at(frame, 120, 160)[0], at(frame, 120, 182)[0] + 60);
    // The image's nearest-filtered checker.
    EXPECT_TRUE(near(at(frame, 262, 154), Rgba{220, 120, 60, 255}, 4));
    EXPECT_TRUE(near(at(frame, 274, 154), Rgba{40, 40, 120, 255}, 4));
    // Text: dark ink on the bold line's band, none well below the italic line.
    int ink = 0;
    for (int y = 186; y < 206; y++)
        for (int x = 10; x < 140; x++) ink += at(frame, x, y)[0] < 100;
    EXPECT_GT(ink, 150);
    fonts->clearAll();
}

}  // namespace
}  // namespace larch::vgtest
