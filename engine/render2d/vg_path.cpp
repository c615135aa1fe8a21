// Flattening of path commands into polylines and their expansion into fill, stroke and clip
// geometry.
#include "engine/render2d/vg_path.h"

#include "engine/render2d/vg_path_points.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace larch {
namespace {

using vgpath::normalize;
using vgpath::pathPoints;
using vgpath::setSegments;
using vgpath::turnPoints;

// Turns a flat array of path commands into points grouped by path, then into vertices for fills,
// strokes or clip shapes. flattenPaths splits curves, records points and ends with finishPaths,
// which settles winding, segment directions and bounds. Each expansion first runs calculateJoins,
// counts its worst-case vertices, has allocTempVerts reserve them and then writes through a
// VertexSink. The expansions share the cache's single vertex array, so one overwrites the result
// of another, and the start indexes and counts stored in the paths are valid only until the next.
// clipShapeOf copies clip polygons out of that array, and loadClipShape puts them back.
constexpr size_t kMaxVerts = size_t{1} << 23;
// Far above what the widest stroke (200) needs; a NaN width or angle gets the least.
constexpr int kMaxCurveDivs = 256;
// How far (px) the miter at a point inside a curve may reach past the curve's round outline.
constexpr float kCurveMiterSlack = 0.25f;

// Finds how many pieces an arc needs so that its chords stay within a tolerance. For r = 10, tol =
// 0.25 and a half circle, da is about 0.443 and pi / da about 7.1, giving 8. The minimum of 2
// matters to the cap and round join loops, which divide by the count less one.
int curveDivs(float r, float arc, float tol) {
    const float da = std::acos(r / (r + tol)) * 2.0f;
    return vgClampToInt(std::ceil(arc / da), 2, kMaxCurveDivs);
}

// Appends vertices to the cache's array (reserved beforehand from the worst-case count).
class VertexSink {
public:
    // Keeps a reference, so the vector must outlive the sink. Indexes are positions in the whole
    // array, not within one path.
    explicit VertexSink(std::vector<VGVertex>& verts) : verts_(verts) {}
    void add(float x, float y, float u, float v) { verts_.push_back({x, y, u, v}); }
    int size() const { return static_cast<int>(verts_.size()); }
    const VGVertex& at(int i) const { return verts_[static_cast<size_t>(i)]; }

private:
    std::vector<VGVertex>& verts_;
};

// Gives the two points where a join meets one side of the outline. With bevel they are the ends of
// the two segments' own offsets; without it both are the same miter point. A positive w picks the
// side of the normal (dy, -dx), called left here, and callers pass a negative width for the right
// side.
void chooseBevel(bool bevel, const VGPoint& p0, const VGPoint& p1, float w, float& x0, float& y0, float& x1,
                 float& y1) {
    if (bevel) {
        x0 = p1.x + p0.dy * w;
        y0 = p1.y - p0.dx * w;
        x1 = p1.x + p1.dy * w;
        y1 = p1.y - p1.dx * w;
    } else {
        x0 = p1.x + p1.dmx * w;
        y0 = p1.y + p1.dmy * w;
        x1 = x0;
        y1 = y0;
    }
}

// Emits left and right vertices in turn, so the strip carries on from the previous join. The inner
// side of the turn goes through chooseBevel, the outer side is cut or mitered. The longest route
// writes 10 vertices, which is the 5 pairs per bevel that the callers reserve.
void bevelJoin(VertexSink& out, const VGPoint& p0, const VGPoint& p1, float lw, float rw, float lu, float ru) {
    const float dlx0 = p0.dy, dly0 = -p0.dx;
    const float dlx1 = p1.dy, dly1 = -p1.dx;
    const bool inner = (p1.flags & kVGPtInnerBevel) != 0;
    const bool bevel = (p1.flags & kVGPtBevel) != 0;
    if (p1.flags & kVGPtLeft) {
        float lx0, ly0, lx1, ly1;
        chooseBevel(inner, p0, p1, lw, lx0, ly0, lx1, ly1);
        out.add(lx0, ly0, lu, 1);
        out.add(p1.x - dlx0 * rw, p1.y - dly0 * rw, ru, 1);
        if (bevel) {
            out.add(lx0, ly0, lu, 1);
            out.add(p1.x - dlx0 * rw, p1.y - dly0 * rw, ru, 1);
            out.add(lx1, ly1, lu, 1);
            out.add(p1.x - dlx1 * rw, p1.y - dly1 * rw, ru, 1);
        } else {
            // Reached when only the inner side is bevelled: the outer side still runs to its miter
            // tip. The tip is written twice and the centre is used with u = 0.5, so the strip
            // fills both halves of the corner and keeps its left and right order through triangles
            // of no area.
            const float rx0 = p1.x - p1.dmx * rw, ry0 = p1.y - p1.dmy * rw;
            out.add(p1.x, p1.y, 0.5f, 1);
            out.add(p1.x - dlx0 * rw, p1.y - dly0 * rw, ru, 1);
            out.add(rx0, ry0, ru, 1);
            out.add(rx0, ry0, ru, 1);
            out.add(p1.x, p1.y, 0.5f, 1);
            out.add(p1.x - dlx1 * rw, p1.y - dly1 * rw, ru, 1);
        }
        out.add(lx1, ly1, lu, 1);
        out.add(p1.x - dlx1 * rw, p1.y - dly1 * rw, ru, 1);
    } else {
        // The mirrored case: the right side is now the inner one, hence the negated width.
        float rx0, ry0, rx1, ry1;
        chooseBevel(inner, p0, p1, -rw, rx0, ry0, rx1, ry1);
        out.add(p1.x + dlx0 * lw, p1.y + dly0 * lw, lu, 1);
        out.add(rx0, ry0, ru, 1);
        if (bevel) {
            out.add(p1.x + dlx0 * lw, p1.y + dly0 * lw, lu, 1);
            out.add(rx0, ry0, ru, 1);
            out.add(p1.x + dlx1 * lw, p1.y + dly1 * lw, lu, 1);
            out.add(rx1, ry1, ru, 1);
        } else {
            const float lx0 = p1.x + p1.dmx * lw, ly0 = p1.y + p1.dmy * lw;
            out.add(p1.x + dlx0 * lw, p1.y + dly0 * lw, lu, 1);
            out.add(p1.x, p1.y, 0.5f, 1);
            out.add(lx0, ly0, lu, 1);
            out.add(lx0, ly0, lu, 1);
            out.add(p1.x + dlx1 * lw, p1.y + dly1 * lw, lu, 1);
            out.add(p1.x, p1.y, 0.5f, 1);
        }
        out.add(p1.x + dlx1 * lw, p1.y + dly1 * lw, lu, 1);
        out.add(rx1, ry1, ru, 1);
    }
}

// Works like bevelJoin, but fills the outer side with a fan around the point. It writes one pair
// before the fan, at most ncap pairs in it and one after, so callers reserve ncap + 2 pairs. ncap
// must be at least 2, which curveDivs ensures.
void roundJoin(VertexSink& out, const VGPoint& p0, const VGPoint& p1, float lw, float rw, float lu, float ru,
               int ncap) {
    const float dlx0 = p0.dy, dly0 = -p0.dx;
    const float dlx1 = p1.dy, dly1 = -p1.dx;
    const bool inner = (p1.flags & kVGPtInnerBevel) != 0;
    if (p1.flags & kVGPtLeft) {
        float lx0, ly0, lx1, ly1;
        chooseBevel(inner, p0, p1, lw, lx0, ly0, lx1, ly1);
        const float a0 = std::atan2(-dly0, -dlx0);
        float a1 = std::atan2(-dly1, -dlx1);
        // atan2 jumps at half a turn, so the end angle is moved to keep the sweep falling and
        // short. From -170 to 170 degrees the end becomes -190, a sweep of 20 degrees instead of
        // 340.
        if (a1 > a0) a1 -= kVGPi * 2;
        out.add(lx0, ly0, lu, 1);
        out.add(p1.x - dlx0 * rw, p1.y - dly0 * rw, ru, 1);
        // The share of a half circle that is turned decides the number of rim points: a 60 degree
        // turn with ncap = 8 gives 2.67, rounded up to 3, at 0, 30 and 60 degrees. At least 2
        // keeps n - 1 from being zero.
        const int n = vgClampToInt(std::ceil((a0 - a1) / kVGPi * static_cast<float>(ncap)), 2, ncap);
        for (int i = 0; i < n; i++) {
            const float a = a0 + static_cast<float>(i) / static_cast<float>(n - 1) * (a1 - a0);
            out.add(p1.x, p1.y, 0.5f, 1);
            out.add(p1.x + std::cos(a) * rw, p1.y + std::sin(a) * rw, ru, 1);
        }
        out.add(lx1, ly1, lu, 1);
        out.add(p1.x - dlx1 * rw, p1.y - dly1 * rw, ru, 1);
    } else {
        float rx0, ry0, rx1, ry1;
        chooseBevel(inner, p0, p1, -rw, rx0, ry0, rx1, ry1);
        const float a0 = std::atan2(dly0, dlx0);
        float a1 = std::atan2(dly1, dlx1);
        // Here the sweep must rise instead, so 170 to -170 degrees becomes 170 to 190.
        if (a1 < a0) a1 += kVGPi * 2;
        out.add(p1.x + dlx0 * rw, p1.y + dly0 * rw, lu, 1);
        out.add(rx0, ry0, ru, 1);
        const int n = vgClampToInt(std::ceil((a1 - a0) / kVGPi * static_cast<float>(ncap)), 2, ncap);
        for (int i = 0; i < n; i++) {
            const float a = a0 + static_cast<float>(i) / static_cast<float>(n - 1) * (a1 - a0);
            out.add(p1.x + std::cos(a) * lw, p1.y + std::sin(a) * lw, lu, 1);
            out.add(p1.x, p1.y, 0.5f, 1);
        }
        out.add(p1.x + dlx1 * rw, p1.y + dly1 * rw, lu, 1);
        out.add(rx1, ry1, ru, 1);
    }
}

// Writes the faded row (v = 0) first and the solid row second, since the strip then runs into the
// line. d moves the solid row outward along the line. With d = -aa / 2 the fade is centred on the
// end point; with d = w - aa it ends exactly w beyond it.
void buttCapStart(VertexSink& out, const VGPoint& p, float dx, float dy, float w, float d, float aa) {
    const float px = p.x - dx * d, py = p.y - dy * d;
    const float dlx = dy, dly = -dx;
    out.add(px + dlx * w - dx * aa, py + dly * w - dy * aa, 0, 0);
    out.add(px - dlx * w - dx * aa, py - dly * w - dy * aa, 1, 0);
    out.add(px + dlx * w, py + dly * w, 0, 1);
    out.add(px - dlx * w, py - dly * w, 1, 1);
}

// Mirrors buttCapStart: the solid row comes first because the strip arrives from the line, and the
// faded row ends it.
void buttCapEnd(VertexSink& out, const VGPoint& p, float dx, float dy, float w, float d, float aa) {
    const float px = p.x + dx * d, py = p.y + dy * d;
    const float dlx = dy, dly = -dx;
    out.add(px + dlx * w, py + dly * w, 0, 1);
    out.add(px - dlx * w, py - dly * w, 1, 1);
    out.add(px + dlx * w + dx * aa, py + dly * w + dy * aa, 0, 0);
    out.add(px - dlx * w + dx * aa, py - dly * w + dy * aa, 1, 0);
}

// Walks a half circle behind the point, from the right side through -d * w to the left side,
// pairing each rim vertex with the centre. The closing left and right pair hands over to the first
// join. In all it writes 2 * ncap + 2 vertices.
void roundCapStart(VertexSink& out, const VGPoint& p, float dx, float dy, float w, int ncap) {
    const float dlx = dy, dly = -dx;
    for (int i = 0; i < ncap; i++) {
        const float a = static_cast<float>(i) / static_cast<float>(ncap - 1) * kVGPi;
        const float ax = std::cos(a) * w, ay = std::sin(a) * w;
        out.add(p.x - dlx * ax - dx * ay, p.y - dly * ax - dy * ay, 0, 1);
        out.add(p.x, p.y, 0.5f, 1);
    }
    out.add(p.x + dlx * w, p.y + dly * w, 0, 1);
    out.add(p.x - dlx * w, p.y - dly * w, 1, 1);
}

// Begins with the left and right pair that finishes the last segment, then fans around the front,
// so its order is the reverse of roundCapStart.
void roundCapEnd(VertexSink& out, const VGPoint& p, float dx, float dy, float w, int ncap) {
    const float dlx = dy, dly = -dx;
    out.add(p.x + dlx * w, p.y + dly * w, 0, 1);
    out.add(p.x - dlx * w, p.y - dly * w, 1, 1);
    for (int i = 0; i < ncap; i++) {
        const float a = static_cast<float>(i) / static_cast<float>(ncap - 1) * kVGPi;
        const float ax = std::cos(a) * w, ay = std::sin(a) * w;
        out.add(p.x, p.y, 0.5f, 1);
        out.add(p.x - dlx * ax + dx * ay, p.y - dly * ax + dy * ay, 0, 1);
    }
}

// Halves the curve until both control points lie near the chord, adding only the end of each flat
// piece; the start must already be in the cache.
void tesselateBezier(VGPathCache& cache, const VGTolerances& tol, float x1, float y1, float x2, float y2, float x3,
                     float y3, float x4, float y4, int level, uint8_t type) {
    // Bounds the recursion, also for input such as NaN that never passes the flatness test. Ends
    // are added down to level 10, so one curve gives 1024 points at most.
    if (level > 10) return;
    const float dx = x4 - x1, dy = y4 - y1;
    // d2 and d3 are the control points' distances from the chord times its length; comparing
    // squares avoids a root. With a chord of 10 and both controls 1 away, 400 is tested against
    // 100 * tessTol, so a tessTol of 0.25 splits the curve. A curve ending where it starts
    // compares 0 with 0 and is split too.
    const float d2 = std::fabs((x2 - x4) * dy - (y2 - y4) * dx);
    const float d3 = std::fabs((x3 - x4) * dy - (y3 - y4) * dx);
    if ((d2 + d3) * (d2 + d3) < tol.tessTol * (dx * dx + dy * dy)) {
        cache.addPoint(x4, y4, type, tol.distTol);
        return;
    }
    const float x12 = (x1 + x2) * 0.5f, y12 = (y1 + y2) * 0.5f;
    const float x23 = (x2 + x3) * 0.5f, y23 = (y2 + y3) * 0.5f;
    const float x34 = (x3 + x4) * 0.5f, y34 = (y3 + y4) * 0.5f;
    const float x123 = (x12 + x23) * 0.5f, y123 = (y12 + y23) * 0.5f;
    const float x234 = (x23 + x34) * 0.5f, y234 = (y23 + y34) * 0.5f;
    const float x1234 = (x123 + x234) * 0.5f, y1234 = (y123 + y234) * 0.5f;
    // The first half ends inside the curve, so its end gets no corner flag; only the second half
    // carries the caller's flags to the real end.
    tesselateBezier(cache, tol, x1, y1, x12, y12, x123, y123, x1234, y1234, level + 1, 0);
    tesselateBezier(cache, tol, x1234, y1234, x234, y234, x34, y34, x4, y4, level + 1, type);
}

}  // namespace

