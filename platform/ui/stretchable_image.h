// Pictures drawn in nine slices: the corners keep their size, the edges stretch along one axis and
// the middle stretches both ways (the cap insets of a resizable image).
#pragma once

#include "platform/ui/geometry.h"
#include "platform/ui/image_library.h"

typedef struct _cairo cairo_t;

namespace platform::ui {

// Insets are in the picture's points. When the box is smaller than two caps, the caps shrink in
// proportion. No insets (or no picture) draws as drawImage does.
void drawStretchedImage(cairo_t* cr, const Image* image, const Insets& capInsets, const Rect& box);

}  // namespace platform::ui
