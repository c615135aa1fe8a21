// The vector-graphics context: state stack, path recording, ramps and hand-over to the backend.
#include "engine/render2d/vg_context.h"

#include "engine/core/logger.h"
#include "engine/render2d/image_draw_command.h"
#include "engine/render2d/text_rasterizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace larch {
namespace {

// Far past the side of any canvas (the largest texture): a stroke this wide from a path that
// reaches the canvas covers it, and its vertices stay well within a float's precision.
constexpr float kMaxStrokeWidth = 1e6f;

// The source alone, the target under it dropped: the copy composite.
constexpr VGCompositeState kCopy{kVGOne, kVGZero, kVGOne, kVGZero};
// The target kept only where the source is not: clearRect's.
constexpr VGCompositeState kPunch{kVGZero, kVGOneMinusSrcAlpha, kVGZero, kVGOneMinusSrcAlpha};

size_t commandLength(int code) {
    switch (code) {
    case kVGMoveTo:
    case kVGLineTo: return 3;
    case kVGBezierTo: return 7;
    case kVGWindingCmd: return 2;
    default: return 1;
    }
}

VGPaint paintWithAlpha(VGPaint paint, float alpha) {
    paint.innerColor.a *= alpha;
    paint.outerColor.a *= alpha;
    return paint;
}

// A browser's paint holds the colour's alpha byte times the global alpha, rounded once to a byte:
// 0.3 of alpha 128 covers 38/255, where two roundings would give 39.
float byteAlpha(float alpha, float globalAlpha) { return std::round(alpha * 255.0f * globalAlpha) / 255.0f; }
VGPaint paintWithGlobalAlpha(VGPaint paint, float globalAlpha) {
    // A gradient's ramp holds the stops' alpha bytes already: the global alpha goes on them as it
    // is, and the one rounding is the target's.
    if (paint.image != 0 && !paint.pattern) return paintWithAlpha(paint, globalAlpha);
    paint.innerColor.a = byteAlpha(paint.innerColor.a, globalAlpha);
    paint.outerColor.a = byteAlpha(paint.outerColor.a, globalAlpha);
    return paint;
}

}  // namespace

VGContext::VGContext(std::unique_ptr<VGBackend> backend, bool edgeAntiAlias)
    : backend_(std::move(backend)), edgeAntiAlias_(edgeAntiAlias) {
    commands_.reserve(256);
}

std::unique_ptr<VGContext> VGContext::create(std::unique_ptr<VGBackend> backend, bool edgeAntiAlias) {
    if (!backend) return nullptr;
    std::unique_ptr<VGContext> context(new VGContext(std::move(backend), edgeAntiAlias));
    context->save();
    context->reset();
    context->setDevicePixelRatio(1.0f);
    if (!context->backend_->create()) return nullptr;
    return context;
}

VGContext::~VGContext() {
    for (int ramp : retiredRamps_) backend_->deleteTexture(ramp);
    if (rampImage_) backend_->deleteTexture(rampImage_);
    for (int image : patternImages_)
        if (image) backend_->deleteTexture(image);
}

void VGContext::setDevicePixelRatio(float ratio) {
    tol_.tessTol = 0.25f / ratio;
    tol_.distTol = 0.01f / ratio;
    tol_.fringeWidth = 1.0f / ratio;
    devicePxRatio_ = ratio;
}

void VGContext::beginFrame(int width, int height, float devicePixelRatio) {
    stateCount_ = 0;
    save();
    reset();
    setDevicePixelRatio(devicePixelRatio);
    viewWidth_ = static_cast<float>(width);
    viewHeight_ = static_cast<float>(height);
    backend_->viewport(static_cast<float>(width), static_cast<float>(height), devicePixelRatio);
}

void VGContext::endFrame(bool flip) {
    // The path stays, as a browser keeps it past a read of the pixels or a frame's end, until the
    // page begins another.
    backend_->flush(flip);
    // Fills recorded with a replaced ramp have drawn now.
    for (int ramp : retiredRamps_) backend_->deleteTexture(ramp);
    retiredRamps_.clear();
}

bool VGContext::save() {
    if (stateCount_ >= kMaxStates) return false;
    if (stateCount_ > 0) {
        states_[static_cast<size_t>(stateCount_)] = states_[static_cast<size_t>(stateCount_ - 1)];
        states_[static_cast<size_t>(stateCount_)].clipCount = 0;
    }
    stateCount_++;
    return true;
}

void VGContext::restore() {
    for (; top().clipCount > 0; top().clipCount--) backend_->resetClip();
    if (stateCount_ > 1) stateCount_--;
}

