// Scroll views: offsets clamped to the content, drags that follow the touch, paging and springing
// back, and offset animations stepped at 60 Hz on the run loop's clock.
#include "platform/ui/scroll_view.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace platform::ui {

// Scrolling here means moving the bounds origin: set offsets, drags, animation steps and content
// that shrank all pass through moveTo, which tells offsetChanged and then onDidScroll. A touch
// runs from touch() into the drag tracker, and on release either to tapped() or to endDrag, which
// picks a resting offset and animates to it if the content isn't there already. One animation
// exists at a time, and a new touch or a newly set offset drops it. The minimum and maximum
// offsets are worked out afresh from size and insets on each use. The two helpers at the top hand
// a touch on to another view, calling its touchHandler before its touch().
void forwardTouch(View& from, View& to, TouchPhase phase, Point p) {
    const Point there = to.convertPointFrom(p, &from);
    if (to.touchHandler) to.touchHandler(to, phase, there);
    to.touch(phase, there);
}

void PassThroughView::touch(TouchPhase phase, Point p) {
    if (View* parent = superview()) forwardTouch(*this, *parent, phase, p);
}

// Exists only while an animation runs, which is what isAnimating reports. It owns its timer, so
// resetting animation_ ends both together.
struct ScrollView::Animation {
    std::unique_ptr<platform::Timer> timer;
    Point from;
    Point to;
    double startSeconds = 0;
    AnimationEnd end = AnimationEnd::ScrollingAnimation;
};

ScrollView::ScrollView() { setClipsToBounds(true); }
// Defined here, where Animation is a complete type, because the header only declares it and
// unique_ptr needs the full type to delete it.
ScrollView::~ScrollView() = default;

// Insets widen the range below zero: a top inset of 20 gives a lowest y of -20, where the content
// starts 20 points under the view's top edge.
Point ScrollView::minOffset() const { return {-contentInset_.left, -contentInset_.top}; }

// Never less than minOffset, which std::clamp relies on. Without insets, content 500 high in a
// view of 400 gives 100, while content 300 high gives max(0, -100) = 0 and so no room to scroll.
Point ScrollView::maxOffset() const {
    const Point low = minOffset();
    const Size& size = bounds().size;
    return {std::max(low.x, contentSize_.width + contentInset_.right - size.width),
            std::max(low.y, contentSize_.height + contentInset_.bottom - size.height)};
}

bool ScrollView::movesHorizontally() const {
    return scrollEnabled_ && (maxOffset().x > minOffset().x || (bounces_ && alwaysBounceH_));
}

bool ScrollView::movesVertically() const {
    return scrollEnabled_ && (maxOffset().y > minOffset().y || (bounces_ && alwaysBounceV_));
}

// Any non-finite coordinate, even positive infinity, goes to the low edge, since a NaN would pass
// through std::clamp unchanged.
Point ScrollView::clamp(Point offset) const {
    const Point low = minOffset(), high = maxOffset();
    if (!std::isfinite(offset.x)) offset.x = low.x;
    if (!std::isfinite(offset.y)) offset.y = low.y;
    return {std::clamp(offset.x, low.x, high.x), std::clamp(offset.y, low.y, high.y)};
}

void ScrollView::setContentSize(Size size) {
    const auto sane = [](double v) { return std::isfinite(v) ? std::max(0.0, v) : 0.0; };
    const Size before = contentSize_;
    contentSize_ = {sane(size.width), sane(size.height)};
    // The view may lose its last owner in a callback.
    const auto keep = weak_from_this().lock();
    // Content that shrank leaves no offset past its end (unless a drag holds it there).
    if (!drag_.dragging() && !animation_) {
        // With a view 400 high at offset 500, content shrinking from 1000 to 600 moves the offset
        // to 200. The scroll hooks therefore run before onDidChangeContentSize.
        const Point clamped = clamp(contentOffset());
        if (clamped != contentOffset()) moveTo(clamped);
    }
    changed();
    if (contentSize_ != before && onDidChangeContentSize) onDidChangeContentSize(*this);
}

// Negative insets are kept, unlike negative content sizes. The offset itself isn't moved here, yet
// offsetChanged still runs because the range around it may be different.
void ScrollView::setContentInset(const Insets& inset) {
    const auto sane = [](double v) { return std::isfinite(v) ? v : 0.0; };
    contentInset_ = {sane(inset.top), sane(inset.left), sane(inset.bottom), sane(inset.right)};
    offsetChanged();
}

// Doesn't clamp, because a bouncing drag passes offsets beyond the edges; callers that need the
// limits clamp first. An unchanged offset calls no hook.
void ScrollView::moveTo(Point offset) {
    if (offset == contentOffset()) return;
    Rect b = bounds();
    b.origin = offset;
    setBounds(b);
    // The view may lose its last owner in a callback.
    const auto keep = weak_from_this().lock();
    offsetChanged();
    if (onDidScroll) onDidScroll(*this);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    // The dropped animation doesn't call its end hook, and the content stays where its last step
    // left it.
    stopAnimation();
    const Point target = clamp(offset);
    if (!animated) return moveTo(target);
    // Already there: no animation starts, so no end hook follows.
    if (target == contentOffset()) return;
    animateTo(target, AnimationEnd::ScrollingAnimation);
}

