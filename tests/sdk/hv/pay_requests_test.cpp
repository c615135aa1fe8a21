// The payment requests against the fake account server: keys, result rules, and the "no payment
// needed" outcome kept apart from every refusal.
#include "sdk/hv/core/pay_requests.h"

#include "sdk/hv/core/endpoints.h"
#include "tests/sdk/hv/hv_test_kit.h"

#include <gtest/gtest.h>

namespace hv {
namespace {

using fake::Fault;
using nlohmann::json;
using testing::Outcome;
using testing::SdkFixture;

// Counts the "no payment" callback apart from successes and failures, so calls() stays 0 when it
// alone fires.
struct PayOutcome : Outcome {
    int noPayment = 0;
    // Holds whatever a success delivers: a link, a signed string, an order id or a balance,
    // depending on the call.
    Field url;
};

// The values all differ, so that one sent under the wrong key shows. The amounts agree: 6.00 less
// the discount 0.5 is 5.50.
PayOrder sampleOrder() {
    PayOrder order;
    order.money = "6.00";
    order.realMoney = "5.50";
    order.cid = "c9";
    order.orderNumber = "G100";
    order.discount = "0.5";
    order.payType = "wx";
    order.roleId = "r1";
    order.serverId = "s1";
    order.productName = "钻石";
    order.productDesc = "钻石x60";
    order.cpExtend = "cp-ext";
    return order;
}

struct PayRequestsTest : ::testing::Test {
    // Declared before pay, which is built from its context and must be destroyed first.
    SdkFixture f;
    PayRequests pay{f.context()};

