// HVPayPlug: hands the account server's signed order to the payment service's app with this
// game's return scheme, and turns the result that comes back through the URL return ("safepay")
// into a status text and an error for the caller. A result counts only while a payment started
// here is pending, once, and only when it names that payment's order. The SDK session owns the one
// plug; main thread only.
#pragma once

#include "sdk/hv/core/log_hook.h"
#include "sdk/hv/core/reply_models.h"
#include "sdk/hv/core/share_vale.h"

#include "platform/pay/payment_app.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace hv {

// The failure a payment reports: the domain is its text, the code the service's status.
struct PayError {
    std::string domain;
    std::int64_t code = 0;
    // The service's "memo" under "ErrorInfo"; none when the result had none.
    Field errorInfo;
};

class HVPayPlug {
public:
    // The pay way, the status text and the error (none on success).
    using Block = std::function<void(unsigned payWay, const std::string& status, const std::optional<PayError>& error)>;

    static constexpr std::string_view kReturnHost = "safepay";

    // The service and the state outlive the plug.
    HVPayPlug(platform::pay::PaymentApp& service, ShareVale& vale, LogHook log)
        : service_(service), vale_(vale), log_(std::move(log)) {}

    // 0 is the payment app, the only way acted on.
    unsigned payWay = 0;
    AlipayInfo alipayInfo;
    // The last result taken; null until one is.
    nlohmann::json alipayResultDic;
    Block block;

    // Stores the block; with payWay 0 starts the app payment, else nothing more.
    void doPay(Block resultBlock);
    // The app payment of `alipayInfo`'s signed order string; nothing starts without one, nor with
    // one that names no order ("out_trade_no"), whose result could not be told from another's.
    void Alipay();
    // The service's result; ignored (false) unless a payment started here is pending and the result
    // names its order ("out_trade_no").
    bool setAlipayResultDic(const nlohmann::json& result);
    // The URL return of the return scheme with the host "safepay": its query as the result. False
    // for any other address or a result that is not taken.
    bool handlePaymentReturn(std::string_view address);

    // "HolvetAliPayScheme" followed by the game id.
    std::string returnScheme();
    bool paymentPending() const { return pending_; }

private:
    void log(const std::string& line) const {
        if (log_) log_(line);
    }

    platform::pay::PaymentApp& service_;
    ShareVale& vale_;
    LogHook log_;
    bool pending_ = false;
    std::string pendingReference_;
};

}  // namespace hv
