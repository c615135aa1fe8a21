// The screen check's walk of the shown tree: views numbered in drawing order, modal covers, views
// hidden whole by what is drawn over them, and each shown view handed to the rules.
#include "tests/support/screen_check_checker.h"

#include "tests/support/unsafe_strips.h"

#include "platform/ui/blur_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/renderer.h"

#include <algorithm>
#include <cmath>

namespace platform::ui::testing::screen_check {

// All windows are laid out and numbered, back to front, before any is walked, because hiddenWhole
// and behind need the order of views drawn later. The findings are moved out and the numbering is
// not reset, so a Checker serves for one run.
std::vector<ScreenFinding> Checker::run() {
    const auto windows = windows_.frontToBack();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        (*it)->layoutIfNeeded();
        numberViews(**it, it == windows.rbegin());
    }
    for (const auto& window : windows) walk(*window);
    return std::move(findings_);
}

bool Checker::coversPage(const View& view) const {
    if (coversScreen(view)) return true;
    const View* up = view.superview();
    if (!up) return false;
    const Rect page = onScreen(*up, up->bounds());
    const auto shown = intersect(page, screen_.bounds);
    // A view also covers the page if it spans all of its superview that is on the screen and this
    // is at least half the screen. On a 320 by 480 screen, a superview showing 320 by 240 just
    // qualifies.
    return shown && shown->size.width * shown->size.height >= screen_.bounds.size.width * screen_.bounds.size.height / 2 &&
           within(*shown, onScreen(view, view.bounds()));
}

void Checker::numberViews(const View& view, bool backWindow) {
    // A hidden view is left out with its whole subtree, so a lookup in order_ can fail and callers
    // from outside the walk must allow for that.
    if (view.hidden() || view.alpha() < 0.01) return;
    // The number is also the view's index in drawn_ and drawnFrames_; hiddenWhole relies on this,
    // so the three must grow together.
    const size_t order = order_.size();
    order_[&view] = order;
    drawn_.push_back(&view);
    drawnFrames_.push_back(onScreen(view, view.bounds()));
    if (dynamic_cast<const NavigationBar*>(&view)) bars_.push_back(&view);
    const double fill = view.backgroundColor().a;
    const bool window = dynamic_cast<const Window*>(&view) != nullptr;
    // An opaque plain view does not count as a cover by its fill; it needs to be a control or a
    // window in front of the back one. A later cover replaces an earlier one, so the last drawn
    // remains.
    if ((dynamic_cast<const Control*>(&view) || (fill > 0 && fill < 1) || (window && !backWindow)) && takesTouches(view) &&
        !view.touchesPassThrough() && coversPage(view)) {
        tapCover_ = Cover{&view, order};
        const bool blurred = std::any_of(view.subviews().begin(), view.subviews().end(),
                                         [](const auto& v) { return dynamic_cast<const BlurView*>(v.get()) != nullptr; });
        // A clear cover without a blur only takes the taps: text beneath it is still seen, and so
        // is still checked.
        if (fill > 0 || blurred) dimCover_ = Cover{&view, order};
    }
    for (const auto& child : view.subviews()) numberViews(*child, false);
}

bool Checker::behind(const View& view, const std::optional<Cover>& cover) const {
    // The cover's ancestors are not behind it, though they have lower numbers, because they
    // contain it.
    if (!cover || &view == cover->view || view.isDescendantOf(*cover->view) || cover->view->isDescendantOf(view)) return false;
    const auto found = order_.find(&view);
    return found != order_.end() && found->second < cover->order;
}

void Checker::walk(const View& view) {
    // This must stay the same test as in numberViews, or order_.at in hiddenWhole would throw for
    // a view without a number.
    if (view.hidden() || view.alpha() < 0.01) return;
    missingPictures(view);
    // A view hidden whole skips its own checks, but its children are still walked, since they may
    // lie outside it or be drawn later.
    if (!hiddenWhole(view)) checkShown(view);
    for (const auto& child : view.subviews()) walk(*child);
}

void Checker::checkShown(const View& view) {
    if (const auto* label = dynamic_cast<const Label*>(&view)) {
        if (auto text = labelText(*label, fonts_)) checkText(view, *text), checkOverlap(view, text->box), checkUnderBar(view, text->box);
    } else if (const auto* button = dynamic_cast<const Button*>(&view)) {
        if (auto text = buttonTitle(*button, fonts_)) checkText(view, *text), checkOverlap(view, text->box), checkUnderBar(view, text->box);
    } else if (const auto* field = dynamic_cast<const TextField*>(&view)) {
        const Rect& b = field->bounds();
        // A field's typed text starts after the left padding, so a control over the padding alone
        // is no overlap.
        checkOverlap(view, {b.minX() + field->leftPadding(), b.minY(), b.size.width - field->leftPadding(), b.size.height});
        checkFieldLine(*field);
    }
    if (const auto* image = dynamic_cast<const ImageView*>(&view); image && !image->imageName().empty() && !image->imageMissing()) {
        checkPicture(view, view.bounds());
        checkPlain(view);
        checkStretch(*image);
    }
    if (const auto* button = dynamic_cast<const Button*>(&view); button && !button->imageMissing()) {
        const auto title = buttonTitle(*button, fonts_);
        if (!button->currentImageName().empty())
            checkPicture(view, button->contentRects(title ? measureText(fonts_, title->text, title->style, {}) : Size{}).image);
        else if (!title && !button->currentBackgroundImageName().empty())
            checkPlain(view);
        else if (title)
            checkRoundedEnds(*button);
    }
    if (takesTaps(view) && !behind(view, tapCover_) && !(tapCover_ && tapCover_->view == &view)) checkReach(view);
    checkUnsafe(view);
}

