// Footprints of the shown views and the boxes to draw again when they change.
#include "platform/ui/overlay_damage.h"

#include "platform/ui/blur_view.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/text_input_view.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace platform::ui {

namespace {

// A rectangle in screen pixels, or nothing painted.
using DamageArea = std::optional<Rect>;

// Views paint up to this far (in points) beyond their bounds: antialiased edges, glyph overhang.
constexpr double kDamageEdgePoints = 1;
// More boxes than this are joined, the pair that grows least first.
constexpr size_t kMaxDamageBoxes = 8;
// Two boxes whose joint box adds no more than this many pixels are drawn as one.
constexpr long kDamageJoinSlack = 4096;

// How far a view's text may reach out of its bounds (points, each side): glyphs lean out, and a
// line taller than its box is drawn centred on it, above and below.
Size textOverflow(const View& view, const Rect& bounds) {
    double fontSize = 0;
    if (const auto* label = dynamic_cast<const Label*>(&view)) fontSize = label->style().fontSize;
    // A button without a title (a lit frame, a tap area) paints nothing beyond its bounds.
    else if (const auto* button = dynamic_cast<const Button*>(&view); button && (!button->currentTitle().empty() || button->currentAttributedTitle()))
        fontSize = button->titleStyle().fontSize;
    else if (dynamic_cast<const TextInputView*>(&view)) fontSize = 17;
    if (!(fontSize > 0) || !std::isfinite(fontSize)) return {};
    const double lean = 0.25 * fontSize;
    return {lean, lean + std::max(0.0, (1.5 * fontSize - bounds.size.height) / 2)};
}

DamageArea uniteAreas(const DamageArea& a, const DamageArea& b) {
    if (!a) return b;
    if (!b) return a;
    return a->united(*b);
}

DamageArea intersectArea(const DamageArea& a, const Rect& clip) { return a ? a->intersection(clip) : a; }

// The longest a unit vector gets under the transform's linear part (its largest singular value).
double transformStretch(const AffineTransform& t) {
    const double sum = t.a * t.a + t.b * t.b + t.c * t.c + t.d * t.d;
    const double det = t.a * t.d - t.b * t.c;
    return std::sqrt((sum + std::sqrt(std::max(0.0, sum * sum - 4 * det * det))) / 2);
}

// Whole pixels holding the area and the antialiased pixel around it, within the screen.
PixelBox damagePixels(const Rect& r, const PixelBox& screen) {
    const auto clamp = [](double v, int low, int high) {
        return std::isfinite(v) ? static_cast<int>(std::clamp(v, double(low), double(high))) : (v > 0 ? high : low);
    };
    const PixelBox box{clamp(std::floor(r.minX()) - 1, screen.x0, screen.x1), clamp(std::floor(r.minY()) - 1, screen.y0, screen.y1),
                       clamp(std::ceil(r.maxX()) + 1, screen.x0, screen.x1), clamp(std::ceil(r.maxY()) + 1, screen.y0, screen.y1)};
    return box.empty() ? PixelBox{} : box;
}

struct DamageVisit {
    View* view;
    // Paint order; `end` is the last of the view's subtree.
    int index;
    int end;
    PixelBox box;
    bool shadowed;
    BlurView* blur;
};

class DamageWalker {
public:
    DamageWalker(const PresentationSource* shown, const PixelBox& screen) : shown_(shown), screen_(screen) {}

    // The area the view's subtree paints, in screen pixels, with its own clip and shadow; each
    // shown view is visited in paint order with what shows of it on the screen.
    DamageArea walk(View& view, const AffineTransform& toScreen);

    std::vector<DamageVisit> visits;
    bool animated = false;

private:
    // The view and its subtree, visited in paint order with nothing shown.
    void visitUnshown(View& view) {
        const int index = static_cast<int>(visits.size());
        visits.push_back({&view, index, index, {}, false, nullptr});
        for (const auto& child : view.subviews()) visitUnshown(*child);
        visits[static_cast<size_t>(index)].end = static_cast<int>(visits.size()) - 1;
    }

    struct Ancestor {
        std::optional<Rect> clip;
        double shadowGrow;
    };

