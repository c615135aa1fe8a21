// The view tree's geometry, structure, conversion and hit testing.
#include "platform/ui/view.h"

#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/window.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace platform::ui {

// Keeps a tree of views in which a parent shares ownership of its subviews and each subview points
// back with a raw pointer. Placement is stored as bounds, anchor, centre and transform; the frame,
// point conversion and hit testing are all derived from these through toSuperview. Changes to the
// look or placement go through changed(), which counts them on the view and sets the dirty flag at
// the root, where needsDisplay reads it. Layout is requested per view and carried out later by
// layoutIfNeeded, from the top down.
View::View() = default;
View::View(const Rect& frame) { setFrame(frame); }
View::~View() {
    // Subviews and recognisers are shared and may outlive this view, so their raw back pointers
    // must be cleared.
    for (const auto& child : subviews_) child->superview_ = nullptr;
    for (const auto& gesture : gestures_) gesture->view_ = nullptr;
}

AffineTransform View::toSuperview() const {
    // Bounds point -> offset from the anchor -> transformed -> placed at the centre.
    const double ax = bounds_.origin.x + anchor_.x * bounds_.size.width;
    const double ay = bounds_.origin.y + anchor_.y * bounds_.size.height;
    // For 100 x 50 bounds at origin 0, a centred anchor and centre (60, 45), the point (0, 0) goes
    // to (-50, -25), is transformed, and with the identity lands at (10, 20).
    return AffineTransform::translation(-ax, -ay).then(transform_).then(AffineTransform::translation(center_.x, center_.y));
}

Rect View::frame() const { return boundingRect(bounds_, toSuperview()); }

void View::setFrame(const Rect& frame) {
    const Size size{std::max(0.0, frame.size.width), std::max(0.0, frame.size.height)};
    // Compared before the new size is stored; a mere move asks for no layout.
    if (size != bounds_.size) needsLayout_ = true;
    bounds_.size = size;
    // Undoes toSuperview for an identity transform: frame (10, 20, 100, 50) gives centre (60, 45).
    // The transform is not reset, so under another one frame() can differ from what was set.
    center_ = {frame.origin.x + anchor_.x * size.width, frame.origin.y + anchor_.y * size.height};
    changed();
}

void View::setBounds(const Rect& bounds) {
    if (bounds.size != bounds_.size) needsLayout_ = true;
    // The origin is taken as given and shifts where the subviews appear, without a new layout.
    bounds_ = bounds;
    bounds_.size.width = std::max(0.0, bounds.size.width);
    bounds_.size.height = std::max(0.0, bounds.size.height);
    changed();
}

void View::setAlpha(double alpha) {
    // NaN would pass through std::clamp, so a value that is not finite makes the view opaque.
    alpha_ = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0;
    changed();
}
void View::setCornerRadius(double r) {
    // Infinity would pass through std::max, hence the finite check.
    cornerRadius_ = std::isfinite(r) ? std::max(0.0, r) : 0.0;
    changed();
}
void View::setBorderWidth(double w) {
    borderWidth_ = std::isfinite(w) ? std::max(0.0, w) : 0.0;
    changed();
}
void View::setCornerMask(unsigned corners, double radius) {
    cornerMask_ = CornerMask{bounds_, corners & kAllCorners, std::isfinite(radius) ? std::max(0.0, radius) : 0.0};
    changed();
}

View* View::viewWithTag(int tag) {
    // Untagged views have tag 0, so searching for 0 on one of them returns that view itself.
    if (tag_ == tag) return this;
    for (const auto& child : subviews_)
        if (View* found = child->viewWithTag(tag)) return found;
    return nullptr;
}

View* View::viewWithAccessibilityId(std::string_view id) {
    if (accessibilityId_ == id) return this;
    for (const auto& child : subviews_)
        if (View* found = child->viewWithAccessibilityId(id)) return found;
    return nullptr;
}

void View::addSubview(std::shared_ptr<View> view) { insertSubview(std::move(view), subviews_.size()); }

void View::insertSubview(std::shared_ptr<View> view, size_t index) {
    // A view cannot hold itself or an ancestor of its own.
    if (!view || view.get() == this || isDescendantOf(*view)) return;
    view->removeFromSuperview();
    view->superview_ = this;
    // Clamped after the removal, which may have shortened this very list: adding one of three
    // subviews again passes index 3, but only 2 remain.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), std::move(view));
    setNeedsLayout();
}

void View::bringSubviewToFront(View& view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == &view; });
    if (it == subviews_.end()) return;
    // The others keep their order: bringing B to the front of A, B, C, D gives A, C, D, B.
    std::rotate(it, it + 1, subviews_.end());
    changed();
}

void View::sendSubviewToBack(View& view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == &view; });
    if (it == subviews_.end()) return;
    std::rotate(subviews_.begin(), it, it + 1);
    changed();
}

void View::removeFromSuperview() {
    View* parent = superview_;
    if (!parent) return;
    // Keeps this view alive until it is out of the list, whoever held the last reference.
    auto self = weak_from_this().lock();
    auto& list = parent->subviews_;
    // This may drop the list's last reference, and the next line still writes to this view.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& v) { return v.get() == this; }), list.end());
    superview_ = nullptr;
    parent->setNeedsLayout();
}