void VGContext::reset() {
    VGState& state = top();
    state = VGState{};
    state.fill = VGPaint::solid({1, 1, 1, 1});
    state.stroke = VGPaint::solid({0, 0, 0, 1});
}

void VGContext::transform(float a, float b, float c, float d, float e, float f) {
    top().xform = vgMultiply({a, b, c, d, e, f}, top().xform);
}

void VGContext::rotate(float angle) {
    const float cs = std::cos(angle), sn = std::sin(angle);
    transform(cs, sn, -sn, cs, 0, 0);
}

std::vector<uint8_t> VGContext::buildRamp(std::span<const VGGradientStop> stops) {
    std::vector<uint8_t> texels(kRampWidth * 4, 0);
    if (stops.empty()) return texels;
    // Stops come from script bytes: offsets and channels are made sure before they index or
    // convert.
    std::vector<VGGradientStop> all;
    all.reserve(stops.size() + 2);
    for (const VGGradientStop& stop : stops) {
        const VGColor& c = stop.color;
        all.push_back({vgClamp(stop.offset, 0, 1),
                       {vgClamp(c.r, 0, 1), vgClamp(c.g, 0, 1), vgClamp(c.b, 0, 1), vgClamp(c.a, 0, 1)}});
    }
    all.insert(all.begin(), {0, all.front().color});
    all.push_back({1, all.back().color});
    for (size_t k = 0; k + 1 < all.size(); k++) {
        const VGGradientStop& s = all[k];
        const VGGradientStop& t = all[k + 1];
        const int from = vgClampToInt(s.offset * kRampWidth, 0, kRampWidth);
        const int to = vgClampToInt(t.offset * kRampWidth, 0, kRampWidth);
        for (int i = from; i < to; i++) {
            const float u = vgClamp((static_cast<float>(i) / kRampWidth - s.offset) / (t.offset - s.offset), 0, 1);
            const float channels[4] = {(1 - u) * s.color.r + u * t.color.r, (1 - u) * s.color.g + u * t.color.g,
                                       (1 - u) * s.color.b + u * t.color.b, (1 - u) * s.color.a + u * t.color.a};
            for (size_t c = 0; c < 4; c++)
                texels[static_cast<size_t>(i) * 4 + c] = static_cast<uint8_t>(vgClampToInt(channels[c] * 255, 0, 255));
        }
    }
    return texels;
}

int VGContext::replaceRamp(std::span<const VGGradientStop> stops) {
    const std::vector<uint8_t> texels = buildRamp(stops);
    if (rampImage_) retiredRamps_.push_back(rampImage_);
    rampImage_ = backend_->createTexture(kVGTextureRGBA, kRampWidth, 1, kVGImageNearest, texels.data());
    return rampImage_;
}

VGPaint VGContext::patternPaint(bool stroke, std::span<const uint8_t> rgba, int width, int height, int repeat,
                                const VGTransform& xform) {
    VGPaint paint = VGPaint::solid({1, 1, 1, 1});
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return paint;
    // A pattern space that has no inverse (a zero or NaN matrix) shows no tile anywhere, as in a
    // browser: the paint is transparent.
    const double det = static_cast<double>(xform[0]) * xform[3] - static_cast<double>(xform[2]) * xform[1];
    if (!(std::fabs(det) > 0) || !std::isfinite(det) || !std::isfinite(xform[4]) || !std::isfinite(xform[5]))
        return VGPaint::solid({0, 0, 0, 0});
    int& slot = patternImages_[stroke ? 1 : 0];
    if (slot) retiredRamps_.push_back(slot);
    // Tiled in the shader: the backend repeats no texture whose sides are not powers of two.
    slot = backend_->createTexture(kVGTextureRGBA, width, height, 0, rgba.data());
    if (!slot) return paint;
    paint.image = slot;
    paint.xform = xform;
    paint.extent = {static_cast<float>(width), static_cast<float>(height)};
    paint.pattern = true;
    paint.patternRepeat = repeat & (kVGImageRepeatX | kVGImageRepeatY);
    return paint;
}

VGPaint VGContext::linearRampPaint(std::span<const VGGradientStop> stops, float x0, float y0, float x1, float y1) {
    VGPaint paint;
    paint.image = replaceRamp(stops);
    // The paint space's x runs along the gradient, from 0 at (x0, y0) to 1 at (x1, y1), so that
    // gradients in any direction (not only horizontal ones) reach the ramp.
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    paint.xform = {dx, dy, -dy, dx, x0, y0};
    paint.extent = {1, 1};
    paint.innerColor = paint.outerColor = {1, 1, 1, 1};
    paint.rampKind = 0;
    return paint;
}

