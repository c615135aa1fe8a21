// Stage metrics: window, backing, canvas and style sizes and the scale and offset they give.
#include "engine/core/stage_metrics.h"

#include "engine/core/native_context.h"
#include "engine/core/script/script_convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace larch {
namespace {

class StageMetricsTest : public ::testing::Test {
protected:
    void SetUp() override { StageMetrics::reset(nullptr); }
    void TearDown() override { StageMetrics::reset(nullptr); }
};

struct StageCase {
    const char* name;
    int windowWidth, windowHeight;
    float ratio;
    int canvasWidth, canvasHeight;
    int styleLeft, styleTop, styleWidth, styleHeight;
    float scaleX, scaleY, offsetX, offsetY;
    float glOffsetY;  // the canvas's lowest row, counted up from the backing's bottom as GL does
};

TEST_F(StageMetricsTest, ScaleAndOffsetTable) {
    const StageCase cases[] = {
        {"one to one on a 2x screen", 375, 667, 2, 750, 1334, 0, 0, 375, 667, 1, 1, 0, 0, 0},
        {"style placed at (10, 20)", 375, 667, 2, 750, 1334, 10, 20, 375, 667, 1, 1, 20, 40, -40},
        {"canvas half the backing", 375, 667, 2, 375, 667, 0, 0, 375, 667, 2, 2, 0, 0, 0},
        {"style half the window", 400, 300, 1, 400, 300, 0, 0, 200, 150, 0.5f, 0.5f, 0, 0, 150},
        {"zero canvas", 375, 667, 2, 0, 0, 5, 5, 300, 300, 1, 1, 10, 10, 1324},
        {"zero window", 0, 0, 2, 750, 1334, 10, 20, 375, 667, 1, 1, 0, 0, 0},
        {"zero window width only", 0, 100, 1, 100, 100, 10, 20, 100, 100, 1, 1, 0, 20, -20},
    };
    for (const StageCase& c : cases) {
        SCOPED_TRACE(c.name);
        StageMetrics::reset(nullptr);
        StageMetrics::setScreen(c.windowWidth, c.windowHeight, c.ratio);
        StageMetrics::setCanvasStyleWidth(c.styleWidth);
        StageMetrics::setCanvasStyleHeight(c.styleHeight);
        StageMetrics::setCanvasStyleLeft(c.styleLeft);
        StageMetrics::setCanvasStyleTop(c.styleTop);
        StageMetrics::setCanvasWidth(c.canvasWidth);
        StageMetrics::setCanvasHeight(c.canvasHeight);
        EXPECT_EQ(StageMetrics::getBackingWidth(), static_cast<int>(c.windowWidth * c.ratio));
        EXPECT_EQ(StageMetrics::getBackingHeight(), static_cast<int>(c.windowHeight * c.ratio));
        EXPECT_FLOAT_EQ(StageMetrics::getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(StageMetrics::getScaleY(), c.scaleY);
        EXPECT_FLOAT_EQ(StageMetrics::getOffsetX(), c.offsetX);
        EXPECT_FLOAT_EQ(StageMetrics::getOffsetY(), c.offsetY);
        EXPECT_FLOAT_EQ(StageMetrics::getGLOffsetY(), c.glOffsetY);
        for (float value : {StageMetrics::getScaleX(), StageMetrics::getScaleY(), StageMetrics::getOffsetX(),
                            StageMetrics::getOffsetY(), StageMetrics::getGLOffsetY()})
            EXPECT_TRUE(std::isfinite(value));
    }
}

TEST_F(StageMetricsTest, DefaultsBeforeAnyScreenAreFinite) {
    EXPECT_EQ(StageMetrics::getWindowInnerWidth(), 0);
    EXPECT_EQ(StageMetrics::getCanvasWidth(), 1);
    EXPECT_EQ(StageMetrics::getCanvasHeight(), 1);
    EXPECT_FLOAT_EQ(StageMetrics::getDevicePixelRatio(), 1);
    // A style set before the window has a size must not make the derived values inf or NaN.
    StageMetrics::setCanvasStyleLeft(30);
    StageMetrics::setCanvasStyleWidth(100);
    EXPECT_FLOAT_EQ(StageMetrics::getScaleX(), 1);
    EXPECT_FLOAT_EQ(StageMetrics::getOffsetX(), 0);
}

TEST_F(StageMetricsTest, ACanvasWithoutAStyleSizeShowsAtItsOwnSize) {
    // Only the window known: the canvas (1 x 1 until the game sizes it) has no style size.
    StageMetrics::setScreen(400, 300, 2);
    EXPECT_EQ(StageMetrics::getCanvasStyleWidth(), 0);
    EXPECT_FLOAT_EQ(StageMetrics::getScaleX(), 2);
    EXPECT_FLOAT_EQ(StageMetrics::getScaleY(), 2);
    // One side styled: the other follows it by the canvas's aspect, as a browser sizes it.
    StageMetrics::setCanvasStyleWidth(200);
    // 800 backing pixels / 1 canvas pixel x 200 / 400 points; 600 / 1 x 200 / 300.
    EXPECT_FLOAT_EQ(StageMetrics::getScaleX(), 400);
    EXPECT_FLOAT_EQ(StageMetrics::getScaleY(), 400);
    EXPECT_EQ(StageMetrics::getCanvasStyleHeight(), 0);
    EXPECT_EQ(StageMetrics::getCanvasBoxWidth(), 200);
    EXPECT_EQ(StageMetrics::getCanvasBoxHeight(), 200);
    // A 200 x 100 canvas: 300 wide shows 150 high, 50 high shows 100 wide.
    StageMetrics::setCanvasWidth(200);
    StageMetrics::setCanvasHeight(100);
    StageMetrics::setCanvasStyleWidth(300);
    StageMetrics::setCanvasStyleHeight(0);
    EXPECT_FLOAT_EQ(StageMetrics::getScaleX(), 3);
    EXPECT_FLOAT_EQ(StageMetrics::getScaleY(), 3);
    EXPECT_EQ(StageMetrics::getCanvasBoxWidth(), 300);
    EXPECT_EQ(StageMetrics::getCanvasBoxHeight(), 150);
    StageMetrics::setCanvasStyleWidth(0);
    StageMetrics::setCanvasStyleHeight(50);
    EXPECT_FLOAT_EQ(StageMetrics::getScaleX(), 1);
    EXPECT_FLOAT_EQ(StageMetrics::getScaleY(), 1);
    EXPECT_EQ(StageMetrics::getCanvasBoxWidth(), 100);
    EXPECT_EQ(StageMetrics::getCanvasBoxHeight(), 50);
    // Neither side styled: the canvas's own size; a canvas without pixels keeps its size too.
    StageMetrics::setCanvasStyleHeight(0);
    EXPECT_EQ(StageMetrics::getCanvasBoxWidth(), 200);
    EXPECT_EQ(StageMetrics::getCanvasBoxHeight(), 100);
    StageMetrics::setCanvasHeight(0);
    StageMetrics::setCanvasStyleWidth(300);
    EXPECT_EQ(StageMetrics::getCanvasBoxWidth(), 300);
    EXPECT_EQ(StageMetrics::getCanvasBoxHeight(), 0);
}

// A page's CSS length keeps its fraction in the style, the box and the scale; what is no size
// (not a number) is none, and what is beyond the int setters' reach is held at it.
TEST_F(StageMetricsTest, CssLengthsKeepTheirFractions) {
    const struct {
        double written;
        double style;
        double boxWidth, boxHeight;  // a 400 x 150 canvas styled this wide
    } cases[] = {
        {187.5, 187.5, 187.5, 70.3125},
        {-187.5, 187.5, 187.5, 70.3125},
        {0.25, 0.25, 0.25, 0.09375},
        // A page's 0 is a box of none, as a browser lays it out; not a number is no width.
        {0, 0, 0, 0},
        {NAN, 0, 400, 150},
        {INFINITY, 2147483647.0, 2147483647.0, 2147483647.0 * 150 / 400},
    };
    StageMetrics::setScreen(600, 800, 2);
    StageMetrics::setCanvasWidth(400);
    StageMetrics::setCanvasHeight(150);
    StageMetrics::setCanvasStyleWidth(0);
    StageMetrics::setCanvasStyleHeight(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        StageMetrics::setCanvasCssWidth(c.written);
        EXPECT_EQ(StageMetrics::getCanvasStyleWidth(), c.style);
        EXPECT_EQ(StageMetrics::getCanvasBoxWidth(), c.boxWidth);
        EXPECT_DOUBLE_EQ(StageMetrics::getCanvasBoxHeight(), c.boxHeight);
        EXPECT_TRUE(std::isfinite(StageMetrics::getScaleX()));
    }
    // The height written with a fraction shows the canvas that high: 187.5 of 800 points.
    StageMetrics::setCanvasCssWidth(500);
    StageMetrics::setCanvasCssHeight(187.5);
    EXPECT_EQ(StageMetrics::getCanvasBoxHeight(), 187.5);
    EXPECT_FLOAT_EQ(StageMetrics::getScaleY(), 1600.0f / 150 * 187.5f / 800);
}

TEST_F(StageMetricsTest, CanvasSizeFillsAnUnsetStyleOnce) {
    StageMetrics::setScreen(320, 568, 2);
    StageMetrics::setCanvasWidth(640);
    EXPECT_EQ(StageMetrics::getCanvasStyleWidth(), 640);
    StageMetrics::setCanvasWidth(320);
    EXPECT_EQ(StageMetrics::getCanvasStyleWidth(), 640);
    EXPECT_EQ(StageMetrics::getCanvasWidth(), 320);
    StageMetrics::setCanvasStyleWidth(-200);
    StageMetrics::setCanvasStyleHeight(-100);
    EXPECT_EQ(StageMetrics::getCanvasStyleWidth(), 200);
    EXPECT_EQ(StageMetrics::getCanvasStyleHeight(), 100);
}

// The device's scale gives the style size, at once and at each later canvas size; the style
// then maps the canvas as any style does.
TEST_F(StageMetricsTest, TheDevicesScaleSizesTheStyle) {
    StageMetrics::setScreen(320, 568, 2);
    StageMetrics::setCanvasWidth(640);
    StageMetrics::setCanvasHeight(1136);
    StageMetrics::setCanvasStyleTransform(0.5f, 0, 0, 0.5f, 0, 0);
    EXPECT_TRUE(StageMetrics::hasTransform());
    EXPECT_FALSE(StageMetrics::isCanvasTurned());
    EXPECT_EQ(StageMetrics::getCanvasStyleWidth(), 320);
    EXPECT_EQ(StageMetrics::getCanvasStyleHeight(), 568);
    EXPECT_EQ(StageMetrics::getCanvasShownWidth(), 320);
    EXPECT_EQ(StageMetrics::getCanvasShownHeight(), 568);
    EXPECT_EQ(StageMetrics::getCanvasShownLeft(), 0);
    // 640 canvas pixels over 320 points at twice their pixels: one to one.
    EXPECT_FLOAT_EQ(StageMetrics::getScaleX(), 1);
    EXPECT_FLOAT_EQ(StageMetrics::getScaleY(), 1);
    StageMetrics::setCanvasWidth(800);
    EXPECT_EQ(StageMetrics::getCanvasStyleWidth(), 400);
    // The translation moves the offset like the style position does.
    StageMetrics::setCanvasStyleTransform(0.5f, 0, 0, 0.5f, 16, 8);
    EXPECT_FLOAT_EQ(StageMetrics::getOffsetX(), 32);
    EXPECT_FLOAT_EQ(StageMetrics::getOffsetY(), 16);
}

TEST_F(StageMetricsTest, APagesScaleScalesTheBoxNotTheStyleSize) {
    StageMetrics::setScreen(320, 568, 2);
    StageMetrics::setCanvasWidth(640);
    StageMetrics::setCanvasHeight(1136);
    StageMetrics::setCanvasCssTransform(0.5f, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(StageMetrics::hasTransform());
    EXPECT_EQ(StageMetrics::getCanvasStyleWidth(), 640);
    EXPECT_EQ(StageMetrics::getCanvasBoxWidth(), 640);
    EXPECT_EQ(StageMetrics::getCanvasShownWidth(), 320);
    EXPECT_EQ(StageMetrics::getCanvasShownHeight(), 568);
    EXPECT_FLOAT_EQ(StageMetrics::getScaleX(), 1);
    // A style left free follows the canvas's size, scaled.
    StageMetrics::setCanvasStyleWidth(0);
    StageMetrics::setCanvasStyleHeight(0);
    StageMetrics::setCanvasWidth(800);
    EXPECT_EQ(StageMetrics::getCanvasShownWidth(), 400);
    // The page's CSS width is what the transform scales: 300px shows 150 wide.
    StageMetrics::setCanvasCssWidth(300);
    EXPECT_EQ(StageMetrics::getCanvasStyleWidth(), 300);
    EXPECT_EQ(StageMetrics::getCanvasBoxWidth(), 300);
    EXPECT_EQ(StageMetrics::getCanvasShownWidth(), 150);
    // The identity is no transform.
    StageMetrics::setCanvasCssTransform(1, 0, 0, 1, 0, 0, 0, 0, 0, 0);
    EXPECT_FALSE(StageMetrics::hasTransform());
    EXPECT_EQ(StageMetrics::getCanvasShownWidth(), 300);
}

// A page's transform about its origin: a mirrored side shows turned about in place of its box,
// scaled about the origin, and a page's offsets keep their fraction; a CSS 0 is a box of none.
TEST_F(StageMetricsTest, APagesTransformTurnsAboutItsOriginAndMirrors) {
    StageMetrics::setScreen(320, 200, 2);
    StageMetrics::setCanvasWidth(100);
    StageMetrics::setCanvasHeight(50);
    StageMetrics::setCanvasTransformOrigin(0, 0.5, 0, 0.5);
    StageMetrics::setCanvasCssTransform(-1, 0, 0, 1, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(StageMetrics::isCanvasMirroredX());
    EXPECT_FALSE(StageMetrics::isCanvasMirroredY());
    EXPECT_EQ(StageMetrics::getCanvasShownLeft(), 0);
    EXPECT_EQ(StageMetrics::getCanvasShownWidth(), 100);
    EXPECT_FLOAT_EQ(StageMetrics::getScaleX(), 2);
    EXPECT_FLOAT_EQ(StageMetrics::getOffsetX(), 0);
    // Half size about the centre: a quarter in from each side.
    StageMetrics::setCanvasCssTransform(0.5f, 0, 0, 0.5f, 10, 20, 0, 0, 0, 0);
    EXPECT_FALSE(StageMetrics::isCanvasMirroredX());
    EXPECT_EQ(StageMetrics::getCanvasShownLeft(), 35);
    EXPECT_EQ(StageMetrics::getCanvasShownTop(), 32.5);
    EXPECT_FLOAT_EQ(StageMetrics::getOffsetY(), 65);
    // About the top left at a fractional offset, mirrored: the box ends where it began.
    StageMetrics::setCanvasTransformOrigin(0, 0, 0, 0);
    StageMetrics::setCanvasCssLeft(150.5);
    StageMetrics::setCanvasCssTransform(-1, 0, 0, -1, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(StageMetrics::isCanvasMirroredY());
    EXPECT_EQ(StageMetrics::getCanvasShownLeft(), 50.5);
    EXPECT_EQ(StageMetrics::getCanvasShownTop(), -50);
    EXPECT_FLOAT_EQ(StageMetrics::getOffsetX(), 101);
    // A CSS width of 0 shows nothing, its height following; the device's 0 is a free side again.
    StageMetrics::setCanvasCssTransform(1, 0, 0, 1, 0, 0, 0, 0, 0, 0);
    StageMetrics::setCanvasStyleHeight(0);
    StageMetrics::setCanvasCssWidth(0);
    StageMetrics::setCanvasWidth(200);
    EXPECT_EQ(StageMetrics::getCanvasBoxWidth(), 0);
    EXPECT_EQ(StageMetrics::getCanvasBoxHeight(), 0);
    EXPECT_FLOAT_EQ(StageMetrics::getScaleX(), 0);
    StageMetrics::setCanvasStyleWidth(0);
    EXPECT_EQ(StageMetrics::getCanvasBoxWidth(), 200);
}

struct PlacedCase {
    const char* name;
    bool page;  // a page's CSS transform; else the device's
    double left, top, width, height;  // the style
    std::array<float, 6> transform;
    std::array<double, 4> fractions;  // the page's translation in fractions of its box
    std::array<double, 4> shown;      // left, top, width, height
    bool turned;
    std::array<double, 2> topLeft;  // backing pixel of canvas pixel (0, 0)
    std::array<double, 2> farEnd;   // backing pixel of canvas pixel (750, 1334)
};

// A 750 x 1334 canvas on a 375 x 667 window at twice its points, its transform about the box's
// centre (a page's default origin): where the box shows (a browser's rect: the bounds of the
// turned box) and where the canvas's corners land in backing pixels, as a browser draws them.
TEST_F(StageMetricsTest, TransformsPlaceTheCanvasAsABrowserDoes) {
    const PlacedCase cases[] = {
        {"quarter turn", true, 0, 0, 375, 667, {0, 1, -1, 0, 0, 0}, {}, {-146, 146, 667, 375}, true,
         {1042, 292}, {-292, 1042}},
        {"quarter turn back", true, 0, 0, 375, 667, {0, -1, 1, 0, 0, 0}, {}, {-146, 146, 667, 375}, true,
         {-292, 1042}, {1042, 292}},
        {"half turn", true, 0, 0, 375, 667, {-1, 0, 0, -1, 0, 0}, {}, {0, 0, 375, 667}, false, {750, 1334}, {0, 0}},
        {"turn then halve", true, 0, 0, 375, 667, {0, 0.5f, -0.5f, 0, 0, 0}, {}, {20.75, 239.75, 333.5, 187.5}, true,
         {708.5, 479.5}, {41.5, 854.5}},
        {"translate then halve", true, 0, 0, 375, 667, {0.5f, 0, 0, 0.5f, 10, 20}, {}, {103.75, 186.75, 187.5, 333.5},
         false, {207.5, 373.5}, {582.5, 1040.5}},
        {"centred by -50%", true, 187.5, 333.5, 200, 300, {1, 0, 0, 1, 0, 0}, {-0.5, 0, 0, -0.5}, {87.5, 183.5, 200, 300},
         false, {175, 367}, {575, 967}},
        // scale(0.5) translate(-50%, -50%): the translation is scaled too.
        {"halved, then moved back half its box", true, 187.5, 333.5, 200, 300, {0.5f, 0, 0, 0.5f, 0, 0},
         {-0.25, 0, 0, -0.25}, {187.5, 333.5, 100, 150}, false, {375, 667}, {575, 967}},
        {"the device's quarter turn", false, 0, 0, 375, 667, {0, 1, -1, 0, 0, 0}, {}, {-146, 146, 667, 375}, true,
         {1042, 292}, {-292, 1042}},
    };
    for (const PlacedCase& c : cases) {
        SCOPED_TRACE(c.name);
        StageMetrics::reset(nullptr);
        StageMetrics::setScreen(375, 667, 2);
        StageMetrics::setCanvasWidth(750);
        StageMetrics::setCanvasHeight(1334);
        StageMetrics::setCanvasCssWidth(c.width);
        StageMetrics::setCanvasCssHeight(c.height);
        StageMetrics::setCanvasCssLeft(c.left);
        StageMetrics::setCanvasCssTop(c.top);
        const auto& t = c.transform;
        if (c.page) {
            StageMetrics::setCanvasTransformOrigin(0, 0.5, 0, 0.5);
            StageMetrics::setCanvasCssTransform(t[0], t[1], t[2], t[3], t[4], t[5], c.fractions[0], c.fractions[1],
                                                c.fractions[2], c.fractions[3]);
        } else {
            StageMetrics::setCanvasStyleTransform(t[0], t[1], t[2], t[3], t[4], t[5]);
        }
        EXPECT_EQ(StageMetrics::isCanvasTurned(), c.turned);
        EXPECT_DOUBLE_EQ(StageMetrics::getCanvasShownLeft(), c.shown[0]);
        EXPECT_DOUBLE_EQ(StageMetrics::getCanvasShownTop(), c.shown[1]);
        EXPECT_DOUBLE_EQ(StageMetrics::getCanvasShownWidth(), c.shown[2]);
        EXPECT_DOUBLE_EQ(StageMetrics::getCanvasShownHeight(), c.shown[3]);
        // A CSS transform leaves the style size the page's.
        EXPECT_EQ(StageMetrics::getCanvasStyleWidth(), c.width);
        EXPECT_EQ(StageMetrics::getCanvasStyleHeight(), c.height);
        const std::array<double, 6> p = StageMetrics::getCanvasPlacement();
        EXPECT_NEAR(p[4], c.topLeft[0], 1e-6);
        EXPECT_NEAR(p[5], c.topLeft[1], 1e-6);
        EXPECT_NEAR(p[0] * 750 + p[2] * 1334 + p[4], c.farEnd[0], 1e-6);
        EXPECT_NEAR(p[1] * 750 + p[3] * 1334 + p[5], c.farEnd[1], 1e-6);
        // An unturned canvas's viewport mapping says the same.
        if (!c.turned) {
            EXPECT_FLOAT_EQ(StageMetrics::getOffsetX(), static_cast<float>(std::min(c.topLeft[0], c.farEnd[0])));
            EXPECT_FLOAT_EQ(StageMetrics::getScaleX(), static_cast<float>(std::fabs(p[0])));
        }
    }
}

TEST_F(StageMetricsTest, ResizeUpdatesWindowAndBacking) {
    NativeContext context;
    StageMetrics::reset(&context);
    StageMetrics::setScreen(320, 480, 2);
    StageMetrics::setCanvasWidth(640);
    StageMetrics::setCanvasHeight(960);
    StageMetrics::resize(480, 320);
    EXPECT_EQ(StageMetrics::getWindowInnerWidth(), 480);
    EXPECT_EQ(StageMetrics::getBackingWidth(), 960);
    EXPECT_EQ(StageMetrics::getBackingHeight(), 640);
    StageMetrics::setCanvasScaleFactor(3, 4, 5);
    EXPECT_FLOAT_EQ(StageMetrics::getCanvasScaleFactorX(), 4);
    EXPECT_FLOAT_EQ(StageMetrics::getCanvasScaleFactorY(), 5);
}

// Script numbers reach the setters through ToInt32; the extremes must neither overflow nor wrap
// into a negative style size.
TEST_F(StageMetricsTest, ExtremeScriptSizesStoreTheirExactAbsoluteValue) {
    struct ExtremeCase {
        double scriptValue;
        double style;
    };
    const ExtremeCase cases[] = {
        {2147483648.0, 2147483648.0},  // ToInt32 gives INT_MIN
        {-2147483648.0, 2147483648.0},
        {-2147483647.0, 2147483647.0},
        {2147483647.0, 2147483647.0},
        {-2147483649.0, 2147483647.0},
        {4294967296.0 + 5, 5},
        {-4294967296.0 - 7.9, 7},
        {1e300, 0},
        {-INFINITY, 0},
        {NAN, 0},
    };
    StageMetrics::setScreen(375, 667, 2);
    StageMetrics::setCanvasWidth(750);
    StageMetrics::setCanvasHeight(1334);
    for (const ExtremeCase& c : cases) {
        SCOPED_TRACE(c.scriptValue);
        StageMetrics::setCanvasStyleWidth(ecmaToInt32(c.scriptValue));
        StageMetrics::setCanvasStyleHeight(ecmaToInt32(c.scriptValue));
        EXPECT_EQ(StageMetrics::getCanvasStyleWidth(), c.style);
        EXPECT_EQ(StageMetrics::getCanvasStyleHeight(), c.style);
        EXPECT_GE(StageMetrics::getScaleX(), 0.0f);
        EXPECT_FALSE(std::isnan(StageMetrics::getScaleY()));
    }
}

TEST_F(StageMetricsTest, TransformsBeyondTheIntRangeSaturateTheShownSize) {
    StageMetrics::setScreen(375, 667, 2);
    StageMetrics::setCanvasWidth(std::numeric_limits<int>::max());
    StageMetrics::setCanvasHeight(std::numeric_limits<int>::min());
    StageMetrics::setCanvasStyleTransform(1e30f, 0, 0, 1e30f, 0, 0);
    EXPECT_EQ(StageMetrics::getCanvasShownWidth(), std::numeric_limits<int>::max());
    EXPECT_EQ(StageMetrics::getCanvasShownHeight(), std::numeric_limits<int>::max());
    // Not a number sizes no style: that side follows the other.
    StageMetrics::setCanvasStyleTransform(INFINITY, 0, 0, NAN, 0, 0);
    EXPECT_EQ(StageMetrics::getCanvasShownWidth(), std::numeric_limits<int>::max());
    EXPECT_EQ(StageMetrics::getCanvasStyleHeight(), 0);
    EXPECT_TRUE(std::isfinite(StageMetrics::getCanvasShownHeight()));
    EXPECT_FALSE(std::isnan(StageMetrics::getScaleY()));
    StageMetrics::setCanvasWidth(0);
    EXPECT_FALSE(std::isnan(StageMetrics::getScaleX())) << "inf times 0 is NaN";
}

}  // namespace
}  // namespace larch