    void SetUp() override {
        f.vale.setUserName("player");
        f.vale.setSubUserName("sub-1");
    }
    // Runs one call to its end and returns a copy of what its callbacks recorded. The callbacks
    // hold the outcome by reference and do not keep it alive, so the wait goes on until no request
    // is active and the loop is idle; that last run also lets a surplus callback be counted.
    PayOutcome send(const std::function<void(PayRequests&, PayOutcome&)>& call) {
        auto outcome = std::make_shared<PayOutcome>();
        call(pay, *outcome);
        EXPECT_TRUE(f.pumpUntil([&] { return f.session.activeCount() == 0; }));
        f.loop.runUntilIdle();
        return *outcome;
    }
    // Replaces the marker "$device" by the fixture's device id, which the tables cannot spell out.
    // Only top-level values are looked at.
    json withDevice(json params) {
        for (auto& [key, value] : params.items())
            if (value == "$device") value = f.device.value();
        return params;
    }
};

// The returned function refers to o and is valid only while o lives, here within one send(). The
// same holds for the two makers below.
std::function<void(const Field&)> messageFailure(PayOutcome& o) {
    return [&o](const Field& m) { ++o.failures, o.message = m; };
}
std::function<void(const Field&, const Field&)> codeFailure(PayOutcome& o) {
    return [&o](const Field& m, const Field& c) { ++o.failures, o.message = m, o.code = c; };
}
std::function<void()> noPayment(PayOutcome& o) {
    return [&o] { ++o.noPayment; };
}

// The three orders as one table: path, how to send, and the key holding the result code.
struct OrderRow {
    const char* name;
    std::string path;
    // Web payment and the payment app answer under "z" and "b", WeChat under "code" and "msg"; the
    // tests build their replies from these keys.
    const char* codeKey;
    const char* messageKey;
    std::function<void(PayRequests&, const PayOrder&, PayOutcome&)> send;
};

// The order of the rows matters: OrderFailuresWithoutAnswer takes web payment as 0, the payment
// app as 1 and WeChat as 2.
std::vector<OrderRow> orderRows() {
    return {
        {"web payment", std::string(path::kWebPayOrder), "z", "b",
         [](PayRequests& p, const PayOrder& order, PayOutcome& o) {
             p.doH5Pay(order, [&o](const NotifyServer& n) { ++o.successes, o.url = n.url, o.message = n.messge; },
                       noPayment(o), messageFailure(o));
         }},
        {"payment app", std::string(path::kAlipayAppOrder), "z", "b",
         [](PayRequests& p, const PayOrder& order, PayOutcome& o) {
             p.doAlipayAppPay(order, path::kAlipayAppOrder, [&o](const AlipayInfo& a) { ++o.successes, o.url = a.signStr; },
                              noPayment(o), messageFailure(o));
         }},
        {"WeChat", std::string(path::kWxOrderOther), "code", "msg",
         [](PayRequests& p, const PayOrder& order, PayOutcome& o) {
             p.doWxPay(order, path::kWxOrderOther, [&o](const NotifyServer& n) { ++o.successes, o.url = n.url; },
                       noPayment(o), messageFailure(o));
         }},
    };
}

TEST_F(PayRequestsTest, OrdersSendTheirKeys) {
    // "p" is the full price and "b" the amount after the discount "xx". "z" is missing because it
    // differs by order and is added per row.
    const json common = {{"p", "6.00"}, {"xx", "0.5"}, {"b", "5.50"}, {"cid", "c9"}, {"c", "player"}, {"d", "r1"},
                         {"e", "s1"}, {"f", "g-42"}, {"x", "G100"}, {"y", "钻石x60"}, {"j", "app-7"}, {"k", "agent-1"},
                         {"tr", "sub-1"}, {"h", "$device"}, {"l", "钻石"}, {"n", "cp-ext"}, {"os", "ios"}};
    // The payment app sends "zfb" although the sample order says "wx", so that request does not
    // take its kind from payType.
    const std::pair<const char*, const char*> kinds[] = {{"web payment", "wx"}, {"payment app", "zfb"}, {"WeChat", "wx"}};
    PayOrder order = sampleOrder();
    for (const OrderRow& row : orderRows()) {
        SCOPED_TRACE(row.name);
        send([&](PayRequests& p, PayOutcome& o) { row.send(p, order, o); });
        const auto request = f.fake.lastRequest(row.path);
        ASSERT_TRUE(request);
        // The payment app's order is the one sent unscrambled; the other two go out scrambled.
        EXPECT_EQ(request->scrambled, row.path != path::kAlipayAppOrder);
        json expected = withDevice(common);
        for (const auto& [name, kind] : kinds)
            if (std::string(name) == row.name) expected["z"] = kind;
        EXPECT_EQ(request->params, expected);
        // A nil coupon leaves "cid" out.
        PayOrder noCoupon = order;
        noCoupon.cid = std::nullopt;
        send([&](PayRequests& p, PayOutcome& o) { row.send(p, noCoupon, o); });
        EXPECT_FALSE(f.fake.lastRequest(row.path)->params.contains("cid"));
    }
}

TEST_F(PayRequestsTest, NoPaymentNeededIsItsOwnOutcome) {
    for (const OrderRow& row : orderRows()) {
        SCOPED_TRACE(row.name);
        // Builds a reply that suits each of the three orders: the code and message go under the
        // row's own keys, and "c" and "data" both carry a payload, so that a success does not fail
        // for want of one.
        const auto reply = [&](json code, json message) {
            f.fake.setReply(row.path, {{row.codeKey, code}, {row.messageKey, message}, {"c", "sig"}, {"data", "http://u"}});
            return send([&](PayRequests& p, PayOutcome& o) { row.send(p, sampleOrder(), o); });
        };
        // Code 11 is accepted as a number and, below, as text. It must fire just the no-payment
        // callback, neither success nor failure.
        const PayOutcome free = reply(json(11), json("无需支付"));
        EXPECT_EQ(free.noPayment, 1);
        EXPECT_EQ(free.calls(), 0);
        EXPECT_EQ(reply(json("11"), json("x")).noPayment, 1);
        // A refusal whose message is "11" stays a refusal.
        const PayOutcome refused = reply(json(0), json("11"));
        EXPECT_EQ(refused.noPayment, 0);
        EXPECT_EQ(refused.failures, 1);
        EXPECT_EQ(refused.message, json("11"));
        const PayOutcome paid = reply(json("1"), json("ok"));
        EXPECT_EQ(paid.successes, 1);
        EXPECT_EQ(paid.noPayment + paid.failures, 0);
    }
}

TEST_F(PayRequestsTest, OrderFailuresWithoutAnswer) {
    struct Case {
        const char* name;
        Fault fault;
        Field webMessage, wxMessage;
    };
    const json serverError = "服务器错误";
    // The two orders differ only on an undecodable reply: web payment fails with no message,
    // WeChat with the server-error text. A dropped connection gives both that text.
    const Case cases[] = {
        {"undecodable", Fault::PlainJson, std::nullopt, serverError},
        {"dropped", Fault::DropConnection, serverError, serverError},
    };
    const std::vector<OrderRow> rows = orderRows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The payment app is left out of this loop and gets its own fault at the end, because its
        // order is answered as a form. The pointers into rows also tell web payment from WeChat
        // when the expected message is chosen.
        for (const OrderRow* row : {&rows[0], &rows[2]}) {
            f.fake.setFault(row->path, c.fault);
            const PayOutcome o = send([&](PayRequests& p, PayOutcome& o) { row->send(p, sampleOrder(), o); });
            EXPECT_EQ(o.failures, 1) << row->name;
            EXPECT_EQ(o.message, row == &rows[0] ? c.webMessage : c.wxMessage) << row->name;
        }
    }
    // The form order fails on a reply that is not JSON.
    f.fake.setRawFormReply(rows[1].path, "busy", "text/html");
    const PayOutcome form = send([&](PayRequests& p, PayOutcome& o) { rows[1].send(p, sampleOrder(), o); });
    EXPECT_EQ(form.message, serverError);
}

TEST_F(PayRequestsTest, BalancePaymentsSendTheirKeysAndTheCodeAsItStands) {
    struct Row {
        const char* kind;
        std::string path;
        std::function<void(PayRequests&, const PayOrder&, PayOutcome&)> send;
    };
    // Makes the success callback for a given outcome. The rows capture this maker by reference, so
    // it has to outlive them.
    const auto success = [](PayOutcome& o) { return [&o](const BalancePayResult& r) { ++o.successes, o.url = r.orderID; }; };
    const Row rows[] = {
        {"ptb", std::string(path::kPayWithPtb), [&](PayRequests& p, const PayOrder& order, PayOutcome& o) { p.doPtbPay(order, success(o), codeFailure(o)); }},
        {"djq", std::string(path::kPayWithVouchers), [&](PayRequests& p, const PayOrder& order, PayOutcome& o) { p.doDjqPay(order, success(o), codeFailure(o)); }},
        {"xb", std::string(path::kPayWithStarCoins), [&](PayRequests& p, const PayOrder& order, PayOutcome& o) { p.doStarsPay(order, success(o), codeFailure(o)); }},
    };
    f.fake.addAccount("player", "pw");
    f.fake.setBalances("player", "100", "100", "100");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        const PayOutcome paid = send([&](PayRequests& p, PayOutcome& o) { row.send(p, sampleOrder(), o); });
        EXPECT_EQ(paid.successes, 1);
        // The keys are not those of the orders above: "c" is the device here and the user there,
        // "x" the role here and the order number there. The two key lists must therefore stay
        // separate.
        json expected = withDevice({{"z", row.kind}, {"p", "6.00"}, {"b", "5.50"}, {"cid", "c9"}, {"c", "$device"},
                                    {"d", "app-7"}, {"e", "agent-1"}, {"f", "player"}, {"x", "r1"}, {"h", "s1"},
                                    {"j", "g-42"}, {"k", "钻石"}, {"l", "钻石x60"}, {"y", "cp-ext"}, {"tr", "sub-1"},
                                    {"os", "ios"}});
        // Only the platform-coin payment sends the discount; none sends the order number.
        if (row.path == path::kPayWithPtb) expected["xx"] = "0.5";
        EXPECT_EQ(f.fake.lastRequest(row.path)->params, expected);

        // The message has to come from "c"; the text under "b" is a decoy. The code is handed on
        // as it arrived, as the text "0".
        f.fake.setReply(row.path, {{"z", "0"}, {"c", "余额不足"}, {"b", "not this"}});
        const PayOutcome refused = send([&](PayRequests& p, PayOutcome& o) { row.send(p, sampleOrder(), o); });
        EXPECT_EQ(refused.message, json("余额不足"));
        EXPECT_EQ(refused.code, json("0"));
        // A lost connection brings no code from the server, yet the failure carries "501" with the
        // server-error text. An undecodable reply, tried next, gives neither, so callers must
        // expect an empty message and code.
        f.fake.setFault(row.path, Fault::DropConnection);
        const PayOutcome lost = send([&](PayRequests& p, PayOutcome& o) { row.send(p, sampleOrder(), o); });
        EXPECT_EQ(lost.message, json("服务器错误"));
        EXPECT_EQ(lost.code, json("501"));
        f.fake.setFault(row.path, Fault::PlainJson);
        const PayOutcome undecodable = send([&](PayRequests& p, PayOutcome& o) { row.send(p, sampleOrder(), o); });
        EXPECT_EQ(undecodable.failures, 1);
        EXPECT_FALSE(undecodable.message);
        EXPECT_FALSE(undecodable.code);
    }
    // Of the four sends per purse only the first was paid: 100 - 5.50 = 94.5. At the full price of
    // 6.00 only 94 would be left.
    const auto account = f.fake.account("player");
    // Each purse paid the order once, at its amount after the coupon ("b").
    EXPECT_EQ(account->ptb, "94.5");
    EXPECT_EQ(account->vouchers, "94.5");
}

