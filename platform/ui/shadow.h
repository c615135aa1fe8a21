// Drop shadows: the blurred alpha of a drawn group, in the shadow's colour, beneath the group.
#pragma once

#include "platform/ui/view.h"

typedef struct _cairo cairo_t;

namespace platform::ui {

// Ends the group begun with cairo_push_group and paints its shadow (offset in the user space now
// current, radius in its points), then the group itself.
void popGroupWithShadow(cairo_t* cr, const View::Shadow& shadow);

}  // namespace platform::ui
