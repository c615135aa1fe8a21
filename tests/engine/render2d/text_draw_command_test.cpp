// Text draw commands on real GL: the font made at the canvas scale, the quad placed by alignment
// and baseline at the bitmap's size over the scale, the colour and the shared texture.
#include "engine/render2d/font_cache.h"
#include "engine/render2d/text_rasterizer.h"
#include "tests/engine/render2d/vg_gl_fixture.h"

#include <cmath>

namespace larch::vgtest {
namespace {

class TextDrawCommandTest : public VGGLTest {
protected:
    void SetUp() override {
        VGGLTest::SetUp();
        if (HasFatalFailure()) return;
        makeCanvas(200, 100);
        if (HasFatalFailure()) return;
        fonts = FontCache::create();
        ASSERT_TRUE(fonts);
        mono.family = "DejaVu Sans Mono";
    }
    void TearDown() override {
        if (fonts) fonts->clearAll();
        VGGLTest::TearDown();
    }
    // Draws one command in a frame and answers the quad's corners.
    std::array<float, 16> drawn(std::unique_ptr<TextDrawCommand> command) {
        context->beginFrame(200, 100, 1.0f);
        context->setFillColor({1, 1, 1, 1});
        context->drawTextCommand(std::move(command));
        context->endFrame(true);
        return fonts->rasterizer().lastQuad();
    }
    // The size of the bitmap the rasteriser makes for the text in a font.
    std::pair<float, float> bitmapSize(const Font& font, const std::string& text) {
        ::platform::TextBitmap bitmap;
        font.textFont->rasterize(text, 0, false, font.strokeWidth, bitmap);
        return {static_cast<float>(bitmap.width), static_cast<float>(bitmap.height)};
    }

