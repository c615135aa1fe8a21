// The path cache of the vector-graphics context: recorded path commands flattened into polylines,
// then expanded into fill fans with an optional antialias fringe, stroke strips with joins and
// caps, and plain polygons for clipping. Main thread only.
#pragma once

#include "engine/render2d/vg_types.h"

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace larch {

struct VGCoverageMask;

// Command codes in the context's command buffer (floats), with their lengths in floats.
enum VGCommand : int { kVGMoveTo = 0, kVGLineTo = 1, kVGBezierTo = 2, kVGClose = 3, kVGWindingCmd = 4 };

struct VGTolerances {
    float tessTol = 0.25f;
    float distTol = 0.01f;
    float fringeWidth = 1.0f;
};

class VGPathCache {
public:
    // Caps on what a script can make one path cache hold; points and paths past them are dropped.
    static constexpr size_t kMaxPoints = size_t{1} << 20;
    static constexpr size_t kMaxPaths = size_t{1} << 16;

    VGPathCache();

    // Forgets points and paths; vertex memory is kept for reuse.
    void clear();
    // A new subpath starting at the current point count, solid, nothing else set.
    void addPath();
    // Needs a path. A point closer than distTol to the array's last point only adds its flags.
    void addPoint(float x, float y, uint8_t flags, float distTol);

    // Room for `n` vertices from the start of the vertex array; false past the cap.
    bool allocTempVerts(size_t n);

    std::vector<VGPoint> points;
    std::vector<VGPath> paths;
    std::vector<VGVertex> verts;
    std::array<float, 4> bounds{0, 0, 0, 0};  // min x, min y, max x, max y
    // Where the last path's commands begin, so that a path grown after it was flattened (and
    // finished, maybe turned by a fill) is flattened again whole.
    size_t lastPathCommand = 0;
};

// Consumes commands[cursor..] into the cache and finishes every path of it; cursor moves to the end.
// Commands that continue the cache's last path make it be flattened again from its start.
void flattenPaths(VGPathCache& cache, std::span<const float> commands, size_t& cursor, const VGTolerances& tol);
// Drops a closing point that repeats the first, orients the paths (a hole path clockwise; the
// solid ones all turned together so that the largest runs counter-clockwise), and computes
// segment directions, lengths and the bounds.
void finishPaths(VGPathCache& cache, float distTol);
// A spur, where a path runs out along a line and back along it, encloses nothing, but the fringes
// of its two sides would paint it as a line. False when the cache has none; else true with `out`
// holding the cache's paths without them, finished.
bool withoutSpurs(const VGPathCache& cache, VGPathCache& out, float distTol);
// Whether any path has a corner so sharp (a needle, a pie's slice, a spur) that the fringes of its
// two sides would paint far more than the area between them.
bool hasSlivers(const VGPathCache& cache);
// What turnToFillRule did to a cache: the paths it turned, and whether any path has the filled
// side on its left in one place and on its right in another (a self-crossing star by the even-odd
// rule, squares that overlap), so that no way round puts its fringe right all along, or edges
// with neither side filled, whose fringes would be drawn all the same.
struct VGFillSides {
    std::vector<size_t> turned;
    bool mixed = false;
};
// Turns each subpath so that the side the fill rule fills lies on the side expandFill insets the
// fill and fades the fringe towards, as judged where it crosses scan lines shared by all paths;
// one turned the other way round by finishPaths' guess (a hole by the even-odd rule drawn the way
// of the shape round it, or a shape apart drawn against the largest) would have its edges a pixel
// off. The paths turned are to be handed to turnBack after expandFill.
VGFillSides turnToFillRule(VGPathCache& cache, bool evenOdd);
// Turns the paths back, their fill polygons with them: the fill winds as drawn (the non-zero rule
// counts it so) while its edges keep the sides turnToFillRule chose.
void turnBack(VGPathCache& cache, std::span<const size_t> paths);
void calculateJoins(VGPathCache& cache, float w, int lineJoin, float miterLimit);
// w: the fringe width, or 0 for no fringe.
void expandFill(VGPathCache& cache, const VGTolerances& tol, float w, int lineJoin, float miterLimit);
// w: the half width of the stroke (with half a fringe when antialiasing).
void expandStroke(VGPathCache& cache, const VGTolerances& tol, float w, int lineCap, int lineJoin,
                  float miterLimit);
// The plain fill polygon of every path into its clipFill range (no fringe).
void expandClipFill(VGPathCache& cache);

// A clip's polygons in device space, kept to be pushed again in a later frame; or, for a shape
// past what polygons may hold, the pixels its mask covers more than half of.
struct VGClipShape {
    std::vector<std::vector<VGVertex>> polygons;
    bool evenOdd = false;
    std::shared_ptr<const VGCoverageMask> mask;
    // Masks compare by their pixels.
    bool operator==(const VGClipShape& other) const;
};
// The clip polygons expandClipFill left in the cache.
VGClipShape clipShapeOf(const VGPathCache& cache, bool evenOdd);
// Fills the cache with the shape's polygons as expandClipFill leaves them.
void loadClipShape(VGPathCache& cache, const VGClipShape& shape);
// True when the cache holds exactly one path and it turns one way only (after joins).
bool cacheIsConvex(const VGPathCache& cache);
// True when the cache holds one rectangle along the axes with its corners on whole pixels: it
// covers whole pixels, so it needs no fringe.
bool cacheCoversWholePixels(const VGPathCache& cache);

}  // namespace larch
