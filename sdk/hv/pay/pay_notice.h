// HVPayNoticeView: the pay result card the cashier shows over a dimmed cover on the top window,
// with its status line and two buttons (back to the game, to the box app). What it reports
// (payError, payStatus) is set apart from what it shows. Main thread only.
#pragma once

#include "sdk/hv/pay/pay_plug.h"

#include "platform/ui/app_services.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

#include <functional>
#include <optional>
#include <string>

namespace hv {

class HVPayNoticeView : public platform::ui::View {
public:
    using Block = std::function<void(const std::optional<PayError>& error, const std::string& status)>;
    static constexpr std::string_view kId = "hv.payNotice";

    explicit HVPayNoticeView(platform::ui::AppServices& services);
    std::string_view kind() const override { return "HVPayNoticeView"; }
    void describe(nlohmann::json& out) const override;

    std::optional<PayError> payError;
    std::string payStatus;
    Block goToGameBlock;
    Block goToApplyBlock;

    platform::ui::Label& statusL() { return *statusL_; }
    // The first button: the card leaves its superview, then goToGameBlock; nothing without one.
    void doCancel();
    // The second button: goToApplyBlock; nothing without one.
    void doGo();

private:
    std::shared_ptr<platform::ui::Label> statusL_;
};

}  // namespace hv
