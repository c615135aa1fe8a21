// The vector GL backend on real GL: convex and stencil fills, merging of like draws, the non-zero
// rule, strokes, flipping, clips and their restore, images, frames split before 16-bit indices
// overflow, paths past them drawn whole, and the state shadow kept in step.
#include "engine/render2d/image_draw_command.h"
#include "tests/engine/render2d/vg_gl_fixture.h"

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

namespace larch::vgtest {
namespace {

constexpr Rgba kClear{0, 0, 0, 0};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

void star(VGContext& c, float cx, float cy, float r) {
    for (int i = 0; i < 5; i++) {
        const float a = -std::numbers::pi_v<float> / 2 + static_cast<float>(i) * 4 * std::numbers::pi_v<float> / 5;
        const float x = cx + std::cos(a) * r, y = cy + std::sin(a) * r;
        if (i == 0) c.moveTo(x, y);
        else c.lineTo(x, y);
    }
    c.closePath();
}

class VGGLBackendTest : public VGGLTest {
protected:
    void SetUp() override {
        VGGLTest::SetUp();
        if (HasFatalFailure()) return;
        makeCanvas(100, 100);
        if (HasFatalFailure()) return;
        context->beginFrame(100, 100, 1.0f);
    }
    void fillRect(float x, float y, float w, float h, const VGColor& colour) {
        context->setFillColor(colour);
        context->beginPath();
        context->rect(x, y, w, h);
        context->fill();
    }
    // The context's path handed to the backend as a fill, as the context hands the paths it does
    // not measure the coverage of itself.
    void fillThroughTheBackend(const VGColor& colour) {
        VGPathCache cache;
        size_t cursor = 0;
        const VGTolerances& tolerances = context->tolerances();
        flattenPaths(cache, context->commands(), cursor, tolerances);
        expandFill(cache, tolerances, tolerances.fringeWidth, kVGMiter, 2.4f);
        backend->fill(VGPaint::solid(colour), VGCompositeState{}, VGScissor{}, tolerances.fringeWidth, cache.bounds,
                      cache, false);
    }
};

TEST_F(VGGLBackendTest, AConvexFillDrawsWithoutTheStencilAndTheFlipPutsRowZeroOnTop) {
    fillRect(10, 10, 30, 20, {1, 0, 0, 1});
    ASSERT_EQ(backend->calls().size(), 1u);
    EXPECT_EQ(backend->calls()[0].type, VGGLBackend::kConvexFill);
    context->endFrame(true);
    const platform::GLFrame frame = read();
    EXPECT_TRUE(near(at(frame, 20, 20), kRed));
    EXPECT_TRUE(near(at(frame, 50, 20), kClear));
    EXPECT_TRUE(near(at(frame, 20, 50), kClear));
    EXPECT_FALSE(loggedGLError());
}

TEST_F(VGGLBackendTest, WithoutTheFlipRowZeroIsGLsBottomRow) {
    fillRect(0, 0, 100, 10, {0, 0, 1, 1});
    context->endFrame(false);
    const platform::GLFrame frame = read();  // top-down: canvas row 0 is the last one
    EXPECT_TRUE(near(at(frame, 50, 95), kBlue));
    EXPECT_TRUE(near(at(frame, 50, 5), kClear));
}

TEST_F(VGGLBackendTest, LikeFillsMergeAndADifferentColourSplitsThem) {
    // Two concave fills of one colour: one call, one stencil pass, one cover quad over both.
    context->setFillColor({0, 1, 0, 1});
    context->beginPath();
    star(*context, 25, 25, 20);
    context->fill();
    context->beginPath();
    star(*context, 75, 75, 20);
    context->fill();
    ASSERT_EQ(backend->calls().size(), 1u);
    EXPECT_EQ(backend->calls()[0].type, VGGLBackend::kFill);
    EXPECT_EQ(backend->calls()[0].pathCount, 2);
    fillRect(0, 90, 10, 10, {1, 0, 0, 1});
    context->setFillColor({0, 1, 0, 1});
    context->beginPath();
    star(*context, 75, 25, 20);
    context->fill();
    EXPECT_EQ(backend->calls().size(), 3u);
    context->endFrame(true);
    const platform::GLFrame frame = read();
    // The stars' centres are wound twice: filled under the non-zero rule.
    EXPECT_TRUE(near(at(frame, 25, 25), kGreen));
    EXPECT_TRUE(near(at(frame, 75, 75), kGreen));
    EXPECT_TRUE(near(at(frame, 75, 25), kGreen));
    // The merged cover quad spans both, but only the stencilled stars show.
    EXPECT_TRUE(near(at(frame, 50, 50), kClear));
    EXPECT_TRUE(near(at(frame, 75, 95), kClear));
    EXPECT_TRUE(near(at(frame, 5, 95), kRed));
    EXPECT_FALSE(loggedGLError());
}

TEST_F(VGGLBackendTest, StrokesMergeAndCoverTheirWidth) {
    context->setStrokeColor({0, 0, 1, 1});
    context->setStrokeWidth(6);
    for (float y : {20.0f, 60.0f}) {
        context->beginPath();
        context->moveTo(10, y);
        context->lineTo(90, y);
        context->stroke();
    }
    ASSERT_EQ(backend->calls().size(), 1u);
    EXPECT_EQ(backend->calls()[0].type, VGGLBackend::kStroke);
    context->endFrame(true);
    const platform::GLFrame frame = read();
    EXPECT_TRUE(near(at(frame, 50, 20), kBlue));
    EXPECT_TRUE(near(at(frame, 50, 22), kBlue));
    EXPECT_TRUE(near(at(frame, 50, 60), kBlue));
    EXPECT_TRUE(near(at(frame, 50, 26), kClear));
    EXPECT_TRUE(near(at(frame, 5, 20), kClear));
}

// Like draws merge into one stencilled call only where that cannot change a pixel: a pixel two
// translucent strokes or fills share is blended twice, as two draws are, and one two even-odd
// fills share is painted by each (merged, the rule would count it twice and leave it out).
TEST_F(VGGLBackendTest, LikeDrawsThatMeetAreEachPainted) {
    struct Case {
        const char* name;
        bool fill;      // two L-shaped fills, else two 10 wide lines
        bool samePath;  // the first shape drawn again
        bool apart;     // the second shape far from the first
        bool evenOdd;
        float alpha;
        size_t calls;
        Rgba shared;  // where both shapes would be
    };
    constexpr Rgba kHalf{0, 0, 0, 128}, kThreeQuarters{0, 0, 0, 191}, kBlack{0, 0, 0, 255};
    for (const Case& c : {Case{"crossing lines", false, false, false, false, 0.5f, 2, kThreeQuarters},
                          Case{"one path stroked twice", false, true, false, false, 0.5f, 2, kThreeQuarters},
                          Case{"lines apart", false, false, true, false, 0.5f, 1, kHalf},
                          Case{"opaque crossing lines", false, false, false, false, 1, 1, kBlack},
                          Case{"overlapping fills", true, false, false, false, 0.5f, 2, kThreeQuarters},
                          Case{"one path filled twice", true, true, false, false, 0.5f, 2, kThreeQuarters},
                          Case{"fills apart", true, false, true, false, 0.5f, 1, kHalf},
                          Case{"opaque overlapping fills", true, false, false, false, 1, 2, kBlack},
                          Case{"opaque overlapping even-odd fills", true, false, false, true, 1, 2, kBlack}}) {
        context->beginFrame(100, 100, 1.0f);
        context->clearRect(0, 0, 100, 100);
        context->setStrokeColor({0, 0, 0, c.alpha});
        context->setFillColor({0, 0, 0, c.alpha});
        context->setStrokeWidth(10);
        // Lines: one along y = 15, the other down x = 50 across it or, apart, from y = 40. Fills:
        // an L and the same L moved by (15, 15) or, apart, by (55, 55).
        const auto shape = [&](bool second) {
            context->beginPath();
            if (!c.fill) {
                context->moveTo(second ? 50 : 10, second ? (c.apart ? 40 : 10) : 15);
                context->lineTo(second ? 50 : 90, second ? 90 : 15);
                return;
            }
            const float d = second ? (c.apart ? 55.0f : 15.0f) : 0.0f;
            context->moveTo(10 + d, 10 + d);
            for (const auto& [x, y] : {std::pair{60, 10}, {60, 30}, {30, 30}, {30, 60}, {10, 60}})
                context->lineTo(static_cast<float>(x) + d, static_cast<float>(y) + d);
            context->closePath();
        };
        const auto draw = [&] {
            if (c.fill) context->fill(c.evenOdd);
            else context->stroke();
        };
        const size_t before = backend->calls().size();
        shape(false);
        draw();
        if (!c.samePath) shape(true);
        draw();
        EXPECT_EQ(backend->calls().size() - before, c.calls) << c.name;
        context->endFrame(true);
        const platform::GLFrame frame = read();
        const Rgba alone = c.alpha < 1 ? kHalf : kBlack;
        const std::pair<int, int> firstOnly = c.fill ? std::pair{15, 15} : std::pair{20, 15};
        const std::pair<int, int> both = c.fill ? std::pair{50, 27} : std::pair{50, 15};
        const std::pair<int, int> secondOnly = !c.fill  ? std::pair{50, 60}
                                               : c.apart ? std::pair{70, 70}
                                                         : std::pair{70, 40};
        EXPECT_TRUE(near(at(frame, firstOnly.first, firstOnly.second), c.samePath ? c.shared : alone)) << c.name;
        if (c.samePath) continue;
        EXPECT_TRUE(near(at(frame, both.first, both.second), c.apart ? alone : c.shared)) << c.name;
        EXPECT_TRUE(near(at(frame, secondOnly.first, secondOnly.second), alone)) << c.name;
    }
}

// A path filled, grown by a subpath and filled again keeps the way each subpath was drawn: two
// squares drawn alike overlap filled by the non-zero rule, drawn against each other they leave
// the overlap as the first fill left it.
TEST_F(VGGLBackendTest, APathFilledAgainAfterGrowingKeepsEachSubpathsWinding) {
    struct Case {
        const char* name;
        bool against;  // the second square drawn the other way round
        bool evenOdd;
        Rgba overlap;
    };
    for (const Case& c : {Case{"alike", false, false, kBlue}, Case{"against", true, false, kRed},
                          Case{"alike, even-odd", false, true, kRed}}) {
        context->beginFrame(100, 100, 1.0f);
        context->clearRect(0, 0, 100, 100);
        context->setFillColor({1, 0, 0, 1});
        context->beginPath();
        context->rect(10, 10, 40, 40);
        context->fill(c.evenOdd);
        if (c.against) {
            context->moveTo(30, 30);
            context->lineTo(30, 70);
            context->lineTo(70, 70);
            context->lineTo(70, 30);
            context->closePath();
        } else {
            context->rect(30, 30, 40, 40);
        }
        context->setFillColor({0, 0, 1, 1});
        context->fill(c.evenOdd);
        context->endFrame(true);
        const platform::GLFrame frame = read();
        EXPECT_TRUE(near(at(frame, 40, 40), c.overlap)) << c.name;
        EXPECT_TRUE(near(at(frame, 20, 20), kBlue)) << c.name;
        EXPECT_TRUE(near(at(frame, 60, 60), kBlue)) << c.name;
    }
}

// A thick curve through a cusp turns round it: no join of its flattened points reaches past half
// the width from the curve (a miter at a near-reversal would run to the edge of the canvas).
TEST_F(VGGLBackendTest, AThickCurveThroughACuspStaysWithinHalfItsWidth) {
    for (const int join : {kVGMiter, kVGBevel, kVGRoundJoin}) {
        context->beginFrame(100, 100, 1.0f);
        context->clearRect(0, 0, 100, 100);
        context->setStrokeColor({0, 0, 0, 1});
        context->setStrokeWidth(8);
        context->setLineJoin(join);
        context->setMiterLimit(10);
        // The cusp is at (50, 30).
        context->beginPath();
        context->moveTo(10, 90);
        context->bezierTo(90, 10, 10, 10, 90, 90);
        context->stroke();
        context->endFrame(true);
        const platform::GLFrame frame = read();
        EXPECT_TRUE(near(at(frame, 50, 28), Rgba{0, 0, 0, 255})) << join;
        int top = 100;
        for (int y = 0; y < 100 && top == 100; y++)
            for (int x = 0; x < 100; x++)
                if (at(frame, x, y)[3] > 0) {
                    top = y;
                    break;
                }
        EXPECT_GE(top, 25) << join;
    }
}

TEST_F(VGGLBackendTest, ClearRectMakesPixelsTransparent) {
    fillRect(0, 0, 100, 100, {1, 0, 0, 1});
    context->setFillColor({0, 1, 0, 1});
    context->setGlobalAlpha(0.5f);
    context->clearRect(20, 20, 20, 20);
    context->endFrame(true);
    const platform::GLFrame frame = read();
    EXPECT_TRUE(near(at(frame, 30, 30), kClear));
    EXPECT_TRUE(near(at(frame, 10, 10), kRed));
}

TEST_F(VGGLBackendTest, AClipLimitsDrawingUntilItsRestore) {
    context->save();
    context->beginPath();
    context->rect(0, 0, 50, 50);
    context->clip();
    fillRect(0, 0, 100, 100, {1, 0, 0, 1});
    context->restore();
    fillRect(60, 60, 20, 20, {0, 0, 1, 1});
    context->endFrame(true);
    const platform::GLFrame frame = read();
    EXPECT_TRUE(near(at(frame, 25, 25), kRed));
    EXPECT_TRUE(near(at(frame, 75, 25), kClear));
    EXPECT_TRUE(near(at(frame, 25, 75), kClear));
    EXPECT_TRUE(near(at(frame, 70, 70), kBlue));
    EXPECT_EQ(state->framebuffer, framebuffer);
    EXPECT_FALSE(loggedGLError());
}

// A square with a square inside it, each drawn one way or the other, filled by either rule: under
// the non-zero rule the inner one is a hole when drawn against the outer one, under the even-odd
// rule always; the ring between them is filled and nothing outside.
TEST_F(VGGLBackendTest, ASubpathDrawnTheOtherWayIsAHoleAndEvenOddMakesEveryInnerOneAHole) {
    const auto square = [this](float x, float y, float side, bool clockwise) {
        context->moveTo(x, y);
        if (clockwise) {
            context->lineTo(x + side, y);
            context->lineTo(x + side, y + side);
            context->lineTo(x, y + side);
        } else {
            context->lineTo(x, y + side);
            context->lineTo(x + side, y + side);
            context->lineTo(x + side, y);
        }
        context->closePath();
    };
    struct Case {
        bool outerClockwise, innerClockwise, evenOdd, hole;
    };
    constexpr Case cases[] = {
        {true, false, false, true},  {false, true, false, true}, {true, true, false, false},
        {false, false, false, false}, {true, true, true, true},  {false, true, true, true},
    };
    for (const Case& c : cases) {
        context->beginFrame(100, 100, 1.0f);
        context->clearRect(0, 0, 100, 100);
        context->setFillColor({0, 1, 0, 1});
        context->beginPath();
        square(10, 10, 80, c.outerClockwise);
        square(30, 30, 40, c.innerClockwise);
        context->fill(c.evenOdd);
        context->endFrame(true);
        const platform::GLFrame frame = read();
        const std::string what = std::string(c.outerClockwise ? "cw" : "ccw") + " outer, " +
                                 (c.innerClockwise ? "cw" : "ccw") + " inner, " + (c.evenOdd ? "evenodd" : "nonzero");
        EXPECT_TRUE(near(at(frame, 50, 50), c.hole ? kClear : kGreen)) << what;
        EXPECT_TRUE(near(at(frame, 20, 50), kGreen)) << what;
        EXPECT_TRUE(near(at(frame, 50, 85), kGreen)) << what;
        EXPECT_TRUE(near(at(frame, 5, 50), kClear)) << what;
        // Edges smoothed outwards: the ring's pixels next to the hole and the outside are whole.
        EXPECT_TRUE(near(at(frame, 11, 50), kGreen)) << what;
        if (c.hole) EXPECT_TRUE(near(at(frame, 29, 50), kGreen)) << what;
    }
    EXPECT_FALSE(loggedGLError());
}

// Clips in force together draw only where all of them hold; a restore brings back the clips of
// its save, and a save with no clip of its own takes none away.
TEST_F(VGGLBackendTest, ClipsInForceIntersectAndARestoreBringsBackTheClipsOfItsSave) {
    const auto clipTo = [this](float x, float y, float w, float h) {
        context->beginPath();
        context->rect(x, y, w, h);
        context->clip();
    };
    struct Probe {
        int x, y;
        Rgba colour;
    };
    struct Case {
        const char* name;
        std::function<void()> draw;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"nested levels",
         [&] {
             context->save();
             clipTo(0, 0, 60, 60);
             context->save();
             clipTo(40, 40, 60, 60);
             fillRect(0, 0, 100, 100, {1, 0, 0, 1});
             context->restore();
             fillRect(0, 0, 100, 30, {0, 0, 1, 1});
             context->restore();
             fillRect(0, 90, 100, 10, {0, 1, 0, 1});
         },
         {{50, 50, kRed}, {20, 50, kClear}, {80, 50, kClear}, {50, 80, kClear}, {20, 20, kBlue}, {80, 20, kClear},
          {50, 95, kGreen}}},
        {"one level",
         [&] {
             clipTo(0, 0, 60, 60);
             clipTo(40, 40, 60, 60);
             fillRect(0, 0, 100, 100, {1, 0, 0, 1});
         },
         {{50, 50, kRed}, {20, 50, kClear}, {80, 50, kClear}, {20, 20, kClear}}},
        {"a save without a clip",
         [&] {
             context->save();
             clipTo(0, 0, 60, 60);
             context->save();
             context->restore();
             fillRect(0, 0, 100, 100, {1, 0, 0, 1});
             context->restore();
         },
         {{20, 20, kRed}, {80, 80, kClear}, {80, 20, kClear}}},
        {"a circle within a rectangle",
         [&] {
             context->save();
             clipTo(0, 0, 50, 100);
             context->beginPath();
             context->arc(50, 50, 30, 0, 2 * std::numbers::pi_v<float>, kVGHole);
             context->clip();
             fillRect(0, 0, 100, 100, {1, 0, 0, 1});
             context->restore();
         },
         {{40, 50, kRed}, {60, 50, kClear}, {10, 50, kClear}, {40, 10, kClear}}},
    };
    for (const Case& c : cases) {
        context->beginFrame(100, 100, 1.0f);
        context->clearRect(0, 0, 100, 100);
        c.draw();
        context->endFrame(true);
        const platform::GLFrame frame = read();
        for (const Probe& p : c.probes)
            EXPECT_TRUE(near(at(frame, p.x, p.y), p.colour))
                << c.name << " at " << p.x << "," << p.y << ": " << at(frame, p.x, p.y)[0] << ","
                << at(frame, p.x, p.y)[1] << "," << at(frame, p.x, p.y)[2] << "," << at(frame, p.x, p.y)[3];
    }
    EXPECT_EQ(state->framebuffer, framebuffer);
    EXPECT_FALSE(loggedGLError());
}

TEST_F(VGGLBackendTest, ClippedDrawingKeepsItsPlaceWithAndWithoutTheFlip) {
    for (bool flip : {false, true}) {
        context->beginFrame(100, 100, 1.0f);
        context->clearRect(0, 0, 100, 100);
        context->save();
        context->beginPath();
        context->rect(0, 0, 100, 50);
        context->clip();
        fillRect(0, 40, 100, 10, {1, 0, 0, 1});
        context->restore();
        context->endFrame(flip);
        const platform::GLFrame frame = read();
        // Read back top-down: without the flip canvas row y is frame row 99 - y.
        auto canvasAt = [&](int x, int y) { return at(frame, x, flip ? y : 99 - y); };
        EXPECT_TRUE(near(canvasAt(50, 45), kRed)) << flip;
        EXPECT_TRUE(near(canvasAt(50, 5), kClear)) << flip;
        EXPECT_TRUE(near(canvasAt(50, 55), kClear)) << flip;
    }
}

TEST_F(VGGLBackendTest, AClipLeftSetAtTheEndOfAFrameDoesNotCarryIntoTheNext) {
    context->beginPath();
    context->rect(0, 0, 20, 20);
    context->clip();
    fillRect(0, 0, 100, 100, {1, 0, 0, 1});
    context->endFrame(true);
    context->beginFrame(100, 100, 1.0f);
    fillRect(50, 50, 50, 50, {0, 1, 0, 1});
    context->endFrame(true);
    const platform::GLFrame frame = read();
    EXPECT_TRUE(near(at(frame, 10, 10), kRed));
    EXPECT_TRUE(near(at(frame, 40, 40), kClear));
    EXPECT_TRUE(near(at(frame, 75, 75), kGreen));
}

// A clip kept from one frame is pushed again in the next one, in the middle of a path, which it
// leaves as it was.
TEST_F(VGGLBackendTest, AClipKeptFromAFrameHoldsAgainWhenPushedInTheNext) {
    context->beginPath();
    context->rect(0, 0, 20, 20);
    const std::shared_ptr<const VGClipShape> shape = context->clip();
    ASSERT_TRUE(shape);
    context->endFrame(true);
    context->beginFrame(100, 100, 1.0f);
    context->setFillColor({0, 1, 0, 1});
    context->beginPath();
    context->rect(10, 0, 90, 100);
    context->clipShape(*shape);
    context->fill();
    context->endFrame(true);
    const platform::GLFrame frame = read();
    EXPECT_TRUE(near(at(frame, 15, 10), kGreen));
    EXPECT_TRUE(near(at(frame, 5, 10), kClear));
    EXPECT_TRUE(near(at(frame, 50, 50), kClear));
}

TEST_F(VGGLBackendTest, AnImageCommandDrawsItsTextureRectangle) {
    const GLuint texture = GLState::genTexture();
    GLState::bindTexture(GL_TEXTURE_2D, texture);
    const uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Corners (x, y + h), (x, y), (x + w, y + h), (x + w, y) of (20, 20, 40, 40).
    context->drawImageCommand(std::make_unique<ImageDrawCommand>(
        nullptr, GLOwnedName(GLNameKind::Texture, texture), std::array<float, 8>{20, 60, 20, 20, 60, 60, 60, 20},
        std::array<float, 4>{0, 0, 1, 1}));
    context->endFrame(true);
    const platform::GLFrame frame = read();
    EXPECT_TRUE(near(at(frame, 30, 30), kRed));
    EXPECT_TRUE(near(at(frame, 50, 30), kGreen));
    EXPECT_TRUE(near(at(frame, 30, 50), kBlue));
    EXPECT_TRUE(near(at(frame, 50, 50), (Rgba{255, 255, 255, 255})));
    EXPECT_TRUE(near(at(frame, 10, 10), kClear));
}

// Images one after the other from one texture with one paint are one draw; another texture, a
// fill or another alpha between them starts another, and each shows its own rectangle.
TEST_F(VGGLBackendTest, ImagesInARowFromOneTextureAreOneCall) {
    auto texture = [](std::array<uint8_t, 4> rgba) {
        const GLuint name = GLState::genTexture();
        GLState::bindTexture(GL_TEXTURE_2D, name);
        GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return std::make_shared<const SharedTexture>(GLOwnedName(GLNameKind::Texture, name));
    };
    const auto red = texture({255, 0, 0, 255}), blue = texture({0, 0, 255, 255});
    auto draw = [this](const std::shared_ptr<const SharedTexture>& from, float x, float y) {
        context->drawImageCommand(std::make_unique<ImageDrawCommand>(
            from, std::array<float, 8>{x, y + 10, x, y, x + 10, y + 10, x + 10, y}, std::array<float, 4>{0, 0, 1, 1}));
    };
    draw(red, 0, 0);
    draw(red, 20, 0);
    draw(red, 40, 0);
    ASSERT_EQ(backend->calls().size(), 1u);
    EXPECT_EQ(backend->calls()[0].type, VGGLBackend::kImage);
    EXPECT_EQ(backend->calls()[0].pathCount, 3);
    draw(blue, 60, 0);
    draw(red, 80, 0);
    fillRect(0, 50, 10, 10, {0, 1, 0, 1});
    draw(red, 0, 20);
    context->setGlobalAlpha(0.5f);
    draw(red, 20, 20);
    ASSERT_EQ(backend->calls().size(), 6u);
    for (size_t i : {1u, 2u, 4u, 5u}) EXPECT_EQ(backend->calls()[i].pathCount, 1) << i;
    context->endFrame(true);
    const platform::GLFrame frame = read();
    for (int x : {5, 25, 45, 85}) EXPECT_TRUE(near(at(frame, x, 5), kRed)) << x;
    EXPECT_TRUE(near(at(frame, 65, 5), kBlue));
    for (int x : {15, 35, 55, 75, 95}) EXPECT_TRUE(near(at(frame, x, 5), kClear)) << x;
    EXPECT_TRUE(near(at(frame, 5, 55), kGreen));
    EXPECT_TRUE(near(at(frame, 5, 25), kRed));
    EXPECT_TRUE(near(at(frame, 25, 25), (Rgba{128, 0, 0, 128})));
    EXPECT_FALSE(loggedGLError());
}

// A fill of one opaque colour over the whole target is a clear, and leaves what the fill leaves;
// one that leaves any pixel to blend (see-through, a part of the target, a clip, a rotation) is not.
TEST_F(VGGLBackendTest, AnOpaqueFillOverTheWholeTargetIsAClear) {
    fillRect(10, 10, 20, 20, {0, 0, 1, 1});
    fillRect(-5, 0, 110, 100, {0.2f, 0.4f, 0.6f, 1});
    ASSERT_EQ(backend->calls().size(), 2u);
    EXPECT_EQ(backend->calls()[1].type, VGGLBackend::kClear);
    fillRect(40, 40, 10, 10, {1, 0, 0, 1});
    context->endFrame(true);
    const platform::GLFrame frame = read();
    EXPECT_EQ(at(frame, 20, 20), (Rgba{51, 102, 153, 255}));
    EXPECT_EQ(at(frame, 99, 99), (Rgba{51, 102, 153, 255}));
    EXPECT_TRUE(near(at(frame, 45, 45), kRed));

    struct Case {
        const char* name;
        std::function<void(VGContext&)> draw;
        // A pixel the fill leaves transparent, when there is one.
        std::array<int, 2> untouched{-1, -1};
    };
    const std::vector<Case> notClears = {
        {"see-through", [this](VGContext&) { fillRect(0, 0, 100, 100, {0, 1, 0, 0.5f}); }},
        {"global alpha", [this](VGContext& c) {
             c.setGlobalAlpha(0.5f);
             fillRect(0, 0, 100, 100, {0, 1, 0, 1});
         }},
        {"part of the target", [this](VGContext&) { fillRect(0, 0, 100, 99, {0, 1, 0, 1}); }, {50, 99}},
        {"clipped", [this](VGContext& c) {
             c.beginPath();
             c.rect(0, 0, 50, 50);
             c.clip();
             fillRect(0, 0, 100, 100, {0, 1, 0, 1});
         }, {75, 75}},
        {"rotated", [this](VGContext& c) {
             c.translate(50, 50);
             c.rotate(0.5f);
             fillRect(-60, -60, 120, 120, {0, 1, 0, 1});
         }, {0, 0}},
    };
    for (const Case& notClear : notClears) {
        context->beginFrame(100, 100, 1.0f);
        context->clearRect(0, 0, 100, 100);
        notClear.draw(*context);
        for (const VGGLBackend::Call& call : backend->calls())
            EXPECT_NE(call.type, VGGLBackend::kClear) << notClear.name;
        context->endFrame(true);
        const platform::GLFrame drawn = read();
        EXPECT_TRUE(near(at(drawn, 25, 25), kGreen) || near(at(drawn, 25, 25), (Rgba{0, 128, 0, 128})))
            << notClear.name;
        if (notClear.untouched[0] >= 0)
            EXPECT_TRUE(near(at(drawn, notClear.untouched[0], notClear.untouched[1]), kClear)) << notClear.name;
    }
}

// A path through the target's four corners covers it only when it runs round them once: one
// traced along edges and back encloses nothing and a bowtie two triangles, so neither is a clear.
TEST_F(VGGLBackendTest, OnlyAPathRunningRoundTheCornersOnceIsAClear) {
    struct Case {
        const char* name;
        std::vector<std::array<float, 2>> points;
        // The colour of (50, 10) and (10, 50) after the red fill over blue.
        Rgba top, left;
        bool clear;
    };
    const std::vector<Case> cases = {
        {"along two edges and back", {{0, 0}, {100, 0}, {100, 100}, {100, 0}}, kBlue, kBlue, false},
        {"along the other two and back", {{0, 0}, {0, 100}, {100, 100}, {0, 100}}, kBlue, kBlue, false},
        {"a bowtie", {{0, 0}, {100, 100}, {100, 0}, {0, 100}}, kBlue, kRed, false},
        {"round the corners", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, kRed, kRed, true},
        {"round the corners the other way", {{0, 100}, {100, 100}, {100, 0}, {0, 0}}, kRed, kRed, true},
    };
    for (const Case& c : cases) {
        context->beginFrame(100, 100, 1.0f);
        fillRect(0, 0, 100, 100, {0, 0, 1, 1});
        context->setFillColor({1, 0, 0, 1});
        context->beginPath();
        context->moveTo(c.points[0][0], c.points[0][1]);
        for (size_t i = 1; i < c.points.size(); ++i) context->lineTo(c.points[i][0], c.points[i][1]);
        context->closePath();
        context->fill();
        ASSERT_EQ(backend->calls().size(), 2u) << c.name;
        EXPECT_EQ(backend->calls()[1].type == VGGLBackend::kClear, c.clear) << c.name;
        context->endFrame(true);
        const platform::GLFrame frame = read();
        EXPECT_TRUE(near(at(frame, 50, 10), c.top)) << c.name;
        EXPECT_TRUE(near(at(frame, 10, 50), c.left)) << c.name;
    }
}

TEST_F(VGGLBackendTest, AFramePastSixteenBitIndicesIsFlushedInPartsAndDrawsAll) {
    // Circles in alternating colours (no merging), a clip in force across the split.
    context->save();
    context->beginPath();
    context->rect(0, 0, 100, 50);
    context->clip();
    int circles = 0;
    size_t vertices = 0;
    while (backend->splitFlushes() == 0 && circles < 5000) {
        context->setFillColor(circles % 2 ? VGColor{0, 0, 1, 1} : VGColor{0, 1, 0, 1});
        context->beginPath();
        context->arc(50, 25, 400, 0, 2 * std::numbers::pi_v<float>, kVGHole);
        context->fill();
        vertices = std::max(vertices, backend->vertexCount());
        circles++;
    }
    ASSERT_EQ(backend->splitFlushes(), 1);
    EXPECT_LE(vertices, VGGLBackend::kMaxFrameVertices);
    // The last circle, drawn after the split and under the clip again.
    const VGColor last = circles % 2 ? VGColor{0, 0, 1, 1} : VGColor{0, 1, 0, 1};
    context->setFillColor(last);
    context->beginPath();
    context->arc(50, 25, 400, 0, 2 * std::numbers::pi_v<float>, kVGHole);
    context->fill();
    context->restore();
    context->endFrame(true);
    const platform::GLFrame frame = read();
    EXPECT_TRUE(near(at(frame, 50, 25), Rgba{0, last.g > 0 ? 255 : 0, last.b > 0 ? 255 : 0, 255}));
    EXPECT_TRUE(near(at(frame, 50, 75), kClear)) << "the clip held across the split";
    EXPECT_FALSE(loggedGLError());
}

// A ring of `points` points alternating between radii 30 and 31 round (50, 50): each point a sharp
// turn, so that its fill takes several vertices each.
void jaggedRing(VGContext& c, int points) {
    c.beginPath();
    for (int i = 0; i < points; i++) {
        const float a = static_cast<float>(i) * 2 * std::numbers::pi_v<float> / static_cast<float>(points);
        const float r = i % 2 ? 31.0f : 30.0f;
        c.lineTo(50 + std::cos(a) * r, 50 + std::sin(a) * r);
    }
    c.closePath();
}

// A green spiral of 100000 points, ten turns from radius 5 to 45 round (50, 50), 2 wide: it
// crosses the x axis at radii 5 + 4k to the right and 7 + 4k to the left, with a gap between turns.
void strokeSpiral(VGContext& c) {
    c.beginPath();
    constexpr int kPoints = 100000;
    for (int i = 0; i <= kPoints; i++) {
        const float t = static_cast<float>(i) / kPoints;
        const float a = t * 20 * std::numbers::pi_v<float>, r = 5 + 40 * t;
        c.lineTo(50 + std::cos(a) * r, 50 + std::sin(a) * r);
    }
    c.setStrokeColor({0, 1, 0, 1});
    c.setStrokeWidth(2);
    c.stroke();
}

// A path past what 16-bit indices address is drawn whole, filled or stroked, beside smaller
// drawing before and after it. (The ring's fringe is long spikes the context would rather measure
// the coverage of: the backend is handed it as a fill.)
TEST_F(VGGLBackendTest, APathPastSixteenBitIndicesIsDrawnWhole) {
    fillRect(0, 0, 10, 10, {0, 0, 1, 1});
    jaggedRing(*context, 100000);
    fillThroughTheBackend({1, 0, 0, 1});
    EXPECT_GT(backend->vertexCount(), VGGLBackend::kMaxFrameVertices);
    fillRect(90, 90, 10, 10, {0, 0, 1, 1});
    context->endFrame(true);
    platform::GLFrame frame = read();
    for (const auto& [x, y] : {std::pair{50, 50}, std::pair{22, 50}, std::pair{50, 78}, std::pair{78, 50}})
        EXPECT_TRUE(near(at(frame, x, y), kRed)) << x << "," << y;
    EXPECT_TRUE(near(at(frame, 50, 10), kClear));
    EXPECT_TRUE(near(at(frame, 5, 5), kBlue));
    EXPECT_TRUE(near(at(frame, 95, 95), kBlue));

    context->beginFrame(100, 100, 1.0f);
    context->clearRect(0, 0, 100, 100);
    strokeSpiral(*context);
    EXPECT_GT(backend->vertexCount(), VGGLBackend::kMaxFrameVertices);
    context->endFrame(true);
    frame = read();
    for (int x : {59, 75, 91, 43, 27, 11}) {
        EXPECT_TRUE(near(at(frame, x, 50), kGreen)) << x;
        EXPECT_TRUE(near(at(frame, x + (x > 50 ? 2 : -2), 50), kClear)) << x;
    }
    EXPECT_FALSE(loggedGLError());
}

// A path past 16-bit indices takes a part of the frame of its own: a clip pushed before it or
// after it still holds there and in the parts after, for drawing and for the path itself.
TEST_F(VGGLBackendTest, ClipsHoldInAFrameWithAPathPastSixteenBitIndices) {
    struct Case {
        const char* name;
        bool clipFirst;  // the spiral drawn under the clip, else before it
    };
    for (const Case& c : {Case{"spiral under the clip", true}, Case{"clip after the spiral", false}}) {
        context->beginFrame(100, 100, 1.0f);
        context->clearRect(0, 0, 100, 100);
        context->save();
        if (!c.clipFirst) strokeSpiral(*context);
        context->beginPath();
        context->rect(c.clipFirst ? 50 : 0, 0, c.clipFirst ? 50 : 40, 100);
        context->clip();
        if (c.clipFirst) strokeSpiral(*context);
        EXPECT_GT(backend->vertexCount(), VGGLBackend::kMaxFrameVertices) << c.name;
        fillRect(0, 0, 100, 10, {0, 0, 1, 1});
        context->restore();
        context->endFrame(true);
        const platform::GLFrame frame = read();
        EXPECT_TRUE(near(at(frame, 59, 50), kGreen)) << c.name;
        EXPECT_TRUE(near(at(frame, 43, 50), c.clipFirst ? kClear : kGreen)) << c.name;
        EXPECT_TRUE(near(at(frame, c.clipFirst ? 70 : 20, 5), kBlue)) << c.name;
        EXPECT_TRUE(near(at(frame, c.clipFirst ? 20 : 70, 5), kClear)) << c.name;
    }
    EXPECT_FALSE(loggedGLError());
}

// One past what a frame may hold is dropped with a warning, and the rest of the frame draws.
TEST_F(VGGLBackendTest, APathPastWhatAFrameMayHoldIsDroppedWithAWarning) {
    jaggedRing(*context, 400000);
    fillThroughTheBackend({1, 0, 0, 1});
    EXPECT_EQ(backend->calls().size(), 0u);
    bool warned = false;
    for (const std::string& line : logLines) warned |= line.find("too large to draw") != std::string::npos;
    EXPECT_TRUE(warned);
    fillRect(0, 0, 10, 10, {0, 0, 1, 1});
    context->endFrame(true);
    const platform::GLFrame frame = read();
    EXPECT_TRUE(near(at(frame, 50, 50), kClear));
    EXPECT_TRUE(near(at(frame, 5, 5), kBlue));
}

TEST_F(VGGLBackendTest, TheStateShadowMatchesGLAfterAFlush) {
    context->beginPath();
    star(*context, 50, 50, 40);
    context->fill();
    context->setStrokeWidth(3);
    context->stroke();
    context->endFrame(true);
    GLint value = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    EXPECT_EQ(static_cast<GLuint>(value), state->program);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &value);
    EXPECT_EQ(static_cast<GLuint>(value), state->arrayBuffer);
    glGetIntegerv(GL_FRONT_FACE, &value);
    EXPECT_EQ(static_cast<GLenum>(value), state->frontFaceMode);
    glGetIntegerv(GL_STENCIL_FUNC, &value);
    EXPECT_EQ(static_cast<GLenum>(value), state->stencilFuncFront);
    glGetIntegerv(GL_BLEND_SRC_RGB, &value);
    EXPECT_EQ(static_cast<GLenum>(value), state->blendSrcRGB);
    EXPECT_EQ(glIsEnabled(GL_STENCIL_TEST), state->capabilities[8]);
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), state->capabilities[1]);
}

}  // namespace
}  // namespace larch::vgtest