VGPathCache::VGPathCache() {
    points.reserve(128);
    paths.reserve(16);
    verts.reserve(256);
}

// Leaves the vertices alone; they are emptied by the next allocTempVerts.
void VGPathCache::clear() {
    points.clear();
    paths.clear();
    lastPathCommand = 0;
}

// Does nothing once the limit is reached. Callers that need to know compare the number of paths
// before and after.
void VGPathCache::addPath() {
    if (paths.size() >= kMaxPaths) return;
    VGPath path;
    path.first = static_cast<int>(points.size());
    paths.push_back(path);
}

namespace {
// With a distTol of 0.25, points closer than 0.0025 become one.
constexpr float kMergedShare = 0.01f;
}  // namespace

// Appends to the last path only, which keeps each path's points contiguous in the shared array.
// The distance test looks only at points of the same path, so a new path may start where the
// previous one ended.
void VGPathCache::addPoint(float x, float y, uint8_t flags, float distTol) {
    if (paths.empty()) return;
    VGPath& path = paths.back();
    if (path.count > 0 && !points.empty()) {
        VGPoint& last = points.back();
        // Only points that are one up to rounding are merged: the arc of a slice of a pie cut in
        // thousands is shorter than the tolerance, and merged it would leave the slice no area.
        const float dx = x - last.x, dy = y - last.y, merged = distTol * kMergedShare;
        if (dx * dx + dy * dy < merged * merged) {
            // Combining the flags keeps a corner a corner when it falls together with a point
            // inside a curve.
            last.flags |= flags;
            return;
        }
    }
    // A full cache drops the point without raising the path's count, so the count still matches
    // what is stored.
    if (points.size() >= kMaxPoints) return;
    VGPoint point;
    point.x = x;
    point.y = y;
    point.flags = flags;
    points.push_back(point);
    path.count++;
}