    const PresentationSource* shown_;
    PixelBox screen_;
    std::vector<Ancestor> ancestors_;
};

DamageArea DamageWalker::walk(View& view, const AffineTransform& toScreen) {
    // As the renderer draws it: where an animation shows it, or its model.
    const std::optional<LayerValues> presented = shown_ ? shown_->presented(view) : std::nullopt;
    const LayerValues look = presented ? *presented : modelValues(view);
    animated = animated || presented.has_value();
    if (view.hidden() || look.alpha <= 0) {
        // Not shown, yet in its place in paint order: what it showed before goes from there, not
        // from below everything (a hidden mark over a cover would blur the cover again).
        visitUnshown(view);
        return std::nullopt;
    }
    const AffineTransform m = (presented ? look.toSuperview(view.anchorPoint()) : view.toSuperview()).then(toScreen);
    const Rect& bounds = look.bounds;
    // An aspect-filled picture spills out of unclipped bounds by a measure of its own size.
    const auto* image = dynamic_cast<const ImageView*>(&view);
    const bool spills = image && image->contentMode() == ContentMode::AspectFill && !view.clipsToBounds() &&
                        !image->imageName().empty();
    const Rect screenArea{double(screen_.x0), double(screen_.y0), double(screen_.width()), double(screen_.height())};
    const Size text = textOverflow(view, bounds);
    const Rect drawn{bounds.minX() - kDamageEdgePoints - text.width, bounds.minY() - kDamageEdgePoints - text.height,
                     bounds.size.width + 2 * (kDamageEdgePoints + text.width), bounds.size.height + 2 * (kDamageEdgePoints + text.height)};
    DamageArea painted = spills ? screenArea : boundingRect(drawn, m);
    const std::optional<Rect> clip = view.clipsToBounds() ? std::optional<Rect>(boundingRect(bounds, m)) : std::nullopt;
    double shadowGrow = 0;
    const View::Shadow& shadow = view.shadow();
    if (shadow.shows()) {
        // The offset and the blur are in the superview's space; the blur reaches about three sigmas.
        const double scale = transformStretch(toScreen);
        shadowGrow = std::hypot(shadow.offset.width, shadow.offset.height) * scale + 1.5 * shadow.radius * scale + 3;
    }

    const int index = static_cast<int>(visits.size());
    visits.push_back({&view, index, index, {}, shadowGrow > 0, dynamic_cast<BlurView*>(&view)});
    ancestors_.push_back({clip, shadowGrow});
    for (const auto& child : view.subviews()) painted = uniteAreas(painted, walk(*child, m));
    ancestors_.pop_back();
    if (clip) painted = intersectArea(painted, *clip);
    if (painted && shadowGrow > 0) painted = painted->outsetBy(shadowGrow, shadowGrow);

    // What shows of it: cut by the clips above, spread by the shadows above.
    DamageArea shows = painted;
    for (auto it = ancestors_.rbegin(); it != ancestors_.rend() && shows; ++it) {
        if (it->clip) shows = intersectArea(shows, *it->clip);
        if (shows && it->shadowGrow > 0) shows = shows->outsetBy(it->shadowGrow, it->shadowGrow);
    }
    DamageVisit& visit = visits[static_cast<size_t>(index)];
    visit.end = static_cast<int>(visits.size()) - 1;
    visit.box = shows ? damagePixels(*shows, screen_) : PixelBox{};
    return painted;
}

// Overlapping or nearby boxes joined, and no more than kMaxDamageBoxes.
std::vector<PixelBox> joinedBoxes(std::vector<PixelBox> boxes) {
    std::erase_if(boxes, [](const PixelBox& b) { return b.empty(); });
    for (bool joining = true; joining;) {
        joining = false;
        for (size_t i = 0; i < boxes.size() && !joining; i++)
            for (size_t j = i + 1; j < boxes.size() && !joining; j++) {
                const PixelBox both = boxes[i].united(boxes[j]);
                if (!boxes[i].intersects(boxes[j]) && both.area() > boxes[i].area() + boxes[j].area() + kDamageJoinSlack) continue;
                boxes[i] = both;
                boxes.erase(boxes.begin() + static_cast<ptrdiff_t>(j));
                joining = true;
            }
    }
    while (boxes.size() > kMaxDamageBoxes) {
        size_t bestI = 0, bestJ = 1;
        long bestGrowth = -1;
        for (size_t i = 0; i < boxes.size(); i++)
            for (size_t j = i + 1; j < boxes.size(); j++) {
                const long growth = boxes[i].united(boxes[j]).area() - boxes[i].area() - boxes[j].area();
                if (bestGrowth < 0 || growth < bestGrowth) bestGrowth = growth, bestI = i, bestJ = j;
            }
        boxes[bestI] = boxes[bestI].united(boxes[bestJ]);
        boxes.erase(boxes.begin() + static_cast<ptrdiff_t>(bestJ));
    }
    return boxes;
}

}  // namespace

