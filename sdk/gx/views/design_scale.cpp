// Design-unit scales.
#include "sdk/gx/views/design_scale.h"

namespace gx {

double landScale(const platform::ui::Screen& screen, double x) {
    const double w = screen.bounds.size.width, h = screen.bounds.size.height;
    if (w <= 0 || h <= 0) return x;
    return x * (w / h > 1.7 ? h / 375 : w / 667);
}

double porScale(const platform::ui::Screen& screen, double x) {
    const double w = screen.bounds.size.width, h = screen.bounds.size.height;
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

}  // namespace gx
