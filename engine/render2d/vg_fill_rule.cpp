// How a fill's paths are judged before they are expanded: lines run out and back (spurs) taken
// off, slivers found, and each path turned to the side the fill rule fills, by its winding on scan
// lines the paths share.
#include "engine/render2d/vg_path.h"

#include "engine/render2d/vg_path_points.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace larch {
namespace {

using vgpath::pathPoints;
using vgpath::turnPoints;

// True when b is the far end of a line from a that comes back from it towards c. The way back
// must lie on the way out to within a hundredth of a pixel: a narrow wedge (a pie's slice) has a
// sharp corner too, but its sides part along their length and it encloses what it covers.
bool isSpurTip(const VGPoint& a, const VGPoint& b, const VGPoint& c) {
    const double abx = b.x - a.x, aby = b.y - a.y, bcx = c.x - b.x, bcy = c.y - b.y;
    const double cross = abx * bcy - aby * bcx, dot = abx * bcx + aby * bcy;
    return dot < 0 && std::fabs(cross) <= 0.01 * std::max(std::hypot(abx, aby), std::hypot(bcx, bcy));
}

// True when the sides that meet at b run within a tenth of a radian of each other: the fringes
// of both would paint the thin part between them as a line.
bool isSliverTip(const VGPoint& a, const VGPoint& b, const VGPoint& c) {
    const double abx = b.x - a.x, aby = b.y - a.y, bcx = c.x - b.x, bcy = c.y - b.y;
    const double cross = abx * bcy - aby * bcx, dot = abx * bcx + aby * bcy;
    return dot < 0 && std::fabs(cross) <= 0.1 * std::hypot(abx, aby) * std::hypot(bcx, bcy);
}

bool samePoint(const VGPoint& a, const VGPoint& b, float distTol) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy < distTol * distTol;
}

// The points of one closed path with every spur taken off, and a point the spur's base then
// repeats.
void dropSpurs(std::span<const VGPoint> pts, std::vector<VGPoint>& kept, float distTol) {
    kept.clear();
    for (const VGPoint& p : pts) {
        if (!kept.empty() && samePoint(kept.back(), p, distTol)) continue;
        while (kept.size() >= 2 && isSpurTip(kept[kept.size() - 2], kept.back(), p)) kept.pop_back();
        if (kept.empty() || !samePoint(kept.back(), p, distTol)) kept.push_back(p);
    }
    // Round the closing segment, where the path's ends meet.
    while (kept.size() >= 3) {
        if (samePoint(kept.back(), kept.front(), distTol) || isSpurTip(kept[kept.size() - 2], kept.back(), kept.front()))
            kept.pop_back();
        else if (isSpurTip(kept.back(), kept.front(), kept[1]))
            kept.erase(kept.begin());
        else
            break;
    }
}

}  // namespace

bool hasSlivers(const VGPathCache& cache) {
    for (const VGPath& path : cache.paths) {
        const size_t first = static_cast<size_t>(path.first), count = static_cast<size_t>(path.count);
        if (count < 3) continue;
        for (size_t i = 0; i < count; i++)
            if (isSliverTip(cache.points[first + (i + count - 1) % count], cache.points[first + i],
                            cache.points[first + (i + 1) % count]))
                return true;
    }
    return false;
}

bool withoutSpurs(const VGPathCache& cache, VGPathCache& out, float distTol) {
    bool found = false;
    for (const VGPath& path : cache.paths) {
        const size_t first = static_cast<size_t>(path.first), count = static_cast<size_t>(path.count);
        for (size_t i = 0; i < count && count >= 3 && !found; i++)
            found = isSpurTip(cache.points[first + (i + count - 1) % count], cache.points[first + i],
                              cache.points[first + (i + 1) % count]);
        if (found) break;
    }
    if (!found) return false;
    out.clear();
    std::vector<VGPoint> kept;
    for (const VGPath& path : cache.paths) {
        dropSpurs(std::span<const VGPoint>(cache.points).subspan(static_cast<size_t>(path.first),
                                                                 static_cast<size_t>(path.count)),
                  kept, distTol);
        out.addPath();
        if (out.paths.empty()) break;
        out.paths.back().closed = path.closed;
        out.paths.back().winding = path.winding;
        out.paths.back().turned = path.turned;
        for (const VGPoint& p : kept) out.addPoint(p.x, p.y, p.flags, distTol);
    }
    finishPaths(out, distTol);
    return true;
}

