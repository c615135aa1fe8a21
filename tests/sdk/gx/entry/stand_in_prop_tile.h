// A plain tile for the pop-up tests that look at the pop-up alone: the item's name and count on a
// dark tile, and a tree dump that says it is a stand-in.
#pragma once

#include "sdk/gx/core/menu_models.h"

#include "platform/ui/view.h"

#include <memory>

namespace gx {

std::shared_ptr<platform::ui::View> standInPropTile(const Items& item);

}  // namespace gx
