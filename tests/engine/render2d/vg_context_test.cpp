// The vector-graphics context against a recording backend: arcs, transforms, stroke widths, clear
// paints, gradient ramps and their lifetime, the state stack and the canvas wrapper's gradients.
#include "engine/render2d/vg_canvas.h"
#include "engine/render2d/vg_context.h"
#include "tests/engine/render2d/recording_backend.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

namespace larch {
namespace {

using vgtest::RecordedCall;
using vgtest::RecordingBackend;

constexpr float kPi = std::numbers::pi_v<float>;

class VGContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        context = VGContext::create(std::make_unique<RecordingBackend>(log), true);
        ASSERT_TRUE(context);
        context->beginFrame(200, 100, 1.0f);
    }
    // Commands in the buffer by their codes.
    std::vector<int> codes() const {
        std::vector<int> result;
        const std::span<const float> c = context->commands();
        for (size_t i = 0; i < c.size();) {
            const int code = static_cast<int>(c[i]);
            result.push_back(code);
            i += code == kVGBezierTo ? 7 : code == kVGClose ? 1 : code == kVGWindingCmd ? 2 : 3;
        }
        return result;
    }
    const RecordedCall& last(const std::string& op) const {
        for (auto it = log.calls.rbegin(); it != log.calls.rend(); ++it)
            if (it->op == op) return *it;
        static RecordedCall none;
        ADD_FAILURE() << "no " << op;
        return none;
    }

    RecordingBackend::Log log;
    std::unique_ptr<VGContext> context;
};

TEST_F(VGContextTest, ArcsSplitIntoQuarterTurnsInTheirDirection) {
    struct Case {
        float a0, a1;
        int dir;
        int beziers;
    };
    const Case cases[] = {
        {0, kPi / 2, kVGHole, 1},       {0, kPi, kVGHole, 2},          {0, 3 * kPi / 2, kVGHole, 3},
        {0, 2 * kPi, kVGHole, 4},       {0, 10 * kPi, kVGHole, 4},     {0, 0.1f, kVGHole, 1},
        {0, -kPi / 2, kVGHole, 3},      // clockwise from 0 to -90°: three quarters the other way
        {0, kPi / 2, kVGSolid, 3},      // counter-clockwise with a positive span wraps to -270°
        {0, -2 * kPi, kVGSolid, 4},
    };
    for (const Case& c : cases) {
        context->beginPath();
        context->arc(50, 50, 10, c.a0, c.a1, c.dir);
        const std::vector<int> got = codes();
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got[0], kVGMoveTo);
        EXPECT_EQ(static_cast<int>(got.size()) - 1, c.beziers) << c.a0 << " " << c.a1 << " " << c.dir;
    }
    // An arc whose span is not a number adds nothing.
    context->beginPath();
    context->arc(50, 50, 10, 0, std::numeric_limits<float>::infinity() * 0.0f, kVGHole);
    context->arc(50, 50, 10, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), kVGHole);
    EXPECT_TRUE(codes().empty());
    // With commands already there the arc starts with a line.
    context->beginPath();
    context->moveTo(0, 0);
    context->arc(50, 50, 10, 0, kPi, kVGHole);
    EXPECT_EQ(codes()[1], kVGLineTo);
}

TEST_F(VGContextTest, PointsAreStoredUnderTheTransformOfTheirTime) {
    context->translate(10, 20);
    context->scale(2, 3);
    context->moveTo(1, 1);
    context->rotate(kPi / 2);
    context->lineTo(1, 0);
    const std::span<const float> c = context->commands();
    EXPECT_FLOAT_EQ(c[1], 12);
    EXPECT_FLOAT_EQ(c[2], 23);
    // Rotated a quarter turn after the scale: (1, 0) -> (0, 1) -> scaled (0, 3) -> translated.
    EXPECT_NEAR(c[4], 10, 1e-5);
    EXPECT_NEAR(c[5], 23, 1e-5);
    context->resetTransform();
    context->transform(1, 0, 0, 1, 5, 5);
    context->lineTo(0, 0);
    EXPECT_FLOAT_EQ(context->commands()[7], 5);
}

