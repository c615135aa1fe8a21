// Graphics records, their path geometry (arcs as cubic Béziers) and the extent bookkeeping.
#include "engine/render2d/displaylist/graphics_node.h"

#include <algorithm>
#include <cmath>

namespace larch {
namespace {

constexpr float kHalfPi = 1.5707964f;
// This is exactly four times kHalfPi in float, so a full turn starting at 0 is spent in
// appendArc's four quarter segments.
constexpr float kFullTurn = 6.2831855f;

}  // namespace

// The colour moves up one byte and alpha fills the low byte: 0x336699 with alpha 0.5 gives
// trunc(127.5) = 127, hence 0x3366997F. Alpha wraps instead of clamping, so −0.5 gives −127, which
// becomes 129.
uint32_t packGraphicsColor(int32_t color, float alpha) {
    const auto raw = static_cast<uint32_t>(color);
    uint32_t rgba = raw << 8;
    if (raw & 0xFF000000u) rgba |= 0xFF000000u;
    // The integer part of alpha·255 modulo 256, defined for every float.
    double scaled = std::fmod(std::trunc(static_cast<double>(alpha) * 255.0), 256.0);
    // An infinite or NaN alpha comes out of fmod as NaN, and converting that to an integer would
    // be undefined.
    if (std::isnan(scaled)) scaled = 0;
    if (scaled < 0) scaled += 256;
    return (rgba & 0xFFFFFF00u) | (static_cast<uint32_t>(scaled) & 0xFFu);
}

// Commands form one flat float stream, each a code followed by its coordinates: three floats for a
// move or line, five for a quadratic, seven for a cubic. A reader finds the next command only by
// stepping the right length for the code. These appenders leave penX and penY alone; drawArc sets
// them.
void GraphicsPath::moveTo(float x, float y) { commands.insert(commands.end(), {float(kPathMoveTo), x, y}); }

void GraphicsPath::lineTo(float x, float y) { commands.insert(commands.end(), {float(kPathLineTo), x, y}); }

void GraphicsPath::quadTo(float cx, float cy, float x, float y) {
    commands.insert(commands.end(), {float(kPathQuadTo), cx, cy, x, y});
}

void GraphicsPath::cubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    commands.insert(commands.end(), {float(kPathCubicTo), c1x, c1y, c2x, c2y, x, y});
}

void GraphicsPath::appendArc(float cx, float cy, float rx, float ry, float start, float end, int32_t direction) {
    const bool anticlockwise = direction == 1;
    float h = std::fmod(start, kHalfPi);
    // A start a hair below a quarter turn counts as being on it. Clockwise from 1.5703, h becomes
    // about −0.0005 and the first segment runs on to 3.1416, instead of spending one of the four
    // segments on a sliver.
    if (kHalfPi - h < 0.001f) h -= kHalfPi;
    float segmentEnd = anticlockwise ? std::max(start - kHalfPi - h, end) : std::min(start + kHalfPi - h, end);
    const float startX = cx + rx * std::cos(start);
    const float startY = cy + ry * std::sin(start);
    // The move is left out only when the arc starts exactly at the recorded pen, so the arc then
    // continues the current subpath.
    if (startX != penX || startY != penY) moveTo(startX, startY);
    float segmentStart = start;
    for (int segment = 0; segment < 4; ++segment) {
        const float g = segmentStart;
        const float l = segmentEnd;
        // Handle length of a cubic that approximates a circular arc, about 0.5523 for a quarter
        // turn. Going anticlockwise l − g is negative, so k is too, and the same control point
        // formulas point the handles the other way.
        const float k = 4.0f / 3.0f * std::tan((l - g) / 4);
        const float fromX = cx + rx * std::cos(g);
        const float fromY = cy + ry * std::sin(g);
        const float toX = cx + rx * std::cos(l);
        const float toY = cy + ry * std::sin(l);
        cubicTo(fromX - rx * std::sin(g) * k, fromY + ry * std::cos(g) * k, toX + rx * std::sin(l) * k,
                toY - ry * std::cos(l) * k, toX, toY);
        // Exact comparison works because min and max return end itself once a step reaches it. An
        // arc from 0 to 2 gives the segments 0 to 1.5708 and 1.5708 to 2, then stops.
        if (l == end) break;
        segmentStart = l;
        segmentEnd = anticlockwise ? std::max(l - kHalfPi, end) : std::min(l + kHalfPi, end);
    }
}

