// Coverage by area per pixel: each edge adds, row by row, what it covers of the pixels it crosses
// to an accumulation buffer (a run of pixels that all get the same as one entry at each end), and
// the sums from the left of each row give the winding, by area, at every pixel.
#include "engine/render2d/vg_coverage.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace larch {
namespace {

// A stencil pass this many times the shape's box is worth the CPU's measuring and one upload...
constexpr double kOverdraw = 8;
// ...once it is larger than a small canvas: below that the GPU is quick whatever it draws.
constexpr double kLeastStencilArea = double{1 << 18};

struct Corner {
    double x, y;
};

// The area of the part of the triangle within 0..width x 0..height: what the GPU rasterises of it.
double triangleArea(const VGVertex& a, const VGVertex& b, const VGVertex& c, const std::array<float, 2>& view) {
    const double minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
    const double minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
    if (!(maxX > 0 && maxY > 0 && minX < view[0] && minY < view[1])) return 0;
    std::array<Corner, 9> polygon{Corner{a.x, a.y}, Corner{b.x, b.y}, Corner{c.x, c.y}};
    size_t count = 3;
    if (minX < 0 || minY < 0 || maxX > view[0] || maxY > view[1]) {
        // Cut by each side of the view in turn; a triangle keeps at most seven corners.
        const auto cut = [&](auto inside, auto crossing) {
            std::array<Corner, 9> kept{};
            size_t n = 0;
            for (size_t i = 0; i < count && n + 2 <= kept.size(); ++i) {
                const Corner& p = polygon[i];
                const Corner& q = polygon[(i + 1) % count];
                const bool pin = inside(p), qin = inside(q);
                if (pin) kept[n++] = p;
                if (pin != qin) kept[n++] = crossing(p, q);
            }
            polygon = kept;
            count = n;
        };
        const auto atX = [](double x) {
            return [x](const Corner& p, const Corner& q) { return Corner{x, p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x)}; };
        };
        const auto atY = [](double y) {
            return [y](const Corner& p, const Corner& q) { return Corner{p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y), y}; };
        };
        cut([](const Corner& p) { return p.x >= 0; }, atX(0));
        cut([&](const Corner& p) { return p.x <= view[0]; }, atX(view[0]));
        cut([](const Corner& p) { return p.y >= 0; }, atY(0));
        cut([&](const Corner& p) { return p.y <= view[1]; }, atY(view[1]));
    }
    double twice = 0;
    for (size_t i = 0; i < count; ++i) {
        const Corner& p = polygon[i];
        const Corner& q = polygon[(i + 1) % count];
        twice += p.x * q.y - q.x * p.y;
    }
    return std::fabs(twice) * 0.5;
}

double stripArea(std::span<const VGVertex> strip, const std::array<float, 2>& view) {
    double area = 0;
    for (size_t i = 2; i < strip.size(); ++i) area += triangleArea(strip[i - 2], strip[i - 1], strip[i], view);
    return area;
}

std::span<const VGVertex> range(const VGPathCache& cache, int first, int count) {
    if (first < 0 || count <= 0 || static_cast<size_t>(first) + static_cast<size_t>(count) > cache.verts.size())
        return {};
    return std::span<const VGVertex>(cache.verts).subspan(static_cast<size_t>(first), static_cast<size_t>(count));
}

// The whole pixels of `bounds` within the view, as min x, min y, max x, max y; empty when none.
std::array<long, 4> pixelBox(const std::array<float, 4>& bounds, float viewWidth, float viewHeight) {
    const auto clampTo = [](float value, float most) {
        return std::isfinite(value) ? std::clamp(value, 0.0f, std::max(most, 0.0f)) : (value > 0 ? most : 0.0f);
    };
    const float width = std::isfinite(viewWidth) ? viewWidth : 0;
    const float height = std::isfinite(viewHeight) ? viewHeight : 0;
    return {static_cast<long>(std::floor(clampTo(bounds[0], width))),
            static_cast<long>(std::floor(clampTo(bounds[1], height))),
            static_cast<long>(std::ceil(clampTo(bounds[2], width))), static_cast<long>(std::ceil(clampTo(bounds[3], height)))};
}

}  // namespace

bool coversNoPixel(const std::array<float, 4>& bounds, float viewWidth, float viewHeight) {
    const std::array<long, 4> box = pixelBox(bounds, viewWidth, viewHeight);
    return box[2] <= box[0] || box[3] <= box[1];
}

