// Tap and pan recognition from one touch's phases.
#include "platform/ui/gesture_recognizer.h"

#include <cmath>

namespace platform::ui {

// Turns the phases of one touch into tap or pan states and runs the action as they change. touch()
// stores the point and calls the subclass hooks, which compare it with start_ and move on through
// setState(). Points are kept in screen coordinates and converted to a view's only when asked for.
Point GestureRecognizer::locationIn(const View* view) const {
    return view ? view->convertPointFrom(current_, nullptr) : current_;
}

void GestureRecognizer::touch(TouchPhase phase, Point screenPoint) {
    // Stored before the hooks run, so an action asking for the location or translation gets this
    // phase's point.
    current_ = screenPoint;
    switch (phase) {
        case TouchPhase::Began:
            state_ = GestureState::Possible;
            recognizedOnce_ = false;
            start_ = screenPoint;
            began(screenPoint);
            break;
        case TouchPhase::Moved:
            moved(screenPoint);
            break;
        case TouchPhase::Ended:
            ended(screenPoint);
            break;
        case TouchPhase::Cancelled:
            cancelled();
            break;
    }
}

void GestureRecognizer::setState(GestureState state) {
    state_ = state;
    if (state == GestureState::Began || state == GestureState::Ended) recognizedOnce_ = true;
    if (state == GestureState::Possible || state == GestureState::Failed || !action_) return;
    // The action may drop the view, and with it this recogniser.
    const auto keep = view_ ? view_->weak_from_this().lock() : nullptr;
    // A copy, so the running callable outlives action_ should the call destroy this recogniser; no
    // member is touched afterwards.
    const Action action = action_;
    action(*this);
}

namespace {

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

void TapGestureRecognizer::moved(Point p) {
    // Failed lasts until the next touch: a move by (6, 6) is about 8.5 points and fails the tap
    // even if the finger returns.
    if (state() == GestureState::Possible && distance(p, start_) >= kSlop) setState(GestureState::Failed);
}

void TapGestureRecognizer::ended(Point p) {
    if (state() == GestureState::Possible && distance(p, start_) < kSlop) setState(GestureState::Ended);
}

void TapGestureRecognizer::cancelled() {
    if (state() == GestureState::Possible) setState(GestureState::Failed);
}

Point PanGestureRecognizer::translationIn(const View* view) const {
    const Point to = locationIn(view);
    // Both points are converted with the view's present placement, so a view that follows the pan
    // still gets a consistent difference.
    const Point from = view ? view->convertPointFrom(origin_, nullptr) : origin_;
    return {to.x - from.x, to.y - from.y};
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view) {
    // The origin that makes the current point lie `translation` away from it.
    const Point here = locationIn(view);
    const Point origin{here.x - translation.x, here.y - translation.y};
    // Kept in screen points: resetting to (0, 0) at (50, 40) makes a later (53, 40) read as (3, 0)
    // on the screen.
    origin_ = view ? view->convertPoint(origin, nullptr) : origin;
}

void PanGestureRecognizer::moved(Point p) {
    switch (state()) {
        case GestureState::Possible:
            if (distance(p, start_) < kSlop) return;
            // Set before the action runs; the first translation therefore includes the slop
            // already travelled.
            origin_ = start_;
            return setState(GestureState::Began);
        case GestureState::Began:
        case GestureState::Changed:
            return setState(GestureState::Changed);
        default:
            return;
    }
}

void PanGestureRecognizer::ended(Point) {
    if (state() == GestureState::Began || state() == GestureState::Changed) setState(GestureState::Ended);
    else if (state() == GestureState::Possible) setState(GestureState::Failed);
}

void PanGestureRecognizer::cancelled() {
    if (state() == GestureState::Began || state() == GestureState::Changed) setState(GestureState::Cancelled);
    else if (state() == GestureState::Possible) setState(GestureState::Failed);
}

}  // namespace platform::ui