// The owner is kept as an id and looked up at each invalidation, so no pointer to it can dangle
// here.
GraphicsNode::GraphicsNode(DisplayList& list, int32_t ownerNodeId) : DisplayNode(list, kNodeGraphics), ownerId(ownerNodeId) {}

// Puts a new fill into the record list. With a stroke active the fill goes just before that
// stroke's record, so the stroke stays later in the order; otherwise it goes last. The raw
// pointers in currentFill and currentStroke survive the insertion because the vector moves only
// the owning pointers, not the records.
void GraphicsNode::placeFill(std::unique_ptr<GraphicsPath> fill) {
    GraphicsPath* placed = fill.get();
    if (currentStroke) {
        auto at = paths_.end();
        for (auto it = paths_.end(); it != paths_.begin();) {
            --it;
            if (it->get() == currentStroke) {
                at = it;
                break;
            }
        }
        if (at == paths_.end()) at = paths_.begin();
        paths_.insert(at, std::move(fill));
    } else {
        paths_.push_back(std::move(fill));
    }
    currentFill = placed;
    // A fill begun after other records has an empty path of its own, so it is moved to the node's
    // last point. The first record gets no such move.
    if (paths_.size() >= 2) placed->moveTo(lastX, lastY);
}

void GraphicsNode::beginFill(int32_t color, float alpha) {
    auto fill = std::make_unique<GraphicsPath>(kPathSolidFill);
    fill->color = packGraphicsColor(color, alpha);
    placeFill(std::move(fill));
}

void GraphicsNode::beginGradientFill(int32_t kind, std::span<const int32_t> data) {
    auto fill = std::make_unique<GraphicsPath>(kPathGradientFill);
    fill->gradientKind = kind;
    fill->gradientData.assign(data.begin(), data.end());
    placeFill(std::move(fill));
}

// Each positive thickness starts a new stroke record at the last point, while the current fill
// carries on. Zero or less ends the stroke and its padding but keeps the records already drawn.
void GraphicsNode::lineStyle(int32_t thickness, int32_t color, float alpha) {
    if (thickness <= 0) {
        currentStroke = nullptr;
        padLow = padHigh = 0;
        return;
    }
    const auto half = static_cast<int32_t>(std::ceil(thickness / 2.0));
    // Padding added below and above each coordinate: thickness 1 gives 0 and 1, thickness 3 gives
    // 1 and 2, and others give half rounded up on both sides, so 2 gives 1 and 1, and 5 gives 3
    // and 3.
    padLow = thickness == 1 ? 0 : thickness == 3 ? 1 : half;
    padHigh = thickness == 1 ? 1 : thickness == 3 ? 2 : half;
    auto stroke = std::make_unique<GraphicsPath>(kPathStroke);
    stroke->thickness = thickness;
    stroke->color = packGraphicsColor(color, alpha);
    stroke->moveTo(lastX, lastY);
    currentStroke = stroke.get();
    paths_.push_back(std::move(stroke));
}

// Grows the extent and never shrinks it. With thickness 3, a first point at x = 10 gives 9 to 12
// and a width of 3. The stored value is the first argument of min and max, so a NaN coordinate
// leaves it unchanged.
void GraphicsNode::extendBoundsX(float v) {
    minX = std::min(minX, v - static_cast<float>(padLow));
    maxX = std::max(maxX, v + static_cast<float>(padHigh));
    bounds.origin.x = minX;
    bounds.size.width = std::ceil(maxX - minX);
}

void GraphicsNode::extendBoundsY(float v) {
    minY = std::min(minY, v - static_cast<float>(padLow));
    maxY = std::max(maxY, v + static_cast<float>(padHigh));
    bounds.origin.y = minY;
    bounds.size.height = std::ceil(maxY - minY);
}

void GraphicsNode::extend(float x, float y) {
    extendBoundsX(x);
    extendBoundsY(y);
}

void GraphicsNode::setLastPoint(float x, float y) {
    // moveTo leaves its point out of the extent; it is added here once something is drawn from it.
    // This must happen before lastX and lastY are overwritten.
    if (!penInBounds) {
        extend(lastX, lastY);
        penInBounds = true;
    }
    lastX = x;
    lastY = y;
    extend(x, y);
}

