// The payment service's app as a stand-in that a test or the demo drives: it records each order
// and, when told how the player ends it, returns "<scheme>://safepay/?resultStatus=…&memo=…" to
// the application's URL entry the way the real app hands the result back. Main thread only.
#pragma once

#include "platform/ui/application.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform::pay {

// How the player ends a payment in the service's app: "9000" paid, "6001" cancelled, anything
// else failed.
struct PaymentResult {
    std::string resultStatus;
    std::string memo;
};

class PaymentApp {
public:
    struct Order {
        std::string orderString;
        std::string scheme;
    };
    // The service's own callback; the stand-in answers through the URL return only.
    using Callback = std::function<void(const nlohmann::json& result)>;

    static constexpr std::size_t kMaxRecordedOrders = 64;
    // Longer order strings and schemes are refused (nothing is recorded or returned).
    static constexpr std::size_t kMaxOrderBytes = 64 * 1024;
    static constexpr std::size_t kMaxSchemeBytes = 256;
    static constexpr std::size_t kMaxReferenceBytes = 64;

    // The application outlives the stand-in.
    explicit PaymentApp(ui::Application& app) : app_(app) {}

    // Records the order; with an answer set, the result comes back through the application's
    // handleOpenURL on the loop's next turn. False when the order or scheme is refused.
    bool payOrder(std::string_view orderString, std::string_view scheme, Callback callback);
    // The answer the player gives to the orders that follow; none: the player never comes back.
    void setAnswer(std::optional<PaymentResult> answer) { answer_ = std::move(answer); }
    // The player ends the latest order now; false when there was none.
    bool finishLatest(const PaymentResult& result);

    const std::deque<Order>& orders() const { return orders_; }

    // The return address: the order's "out_trade_no" goes along when the order string names one.
    static std::string resultAddress(const Order& order, const PaymentResult& result);
    // processOrderWithPaymentResult: the query of a "safepay" return as a dictionary of texts;
    // none when the address is not one or its query does not decode.
    static std::optional<nlohmann::json> resultOfAddress(std::string_view address);
    // The "out_trade_no" of a signed order string ("k=v&k=\"v\"…"), or none; none too for a number
    // that is empty, holds a NUL or is longer than kMaxReferenceBytes.
    static std::optional<std::string> orderReference(std::string_view orderString);

private:
    void hand(const Order& order, const PaymentResult& result);

    ui::Application& app_;
    std::optional<PaymentResult> answer_;
    std::deque<Order> orders_;
};

}  // namespace platform::pay
