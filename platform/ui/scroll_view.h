// Scroll views: content size, inset and offset (the bounds origin), dragging, paging, bouncing and
// animated offsets on the run loop's clock. Main thread only.
#pragma once

#include "platform/runloop/timer.h"
#include "platform/ui/scroll_drag.h"
#include "platform/ui/view.h"

#include <functional>
#include <memory>

namespace platform::ui {

// Hands a touch to another view (normally an ancestor) in that view's coordinates, as the
// responder chain passes touches a view does not handle.
void forwardTouch(View& from, View& to, TouchPhase phase, Point p);

// A plain view whose touches go to its superview: content views of cells use it so that a touch
// on a cell's background still scrolls and selects.
class PassThroughView : public View {
public:
    void touch(TouchPhase phase, Point p) override;
};

class ScrollView : public View, public Scrollable {
public:
    // How long an animated offset change or a settle after a drag takes.
    static constexpr double kAnimationSeconds = 0.3;
    // A touch that moves less than this (points) is a tap, not a drag.
    static constexpr double kTapSlop = ScrollDrag::kTapSlop;

    ScrollView();
    ~ScrollView() override;
    std::string_view kind() const override { return "ScrollView"; }

    // Without a loop, animated changes happen at once (their end callbacks too).
    void setRunLoop(RunLoop* loop) { loop_ = loop; }

    const Size& contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    const Insets& contentInset() const { return contentInset_; }
    void setContentInset(const Insets& inset);
    // The bounds origin. Set offsets are clamped to minOffset..maxOffset; an animated change
    // ends with onDidEndScrollingAnimation.
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset, bool animated = false);
    Point minOffset() const;
    Point maxOffset() const;

    bool pagingEnabled() const { return paging_; }
    void setPagingEnabled(bool on) { paging_ = on; }
    // With bounces, a drag may pull past the edges (at half speed) and springs back on release.
    bool bounces() const { return bounces_; }
    void setBounces(bool on) { bounces_ = on; }
    // With bounces, a drag pulls the content along the axis even when it fits the view there, so
    // that a short list still answers a drag (and its refresh controls hear it).
    bool alwaysBounceHorizontal() const { return alwaysBounceH_; }
    void setAlwaysBounceHorizontal(bool on) { alwaysBounceH_ = on; }
    bool alwaysBounceVertical() const { return alwaysBounceV_; }
    void setAlwaysBounceVertical(bool on) { alwaysBounceV_ = on; }
    bool scrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool on) { scrollEnabled_ = on; }
    // Indicators are flags only: they show while scrolling on a device, never in a still picture.
    bool showsHorizontalScrollIndicator() const { return showsH_; }
    void setShowsHorizontalScrollIndicator(bool on) { showsH_ = on; }
    bool showsVerticalScrollIndicator() const { return showsV_; }
    void setShowsVerticalScrollIndicator(bool on) { showsV_ = on; }

    // Whether a drag along the axis moves the content: scrolling is on, and the content is larger
    // than the view along it or bounces there always.
    bool movesHorizontally() const override;
    bool movesVertically() const override;
    bool isDragging() const { return drag_.dragging(); }
    bool isAnimating() const { return animation_ != nullptr; }

    // The delegate's hooks; each may be empty.
    std::function<void(ScrollView&)> onDidScroll;
    std::function<void(ScrollView&)> onWillBeginDragging;
    std::function<void(ScrollView&, bool willDecelerate)> onDidEndDragging;
    std::function<void(ScrollView&)> onDidEndDecelerating;
    std::function<void(ScrollView&)> onDidEndScrollingAnimation;
    // After the content size changed (a list's rows reloaded or folded), for what stands at the
    // content's end.
    std::function<void(ScrollView&)> onDidChangeContentSize;

    void touch(TouchPhase phase, Point p) override;
    void describe(nlohmann::json& out) const override;

protected:
    // After every offset change (and inset or content-size change), before onDidScroll.
    virtual void offsetChanged() {}
    // A touch that ended without dragging, at a point in this view's bounds coordinates.
    virtual void tapped(Point) {}
    Point clamp(Point offset) const;

private:
    enum class AnimationEnd { ScrollingAnimation, Decelerating };
    void moveTo(Point offset);
    void animateTo(Point target, AnimationEnd end);
    void stopAnimation();
    void endDrag();
    Point restingOffset() const;

    Size contentSize_;
    Insets contentInset_;
    bool paging_ = false;
    bool bounces_ = true;
    bool alwaysBounceH_ = false;
    bool alwaysBounceV_ = false;
    bool scrollEnabled_ = true;
    bool showsH_ = true;
    bool showsV_ = true;
    RunLoop* loop_ = nullptr;

    // The touch in progress.
    ScrollDrag drag_;

    struct Animation;
    std::unique_ptr<Animation> animation_;
};

}  // namespace platform::ui