namespace {

// One edge of a path with an area, by its lower and upper y.
struct SweptEdge {
    float top, bottom;
    uint32_t path;
    uint32_t from;  // the index of its first point in the cache
};

// Where an edge crosses a scan line, and which way: +1 going down the screen.
struct Crossing {
    double x;
    int direction;
    uint32_t path;
};

// The scan lines each path is judged on: lines on a grid over the whole cache, halved until a few
// fall within the path's height, so that paths of like heights share them (the work is the edges
// across each line, not each path's look at every other).
std::vector<double> scanLines(const VGPathCache& cache) {
    const double top = cache.bounds[1], height = static_cast<double>(cache.bounds[3]) - cache.bounds[1];
    std::vector<double> lines;
    if (!(height > 0)) return lines;
    constexpr int kFinest = 40;
    constexpr double kWanted = 3;
    // Off the grid by an odd part of a step: corners drawn on round coordinates do not fall on the
    // lines, where the two edges that meet there would cross at one point.
    constexpr double kOffset = 1.0 / 64 + 1.0 / 4096;
    for (const VGPath& path : cache.paths) {
        if (path.count <= 2) continue;
        float low = std::numeric_limits<float>::infinity(), high = -low;
        for (int i = 0; i < path.count; i++) {
            const float y = cache.points[static_cast<size_t>(path.first + i)].y;
            low = std::min(low, y);
            high = std::max(high, y);
        }
        if (!(high > low)) continue;
        for (int level = 1; level <= kFinest; level++) {
            const double step = std::ldexp(height, -level);
            const double first = std::floor((low - top) / step - kOffset) + 1;
            const double last = std::ceil((high - top) / step - kOffset) - 1;
            if (last - first + 1 < kWanted && level < kFinest) continue;
            for (double m = first; m <= last; m++) lines.push_back(top + (m + kOffset) * step);
            break;
        }
    }
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

}  // namespace

VGFillSides turnToFillRule(VGPathCache& cache, bool evenOdd) {
    VGFillSides sides;
    const std::vector<double> lines = scanLines(cache);
    if (lines.empty()) return sides;
    std::vector<SweptEdge> edges;
    for (size_t k = 0; k < cache.paths.size(); k++) {
        const VGPath& path = cache.paths[k];
        if (path.count <= 2) continue;
        for (int i = 0; i < path.count; i++) {
            const VGPoint& a = cache.points[static_cast<size_t>(path.first + i)];
            const VGPoint& b = cache.points[static_cast<size_t>(path.first + (i + 1) % path.count)];
            if (a.y == b.y) continue;
            edges.push_back({std::min(a.y, b.y), std::max(a.y, b.y), static_cast<uint32_t>(k),
                             static_cast<uint32_t>(path.first + i)});
        }
    }
    std::sort(edges.begin(), edges.end(), [](const SweptEdge& a, const SweptEdge& b) { return a.top < b.top; });

    // What each path's crossings say: its edges must be turned, kept, or both (its filled side
    // changes along it).
    enum Verdict : uint8_t { kUnknown = 0, kKeep = 1, kTurn = 2, kMixed = 3 };
    std::vector<uint8_t> verdicts(cache.paths.size(), kUnknown);
    std::vector<std::array<uint32_t, 2>> votes(cache.paths.size(), {0, 0});
    const auto filled = [evenOdd](int winding) { return evenOdd ? (winding & 1) != 0 : winding != 0; };
    std::vector<size_t> active;
    std::vector<Crossing> crossings;
    size_t next = 0;
    for (const double y : lines) {
        while (next < edges.size() && edges[next].top <= y) active.push_back(next++);
        crossings.clear();
        size_t kept = 0;
        for (const size_t e : active) {
            const SweptEdge& edge = edges[e];
            if (edge.bottom <= y) continue;
            active[kept++] = e;
            const VGPath& path = cache.paths[edge.path];
            const VGPoint& a = cache.points[edge.from];
            const size_t to = edge.from + 1 == static_cast<size_t>(path.first + path.count) ? static_cast<size_t>(path.first)
                                                                                             : edge.from + 1;
            const VGPoint& b = cache.points[to];
            // From the upper end, so that an edge two paths share crosses at one x.
            const VGPoint& upper = a.y < b.y ? a : b;
            const VGPoint& lower = a.y < b.y ? b : a;
            const double x = upper.x + (y - upper.y) * (static_cast<double>(lower.x) - upper.x) /
                                           (static_cast<double>(lower.y) - upper.y);
            crossings.push_back({x, b.y > a.y ? 1 : -1, edge.path});
        }
        active.resize(kept);
        std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        // Crossings closer than this are one: the line meets a corner, or edges that lie together.
        constexpr double kTogether = 1e-4;
        int winding = 0;
        for (size_t i = 0; i < crossings.size();) {
            size_t end = i + 1;
            int across = crossings[i].direction;
            while (end < crossings.size() && crossings[end].x - crossings[end - 1].x < kTogether)
                across += crossings[end++].direction;
            const bool left = filled(winding), right = filled(winding + across);
            winding += across;
            // Edges with nothing filled either side (squares drawn twice by the even-odd rule)
            // would still have their fringes drawn.
            if (!left && !right) sides.mixed = true;
            if (left != right) {
                for (; i < end; i++) {
                    // The fill lies on the side of (dy, -dx): right of an edge going down.
                    const bool turn = (crossings[i].direction > 0) != right;
                    const uint32_t k = crossings[i].path;
                    verdicts[k] |= turn ? kTurn : kKeep;
                    votes[k][turn ? 1 : 0]++;
                }
            }
            i = end;
        }
    }
    for (size_t k = 0; k < cache.paths.size(); k++) {
        // A path filled on its left here and on its right there cannot have its fringe on the
        // filled side everywhere: the most of it gets it, and the fill is best measured by coverage.
        if (verdicts[k] == kMixed) sides.mixed = true;
        if (verdicts[k] == kTurn || (verdicts[k] == kMixed && votes[k][1] > votes[k][0])) sides.turned.push_back(k);
    }
    for (const size_t k : sides.turned) turnPoints(pathPoints(cache, cache.paths[k]));
    return sides;
}

void turnBack(VGPathCache& cache, std::span<const size_t> paths) {
    for (const size_t k : paths) {
        const VGPath& path = cache.paths[k];
        turnPoints(pathPoints(cache, path));
        if (path.fill < 0 || path.nfill <= 0) continue;
        const auto fill = cache.verts.begin() + path.fill;
        std::reverse(fill, fill + path.nfill);
    }
}

}  // namespace larch
