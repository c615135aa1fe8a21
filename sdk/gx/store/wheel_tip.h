// The store wheels' tooltips: one per container, placed by the caller's rule from the anchor's box
// in the container and the tip's size, removed 3 s after it was opened.
#pragma once

#include "sdk/gx/core/menu_models.h"
#include "sdk/gx/views/float_tip_view.h"

#include <functional>
#include <memory>

namespace gx {

using TipPlacement = std::function<platform::ui::Point(platform::ui::Rect anchorInContainer, platform::ui::Size tip)>;

std::shared_ptr<GXFloatTipView> showWheelTip(const GXViewKit& kit, platform::ui::View& container,
                                             const platform::ui::View& anchor, std::shared_ptr<const Items> model,
                                             std::int64_t type, const TipPlacement& place);

// Moved `shift` right, and up so that its bottom stays at or above `bottom`.
platform::ui::Point tipOriginAbove(platform::ui::Rect at, platform::ui::Size tip, double bottom, double shift);
// The landscape rule of the wheel pages: kept above design y 367, moved 55 right.
platform::ui::Point landscapeTipOrigin(const GXViewKit& kit, platform::ui::Rect at, platform::ui::Size tip);

}  // namespace gx