    std::unique_ptr<FontCache> fonts;
    FontSelection mono;
};

TEST_F(TextDrawCommandTest, AScaledCanvasRasterisesLargerAndDrawsAtTheBitmapsDeviceSize) {
    const VGTransform scaled{2, 0, 0, 2, 0, 0};
    std::unique_ptr<TextDrawCommand> command = TextDrawCommand::createFill(
        *fonts, mono, "abc", 0x112233FFu, false, false, kBaselineTop, kTextAlignLeft, scaled, 10, 5, 12, 0);
    EXPECT_FLOAT_EQ(command->font->size, 24);
    EXPECT_FLOAT_EQ(command->scale, 2);
    EXPECT_EQ(command->color, 0x112233u);
    const auto [bw, bh] = bitmapSize(*command->font, "abc");
    // 'top' hangs the em box's top (emAscent above the baseline) from y.
    const float topToBaseline = std::round(command->font->emAscent), ascent = command->font->ascent;
    const std::array<float, 16> quad = drawn(std::move(command));
    // Corners (x, y + h), (x, y), (x + w, y + h), (x + w, y) in device pixels.
    EXPECT_FLOAT_EQ(quad[4], 20);
    EXPECT_NEAR(quad[5], 10 + topToBaseline - ascent, 0.5f);
    EXPECT_FLOAT_EQ(quad[12] - quad[4], bw);
    EXPECT_FLOAT_EQ(quad[1] - quad[5], bh);
    EXPECT_FALSE(loggedGLError());
}

TEST_F(TextDrawCommandTest, OnAScaledCanvasTheAlphabeticBaselineLandsOnY) {
    // The font's ascent is in bitmap pixels, that is scale × canvas units: the baseline lands on
    // y in device pixels (2 × 40) whatever the scale.
    const VGTransform scaled{2, 0, 0, 2, 0, 0};
    std::unique_ptr<TextDrawCommand> command = TextDrawCommand::createFill(
        *fonts, mono, "x", 0xFFFFFFFFu, false, false, kBaselineAlphabetic, kTextAlignLeft, scaled, 10, 40, 12, 0);
    const float ascent = command->font->ascent;
    const std::array<float, 16> quad = drawn(std::move(command));
    EXPECT_NEAR(quad[5] + ascent, 80, 0.5f);
}

TEST_F(TextDrawCommandTest, AlignmentAndBaselinePlaceTheQuad) {
    // Where each baseline puts the alphabetic one below y, as a browser does: the em box for top,
    // middle and bottom, four fifths of the ascent for hanging, the descent for ideographic.
    struct Case {
        int align;
        int baseline;
        float dx;  // in bitmap widths
        float (*below)(const Font&);
    };
    const Case cases[] = {
        {kTextAlignLeft, kBaselineTop, 0, [](const Font& f) { return f.emAscent; }},
        {kTextAlignCenter, kBaselineTop, -0.5f, [](const Font& f) { return f.emAscent; }},
        {kTextAlignRight, kBaselineTop, -1, [](const Font& f) { return f.emAscent; }},
        {kTextAlignLeft, kBaselineBottom, 0, [](const Font& f) { return f.emAscent - f.size; }},
        {kTextAlignLeft, kBaselineMiddle, 0, [](const Font& f) { return f.emAscent - f.size / 2; }},
        {kTextAlignLeft, kBaselineHanging, 0, [](const Font& f) { return 0.8f * std::round(f.ascent); }},
        {kTextAlignLeft, kBaselineIdeographic, 0, [](const Font& f) { return -std::round(f.descent); }},
        {kTextAlignLeft, kBaselineAlphabetic, 0, [](const Font&) { return 0.0f; }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TextDrawCommand> command = TextDrawCommand::createFill(
            *fonts, mono, "Hi", 0xFFFFFFFFu, false, false, c.baseline, c.align, kVGIdentity, 100, 50, 20, 0);
        const auto [bw, bh] = bitmapSize(*command->font, "Hi");
        const Font& font = *command->font;
        EXPECT_GT(font.emAscent, 0);
        EXPECT_LT(font.emAscent, font.size);
        // The bitmap's baseline lies its ascent below its top.
        const float wantY = 50 + std::round(c.below(font)) - font.ascent;
        const std::array<float, 16> quad = drawn(std::move(command));
        EXPECT_NEAR(quad[4], 100 + c.dx * bw, 1e-3) << c.align << "/" << c.baseline;
        EXPECT_NEAR(quad[5], wantY, 0.5f) << c.align << "/" << c.baseline;
    }
}

TEST_F(TextDrawCommandTest, TextIsDrawnInItsColourTimesTheFillAlpha) {
    context->beginFrame(200, 100, 1.0f);
    context->setFillColor({1, 1, 1, 0.5f});
    context->drawTextCommand(TextDrawCommand::createFill(*fonts, mono, "\xE2\x96\x88\xE2\x96\x88", 0x00FF00FFu, false,
                                                         false, kBaselineTop, kTextAlignLeft, kVGIdentity, 10, 10, 40,
                                                         0));
    context->endFrame(true);
    const platform::GLFrame frame = read();
    // Inside the full blocks: green at half alpha, premultiplied, over transparent black.
    EXPECT_TRUE(near(at(frame, 20, 35), Rgba{0, 128, 0, 128}, 3));
    EXPECT_TRUE(near(at(frame, 150, 35), Rgba{0, 0, 0, 0}));
}

TEST_F(TextDrawCommandTest, EmptyTextDrawsNothing) {
    context->beginFrame(200, 100, 1.0f);
    context->drawTextCommand(TextDrawCommand::createFill(*fonts, mono, "", 0xFF0000FFu, false, false, kBaselineTop,
                                                         kTextAlignLeft, kVGIdentity, 10, 10, 20, 0));
    context->endFrame(true);
    const platform::GLFrame frame = read();
    for (size_t i = 0; i < frame.rgba.size(); i++) ASSERT_EQ(frame.rgba[i], 0) << i;
    EXPECT_FALSE(loggedGLError());
}

}  // namespace
}  // namespace larch::vgtest