VGPaint VGContext::radialRampPaint(std::span<const VGGradientStop> stops, float cx, float cy, float r0, float x1,
                                   float y1, float r1) {
    VGPaint paint;
    paint.image = replaceRamp(stops);
    // The ramp shader reads the second centre from the first as the extent, the first radius as
    // the radius and the growth of the radius as the feather.
    paint.xform = {1, 0, 0, 1, cx, cy};
    paint.extent = {x1 - cx, y1 - cy};
    paint.radius = r0;
    paint.feather = r1 - r0;
    paint.innerColor = paint.outerColor = {1, 1, 1, 1};
    paint.rampKind = 1;
    return paint;
}

void VGContext::appendCommands(std::vector<float> values) {
    if (values.empty()) return;
    const VGTransform& x = top().xform;
    std::vector<float> stored;
    stored.reserve(values.size() + 3);
    // Kept apart until the whole command fits the buffer.
    float commandX = commandX_, commandY = commandY_;
    bool hasPoint = hasPoint_;
    SubpathStart subpath = subpath_;
    for (size_t i = 0; i < values.size();) {
        const int c = static_cast<int>(values[i]);
        const size_t len = std::min(commandLength(c), values.size() - i);
        const bool drawsFromPoint = c == kVGLineTo || c == kVGBezierTo;
        if (drawsFromPoint && subpath.closed) stored.insert(stored.end(), {float(kVGMoveTo), subpath.storedX, subpath.storedY});
        if (c == kVGMoveTo || drawsFromPoint) subpath.closed = false;
        const size_t at = stored.size();
        stored.insert(stored.end(), values.begin() + static_cast<std::ptrdiff_t>(i),
                      values.begin() + static_cast<std::ptrdiff_t>(i + len));
        if (c == kVGMoveTo || drawsFromPoint) {
            // The end point, untransformed, is where a quadTo starts.
            if (len >= 3) {
                commandX = values[i + len - 2];
                commandY = values[i + len - 1];
                hasPoint = true;
            }
            for (size_t p = at + 1; p + 1 < stored.size(); p += 2) {
                const float px = stored[p], py = stored[p + 1];
                stored[p] = px * x[0] + py * x[2] + x[4];
                stored[p + 1] = px * x[1] + py * x[3] + x[5];
            }
            // A lineTo on an empty path starts a subpath at its point too.
            if ((c == kVGMoveTo || (c == kVGLineTo && !subpath.open)) && len >= 3) {
                subpath = {values[i + 1], values[i + 2], stored[at + 1], stored[at + 2], true, false};
            }
        } else if (c == kVGClose && subpath.open) {
            subpath.closed = true;
            commandX = subpath.x;
            commandY = subpath.y;
        }
        i += len;
    }
    if (commands_.size() + stored.size() > kMaxCommandFloats) return;
    commands_.insert(commands_.end(), stored.begin(), stored.end());
    commandX_ = commandX;
    commandY_ = commandY;
    hasPoint_ = hasPoint;
    subpath_ = subpath;
}

void VGContext::beginPath() {
    commands_.clear();
    hasPoint_ = false;
    subpath_ = {};
    cache_.clear();
    flattenCursor_ = 0;
}

void VGContext::moveTo(float x, float y) { appendCommands({kVGMoveTo, x, y}); }
void VGContext::lineTo(float x, float y) { appendCommands({kVGLineTo, x, y}); }
void VGContext::bezierTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    appendCommands({kVGBezierTo, c1x, c1y, c2x, c2y, x, y});
}
void VGContext::closePath() { appendCommands({kVGClose}); }

void VGContext::quadTo(float cx, float cy, float x, float y) {
    const float x0 = commandX_, y0 = commandY_;
    constexpr float k = 0.6666667f;
    appendCommands({kVGBezierTo, x0 + k * (cx - x0), y0 + k * (cy - y0), x + k * (cx - x), y + k * (cy - y), x, y});
}

