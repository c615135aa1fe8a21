// Coverage of a shape measured on the CPU by area per pixel, by the non-zero or the even-odd rule,
// for shapes that cover themselves many times over: a GPU stencil fill draws every triangle of a
// path's fan (or every triangle of a stroke's strip, three times), so a path that zigzags across
// the canvas costs its points times the canvas, while here the work is the rows its edges cross
// and the pixels of its box. Main thread only.
#pragma once

#include "engine/render2d/vg_path.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace larch {

// The shape's coverage over a box of device pixels, one byte a pixel (255 covered), rows top down.
struct VGCoverageMask {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha;
};

class VGCoverage {
public:
    // The largest box measured (pixels); a shape whose box is larger is drawn by the GPU.
    static constexpr size_t kMaxPixels = size_t{1} << 24;

    // Starts measuring over the whole pixels that `bounds` (min x, min y, max x, max y) touches
    // within 0..viewWidth x 0..viewHeight. False, with nothing to measure, when that box is empty
    // or larger than kMaxPixels.
    bool begin(const std::array<float, 4>& bounds, float viewWidth, float viewHeight);
    // A directed edge: it adds one winding to the pixels right of it going down, takes one going up.
    void addEdge(float x0, float y0, float x1, float y1);
    // A closed polygon through the points.
    void addPolygon(std::span<const VGPoint> points);
    // The triangles of a strip (each three consecutive vertices), every one counted once inside
    // whichever way it turns: their union by the non-zero rule.
    void addStrip(std::span<const VGVertex> strip);
    // The coverage of what was added since begin().
    VGCoverageMask finish(bool evenOdd);

    // Steps taken since this measurer was made: the rows each edge crossed and the pixels resolved.
    size_t work() const { return work_; }

private:
    struct Edge {
        float x0, y0, x1, y1;  // in the box, top to bottom
        float direction;       // +1 drawn downwards, -1 upwards
    };
    // Adds the edge's rows within [first, end) of the band that starts at row `band`.
    void addRows(const Edge& edge, size_t band, size_t first, size_t end);
    void addRow(size_t row, double xa, double xb, double d);
    void addAt(size_t row, long column, double value);
    // `value` at each column of [first, end).
    void addRun(size_t row, long first, long end, double value);

    int x_ = 0;
    int y_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::vector<Edge> edges_;
    // For the rows of one band, width + 1 entries each: what each pixel adds to the winding summed
    // from the left, and the start and end of runs that add the same to every pixel they cross.
    std::vector<double> area_;
    std::vector<double> slope_;
    size_t work_ = 0;
};

// Whether `bounds` (min x, min y, max x, max y) touches no pixel of a view of the size.
bool coversNoPixel(const std::array<float, 4>& bounds, float viewWidth, float viewHeight);
// The pixels the mask covers more than half of, as rectangles in its box's place: each row's runs,
// a run joined with the same run in the rows below.
VGClipShape coveredRuns(const VGCoverageMask& mask);
// The pixels of a view of the size that a GPU stencil pass draws for the fill fans (and antialias
// fringes) of the cache's paths.
double fillStencilArea(const VGPathCache& cache, float viewWidth, float viewHeight);
// The pixels of a view of the size that the three stencil passes of a stroke draw for the strips
// of the cache's paths.
double strokeStencilArea(const VGPathCache& cache, float viewWidth, float viewHeight);
// The box of the strips of the cache's paths (a stroke's outline): min x, min y, max x, max y.
std::array<float, 4> stripBounds(const VGPathCache& cache);
// Whether measuring coverage on the CPU is the cheaper way to draw a shape whose stencil passes
// draw `stencilArea` pixels, within `bounds` on a view of the size.
bool coverageIsCheaper(double stencilArea, const std::array<float, 4>& bounds, float viewWidth, float viewHeight);

}  // namespace larch