TEST_F(PayRequestsTest, TopUps) {
    PayOutcome alipay = send([](PayRequests& p, PayOutcome& o) {
        p.doBuyPtbByAlipay("30", [&o](const AlipayInfo& a) { ++o.successes, o.url = a.signStr; }, messageFailure(o));
    });
    EXPECT_EQ(alipay.successes, 1);
    EXPECT_TRUE(alipay.url && alipay.url->get<std::string>().starts_with("signed-topup-"));
    EXPECT_EQ(f.fake.lastRequest(std::string(path::kTopUpAlipay))->params,
              withDevice({{"z", "zfb"}, {"b", "30"}, {"c", "player"}, {"os", "ios"}, {"h", "$device"}, {"j", "g-42"},
                          {"k", "agent-1"}}));
    // A numeric 1 counts as success for a top-up, unlike in the queries tested below, where only
    // the text "1" does.
    f.fake.setReply(std::string(path::kTopUpWx), {{"z", 1}, {"b", "去支付"}, {"c", "http://pay.invalid/t"}});
    PayOutcome wx = send([](PayRequests& p, PayOutcome& o) {
        p.doBuyPtbByWx("30", [&o](const NotifyServer& n) { ++o.successes, o.url = n.url, o.message = n.messge; },
                       messageFailure(o));
    });
    EXPECT_EQ(wx.url, json("http://pay.invalid/t"));
    EXPECT_EQ(wx.message, json("去支付"));
    EXPECT_EQ(f.fake.lastRequest(std::string(path::kTopUpWx))->params["z"], "wx");
    // Code 2 is a refusal although it is not 0, and its "b" becomes the failure's message. The
    // null success callback is not reached on this path.
    f.fake.setReply(std::string(path::kTopUpWx), {{"z", 2}, {"b", "关闭"}});
    EXPECT_EQ(send([](PayRequests& p, PayOutcome& o) { p.doBuyPtbByWx("30", nullptr, messageFailure(o)); }).message,
              json("关闭"));
}