void ScrollView::animateTo(Point target, AnimationEnd end) {
    stopAnimation();
    const auto finish = [this, end] {
        const auto keep = weak_from_this().lock();
        auto& hook = end == AnimationEnd::ScrollingAnimation ? onDidEndScrollingAnimation : onDidEndDecelerating;
        if (hook) hook(*this);
    };
    if (!loop_) {
        moveTo(target);
        return finish();
    }
    animation_ = std::make_unique<Animation>();
    animation_->from = contentOffset();
    animation_->to = target;
    animation_->startSeconds = loop_->nowSeconds();
    animation_->end = end;
    animation_->timer = std::make_unique<platform::Timer>(*loop_, 1.0 / 60, true, [this, finish](platform::Timer&) {
        // Progress comes from the clock and not from a count of ticks, so late ticks make larger
        // steps but don't lengthen the animation.
        const double t = std::clamp((loop_->nowSeconds() - animation_->startSeconds) / kAnimationSeconds, 0.0, 1.0);
        // Halfway in time, t = 0.5 gives 0.75, so a move from 0 to 200 is already at 150.
        const double eased = 1 - (1 - t) * (1 - t);  // ease out
        const Point from = animation_->from, to = animation_->to;
        if (t >= 1) animation_.reset();  // destroys the timer running this tick; nothing below reads it
        moveTo({from.x + (to.x - from.x) * eased, from.y + (to.y - from.y) * eased});
        if (t >= 1) finish();
    });
}

void ScrollView::stopAnimation() { animation_.reset(); }

Point ScrollView::restingOffset() const {
    Point rest = clamp(contentOffset());
    if (!paging_) return rest;
    // The nearest whole page, pages being the view's size.
    const Size& size = bounds().size;
    // Pages count from offset 0. At offset 500 with a side of 320, 500 / 320 rounds to 2, giving
    // 640, which is then held within the limits, so a shorter last page rests at the end of the
    // content. A side of zero skips the division.
    const auto page = [](double offset, double side, double low, double high) {
        if (side <= 0) return offset;
        return std::clamp(std::round(offset / side) * side, low, high);
    };
    const Point low = minOffset(), high = maxOffset();
    return {page(rest.x, size.width, low.x, high.x), page(rest.y, size.height, low.y, high.y)};
}

void ScrollView::touch(TouchPhase phase, Point p) {
    // Root coordinates stay put while the content scrolls. In the view's own coordinates each
    // offset change would shift the point and feed back into the drag.
    const Point root = convertPoint(p, nullptr);
    switch (phase) {
        case TouchPhase::Began:
            stopAnimation();
            // Taken after the animation stops, so the drag continues from wherever the content was
            // caught.
            drag_.began(root, contentOffset());
            break;
        case TouchPhase::Moved: {
            if (!scrollEnabled_) break;
            bool started = false;
            if (!drag_.drags(root, started)) break;
            if (started && onWillBeginDragging) onWillBeginDragging(*this);
            moveTo(drag_.offset(root, {minOffset(), maxOffset(), bounces_, alwaysBounceH_, alwaysBounceV_}));
            break;
        }
        case TouchPhase::Ended:
            // An end without a matching Began must not count as a tap.
            if (!drag_.tracking()) break;
            if (drag_.end()) endDrag();
            else tapped(p);
            break;
        // A cancelled drag settles like a finished one, but a cancelled touch that never dragged
        // isn't a tap.
        case TouchPhase::Cancelled:
            if (drag_.end()) endDrag();
            break;
    }
}

void ScrollView::endDrag() {
    const auto keep = weak_from_this().lock();
    // Chosen before the hook runs, so the hook's flag and the animation below agree. Pulled to 150
    // with a maximum of 100, an unpaged view settles back to 100.
    const Point rest = restingOffset();
    const bool settles = rest != contentOffset();
    if (onDidEndDragging) onDidEndDragging(*this, settles);
    if (settles) animateTo(rest, AnimationEnd::Decelerating);
}

// Adding 0.0 in tidy turns a negative zero left by rounding into plain zero. Insets and
// alwaysBounce are written only when they differ from their defaults.
void ScrollView::describe(nlohmann::json& out) const {
    // To 1/1000 pt, as the tree dump writes frames.
    const auto tidy = [](double v) { return std::round(v * 1000) / 1000 + 0.0; };
    out["contentSize"] = {tidy(contentSize_.width), tidy(contentSize_.height)};
    out["contentOffset"] = {tidy(contentOffset().x), tidy(contentOffset().y)};
    if (contentInset_ != Insets{})
        out["contentInset"] = {tidy(contentInset_.top), tidy(contentInset_.left), tidy(contentInset_.bottom),
                               tidy(contentInset_.right)};
    out["paging"] = paging_;
    out["bounces"] = bounces_;
    if (alwaysBounceH_ || alwaysBounceV_) out["alwaysBounce"] = {alwaysBounceH_, alwaysBounceV_};
    out["scrollEnabled"] = scrollEnabled_;
    out["indicators"] = {showsH_, showsV_};
}

}  // namespace platform::ui
