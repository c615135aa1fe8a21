// The strips of a screen's unsafe area and what a view draws into them.
#include "tests/support/unsafe_strips.h"

#include "tests/support/screen_check.h"
#include "tests/support/screen_geometry.h"

#include "platform/ui/scroll_view.h"

#include <algorithm>
#include <functional>

namespace platform::ui::testing {
namespace screen_check {
namespace {

// The box of the view's own drawing (`own`: its pixels without its subviews at a pixel a point), in
// its bounds; none when it draws nothing.
std::optional<Rect> drawnBox(const View& view, const RgbaPixels& own) {
    // The box starts inside out, so the first inked pixel sets all four sides and x1 still at -1
    // afterwards means no ink was found. The index steps four bytes a pixel and reads the fourth,
    // the alpha.
    int x0 = own.width, y0 = own.height, x1 = -1, y1 = -1;
    for (int y = 0; y < own.height; y++)
        for (int x = 0; x < own.width; x++)
            if (own.pixels[(static_cast<size_t>(y) * static_cast<size_t>(own.width) + static_cast<size_t>(x)) * 4 + 3] >= kMinInkAlpha)
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    if (x1 < 0) return std::nullopt;
    const Rect& b = view.bounds();
    // The pixel bounds are inclusive, hence the + 1: ink in columns 3 to 7 is 5 points wide. Pixel
    // indexes add straight to the bounds' origin only because `own` has one pixel a point.
    return Rect{b.minX() + x0, b.minY() + y0, double(x1 - x0 + 1), double(y1 - y0 + 1)};
}

}  // namespace

std::optional<UnsafeStrips> unsafeStripsOf(const WindowStack& windows, const View& view) {
    // Climbs to the root of the tree; a view whose root is not a Window has no strips.
    const View* top = &view;
    while (top->superview()) top = top->superview();
    const auto* window = dynamic_cast<const Window*>(top);
    if (!window) return std::nullopt;
    const Insets safe = windows.safeInsets(*window);
    if (safe.left <= 0 && safe.right <= 0 && safe.top <= 0 && safe.bottom <= 0) return std::nullopt;
    return UnsafeStrips{onScreen(*window, window->bounds()), safe};
}

bool inStrips(const Rect& r, const UnsafeStrips& strips, bool control) {
    const Rect& a = strips.area;
    const Insets& s = strips.safe;
    // A rect must pass the safe edge by more than kEdgeSlack to count, so one that ends right on
    // it stays out.
    return r.minX() < a.minX() + s.left - kEdgeSlack || r.maxX() > a.maxX() - s.right + kEdgeSlack ||
           r.minY() < a.minY() + s.top - kEdgeSlack || (control && r.maxY() > a.maxY() - s.bottom + kEdgeSlack);
}

std::optional<std::string> unsafeReach(const View& view, const RgbaPixels& own, const Screen& screen, const UnsafeStrips& strips) {
    const bool control = takesTaps(view);
    const std::optional<Rect> box = drawnBox(view, own);
    const std::optional<Rect> drawn = box ? shownPart(view, *box, screen) : std::nullopt;
    if (!drawn || !inStrips(*drawn, strips, control)) return std::nullopt;
    const Rect& a = strips.area;
    const Insets& s = strips.safe;
    // Touching both opposite edges, within the slack, marks a backdrop and clears the view for all
    // four strips, not just the two it touches.
    const bool across = drawn->minX() <= a.minX() + kEdgeSlack && drawn->maxX() >= a.maxX() - kEdgeSlack;
    const bool upDown = drawn->minY() <= a.minY() + kEdgeSlack && drawn->maxY() >= a.maxY() - kEdgeSlack;
    if (across || upDown) return std::nullopt;
    // How far the scroll views above can bring the view down, up, right and left: what they
    // scroll into a strip, they scroll out of it too.
    double down = 0, up = 0, right = 0, left = 0;
    for (const View* above = view.superview(); above; above = above->superview())
        if (const auto* scroll = dynamic_cast<const ScrollView*>(above)) {
            // Going back towards the minimum offset moves content down or right, going on towards
            // the maximum moves it up or left. At y 30 in a range of 0 to 100 that gives 30 down
            // and 70 up. The clamp at 0 keeps an offset outside its range from taking away room
            // that another scroll view adds.
            const Point at = scroll->bounds().origin, low = scroll->minOffset(), high = scroll->maxOffset();
            down += std::max(0.0, at.y - low.y), up += std::max(0.0, high.y - at.y);
            right += std::max(0.0, at.x - low.x), left += std::max(0.0, high.x - at.x);
        }
    std::string reach;
    // Drawing that runs off the window's edge through a strip (a panel's or a row's backdrop)
    // bleeds there on purpose.
    const auto add = [&](const char* strip, double inset, double depth, double scrolls, bool bleeds) {
        // `depth` is how far the drawing passes the strip's inner edge. At a depth of 30, scroll
        // room of 30 clears the view and 20 does not.
        if (inset <= 0 || depth <= kEdgeSlack || scrolls >= depth || bleeds) return;
        reach += (reach.empty() ? "" : ", ") + number(std::min(depth, inset)) + " pt into the " + strip + " strip (" + number(inset) + " pt)";
    };
    // Each strip is paired with the scroll room that leads out of it: drawing leaves the left
    // strip by moving right, the top one by moving down.
    add("left", s.left, a.minX() + s.left - drawn->minX(), right, drawn->minX() <= a.minX() + kEdgeSlack);
    add("right", s.right, drawn->maxX() - (a.maxX() - s.right), left, drawn->maxX() >= a.maxX() - kEdgeSlack);
    add("top", s.top, a.minY() + s.top - drawn->minY(), down, drawn->minY() <= a.minY() + kEdgeSlack);
    if (control) add("bottom", s.bottom, drawn->maxY() - (a.maxY() - s.bottom), up, drawn->maxY() >= a.maxY() - kEdgeSlack);
    if (reach.empty()) return std::nullopt;
    return "draws at " + rectText(*drawn) + ", " + reach + " of the unsafe area";
}

}  // namespace screen_check

using namespace screen_check;

std::vector<std::string> drawnInUnsafeStrips(const WindowStack& windows, const View& root, FontLibrary& fonts,
                                             ImageLibrary& images) {
    // Worked out once for the whole walk: every view below `root` has the same topmost window.
    const auto strips = unsafeStripsOf(windows, root);
    std::vector<std::string> found;
    if (!strips) return found;
    Renderer renderer(fonts, images);
    const std::function<void(const View&)> walk = [&](const View& view) {
        // Leaves out the whole subtree, since a hidden or transparent view hides its subviews too.
        if (view.hidden() || view.alpha() < 0.01) return;
        // Skips every view but this one, so the pixels hold its own drawing alone. The predicate
        // is replaced on each visit and must be set before the render below.
        renderer.setSkip([&view](const View& v) { return &v != &view; });
        if (auto reach = unsafeReach(view, renderer.render(view, 1), windows.screen(), *strips)) found.push_back(identity(view) + ": " + *reach);
        for (const auto& child : view.subviews()) walk(*child);
    };
    walk(root);
    return found;
}

}  // namespace platform::ui::testing
