// View animations: changes made inside an animation block take effect on the model at once and
// are shown moving from the old values to the new over the duration, on the loop's clock (the
// virtual clock in tests). Main thread only.
#pragma once

#include "platform/runloop/display_link.h"
#include "platform/runloop/run_loop.h"
#include "platform/ui/animation_timing.h"
#include "platform/ui/presentation.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace platform::ui {

class WindowStack;

struct AnimationOptions {
    double duration = 0.2;  // seconds
    double delay = 0;       // seconds; the old values show until it has passed
    AnimationCurve curve = AnimationCurve::EaseInOut;
    // Replaces the curve when set.
    std::optional<Spring> spring;
    // Runs this many times (at least once); kRepeatForever never ends by itself.
    double repeatCount = 1;
    // Each run goes forward and back; the model keeps the end value.
    bool autoreverses = false;
};
inline constexpr double kRepeatForever = std::numeric_limits<double>::infinity();

class Animator : public PresentationSource {
public:
    // Called once: true when every animation of the block ran to its end, false when one was
    // interrupted (a new animation of the same property, a direct change of the value, the view
    // leaving its window, removeAllAnimations). Posted to the loop when interrupted.
    using Completion = std::function<void(bool finished)>;

    // Views animate while they are in one of `windows`' windows.
    Animator(RunLoop& loop, const WindowStack& windows);
    ~Animator() override;
    Animator(const Animator&) = delete;
    Animator& operator=(const Animator&) = delete;

    // Runs `changes` at once; every animatable value it changes on a view in a shown window
    // (centre, bounds and so the frame, transform, alpha, background colour) animates from the
    // value shown before. A block that changed nothing (or a duration of 0) completes at once,
    // finished, on the next turn of the loop.
    void animate(const AnimationOptions& options, const std::function<void()>& changes, Completion completion = {});
    void animate(double duration, const std::function<void()>& changes, Completion completion = {});

    // An animation of one property between two values that leaves the model alone; it shows the
    // model again when it ends.
    void addAnimation(View& view, AnimatedProperty property, const LayerValues& from, const LayerValues& to,
                      const AnimationOptions& options, Completion completion = {});

    // Ends every animation of the view where it is: the model values show, completions get false.
    void removeAllAnimations(const View& view);
    bool isAnimating(const View& view) const;
    // Inside an animation block's changes: a view's own animated setter leaves the motion to it.
    bool inAnimationBlock() const { return openGroup_ != 0; }
    // Animations running or waiting for their delay.
    bool hasAnimations() const { return !tracks_.empty(); }
    // The views on their way to a rest: a value of theirs (place, size, turn, alpha, colour,
    // progress) animating, or waiting for its delay, toward an end. Motion that repeats forever is
    // a screen at rest.
    std::vector<std::shared_ptr<View>> movingViews() const;

    std::optional<LayerValues> presented(const View& view) const override;

private:
    struct Group;
    struct Track;

    void start(std::vector<Track> tracks, const std::shared_ptr<Group>& group);
    // Drops the tracks that match; their groups learn they were interrupted.
    template <typename Match>
    void interrupt(Match match);
    void endTrackOf(Group& group, bool finished);
    void finishGroup(const std::shared_ptr<Group>& group);
    void onFrame();
    void postCompletion(Completion completion, bool finished);

    RunLoop& loop_;
    const WindowStack& windows_;
    DisplayLink frames_;
    std::vector<Track> tracks_;
    std::uint64_t nextGroup_ = 1;
    // Inside an animation block: the group being built, so an inner block's changes stay its own.
    std::uint64_t openGroup_ = 0;
};

}  // namespace platform::ui
