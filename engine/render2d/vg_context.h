// The device-independent half of the canvas renderer: the drawing state stack, path commands
// recorded in device space, their flattening and expansion, and the hand-over of finished
// geometry to a backend. Main thread only.
#pragma once

#include "engine/render2d/vg_backend.h"
#include "engine/render2d/vg_path.h"
#include "engine/render2d/vg_shadow.h"
#include "engine/render2d/vg_types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace larch {

struct VGState {
    VGCompositeState composite;
    VGPaint fill;
    VGPaint stroke;
    float strokeWidth = 1;
    float miterLimit = 10;
    int lineJoin = kVGMiter;
    int lineCap = kVGButt;
    float alpha = 1;
    VGTransform xform = kVGIdentity;
    VGScissor scissor;
    VGShadow shadow;
    // Clips this level pushed to the backend (a level saved starts with none): its restore pops
    // them, and the clips of the levels below stay in force.
    int clipCount = 0;
};

struct VGGradientStop {
    float offset = 0;
    VGColor color;
};

class VGContext {
public:
    static constexpr int kMaxStates = 32;
    static constexpr int kRampWidth = 1024;
    // Path commands a frame may record (floats); commands past it are dropped.
    static constexpr size_t kMaxCommandFloats = size_t{1} << 22;

    // Null when the backend cannot be made.
    static std::unique_ptr<VGContext> create(std::unique_ptr<VGBackend> backend, bool edgeAntiAlias);
    ~VGContext();
    VGContext(const VGContext&) = delete;
    VGContext& operator=(const VGContext&) = delete;

    void beginFrame(int width, int height, float devicePixelRatio);
    void endFrame(bool flip);

    // False when kMaxStates levels are kept already (nothing is).
    bool save();
    void restore();
    void reset();

    void setStrokeWidth(float width) { top().strokeWidth = width; }
    float getStrokeWidth() const { return top().strokeWidth; }
    void setLineCap(int cap) { top().lineCap = cap; }
    // The canvas keeps the reset join (miter, limit 10); these serve drawing that needs others.
    void setLineJoin(int join) { top().lineJoin = join; }
    void setMiterLimit(float limit) { top().miterLimit = limit; }
    void setGlobalAlpha(float alpha) { top().alpha = alpha; }
    void setComposite(const VGCompositeState& composite) { top().composite = composite; }
    void setFillColor(const VGColor& color) { top().fill = VGPaint::solid(color); }
    void setStrokeColor(const VGColor& color) { top().stroke = VGPaint::solid(color); }
    void setFillPaint(const VGPaint& paint) { top().fill = paint; }
    void setStrokePaint(const VGPaint& paint) { top().stroke = paint; }
    // Cast under fills, strokes and texts drawn from now on.
    void setShadow(const VGShadow& shadow) { top().shadow = shadow; }

    void transform(float a, float b, float c, float d, float e, float f);
    void resetTransform() { top().xform = kVGIdentity; }
    void translate(float x, float y) { transform(1, 0, 0, 1, x, y); }
    void rotate(float angle);
    void scale(float x, float y) { transform(x, 0, 0, y, 0, 0); }

    // Builds the frame's ramp texture from the stops (in the order given) and answers its paint.
    // A replaced ramp lives until the end of the frame, since fills recorded with it draw then.
    VGPaint linearRampPaint(std::span<const VGGradientStop> stops, float x0, float y0, float x1, float y1);
    VGPaint radialRampPaint(std::span<const VGGradientStop> stops, float cx, float cy, float r0, float x1, float y1,
                            float r1);
    // The paint of a pattern: `rgba` width × height straight-alpha bytes, tiling as `repeat`
    // (kVGImageRepeatX/Y) from pattern space mapped by `xform`. Of the fill's (or the stroke's)
    // texture, a replaced one lives until the end of the frame, as a ramp does; none when the
    // texture cannot be made.
    VGPaint patternPaint(bool stroke, std::span<const uint8_t> rgba, int width, int height, int repeat,
                         const VGTransform& xform);
    // The 1024 texels of a ramp, RGBA bytes.
    static std::vector<uint8_t> buildRamp(std::span<const VGGradientStop> stops);

    void beginPath();
    // True once the path has a point to go on from (a moveTo, a line or a curve since beginPath).
    bool hasCurrentPoint() const { return hasPoint_; }
    void moveTo(float x, float y);
    void lineTo(float x, float y);
    void bezierTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
    void quadTo(float cx, float cy, float x, float y);
    // From the last point, a line to the arc of radius r that touches both lines through (x1, y1);
    // a line to (x1, y1) where the points are in a line or r is 0.
    void arcTo(float x1, float y1, float x2, float y2, float r);
    // dir: kVGSolid (counter-clockwise) or kVGHole (clockwise).
    void arc(float cx, float cy, float r, float a0, float a1, int dir);
    void rect(float x, float y, float w, float h);
    void closePath();