// Empties the vertex array and makes room for n, rounded up to a multiple of 256: 300 becomes 512.
// A request over the limit returns false before anything is touched, so callers must then zero
// their paths' counts, which would otherwise describe older vertices.
bool VGPathCache::allocTempVerts(size_t n) {
    if (n > kMaxVerts) return false;
    verts.clear();
    if (n > verts.capacity()) verts.reserve((n + 0xff) & ~size_t{0xff});
    return true;
}

// Flattens the commands from cursor on and moves cursor to the end, so a later call handles only
// what was appended. A command cut short by the end of the array stops the reading.
void flattenPaths(VGPathCache& cache, std::span<const float> commands, size_t& cursor, const VGTolerances& tol) {
    size_t i = cursor;
    // Finishing dropped the last path's repeated closing point and a fill may have turned it; what
    // follows it must join its points as recorded, so it is flattened again from its first command.
    if (i < commands.size() && static_cast<int>(commands[i]) != kVGMoveTo && !cache.paths.empty() &&
        cache.lastPathCommand < i) {
        // The last path's points are the tail of the array, so cutting at its first index removes
        // just them, including a closing point that finishing left outside its count.
        cache.points.resize(static_cast<size_t>(cache.paths.back().first));
        cache.paths.pop_back();
        i = cache.lastPathCommand;
    }
    // Notes the command a path began at only if the path was really added, because flattening it
    // again starts from there.
    const auto startPath = [&cache](size_t at) {
        const size_t before = cache.paths.size();
        cache.addPath();
        if (cache.paths.size() > before) cache.lastPathCommand = at;
    };
    while (i < commands.size()) {
        const int code = static_cast<int>(commands[i]);
        const size_t left = commands.size() - i;
        switch (code) {
        case kVGMoveTo:
            if (left < 3) { i = commands.size(); break; }
            startPath(i);
            cache.addPoint(commands[i + 1], commands[i + 2], kVGPtCorner, tol.distTol);
            i += 3;
            break;
        case kVGLineTo:
            if (left < 3) { i = commands.size(); break; }
            // A line without a preceding move starts a path at its own end point.
            if (cache.paths.empty()) startPath(i);
            cache.addPoint(commands[i + 1], commands[i + 2], kVGPtCorner, tol.distTol);
            i += 3;
            break;
        case kVGBezierTo:
            if (left < 7) { i = commands.size(); break; }
            // A curve needs a current point to start from. Without one it is skipped, but its six
            // numbers are still stepped over so the next command is read correctly.
            if (!cache.points.empty()) {
                const VGPoint last = cache.points.back();
                tesselateBezier(cache, tol, last.x, last.y, commands[i + 1], commands[i + 2], commands[i + 3],
                                commands[i + 4], commands[i + 5], commands[i + 6], 0, kVGPtCorner);
            }
            i += 7;
            break;
        case kVGClose:
            // Only marks the path; no closing point is added, and the expansions join the last
            // point to the first.
            if (!cache.paths.empty()) cache.paths.back().closed = true;
            i += 1;
            break;
        case kVGWindingCmd:
            if (left < 2) { i = commands.size(); break; }
            if (!cache.paths.empty()) cache.paths.back().winding = static_cast<int>(commands[i + 1]);
            i += 2;
            break;
        default:
            i += 1;
            break;
        }
    }
    cursor = commands.size();
    finishPaths(cache, tol.distTol);
}

