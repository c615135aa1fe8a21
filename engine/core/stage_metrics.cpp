// The stage metrics' values and their recompute.
#include "engine/core/stage_metrics.h"

#include "engine/core/async_task_system.h"
#include "engine/core/native_context.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace larch {
namespace {

struct StageValues {
    int windowInnerWidth = 0;
    int windowInnerHeight = 0;
    int backingWidth = 0;
    int backingHeight = 0;
    int canvasWidth = 1;
    int canvasHeight = 1;
    // A page's CSS offsets keep their fraction.
    double canvasStyleLeft = 0;
    double canvasStyleTop = 0;
    // Wide enough for the absolute value of every int; a page's CSS length keeps its fraction.
    double canvasStyleWidth = 0;
    double canvasStyleHeight = 0;
    // A page's CSS length of 0: a box of none on that side, where a style size of 0 is free.
    bool widthCollapsed = false;
    bool heightCollapsed = false;
    // The box the canvas shows in, in CSS pixels: the style size with a free side derived.
    double boxWidth = 1;
    double boxHeight = 1;
    // The box as shown, its transform's scale applied.
    double shownWidth = 1;
    double shownHeight = 1;
    double shownLeft = 0;
    double shownTop = 0;
    bool mirroredX = false;
    bool mirroredY = false;
    // The transform's origin: pixels plus a fraction of the box.
    std::array<double, 4> origin{0, 0, 0, 0};
    std::array<float, 6> transform{1, 0, 0, 1, 0, 0};
    bool hasTransform = false;
    float devicePixelRatio = 1;
    std::array<float, 3> canvasScaleFactor{1, 1, 1};
    float scaleX = 1;
    float scaleY = 1;
    float offsetX = 0;
    float offsetY = 0;
    float glOffsetY = 0;
    NativeContext* context = nullptr;
};

StageValues gStage;

double stageLength(double value);

// Where a side of the box as shown starts: the box of `length` at `start`, scaled by `scale` about
// `origin` within it and moved by `translation`; a mirrored side starts where its far edge lands.
double shownStart(double start, double length, double scale, double origin, double translation) {
    const double value = start + translation + origin * (1 - scale) + std::min(0.0, scale * length);
    return std::isfinite(value) ? value : start;
}

// While the window has no size (before start) a division by it would give inf or NaN, later
// truncated to int by viewport mapping; that axis keeps scale 1 and offset 0 until it has one.
void stageRecompute() {
    StageValues& s = gStage;
    const float tx = s.transform[4];
    const float ty = s.transform[5];
    const bool canvasSized = s.canvasWidth != 0 && s.canvasHeight != 0;
    // A canvas without a style size shows at its own size, and a side without one follows the
    // other by the canvas's aspect, as in a browser; a scale of 0 would map every viewport and
    // scissor to nothing.
    const double aspect = canvasSized ? static_cast<double>(s.canvasHeight) / static_cast<double>(s.canvasWidth) : 1;
    double styleWidth = s.canvasStyleWidth;
    double styleHeight = s.canvasStyleHeight;
    const bool widthFree = styleWidth == 0 && !s.widthCollapsed;
    const bool heightFree = styleHeight == 0 && !s.heightCollapsed;
    if (widthFree && heightFree) {
        styleWidth = s.canvasWidth;
        styleHeight = s.canvasHeight;
    } else if (widthFree) {
        styleWidth = canvasSized ? styleHeight / aspect : s.canvasWidth;
    } else if (heightFree) {
        styleHeight = canvasSized ? styleWidth * aspect : s.canvasHeight;
    }
    s.boxWidth = styleWidth;
    s.boxHeight = styleHeight;
    // A scale transform scales the box the page laid out, not the canvas's own size.
    if (s.hasTransform) {
        styleWidth = stageLength(styleWidth * static_cast<double>(s.transform[0]));
        styleHeight = stageLength(styleHeight * static_cast<double>(s.transform[3]));
    }
    s.shownWidth = styleWidth;
    s.shownHeight = styleHeight;
    const double scaleX = s.hasTransform ? s.transform[0] : 1;
    const double scaleY = s.hasTransform ? s.transform[3] : 1;
    s.shownLeft = shownStart(s.canvasStyleLeft, s.boxWidth, scaleX, s.origin[0] + s.origin[1] * s.boxWidth, tx);
    s.shownTop = shownStart(s.canvasStyleTop, s.boxHeight, scaleY, s.origin[2] + s.origin[3] * s.boxHeight, ty);
    s.mirroredX = scaleX < 0;
    s.mirroredY = scaleY < 0;
    if (canvasSized && s.windowInnerWidth != 0) {
        s.scaleX = static_cast<float>(s.backingWidth) / static_cast<float>(s.canvasWidth) *
                   static_cast<float>(styleWidth) / static_cast<float>(s.windowInnerWidth);
    } else {
        s.scaleX = 1;
    }
    if (canvasSized && s.windowInnerHeight != 0) {
        s.scaleY = static_cast<float>(s.backingHeight) / static_cast<float>(s.canvasHeight) *
                   static_cast<float>(styleHeight) / static_cast<float>(s.windowInnerHeight);
    } else {
        s.scaleY = 1;
    }
    s.offsetX = s.windowInnerWidth != 0 ? static_cast<float>(s.shownLeft) / static_cast<float>(s.windowInnerWidth) *
                                              static_cast<float>(s.backingWidth)
                                        : 0;
    s.offsetY = s.windowInnerHeight != 0 ? static_cast<float>(s.shownTop) / static_cast<float>(s.windowInnerHeight) *
                                               static_cast<float>(s.backingHeight)
                                         : 0;
    // GL counts rows from the bottom and viewports drop a fraction of a row: the origin is taken
    // from the picture's whole rows, so that its top lands on the box's top row, not one below.
    s.glOffsetY = s.windowInnerHeight != 0 ? static_cast<float>(s.backingHeight) - s.offsetY -
                                                 static_cast<float>(std::floor(StageMetrics::nearWholePixel(
                                                     static_cast<float>(s.canvasHeight) * s.scaleY)))
                                           : 0;
}

// Truncation toward zero that saturates at the int range (NaN gives 0): scripts choose the
// transform factors, and a float beyond the range has no int value to convert to.
// A CSS length from a page: its size, whatever its sign, within the range the int setters reach;
// not a number is none.
double stageLength(double value) {
    if (std::isnan(value)) return 0;
    return std::min(std::fabs(value), static_cast<double>(std::numeric_limits<int>::max()));
}

// A page's CSS offset: within the int range the int setters reach; not a number is none.
double stageOffset(double value) {
    if (std::isnan(value)) return 0;
    constexpr double kMax = std::numeric_limits<int>::max();
    return std::clamp(value, -kMax, kMax);
}

int stageTrunc(float value) {
    if (std::isnan(value)) return 0;
    if (value <= static_cast<float>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (value >= static_cast<float>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

}  // namespace

void StageMetrics::reset(NativeContext* context) {
    gStage = StageValues{};
    gStage.context = context;
}

void StageMetrics::forgetContext(NativeContext* context) {
    if (gStage.context == context) gStage.context = nullptr;
}

NativeContext* StageMetrics::context() { return gStage.context; }

void StageMetrics::setScreen(int width, int height, float devicePixelRatio) {
    gStage.devicePixelRatio = devicePixelRatio;
    gStage.windowInnerWidth = width;
    gStage.windowInnerHeight = height;
    gStage.backingWidth = stageTrunc(static_cast<float>(width) * devicePixelRatio);
    gStage.backingHeight = stageTrunc(static_cast<float>(height) * devicePixelRatio);
    stageRecompute();
}

void StageMetrics::resize(int width, int height) {
    gStage.windowInnerWidth = width;
    gStage.backingWidth = stageTrunc(gStage.devicePixelRatio * static_cast<float>(width));
    stageRecompute();
    gStage.windowInnerHeight = height;
    gStage.backingHeight = stageTrunc(gStage.devicePixelRatio * static_cast<float>(height));
    stageRecompute();
    if (gStage.context) gStage.context->onResize(width, height);
}

void StageMetrics::setCanvasWidth(int width) {
    StageValues& s = gStage;
    s.canvasWidth = width;
    if (s.canvasStyleWidth == 0 && !s.widthCollapsed) {
        s.canvasStyleWidth = width;
    }
    stageRecompute();
}

void StageMetrics::setCanvasHeight(int height) {
    StageValues& s = gStage;
    s.canvasHeight = height;
    if (s.canvasStyleHeight == 0 && !s.heightCollapsed) {
        s.canvasStyleHeight = height;
    }
    stageRecompute();
}

void StageMetrics::setCanvasStyleLeft(int left) {
    gStage.canvasStyleLeft = left;
    stageRecompute();
}

void StageMetrics::setCanvasStyleTop(int top) {
    gStage.canvasStyleTop = top;
    stageRecompute();
}

void StageMetrics::setCanvasCssLeft(double left) {
    gStage.canvasStyleLeft = stageOffset(left);
    stageRecompute();
}

void StageMetrics::setCanvasCssTop(double top) {
    gStage.canvasStyleTop = stageOffset(top);
    stageRecompute();
}

void StageMetrics::setCanvasStyleWidth(int width) {
    gStage.canvasStyleWidth = static_cast<double>(std::abs(static_cast<int64_t>(width)));
    gStage.widthCollapsed = false;
    stageRecompute();
}

void StageMetrics::setCanvasStyleHeight(int height) {
    gStage.canvasStyleHeight = static_cast<double>(std::abs(static_cast<int64_t>(height)));
    gStage.heightCollapsed = false;
    stageRecompute();
}

void StageMetrics::setCanvasCssWidth(double width) {
    gStage.canvasStyleWidth = stageLength(width);
    gStage.widthCollapsed = !std::isnan(width) && gStage.canvasStyleWidth == 0;
    stageRecompute();
}

void StageMetrics::setCanvasCssHeight(double height) {
    gStage.canvasStyleHeight = stageLength(height);
    gStage.heightCollapsed = !std::isnan(height) && gStage.canvasStyleHeight == 0;
    stageRecompute();
}

void StageMetrics::setCanvasStyleTransform(float a, float b, float c, float d, float tx, float ty) {
    StageValues& s = gStage;
    // The identity is no transform: the box goes back to the style's sizes, or the canvas's own.
    if (a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0) {
        s.transform = {1, 0, 0, 1, 0, 0};
        s.hasTransform = false;
        stageRecompute();
        return;
    }
    if (b == 0 && c == 0) {
        s.transform = {a, b, c, d, tx, ty};
        s.hasTransform = true;
        stageRecompute();
        return;
    }
    // The context is looked up when the task runs: it may be gone by then.
    AsyncTaskSystem::postToMainThread([] {
        if (NativeContext* context = StageMetrics::context()) context->fitViewToScreen();
    });
}

void StageMetrics::setCanvasTransformOrigin(double x, double xFraction, double y, double yFraction) {
    gStage.origin = {stageOffset(x), stageOffset(xFraction), stageOffset(y), stageOffset(yFraction)};
    stageRecompute();
}

void StageMetrics::setCanvasScaleFactor(float f0, float f1, float f2) { gStage.canvasScaleFactor = {f0, f1, f2}; }

int StageMetrics::getWindowInnerWidth() { return gStage.windowInnerWidth; }
int StageMetrics::getWindowInnerHeight() { return gStage.windowInnerHeight; }
int StageMetrics::getBackingWidth() { return gStage.backingWidth; }
int StageMetrics::getBackingHeight() { return gStage.backingHeight; }
int StageMetrics::getCanvasWidth() { return gStage.canvasWidth; }
int StageMetrics::getCanvasHeight() { return gStage.canvasHeight; }
double StageMetrics::getCanvasStyleLeft() { return gStage.canvasStyleLeft; }
double StageMetrics::getCanvasStyleTop() { return gStage.canvasStyleTop; }
double StageMetrics::getCanvasStyleWidth() { return gStage.canvasStyleWidth; }
double StageMetrics::getCanvasStyleHeight() { return gStage.canvasStyleHeight; }
double StageMetrics::getCanvasBoxWidth() { return gStage.boxWidth; }
double StageMetrics::getCanvasBoxHeight() { return gStage.boxHeight; }
double StageMetrics::getCanvasShownWidth() { return gStage.shownWidth; }
double StageMetrics::getCanvasShownHeight() { return gStage.shownHeight; }
double StageMetrics::getCanvasShownLeft() { return gStage.shownLeft; }
double StageMetrics::getCanvasShownTop() { return gStage.shownTop; }
bool StageMetrics::isCanvasMirroredX() { return gStage.mirroredX; }
bool StageMetrics::isCanvasMirroredY() { return gStage.mirroredY; }
bool StageMetrics::hasTransform() { return gStage.hasTransform; }
float StageMetrics::getDevicePixelRatio() { return gStage.devicePixelRatio; }
float StageMetrics::getCanvasScaleFactorX() { return gStage.canvasScaleFactor[1]; }
float StageMetrics::getCanvasScaleFactorY() { return gStage.canvasScaleFactor[2]; }
float StageMetrics::getScaleX() { return gStage.scaleX; }
float StageMetrics::getScaleY() { return gStage.scaleY; }
float StageMetrics::getOffsetX() { return gStage.offsetX; }
float StageMetrics::getOffsetY() { return gStage.offsetY; }
float StageMetrics::getGLOffsetY() { return gStage.glOffsetY; }

double StageMetrics::nearWholePixel(double value) {
    // Well under a CSS layout unit (1/64 px), well over float error at screen sizes.
    constexpr double kTolerance = 1.0 / 256;
    const double whole = std::round(value);
    return std::fabs(value - whole) <= kTolerance ? whole : value;
}

}  // namespace larch