TEST_F(PayRequestsTest, QueriesSucceedOnTheTextOneOnly) {
    struct Row {
        const char* name;
        std::string path;
        const char* codeKey;
        const char* messageKey;
        std::function<void(PayRequests&, PayOutcome&)> send;
        json params;
    };
    const Row rows[] = {
        {"platform coins", std::string(path::kPtbBalance), "z", "c",
         [](PayRequests& p, PayOutcome& o) { p.getMyPtbMoney([&o](const GetMyPtbResult& r) { ++o.successes, o.url = r.ptb; }, messageFailure(o)); },
         {{"z", "app-7"}, {"b", "player"}}},
        {"vouchers", std::string(path::kVoucherBalance), "z", "c",
         [](PayRequests& p, PayOutcome& o) { p.getMyDiscountMoney([&o](const GetMyDiscountResult& r) { ++o.successes, o.url = r.discountNum; }, messageFailure(o)); },
         {{"z", "app-7"}, {"b", "player"}, {"c", "g-42"}}},
        {"contacts", std::string(path::kServiceContacts), "code", "msg",
         [](PayRequests& p, PayOutcome& o) { p.getServiceQQAndPhone([&o](const HelpQQAndTel&) { ++o.successes; }, messageFailure(o)); },
         {{"z", "app-7"}}},
        {"records", std::string(path::kPayRecords), "code", "msg",
         [](PayRequests& p, PayOutcome& o) { p.payRecords("1", std::nullopt, [&o](const OrderRecords&) { ++o.successes; }, messageFailure(o)); },
         {{"z", "player"}, {"b", "app-7"}, {"c", "1"}, {"d", ""}}},
        {"game detail", std::string(path::kGameDetail), "code", "msg",
         [](PayRequests& p, PayOutcome& o) { p.getGameDetailInfo([&o](const Field& d) { ++o.successes, o.url = d; }, messageFailure(o)); },
         {{"z", "app-7"}, {"b", "g-42"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        f.fake.setReply(row.path, {{row.codeKey, "1"}, {row.messageKey, "m"}, {"b", "7"}, {"data", {{"k", 1}}}});
        EXPECT_EQ(send(row.send).successes, 1);
        // Compared whole, so an extra key fails too. The records query sends its missing last
        // argument as an empty "d", where the orders leave a missing coupon out.
        EXPECT_EQ(f.fake.lastRequest(row.path)->params, row.params);
        f.fake.setReply(row.path, {{row.codeKey, 1}, {row.messageKey, "number one"}});
        const PayOutcome number = send(row.send);
        EXPECT_EQ(number.failures, 1);
        EXPECT_EQ(number.message, json("number one"));
        f.fake.setFault(row.path, Fault::DropConnection);
        // The queries report a dropped connection with their own text, not with the server-error
        // text of the orders.
        EXPECT_EQ(send(row.send).message, json("无法连接服务器"));
    }
}

TEST_F(PayRequestsTest, PayWaysGiveTheFirstEntryWhoseZIs2) {
    const std::string path(path::kPayWays);
    const auto ask = [&] {
        return send([](PayRequests& p, PayOutcome& o) {
            p.getPayWays([&o](const Field& way) { ++o.successes, o.url = way; }, messageFailure(o));
        });
    };
    // "z" matches as the text "2" or the number 2, so the second and third entries both qualify
    // and their order decides. What the callback gets is the entry's "d", not the entry.
    f.fake.setPayWays(json::array({json{{"z", 1}, {"d", "first"}}, json{{"z", "2"}, {"d", "second"}}, json{{"z", 2}, {"d", "third"}}}));
    const PayOutcome found = ask();
    EXPECT_EQ(found.successes, 1);
    EXPECT_EQ(found.url, json("second"));
    EXPECT_EQ(f.fake.lastRequest(path)->params, withDevice({{"z", "app-7"}, {"b", "g-42"}, {"h", "$device"}, {"os", "ios"}}));
    // No entry has 2, and the bare 3 is not even an object: it is skipped, and neither callback
    // runs. Data that is not a list, tried next, ends in the same silence, so a caller cannot
    // count on being called back.
    f.fake.setPayWays(json::array({json{{"z", 1}, {"d", "first"}}, json(3)}));
    EXPECT_EQ(ask().calls(), 0);
    f.fake.setReply(path, {{"code", "1"}, {"data", "not a list"}});
    EXPECT_EQ(ask().calls(), 0);
    f.fake.setReply(path, {{"code", "0"}, {"msg", "关闭"}});
    EXPECT_EQ(ask().message, json("关闭"));
}

TEST_F(PayRequestsTest, WebOrdersSettleAfterTheServersPolls) {
    // The first two polls answer "0" and the third "1", which is why the loop below asks three
    // times.
    f.fake.setPollsUntilPaid(2);
    const PayOutcome ordered = send([](PayRequests& p, PayOutcome& o) {
        p.doH5Pay(sampleOrder(), [&o](const NotifyServer& n) { ++o.successes, o.url = n.url; }, noPayment(o),
                  messageFailure(o));
    });
    ASSERT_EQ(ordered.successes, 1);
    EXPECT_TRUE(ordered.url && ordered.url->get<std::string>().starts_with("http://pay.invalid/h5/"));
    std::vector<Field> answers;
    for (int poll = 0; poll < 3; ++poll) {
        Params params;
        params.setOPField("z", f.vale.userName());
        // Both callbacks set this, so a failed post ends the wait as well; it adds no answer, and
        // the comparison at the end then fails on the shorter list. The callbacks refer to locals
        // of this round, so the wait must finish before the round ends.
        bool done = false;
        f.transport->postScrambled(f.transport->addressFor(path::kOrderStatus), params,
                                   [&](std::optional<json> reply) { answers.push_back(replyMember(reply, "z")), done = true; },
                                   [&](auto) { done = true; });
        ASSERT_TRUE(f.pumpUntil([&] { return done; }));
    }
    EXPECT_EQ(answers, (std::vector<Field>{json("0"), json("0"), json("1")}));
}

}  // namespace
}  // namespace hv
