// The stage metrics' values and their recompute.
#include "engine/core/stage_metrics.h"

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
    // a, b, c, d, tx, ty as CSS orders a matrix: x' = a x + c y + tx, y' = b x + d y + ty.
    std::array<float, 6> transform{1, 0, 0, 1, 0, 0};
    // A page's translation in fractions of its box: x of the width, x of the height, y of each.
    std::array<double, 4> translateFraction{0, 0, 0, 0};
    bool hasTransform = false;
    // The transform came from a page's CSS: it turns the box about the page's origin. The
    // device's own scale is in the style size instead, and its turn is about the box's centre.
    bool pageTransform = false;
    // The device's scale gives the style size, then and at each canvas size.
    bool sizesFromTransform = false;
    bool turned = false;
    // Canvas pixels to backing pixels: x = a cx + c cy + e, y = b cx + d cy + f (rows down).
    std::array<double, 6> placement{1, 0, 0, 1, 0, 0};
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

// A value past double's reach (a script's scale of 1e30 times a huge box) keeps `fallback`.
double stageFiniteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

// The box's transform as one affine map from box points (CSS pixels from its top left) to the
// page: linear part a, b, c, d (CSS's order) and the page position of box point (0, 0).
struct StageBoxMap {
    double a = 1, b = 0, c = 0, d = 1;
    double x = 0, y = 0;
};

StageBoxMap stageBoxMap(const StageValues& s) {
    StageBoxMap map;
    map.x = s.canvasStyleLeft;
    map.y = s.canvasStyleTop;
    if (!s.hasTransform) return map;
    const std::array<float, 6>& t = s.transform;
    double originX = s.boxWidth / 2;
    double originY = s.boxHeight / 2;
    double tx = t[4];
    double ty = t[5];
    if (s.pageTransform) {
        originX = s.origin[0] + s.origin[1] * s.boxWidth;
        originY = s.origin[2] + s.origin[3] * s.boxHeight;
        const std::array<double, 4>& f = s.translateFraction;
        tx += f[0] * s.boxWidth + f[1] * s.boxHeight;
        ty += f[2] * s.boxWidth + f[3] * s.boxHeight;
    }
    if (s.pageTransform || t[1] != 0 || t[2] != 0) {
        map.a = t[0];
        map.b = t[1];
        map.c = t[2];
        map.d = t[3];
    } else {
        // The device's scale is already in the style size: only its sign, a mirror in place, is left.
        map.a = t[0] < 0 ? -1 : 1;
        map.d = t[3] < 0 ? -1 : 1;
    }
    map.x += stageFiniteOr(originX + tx - map.a * originX - map.c * originY, 0);
    map.y += stageFiniteOr(originY + ty - map.b * originX - map.d * originY, 0);
    return map;
}

