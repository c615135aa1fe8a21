// The code button of the SDK's forms: after a code is sent it is disabled and counts down
// "剩余%d秒" for 30 s on the loop's clock, then reads "重新获取"; a failed send frees it at once. Its
// title reads on the forms' white cards.
#pragma once

#include "platform/runloop/timer.h"
#include "platform/ui/app_services.h"
#include "platform/ui/button.h"

#include <memory>

namespace hv {

class CountdownButton : public platform::ui::Button {
public:
    static constexpr int kSeconds = 30;
    static constexpr const char* kGetCode = "获取验证码";
    static constexpr const char* kAgain = "重新获取";

    // Counts on the application's loop, its title in the SDK's face.
    explicit CountdownButton(platform::ui::AppServices& services);
    std::string_view kind() const override { return "CountdownButton"; }

    void startCountdown(int seconds = kSeconds);
    // Enabled, titled "获取验证码", no countdown.
    void reset();
    bool counting() const { return timer_ != nullptr; }

private:
    void showLeft();

    platform::RunLoop& loop_;
    std::unique_ptr<platform::Timer> timer_;
    int left_ = 0;
};

}  // namespace hv
