// Finding, waiting for and tapping views by id, with the hit test deciding who would get the tap.
#include "tests/support/ui_hooks.h"

#include "tests/support/pump.h"

#include "platform/ui/visible_part.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace platform::ui::testing {
namespace {

// One display frame: how far the manual clock moves between looks.
constexpr double kHookFrameSeconds = 1.0 / 60;
// The longest wait a test may ask for.
constexpr double kHookMaxWaitSeconds = 3600;

bool hookVisible(const View& view) { return !view.hidden() && view.alpha() >= 0.01; }

void hookFindAll(View& view, std::string_view id, std::vector<View*>& out) {
    if (!hookVisible(view)) return;
    if (view.accessibilityId() == id) out.push_back(&view);
    for (const auto& child : view.subviews()) hookFindAll(*child, id, out);
}

// Of views sharing an id (a list's rows, a strip's buttons), the one the player meets first: one
// on the screen before one off it, one uncovered before one under another view, then the topmost
// and leftmost in reading order; none on the screen, the first in tree order. A row recycled
// above the visible ones comes first in the tree, not on the screen.
View* hookFirstSeen(const WindowStack& windows, const std::vector<View*>& matches) {
    struct Seen {
        View* view;
        bool covered;
        Rect part;
    };
    std::optional<Seen> best;
    const auto before = [](const Seen& a, const Seen& b) {
        if (a.covered != b.covered) return !a.covered;
        if (std::fabs(a.part.minY() - b.part.minY()) >= 0.5) return a.part.minY() < b.part.minY();
        return a.part.minX() < b.part.minX() - 0.5;
    };
    for (View* view : matches) {
        const std::optional<Rect> part = visibleScreenRect(*view, windows.screen().bounds);
        if (!part || part->size.width <= 0 || part->size.height <= 0) continue;
        const Point at{part->minX() + part->size.width / 2, part->minY() + part->size.height / 2};
        const View* hit = windows.hitTest(at);
        // A label takes no touches: the hit lands on what holds it, which does not cover it.
        const bool covered = hit && hit != view && !hit->isDescendantOf(*view) && !view->isDescendantOf(*hit);
        const Seen seen{view, covered, *part};
        if (!best || before(seen, *best)) best = seen;
    }
    return best ? best->view : matches.empty() ? nullptr : matches.front();
}

std::string hookNumber(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

View* findShownView(const WindowStack& windows, std::string_view id) {
    for (const auto& window : windows.frontToBack()) {
        window->layoutIfNeeded();
        std::vector<View*> matches;
        hookFindAll(*window, id, matches);
        if (!matches.empty()) return hookFirstSeen(windows, matches);
    }
    return nullptr;
}

View* waitForView(RunLoop& loop, const WindowStack& windows, std::string_view id, double limitSeconds) {
    const auto found = [&] { return findShownView(windows, id) != nullptr; };
    if (!std::isfinite(limitSeconds) || limitSeconds < 0) limitSeconds = 0;
    limitSeconds = std::min(limitSeconds, kHookMaxWaitSeconds);
    if (loop.clock() == RunLoop::Clock::RealTime) {
        larch::testing::pumpUntil(loop, found,
                                  std::chrono::milliseconds(static_cast<long long>(std::ceil(limitSeconds * 1000))));
        return findShownView(windows, id);
    }
    // A frame of loop time per step; the pump's pause between steps lets answers from other
    // threads (downloads, workers) arrive as they would between frames.
    // Less than a microsecond left counts as reached: the clock counts whole nanoseconds.
    const double deadline = loop.nowSeconds() + limitSeconds - 1e-6;
    larch::testing::pumpUntil(
        [&] {
            const double left = deadline - loop.nowSeconds();
            if (left > 0) loop.advance(std::min(kHookFrameSeconds, left + 1e-6));
            loop.runUntilIdle();
        },
        [&] { return found() || loop.nowSeconds() >= deadline; },
        larch::testing::kPumpTimeout + std::chrono::milliseconds(static_cast<long long>(limitSeconds / kHookFrameSeconds) * 5));
    return findShownView(windows, id);
}

std::string nameView(const View& view) {
    std::string text(view.kind());
    if (!view.accessibilityId().empty()) return text + " '" + view.accessibilityId() + "'";
    // A view without an id is placed by the nearest view above it that has one.
    for (const View* up = view.superview(); up; up = up->superview())
        if (!up->accessibilityId().empty()) return text + " inside '" + up->accessibilityId() + "'";
    return text;
}

std::string describeView(const View& view) {
    std::string text = nameView(view);
    const Rect frame = view.convertRect(view.bounds(), nullptr);
    text += " at (" + hookNumber(frame.minX()) + ", " + hookNumber(frame.minY()) + ", " +
            hookNumber(frame.size.width) + ", " + hookNumber(frame.size.height) + ")";
    return text;
}

HookResult tapView(WindowStack& windows, std::string_view id, const Tapper& tap) {
    View* view = findShownView(windows, id);
    const std::string name = "'" + std::string(id) + "'";
    if (!view) return {"no shown view has the id " + name};
    const std::optional<Point> aim = visibleTapPoint(*view, windows.screen().bounds);
    if (!aim) return {describeView(*view) + ": it is off the screen"};
    const Point centre = *aim;
    const std::string where = "(" + hookNumber(centre.x) + ", " + hookNumber(centre.y) + ")";
    View* hit = windows.hitTest(centre);
    if (!hit) return {describeView(*view) + ": nothing takes touches at " + where + ", a tap goes below the windows"};
    if (hit != view && !hit->isDescendantOf(*view)) {
        const bool above = view->isDescendantOf(*hit);
        return {describeView(*view) + (above ? ": takes no touches, the tap at " + where + " goes to "
                                             : ": covered at " + where + " by ") +
                describeView(*hit)};
    }
    const bool taken = tap ? tap(centre) : windows.tap(centre);
    if (!taken) return {describeView(*view) + ": the tap at " + where + " went below the windows"};
    return {};
}

HookResult waitAndTap(RunLoop& loop, WindowStack& windows, std::string_view id, double limitSeconds, const Tapper& tap) {
    if (!waitForView(loop, windows, id, limitSeconds))
        return {"no view with the id '" + std::string(id) + "' was shown within " + hookNumber(limitSeconds) + " s"};
    return tapView(windows, id, tap);
}

}  // namespace platform::ui::testing
