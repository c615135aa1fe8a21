// What the payment pages need of the SDK session: the application's services, the request
// context, the payment bridge, the floating button, the schemes that server addresses and payment
// pages may open, and the pending order, which outlives every cashier. Main thread only.
#pragma once

#include "sdk/hv/core/request_support.h"
#include "sdk/hv/float/helper_button.h"
#include "sdk/hv/pay/pay_plug.h"

#include "platform/ui/app_services.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace hv {

// The one order being paid: each opening of the cashier overwrites it, except the coupon id,
// which only a chosen coupon and the cashier's closing change.
struct PendingOrder {
    using Success = std::function<void(const std::string& message, const std::string& amount)>;
    using Failed = std::function<void(const std::string& message, const std::string& code, const std::string& amount)>;

    OptionalText roleId, serverId, money, realMoney, couponMoney, cpExtend, productName, productDesc;
    Success success;
    Failed failed;
    OptionalText couponId;
};

struct PayContext {
    platform::ui::AppServices& services;
    RequestContext requests;
    HVPayPlug& plug;
    PendingOrder& pending;
    // Hidden while the cashier shows; shown again when it closes unless the player hid it.
    std::weak_ptr<CXRHelperBtn> button;
    // The box app's scheme: the box address opens only under it or http(s).
    std::string boxAppScheme;
    // The one scheme a web payment page may hand over to.
    std::string paymentAppScheme;

    ShareVale& vale() const { return requests.vale; }
    void log(const std::string& line) const {
        if (requests.log) requests.log(line);
    }
    // Opens the box app's web address through the opener (http(s) and the box scheme only).
    void openBoxAddress() const;
};

}  // namespace hv
