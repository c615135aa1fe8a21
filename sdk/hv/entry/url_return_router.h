// Addresses that other apps hand back to the game: the payment app's result ("safepay") and the
// box app's quick login (a host holding "HOL_QUICK"), both under "HolvetAliPayScheme<game id>".
// Either is taken only while this process waits for it: a payment that the payment bridge
// started (and, when the result names an order, only that order's), a quick login that the
// login page opened within the last few minutes. Each is taken once. Main thread only.
#pragma once

#include "sdk/hv/core/log_hook.h"
#include "sdk/hv/core/share_vale.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace hv {

class UrlReturnRouter {
public:
    static constexpr std::string_view kSchemePrefix = "HolvetAliPayScheme";
    static constexpr std::string_view kPayHost = "safepay";
    static constexpr std::string_view kQuickMark = "HOL_QUICK";
    // The result key that names the order a payment result belongs to.
    static constexpr const char* kOrderKey = "order";
    // How long a quick login opened in the box app may take to come back.
    static constexpr double kQuickLoginSeconds = 300;
    // Longer addresses are not ours.
    static constexpr size_t kMaxUrlLength = 8192;

    enum class Route { Ignored, Payment, QuickLogin };
    // The payment result's query items as texts ("resultStatus", "memo", ...).
    using PaymentHandler = std::function<void(const nlohmann::json& result)>;

    // `now` reads the loop's clock in seconds; `quickLoginArrived` is told once the name and
    // password are stored.
    UrlReturnRouter(ShareVale& vale, std::function<double()> now, std::function<void()> quickLoginArrived,
                    LogHook log = {});

    // The box app was opened for a quick login.
    void quickLoginOpened();
    bool quickLoginPending() const;
    // The payment bridge handed an order to the payment app; `order` names it when known.
    void paymentStarted(std::optional<std::string> order);
    void paymentAbandoned() { payment_.reset(); }
    bool paymentPending() const { return payment_.has_value(); }
    // Where an accepted payment result goes.
    void setPaymentHandler(PaymentHandler handler) { paymentHandler_ = std::move(handler); }

    Route route(std::string_view url);

private:
    struct PendingPayment {
        std::optional<std::string> order;
    };
    Route quickLogin(std::string_view host);
    Route payment(std::string_view query);
    void log(const std::string& line) const {
        if (log_) log_(line);
    }

    ShareVale& vale_;
    std::function<double()> now_;
    std::function<void()> quickLoginArrived_;
    LogHook log_;
    std::optional<double> quickSince_;
    std::optional<PendingPayment> payment_;
    PaymentHandler paymentHandler_;
};

}  // namespace hv
