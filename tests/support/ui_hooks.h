// Test hooks over the toolkit's windows: a shown view found by its accessibility id, waited for by
// turning the run loop, and tapped at the middle of its visible part through the window stack or
// the player's overlay, naming what covers it when another view would take the tap. Main thread only.
#pragma once

#include "platform/runloop/run_loop.h"
#include "platform/ui/window.h"

#include <functional>
#include <string>
#include <string_view>

namespace platform::ui::testing {

// What a hook did: no failure text when it succeeded.
struct HookResult {
    std::string failure;
    explicit operator bool() const { return failure.empty(); }
};

// How a tap reaches the windows: WindowStack::tap, or PlayerOverlay::tap over a game. True when
// a view of the windows took the touch.
using Tapper = std::function<bool(Point screenPoint)>;

// The shown view with the id the player meets first: in the front-most window that shows one, the
// one on the screen and uncovered, topmost then leftmost (a list's first visible row, not the first
// in tree order); the first in tree order when none is on the screen. Shown: its window is in the
// stack and neither it nor any view above it is hidden or fully transparent. Null when none is.
View* findShownView(const WindowStack& windows, std::string_view id);

// Turns the loop until the view is shown or `limitSeconds` of loop time have passed, then answers
// findShownView. On the manual clock time moves a display frame at a time, with a short real pause
// between frames for work on other threads; on the real clock the loop is pumped for up to the
// limit in real time.
View* waitForView(RunLoop& loop, const WindowStack& windows, std::string_view id, double limitSeconds);

// "Kind 'id'", or "Kind inside 'id'" after the nearest view above with an id.
std::string nameView(const View& view);

// nameView followed by " at (x, y, w, h)" in screen points: what a failure names.
std::string describeView(const View& view);

// Taps the middle of the shown view's visible part (visibleTapPoint: a button half off the screen
// is tapped where a finger would) through `tap` (empty: the stack's own tap), when the windows'
// hit test gives that point to the view or to a view inside it. Otherwise nothing is tapped and
// the failure says why: no such view is shown, it is off the screen, another
// view covers it (named), or nothing takes touches there.
HookResult tapView(WindowStack& windows, std::string_view id, const Tapper& tap = {});

// waitForView, then tapView.
HookResult waitAndTap(RunLoop& loop, WindowStack& windows, std::string_view id, double limitSeconds,
                      const Tapper& tap = {});

}  // namespace platform::ui::testing
