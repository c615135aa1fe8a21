// The payment requests over the scrambled post and the form post.
#include "sdk/hv/core/pay_requests.h"

#include "sdk/hv/core/account_requests.h"
#include "sdk/hv/core/endpoints.h"

namespace hv {
namespace {

// The reply carries this code in the same field as the success code 1, so each order method must
// compare it before its failure branch. Otherwise an order that needs no payment would reach the
// caller as a refusal.
constexpr std::int64_t kNoPaymentNeededCode = 11;

// The transport's failure of every order, balance and top-up request.
template <class Failure, class... Extra>
auto serverErrorOn(Failure failed, Extra... extra) {
    // The returned handler outlives this call, so the callback and the extra values are captured
    // by copy. It accepts whatever error the transport hands over and ignores it. With no extra
    // values the call fits a MessageFailure; with one code appended it fits a CodeFailure.
    return [failed, extra...](auto&&) {
        // Calling an empty std::function throws std::bad_function_call, so a caller may pass no
        // callback. The other handlers here test theirs for the same reason.
        if (failed) failed(nlohmann::json(kServerErrorText), extra...);
    };
}

}  // namespace

// Builds the parameter set shared by the web, payment-app and WeChat orders, mixing the caller's
// order with account, game and channel values taken from the vale at the time of the call. The
// kind is a separate argument because only doH5Pay takes it from order.payType; the other two pass
// a fixed text. The keys are the server's contract and hold for these orders only: balancePay
// sends several of the same letters with other meanings.
Params PayRequests::orderParams(const PayOrder& order, const OptionalText& kind) {
    ShareVale& vale = context_.vale;
    Params params;
    params.setOPField("z", kind)
        .setOPField("p", order.money)
        .setOPField("xx", order.discount)
        .setOPField("b", order.realMoney)
        .setOPField("cid", order.cid)
        .setOPField("c", vale.userName())
        .setOPField("d", order.roleId)
        .setOPField("e", order.serverId)
        .setOPField("f", vale.gameID())
        .setOPField("x", order.orderNumber)
        .setOPField("y", order.productDesc)
        .setOPField("j", vale.appID())
        .setOPField("k", vale.chanelid())
        .setOPField("tr", vale.subUserName())
        .setOPField("h", context_.device.value())
        .setOPField("l", order.productName)
        .setOPField("n", order.cpExtend)
        .setOPField("os", "ios");
    return params;
}

// Posts the order with the payment kind the caller chose and sorts the reply by "z": 1 is success,
// 11 means no payment is needed, and anything else is a refusal whose text is in "b".
void PayRequests::doH5Pay(const PayOrder& order, std::function<void(const NotifyServer&)> success,
                          NoPaymentNeeded noPayment, MessageFailure failed) {
    context_.transport.postScrambledPath(
        path::kWebPayOrder, orderParams(order, order.payType),
        [success, noPayment, failed](std::optional<nlohmann::json> reply) {
            const std::int64_t code = integerOf(replyMember(reply, "z"));
            if (code == 1) {
                // Only the address and the message are copied, so `code` stays none in the object
                // the caller receives. NotifyServer::responseWithDic would fill it as well.
                NotifyServer notify;
                notify.url = replyMember(reply, "c");
                notify.messge = replyMember(reply, "b");
                if (success) success(notify);
            } else if (code == kNoPaymentNeededCode) {
                if (noPayment) noPayment();
            } else if (failed) {
                failed(replyMember(reply, "b"));
            }
        },
        serverErrorOn(failed));
}

// Differs from the other two orders in its transport call: postForm hands the callback a plain
// JSON value instead of an optional one, so the fields are read with `member` directly.
// order.payType is not looked at, because the kind is fixed to "zfb".
void PayRequests::doAlipayAppPay(const PayOrder& order, std::string_view path,
                                 std::function<void(const AlipayInfo&)> success, NoPaymentNeeded noPayment,
                                 MessageFailure failed) {
    context_.transport.postForm(
        path, orderParams(order, "zfb"),
        [success, noPayment, failed](nlohmann::json reply) {
            const std::int64_t code = integerOf(member(reply, "z"));
            if (code == 1) {
                // The whole reply goes to the model, which picks the signed order text from "c".
                if (success) success(AlipayInfo::responseWithDic(reply));
            } else if (code == kNoPaymentNeededCode) {
                if (noPayment) noPayment();
            } else if (failed) {
                failed(member(reply, "b"));
            }
        },
        serverErrorOn(failed));
}

// Uses the same parameters as doH5Pay but expects another reply layout: the code is in "code", the
// address in "data" and the refusal text in "msg". order.payType is ignored in favour of "wx".
void PayRequests::doWxPay(const PayOrder& order, std::string_view path, std::function<void(const NotifyServer&)> success,
                          NoPaymentNeeded noPayment, MessageFailure failed) {
    context_.transport.postScrambledPath(
        path, orderParams(order, "wx"),
        [success, noPayment, failed](std::optional<nlohmann::json> reply) {
            const std::int64_t code = integerOf(replyMember(reply, "code"));
            if (code == 1) {
                // This reply's success branch fills the address alone, so `messge` and `code` stay
                // none.
                NotifyServer notify;
                notify.url = replyMember(reply, "data");
                if (success) success(notify);
            } else if (code == kNoPaymentNeededCode) {
                if (noPayment) noPayment();
            } else if (failed) {
                // Without a reply there is no "msg" to show, so the general server error text
                // takes its place. A reply that is there but lacks "msg" still gives the callback
                // a none message.
                failed(reply ? member(*reply, "msg") : Field(kServerErrorText));
            }
        },
        serverErrorOn(failed));
}

// Common path of the three balance payments, which differ in address, kind and whether the
// discount is sent. The keys do not match orderParams: "c" is the device here and the user name
// there, "x" the role here and the order number there. Rows must therefore not be copied between
// the two. There is no branch for code 11, so that code ends in the failure callback.
void PayRequests::balancePay(std::string_view path, const char* kind, const PayOrder& order, bool sendsDiscount,
                             std::function<void(const BalancePayResult&)> success, CodeFailure failed) {
    ShareVale& vale = context_.vale;
    Params params;
    params.setOPField("z", kind)
        .setOPField("p", order.money)
        .setOPField("xx", sendsDiscount ? order.discount : std::nullopt)
        .setOPField("b", order.realMoney)
        .setOPField("cid", order.cid)
        .setOPField("c", context_.device.value())
        .setOPField("d", vale.appID())
        .setOPField("e", vale.chanelid())
        .setOPField("f", vale.userName())
        .setOPField("x", order.roleId)
        .setOPField("h", order.serverId)
        .setOPField("j", vale.gameID())
        .setOPField("k", order.productName)
        .setOPField("l", order.productDesc)
        .setOPField("y", order.cpExtend)
        .setOPField("tr", vale.subUserName())
        .setOPField("os", "ios");
    context_.transport.postScrambledPath(
        path, params,
        [success, failed](std::optional<nlohmann::json> reply) {
            if (integerOf(replyMember(reply, "z")) == 1) {
                // Dereferencing the optional relies on the code test above: a 1 can only have been
                // read from a reply that is present.
                if (success) success(BalancePayResult::responseWithDic(*reply));
            } else if (failed) {
                // The code is passed on as the raw field, not as the integer compared above, so
                // the caller sees the server's own value, or none when it is missing.
                failed(replyMember(reply, "c"), replyMember(reply, "z"));
            }
        },
        serverErrorOn(failed, nlohmann::json(kTransportFailureCode)));
}

// The only balance payment that passes the discount on. PtbPay is an alias of BalancePayResult, so
// the callback can be moved through without a wrapper.
void PayRequests::doPtbPay(const PayOrder& order, std::function<void(const PtbPay&)> success, CodeFailure failed) {
    balancePay(path::kPayWithPtb, "ptb", order, true, std::move(success), std::move(failed));
}

void PayRequests::doDjqPay(const PayOrder& order, std::function<void(const DiscountPayWay&)> success,
                           CodeFailure failed) {
    balancePay(path::kPayWithVouchers, "djq", order, false, std::move(success), std::move(failed));
}

void PayRequests::doStarsPay(const PayOrder& order, std::function<void(const DiscountPayWay&)> success,
                             CodeFailure failed) {
    balancePay(path::kPayWithStarCoins, "xb", order, false, std::move(success), std::move(failed));
}

// Shared by both top-ups. It sends the amount under "b" with no role, server or order data, and
// hands the raw reply to the success callback so that each caller can build its own result type.
void PayRequests::topUp(std::string_view path, const char* kind, const OptionalText& money,
                        std::function<void(const nlohmann::json& reply)> success, MessageFailure failed) {
    ShareVale& vale = context_.vale;
    Params params;
    params.setOPField("z", kind)
        .setOPField("b", money)
        .setOPField("c", vale.userName())
        .setOPField("os", "ios")
        .setOPField("h", context_.device.value())
        .setOPField("j", vale.gameID())
        .setOPField("k", vale.chanelid());
    context_.transport.postScrambledPath(
        path, params,
        [success, failed](std::optional<nlohmann::json> reply) {
            if (integerOf(replyMember(reply, "z")) == 1) {
                if (success) success(*reply);
            } else if (failed) {
                failed(replyMember(reply, "b"));
            }
        },
        serverErrorOn(failed));
}

// topUp sees the wrapping lambda, which is never empty, so the caller's own callback has to be
// tested inside it.
void PayRequests::doBuyPtbByAlipay(const OptionalText& money, std::function<void(const AlipayInfo&)> success,
                                   MessageFailure failed) {
    topUp(path::kTopUpAlipay, "zfb", money,
          [success](const nlohmann::json& reply) {
              if (success) success(AlipayInfo::responseWithDic(reply));
          },
          std::move(failed));
}

void PayRequests::doBuyPtbByWx(const OptionalText& money, std::function<void(const NotifyServer&)> success,
                               MessageFailure failed) {
    topUp(path::kTopUpWx, "wx", money,
          [success](const nlohmann::json& reply) {
              NotifyServer notify;
              // The same keys as in doH5Pay's reply, the address in "c" and the text in "b",
              // though this request goes to another path.
              notify.url = member(reply, "c");
              notify.messge = member(reply, "b");
              if (success) success(notify);
          },
          std::move(failed));
}

// Common path of the information queries, which name their own code and message keys because the
// replies use two layouts: "z" with "c", and "code" with "msg". The callback stores the two key
// pointers and not their text, so they must stay valid until the reply arrives; string literals
// do.
void PayRequests::query(std::string_view path, Params params, const char* codeKey, const char* messageKey,
                        std::function<void(const nlohmann::json& reply)> success, MessageFailure failed) {
    context_.transport.postScrambled(
        context_.transport.addressFor(path), params,
        [codeKey, messageKey, success, failed](std::optional<nlohmann::json> reply) {
            // Stricter than the order methods: the text "1" passes, while the number 1 counts as a
            // failure.
            if (isTextOne(replyMember(reply, codeKey))) {
                if (success) success(*reply);
            } else if (failed) {
                failed(replyMember(reply, messageKey));
            }
        },
        [failed](std::optional<TransportError>) {
            // A query that fails in transport reports a connection text of its own, not the server
            // error text used by orders and top-ups.
            if (failed) failed(nlohmann::json(kCannotConnectText));
        });
}

void PayRequests::getMyPtbMoney(std::function<void(const GetMyPtbResult&)> success, MessageFailure failed) {
    Params params;
    // "z" carries the app id in the request but the result code in the reply; the two directions
    // share letters, not meanings.
    params.setField("z", context_.vale.appID()).setField("b", context_.vale.userName());
    query(path::kPtbBalance, std::move(params), "z", "c",
          [success](const nlohmann::json& reply) {
              if (success) success(GetMyPtbResult::responseWithDic(reply));
          },
          std::move(failed));
}

void PayRequests::getMyDiscountMoney(std::function<void(const GetMyDiscountResult&)> success, MessageFailure failed) {
    Params params;
    params.setField("z", context_.vale.appID())
        .setField("b", context_.vale.userName())
        .setField("c", context_.vale.gameID());
    query(path::kVoucherBalance, std::move(params), "z", "c",
          [success](const nlohmann::json& reply) {
              if (success) success(GetMyDiscountResult::responseWithDic(reply));
          },
          std::move(failed));
}

void PayRequests::getServiceQQAndPhone(std::function<void(const HelpQQAndTel&)> success, MessageFailure failed) {
    Params params;
    params.setField("z", context_.vale.appID());
    query(path::kServiceContacts, std::move(params), "code", "msg",
          [success](const nlohmann::json& reply) {
              if (success) success(HelpQQAndTel::responseWithDic(reply));
          },
          std::move(failed));
}

void PayRequests::payRecords(const OptionalText& status, const OptionalText& page,
                             std::function<void(const OrderRecords&)> success, MessageFailure failed) {
    Params params;
    // User name and app id are swapped compared with the balance queries: here "z" is the user and
    // "b" the app.
    params.setField("z", context_.vale.userName())
        .setField("b", context_.vale.appID())
        .setField("c", status)
        .setField("d", page);
    query(path::kPayRecords, std::move(params), "code", "msg",
          [success](const nlohmann::json& reply) {
              if (success) success(OrderRecords::responseWithDic(reply));
          },
          std::move(failed));
}

void PayRequests::getGameDetailInfo(std::function<void(const Field& data)> success, MessageFailure failed) {
    Params params;
    params.setField("z", context_.vale.appID()).setField("b", context_.vale.gameID());
    query(path::kGameDetail, std::move(params), "code", "msg",
          [success](const nlohmann::json& reply) {
              if (success) success(member(reply, "data"));
          },
          std::move(failed));
}

void PayRequests::getPayWays(std::function<void(const Field& way)> success, MessageFailure failed) {
    Params params;
    params.setField("z", context_.vale.appID())
        .setField("b", context_.vale.gameID())
        .setField("h", context_.device.value())
        .setField("os", "ios");
    query(path::kPayWays, std::move(params), "code", "msg",
          [success](const nlohmann::json& reply) {
              const Field data = member(reply, "data");
              // The query itself has succeeded by now, so this return reaches neither callback. A
              // caller cannot count on being called back.
              if (!data || !data->is_array()) return;
              for (const nlohmann::json& entry : *data) {
                  // The first match wins. With entries whose "z" is 1, 2 and 2, the "d" of the
                  // second is handed over and the third is not looked at.
                  if (integerOf(member(entry, "z")) == 2) {
                      if (success) success(member(entry, "d"));
                      return;
                  }
              }
          },
          std::move(failed));
}

}  // namespace hv