// Works in two passes, because the direction of every solid path depends on the largest one. It
// runs again over paths already finished when commands are appended, so it must not turn those a
// second time.
void finishPaths(VGPathCache& cache, float distTol) {
    // The box starts inside out so that points can only widen it; with no points its minimum stays
    // above its maximum.
    cache.bounds = {1e6f, 1e6f, -1e6f, -1e6f};
    std::vector<float> areas(cache.paths.size(), 0.0f);
    // The solid path of the largest area gives the way round of all solid paths: they keep the
    // ways they were drawn relative to it, so that one drawn against it is a hole by the non-zero
    // rule (and its fringe lies in the hole), while the largest gets its fringe outside.
    float largest = 0;
    for (size_t k = 0; k < cache.paths.size(); ++k) {
        VGPath& path = cache.paths[k];
        std::span<VGPoint> pts = pathPoints(cache, path);
        if (pts.empty()) continue;
        const VGPoint& first = pts.front();
        const VGPoint& last = pts.back();
        const float dx = last.x - first.x, dy = last.y - first.y;
        // The repeated closing point is judged by the full distTol, a hundred times wider than the
        // merging in addPoint. Such a path becomes closed even without a close command.
        if (pts.size() > 1 && dx * dx + dy * dy < distTol * distTol) {
            // Only the count shrinks. The point stays in the array, so the first indexes of later
            // paths remain right.
            path.count--;
            path.closed = true;
            pts = pts.first(pts.size() - 1);
        }
        if (path.count <= 2) continue;
        float area = 0;
        for (size_t i = 2; i < pts.size(); i++) {
            const VGPoint& a = pts[0];
            const VGPoint& b = pts[i - 1];
            const VGPoint& c = pts[i];
            // Sums twice the signed area of the triangles fanned from the first point. The unit
            // square (0,0), (0,1), (1,1), (1,0) adds 1 and 1, which halves to an area of +1; drawn
            // the other way it gives -1.
            area += (c.x - a.x) * (b.y - a.y) - (b.x - a.x) * (c.y - a.y);
        }
        // A path finished before (filled, then grown by a subpath) is judged as it was drawn.
        areas[k] = (path.turned ? -area : area) * 0.5f;
        // Sizes are compared without sign, but the sign is kept, since it decides the turning
        // below.
        if (path.winding == kVGSolid && std::fabs(areas[k]) > std::fabs(largest)) largest = areas[k];
    }
    for (size_t k = 0; k < cache.paths.size(); ++k) {
        VGPath& path = cache.paths[k];
        std::span<VGPoint> pts = pathPoints(cache, path);
        // Solid paths turn together, holes each by their own area so that they end up negative.
        // Solid areas of -100 and +20 have a largest of -100, so both turn and become +100 and
        // -20.
        const bool turn = (path.winding == kVGSolid && path.count > 2 && largest < 0) ||
                          (path.winding == kVGHole && areas[k] > 0);
        // turned describes the order the points are in now, so they are reversed only when that
        // differs from the wanted order.
        if (turn != path.turned) std::reverse(pts.begin(), pts.end());
        path.turned = turn;
        // Must follow the reversal, as the segments between points depend on their order.
        setSegments(pts);
        for (const VGPoint& p0 : pts) {
            cache.bounds[0] = std::min(cache.bounds[0], p0.x);
            cache.bounds[1] = std::min(cache.bounds[1], p0.y);
            cache.bounds[2] = std::max(cache.bounds[2], p0.x);
            cache.bounds[3] = std::max(cache.bounds[3], p0.y);
        }
    }
}