// The view is sampled on a grid and counts as hidden only if every sample is painted over by
// something drawn later; the first open one settles it. A view off the screen or under a point in
// size gives false and so is still checked.
bool Checker::hiddenWhole(const View& view) {
    // On the screen.
    const std::optional<Rect> part = shownPart(view, view.bounds(), screen_);
    if (!part || part->size.width < 1 || part->size.height < 1) return false;
    const Rect& frame = *part;
    std::vector<const View*> covers;
    std::vector<double> opaque;
    for (size_t i = order_.at(&view) + 1; i < drawn_.size(); i++) {
        const View* other = drawn_[i];
        if (other->isDescendantOf(view) || !intersect(drawnFrames_[i], frame)) continue;
        covers.push_back(other);
        opaque.push_back(kMinBackdropAlpha / std::max(1e-6, superviewsAlpha(*other)));
    }
    if (covers.empty()) return false;
    const double step = std::max(1.0, std::sqrt(part->size.width * part->size.height / kMaxOverlapSamples));
    for (double y = frame.minY() + step / 2; y < frame.maxY(); y += step)
        for (double x = frame.minX() + step / 2; x < frame.maxX(); x += step) {
            const Point at{x, y};
            // A point cut away by a rounded corner shows nothing of the view, so it must not count
            // as an open one.
            if (cutByRoundedCorner(view, at)) continue;
            bool hidden = false;
            for (size_t i = 0; i < covers.size() && !hidden; i++) hidden = shownAt(*covers[i], at) && paintsAt(*covers[i], at, opaque[i]);
            if (!hidden) return false;
        }
    if (!takesTaps(view)) return true;
    const Rect& b = view.bounds();
    // A view that takes taps must also be out of reach of them. Nine points are tried, at x 10, 30
    // and 50 for a width of 60; one hit on it or its descendants keeps it in the checks.
    for (const double fy : {1.0 / 6, 0.5, 5.0 / 6})
        for (const double fx : {1.0 / 6, 0.5, 5.0 / 6}) {
            const View* hit = windows_.hitTest(view.convertPoint({b.minX() + b.size.width * fx, b.minY() + b.size.height * fy}, nullptr));
            if (hit && (hit == &view || hit->isDescendantOf(view))) return false;
        }
    return true;
}

const RgbaPixels& Checker::screenWithoutPictures() {
    // The screen is rendered on first use and kept, so the views must not change while the checks
    // run.
    if (!withoutPictures_) {
        Renderer renderer(fonts_, images_);
        renderer.setDrawnBelow([](const View& v) {
            if (dynamic_cast<const ImageView*>(&v)) return true;
            const auto* button = dynamic_cast<const Button*>(&v);
            return button && !button->currentImageName().empty();
        });
        withoutPictures_ = renderer.renderScreen(windows_);
    }
    return *withoutPictures_;
}

// Only the superviews' clipping is asked, as plain rectangles; what is drawn over the point is
// left to paintsAt.
bool Checker::shownAt(const View& view, Point at) const {
    if (!screen_.bounds.contains(at)) return false;
    for (const View* up = view.superview(); up; up = up->superview())
        if (up->clipsToBounds() && !onScreen(*up, up->bounds()).contains(at)) return false;
    return true;
}

// Everything but the view itself is skipped, so its children's pixels do not count as its own.
// forEachInkPoint holds the returned reference while its callback adds further entries, so
// ownPixels_ must be a container whose references survive an insertion.
const RgbaPixels& Checker::ownPixels(const View& view, double scale) {
    auto found = ownPixels_.find({&view, scale});
    if (found == ownPixels_.end()) {
        Renderer renderer(fonts_, images_);
        renderer.setSkip([&view](const View& v) { return &v != &view; });
        found = ownPixels_.emplace(std::pair{&view, scale}, renderer.render(view, scale)).first;
    }
    return found->second;
}

bool Checker::paintsAt(const View& view, Point at, double opacity) {
    // At scale 1 a pixel index is the offset in points: local x 12.7 in bounds starting at 10
    // reads column 2.
    const RgbaPixels& pixels = ownPixels(view, 1);
    const Point local = view.convertPointFrom(at, nullptr);
    const Rect& b = view.bounds();
    const double fx = local.x - b.minX(), fy = local.y - b.minY();
    // Negative offsets are turned away before the cast, which would round -0.4 to 0 and read the
    // first pixel.
    if (fx < 0 || fy < 0) return false;
    const int x = static_cast<int>(fx), y = static_cast<int>(fy);
    if (x >= pixels.width || y >= pixels.height) return false;
    return pixels.pixels[(static_cast<size_t>(y) * static_cast<size_t>(pixels.width) + static_cast<size_t>(x)) * 4 + 3] >=
           opacity * 255;
}

}  // namespace platform::ui::testing::screen_check
