// A stand-in for the prop button in the level pop-up until the prop buttons replace it: the item's
// name and count on a dark tile, and a tree dump that says it is a stand-in.
#pragma once

#include "sdk/gx/core/menu_models.h"

#include "platform/ui/view.h"

#include <memory>

namespace gx {

std::shared_ptr<platform::ui::View> standInPropTile(const Items& item);

}  // namespace gx
