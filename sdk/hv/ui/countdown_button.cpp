// The counting code button.
#include "sdk/hv/ui/countdown_button.h"

#include "sdk/hv/ui/form_buttons.h"
#include "sdk/hv/ui/hex_color.h"

#include "platform/ui/application.h"

#include <algorithm>
#include <string>

namespace hv {

CountdownButton::CountdownButton(platform::ui::AppServices& services) : loop_(services.application().loop()) {
    setTitle(kGetCode);
    // The accent title in an accent outline on the form's card; grey while it counts down.
    setTitleColor(colorWithHexString(kFormAccent));
    setTitleColor(colorWithHexString(kFormGrey), platform::ui::kControlDisabled);
    // Named, so that the digits of "剩余N秒" come from the same face as the rest of the SDK's text.
    setFont(services.systemFontName(), 13);
    setBorderColor(colorWithHexString(kFormAccent));
    setBorderWidth(1);
    setCornerRadius(4);
}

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
