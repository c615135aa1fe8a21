// The payment service bridge.
#include "sdk/hv/pay/pay_plug.h"

#include "platform/foundation/url_opener.h"

namespace hv {

namespace {

// The service's texts: anything that is not a text reads as "".
std::string textValue(const nlohmann::json& result, const char* key) {
    // On JSON that is not an object, find gives end(), so such a result also reads as "".
    const auto found = result.find(key);
    return found != result.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The cast matters because std::tolower is undefined for a negative char, which a byte above
    // 127 can be.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

}  // namespace

void HVPayPlug::doPay(Block resultBlock) {
    block = std::move(resultBlock);
    if (payWay == 0) Alipay();
}

// Built afresh from the current game id for both the payment and the return check, so the id must
// not change in between.
std::string HVPayPlug::returnScheme() { return "HolvetAliPayScheme" + vale_.gameID().value_or("(null)"); }

void HVPayPlug::Alipay() {
    if (!alipayInfo.signStr || !alipayInfo.signStr->is_string()) {
        log("no signed order to pay");
        return;
    }
    const std::string order = alipayInfo.signStr->get<std::string>();
    auto reference = platform::pay::PaymentApp::orderReference(order);
    if (!reference) {
        log("the signed order names no order number");
        return;
    }
    // A payment that never came back is given up for this one.
    pending_ = false;
    // The callback only logs. The stored block is called from setAlipayResultDic, which
    // handlePaymentReturn reaches with the returned address.
    if (!service_.payOrder(order, returnScheme(),
                           [log = log_](const nlohmann::json& result) {
                               // The result carries the signed order: only its status is logged.
                               if (log) log("回调 = " + textValue(result, "resultStatus"));
                           })) {
        log("the payment app refused the order");
        return;
    }
    // Set only after the app has taken the order, so a refused one leaves nothing pending and
    // later results are ignored.
    pending_ = true;
    pendingReference_ = std::move(*reference);
}

bool HVPayPlug::setAlipayResultDic(const nlohmann::json& result) {
    if (!pending_ || !result.is_object()) return false;
    // A result that names no order would pass for whatever payment is pending.
    const auto named = result.find("out_trade_no");
    if (named == result.end() || !named->is_string() || *named != pendingReference_) return false;
    // Cleared before the block runs: a repeated result is then ignored, and a block that starts
    // another payment keeps that payment's pending state.
    pending_ = false;
    alipayResultDic = result;
    const std::string status = textValue(result, "resultStatus");
    if (status == "9000") {
        // Called through a copy, since the handler may call doPay, which replaces the stored block
        // while it is still running.
        if (auto handler = block) handler(payWay, "充值成功", std::nullopt);
        return true;
    }
    // Status "6001" is the player's own cancellation; any other status but "9000", a missing one
    // included, is a plain failure.
    const bool cancelled = status == "6001";
    PayError error{cancelled ? "支付失败,用户取消支付" : "支付失败", leadingInteger(status), member(result, "memo")};
    if (auto handler = block) handler(payWay, cancelled ? "取消充值" : "充值失败", error);
    // True means the result was taken, not that the payment succeeded.
    return true;
}

bool HVPayPlug::handlePaymentReturn(std::string_view address) {
    const auto scheme = platform::UrlOpener::schemeOf(address);
    // URL schemes are case-insensitive, so the address may come back in another case than it was
    // sent.
    if (!scheme || !equalsIgnoringCase(*scheme, returnScheme())) return false;
    const auto result = platform::pay::PaymentApp::resultOfAddress(address);
    return result && setAlipayResultDic(*result);
}

}  // namespace hv