void VGContext::arc(float cx, float cy, float r, float a0, float a1, int dir) {
    float da = a1 - a0;
    if (std::isnan(da)) return;
    if (dir == kVGHole) {
        if (std::fabs(da) >= kVGPi * 2) da = kVGPi * 2;
        else while (da < 0.0f) da += kVGPi * 2;
    } else {
        if (std::fabs(da) >= kVGPi * 2) da = -kVGPi * 2;
        else while (da > 0.0f) da -= kVGPi * 2;
    }
    const int ndivs = std::clamp(static_cast<int>(std::fabs(da) / (kVGPi * 0.5f) + 0.5f), 1, 5);
    const float hda = (da / static_cast<float>(ndivs)) / 2.0f;
    float kappa = std::fabs(4.0f / 3.0f * (1.0f - std::cos(hda)) / std::sin(hda));
    if (dir == kVGSolid) kappa = -kappa;

    std::vector<float> values;
    values.reserve(3 + static_cast<size_t>(ndivs) * 7);
    float px = 0, py = 0, ptanx = 0, ptany = 0;
    for (int i = 0; i <= ndivs; i++) {
        const float a = a0 + da * (static_cast<float>(i) / static_cast<float>(ndivs));
        float dx = std::cos(a), dy = std::sin(a);
        // A quarter turn in floats misses its cosine or sine of 0 by a hair: the circle's extreme
        // points would lie a hair off the outline, outside for isPointInPath.
        constexpr float kQuarterSlop = 1e-6f;
        if (std::fabs(dx) < kQuarterSlop) {
            dx = 0;
            dy = dy > 0 ? 1.0f : -1.0f;
        } else if (std::fabs(dy) < kQuarterSlop) {
            dy = 0;
            dx = dx > 0 ? 1.0f : -1.0f;
        }
        const float x = cx + dx * r, y = cy + dy * r;
        const float tanx = -dy * r * kappa, tany = dx * r * kappa;
        if (i == 0) {
            values.insert(values.end(), {commands_.empty() ? float(kVGMoveTo) : float(kVGLineTo), x, y});
        } else {
            values.insert(values.end(),
                          {float(kVGBezierTo), px + ptanx, py + ptany, x - tanx, y - tany, x, y});
        }
        px = x;
        py = y;
        ptanx = tanx;
        ptany = tany;
    }
    appendCommands(std::move(values));
}

void VGContext::arcTo(float x1, float y1, float x2, float y2, float r) {
    if (commands_.empty()) moveTo(x1, y1);
    const float x0 = commandX_, y0 = commandY_;
    float d0x = x0 - x1, d0y = y0 - y1, d1x = x2 - x1, d1y = y2 - y1;
    const float l0 = std::hypot(d0x, d0y), l1 = std::hypot(d1x, d1y);
    const float cross = d1x * d0y - d0x * d1y;
    if (r <= 0 || l0 < 1e-6f || l1 < 1e-6f || std::fabs(cross) < 1e-6f * l0 * l1) {
        lineTo(x1, y1);
        return;
    }
    d0x /= l0, d0y /= l0, d1x /= l1, d1y /= l1;
    const float a = std::acos(std::clamp(d0x * d1x + d0y * d1y, -1.0f, 1.0f));
    const float d = r / std::tan(a / 2.0f);
    if (d > 10000.0f) {
        lineTo(x1, y1);
        return;
    }
    if (cross > 0) {
        arc(x1 + d0x * d + d0y * r, y1 + d0y * d - d0x * r, r, std::atan2(d0x, -d0y), std::atan2(-d1x, d1y),
            kVGHole);
    } else {
        arc(x1 + d0x * d - d0y * r, y1 + d0y * d + d0x * r, r, std::atan2(-d0x, d0y), std::atan2(d1x, -d1y),
            kVGSolid);
    }
}

void VGContext::rect(float x, float y, float w, float h) {
    // Right, down, left, up, as a browser's: overlapping shapes of the same turn add up under non-zero.
    appendCommands({kVGMoveTo, x, y, kVGLineTo, x + w, y, kVGLineTo, x + w, y + h, kVGLineTo, x, y + h, kVGClose});
}

void VGContext::flatten() { flattenPaths(cache_, commands_, flattenCursor_, tol_); }

void VGContext::fill(bool evenOdd) {
    const VGState& state = top();
    VGPaint paint = state.fill;
    paint.xform = vgMultiply(paint.xform, state.xform);
    paint = paintWithGlobalAlpha(paint, state.alpha);
    flatten();
    // Spurs are taken off a copy: a stroke of the same path draws them.
    VGPathCache& shape = withoutSpurs(cache_, spurless_, tol_.distTol) ? spurless_ : cache_;
    // Turned only for the fill's edges: the points keep the ways they were drawn for the winding,
    // the coverage fill and later tests of the path.
    const VGFillSides sides = turnToFillRule(shape, evenOdd);
    expandFill(shape, tol_, fringeFor(shape, true), kVGMiter, 2.4f);
    turnBack(shape, sides.turned);
    // Coverage by area paints a sliver as much as it covers and a spur, which covers nothing, not
    // at all, so the path is measured as drawn, spurs and all.
    const bool slivers = hasSlivers(cache_);
    if (shape.paths.empty() && !slivers) return;
    clearBeforeCopy();
    castPathShadow(cache_, evenOdd);
    if (slivers && fillByCoverage(cache_, paint, evenOdd, true)) return;
    if (shape.paths.empty()) return;
    // Where no way round puts every edge's fringe on its filled side, coverage measured by area
    // draws the edges right.
    if (fillByCoverage(shape, paint, evenOdd, sides.mixed)) return;
    backend_->fill(paint, state.composite, state.scissor, tol_.fringeWidth, shape.bounds, shape, evenOdd);
}