// Prepares every point for offsetting by w: its miter vector, the side it turns to and the kinds
// of join it needs. The bevel and curve turn counts feed the callers' vertex reservations.
// Directions from finishPaths must be in place.
void calculateJoins(VGPathCache& cache, float w, int lineJoin, float miterLimit) {
    const float iw = w > 0.0f ? 1.0f / w : 0.0f;
    for (VGPath& path : cache.paths) {
        std::span<VGPoint> pts = pathPoints(cache, path);
        int nleft = 0;
        float turning = 0;
        path.nbevel = 0;
        path.ncurveTurns = 0;
        for (size_t j = 0; j < pts.size(); j++) {
            const VGPoint& p0 = pts[j == 0 ? pts.size() - 1 : j - 1];
            VGPoint& p1 = pts[j];
            const float dlx0 = p0.dy, dly0 = -p0.dx;
            const float dlx1 = p1.dy, dly1 = -p1.dx;
            // Averages the normals of the two segments. For unit normals the squared length is the
            // squared cosine of half the turn, and dividing by it gives a vector that reaches the
            // miter tip. Normals (1,0) and (0,1) average to (0.5, 0.5), squared length 0.5, and
            // scale to (1, 1).
            p1.dmx = (dlx0 + dlx1) * 0.5f;
            p1.dmy = (dly0 + dly1) * 0.5f;
            const float dmr2 = p1.dmx * p1.dmx + p1.dmy * p1.dmy;
            if (dmr2 > 0.000001f) {
                // Near a full reversal the miter would grow without bound, so the scale is capped,
                // and below the threshold the short average is left as it is.
                const float scale = std::min(1.0f / dmr2, 600.0f);
                p1.dmx *= scale;
                p1.dmy *= scale;
            }
            // Drops the join flags of an earlier call with another width, keeping only the corner
            // mark from flattening.
            p1.flags = (p1.flags & kVGPtCorner) ? kVGPtCorner : 0;
            // Positive when the path turns toward its (dy, -dx) side, which makes the left the
            // inner side: from direction (1,0) to (0,-1) it is 1.
            const float cross = p1.dx * p0.dy - p0.dx * p1.dy;
            if (cross > 0.0f) {
                nleft++;
                p1.flags |= kVGPtLeft;
            }
            turning += std::atan2(cross, p0.dx * p1.dx + p0.dy * p1.dy);
            // The inner miter may not be longer than the shorter neighbouring segment, measured in
            // widths. At a right angle with w = 10, a segment of 20 allows 2 and the miter of 1.41
            // fits, while one of 12 allows 1.2 and the point is flagged.
            const float limit = std::max(1.01f, std::min(p0.len, p1.len) * iw);
            if (dmr2 * limit * limit < 1.0f) p1.flags |= kVGPtInnerBevel;
            if (p1.flags & kVGPtCorner) {
                // The miter is cut when its length in widths exceeds the limit. With a limit of
                // 2.4 that happens for turns beyond about 131 degrees.
                if (dmr2 * miterLimit * miterLimit < 1.0f || lineJoin == kVGBevel || lineJoin == kVGRoundJoin)
                    p1.flags |= kVGPtBevel;
            } else if (w > 0.0f) {
                // A curve's outline keeps half the width from it: a miter may pass it by the
                // flattening's tolerance at most, or it runs out far past a cusp.
                const float reach = 1.0f + kCurveMiterSlack * iw;
                // For w = 10 the reach is 1.025, so points turning by more than about 25 degrees
                // are rounded, and wider strokes round sooner.
                if (dmr2 * reach * reach < 1.0f) {
                    p1.flags |= kVGPtCurveTurn;
                    path.ncurveTurns++;
                }
            }
            if (p1.flags & (kVGPtBevel | kVGPtInnerBevel)) path.nbevel++;
        }
        // Turning one way is not enough: a star polygon does too, but winds round more than once.
        path.convex = nleft == path.count && std::fabs(turning) < 3 * kVGPi;
    }
}

