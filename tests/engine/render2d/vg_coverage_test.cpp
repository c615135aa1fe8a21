// Shapes that cover themselves many times over (a path zigzagging across the canvas, filled or
// stroked): their coverage is measured on the CPU and drawn through a mask, in work that grows with
// their points, their length and the canvas, where the stencil passes paid their points times the
// canvas. The measure is area per pixel by either rule; on real GL the mask draws as the rule says,
// with the paint, the global alpha and the clips in force.
#include "engine/render2d/vg_coverage.h"
#include "tests/engine/render2d/recording_backend.h"
#include "tests/engine/render2d/vg_gl_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace larch::vgtest {
namespace {

struct Point {
    float x, y;
};

// `count` points alternating between the left and the right side of a size x size canvas, at
// heights spread over it: each edge crosses the canvas, and the fan of the path covers it again and
// again.
std::vector<Point> zigzag(int count, float size) {
    std::vector<Point> points;
    for (int i = 0; i < count; ++i)
        points.push_back({i % 2 ? size : 0.0f, static_cast<float>((i * 7919) % static_cast<int>(size)) + 0.5f});
    return points;
}

void trace(VGContext& context, const std::vector<Point>& points) {
    context.beginPath();
    for (const Point& p : points) context.lineTo(p.x, p.y);
    context.closePath();
}

double length(const std::vector<Point>& points) {
    double total = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const Point& a = points[i];
        const Point& b = points[(i + 1) % points.size()];
        total += std::hypot(b.x - a.x, b.y - a.y);
    }
    return total;
}

// What drawing cost, as the backend was handed it: the pixels the GPU's stencil passes draw for a
// fill (fans, fringes and the cover of its box) or a stroke (its strips three times), the box a
// coverage mask is drawn over, and the steps the CPU took measuring coverage.
double pixelWork(const RecordingBackend::Log& log, const VGContext& context, float size) {
    double work = static_cast<double>(context.coverageWork());
    for (const RecordedCall& call : log.calls) {
        VGPathCache cache;
        cache.paths = call.paths;
        cache.verts = call.verts;
        const double box = static_cast<double>(std::max(call.bounds[2] - call.bounds[0], 0.0f)) *
                           std::max(call.bounds[3] - call.bounds[1], 0.0f);
        if (call.op == "fill") work += fillStencilArea(cache, size, size) + box;
        else if (call.op == "stroke") work += strokeStencilArea(cache, size, size);
        else if (call.op == "coverage") work += static_cast<double>(call.mask.size());
    }
    return work;
}

struct WorkCase {
    const char* name;
    bool stroke;
    bool evenOdd;
    float lineWidth;
};

void PrintTo(const WorkCase& c, std::ostream* out) { *out << c.name; }

class CoverageWorkTest : public ::testing::TestWithParam<WorkCase> {};