bool VGContext::fillByCoverage(const VGPathCache& cache, const VGPaint& paint, bool evenOdd, bool needed) {
    if ((!needed &&
         !coverageIsCheaper(fillStencilArea(cache, viewWidth_, viewHeight_), cache.bounds, viewWidth_, viewHeight_)) ||
        !coverage_.begin(cache.bounds, viewWidth_, viewHeight_))
        return false;
    for (const VGPath& path : cache.paths)
        coverage_.addPolygon(std::span<const VGPoint>(cache.points).subspan(static_cast<size_t>(path.first),
                                                                            static_cast<size_t>(path.count)));
    const VGState& state = top();
    return backend_->coverage(paint, state.composite, state.scissor, coverage_.finish(evenOdd));
}

bool VGContext::strokeByCoverage(const VGPaint& paint, float half, float fringedHalf) {
    const std::array<float, 4> bounds = stripBounds(cache_);
    if (!coverageIsCheaper(strokeStencilArea(cache_, viewWidth_, viewHeight_), bounds, viewWidth_, viewHeight_) ||
        !coverage_.begin(bounds, viewWidth_, viewHeight_))
        return false;
    // The strips of the stroke itself, without the fringe the GPU fades its edges over: coverage
    // by area smooths them.
    const VGState& state = top();
    if (half != fringedHalf) expandStroke(cache_, tol_, half, state.lineCap, state.lineJoin, state.miterLimit);
    for (const VGPath& path : cache_.paths)
        if (path.stroke >= 0 && path.nstroke > 0)
            coverage_.addStrip(std::span<const VGVertex>(cache_.verts)
                                   .subspan(static_cast<size_t>(path.stroke), static_cast<size_t>(path.nstroke)));
    if (backend_->coverage(paint, state.composite, state.scissor, coverage_.finish(false))) return true;
    if (half != fringedHalf) expandStroke(cache_, tol_, fringedHalf, state.lineCap, state.lineJoin, state.miterLimit);
    return false;
}

float VGContext::deviceStrokeWidth() const {
    const VGTransform& x = top().xform;
    const float scale = (std::sqrt(x[0] * x[0] + x[2] * x[2]) + std::sqrt(x[1] * x[1] + x[3] * x[3])) * 0.5f;
    return vgClamp(top().strokeWidth * scale, 0.0f, kMaxStrokeWidth);
}

void VGContext::stroke() {
    const VGState& state = top();
    float width = deviceStrokeWidth();
    VGPaint paint = state.stroke;
    paint.xform = vgMultiply(paint.xform, state.xform);
    if (width < tol_.fringeWidth) {
        // As strong as the share of the pixel it covers, as a browser draws a hairline.
        paint = paintWithAlpha(paint, std::clamp(width / tol_.fringeWidth, 0.0f, 1.0f));
        width = tol_.fringeWidth;
    }
    paint = paintWithGlobalAlpha(paint, state.alpha);
    flatten();
    const float half = edgeAntiAlias_ ? width * 0.5f + tol_.fringeWidth * 0.5f : width * 0.5f;
    expandStroke(cache_, tol_, half, state.lineCap, state.lineJoin, state.miterLimit);
    if (cache_.paths.empty()) return;
    clearBeforeCopy();
    if (state.shadow.casts()) {
        // The shadow of the stroke itself, without the fringe the GPU fades its edges over.
        if (half != width * 0.5f)
            expandStroke(cache_, tol_, width * 0.5f, state.lineCap, state.lineJoin, state.miterLimit);
        castStripShadow(cache_);
        if (half != width * 0.5f) expandStroke(cache_, tol_, half, state.lineCap, state.lineJoin, state.miterLimit);
    }
    if (strokeByCoverage(paint, width * 0.5f, half)) return;
    backend_->stroke(paint, state.composite, state.scissor, tol_.fringeWidth, width, cache_);
}

