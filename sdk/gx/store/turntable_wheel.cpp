// The turntable ring and spin.
#include "sdk/gx/store/turntable_wheel.h"

#include <algorithm>
#include <numbers>
#include <string>

namespace gx {

using platform::ui::AffineTransform;
using platform::ui::makeView;

// Builds the ring of prize slots and runs the highlight round it. The functions here give each
// wheel its parameters, which buildRing, bindItems and the spin timer read. buildRing must come
// before bindItems, which rejects items while there are no slots. Each tick of a spin queues one
// highlight step on the loop, and the last tick queues the stop action behind it. The resting
// place follows from the stop value alone, not from the items.
WheelParams welfareWheel() {
    WheelParams p;
    p.arrowArt = "GXFUNSDK.bundle/mall/arrow_welfare";
    return p;
}

WheelParams superWheel() {
    WheelParams p = welfareWheel();
    p.popType = 13;
    return p;
}

WheelParams bugWheel() {
    WheelParams p;
    p.slotWidth = 95;
    p.pivotRaise = 5;
    p.pivotInPoints = true;
    p.textWithAmount = false;
    p.slotType = 15;
    p.intervalSeconds = 0.01;
    p.popType = 15;
    return p;
}

// Compares squared distances with the radius of the largest centred circle. For a 60 by 60 plate
// the radius is 30, so a corner fails: 30² + 30² = 1800 is more than 900.
bool GXWheelHubView::pointInside(platform::ui::Point p) const {
    const platform::ui::Rect b = bounds();
    const double r = std::min(b.size.width, b.size.height) / 2;
    const double dx = p.x - (b.minX() + b.size.width / 2), dy = p.y - (b.minY() + b.size.height / 2);
    return dx * dx + dy * dy <= r * r;
}

TurntableWheel::TurntableWheel(const GXViewKit& kit, WheelParams params) : kit_(kit), params_(std::move(params)) {}

TurntableWheel::~TurntableWheel() {
    if (startTimer_) startTimer_->invalidate();
}

void TurntableWheel::buildRing(platform::ui::View& ring) {
    // A second call leaves the existing slots in the ring they were first added to.
    if (!slots_.empty()) return;
    const platform::ui::Rect bounds = ring.bounds();
    const double raise = params_.pivotInPoints ? params_.pivotRaise : kit_.S(params_.pivotRaise);
    const platform::ui::Point pivot{bounds.minX() + bounds.size.width / 2, bounds.minY() + bounds.size.height / 2 - raise};
    for (int i = 0; i < kWheelSlots; ++i) {
        const double angle = i * std::numbers::pi / 4;
        auto slot = makeView<GXPieceTurnView>({0, 0, kit_.S(params_.slotWidth), kit_.S(params_.slotHeight)}, kit_);
        // With the anchor at the middle of the bottom edge, the slot's centre is its foot, so
        // every slot turns about the shared pivot and points outward.
        slot->setAnchorPoint({0.5, 1});
        slot->setCenter(pivot);
        slot->setTransform(AffineTransform::rotation(angle));
        // Cancels the slot's own turn to keep the prize upright: slot 2 is turned 90 degrees and
        // its icon frame -90.
        slot->iconBg().setTransform(AffineTransform::rotation(-angle));
        slot->maskingBg().setTransform(AffineTransform::rotation(angle));
        slot->setAccessibilityId("gx.wheel.slot." + std::to_string(i));
        slot->tipsBtn().setAccessibilityId("gx.wheel.slot." + std::to_string(i) + ".tips");
        slot->setUserInteractionEnabled(true);
        if (!params_.arrowArt.empty()) slot->arrow().setImage(kit_.images, params_.arrowArt);
        if (i == 0) slot->iconBg().setImage(kit_.images, "GXFUNSDK.bundle/mall/frame_specialitem");
        // The bottom slot's text would read upside down.
        if (i == 4) slot->name().setTransform(AffineTransform::rotation(-angle));
        slot->setLit(i == 0);
        ring.addSubview(slot);
        slots_.push_back(std::move(slot));
    }
}

bool TurntableWheel::bindItems(std::span<const Items> items) {
    // The second test matters before buildRing, when an empty list would match the zero slots.
    if (items.size() != slots_.size() || slots_.empty()) return false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto& slot = *slots_[i];
        slot.setType(params_.slotType);
        // setItem writes the bare name, so the text with the amount has to be set after it. A
        // record named X with amount 3 ends as "X * 3".
        slot.setItem(std::make_shared<const Items>(items[i]));
        if (params_.textWithAmount) {
            slot.name().setLineBreakMode(platform::ui::LineBreakMode::TruncateMiddle);
            slot.setNameText(items[i].name + " * " + std::to_string(items[i].amount));
        }
    }
    return true;
}

void TurntableWheel::lotteryActionWithStopTime(int stopTime, std::function<void()> onStop,
                                               std::shared_ptr<void> keepAlive) {
    currentTime_ = 0;
    stopTime_ = stopTime;
    if (startTimer_) startTimer_->invalidate();
    // If a spin is still running, its stop action is dropped here without being run.
    onStop_ = std::move(onStop);
    keepAlive_ = std::move(keepAlive);
    // The timer belongs to the wheel, which the page (held by keepAlive) owns until the stop.
    startTimer_ = std::make_unique<platform::Timer>(kit_.loop, params_.intervalSeconds, true,
                                                    [this](platform::Timer&) { startAnimation(); });
}

void TurntableWheel::startAnimation() {
    if (slots_.empty()) {
        startTimer_->invalidate();
        return;
    }
    const auto n = static_cast<std::int32_t>(slots_.size());
    // With eight slots and stop 15, the sixteenth tick moves from slot 15 % 8 = 7 to slot 16 % 8 =
    // 0. A stop value one below a multiple of eight therefore rests on slot 0.
    auto prev = slots_[static_cast<std::size_t>(currentTime_ % n)];
    ++currentTime_;
    auto next = slots_[static_cast<std::size_t>(currentTime_ % n)];
    // The step holds the slots by shared_ptr, so it stays valid even if the wheel is destroyed
    // before it runs.
    kit_.loop.post([prev, next] {
        prev->setLit(false);
        next->setLit(true);
    });
    // The test follows the increment, so a spin has stop + 1 ticks: stop 15 at 0.06 s takes about
    // 0.96 s, and stop 31 at 0.01 s about 0.32 s.
    if (currentTime_ <= stopTime_) return;
    // Stopped here rather than in the queued stop, so no further tick can slip in before it.
    startTimer_->invalidate();
    // Moving both members out ends the wheel's hold on the page that owns it, and lets the stop
    // action start a new spin without its fresh values being overwritten.
    kit_.loop.post([onStop = std::move(onStop_), hold = std::move(keepAlive_)]() mutable {
        if (onStop) onStop();
        // The page may go with `hold` here; nothing of the wheel is touched after.
    });
}

std::vector<int> TurntableWheel::litSlots() const {
    std::vector<int> lit;
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i]->lit()) lit.push_back(static_cast<int>(i));
    return lit;
}

}  // namespace gx
