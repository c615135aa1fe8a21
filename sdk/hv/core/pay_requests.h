// The payment requests: the cashier's orders (web payment, the payment app, WeChat web payment),
// the three balance payments, the platform-coin top-ups and the balance and information queries.
// Each calls exactly one of its blocks on the main loop, except the pay-way query when no entry
// fits. An order the server reports as needing no payment (code 11) reaches its own block, apart
// from every refusal, whatever the refusal's message says.
#pragma once

#include "sdk/hv/core/reply_models.h"
#include "sdk/hv/core/request_support.h"

#include <functional>

namespace hv {

// The cashier's order; a nil value is left out of the request.
struct PayOrder {
    OptionalText money;        // the order amount in yuan
    OptionalText realMoney;    // the amount to pay in yuan
    OptionalText cid;          // the chosen coupon's id
    OptionalText orderNumber;  // the game's order number
    OptionalText discount;
    OptionalText payType;      // "wx" or "zfb", for the web payment order
    OptionalText roleId;
    OptionalText serverId;
    OptionalText productName;
    OptionalText productDesc;
    OptionalText cpExtend;     // the game's own order data, passed through
};

class PayRequests {
public:
    using MessageFailure = std::function<void(const Field& message)>;
    using CodeFailure = std::function<void(const Field& message, const Field& code)>;
    using NoPaymentNeeded = std::function<void()>;

    explicit PayRequests(RequestContext context) : context_(std::move(context)) {}

    // "H5pay/pay", scrambled.
    void doH5Pay(const PayOrder& order, std::function<void(const NotifyServer&)> success, NoPaymentNeeded noPayment,
                 MessageFailure failed);
    // The payment app's order: a form post to `path` ("Alipayapp/apppayios" or "Alipayappother/apppayios").
    void doAlipayAppPay(const PayOrder& order, std::string_view path, std::function<void(const AlipayInfo&)> success,
                        NoPaymentNeeded noPayment, MessageFailure failed);
    // The WeChat order: a scrambled post to `path` ("wxh5/h5pay" or "Wxh5other/h5pay").
    void doWxPay(const PayOrder& order, std::string_view path, std::function<void(const NotifyServer&)> success,
                 NoPaymentNeeded noPayment, MessageFailure failed);

    // Balance payments; the platform-coin one never sends the order number.
    void doPtbPay(const PayOrder& order, std::function<void(const PtbPay&)> success, CodeFailure failed);
    void doDjqPay(const PayOrder& order, std::function<void(const DiscountPayWay&)> success, CodeFailure failed);
    void doStarsPay(const PayOrder& order, std::function<void(const DiscountPayWay&)> success, CodeFailure failed);

    // Platform-coin top-ups.
    void doBuyPtbByAlipay(const OptionalText& money, std::function<void(const AlipayInfo&)> success,
                          MessageFailure failed);
    void doBuyPtbByWx(const OptionalText& money, std::function<void(const NotifyServer&)> success,
                      MessageFailure failed);

    // Queries: posted to the full address, nil values sent as "", success only on the text "1".
    void getMyPtbMoney(std::function<void(const GetMyPtbResult&)> success, MessageFailure failed);
    void getMyDiscountMoney(std::function<void(const GetMyDiscountResult&)> success, MessageFailure failed);
    void getServiceQQAndPhone(std::function<void(const HelpQQAndTel&)> success, MessageFailure failed);
    void payRecords(const OptionalText& status, const OptionalText& page, std::function<void(const OrderRecords&)> success,
                    MessageFailure failed);
    // Hands over the reply's "data" unchanged.
    void getGameDetailInfo(std::function<void(const Field& data)> success, MessageFailure failed);
    // Hands over the "d" of the first entry of "data" whose "z" is 2; calls nothing when none is.
    void getPayWays(std::function<void(const Field& way)> success, MessageFailure failed);

private:
    Params orderParams(const PayOrder& order, const OptionalText& kind);
    void balancePay(std::string_view path, const char* kind, const PayOrder& order, bool sendsDiscount,
                    std::function<void(const BalancePayResult&)> success, CodeFailure failed);
    void topUp(std::string_view path, const char* kind, const OptionalText& money,
               std::function<void(const nlohmann::json& reply)> success, MessageFailure failed);
    // A query: success when `codeKey` is the text "1", else `messageKey` to the failure.
    void query(std::string_view path, Params params, const char* codeKey, const char* messageKey,
               std::function<void(const nlohmann::json& reply)> success, MessageFailure failed);

    RequestContext context_;
};

}  // namespace hv
