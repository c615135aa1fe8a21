// A stand-in for the props-mall windows whose pages are not built yet (the portrait discount
// window): a cover, the menu names, a close button and, where the window has
// one, a recharge button, under the window contract.
#pragma once

#include "sdk/gx/core/countdown.h"
#include "sdk/gx/windows/mall_window.h"

#include "platform/runloop/run_loop.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace gx {

class StandInMallWindow : public MallWindow {
public:
    // `loop` and `countdown` outlive the window.
    StandInMallWindow(MallMenuType type, bool landscape, platform::RunLoop& loop, Countdown& countdown);
    void describe(nlohmann::json& out) const override;

    void showWithIndex(platform::ui::View& host, std::size_t position) override;
    void dissmiss() override { close(0); }

private:
    void close(int value);

    platform::RunLoop& loop_;
    Countdown& countdown_;
    std::shared_ptr<platform::ui::View> cover_;
};

}  // namespace gx
