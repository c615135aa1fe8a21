// Where a finger taps a view: the middle of the part of it that shows on the screen, that is its
// bounds cut by the screen and by every view above it (a touch outside an ancestor never reaches
// it). The test hooks and the app's scripted taps both aim here.
#pragma once

#include "platform/ui/geometry.h"
#include "platform/ui/view.h"

#include <optional>

namespace platform::ui {

// The view's visible part in screen points; none when nothing of it is on the screen.
std::optional<Rect> visibleScreenRect(const View& view, const Rect& screen);
// The middle of visibleScreenRect; none when nothing of it is on the screen.
std::optional<Point> visibleTapPoint(const View& view, const Rect& screen);

}  // namespace platform::ui
