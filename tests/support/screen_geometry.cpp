// Where views stand on the screen, as the screen check's rules read them.
#include "tests/support/screen_geometry.h"

#include "tests/support/ui_hooks.h"

#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_field.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform::ui::testing::screen_check {
namespace {

// The longest title quoted in a finding, in UTF-8 bytes (cut at a character boundary).
constexpr size_t kMaxQuotedTitle = 40;

// Shortens a long title and flattens it to one line. The ellipsis and the quotation marks come on
// top of the 40-byte limit, so the result can be a little longer than that.
std::string quoted(std::string text) {
    if (text.size() > kMaxQuotedTitle) {
        // Steps back while the byte at the cut is a UTF-8 continuation byte (10xxxxxx). If a
        // two-byte character fills bytes 39 and 40, the cut moves from 40 to 39 and the whole
        // character is dropped, not half of it.
        size_t cut = kMaxQuotedTitle;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) cut--;
        text = text.substr(0, cut) + "…";
    }
    for (char& c : text)
        if (c == '\n') c = ' ';
    return "\"" + text + "\"";
}

}  // namespace

std::string number(double v) {
    char text[32];
    // Rounding comes first, then %g drops trailing zeros: 12.04 gives "12" and 12.46 gives "12.5".
    // %g keeps six significant digits, so 123456.7 prints as "123457".
    std::snprintf(text, sizeof text, "%g", std::round(v * 10) / 10);
    return text;
}

std::string rectText(const Rect& r) {
    return "(" + number(r.minX()) + ", " + number(r.minY()) + ", " + number(r.size.width) + ", " + number(r.size.height) + ")";
}

std::optional<Rect> intersect(const Rect& a, const Rect& b) {
    const double x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
    const double x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
    // Boxes that only touch share no area: spans 0 to 10 and 10 to 20 give x0 = x1 = 10, hence no
    // rect. Callers can take an empty optional to mean that nothing is left.
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

bool within(const Rect& inner, const Rect& outer) {
    return inner.minX() >= outer.minX() - kEdgeSlack && inner.minY() >= outer.minY() - kEdgeSlack &&
           inner.maxX() <= outer.maxX() + kEdgeSlack && inner.maxY() <= outer.maxY() + kEdgeSlack;
}

Rect onScreen(const View& view, const Rect& r) { return view.convertRect(r, nullptr); }

Rect fromScreen(const View& view, const Rect& r) {
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    // All four corners are converted, since under a rotation any of them may become an extreme.
    // The infinities make the first corner set all four limits.
    for (const Point corner : {Point{r.minX(), r.minY()}, Point{r.maxX(), r.minY()}, Point{r.minX(), r.maxY()}, Point{r.maxX(), r.maxY()}}) {
        const Point p = view.convertPointFrom(corner, nullptr);
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

double shownAlpha(const View& view) {
    double alpha = 1;
    // Opacities multiply up the chain: a view at 0.5 inside a superview at 0.5 shows at 0.25.
    for (const View* v = &view; v; v = v->superview()) alpha *= v->alpha();
    return alpha;
}

double superviewsAlpha(const View& view) { return view.superview() ? shownAlpha(*view.superview()) : 1; }

bool cutByRoundedCorner(const View& view, Point at) {
    for (const View* up = view.superview(); up; up = up->superview()) {
        if (!up->clipsToBounds() || up->cornerRadius() <= 0) continue;
        const Point p = up->convertPointFrom(at, nullptr);
        const Rect& b = up->bounds();
        // Held to half the shorter side, which also keeps the lower limit of each clamp below from
        // passing the upper one.
        const double r = std::min({up->cornerRadius(), b.size.width / 2, b.size.height / 2});
        // The nearest point of the bounds inset by the radius; in a corner this is the arc's
        // centre. With bounds of 100 by 100 and radius 10, the point (2, 2) gets centre (10, 10)
        // and distance 11.3, above 9, so it is cut; (5, 5) is at 7.1 and stays.
        const double cx = std::clamp(p.x, b.minX() + r, b.maxX() - r), cy = std::clamp(p.y, b.minY() + r, b.maxY() - r);
        const unsigned corner = p.x < cx ? (p.y < cy ? kCornerTopLeft : kCornerBottomLeft) : (p.y < cy ? kCornerTopRight : kCornerBottomRight);
        if ((up->maskedCorners() & corner) && std::hypot(p.x - cx, p.y - cy) > r - 1) return true;
    }
    return false;
}

std::optional<Rect> shownPart(const View& view, const Rect& box, const Screen& screen, bool scrollersToo) {
    // Each cut is made in screen coordinates, so boxes from differently placed superviews can be
    // intersected directly. The loop ends early once nothing is left. The screen's own cut applies
    // even when scroll views are passed over.
    std::optional<Rect> shown = intersect(onScreen(view, box), screen.bounds);
    for (const View* up = view.superview(); up && shown; up = up->superview())
        if (up->clipsToBounds() && (scrollersToo || !dynamic_cast<const ScrollView*>(up)))
            shown = intersect(*shown, onScreen(*up, up->bounds()));
    return shown;
}

const ScrollView* scrollerAbove(const View& view) {
    // Starts at the superview, so a scroll view asked about itself gets the one enclosing it.
    for (const View* up = view.superview(); up; up = up->superview())
        if (const auto* scroll = dynamic_cast<const ScrollView*>(up)) return scroll;
    return nullptr;
}

bool takesTouches(const View& view) {
    for (const View* v = &view; v; v = v->superview())
        if (!v->userInteractionEnabled()) return false;
    return true;
}

bool takesTaps(const View& view) {
    // Controls and text fields qualify by type; any other view needs a tap recogniser of its own,
    // as one on a superview does not count.
    if (!dynamic_cast<const Control*>(&view) && !dynamic_cast<const TextField*>(&view)) {
        const auto& gestures = view.gestureRecognizers();
        if (std::none_of(gestures.begin(), gestures.end(),
                         [](const auto& g) { return dynamic_cast<const TapGestureRecognizer*>(g.get()) != nullptr; }))
            return false;
    }
    // Empty bounds rule out even a control. Alpha and clipping are not looked at here; shownAlpha
    // and shownPart answer for those.
    return takesTouches(view) && view.bounds().size.width > 0 && view.bounds().size.height > 0;
}

std::string identity(const View& view) {
    std::string text = nameView(view);
    if (const auto* label = dynamic_cast<const Label*>(&view); label && !label->text().empty()) text += " " + quoted(label->text());
    if (const auto* button = dynamic_cast<const Button*>(&view)) {
        const AttributedString* attributed = button->currentAttributedTitle();
        // An attributed title wins even when it is empty; the image name is then tried, not the
        // plain title.
        const std::string title = attributed ? attributed->utf8() : button->currentTitle();
        if (!title.empty()) text += " " + quoted(title);
        else if (const std::string image = button->currentImageName(); !image.empty()) text += " [" + image + "]";
    }
    if (const auto* image = dynamic_cast<const ImageView*>(&view); image && !image->imageName().empty())
        text += " [" + image->imageName() + "]";
    return text;
}

}  // namespace platform::ui::testing::screen_check
