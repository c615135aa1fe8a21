// Progress bars (a fraction 0..1 over a track, in colours or art) and activity indicators (a ring
// of spokes that turns while animating and hides when stopped). Main thread only.
#pragma once

#include "platform/runloop/timer.h"
#include "platform/ui/animation.h"
#include "platform/ui/image_library.h"
#include "platform/ui/view.h"

#include <memory>

namespace platform::ui {

class ProgressView : public View {
public:
    static constexpr double kAnimationSeconds = 0.25;

    std::string_view kind() const override { return "ProgressView"; }

    // The animator that moves the fill; it outlives the view. Without one, changes show at once.
    void setAnimator(Animator* animator) { animator_ = animator; }

    // The model value: the end of a running animation.
    float progress() const { return progress_; }
    // What the bar shows now, which trails progress() while an animation runs.
    float presentedProgress() const;
    // Clamped to 0..1 (not a number counts as 0). Animated: over kAnimationSeconds, or inside an
    // animation block over the block's duration as part of it. A later change, animated or not,
    // cuts the running one short.
    void setProgress(float progress, bool animated = false);
    // Animates to the value over `duration` seconds; `completion` runs once on the loop, with false
    // when the animation was cut short (a later change, the animator's removeAllAnimations, the
    // bar leaving its window). Off screen the value shows at once and the completion, finished,
    // runs on the loop; without an animator both happen at once, here.
    void setProgress(float progress, double duration, Animator::Completion completion);
    double animatableProgress() const override { return progress_; }

    const Color& progressTintColor() const { return tint_; }
    void setProgressTintColor(const Color& c) { tint_ = c, changed(); }
    const Color& trackTintColor() const { return track_; }
    void setTrackTintColor(const Color& c) { track_ = c, changed(); }
    // Art drawn stretched over the filled part and the track, in place of the colours.
    void setProgressImage(ImageLibrary& images, std::string name);
    void setTrackImage(ImageLibrary& images, std::string name);

    void drawContent(DrawContext& context) const override;
    void describe(nlohmann::json& out) const override;

private:
    void show(float progress);

    Animator* animator_ = nullptr;
    float progress_ = 0;
    Color tint_ = Color::rgb(0, 122, 255);
    Color track_ = Color::rgb(182, 182, 182);
    std::string progressImageName_, trackImageName_;
    std::shared_ptr<const Image> progressImage_, trackImage_;
};

class ActivityIndicatorView : public View {
public:
    static constexpr int kSpokes = 12;

    ActivityIndicatorView();
    std::string_view kind() const override { return "ActivityIndicator"; }

    // With a loop, the spokes turn a step every 1/12 s while animating.
    void setRunLoop(RunLoop* loop);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    // On by default: stopped means hidden.
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool on);
    const Color& color() const { return color_; }
    void setColor(const Color& c) { color_ = c, changed(); }
    // Which spoke is brightest, 0 .. kSpokes - 1.
    int phase() const { return phase_; }

    void drawContent(DrawContext& context) const override;
    void describe(nlohmann::json& out) const override;

private:
    void syncTimer();

    RunLoop* loop_ = nullptr;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
    Color color_ = Color::rgb(128, 128, 128);
    int phase_ = 0;
    std::unique_ptr<platform::Timer> timer_;
};

}  // namespace platform::ui