std::shared_ptr<const VGClipShape> VGContext::clip(bool evenOdd) {
    flatten();
    expandClipFill(cache_);
    if (cache_.paths.empty()) return nullptr;
    if (backend_->clip(cache_, evenOdd)) {
        top().clipCount++;
        return std::make_shared<const VGClipShape>(clipShapeOf(cache_, evenOdd));
    }
    // Too many corners for the backend (a pie of thousands of slices): the pixels the shape
    // covers, as the rectangles of their runs, clip as it would; where even those are too many
    // (a grid of a thousand rings), the mask of those pixels does.
    VGCoverageMask mask;
    if (coversNoPixel(cache_.bounds, viewWidth_, viewHeight_)) {
        // Wholly off the view: a mask of one uncovered pixel keeps nothing.
        mask = VGCoverageMask{0, 0, 1, 1, std::vector<uint8_t>(1, 0)};
    } else if (!coverage_.begin(cache_.bounds, viewWidth_, viewHeight_)) {
        Logger::print(LOG_WARNING, "vg: a clip too large to measure was refused");
        return nullptr;
    } else {
        for (const VGPath& path : cache_.paths)
            coverage_.addPolygon(std::span<const VGPoint>(cache_.points)
                                     .subspan(static_cast<size_t>(path.first), static_cast<size_t>(path.count)));
        mask = coverage_.finish(evenOdd);
    }
    auto runs = std::make_shared<VGClipShape>(coveredRuns(mask));
    loadClipShape(scratch_, *runs);
    // A shape covering no pixel past half still clips: everything away.
    if (scratch_.paths.empty() || !backend_->clip(scratch_, false)) {
        runs = std::make_shared<VGClipShape>();
        runs->mask = std::make_shared<const VGCoverageMask>(std::move(mask));
        if (!backend_->clipMask(runs->mask)) {
            Logger::print(LOG_WARNING, "vg: the clips in force hold too much; clip refused");
            return nullptr;
        }
    }
    top().clipCount++;
    return runs;
}

void VGContext::clipShape(const VGClipShape& shape) {
    if (shape.mask) {
        if (backend_->clipMask(shape.mask)) top().clipCount++;
        return;
    }
    loadClipShape(scratch_, shape);
    if (!scratch_.paths.empty() && backend_->clip(scratch_, shape.evenOdd)) top().clipCount++;
}

float VGContext::fringeFor(const VGPathCache& cache, bool antialias) const {
    // The fringe of a shape one pixel thin overlaps itself at the shape's ends, which are then
    // blended twice; a shape of whole pixels has no edge to smooth.
    if (!edgeAntiAlias_ || !antialias || cacheCoversWholePixels(cache)) return 0.0f;
    return tol_.fringeWidth;
}

