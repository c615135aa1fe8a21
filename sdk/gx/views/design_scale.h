// Design units of the props-mall views: sizes on a 667x375 (landscape) or 375x667 (portrait)
// canvas, converted over the screen's safe area as it is at the call.
#pragma once

#include "platform/ui/geometry.h"
#include "platform/ui/window.h"

namespace gx {

// On a screen with a cutout (a home indicator's strip at the bottom of its safe area), its bounds
// less its safe-area insets: the strips beside the cutout, under the notch and over the home
// indicator take no part of a design. Elsewhere the whole bounds: a status bar's strip is not cut.
platform::ui::Rect safeArea(const platform::ui::Screen& screen);
// The landscape canvas scales by the safe area's height where the area is over 1.7 times as wide
// as high, else by its width; the portrait canvas by its width where it is over 1.7 times as high
// as wide, else by its height.
double landScale(const platform::ui::Screen& screen, double x);
double porScale(const platform::ui::Screen& screen, double x);
// Landscape left or right.
bool isLandscape(platform::ui::Orientation orientation);
// The rule the orientation picks.
double designScale(const platform::ui::Screen& screen, double x);
// The canvas of the orientation in points on the screen: scaled by its rule, centred on the screen
// and moved no further than keeps it in the safe area.
platform::ui::Rect designBox(const platform::ui::Screen& screen, bool landscape);

}  // namespace gx
