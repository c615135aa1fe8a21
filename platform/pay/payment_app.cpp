// The payment service's app stand-in.
#include "platform/pay/payment_app.h"

#include "platform/foundation/percent_encoding.h"

namespace platform::pay {

namespace {

// The marker begins with "://", so the position where it is found equals the length of the scheme
// before it; resultOfAddress relies on that.
constexpr std::string_view kResultHost = "://safepay/";

// Strips one surrounding pair of quotes; a lone quote stays, and two quotes give an empty view.
// The result points into the argument, which must outlive it.
std::string_view unquoted(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

bool PaymentApp::payOrder(std::string_view orderString, std::string_view scheme, Callback callback) {
    (void)callback;
    if (orderString.size() > kMaxOrderBytes || scheme.empty() || scheme.size() > kMaxSchemeBytes) return false;
    // The scheme alone, as an application registers it.
    const auto parsed = UrlOpener::schemeOf(std::string(scheme) + ":");
    if (!parsed || parsed->size() != scheme.size()) return false;
    // The oldest order goes first, so the record never holds more than kMaxRecordedOrders.
    if (orders_.size() == kMaxRecordedOrders) orders_.pop_front();
    orders_.push_back({std::string(orderString), std::string(scheme)});
    if (answer_) hand(orders_.back(), *answer_);
    return true;
}

// The order stays recorded, so a second call posts another return for it.
bool PaymentApp::finishLatest(const PaymentResult& result) {
    if (orders_.empty()) return false;
    hand(orders_.back(), result);
    return true;
}

// The address is built now and moved into the task, because the order may be dropped before the
// loop's next turn. The task holds the application and not this object.
void PaymentApp::hand(const Order& order, const PaymentResult& result) {
    ui::Application* app = &app_;
    std::string address = resultAddress(order, result);
    app_.loop().post([app, address = std::move(address)] {
        // The application may be gone or replaced by the time the task runs; the pointer is only
        // used while it is still the shared one.
        if (ui::Application::shared() == app) app->handleOpenURL(address);
    });
}

std::string PaymentApp::resultAddress(const Order& order, const PaymentResult& result) {
    FormFields fields{{"resultStatus", result.resultStatus}, {"memo", result.memo}};
    if (auto reference = orderReference(order.orderString)) fields.emplace_back("out_trade_no", *reference);
    return order.scheme + std::string(kResultHost) + "?" + formEncode(fields);
}

std::optional<nlohmann::json> PaymentApp::resultOfAddress(std::string_view address) {
    const size_t host = address.find(kResultHost);
    if (host == std::string_view::npos || !UrlOpener::schemeOf(address)) return std::nullopt;
    if (UrlOpener::schemeOf(address)->size() != host) return std::nullopt;
    std::string_view rest = address.substr(host + kResultHost.size());
    if (!rest.empty() && rest.front() == '?') rest.remove_prefix(1);
    else if (!rest.empty()) return std::nullopt;
    auto fields = formDecode(rest);
    if (!fields) return std::nullopt;
    nlohmann::json result = nlohmann::json::object();
    // A repeated name keeps its last value.
    for (auto& [name, value] : *fields) result[name] = std::move(value);
    return result;
}

// The first "out_trade_no" field decides: if its value is refused, later ones are not tried.
std::optional<std::string> PaymentApp::orderReference(std::string_view orderString) {
    // Signed order strings quote their values and may hold "+" literally: split by hand.
    size_t start = 0;
    // With "a=1&" the last pass starts at 4, the size, and sees an empty field; start then becomes
    // 5 and ends the loop.
    while (start <= orderString.size()) {
        size_t end = orderString.find('&', start);
        if (end == std::string_view::npos) end = orderString.size();
        const std::string_view field = orderString.substr(start, end - start);
        const size_t eq = field.find('=');
        if (eq != std::string_view::npos && field.substr(0, eq) == "out_trade_no") {
            // Decoded before the quotes come off, so percent-encoded quotes are stripped too, and
            // the length and NUL checks see the decoded text.
            auto value = percentDecode(field.substr(eq + 1));
            if (!value) return std::nullopt;
            const std::string_view reference = unquoted(*value);
            if (reference.empty() || reference.size() > kMaxReferenceBytes ||
                reference.find('\0') != std::string_view::npos)
                return std::nullopt;
            return std::string(reference);
        }
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace platform::pay