// Relies on calculateJoins having run. Two paths are never convex together, even if each is by
// itself.
bool cacheIsConvex(const VGPathCache& cache) {
    return cache.paths.size() == 1 && cache.paths[0].convex;
}

// Accepts one path of four points whose corners lie within a thousandth of whole coordinates and
// whose sides, the closing one included, each keep x or y exactly equal.
bool cacheCoversWholePixels(const VGPathCache& cache) {
    if (cache.paths.size() != 1 || cache.paths[0].count != 4) return false;
    const VGPath& path = cache.paths[0];
    const auto whole = [](float value) { return std::fabs(value - std::round(value)) < 1e-3f; };
    for (size_t i = 0; i < 4; i++) {
        const VGPoint& p = cache.points[static_cast<size_t>(path.first) + i];
        const VGPoint& q = cache.points[static_cast<size_t>(path.first) + (i + 1) % 4];
        if (!whole(p.x) || !whole(p.y) || (p.x != q.x && p.y != q.y)) return false;
    }
    return true;
}

namespace {

// True when the points lie on one line (or are fewer than three): the path encloses nothing, and
// its fringe alone would paint it as a hairline.
bool enclosesNoArea(std::span<const VGPoint> pts) {
    if (pts.size() < 3) return true;
    const VGPoint& a = pts[0];
    const VGPoint* b = nullptr;
    for (const VGPoint& p : pts) {
        if (std::fabs(p.x - a.x) + std::fabs(p.y - a.y) > 1e-4f) {
            b = &p;
            break;
        }
    }
    if (!b) return true;
    // The cross product below is a point's distance from the line times this length, so the
    // tolerance is scaled by the length instead of dividing for each point.
    const float dx = b->x - a.x, dy = b->y - a.y, length = std::sqrt(dx * dx + dy * dy);
    for (const VGPoint& p : pts)
        if (std::fabs(dx * (p.y - a.y) - dy * (p.x - a.x)) > 1e-4f * length) return false;
    return true;
}

}  // namespace

