// Progress bars and activity indicators drawn with cairo; their motion runs on the loop's clock.
#include "platform/ui/progress_view.h"

#include "platform/ui/draw_context.h"

#include <cairo.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::ui {
namespace {

// Tested before the clamp, which would pass NaN through; an infinity also becomes 0, not a full
// bar.
float clampedProgress(float p) { return std::isfinite(p) ? std::clamp(p, 0.0f, 1.0f) : 0.0f; }

void fillProgressBar(cairo_t* cr, const Image* image, bool hasArt, const Color& color, const Rect& r) {
    if (r.size.width <= 0 || r.size.height <= 0) return;
    // The choice follows the name, not the pointer: once art is named the colour is not used, even
    // if the image is null.
    if (hasArt) return drawImage(cr, image, r.minX(), r.minY(), r.size.width, r.size.height);
    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
    cairo_rectangle(cr, r.minX(), r.minY(), r.size.width, r.size.height);
    cairo_fill(cr);
}

}  // namespace

void ProgressView::show(float progress) {
    // Setting the same value again does not mark the view changed.
    if (progress_ != progress) progress_ = progress, changed();
}

float ProgressView::presentedProgress() const {
    const std::optional<LayerValues> shown = animator_ ? animator_->presented(*this) : std::nullopt;
    return shown ? static_cast<float>(shown->progress) : progress_;
}

void ProgressView::setProgress(float progress, bool animated) {
    // Inside a block the block animates the change, with its own duration and completion.
    if (!animated || !animator_ || animator_->inAnimationBlock()) return show(clampedProgress(progress));
    // The raw value is passed on, as the other overload clamps it.
    setProgress(progress, kAnimationSeconds, {});
}

void ProgressView::setProgress(float progress, double duration, Animator::Completion completion) {
    const float target = clampedProgress(progress);
    if (!animator_) {
        show(target);
        if (completion) completion(true);
        return;
    }
    // The block sets the model value to its end, so going from 0.2 to 0.8 progress() reads 0.8
    // while presentedProgress() still trails.
    animator_->animate(duration, [this, target] { show(target); }, std::move(completion));
}

void ProgressView::setProgressImage(ImageLibrary& images, std::string name) {
    // An empty name drops the art and brings the colour back. The lookup must come before the name
    // is moved from.
    progressImage_ = name.empty() ? nullptr : images.image(name);
    progressImageName_ = std::move(name);
    changed();
}

void ProgressView::setTrackImage(ImageLibrary& images, std::string name) {
    trackImage_ = name.empty() ? nullptr : images.image(name);
    trackImageName_ = std::move(name);
    changed();
}

void ProgressView::drawContent(DrawContext& context) const {
    cairo_t* cr = context.cairo();
    const Rect& b = bounds();
    fillProgressBar(cr, trackImage_.get(), !trackImageName_.empty(), track_, b);
    // Uses the animated value, not the model: 200 points wide at 0.25 fills 50. At 0 the width is
    // 0 and fillProgressBar draws nothing, leaving the bare track.
    const double fill = b.size.width * presentedProgress();
    fillProgressBar(cr, progressImage_.get(), !progressImageName_.empty(), tint_, {b.origin, Size{fill, b.size.height}});
}

void ProgressView::describe(nlohmann::json& out) const {
    // The model value to three decimals, so 0.33333 is written as 0.333, even while an animation
    // runs.
    out["progress"] = std::round(progress_ * 1000) / 1000;
    out["progressTint"] = tint_.text();
    out["trackTint"] = track_.text();
    if (!progressImageName_.empty()) out["progressImage"] = progressImageName_;
    if (!trackImageName_.empty()) out["trackImage"] = trackImageName_;
}

ActivityIndicatorView::ActivityIndicatorView() {
    setUserInteractionEnabled(false);
    // Matches the initial state: not animating, with hidesWhenStopped_ on.
    setHidden(true);
}

void ActivityIndicatorView::setRunLoop(RunLoop* loop) {
    // Dropped first because syncTimer keeps an existing timer, which would go on running on the
    // old loop.
    timer_.reset();
    loop_ = loop;
    syncTimer();
}

void ActivityIndicatorView::syncTimer() {
    if (!animating_ || !loop_) return timer_.reset();
    // Starting again while animating keeps the running timer, so the step rhythm is not reset.
    if (timer_) return;
    timer_ = std::make_unique<platform::Timer>(*loop_, 1.0 / kSpokes, true, [this](platform::Timer&) {
        // Wraps after the last spoke, 11 to 0. Stopping leaves phase_ alone, so the next start
        // goes on from there.
        phase_ = (phase_ + 1) % kSpokes;
        changed();
    });
}

void ActivityIndicatorView::startAnimating() {
    animating_ = true;
    setHidden(false);
    syncTimer();
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
    syncTimer();
}

void ActivityIndicatorView::setHidesWhenStopped(bool on) {
    hidesWhenStopped_ = on;
    // While animating this only stores the choice, which stopAnimating applies; when stopped,
    // turning it off shows the still spokes.
    if (!animating_) setHidden(on);
}

void ActivityIndicatorView::drawContent(DrawContext& context) const {
    cairo_t* cr = context.cairo();
    const Rect& b = bounds();
    const double radius = std::min(b.size.width, b.size.height) / 2;
    if (radius <= 0) return;
    const double cx = b.minX() + b.size.width / 2, cy = b.minY() + b.size.height / 2;
    cairo_set_line_width(cr, std::max(1.0, radius * 0.18));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < kSpokes; i++) {
        // The brightest spoke is `phase`; those behind it fade.
        const int age = (phase_ - i + kSpokes) % kSpokes;
        // The quarter turn back puts spoke 0 at the top; with y growing downwards the spokes run
        // clockwise, so i = 3 points right.
        const double angle = 2 * std::numbers::pi * i / kSpokes - std::numbers::pi / 2;
        const double c = std::cos(angle), s = std::sin(angle);
        // Age 0 has the full alpha and age 11 has 1 - 0.75 * 11 / 12 = 0.3125 of it, so no spoke
        // vanishes. With phase 2, spoke 5 has age (2 - 5 + 12) % 12 = 9.
        cairo_set_source_rgba(cr, color_.r, color_.g, color_.b, color_.a * (1.0 - 0.75 * age / kSpokes));
        cairo_move_to(cr, cx + c * radius * 0.45, cy + s * radius * 0.45);
        cairo_line_to(cr, cx + c * radius * 0.9, cy + s * radius * 0.9);
        cairo_stroke(cr);
    }
}

void ActivityIndicatorView::describe(nlohmann::json& out) const {
    out["animating"] = animating_;
    out["color"] = color_.text();
}

}  // namespace platform::ui