TEST_F(VGContextTest, QuadToStartsFromTheLastCommandPointEvenAfterBeginPath) {
    context->moveTo(30, 30);
    context->beginPath();
    context->quadTo(60, 30, 60, 60);
    const std::span<const float> c = context->commands();
    ASSERT_EQ(static_cast<int>(c[0]), kVGBezierTo);
    EXPECT_NEAR(c[1], 30 + 2.0f / 3 * 30, 1e-3);
    EXPECT_NEAR(c[2], 30, 1e-3);
}

// Wide strokes keep their width (past 200 too) up to a bound far beyond any canvas; thin ones fade.
TEST_F(VGContextTest, StrokeWidthsAreClampedAndThinStrokesFade) {
    struct Case {
        float width;
        float scale;
        float drawnWidth;
        float alpha;
    };
    const Case cases[] = {
        {4, 1, 4, 1},     {4, 2, 8, 1},         {300, 1, 300, 1},  {150, 2, 300, 1},  {1000, 1, 1000, 1},
        {1e9f, 1, 1e6f, 1}, {4, 1e30f, 1e6f, 1},
        // Thinner than a pixel: a pixel wide, as strong as the share of it the stroke covers, as a
        // browser draws it.
        {0.5f, 1, 1, 0.5f}, {0.25f, 2, 1, 0.5f}, {0.25f, 1, 1, 0.25f}, {0, 1, 1, 0},
        // A matrix made NaN (infinite scales multiplied by 0) strokes nothing visible.
        {4, std::numeric_limits<float>::quiet_NaN(), 1, 0},
    };
    for (const Case& c : cases) {
        context->save();
        context->scale(c.scale, c.scale);
        context->setStrokeWidth(c.width);
        context->beginPath();
        context->moveTo(1, 1);
        context->lineTo(20, 1);
        context->stroke();
        context->restore();
        const RecordedCall& call = last("stroke");
        EXPECT_FLOAT_EQ(call.strokeWidth, c.drawnWidth) << c.width << " x" << c.scale;
        // The paint holds its alpha as a browser's byte.
        EXPECT_NEAR(call.paint.innerColor.a, c.alpha, 0.51 / 255) << c.width << " x" << c.scale;
    }
}

TEST_F(VGContextTest, GlobalAlphaScalesFillsAndStrokes) {
    context->setGlobalAlpha(0.5f);
    context->setFillColor({1, 0, 0, 0.8f});
    context->rect(0, 0, 10, 10);
    context->fill();
    EXPECT_NEAR(last("fill").paint.innerColor.a, 0.4f, 1e-6);
}

// An opaque rectangle that takes the target away where it lies: neither the fill colour nor the
// global alpha weakens it.
TEST_F(VGContextTest, ClearRectPunchesAnOpaqueRectangleOut) {
    context->setFillColor({1, 1, 0, 1});
    context->setGlobalAlpha(0.3f);
    context->translate(5, 5);
    context->clearRect(0, 0, 10, 10);
    const RecordedCall& call = last("fill");
    EXPECT_EQ(call.paint.innerColor, (VGColor{0, 0, 0, 1}));
    EXPECT_EQ(call.paint.outerColor, (VGColor{0, 0, 0, 1}));
    EXPECT_EQ(call.composite, (VGCompositeState{kVGZero, kVGOneMinusSrcAlpha, kVGZero, kVGOneMinusSrcAlpha}));
    // Under the matrix, nudged a hair right and down for the browser's choice of pixels on an edge.
    EXPECT_NEAR(call.bounds[0], 5, 0.01);
    EXPECT_GT(call.bounds[0], 5);
    EXPECT_NEAR(call.bounds[3], 15, 0.01);
}

TEST_F(VGContextTest, FillRectLeavesTheCurrentPathAlone) {
    context->moveTo(0, 0);
    context->lineTo(50, 0);
    context->fillRect(100, 50, 10, 10);
    context->lineTo(50, 50);
    context->fill();
    const RecordedCall& call = last("fill");
    ASSERT_EQ(call.paths.size(), 1u);
    EXPECT_EQ(call.paths[0].count, 3);
    EXPECT_FLOAT_EQ(call.bounds[2], 50);
}

