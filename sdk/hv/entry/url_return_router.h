// Addresses that other apps hand back to the game: the payment app's result ("safepay") and the
// box app's quick login (a host "HOL_QUICK&<name>&<password>"), both under
// "HolvetAliPayScheme<game id>". A payment result goes to the payment bridge, which takes it only
// for the order it started; a quick login is taken only within a few minutes after the login page
// opened the box app, once, and only with a name and password that a form could have held.
// Main thread only.
#pragma once

#include "sdk/hv/core/log_hook.h"
#include "sdk/hv/core/share_vale.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hv {

class UrlReturnRouter {
public:
    static constexpr std::string_view kSchemePrefix = "HolvetAliPayScheme";
    static constexpr std::string_view kPayHost = "safepay";
    static constexpr std::string_view kQuickMark = "HOL_QUICK";
    // How long a quick login opened in the box app may take to come back.
    static constexpr double kQuickLoginSeconds = 300;
    // Longer addresses are not ours.
    static constexpr size_t kMaxUrlLength = 8192;
    // Longer quick-login names and passwords (decoded) are refused.
    static constexpr size_t kMaxNameBytes = 256;

    enum class Route { Ignored, Payment, QuickLogin };
    // The payment bridge's answer to a "safepay" return: whether it took the result.
    using PaymentReturn = std::function<bool(std::string_view url)>;

    // `now` reads the loop's clock in seconds; `quickLoginArrived` is told once the name and
    // password are stored.
    UrlReturnRouter(ShareVale& vale, std::function<double()> now, std::function<void()> quickLoginArrived,
                    LogHook log = {});

    // The box app was opened for a quick login.
    void quickLoginOpened();
    bool quickLoginPending() const;
    // Where "safepay" returns go; none: they are ignored.
    void setPaymentReturn(PaymentReturn handler) { paymentReturn_ = std::move(handler); }

    Route route(std::string_view url);

private:
    Route quickLogin(const std::vector<std::string_view>& items);
    void log(const std::string& line) const {
        if (log_) log_(line);
    }

    ShareVale& vale_;
    std::function<double()> now_;
    std::function<void()> quickLoginArrived_;
    LogHook log_;
    std::optional<double> quickSince_;
    PaymentReturn paymentReturn_;
};

}  // namespace hv