bool View::isDescendantOf(const View& ancestor) const {
    // The walk starts at the view itself, so a view counts as its own descendant.
    for (const View* v = this; v; v = v->superview_)
        if (v == &ancestor) return true;
    return false;
}

Window* View::window() {
    View* root = this;
    while (root->superview_) root = root->superview_;
    return dynamic_cast<Window*>(root);
}

AffineTransform View::toRoot() const {
    AffineTransform t;
    // Stops before the root, whose own placement is not applied unless it is a window.
    for (const View* v = this; v->superview_; v = v->superview_) t = t.then(v->toSuperview());
    // A window's own placement on the screen is part of the root coordinates.
    const View* root = this;
    while (root->superview_) root = root->superview_;
    if (dynamic_cast<const Window*>(root)) t = t.then(root->toSuperview());
    return t;
}

Point View::convertPoint(Point p, const View* to) const {
    const Point root = toRoot().apply(p);
    // Meaningful only if both views share a root or both roots are windows, which place themselves
    // on the same screen.
    return to ? to->toRoot().inverted().apply(root) : root;
}

Point View::convertPointFrom(Point p, const View* from) const {
    const Point root = from ? from->toRoot().apply(p) : p;
    return toRoot().inverted().apply(root);
}

Rect View::convertRect(const Rect& r, const View* to) const {
    AffineTransform t = toRoot();
    // Joined into one transform before the box is taken, so rotations that cancel out do not
    // enlarge the result, as boxing once at the root would.
    if (to) t = t.then(to->toRoot().inverted());
    return boundingRect(r, t);
}

View* View::hitTest(Point p) {
    // The test comes before the subviews, so a subview reaching outside this view gets no touches
    // there, even where it is drawn.
    if (hidden_ || !interaction_ || alpha_ < 0.01 || !pointInside(p)) return nullptr;
    // Later subviews lie in front, so they are asked first.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        View& child = **it;
        const Point local = child.toSuperview().inverted().apply(p);
        if (View* hit = child.hitTest(local)) return hit;
    }
    return passThrough_ ? nullptr : this;
}

void View::touch(TouchPhase, Point) {}

void View::drawContent(DrawContext&) const {}

void View::describe(nlohmann::json&) const {}

bool View::needsDisplay() const {
    const View* root = this;
    while (root->superview_) root = root->superview_;
    return root->dirty_;
}

void View::clearNeedsDisplay() {
    View* root = this;
    while (root->superview_) root = root->superview_;
    root->dirty_ = false;
}

void View::setNeedsLayout() {
    needsLayout_ = true;
    // What the layout moves marks itself; the tree only has to be drawn (and so laid out) again.
    View* root = this;
    while (root->superview_) root = root->superview_;
    root->dirty_ = true;
}

void View::layoutIfNeeded() const {
    // Views are made mutable (makeView, make_shared); only the entry points that draw see them const.
    auto& self = const_cast<View&>(*this);
    const auto keep = self.weak_from_this().lock();
    if (needsLayout_) {
        // Cleared before the call, so a request made during layoutSubviews, such as by adding a
        // subview, survives for the next pass.
        self.needsLayout_ = false;
        self.layoutSubviews();
    }
    // A layout may add or remove subviews; the copy keeps the walk valid.
    const auto children = subviews_;
    // Visits the children even when this view needed no layout, because setNeedsLayout does not
    // mark the ancestors' needsLayout_.
    for (const auto& child : children) child->layoutIfNeeded();
}

void View::setShadowOffset(Size offset) {
    shadow_.offset = {std::isfinite(offset.width) ? offset.width : 0, std::isfinite(offset.height) ? offset.height : 0};
    changed();
}
void View::setShadowRadius(double radius) {
    shadow_.radius = std::isfinite(radius) ? std::clamp(radius, 0.0, Shadow::kMaxRadius) : 0.0;
    changed();
}
void View::setShadowOpacity(double opacity) {
    shadow_.opacity = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 0.0;
    changed();
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
    // Adding a recogniser again to the same view does nothing, so it is not listed twice.
    if (!recognizer || recognizer->view_ == this) return;
    // Must come before view_ is set, since the removal resets it to null.
    if (recognizer->view_) recognizer->view_->removeGestureRecognizer(*recognizer);
    recognizer->view_ = this;
    gestures_.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const GestureRecognizer& recognizer) {
    std::erase_if(gestures_, [&](const auto& g) {
        if (g.get() != &recognizer) return false;
        g->view_ = nullptr;
        return true;
    });
}

void View::changed() {
    // Counted on this view alone; ancestors keep their counts and only the root's dirty flag tells
    // of the change.
    ++drawingChanges_;
    View* root = this;
    while (root->superview_) root = root->superview_;
    root->dirty_ = true;
}

void setFramePreservingHeight(View& view, const Rect& frame) {
    // The round trip through float changes most fractions slightly: 44.1 becomes about 44.0999985.
    const double height = static_cast<float>(view.frame().size.height);
    view.setFrame({frame.origin.x, frame.origin.y, frame.size.width, height});
}

}  // namespace platform::ui
