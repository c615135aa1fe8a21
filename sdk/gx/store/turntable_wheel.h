// A turntable's ring of eight slots and its spin: after a draw a repeating timer walks the
// highlight around the ring, one slot a tick, and comes to rest on slot 0 after stop + 1 steps;
// then the page's stop actions run. What was won is what the draw listed, not the resting slot.
#pragma once

#include "sdk/gx/store/turn_slot_view.h"

#include "platform/runloop/timer.h"
#include "platform/ui/image_view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace gx {

// What differs between the welfare, super and bug wheels.
struct WheelParams {
    double slotWidth = 93;
    double slotHeight = 118;
    double pivotRaise = 16;
    bool pivotInPoints = false;    // the bug wheel's raise is not scaled
    std::string arrowArt;          // "" keeps the slot's default arrow
    bool textWithAmount = true;    // "%@ * %ld" or the name alone
    std::int64_t slotType = 0;     // the tooltip type
    double intervalSeconds = 0.06;
    std::int64_t popType = 12;     // the result pop-up's type
};

WheelParams welfareWheel();
WheelParams superWheel();
WheelParams bugWheel();

inline constexpr int kWheelSlots = 8;
// Stop values: a one-draw and a five-draw spin of the welfare and super wheels, a bug spin.
inline constexpr int kStopDrawOne = 15;
inline constexpr int kStopDrawFive = 23;
inline constexpr int kStopBug = 31;

// The plate at a wheel's centre. It is drawn round, and only its disc takes touches: the corners of
// its square reach over the prize buttons of the diagonal slots.
class GXWheelHubView : public platform::ui::ImageView {
public:
    bool pointInside(platform::ui::Point p) const override;
};

class TurntableWheel {
public:
    TurntableWheel(const GXViewKit& kit, WheelParams params);
    ~TurntableWheel();
    TurntableWheel(const TurntableWheel&) = delete;
    TurntableWheel& operator=(const TurntableWheel&) = delete;

    const WheelParams& params() const { return params_; }

    // Builds the eight slots into the ring view once, slot 0 lit at the top, each turned by i x 45
    // degrees about the ring centre raised by the pivot.
    void buildRing(platform::ui::View& ring);
    const std::vector<std::shared_ptr<GXPieceTurnView>>& welfarecellArray() const { return slots_; }

    // Puts item i on slot i when there are exactly as many items as slots; false (slots kept)
    // otherwise.
    bool bindItems(std::span<const Items> items);

    // Starts a spin from tick 0, replacing a running one. `keepAlive` (the page) is held until the
    // stop, so a spin runs to its end when its window went away; `onStop` runs on the loop after
    // the last highlight.
    void lotteryActionWithStopTime(int stopTime, std::function<void()> onStop, std::shared_ptr<void> keepAlive);
    bool spinning() const { return startTimer_ && startTimer_->isValid(); }
    std::int32_t currentTime() const { return currentTime_; }
    std::int32_t stopTime() const { return stopTime_; }
    // The lit slots' indices (one at rest).
    std::vector<int> litSlots() const;

private:
    void startAnimation();

    GXViewKit kit_;
    WheelParams params_;
    std::vector<std::shared_ptr<GXPieceTurnView>> slots_;
    std::unique_ptr<platform::Timer> startTimer_;
    std::int32_t currentTime_ = 0;
    std::int32_t stopTime_ = 0;
    std::function<void()> onStop_;
    std::shared_ptr<void> keepAlive_;
};

}  // namespace gx