TEST_F(VGContextTest, RampTexelsFollowTheStopsInTheOrderGiven) {
    const VGColor red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    {
        const std::vector<VGGradientStop> stops{{0.25f, red}, {0.75f, blue}};
        const std::vector<uint8_t> ramp = VGContext::buildRamp(stops);
        auto texel = [&](int i) {
            return std::array<int, 4>{ramp[size_t(i) * 4], ramp[size_t(i) * 4 + 1], ramp[size_t(i) * 4 + 2],
                                      ramp[size_t(i) * 4 + 3]};
        };
        EXPECT_EQ(texel(0), (std::array<int, 4>{255, 0, 0, 255}));
        EXPECT_EQ(texel(255), (std::array<int, 4>{255, 0, 0, 255}));
        EXPECT_EQ(texel(512), (std::array<int, 4>{127, 0, 127, 255}));
        EXPECT_EQ(texel(768), (std::array<int, 4>{0, 0, 255, 255}));
        EXPECT_EQ(texel(1023), (std::array<int, 4>{0, 0, 255, 255}));
    }
    {
        // Unsorted: the backwards pair (0.75, 0.25) writes nothing and the later pair (0.25, 1)
        // overwrites what the first wrote, rather than the stops being sorted into a blend.
        const std::vector<VGGradientStop> stops{{0.75f, red}, {0.25f, blue}};
        const std::vector<uint8_t> ramp = VGContext::buildRamp(stops);
        EXPECT_EQ(ramp[100 * 4], 255);
        EXPECT_EQ(ramp[100 * 4 + 2], 0);
        EXPECT_EQ(ramp[500 * 4], 0);
        EXPECT_EQ(ramp[500 * 4 + 2], 255);
        EXPECT_EQ(ramp[1000 * 4 + 2], 255);
    }
}

// Stops straight from a script's bytes: offsets and channels that are NaN or infinite never index
// the ramp or convert undefined; NaN counts as 0, an infinity as the nearer end.
TEST_F(VGContextTest, RampOfNonFiniteStopsStaysWithinItsTexels) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const VGColor red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    auto texel = [](const std::vector<uint8_t>& ramp, int i) {
        return std::array<int, 4>{ramp[size_t(i) * 4], ramp[size_t(i) * 4 + 1], ramp[size_t(i) * 4 + 2],
                                  ramp[size_t(i) * 4 + 3]};
    };
    {
        const std::vector<VGGradientStop> stops{{nan, red}, {inf, blue}};
        const std::vector<uint8_t> ramp = VGContext::buildRamp(stops);
        ASSERT_EQ(ramp.size(), size_t{VGContext::kRampWidth} * 4);
        EXPECT_EQ(texel(ramp, 0), (std::array<int, 4>{255, 0, 0, 255}));
        EXPECT_EQ(texel(ramp, 512), (std::array<int, 4>{127, 0, 127, 255}));
    }
    {
        const std::vector<VGGradientStop> stops{{-inf, {nan, inf, -inf, nan}}, {inf, {nan, 1, 0, 1}}};
        const std::vector<uint8_t> ramp = VGContext::buildRamp(stops);
        EXPECT_EQ(texel(ramp, 0), (std::array<int, 4>{0, 255, 0, 0}));
        EXPECT_EQ(texel(ramp, 512), (std::array<int, 4>{0, 255, 0, 127}));
        EXPECT_EQ(texel(ramp, 1023), (std::array<int, 4>{0, 255, 0, 254}));
    }
}

TEST_F(VGContextTest, ReplacedRampsLiveUntilTheFrameIsFlushed) {
    const std::vector<VGGradientStop> stops{{0, {1, 0, 0, 1}}, {1, {0, 1, 0, 1}}};
    const VGPaint first = context->linearRampPaint(stops, 0, 0, 100, 0);
    context->setFillPaint(first);
    context->rect(0, 0, 10, 10);
    context->fill();
    const VGPaint second = context->radialRampPaint(stops, 50, 50, 0, 50, 50, 20);
    EXPECT_NE(first.image, second.image);
    EXPECT_EQ(second.rampKind, 1);
    EXPECT_TRUE(log.textures.count(first.image)) << "the fill recorded with it has not drawn yet";
    context->endFrame(false);
    ASSERT_EQ(log.liveAtFlush.size(), 1u);
    const std::vector<int>& live = log.liveAtFlush[0];
    EXPECT_NE(std::find(live.begin(), live.end(), first.image), live.end());
    EXPECT_FALSE(log.textures.count(first.image));
    EXPECT_TRUE(log.textures.count(second.image));
}