// Writes each path's interior and, when w is positive, a fringe strip along its edge that fades it
// out. Paths without area get empty ranges.
void expandFill(VGPathCache& cache, const VGTolerances& tol, float w, int lineJoin, float miterLimit) {
    const float aa = tol.fringeWidth;
    const bool fringe = w > 0.0f;
    calculateJoins(cache, w, lineJoin, miterLimit);

    size_t cverts = 0;
    for (const VGPath& path : cache.paths) {
        // One interior vertex per point and a second where a bevel splits it; the fringe takes a
        // pair per point, five more per bevel and a closing pair. A square without bevels reserves
        // 5 + 10 = 15.
        cverts += static_cast<size_t>(path.count + path.nbevel + 1);
        if (fringe) cverts += static_cast<size_t>(path.count + path.nbevel * 5 + 1) * 2;
    }
    if (!cache.allocTempVerts(cverts)) {
        for (VGPath& path : cache.paths) path.nfill = path.nstroke = 0;
        return;
    }
    const bool convex = cacheIsConvex(cache);
    VertexSink out(cache.verts);
    // The interior is shifted by half a fringe toward the left normal, which is inward for a path
    // of positive area, so the fade can straddle the true edge.
    const float woff = 0.5f * aa;
    for (VGPath& path : cache.paths) {
        const std::span<VGPoint> pts = pathPoints(cache, path);
        path.fill = out.size();
        path.clipFill = -1;
        path.nclipFill = 0;
        if (enclosesNoArea(pts)) {
            path.nfill = 0;
            path.stroke = -1;
            path.nstroke = 0;
            continue;
        }
        if (fringe) {
            for (size_t j = 0; j < pts.size(); j++) {
                const VGPoint& p0 = pts[j == 0 ? pts.size() - 1 : j - 1];
                const VGPoint& p1 = pts[j];
                // The left side is the outer one here, so the bevel needs two vertices; at a left
                // turn the single miter point is enough.
                if ((p1.flags & kVGPtBevel) && !(p1.flags & kVGPtLeft)) {
                    out.add(p1.x + p0.dy * woff, p1.y - p0.dx * woff, 0.5f, 1);
                    out.add(p1.x + p1.dy * woff, p1.y - p1.dx * woff, 0.5f, 1);
                } else {
                    out.add(p1.x + p1.dmx * woff, p1.y + p1.dmy * woff, 0.5f, 1);
                }
            }
        } else {
            for (const VGPoint& p : pts) out.add(p.x, p.y, 0.5f, 1);
        }
        path.nfill = out.size() - path.fill;

        if (fringe && !pts.empty()) {
            // With w = aa = 1 the strip runs from 1.5 on the left to 0.5 on the right, so its
            // middle, u = 0.5, lies on the shifted interior edge.
            float lw = w + woff;
            const float rw = w - woff;
            float lu = 0;
            const float ru = 1;
            // A single convex path needs only the outer half: the strip starts on the interior's
            // edge at u = 0.5 and fades outward.
            if (convex) {
                lw = woff;
                lu = 0.5f;
            }
            path.stroke = out.size();
            for (size_t j = 0; j < pts.size(); j++) {
                const VGPoint& p0 = pts[j == 0 ? pts.size() - 1 : j - 1];
                const VGPoint& p1 = pts[j];
                if (p1.flags & (kVGPtBevel | kVGPtInnerBevel)) {
                    bevelJoin(out, p0, p1, lw, rw, lu, ru);
                } else {
                    out.add(p1.x + p1.dmx * lw, p1.y + p1.dmy * lw, lu, 1);
                    out.add(p1.x - p1.dmx * rw, p1.y - p1.dmy * rw, ru, 1);
                }
            }
            // Repeating the first pair closes the ring. They are copied because adding writes to
            // the array they are read from.
            const VGVertex first = out.at(path.stroke);
            const VGVertex second = out.at(path.stroke + 1);
            out.add(first.x, first.y, lu, 1);
            out.add(second.x, second.y, ru, 1);
            path.nstroke = out.size() - path.stroke;
        } else {
            path.stroke = -1;
            path.nstroke = 0;
        }
        path.clipFill = -1;
        path.nclipFill = 0;
    }
}

