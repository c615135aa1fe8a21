// Whether the screen keeps a strip for the home indicator, which the SDK's pages read to widen
// their margins and lift their bars.
#pragma once

#include "sdk/hv/core/share_vale.h"

#include "platform/ui/app_services.h"

namespace hv {

// True on a system of version 11 or later whose key window has a bottom safe-area inset.
bool hasHomeIndicator(platform::ui::AppServices& services, ShareVale& vale);

// The side margin of a page: `wide` on a landscape screen with a home indicator, else `narrow`.
double sideMargin(platform::ui::AppServices& services, ShareVale& vale, double narrow, double wide);

}  // namespace hv