TEST_F(VGContextTest, SaveAndRestoreKeepTheStackWithinItsBounds) {
    for (int i = 0; i < 40; i++) context->save();
    EXPECT_EQ(context->stateCount(), VGContext::kMaxStates);
    for (int i = 0; i < 40; i++) context->restore();
    EXPECT_EQ(context->stateCount(), 1);
}

TEST_F(VGContextTest, RestoreOfAClippedLevelPopsTheBackendClip) {
    context->save();
    context->rect(0, 0, 10, 10);
    context->clip();
    EXPECT_EQ(last("clip").paths.size(), 1u);
    EXPECT_EQ(last("clip").paths[0].nclipFill, 4);
    context->restore();
    EXPECT_EQ(log.calls.back().op, "resetClip");
    context->restore();  // the outer level pushed no clip
    EXPECT_EQ(std::count_if(log.calls.begin(), log.calls.end(), [](auto& c) { return c.op == "resetClip"; }), 1);
}

TEST_F(VGContextTest, CanvasGradientsReadStopsFromWordsAndClampAShortBuffer) {
    VGCanvas canvas(std::make_unique<RecordingBackend>(log));
    ASSERT_TRUE(canvas.valid());
    canvas.beginFrame(100, 100);
    const std::vector<uint32_t> words{std::bit_cast<uint32_t>(0.0f), std::bit_cast<uint32_t>(0.0f),
                                      std::bit_cast<uint32_t>(100.0f), std::bit_cast<uint32_t>(0.0f),
                                      std::bit_cast<uint32_t>(0.0f), 0xFF0000FFu,
                                      std::bit_cast<uint32_t>(1.0f), 0x0000FFFFu};
    canvas.setFillGradient(false, static_cast<int>(words.size() * 4), words);
    const int ramp = canvas.context()->rampImage();
    ASSERT_NE(ramp, 0);
    EXPECT_EQ(log.textures[ramp][0], 255);
    EXPECT_GE(log.textures[ramp][1023 * 4 + 2], 254);
    EXPECT_EQ(canvas.context()->state().fill.image, ramp);

    // Shorter than the header: no stops, nothing changes; a byte length past the words given
    // reads only the words there are.
    canvas.setFillGradient(true, 8, words);
    EXPECT_EQ(canvas.context()->rampImage(), ramp);
    canvas.setFillGradient(true, 1 << 30, words);
    EXPECT_NE(canvas.context()->rampImage(), ramp);
}

TEST_F(VGContextTest, CanvasSettersMapTheirArguments) {
    VGCanvas canvas(std::make_unique<RecordingBackend>(log));
    canvas.beginFrame(100, 100);
    const struct {
        int given;
        int cap;
    } caps[] = {{1, kVGRoundCap}, {2, kVGSquare}, {0, kVGButt}, {7, kVGButt}, {-1, kVGButt}};
    for (const auto& c : caps) {
        canvas.setLineCap(c.given);
        EXPECT_EQ(canvas.context()->state().lineCap, c.cap) << c.given;
    }
    canvas.setLineWidth(3);
    EXPECT_FLOAT_EQ(canvas.getLineWidth(), 3);
    canvas.translate(50, 50);
    canvas.setTransform(2, 0, 0, 2, 1, 1);
    EXPECT_EQ(canvas.context()->state().xform, (VGTransform{2, 0, 0, 2, 1, 1}));
    // Anticlockwise arcs run counter-clockwise: a positive quarter wraps to three quarters back.
    canvas.beginPath();
    canvas.arc(true, 0, 0, 10, 0, kPi / 2);
    EXPECT_EQ(canvas.context()->commands().size(), 3u + 3 * 7);
}

TEST_F(VGContextTest, CanvasColoursSplitIntoBytes) {
    const VGColor c = VGCanvas::colorOf(0x336699CCu);
    EXPECT_FLOAT_EQ(c.r, 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(c.g, 0x66 / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 0x99 / 255.0f);
    EXPECT_FLOAT_EQ(c.a, 0xCC / 255.0f);
}

TEST_F(VGContextTest, CommandsPastTheCapAreDropped) {
    const size_t before = context->commands().size();
    for (size_t i = 0; i < VGContext::kMaxCommandFloats / 3 + 10; i++) context->lineTo(1, 1);
    EXPECT_LE(context->commands().size(), VGContext::kMaxCommandFloats);
    EXPECT_GT(context->commands().size(), before);
}

}  // namespace
}  // namespace larch