// Work no larger than a few times what the page gives (its points, the length of its edges and the
// canvas' pixels), however many times the path covers the canvas, and twice the points about twice
// the work.
TEST_P(CoverageWorkTest, APathZigzaggingAcrossTheCanvasCostsWhatItGives) {
    const WorkCase& c = GetParam();
    constexpr float kSize = 512;
    double previous = 0;
    double previousInput = 0;
    for (const int count : {2000, 4000, 8000}) {
        SCOPED_TRACE(count);
        RecordingBackend::Log log;
        std::unique_ptr<VGContext> context = VGContext::create(std::make_unique<RecordingBackend>(log), true);
        ASSERT_TRUE(context);
        context->beginFrame(static_cast<int>(kSize), static_cast<int>(kSize), 1.0f);
        const std::vector<Point> points = zigzag(count, kSize);
        trace(*context, points);
        if (c.stroke) {
            context->setStrokeWidth(c.lineWidth);
            context->stroke();
        } else {
            context->fill(c.evenOdd);
        }
        const double work = pixelWork(log, *context, kSize);
        const double input = count + length(points) + kSize * kSize;
        EXPECT_LT(work, 4 * input) << "work " << work << " for points, length and pixels " << input;
        if (previous > 0) EXPECT_LT(work / previous, 1.25 * input / previousInput) << previous << " then " << work;
        previous = work;
        previousInput = input;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CoverageWorkTest,
                         ::testing::Values(WorkCase{"FillNonZero", false, false, 0},
                                           WorkCase{"FillEvenOdd", false, true, 0},
                                           WorkCase{"StrokeOnePixel", true, false, 1},
                                           WorkCase{"StrokeTenPixels", true, false, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

// Area per pixel: a pixel an edge halves is half covered, one inside whole, one outside not; the
// even-odd rule empties where two shapes overlap, the non-zero one does not.
TEST(CoverageTest, EachPixelIsCoveredByTheAreaOfItTheShapeTakes) {
    const auto measure = [](const std::vector<std::vector<VGPoint>>& shapes, bool evenOdd) {
        VGCoverage coverage;
        EXPECT_TRUE(coverage.begin({0, 0, 4, 2}, 4, 2));
        for (const std::vector<VGPoint>& shape : shapes) coverage.addPolygon(shape);
        return coverage.finish(evenOdd).alpha;
    };
    const auto rect = [](float x0, float y0, float x1, float y1) {
        std::vector<VGPoint> points(4);
        points[0].x = x0, points[0].y = y0, points[1].x = x1, points[1].y = y0;
        points[2].x = x1, points[2].y = y1, points[3].x = x0, points[3].y = y1;
        return points;
    };
    EXPECT_EQ(measure({rect(0.5f, 0, 2.5f, 1)}, false), (std::vector<uint8_t>{128, 255, 128, 0, 0, 0, 0, 0}));
    EXPECT_EQ(measure({rect(0, 0.25f, 4, 1.75f)}, false),
              (std::vector<uint8_t>{191, 191, 191, 191, 191, 191, 191, 191}));
    EXPECT_EQ(measure({rect(0, 0, 2, 2), rect(1, 0, 3, 2)}, false),
              (std::vector<uint8_t>{255, 255, 255, 0, 255, 255, 255, 0}));
    EXPECT_EQ(measure({rect(0, 0, 2, 2), rect(1, 0, 3, 2)}, true), (std::vector<uint8_t>{255, 0, 255, 0, 255, 0, 255, 0}));
    // A shape reaching past the box on the left covers from the box's edge.
    EXPECT_EQ(measure({rect(-5, 0, 1.5f, 1)}, false), (std::vector<uint8_t>{255, 128, 0, 0, 0, 0, 0, 0}));
    // Coordinates a page may give: far past any box, or edges all but level, measure what lies in
    // the box; edges at no number add nothing.
    EXPECT_EQ(measure({rect(-1e30f, 0.5f, 1e30f, 1.5f)}, false),
              (std::vector<uint8_t>{128, 128, 128, 128, 128, 128, 128, 128}));
    std::vector<VGPoint> sliver = rect(-1e30f, 0.5f, 1e30f, 0.5f);
    sliver[1].y = sliver[2].y = 0.50001f;
    const std::vector<uint8_t> thin = measure({sliver}, false);
    EXPECT_TRUE(std::all_of(thin.begin(), thin.end(), [](uint8_t a) { return a <= 1; }));
    std::vector<VGPoint> broken = rect(0, 0, 4, 2);
    broken[2].x = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(measure({broken}, false).size(), 8u);
}

class CoverageGLTest : public VGGLTest {
protected:
    void SetUp() override {
        VGGLTest::SetUp();
        if (HasFatalFailure()) return;
        makeCanvas(kSize, kSize);
        if (HasFatalFailure()) return;
        context->beginFrame(kSize, kSize, 1.0f);
    }
    bool drewCoverage() const {
        return std::any_of(backend->calls().begin(), backend->calls().end(),
                           [](const VGGLBackend::Call& call) { return call.type == VGGLBackend::kCoverage; });
    }
    static constexpr int kSize = 256;
};

// The winding of the closed path round the point, and its distance from the nearest edge.
int winding(const std::vector<Point>& points, float x, float y, float& distance) {
    int turns = 0;
    distance = 1e9f;
    for (size_t i = 0; i < points.size(); ++i) {
        const Point& a = points[i];
        const Point& b = points[(i + 1) % points.size()];
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        distance = std::min(distance, std::hypot(a.x + t * dx - x, a.y + t * dy - y));
        if ((a.y <= y) != (b.y <= y)) {
            const float cross = a.x + (y - a.y) / dy * dx;
            if (cross > x) turns += a.y < b.y ? 1 : -1;
        }
    }
    return turns;
}

TEST_F(CoverageGLTest, AZigzagFillIsDrawnByItsRuleThroughItsCoverage) {
    const std::vector<Point> points = zigzag(101, kSize);
    for (const bool evenOdd : {false, true}) {
        SCOPED_TRACE(evenOdd ? "even-odd" : "non-zero");
        context->beginFrame(kSize, kSize, 1.0f);
        context->clearRect(0, 0, kSize, kSize);
        context->setFillColor({1, 0, 0, 1});
        trace(*context, points);
        context->fill(evenOdd);
        EXPECT_TRUE(drewCoverage());
        context->endFrame(true);
        const platform::GLFrame frame = read();
        int checked = 0, wrong = 0;
        for (int y = 0; y < kSize; y += 3) {
            for (int x = 0; x < kSize; x += 3) {
                float distance = 0;
                const int turns = winding(points, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, distance);
                if (distance < 1.5f) continue;
                const bool inside = evenOdd ? turns % 2 != 0 : turns != 0;
                ++checked;
                if (!near(at(frame, x, y), inside ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 0, 0})) ++wrong;
            }
        }
        EXPECT_GT(checked, 1000);
        EXPECT_EQ(wrong, 0) << "of " << checked;
    }
    EXPECT_FALSE(loggedGLError());
}

// Distance from the point to the nearest segment of the open polyline.
float distanceToLine(const std::vector<Point>& points, float x, float y) {
    float distance = 1e9f;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Point& a = points[i];
        const Point& b = points[i + 1];
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        distance = std::min(distance, std::hypot(a.x + t * dx - x, a.y + t * dy - y));
    }
    return distance;
}

TEST_F(CoverageGLTest, AZigzagStrokeCoversItsWidthThroughItsCoverage) {
    const std::vector<Point> points = zigzag(121, kSize);
    context->setStrokeColor({0, 0, 1, 1});
    context->setStrokeWidth(6);
    context->beginPath();
    for (const Point& p : points) context->lineTo(p.x, p.y);
    context->stroke();
    EXPECT_TRUE(drewCoverage());
    context->endFrame(true);
    const platform::GLFrame frame = read();
    int inner = 0, outer = 0, wrong = 0;
    for (int y = 2; y < kSize - 2; y += 2) {
        for (int x = 2; x < kSize - 2; x += 2) {
            const float distance = distanceToLine(points, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            if (distance < 1.5f) {
                ++inner;
                wrong += !near(at(frame, x, y), Rgba{0, 0, 255, 255});
            } else if (distance > 4.5f) {
                ++outer;
                wrong += !near(at(frame, x, y), Rgba{0, 0, 0, 0});
            }
        }
    }
    EXPECT_GT(inner, 100);
    EXPECT_GT(outer, 100);
    EXPECT_EQ(wrong, 0) << "of " << inner << " on the lines and " << outer << " off them";
    EXPECT_FALSE(loggedGLError());
}

// The paint takes the global alpha, and the coverage draws only where the clip in force holds.
TEST_F(CoverageGLTest, CoverageTakesTheGlobalAlphaAndTheClip) {
    const std::vector<Point> points = zigzag(101, kSize);
    context->save();
    context->beginPath();
    context->rect(0, 0, kSize / 2, kSize);
    context->clip();
    context->setGlobalAlpha(0.5f);
    context->setFillColor({0, 1, 0, 1});
    trace(*context, points);
    context->fill();
    context->restore();
    EXPECT_TRUE(drewCoverage());
    context->endFrame(true);
    const platform::GLFrame frame = read();
    int left = 0, right = 0;
    for (int y = 0; y < kSize; y += 3) {
        for (int x = 0; x < kSize; x += 3) {
            float distance = 0;
            if (winding(points, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, distance) == 0 ||
                distance < 1.5f || std::abs(x - kSize / 2) < 2)
                continue;
            if (x < kSize / 2) left += !near(at(frame, x, y), Rgba{0, 128, 0, 128}, 2);
            else right += !near(at(frame, x, y), Rgba{0, 0, 0, 0});
        }
    }
    EXPECT_EQ(left, 0) << "half green inside the clip";
    EXPECT_EQ(right, 0) << "nothing outside it";
    EXPECT_FALSE(loggedGLError());
}

// A ring of points alternating between radii 30 and 31, each a sharp turn whose fringe spikes out:
// past what a frame may hold as a fill with fringes (which dropped it), it is drawn through its
// coverage, all of it.
TEST_F(CoverageGLTest, ARingOfSharpTurnsPastWhatAFrameHoldsIsDrawn) {
    constexpr int kPoints = 400000;
    context->beginPath();
    for (int i = 0; i < kPoints; i++) {
        const float a = static_cast<float>(i) * 2 * std::numbers::pi_v<float> / static_cast<float>(kPoints);
        const float r = i % 2 ? 31.0f : 30.0f;
        context->lineTo(50 + std::cos(a) * r, 50 + std::sin(a) * r);
    }
    context->closePath();
    context->setFillColor({1, 0, 0, 1});
    context->fill();
    EXPECT_TRUE(drewCoverage());
    context->endFrame(true);
    const platform::GLFrame frame = read();
    for (const auto& [x, y] : {std::pair{50, 50}, std::pair{22, 50}, std::pair{50, 78}, std::pair{78, 50}})
        EXPECT_TRUE(near(at(frame, x, y), Rgba{255, 0, 0, 255})) << x << "," << y;
    for (const auto& [x, y] : {std::pair{50, 10}, std::pair{50, 90}, std::pair{10, 50}, std::pair{150, 150}})
        EXPECT_TRUE(near(at(frame, x, y), Rgba{0, 0, 0, 0})) << x << "," << y;
    EXPECT_FALSE(loggedGLError());
}

}  // namespace
}  // namespace larch::vgtest