// Builds one strip per path, w to each side of the line. Closed paths loop back to their first
// pair, open ones get a cap at both ends.
void expandStroke(VGPathCache& cache, const VGTolerances& tol, float w, int lineCap, int lineJoin,
                  float miterLimit) {
    const float aa = tol.fringeWidth;
    const int ncap = curveDivs(w, kVGPi, tol.tessTol);
    calculateJoins(cache, w, lineJoin, miterLimit);

    size_t cverts = 0;
    for (const VGPath& path : cache.paths) {
        // Counts in pairs, doubled below: a round join takes ncap + 2, a bevel 5. Curve turns are
        // added separately because they are rounded whatever the join style.
        const size_t k = lineJoin == kVGRoundJoin ? static_cast<size_t>(ncap + 2) : 5;
        cverts += (static_cast<size_t>(path.count) + static_cast<size_t>(path.nbevel) * k +
                   static_cast<size_t>(path.ncurveTurns) * static_cast<size_t>(ncap + 2)) * 2 + 2;
        if (!path.closed)
            cverts += lineCap == kVGRoundCap ? static_cast<size_t>(ncap * 2 + 2) * 2 : 12;
    }
    if (!cache.allocTempVerts(cverts)) {
        for (VGPath& path : cache.paths) path.nfill = path.nstroke = 0;
        return;
    }
    VertexSink out(cache.verts);
    for (VGPath& path : cache.paths) {
        const std::span<VGPoint> pts = pathPoints(cache, path);
        path.fill = -1;
        path.nfill = 0;
        path.clipFill = -1;
        path.nclipFill = 0;
        path.stroke = out.size();
        // One point has no direction, so it draws nothing, whatever the cap.
        if (pts.size() < 2) {
            path.nstroke = 0;
            continue;
        }
        const bool loop = path.closed;
        // p0 and p1 are the points before and at the join. A loop of four points joins at 0 to 3,
        // beginning with the segment from 3 to 0; an open line of four joins only at 1 and 2, as
        // its ends are capped.
        size_t p0 = loop ? pts.size() - 1 : 0;
        size_t p1 = loop ? 0 : 1;
        const size_t s = loop ? 0 : 1;
        const size_t e = loop ? pts.size() : pts.size() - 1;
        if (!loop) {
            float dx = pts[p1].x - pts[p0].x, dy = pts[p1].y - pts[p0].y;
            normalize(dx, dy);
            if (lineCap == kVGButt) buttCapStart(out, pts[p0], dx, dy, w, -aa * 0.5f, aa);
            else if (lineCap == kVGSquare) buttCapStart(out, pts[p0], dx, dy, w, w - aa, aa);
            else roundCapStart(out, pts[p0], dx, dy, w, ncap);
        }
        for (size_t j = s; j < e; ++j) {
            const VGPoint& a = pts[p0];
            const VGPoint& b = pts[p1];
            if (b.flags & (kVGPtBevel | kVGPtInnerBevel | kVGPtCurveTurn)) {
                if (lineJoin == kVGRoundJoin || (b.flags & kVGPtCurveTurn)) roundJoin(out, a, b, w, w, 0, 1, ncap);
                else bevelJoin(out, a, b, w, w, 0, 1);
            } else {
                out.add(b.x + b.dmx * w, b.y + b.dmy * w, 0, 1);
                out.add(b.x - b.dmx * w, b.y - b.dmy * w, 1, 1);
            }
            p0 = p1++;
        }
        if (loop) {
            const VGVertex first = out.at(path.stroke);
            const VGVertex second = out.at(path.stroke + 1);
            out.add(first.x, first.y, 0, 1);
            out.add(second.x, second.y, 1, 1);
        } else {
            // After the loop p0 and p1 hold the last segment, also for a line of two points, where
            // no join ran.
            float dx = pts[p1].x - pts[p0].x, dy = pts[p1].y - pts[p0].y;
            normalize(dx, dy);
            if (lineCap == kVGButt) buttCapEnd(out, pts[p1], dx, dy, w, -aa * 0.5f, aa);
            else if (lineCap == kVGSquare) buttCapEnd(out, pts[p1], dx, dy, w, w - aa, aa);
            else roundCapEnd(out, pts[p1], dx, dy, w, ncap);
        }
        path.nstroke = out.size() - path.stroke;
    }
}

// Writes the points unshifted and without a fringe; the zero width still lets calculateJoins set
// the convex flag.
void expandClipFill(VGPathCache& cache) {
    calculateJoins(cache, 0, kVGMiter, 2.4f);
    size_t cverts = 0;
    for (const VGPath& path : cache.paths) cverts += static_cast<size_t>(path.count);
    if (!cache.allocTempVerts(cverts)) {
        for (VGPath& path : cache.paths) path.nclipFill = 0;
        return;
    }
    VertexSink out(cache.verts);
    for (VGPath& path : cache.paths) {
        path.clipFill = out.size();
        for (const VGPoint& p : pathPoints(cache, path)) out.add(p.x, p.y, 0.5f, 1);
        path.nclipFill = out.size() - path.clipFill;
        // The array now holds clip polygons only, so earlier fill and stroke ranges are voided.
        path.fill = path.stroke = -1;
        path.nfill = path.nstroke = 0;
    }
}

// Copies the polygons, so the shape survives later expansions. Paths whose clipFill is negative,
// as after a fill or stroke, are left out.
VGClipShape clipShapeOf(const VGPathCache& cache, bool evenOdd) {
    VGClipShape shape;
    shape.evenOdd = evenOdd;
    for (const VGPath& path : cache.paths) {
        if (path.clipFill < 0) continue;
        const auto first = cache.verts.begin() + path.clipFill;
        shape.polygons.emplace_back(first, first + path.nclipFill);
    }
    return shape;
}

// Replaces the cache's content with the shape's polygons, one path each. These paths have clip
// vertices but no points. If the vertices don't fit, the cache stays empty.
void loadClipShape(VGPathCache& cache, const VGClipShape& shape) {
    cache.clear();
    size_t total = 0;
    for (const std::vector<VGVertex>& polygon : shape.polygons) total += polygon.size();
    if (!cache.allocTempVerts(total)) return;
    for (const std::vector<VGVertex>& polygon : shape.polygons) {
        const size_t paths = cache.paths.size();
        cache.addPath();
        // At the path limit loading stops, and the polygons loaded so far remain.
        if (cache.paths.size() == paths) return;
        VGPath& path = cache.paths.back();
        // Taken before the insertion, so it is the index of the polygon's first vertex.
        path.clipFill = static_cast<int>(cache.verts.size());
        path.nclipFill = static_cast<int>(polygon.size());
        path.fill = path.stroke = -1;
        cache.verts.insert(cache.verts.end(), polygon.begin(), polygon.end());
    }
}

}  // namespace larch
