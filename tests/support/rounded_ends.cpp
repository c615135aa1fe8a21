// The title's ink against the corners a button's picture cuts away.
#include "tests/support/rounded_ends.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace platform::ui::testing::screen_check {
namespace {

// A picture's pixel at least this opaque is part of its shape.
constexpr int kShapeAlpha = 128;
// The title's ink differs from the bare picture by this much in a channel (of 255) at least.
constexpr int kInkChannel = 64;

const uint8_t* pixel(const RgbaPixels& image, int x, int y) {
    return &image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
}

bool inked(const uint8_t* a, const uint8_t* b) {
    // Colours weighed by their alpha: a clear pixel of any colour is the same as another.
    for (int c = 0; c < 3; c++)
        if (std::abs(a[c] * a[3] - b[c] * b[3]) / 255 >= kInkChannel) return true;
    return std::abs(a[3] - b[3]) >= kInkChannel;
}

}  // namespace

std::optional<std::string> titleInRoundedEnds(const RgbaPixels& whole, const RgbaPixels& bare, double scale) {
    if (whole.width != bare.width || whole.height != bare.height || bare.width == 0 || bare.height == 0) return std::nullopt;
    const int w = bare.width, h = bare.height;
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (pixel(bare, x, y)[3] >= kShapeAlpha) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    if (x1 < 0) return std::nullopt;
    const auto cutAway = [&](int x, int y) {
        return x >= x0 && x <= x1 && y >= y0 && y <= y1 && pixel(bare, x, y)[3] < kShapeAlpha;
    };
    const double reach = kRoundedEndClearance * scale;
    const int r = static_cast<int>(std::ceil(reach));
    std::vector<std::pair<int, int>> disc;
    for (int dy = -r; dy <= r; dy++)
        for (int dx = -r; dx <= r; dx++)
            if (dx * dx + dy * dy <= reach * reach) disc.emplace_back(dx, dy);
    size_t touching = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            if (!inked(pixel(whole, x, y), pixel(bare, x, y))) continue;
            if (std::any_of(disc.begin(), disc.end(), [&](const auto& d) { return cutAway(x + d.first, y + d.second); }))
                touching++;
        }
    const double squarePoints = static_cast<double>(touching) / (scale * scale);
    if (squarePoints < 1) return std::nullopt;
    char detail[160];
    std::snprintf(detail, sizeof detail, "%.0f square points of its title lie in or within %g pt of its picture's rounded ends",
                  squarePoints, kRoundedEndClearance);
    return std::string(detail);
}

}  // namespace platform::ui::testing::screen_check