    // evenOdd: the even-odd rule, else the non-zero one.
    void fill(bool evenOdd = false);
    void stroke();
    // The clip pushed (device space, for clipShape in a later frame), or null when none was.
    std::shared_ptr<const VGClipShape> clip(bool evenOdd = false);
    // Pushes a clip kept from clip() on the top level, leaving the current path as it is.
    void clipShape(const VGClipShape& shape);
    void fillRect(float x, float y, float w, float h);
    // Strokes the rectangle; the current path stays as it was.
    void strokeRect(float x, float y, float w, float h);
    // Whether a point (in the space the path is held in, the canvas's) lies inside the current
    // path under the rule, or within half the line width of its lines.
    bool pathContains(float x, float y, bool evenOdd) const;
    bool strokeContains(float x, float y) const;
    void clearRect(float x, float y, float w, float h);
    void drawTextCommand(std::unique_ptr<TextDrawCommand> command);
    void drawImageCommand(std::unique_ptr<ImageDrawCommand> command);

    const VGState& state() const { return top(); }
    int stateCount() const { return stateCount_; }
    std::span<const float> commands() const { return commands_; }
    const VGTolerances& tolerances() const { return tol_; }
    int rampImage() const { return rampImage_; }
    VGBackend& backend() { return *backend_; }
    // The steps taken measuring coverage on the CPU (shapes that cover themselves many times over).
    size_t coverageWork() const { return coverage_.work(); }

private:
    VGContext(std::unique_ptr<VGBackend> backend, bool edgeAntiAlias);

    VGState& top() { return states_[static_cast<size_t>(std::max(stateCount_, 1) - 1)]; }
    const VGState& top() const { return states_[static_cast<size_t>(std::max(stateCount_, 1) - 1)]; }
    void setDevicePixelRatio(float ratio);
    // Transforms the points of `values` (a run of whole commands) and appends them.
    void appendCommands(std::vector<float> values);
    void flatten();
    // The current path flattened afresh, the context's own cache untouched.
    VGPathCache flattenedCopy() const;
    // The width a stroke draws at under the current matrix.
    float deviceStrokeWidth() const;
    int replaceRamp(std::span<const VGGradientStop> stops);
    // The fringe a fill of the cache gets: none without antialiasing or for whole pixels.
    float fringeFor(const VGPathCache& cache, bool antialias) const;
    // The rectangle under the transform `t`.
    void fillScratchRect(float x, float y, float w, float h, const VGTransform& t, const VGPaint& paint,
                         const VGCompositeState& composite, bool antialias = true);
    // Under the copy composite nothing of the target but the shape drawn next is left: the rest
    // (within the clips in force) is cleared first.
    void clearBeforeCopy();
    // Draws the cache's fill or stroke through coverage measured on the CPU when its stencil passes
    // would draw many times its box (a path that crosses itself again and again); false when it is
    // to be drawn as usual. A stroke's cache holds its strips with the half width `fringedHalf` (a
    // fringe's half included), and is measured with `half`.
    // `needed`: measured whatever it costs (while the box is within VGCoverage's).
    bool fillByCoverage(const VGPathCache& cache, const VGPaint& paint, bool evenOdd, bool needed);
    bool strokeByCoverage(const VGPaint& paint, float half, float fringedHalf);
    // Casts the shadow (when the state casts one) of the shape whose device-space box is `bounds`:
    // `add(coverage, shiftX, shiftY)` adds the shape moved by the shift to the coverage begun.
    // `shape` is the paint the shape is drawn with: a shadow is as opaque as what casts it.
    template <class Add>
    void castShadow(const std::array<float, 4>& bounds, bool evenOdd, const VGPaint& shape, Add add);
    // Paints the shadow measured in the frame with the state's shadow colour.
    void paintShadow(VGCoverageMask measured, const VGShadowFrame& frame, const VGPaint& shape);
    // The shadows of the polygons of the cache's paths, and of its stroke strips.
    void castPathShadow(const VGPathCache& cache, bool evenOdd);
    void castStripShadow(const VGPathCache& cache);

    std::unique_ptr<VGBackend> backend_;
    bool edgeAntiAlias_ = true;
    std::vector<float> commands_;
    float commandX_ = 0;
    float commandY_ = 0;
    bool hasPoint_ = false;
    // The first point of the current subpath, as given and as stored (transformed); after a close
    // the next segment reopens there, as a browser's closePath leaves its current point.
    struct SubpathStart {
        float x = 0, y = 0;
        float storedX = 0, storedY = 0;
        bool open = false;
        bool closed = false;
    };
    SubpathStart subpath_;
    size_t flattenCursor_ = 0;
    std::array<VGState, kMaxStates> states_{};
    int stateCount_ = 0;
    VGPathCache cache_;
    VGPathCache scratch_;
    // The path being filled, when its spurs had to be taken off.
    VGPathCache spurless_;
    VGTolerances tol_;
    float devicePxRatio_ = 1;
    // The frame's size: shapes measured on the CPU are measured within it.
    float viewWidth_ = 0;
    float viewHeight_ = 0;
    VGCoverage coverage_;
    int rampImage_ = 0;
    // The fill's and the stroke's pattern textures.
    std::array<int, 2> patternImages_{};
    std::vector<int> retiredRamps_;
};

}  // namespace larch
