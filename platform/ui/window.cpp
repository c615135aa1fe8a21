// Windows in level order, the screen setting, and touches routed by hit testing.
#include "platform/ui/window.h"

#include "platform/ui/button.h"
#include "platform/ui/cell_list_view.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/scroll_view.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace platform::ui {

std::optional<Orientation> orientationFromNumber(int number) {
    if (number < 1 || number > 4) return std::nullopt;
    return static_cast<Orientation>(number);
}

void Window::describe(nlohmann::json& out) const {
    out["level"] = level_;
    out["opaque"] = opaque_;
}

void WindowStack::add(std::shared_ptr<Window> window) {
    if (!window) return;
    remove(*window);
    windows_.push_back({std::move(window), nextOrder_++});
    stackChanged_ = true;
}

void WindowStack::remove(const Window& window) {
    const auto before = windows_.size();
    std::erase_if(windows_, [&](const Entry& e) { return e.window.get() == &window; });
    if (windows_.size() != before) stackChanged_ = true;
}

std::vector<std::shared_ptr<Window>> WindowStack::frontToBack() const {
    std::vector<Entry> sorted = windows_;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Entry& x, const Entry& y) {
        if (x.window->level() != y.window->level()) return x.window->level() > y.window->level();
        return x.order > y.order;
    });
    std::vector<std::shared_ptr<Window>> out;
    out.reserve(sorted.size());
    for (auto& e : sorted) out.push_back(std::move(e.window));
    return out;
}

Window* WindowStack::keyWindow() const {
    auto key = key_.lock();
    if (!key) return nullptr;
    for (const Entry& e : windows_)
        if (e.window == key) return key.get();
    return nullptr;
}

void WindowStack::makeKey(const Window& window) {
    for (const Entry& e : windows_)
        if (e.window.get() == &window) key_ = e.window;
}

Insets WindowStack::safeInsets(const Window& window) const {
    return window.frame() == screen_.bounds ? screen_.safeInsets : Insets{};
}

View* WindowStack::hitTest(Point screenPoint) const {
    for (const auto& window : frontToBack()) {
        window->layoutIfNeeded();
        const Point local = window->toSuperview().inverted().apply(screenPoint);
        if (View* hit = window->hitTest(local)) return hit;
    }
    return nullptr;
}

namespace {

// The view a drag scrolls (a scroll view, or a text view that scrolls), chosen at its first move
// past the slop: the nearest one from the touched view up, itself included, that can move along
// the drag's main axis, so that a sideways strip inside a vertical list hands vertical drags to
// the list. When none can, a
// control inside a scroll view still loses the touch to the nearest one that scrolls at all,
// while a scroll view, or a list's cell (which hands its touches to its list), keeps it.
View* dragOwner(View& hit, Point delta) {
    const bool vertical = std::abs(delta.y) > std::abs(delta.x);
    for (View* v = &hit; v; v = v->superview())
        if (auto* scroll = dynamic_cast<Scrollable*>(v))
            if (vertical ? scroll->movesVertically() : scroll->movesHorizontally()) return v;
    if (dynamic_cast<ScrollView*>(&hit) || dynamic_cast<ReusableCell*>(&hit)) return nullptr;
    for (View* v = hit.superview(); v; v = v->superview())
        if (auto* scroll = dynamic_cast<ScrollView*>(v); scroll && scroll->canScroll()) return scroll;
    return nullptr;
}

}  // namespace

void WindowStack::deliver(TouchPhase phase, Point screenPoint) {
    auto view = touched_.lock();
    if (!view) return;
    const Point local = view->convertPointFrom(screenPoint, nullptr);
    if (view->touchHandler) view->touchHandler(*view, phase, local);
    view->touch(phase, local);
}

bool WindowStack::touchBegan(Point screenPoint) {
    View* hit = hitTest(screenPoint);
    touched_ = hit ? hit->weak_from_this() : std::weak_ptr<View>{};
    dragChosen_ = false;
    touchStart_ = screenPoint;
    gestures_.clear();
    if (!hit) return false;
    // The hit view's recognisers and its ancestors'; a control's own taps win over its ancestors'.
    const bool control = dynamic_cast<Control*>(hit) != nullptr;
    for (View* v = hit; v; v = v->superview())
        for (const auto& gesture : v->gestureRecognizers())
            if (gesture->enabled() && !(control && v != hit && dynamic_cast<TapGestureRecognizer*>(gesture.get())))
                gestures_.push_back(gesture);
    if (!feedGestures(TouchPhase::Began, screenPoint)) deliver(TouchPhase::Began, screenPoint);
    return true;
}

bool WindowStack::feedGestures(TouchPhase phase, Point screenPoint) {
    bool recognized = false;
    // A recogniser's action may start or end touches; the copy keeps this walk valid.
    const auto gestures = gestures_;
    for (const auto& weak : gestures)
        if (auto gesture = weak.lock()) {
            gesture->touch(phase, screenPoint);
            recognized |= gesture->recognized();
        }
    if (!recognized || touched_.expired()) return false;
    // The gesture has the touch now: the view's own touch ends without firing.
    deliver(TouchPhase::Cancelled, screenPoint);
    touched_.reset();
    return true;
}

void WindowStack::touchMoved(Point screenPoint) {
    if (feedGestures(TouchPhase::Moved, screenPoint)) return;
    const Point delta{screenPoint.x - touchStart_.x, screenPoint.y - touchStart_.y};
    if (!dragChosen_ && std::hypot(delta.x, delta.y) >= ScrollView::kTapSlop) {
        dragChosen_ = true;
        auto view = touched_.lock();
        View* owner = view ? dragOwner(*view, delta) : nullptr;
        if (owner && owner != view.get()) {
            deliver(TouchPhase::Cancelled, screenPoint);
            touched_ = owner->weak_from_this();
            // The scroll view's drag has the touch: recognisers below it stop.
            std::vector<std::weak_ptr<GestureRecognizer>> gestures;
            gestures.swap(gestures_);
            for (const auto& weak : gestures)
                if (auto gesture = weak.lock()) gesture->touch(TouchPhase::Cancelled, screenPoint);
            deliver(TouchPhase::Began, touchStart_);
        }
    }
    deliver(TouchPhase::Moved, screenPoint);
}

void WindowStack::touchEnded(Point screenPoint) {
    if (!feedGestures(TouchPhase::Ended, screenPoint)) deliver(TouchPhase::Ended, screenPoint);
    touched_.reset();
    gestures_.clear();
}

void WindowStack::touchCancelled(Point screenPoint) {
    feedGestures(TouchPhase::Cancelled, screenPoint);
    deliver(TouchPhase::Cancelled, screenPoint);
    touched_.reset();
    gestures_.clear();
}

bool WindowStack::tap(Point screenPoint) {
    if (!touchBegan(screenPoint)) return false;
    touchEnded(screenPoint);
    return true;
}

bool WindowStack::drag(Point from, Point to, int steps) {
    if (!touchBegan(from)) return false;
    steps = std::clamp(steps, 1, 1000);
    for (int i = 1; i <= steps; i++) {
        const double t = static_cast<double>(i) / steps;
        touchMoved({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    touchEnded(to);
    return true;
}

bool WindowStack::needsDisplay() const {
    if (stackChanged_) return true;
    return std::any_of(windows_.begin(), windows_.end(), [](const Entry& e) { return e.window->needsDisplay(); });
}

void WindowStack::clearNeedsDisplay() {
    stackChanged_ = false;
    for (const Entry& e : windows_) e.window->clearNeedsDisplay();
}

}  // namespace platform::ui
