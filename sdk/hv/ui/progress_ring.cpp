// The ring of pulsing dots with its cycling title.
#include "sdk/hv/ui/progress_ring.h"

#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/presentation.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <numbers>

namespace hv {

namespace ui = platform::ui;

namespace {

// Draws a ring of dots that shrink in turn without end, and can show a title under it whose dots
// change on a timer. The constructor builds the ring once, and the view tree owns it and the
// label; the class keeps weak pointers, so taking them out of the tree in dismiss lets them go.
// showWithTitle calls show, then replaces the label and the timer, whose ticks run changeLable.
// The label's tag holds the step of the title's cycle.
constexpr double kStepRadians = 2 * std::numbers::pi / HVProgressDP::kDots;  // 40 degrees

ui::Color grey() { return {0.5, 0.5, 0.5, 1}; }

}  // namespace

HVProgressDP::HVProgressDP(ui::AppServices& services, const ui::Rect& frame) : View(frame), services_(services) {
    // The ring fills the view; dot i sits at (w/2, 10) turned i steps about the ring's centre,
    // shrunk to nothing until it pulses.
    auto ring = makeView<ui::View>(bounds());
    ring->setAccessibilityId("hv.progress.ring");
    ring->setUserInteractionEnabled(false);
    const double cx = bounds().size.width / 2, cy = bounds().size.height / 2;
    for (int i = 0; i < kDots; ++i) {
        const double angle = i * kStepRadians;
        const double dx = 0, dy = 10 - cy;
        auto dot = std::make_shared<ui::View>();
        dot->setFrame({{0, 0}, {kDotSide, kDotSide}});
        // Turns the offset (0, 10 - cy) by the angle, clockwise on screen as y grows downwards. In
        // a 100 x 100 view dot 0 sits at (50, 10) and dot 1, at 40 degrees, near (75.7, 19.4).
        dot->setCenter({cx + dx * std::cos(angle) - dy * std::sin(angle), cy + dx * std::sin(angle) + dy * std::cos(angle)});
        dot->setBackgroundColor(grey());
        dot->setCornerRadius(kDotSide / 2);
        dot->setClipsToBounds(true);
        dot->setTransform(ui::AffineTransform::scale(0, 0));
        ring->addSubview(dot);
    }
    // Kept before the move below, which leaves `ring` null.
    ring_ = ring;
    addSubview(std::move(ring));
}

HVProgressDP::~HVProgressDP() = default;

void HVProgressDP::show() {
    auto ring = ring_.lock();
    if (!ring) return;
    auto& animator = services_.application().animator();
    const auto& dots = ring->subviews();
    for (size_t i = 0; i < dots.size(); ++i) {
        ui::LayerValues from = ui::modelValues(*dots[i]), to = from;
        from.transform = ui::AffineTransform::scale(1, 1);
        to.transform = ui::AffineTransform::scale(0, 0);
        ui::AnimationOptions pulse;
        pulse.duration = kPulseSeconds;
        // Spreads the starts over one pulse: about 0.078 s apart, so dot 8 starts at about 0.62 s,
        // one step before dot 0 ends its first pulse at 0.7 s.
        pulse.delay = kPulseSeconds / kDots * static_cast<double>(i);
        pulse.curve = ui::AnimationCurve::EaseInOut;
        pulse.repeatCount = ui::kRepeatForever;
        // Clears the pulse of an earlier show, so that calling it again restarts the dots.
        animator.removeAllAnimations(*dots[i]);
        animator.addAnimation(*dots[i], ui::AnimatedProperty::Transform, from, to, pulse);
    }
}

void HVProgressDP::showWithTitle(std::string title) {
    title_ = std::move(title);
    show();
    if (auto old = label_.lock()) old->removeFromSuperview();
    auto label = std::make_shared<ui::Label>();
    label->setAccessibilityId("hv.progress.title");
    label->setTextColor(grey());
    label->setFont(services_.systemFontName(), 15);
    label->setText(title_ + "...");
    // Sized with three dots, the longest text of the cycle; changeLable changes the text but not
    // the frame.
    label->sizeToFit(services_.fonts());
    const ui::Rect ring = ring_.lock() ? ring_.lock()->frame() : bounds();
    const ui::Size size = label->bounds().size;
    label->setFrame({{ring.origin.x + (ring.size.width - size.width) / 2, ring.origin.y + ring.size.height + 8}, size});
    // The first tick writes three dots again, so they stay for two ticks at the start; then come
    // two, one and three.
    label->setTag(0);
    label_ = label;
    addSubview(std::move(label));
    // The callback holds a plain `this`, so the timer must not outlive the view; timer_ owns it,
    // and a new title replaces the old timer.
    timer_ = std::make_unique<platform::Timer>(services_.application().loop(), kTitleTickSeconds, true,
                                               [this](platform::Timer&) { changeLable(); });
}

void HVProgressDP::changeLable() {
    auto label = label_.lock();
    if (!label) return;
    switch (label->tag()) {
    case 0:
        label->setText(title_ + "..."), label->setTag(1);
        break;
    case 1:
        label->setText(title_ + ".."), label->setTag(2);
        break;
    default:
        label->setText(title_ + "."), label->setTag(0);
        break;
    }
}

// title_ stays, so describe still reports it after the ring has gone.
void HVProgressDP::dismiss() {
    if (auto ring = ring_.lock()) {
        for (const auto& dot : ring->subviews()) services_.application().animator().removeAllAnimations(*dot);
        ring->removeFromSuperview();
    }
    if (auto label = label_.lock()) label->removeFromSuperview();
    timer_.reset();
}

void HVProgressDP::describe(nlohmann::json& out) const {
    View::describe(out);
    out["title"] = title_;
    out["ring"] = !ring_.expired();
}

}  // namespace hv
