// The strips of a screen's unsafe area (beside a cutout, under a notch or the status bar, over the
// home indicator) and what a view draws into them, for the screen check's unsafe-area rule.
// Main thread only.
#pragma once

#include "platform/ui/renderer.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

#include <optional>
#include <string>

namespace platform::ui::testing::screen_check {

// The unsafe insets of the full-screen window a view lies in, and that window on the screen.
struct UnsafeStrips {
    Rect area;
    Insets safe;
};

// None outside a full-screen window or where the screen has no unsafe area.
std::optional<UnsafeStrips> unsafeStripsOf(const WindowStack& windows, const View& view);
// Whether the screen rect reaches into one of the strips. The strip over the home indicator is
// read through and drawn under; only a control there is out of the player's reach.
bool inStrips(const Rect& r, const UnsafeStrips& strips, bool control);
// Where the view's own drawing (`own`: its pixels without its subviews at a pixel a point) reaches
// into the strips, as a finding's detail; none when it stays out of them, runs from edge to edge
// of the window or off its edge (a backdrop), or lies where its scroll views bring it out.
std::optional<std::string> unsafeReach(const View& view, const RgbaPixels& own, const Screen& screen, const UnsafeStrips& strips);

}  // namespace platform::ui::testing::screen_check