// While the window has no size (before start) a division by it would give inf or NaN, later
// truncated to int by viewport mapping; that axis keeps scale 1 and offset 0 until it has one.
void stageRecompute() {
    StageValues& s = gStage;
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
    // The box as shown: the bounds of its corners mapped, as a browser's rect is.
    const StageBoxMap map = stageBoxMap(s);
    s.turned = map.b != 0 || map.c != 0;
    s.shownWidth = stageLength(std::fabs(map.a) * s.boxWidth + std::fabs(map.c) * s.boxHeight);
    s.shownHeight = stageLength(std::fabs(map.b) * s.boxWidth + std::fabs(map.d) * s.boxHeight);
    s.shownLeft = stageFiniteOr(map.x + std::min(0.0, map.a * s.boxWidth) + std::min(0.0, map.c * s.boxHeight),
                                s.canvasStyleLeft);
    s.shownTop = stageFiniteOr(map.y + std::min(0.0, map.b * s.boxWidth) + std::min(0.0, map.d * s.boxHeight),
                               s.canvasStyleTop);
    s.mirroredX = !s.turned && map.a < 0;
    s.mirroredY = !s.turned && map.d < 0;
    // A turned canvas is drawn through its placement; viewports and scissors, which cannot turn,
    // keep the box where it stands.
    styleWidth = s.turned ? s.boxWidth : s.shownWidth;
    styleHeight = s.turned ? s.boxHeight : s.shownHeight;
    const double left = s.turned ? s.canvasStyleLeft : s.shownLeft;
    const double top = s.turned ? s.canvasStyleTop : s.shownTop;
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
    s.offsetX = s.windowInnerWidth != 0 ? static_cast<float>(left) / static_cast<float>(s.windowInnerWidth) *
                                              static_cast<float>(s.backingWidth)
                                        : 0;
    s.offsetY = s.windowInnerHeight != 0 ? static_cast<float>(top) / static_cast<float>(s.windowInnerHeight) *
                                               static_cast<float>(s.backingHeight)
                                         : 0;
    // GL counts rows from the bottom and viewports drop a fraction of a row: the origin is taken
    // from the picture's whole rows, so that its top lands on the box's top row, not one below.
    s.glOffsetY = s.windowInnerHeight != 0 ? static_cast<float>(s.backingHeight) - s.offsetY -
                                                 static_cast<float>(std::floor(StageMetrics::nearWholePixel(
                                                     static_cast<float>(s.canvasHeight) * s.scaleY)))
                                           : 0;
    // Canvas pixels to the box, the box to the page, the page to backing pixels.
    const double unitX = canvasSized ? s.boxWidth / s.canvasWidth : 1;
    const double unitY = canvasSized ? s.boxHeight / s.canvasHeight : 1;
    const double backingX = s.windowInnerWidth != 0 ? static_cast<double>(s.backingWidth) / s.windowInnerWidth : 1;
    const double backingY = s.windowInnerHeight != 0 ? static_cast<double>(s.backingHeight) / s.windowInnerHeight : 1;
    s.placement = {backingX * map.a * unitX, backingY * map.b * unitX, backingX * map.c * unitY,
                   backingY * map.d * unitY, backingX * map.x,         backingY * map.y};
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

// A style side the device's scale gives: trunc(first x firstSide + second x secondSide), held
// within the int range as its size; what is not a number is 0.
double stageTransformedSide(float first, int firstSide, float second, int secondSide) {
    const double value = static_cast<double>(first) * firstSide + static_cast<double>(second) * secondSide;
    return stageLength(std::trunc(value));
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
    if (s.sizesFromTransform) {
        s.canvasStyleWidth = stageTransformedSide(s.transform[0], width, s.transform[1], s.canvasHeight);
    } else if (s.canvasStyleWidth == 0 && !s.widthCollapsed) {
        s.canvasStyleWidth = width;
    }
    stageRecompute();
}

void StageMetrics::setCanvasHeight(int height) {
    StageValues& s = gStage;
    s.canvasHeight = height;
    if (s.sizesFromTransform) {
        s.canvasStyleHeight = stageTransformedSide(s.transform[2], s.canvasWidth, s.transform[3], height);
    } else if (s.canvasStyleHeight == 0 && !s.heightCollapsed) {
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
    s.transform = {a, b, c, d, tx, ty};
    s.translateFraction = {0, 0, 0, 0};
    s.hasTransform = true;
    s.pageTransform = false;
    // A scale sizes the style, now and at each canvas size; a turn keeps the style size.
    s.sizesFromTransform = b == 0 && c == 0;
    if (s.sizesFromTransform) {
        s.canvasStyleWidth = stageTransformedSide(a, s.canvasWidth, b, s.canvasHeight);
        s.canvasStyleHeight = stageTransformedSide(c, s.canvasWidth, d, s.canvasHeight);
        s.widthCollapsed = false;
        s.heightCollapsed = false;
    }
    stageRecompute();
}

void StageMetrics::setCanvasCssTransform(float a, float b, float c, float d, float tx, float ty, double txOfWidth,
                                         double txOfHeight, double tyOfWidth, double tyOfHeight) {
    StageValues& s = gStage;
    s.transform = {a, b, c, d, tx, ty};
    s.translateFraction = {stageOffset(txOfWidth), stageOffset(txOfHeight), stageOffset(tyOfWidth),
                           stageOffset(tyOfHeight)};
    // The identity is no transform: the box is the style's, or the canvas's own.
    s.hasTransform = !(a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0 &&
                       s.translateFraction == std::array<double, 4>{0, 0, 0, 0});
    s.pageTransform = true;
    s.sizesFromTransform = false;
    stageRecompute();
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
bool StageMetrics::isCanvasTurned() { return gStage.turned; }
std::array<double, 6> StageMetrics::getCanvasPlacement() { return gStage.placement; }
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