void VGContext::fillScratchRect(float x, float y, float w, float h, const VGTransform& t, const VGPaint& paint,
                                const VGCompositeState& composite, bool antialias) {
    scratch_.clear();
    scratch_.addPath();
    const float corners[4][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    for (const auto& c : corners)
        scratch_.addPoint(c[0] * t[0] + c[1] * t[2] + t[4], c[0] * t[1] + c[1] * t[3] + t[5], kVGPtCorner,
                          tol_.distTol);
    scratch_.paths.back().closed = true;
    finishPaths(scratch_, tol_.distTol);
    expandFill(scratch_, tol_, fringeFor(scratch_, antialias), kVGMiter, 2.4f);
    if (!scratch_.paths.empty())
        backend_->fill(paint, composite, top().scissor, tol_.fringeWidth, scratch_.bounds, scratch_, false);
}

void VGContext::fillRect(float x, float y, float w, float h) {
    const VGState& state = top();
    VGPaint paint = state.fill;
    paint.xform = vgMultiply(paint.xform, state.xform);
    clearBeforeCopy();
    if (state.shadow.casts()) {
        const VGTransform& t = state.xform;
        std::array<VGPoint, 4> corners;
        const float at[4][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
        std::array<float, 4> bounds{HUGE_VALF, HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
        for (size_t i = 0; i < 4; i++) {
            corners[i].x = at[i][0] * t[0] + at[i][1] * t[2] + t[4];
            corners[i].y = at[i][0] * t[1] + at[i][1] * t[3] + t[5];
            bounds = {std::min(bounds[0], corners[i].x), std::min(bounds[1], corners[i].y),
                      std::max(bounds[2], corners[i].x), std::max(bounds[3], corners[i].y)};
        }
        castShadow(bounds, false, state.fill, [&](VGCoverage& coverage, float sx, float sy) {
            std::array<VGPoint, 4> moved = corners;
            for (VGPoint& p : moved) p.x += sx, p.y += sy;
            coverage.addPolygon(moved);
        });
    }
    fillScratchRect(x, y, w, h, state.xform, paintWithGlobalAlpha(paint, state.alpha), state.composite);
}

void VGContext::strokeRect(float x, float y, float w, float h) {
    // The page's path is set aside whole (commands, flattened cache, current point) and put back.
    std::vector<float> commands = std::move(commands_);
    VGPathCache cache = std::move(cache_);
    const float commandX = commandX_, commandY = commandY_;
    const bool hasPoint = hasPoint_;
    const SubpathStart subpath = subpath_;
    const size_t cursor = flattenCursor_;
    beginPath();
    rect(x, y, w, h);
    stroke();
    commands_ = std::move(commands);
    cache_ = std::move(cache);
    commandX_ = commandX;
    commandY_ = commandY;
    hasPoint_ = hasPoint;
    subpath_ = subpath;
    flattenCursor_ = cursor;
}

VGPathCache VGContext::flattenedCopy() const {
    VGPathCache cache;
    size_t cursor = 0;
    flattenPaths(cache, commands_, cursor, tol_);
    return cache;
}

bool VGContext::pathContains(float px, float py, bool evenOdd) const {
    const VGPathCache cache = flattenedCopy();
    int winding = 0;
    // The segments the point lies on, each without its end (a corner is on the one that starts
    // there), by their directions.
    std::vector<std::array<float, 2>> along;
    for (const VGPath& path : cache.paths) {
        if (path.count < 3) continue;
        const auto points = std::span<const VGPoint>(cache.points).subspan(static_cast<size_t>(path.first),
                                                                           static_cast<size_t>(path.count));
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const VGPoint& a = points[j];
            const VGPoint& b = points[i];
            if ((b.x - a.x) * (py - a.y) == (b.y - a.y) * (px - a.x) && px >= std::min(a.x, b.x) &&
                px <= std::max(a.x, b.x) && py >= std::min(a.y, b.y) && py <= std::max(a.y, b.y) &&
                (px != b.x || py != b.y))
                along.push_back({b.x - a.x, b.y - a.y});
            if ((a.y <= py) == (b.y <= py)) continue;
            const float crossX = a.x + (py - a.y) / (b.y - a.y) * (b.x - a.x);
            if (crossX >= px) winding += b.y > a.y ? 1 : -1;
        }
    }
    if (evenOdd ? (winding & 1) != 0 : winding != 0) return true;
    // A point on the outline is inside, as a browser answers, unless the outline runs there an
    // even number of times: by the even-odd rule it is then outside, and by the non-zero rule
    // when the runs cancel, as along a line the path goes out and back on.
    if (along.size() % 2 == 1) return true;
    if (along.empty() || evenOdd) return false;
    for (size_t i = 0; i < along.size(); ++i) {
        bool cancelled = false;
        for (size_t k = 0; k < along.size() && !cancelled; ++k) {
            const std::array<float, 2>& t = along[i];
            const std::array<float, 2>& u = along[k];
            cancelled = k != i && t[0] * u[1] == t[1] * u[0] && t[0] * u[0] + t[1] * u[1] < 0;
        }
        if (!cancelled) return true;
    }
    return false;
}

bool VGContext::strokeContains(float px, float py) const {
    const VGPathCache cache = flattenedCopy();
    const float half = deviceStrokeWidth() * 0.5f;
    for (const VGPath& path : cache.paths) {
        const auto points = std::span<const VGPoint>(cache.points).subspan(static_cast<size_t>(path.first),
                                                                           static_cast<size_t>(path.count));
        if (points.empty()) continue;
        const size_t segments = path.closed ? points.size() : points.size() - 1;
        for (size_t i = 0; i < segments; i++) {
            const VGPoint& a = points[i];
            const VGPoint& b = points[(i + 1) % points.size()];
            const float dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
            const float t = length2 > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / length2, 0.0f, 1.0f) : 0.0f;
            const float ex = a.x + t * dx - px, ey = a.y + t * dy - py;
            if (ex * ex + ey * ey <= half * half) return true;
        }
    }
    return false;
}

void VGContext::clearRect(float x, float y, float w, float h) {
    // An opaque rectangle punched out of the target: under a clip only where both meet (a copy of
    // transparency would empty the whole clip).
    const VGPaint paint = VGPaint::solid({0, 0, 0, 1});
    // An overwrite has no fringe: a fringe would clear the pixels around the rectangle as well.
    // Nudged right and down a little, so that a pixel whose centre lies on the left or top edge
    // stays and one on the right or bottom edge goes, as in a browser (GL takes the other way).
    constexpr float kBrowserTie = 1.0f / 256;
    VGTransform nudged = top().xform;
    nudged[4] += kBrowserTie;
    nudged[5] += kBrowserTie;
    fillScratchRect(x, y, w, h, nudged, paint, kPunch, false);
}

void VGContext::clearBeforeCopy() {
    if (!(top().composite == kCopy)) return;
    fillScratchRect(0, 0, viewWidth_, viewHeight_, kVGIdentity, VGPaint::solid({0, 0, 0, 0}), kCopy, false);
}

template <class Add>
void VGContext::castShadow(const std::array<float, 4>& bounds, bool evenOdd, const VGPaint& shape, Add add) {
    const VGShadow& shadow = top().shadow;
    if (!shadow.casts()) return;
    const VGShadowFrame frame = shadowFrame(shadow, viewWidth_, viewHeight_);
    const std::array<float, 4> moved{bounds[0] + frame.shiftX, bounds[1] + frame.shiftY, bounds[2] + frame.shiftX,
                                     bounds[3] + frame.shiftY};
    if (!coverage_.begin(moved, frame.width, frame.height)) return;
    add(coverage_, frame.shiftX, frame.shiftY);
    paintShadow(coverage_.finish(evenOdd), frame, shape);
}

void VGContext::paintShadow(VGCoverageMask measured, const VGShadowFrame& frame, const VGPaint& shape) {
    const VGState& state = top();
    VGCoverageMask mask = finishShadow(std::move(measured), frame, state.shadow, viewWidth_, viewHeight_);
    if (mask.alpha.empty()) return;
    VGColor color = state.shadow.color;
    // A solid colour's own alpha; a gradient's or pattern's varies over the shape and is not
    // followed (its shadow is cast as if opaque).
    const float shapeAlpha = shape.image == 0 ? shape.innerColor.a : 1.0f;
    color.a = byteAlpha(color.a * shapeAlpha, state.alpha);
    backend_->coverage(VGPaint::solid(color), state.composite, state.scissor, std::move(mask));
}

void VGContext::castPathShadow(const VGPathCache& cache, bool evenOdd) {
    castShadow(cache.bounds, evenOdd, top().fill, [&](VGCoverage& coverage, float sx, float sy) {
        std::vector<VGPoint> moved;
        for (const VGPath& path : cache.paths) {
            const auto points = std::span<const VGPoint>(cache.points)
                                    .subspan(static_cast<size_t>(path.first), static_cast<size_t>(path.count));
            moved.assign(points.begin(), points.end());
            for (VGPoint& p : moved) p.x += sx, p.y += sy;
            coverage.addPolygon(moved);
        }
    });
}

void VGContext::castStripShadow(const VGPathCache& cache) {
    castShadow(stripBounds(cache), false, top().stroke, [&](VGCoverage& coverage, float sx, float sy) {
        std::vector<VGVertex> moved;
        for (const VGPath& path : cache.paths) {
            if (path.stroke < 0 || path.nstroke <= 0) continue;
            const auto strip = std::span<const VGVertex>(cache.verts)
                                   .subspan(static_cast<size_t>(path.stroke), static_cast<size_t>(path.nstroke));
            moved.assign(strip.begin(), strip.end());
            for (VGVertex& v : moved) v.x += sx, v.y += sy;
            coverage.addStrip(moved);
        }
    });
}

void VGContext::drawTextCommand(std::unique_ptr<TextDrawCommand> command) {
    if (!command) return;
    // The command's colour has no alpha: a stroke takes it from the stroke style, a fill from the fill.
    const VGPaint& paint = command->stroke ? top().stroke : top().fill;
    clearBeforeCopy();
    if (top().shadow.casts()) {
        const VGShadowFrame frame = shadowFrame(top().shadow, viewWidth_, viewHeight_);
        paintShadow(command->coverage(frame.width, frame.height, frame.shiftX, frame.shiftY), frame, paint);
    }
    if (paint.image != 0) {
        // A gradient or a pattern goes on through the glyphs' coverage, in the space of the matrix.
        VGPaint placed = paintWithGlobalAlpha(paint, top().alpha);
        placed.xform = vgMultiply(placed.xform, top().xform);
        if (backend_->coverage(placed, top().composite, top().scissor, command->coverage(viewWidth_, viewHeight_)))
            return;
    }
    backend_->textCommand(std::move(command), paintWithGlobalAlpha(paint, top().alpha), top().composite,
                          top().scissor);
}

void VGContext::drawImageCommand(std::unique_ptr<ImageDrawCommand> command) {
    if (!command) return;
    if (command->raw) {
        VGPaint opaque = top().fill;
        opaque.innerColor = opaque.outerColor = {1, 1, 1, 1};
        backend_->imageCommand(std::move(command), opaque, VGCompositeState{}, VGScissor{});
        return;
    }
    clearBeforeCopy();
    // The fill style has no say in an image: only the global alpha dims it.
    backend_->imageCommand(std::move(command), VGPaint::solid({1, 1, 1, byteAlpha(1, top().alpha)}), top().composite,
                           top().scissor);
}

}  // namespace larch