OverlayDamage::Result OverlayDamage::collect(const WindowStack& windows, const PresentationSource* shown, double scale,
                                             const PixelBox& screen) {
    DamageWalker walker(shown, screen);
    const Rect& bounds = windows.screen().bounds;
    const AffineTransform toScreen =
        AffineTransform::translation(-bounds.minX(), -bounds.minY()).then(AffineTransform::scale(scale, scale));
    const auto order = windows.frontToBack();
    for (auto it = order.rbegin(); it != order.rend(); ++it) walker.walk(**it, toScreen);

    // Where a view was and is, for each view that changed, moved, came or went (gone: below all).
    struct Change {
        PixelBox box;
        int index;
    };
    std::vector<Change> changes;
    std::unordered_map<const View*, Seen> now;
    now.reserve(walker.visits.size());
    for (const DamageVisit& visit : walker.visits) {
        const View& view = *visit.view;
        const Seen& seen = now[&view] = {view.weak_from_this(), view.drawingChanges(), visit.box, visit.index, visit.end};
        const auto old = footprints_.find(&view);
        const bool known = old != footprints_.end();
        // A view not held by a shared pointer cannot be told from another at its address: new each time.
        const bool same = known && !seen.view.expired() && old->second.view.lock() == seen.view.lock() &&
                          old->second.changes == seen.changes && old->second.box == seen.box;
        if (same) continue;
        if (known) changes.push_back({old->second.box, visit.index});
        changes.push_back({visit.box, visit.index});
    }
    for (const auto& [view, seen] : footprints_)
        if (!now.contains(view)) changes.push_back({seen.box, -1});
    footprints_ = std::move(now);

    Result result;
    result.animated = walker.animated;
    // A blur over changed pixels changes its whole box (which a later blur may lie over), and
    // reads every pixel of it: all of it is drawn again. Changes above it leave its blur as it was.
    for (const DamageVisit& visit : walker.visits) {
        if (!visit.blur) continue;
        const bool below = std::any_of(changes.begin(), changes.end(), [&](const Change& change) {
            return change.index <= visit.index && change.box.intersects(visit.box);
        });
        if (below) changes.push_back({visit.box, visit.index});
        else result.keptBlurs.push_back(visit.blur);
    }
    for (const Change& change : changes) result.firstChange = std::min(result.firstChange, change.index);
    if (result.firstChange >= 0 && result.firstChange < static_cast<int>(walker.visits.size()))
        result.firstChanged = walker.visits[static_cast<size_t>(result.firstChange)].view->weak_from_this();
    std::vector<PixelBox> boxes;
    boxes.reserve(changes.size());
    for (const Change& change : changes) boxes.push_back(change.box.intersected(screen));
    // A shadow is made from all of its view's pixels: a box that touches it draws all of it.
    for (bool grew = true; grew;) {
        grew = false;
        for (const DamageVisit& visit : walker.visits) {
            if (!visit.shadowed || visit.box.empty()) continue;
            const bool touched = std::any_of(boxes.begin(), boxes.end(), [&](const PixelBox& b) { return b.intersects(visit.box); });
            const bool covered = std::any_of(boxes.begin(), boxes.end(), [&](const PixelBox& b) { return b.contains(visit.box); });
            if (touched && !covered) boxes.push_back(visit.box), grew = true;
        }
    }
    result.boxes = joinedBoxes(std::move(boxes));
    return result;
}

}  // namespace platform::ui
