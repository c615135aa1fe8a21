// Design-unit scales and the canvas's place on the screen.
#include "sdk/gx/views/design_scale.h"

#include <algorithm>

namespace gx {
namespace {

// Where a span of `length` starts: centred on the whole, then moved as little as keeps it within
// the safe part (centred on that where it is longer).
double placeSpan(double whole, double safeStart, double safeLength, double length) {
    const double room = safeLength - length;
    if (room <= 0) return safeStart + room / 2;
    return std::clamp((whole - length) / 2, safeStart, safeStart + room);
}

}  // namespace

platform::ui::Rect safeArea(const platform::ui::Screen& screen) {
    const platform::ui::Rect& b = screen.bounds;
    const platform::ui::Insets& i = screen.safeInsets;
    if (i.bottom <= 0) return b;
    const double left = std::clamp(i.left, 0.0, b.size.width), top = std::clamp(i.top, 0.0, b.size.height);
    return {b.origin.x + left, b.origin.y + top, std::max(0.0, b.size.width - left - std::max(0.0, i.right)),
            std::max(0.0, b.size.height - top - std::max(0.0, i.bottom))};
}

double landScale(const platform::ui::Screen& screen, double x) {
    const platform::ui::Size area = safeArea(screen).size;
    const double w = area.width, h = area.height;
    if (w <= 0 || h <= 0) return x;
    return x * (w / h > 1.7 ? h / 375 : w / 667);
}

double porScale(const platform::ui::Screen& screen, double x) {
    const platform::ui::Size area = safeArea(screen).size;
    const double w = area.width, h = area.height;
    if (w <= 0 || h <= 0) return x;
    return x * (h / w > 1.7 ? w / 375 : h / 667);
}

bool isLandscape(platform::ui::Orientation orientation) {
    return orientation == platform::ui::Orientation::LandscapeLeft ||
           orientation == platform::ui::Orientation::LandscapeRight;
}

double designScale(const platform::ui::Screen& screen, double x) {
    return isLandscape(screen.orientation) ? landScale(screen, x) : porScale(screen, x);
}

platform::ui::Rect designBox(const platform::ui::Screen& screen, bool landscape) {
    const platform::ui::Rect area = safeArea(screen);
    if (area.size.width <= 0 || area.size.height <= 0) return {0, 0, 0, 0};
    // The canvas at its rule's scale, a side the rule scales by kept exactly the safe area's.
    constexpr double kRatio = 667.0 / 375.0;
    const double sw = area.size.width, sh = area.size.height;
    const bool byHeight = landscape ? sw / sh > 1.7 : !(sh / sw > 1.7);
    const double w = byHeight ? (landscape ? sh * kRatio : sh / kRatio) : sw;
    const double h = byHeight ? sh : (landscape ? sw / kRatio : sw * kRatio);
    const platform::ui::Rect& b = screen.bounds;
    return {b.origin.x + placeSpan(b.size.width, area.origin.x - b.origin.x, area.size.width, w),
            b.origin.y + placeSpan(b.size.height, area.origin.y - b.origin.y, area.size.height, h), w, h};
}

}  // namespace gx