void GraphicsNode::moveTo(float x, float y) {
    forBoth([&](GraphicsPath& path) { path.moveTo(x, y); });
    penInBounds = false;
    lastX = x;
    lastY = y;
    invalidate();
}

void GraphicsNode::lineTo(float x, float y) {
    forBoth([&](GraphicsPath& path) { path.lineTo(x, y); });
    setLastPoint(x, y);
    invalidate();
}

void GraphicsNode::curveTo(float cx, float cy, float x, float y) {
    forBoth([&](GraphicsPath& path) { path.quadTo(cx, cy, x, y); });
    // A Bézier curve stays within the hull of its control points, so including them gives a box
    // that encloses the curve, though perhaps a larger one than needed.
    extend(cx, cy);
    setLastPoint(x, y);
    invalidate();
}

void GraphicsNode::cubicCurveTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    forBoth([&](GraphicsPath& path) { path.cubicTo(c1x, c1y, c2x, c2y, x, y); });
    extend(c1x, c1y);
    extend(c2x, c2y);
    setLastPoint(x, y);
    invalidate();
}

void GraphicsNode::addRectPath(GraphicsPath& path, float x, float y, float w, float h) {
    path.moveTo(x, y);
    path.lineTo(x + w, y);
    path.lineTo(x + w, y + h);
    path.lineTo(x, y + h);
    path.lineTo(x, y);
}

void GraphicsNode::drawRect(float x, float y, float w, float h) {
    forBoth([&](GraphicsPath& path) { addRectPath(path, x, y, w, h); });
    // Only the far corner is added here; setLastPoint adds the near one and leaves the pen there.
    extend(x + w, y + h);
    setLastPoint(x, y);
    invalidate();
}

void GraphicsNode::drawCircle(float x, float y, float r) {
    forBoth([&](GraphicsPath& path) { path.appendArc(x, y, r, r, 0, kFullTurn, 0); });
    // The box has a margin of 1 on the low side and 2 on the high side: centre 50 with radius 10
    // gives 39 to 62 before stroke padding.
    extend(x - r - 1, y - r - 1);
    extend(x + r + 2, y + r + 2);
    setLastPoint(x + r, y);
    invalidate();
}

void GraphicsNode::drawEllipse(float x, float y, float w, float h) {
    forBoth([&](GraphicsPath& path) { path.appendArc(x + w / 2, y + h / 2, w / 2, h / 2, 0, kFullTurn, 0); });
    extend(x - 1, y - 1);
    extend(x + w + 2, y + h + 2);
    setLastPoint(x + w, y + h / 2);
    invalidate();
}

void GraphicsNode::drawRoundRect(float x, float y, float w, float h, float ew, float eh) {
    // A missing ellipse height (sent as NaN) is the width, as a canvas rounds such a corner.
    if (std::isnan(eh)) eh = ew;
    forBoth([&](GraphicsPath& path) {
        float rx = ew / 2;
        // Written as a negation so that a NaN radius also falls back to the plain rectangle.
        if (!(rx >= 0)) {
            addRectPath(path, x, y, w, h);
            return;
        }
        float ry = eh == -1 ? rx : eh / 2;
        if (ry < 0) {
            addRectPath(path, x, y, w, h);
            return;
        }
        // Radii are limited to half of each side separately: a 100 by 40 rectangle with a 60 by 60
        // corner ellipse gets rx 30 and ry 20. When both reach their half, no straight edge is
        // left and the shape is drawn as one ellipse.
        rx = std::min(rx, w / 2);
        ry = std::min(ry, h / 2);
        if (rx == w / 2 && ry == h / 2) {
            path.appendArc(x + rx, y + ry, rx, ry, 0, kFullTurn, 0);
            return;
        }
        const float right = x + w;
        const float bottom = y + h;
        path.moveTo(right, bottom - ry);
        path.quadTo(right, bottom, right - rx, bottom);
        path.lineTo(x + rx, bottom);
        path.quadTo(x, bottom, x, bottom - ry);
        path.lineTo(x, y + ry);
        path.quadTo(x, y, x + rx, y);
        path.lineTo(right - rx, y);
        path.quadTo(right, y, right, y + ry);
        path.lineTo(right, bottom - ry);
    });
    extend(x, y);
    extend(x + w, y + h);
    const float k = eh == 0 ? ew / 2 : eh / 2;
    setLastPoint(x + w, y + h - k);
    invalidate();
}

