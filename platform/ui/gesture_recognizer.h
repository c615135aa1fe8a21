// Tap and pan recognisers attached to views. The window stack feeds them the touches of the view
// hit and of its ancestors; once one recognises, the view's own touch is Cancelled. Main thread.
#pragma once

#include "platform/ui/view.h"

#include <functional>
#include <string_view>

namespace platform::ui {

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };

class GestureRecognizer {
public:
    using Action = std::function<void(GestureRecognizer&)>;
    // How far (points) a touch moves before it is no tap and a pan begins.
    static constexpr double kSlop = 8;

    explicit GestureRecognizer(Action action) : action_(std::move(action)) {}
    virtual ~GestureRecognizer() = default;
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    // "tap", "pan": what a tree dump lists.
    virtual std::string_view kind() const = 0;
    GestureState state() const { return state_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    // The view it is attached to, or null.
    View* view() const { return view_; }
    // Where the touch is now, in the view's coordinates (null: the screen's).
    Point locationIn(const View* view) const;

    // From the window stack, in screen points. Each touch starts at Possible.
    void touch(TouchPhase phase, Point screenPoint);
    // Began, or (for a tap) Ended: the view's own touch is to be cancelled.
    bool recognized() const { return state_ == GestureState::Began || recognizedOnce_; }

protected:
    virtual void began(Point screenPoint) = 0;
    virtual void moved(Point screenPoint) = 0;
    virtual void ended(Point screenPoint) = 0;
    virtual void cancelled() = 0;
    // Moves to the state and runs the action for every state but Possible and Failed.
    void setState(GestureState state);
    Point start_;
    Point current_;

private:
    friend class View;
    Action action_;
    View* view_ = nullptr;
    GestureState state_ = GestureState::Possible;
    bool enabled_ = true;
    bool recognizedOnce_ = false;
};

// Recognises a touch that ends where it began (within kSlop); fails once it moves further.
class TapGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    std::string_view kind() const override { return "tap"; }

protected:
    void began(Point) override {}
    void moved(Point p) override;
    void ended(Point p) override;
    void cancelled() override;
};

// Begins once the touch moves past kSlop, changes with each move, ends with the touch.
class PanGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    std::string_view kind() const override { return "pan"; }

    // How far the touch moved since it began (or since setTranslation), in the view's coordinates.
    Point translationIn(const View* view) const;
    void setTranslation(Point translation, const View* view);

protected:
    void began(Point) override {}
    void moved(Point p) override;
    void ended(Point p) override;
    void cancelled() override;

private:
    Point origin_;
};

}  // namespace platform::ui