bool VGCoverage::begin(const std::array<float, 4>& bounds, float viewWidth, float viewHeight) {
    const std::array<long, 4> box = pixelBox(bounds, viewWidth, viewHeight);
    width_ = height_ = 0;
    edges_.clear();
    const long width = box[2] - box[0];
    const long height = box[3] - box[1];
    if (width <= 0 || height <= 0 || static_cast<size_t>(width) * static_cast<size_t>(height) > kMaxPixels) return false;
    x_ = static_cast<int>(box[0]);
    y_ = static_cast<int>(box[1]);
    width_ = static_cast<int>(width);
    height_ = static_cast<int>(height);
    return true;
}

void VGCoverage::addEdge(float x0, float y0, float x1, float y1) {
    if (width_ == 0 || !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
    Edge edge{x0 - static_cast<float>(x_), y0 - static_cast<float>(y_), x1 - static_cast<float>(x_),
              y1 - static_cast<float>(y_), 1};
    if (edge.y0 == edge.y1) return;
    if (edge.y0 > edge.y1) {
        std::swap(edge.x0, edge.x1);
        std::swap(edge.y0, edge.y1);
        edge.direction = -1;
    }
    // Only the rows an edge crosses count its winding: one above or below the box counts nowhere.
    if (edge.y1 <= 0 || edge.y0 >= static_cast<float>(height_)) return;
    edges_.push_back(edge);
}

void VGCoverage::addPolygon(std::span<const VGPoint> points) {
    for (size_t i = 0; i < points.size(); ++i) {
        const VGPoint& a = points[i];
        const VGPoint& b = points[(i + 1) % points.size()];
        addEdge(a.x, a.y, b.x, b.y);
    }
}

void VGCoverage::addStrip(std::span<const VGVertex> strip) {
    if (strip.size() < 3) return;
    // Which way each triangle turns (0: none, it covers nothing).
    const auto turn = [&](size_t t) {
        const VGVertex& a = strip[t];
        const VGVertex& b = strip[t + 1];
        const VGVertex& c = strip[t + 2];
        const float cross = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        return cross > 0 ? 1 : cross < 0 ? -1 : 0;
    };
    const auto add = [&](const VGVertex& from, const VGVertex& to) { addEdge(from.x, from.y, to.x, to.y); };
    const size_t triangles = strip.size() - 2;
    int previous = 0;
    int current = turn(0);
    for (size_t t = 0; t < triangles; ++t) {
        const int next = t + 1 < triangles ? turn(t + 1) : 0;
        if (current != 0) {
            // Each triangle goes round its inside one way. An edge it shares with a neighbour that
            // goes round it the other way adds nothing to either: left out, as is the work.
            const VGVertex& a = strip[t];
            const VGVertex& b = strip[t + 1];
            const VGVertex& c = strip[t + 2];
            if (current > 0) add(c, a);
            else add(a, c);
            if (previous != -current) current > 0 ? add(a, b) : add(b, a);
            if (next != -current) current > 0 ? add(b, c) : add(c, b);
        }
        previous = current;
        current = next;
    }
}

void VGCoverage::addAt(size_t row, long column, double value) {
    if (column >= width_) return;
    // What lies left of the box adds to every pixel of the row, as if at its first.
    area_[row * static_cast<size_t>(width_ + 1) + static_cast<size_t>(std::max(column, 0L))] += value;
}

void VGCoverage::addRun(size_t row, long first, long end, double value) {
    if (end <= first) return;
    if (first < 0) {
        addAt(row, 0, value * static_cast<double>(std::min(end, 0L) - first));
        first = 0;
    }
    end = std::min(end, static_cast<long>(width_));
    if (first >= end) return;
    const size_t at = row * static_cast<size_t>(width_ + 1);
    slope_[at + static_cast<size_t>(first)] += value;
    slope_[at + static_cast<size_t>(end)] -= value;
}

void VGCoverage::addRow(size_t row, double xa, double xb, double d) {
    ++work_;
    double x0 = std::min(xa, xb);
    double x1 = std::max(xa, xb);
    const auto width = static_cast<double>(width_);
    if (x1 <= 0) {
        addAt(row, 0, d);
        return;
    }
    if (x0 >= width) return;
    // The part left of the box adds to every pixel of the row, the part right of it to none: the
    // rest is measured within the box, with the share of the row's height it takes.
    if (x0 < 0) {
        const double left = d * -x0 / (x1 - x0);
        addAt(row, 0, left);
        d -= left;
        x0 = 0;
    }
    if (x1 > width) {
        d *= (width - x0) / (x1 - x0);
        x1 = width;
    }
    const double x0floor = std::floor(x0);
    const auto x0i = static_cast<long>(x0floor);
    const auto x1i = static_cast<long>(std::ceil(x1));
    if (x1i <= x0i + 1) {
        // Within one pixel: it covers what lies right of the segment's middle.
        const double middle = 0.5 * (x0 + x1) - x0floor;
        addAt(row, x0i, d - d * middle);
        addAt(row, x0i + 1, d * middle);
        return;
    }
    const double s = 1.0 / (x1 - x0);
    const double x0f = x0 - x0floor;
    const double a0 = 0.5 * s * (1 - x0f) * (1 - x0f);
    const double x1f = x1 - static_cast<double>(x1i) + 1;
    const double am = 0.5 * s * x1f * x1f;
    addAt(row, x0i, d * a0);
    if (x1i == x0i + 2) {
        addAt(row, x0i + 1, d * (1 - a0 - am));
    } else {
        const double a1 = s * (1.5 - x0f);
        addAt(row, x0i + 1, d * (a1 - a0));
        addRun(row, x0i + 2, x1i - 1, d * s);
        const double a2 = a1 + static_cast<double>(x1i - x0i - 3) * s;
        addAt(row, x1i - 1, d * (1 - a2 - am));
    }
    addAt(row, x1i, d * am);
}

void VGCoverage::addRows(const Edge& edge, size_t band, size_t first, size_t end) {
    // In double: an edge all but level has a slope past what a float holds.
    const double dxdy = (static_cast<double>(edge.x1) - edge.x0) / (static_cast<double>(edge.y1) - edge.y0);
    for (size_t row = first; row < end; ++row) {
        const double top = std::max(static_cast<double>(row), static_cast<double>(edge.y0));
        const double bottom = std::min(static_cast<double>(row + 1), static_cast<double>(edge.y1));
        if (bottom <= top) continue;
        addRow(row - band, edge.x0 + (top - edge.y0) * dxdy, edge.x0 + (bottom - edge.y0) * dxdy,
               (bottom - top) * edge.direction);
    }
}

VGCoverageMask VGCoverage::finish(bool evenOdd) {
    VGCoverageMask mask;
    mask.x = x_;
    mask.y = y_;
    mask.width = width_;
    mask.height = height_;
    mask.alpha.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
    // Band by band, so that the sums take the memory of a few rows whatever the box; an edge is
    // looked at in each band it crosses.
    constexpr size_t kBandRows = 32;
    const auto rows = static_cast<size_t>(height_);
    const size_t stride = static_cast<size_t>(width_) + 1;
    std::vector<std::vector<size_t>> starting((rows + kBandRows - 1) / kBandRows);
    for (size_t i = 0; i < edges_.size(); ++i)
        starting[static_cast<size_t>(std::max(0.0f, edges_[i].y0)) / kBandRows].push_back(i);
    std::vector<size_t> active;
    for (size_t band = 0; band < rows; band += kBandRows) {
        const size_t end = std::min(band + kBandRows, rows);
        area_.assign(stride * (end - band), 0.0);
        slope_.assign(stride * (end - band), 0.0);
        std::vector<size_t>& added = starting[band / kBandRows];
        active.insert(active.end(), added.begin(), added.end());
        std::vector<size_t>().swap(added);
        size_t kept = 0;
        for (const size_t i : active) {
            const Edge& edge = edges_[i];
            const auto first = std::max(band, static_cast<size_t>(std::max(0.0f, std::floor(edge.y0))));
            const auto last = static_cast<size_t>(std::min(static_cast<float>(end), std::ceil(edge.y1)));
            addRows(edge, band, first, last);
            if (static_cast<float>(end) < edge.y1) active[kept++] = i;
        }
        active.resize(kept);
        for (size_t row = band; row < end; ++row) {
            const double* area = area_.data() + (row - band) * stride;
            const double* slope = slope_.data() + (row - band) * stride;
            uint8_t* out = mask.alpha.data() + row * static_cast<size_t>(width_);
            double run = 0;
            double winding = 0;
            for (size_t column = 0; column < static_cast<size_t>(width_); ++column) {
                run += slope[column];
                winding += area[column] + run;
                double covered = std::fabs(winding);
                if (evenOdd) {
                    covered = std::fmod(covered, 2.0);
                    if (covered > 1) covered = 2 - covered;
                } else {
                    covered = std::min(covered, 1.0);
                }
                out[column] = static_cast<uint8_t>(covered * 255.0 + 0.5);
            }
        }
    }
    work_ += mask.alpha.size();
    // As large as the shape: not kept from one shape to the next.
    std::vector<Edge>().swap(edges_);
    std::vector<double>().swap(area_);
    std::vector<double>().swap(slope_);
    width_ = height_ = 0;
    return mask;
}

bool VGClipShape::operator==(const VGClipShape& other) const {
    if (polygons != other.polygons || evenOdd != other.evenOdd || !mask != !other.mask) return false;
    return !mask || mask == other.mask ||
           (mask->x == other.mask->x && mask->y == other.mask->y && mask->width == other.mask->width &&
            mask->height == other.mask->height && mask->alpha == other.mask->alpha);
}

VGClipShape coveredRuns(const VGCoverageMask& mask) {
    VGClipShape shape;
    // The runs of the row above, still open: first column, end column, first row.
    std::vector<std::array<int, 3>> open, next;
    const auto close = [&](const std::array<int, 3>& run, int end) {
        const auto x0 = static_cast<float>(mask.x + run[0]), x1 = static_cast<float>(mask.x + run[1]);
        const auto y0 = static_cast<float>(mask.y + run[2]), y1 = static_cast<float>(mask.y + end);
        shape.polygons.push_back({{x0, y0, 0.5f, 1}, {x0, y1, 0.5f, 1}, {x1, y1, 0.5f, 1}, {x1, y0, 0.5f, 1}});
    };
    for (int row = 0; row <= mask.height; ++row) {
        next.clear();
        size_t kept = 0;
        if (row < mask.height) {
            const uint8_t* alpha = mask.alpha.data() + static_cast<size_t>(row) * static_cast<size_t>(mask.width);
            for (int column = 0; column < mask.width;) {
                if (alpha[column] < 128) {
                    ++column;
                    continue;
                }
                int end = column;
                while (end < mask.width && alpha[end] >= 128) ++end;
                // Runs come left to right in both rows: the one above that matches is met in turn.
                while (kept < open.size() && open[kept][0] < column) close(open[kept++], row);
                if (kept < open.size() && open[kept][0] == column && open[kept][1] == end) next.push_back(open[kept++]);
                else next.push_back({column, end, row});
                column = end;
            }
        }
        for (; kept < open.size(); ++kept) close(open[kept], row);
        std::swap(open, next);
    }
    return shape;
}

double fillStencilArea(const VGPathCache& cache, float viewWidth, float viewHeight) {
    const std::array<float, 2> view{viewWidth, viewHeight};
    double area = 0;
    for (const VGPath& path : cache.paths) {
        const std::span<const VGVertex> fan = range(cache, path.fill, path.nfill);
        for (size_t k = 2; k < fan.size(); ++k) area += triangleArea(fan[0], fan[k - 1], fan[k], view);
        area += stripArea(range(cache, path.stroke, path.nstroke), view);
    }
    return area;
}

double strokeStencilArea(const VGPathCache& cache, float viewWidth, float viewHeight) {
    const std::array<float, 2> view{viewWidth, viewHeight};
    double area = 0;
    for (const VGPath& path : cache.paths) area += stripArea(range(cache, path.stroke, path.nstroke), view);
    return 3 * area;
}

std::array<float, 4> stripBounds(const VGPathCache& cache) {
    std::array<float, 4> bounds{1e6f, 1e6f, -1e6f, -1e6f};
    for (const VGPath& path : cache.paths) {
        for (const VGVertex& v : range(cache, path.stroke, path.nstroke)) {
            bounds[0] = std::min(bounds[0], v.x);
            bounds[1] = std::min(bounds[1], v.y);
            bounds[2] = std::max(bounds[2], v.x);
            bounds[3] = std::max(bounds[3], v.y);
        }
    }
    return bounds;
}

bool coverageIsCheaper(double stencilArea, const std::array<float, 4>& bounds, float viewWidth, float viewHeight) {
    const std::array<long, 4> box = pixelBox(bounds, viewWidth, viewHeight);
    const double pixels = static_cast<double>(std::max(box[2] - box[0], 0L)) * static_cast<double>(std::max(box[3] - box[1], 0L));
    if (pixels <= 0 || pixels > static_cast<double>(VGCoverage::kMaxPixels)) return false;
    return stencilArea > kLeastStencilArea && stencilArea > kOverdraw * pixels;
}

}  // namespace larch