void GraphicsNode::drawArc(float x, float y, float r, float start, float end, bool anticlockwise) {
    float arcEnd = end;
    if (anticlockwise) {
        // Moves the end by one turn so that it lies on the sweep side of the start: clockwise from
        // 3 to 1 becomes 3 to about 7.28. Equal angles therefore give a full circle.
        if (arcEnd >= start) arcEnd -= static_cast<float>(6.283185307179586);
    } else if (arcEnd <= start) {
        arcEnd += static_cast<float>(6.283185307179586);
    }
    forBoth([&](GraphicsPath& path) {
        // appendArc decides whether to move by comparing with the path's own pen, so the node's
        // last point is copied in first.
        path.penX = lastX;
        path.penY = lastY;
        path.appendArc(x, y, r, r, start, arcEnd, anticlockwise ? 1 : 0);
    });
    if (anticlockwise) {
        // arcBounds sweeps towards rising angles, so an anticlockwise arc is passed with its ends
        // swapped.
        arcBounds(x, y, r, end, start);
    } else {
        arcBounds(x, y, r, start, end);
    }
    setLastPoint(x + r * std::cos(end), y + r * std::sin(end));
    invalidate();
}

// Starts from the two end points and adds each axis extreme the sweep crosses. Angles closer than
// 0.01 are taken as a full circle.
void GraphicsNode::arcBounds(float x, float y, float r, float a0, float a1) {
    float lowX = -r, lowY = -r, highX = r, highY = r;
    if (!(std::fabs(a0 - a1) < 0.01f)) {
        if (a0 > a1) a1 += kFullTurn;
        lowX = highX = r * std::cos(a0);
        lowY = highY = r * std::sin(a0);
        const auto include = [&](float px, float py) {
            lowX = std::min(lowX, px);
            highX = std::max(highX, px);
            lowY = std::min(lowY, py);
            highY = std::max(highY, py);
        };
        include(r * std::cos(a1), r * std::sin(a1));
        // Only the quarter turns between the ends matter, so at most four of them are visited;
        // far-off angles from a script cannot make this loop long.
        const double first = std::ceil(static_cast<double>(a0) / kHalfPi);
        // Quarter turns are counted as whole numbers: from 0.5 to 2 both first and last are 1, so
        // only the extreme at +r on y is added.
        const double last = std::floor(static_cast<double>(a1) / kHalfPi);
        if (std::isfinite(first) && std::isfinite(last) && last >= first) {
            // The cap is applied while the value is still a double, so a huge span cannot overflow
            // the int conversion. Four consecutive quarters already cover all extremes.
            const int count = last - first >= 3 ? 4 : static_cast<int>(last - first) + 1;
            for (int k = 0; k < count; ++k) {
                double quarter = std::fmod(first + k, 4.0);
                // fmod keeps the sign of its input, so quarter −1 has to be raised to 3.
                if (quarter < 0) quarter += 4;
                switch (static_cast<int>(quarter)) {
                case 0: include(r, lowY); break;
                case 1: include(lowX, r); break;
                case 2: include(-r, lowY); break;
                default: include(lowX, -r); break;
                }
            }
        }
    }
    extend(x + std::floor(lowX), y + std::floor(lowY));
    extend(x + std::ceil(highX), y + std::ceil(highY));
}

void GraphicsNode::clear() {
    paths_.clear();
    // Both pointers refer to records that were just destroyed, so they must be reset along with
    // the list.
    currentFill = nullptr;
    currentStroke = nullptr;
    invalidate();
}

void GraphicsNode::invalidate() {
    redraw = 1;
    // Every cached picture above shows this one, whether or not the node itself is cached; a
    // sprite's graphics is marked through its sprite.
    DisplayNode* shown = ownerId != id ? list().findNode(ownerId) : nullptr;
    if (!shown) shown = this;
    shown->markDirty(shown->cacheAsBitmap);
}

void GraphicsNode::requestRedraw() {
    redraw = 1;
    // Gives up this node's share of the texture; any other holder keeps it alive.
    texture.reset();
}

}  // namespace larch
