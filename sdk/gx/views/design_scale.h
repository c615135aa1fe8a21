// Design units of the props-mall views: sizes on a 667x375 (landscape) or 375x667 (portrait)
// canvas, converted over the screen's bounds as they are at the call.
#pragma once

#include "platform/ui/geometry.h"
#include "platform/ui/window.h"

namespace gx {

double landScale(const platform::ui::Screen& screen, double x);
double porScale(const platform::ui::Screen& screen, double x);
// Landscape left or right.
bool isLandscape(platform::ui::Orientation orientation);
// The rule the orientation picks.
double designScale(const platform::ui::Screen& screen, double x);

}  // namespace gx
