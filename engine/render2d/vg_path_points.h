// Small steps on a path cache's points shared by its flattening and its fill-rule judgement.
#pragma once

#include "engine/render2d/vg_path.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace larch::vgpath {

// Makes (x, y) a unit vector (left as it is when near zero); answers its former length.
inline float normalize(float& x, float& y) {
    const float d = std::sqrt(x * x + y * y);
    if (d > 1e-6f) {
        const float id = 1.0f / d;
        x *= id;
        y *= id;
    }
    return d;
}

inline std::span<VGPoint> pathPoints(VGPathCache& cache, const VGPath& path) {
    return std::span<VGPoint>(cache.points).subspan(static_cast<size_t>(path.first), static_cast<size_t>(path.count));
}

// Each point's direction and length to the next, round the closed path.
inline void setSegments(std::span<VGPoint> pts) {
    for (size_t i = 0; i < pts.size(); i++) {
        VGPoint& p0 = pts[i];
        const VGPoint& p1 = pts[(i + 1) % pts.size()];
        p0.dx = p1.x - p0.x;
        p0.dy = p1.y - p0.y;
        p0.len = normalize(p0.dx, p0.dy);
    }
}

inline void turnPoints(std::span<VGPoint> pts) {
    std::reverse(pts.begin(), pts.end());
    setSegments(pts);
}

}  // namespace larch::vgpath
