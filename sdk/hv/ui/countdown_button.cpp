// The counting code button.
#include "sdk/hv/ui/countdown_button.h"

#include <algorithm>
#include <string>

namespace hv {

CountdownButton::CountdownButton(platform::RunLoop& loop) : loop_(loop) { setTitle(kGetCode); }

void CountdownButton::showLeft() { setTitle("剩余" + std::to_string(left_) + "秒"); }

void CountdownButton::startCountdown(int seconds) {
    left_ = std::max(1, seconds);
    setEnabled(false);
    showLeft();
    timer_ = std::make_unique<platform::Timer>(loop_, 1, true, [this](platform::Timer& timer) {
        if (--left_ > 0) {
            showLeft();
            return;
        }
        setEnabled(true);
        setTitle(kAgain);
        timer.invalidate();
        // The tick may end its own timer; the holder lets go after it returns.
        loop_.post([weak = weak_from_this()] {
            auto self = std::static_pointer_cast<CountdownButton>(weak.lock());
            if (self && self->timer_ && !self->timer_->isValid()) self->timer_.reset();
        });
    });
}

void CountdownButton::reset() {
    timer_.reset();
    setEnabled(true);
    setTitle(kGetCode);
}

}  // namespace hv
