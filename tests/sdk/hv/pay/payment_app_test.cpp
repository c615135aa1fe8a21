// The payment app stand-in: orders recorded, results returned through the application's URL entry.
#include "platform/pay/payment_app.h"

#include "tests/support/app_fixture.h"

#include <gtest/gtest.h>

namespace {

using platform::pay::PaymentApp;
using platform::pay::PaymentResult;

struct RecordingDelegate : platform::ui::ApplicationDelegate {
    std::vector<std::string> opened;
    bool openURL(platform::ui::Application&, std::string_view url, const nlohmann::json&) override {
        opened.emplace_back(url);
        return true;
    }
};

struct StandIn {
    platform::ui::testing::AppFixture f;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    PaymentApp service{f.app};
    StandIn() { f.app.setDelegate(delegate); }
};

// Covers the three ways an order can go: unanswered, answered by itself once setAnswer was called,
// and answered by hand with finishLatest.
TEST(PaymentAppStandIn, ReturnsTheResultOnTheNextLoopTurnOnlyWhenAnswered) {
    StandIn s;
    EXPECT_TRUE(s.service.payOrder("a=1&out_trade_no=\"T-9\"", "HolvetAliPaySchemeg1", {}));
    s.f.loop.runUntilIdle();
    // With no answer set, the order is recorded but the application gets no address.
    EXPECT_TRUE(s.delegate->opened.empty());
    ASSERT_EQ(s.service.orders().size(), 1u);
    EXPECT_EQ(s.service.orders()[0].orderString, "a=1&out_trade_no=\"T-9\"");
    EXPECT_EQ(s.service.orders()[0].scheme, "HolvetAliPaySchemeg1");

    s.service.setAnswer(PaymentResult{"6001", "用户 取消&"});
    EXPECT_TRUE(s.service.payOrder("b=2", "HolvetAliPaySchemeg1", {}));
    EXPECT_TRUE(s.delegate->opened.empty()) << "not before the loop turns";
    s.f.loop.runUntilIdle();
    // Just one address arrives: setting an answer does not reach back to the order placed before
    // it.
    ASSERT_EQ(s.delegate->opened.size(), 1u);
    const auto result = PaymentApp::resultOfAddress(s.delegate->opened[0]);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, (nlohmann::json{{"resultStatus", "6001"}, {"memo", "用户 取消&"}}));
    EXPECT_EQ(s.delegate->opened[0].rfind("HolvetAliPaySchemeg1://safepay/?resultStatus=6001&memo=", 0), 0u);

    // finishLatest sends a further result for an order already answered, which is how the plug's
    // tests replay one.
    EXPECT_TRUE(s.service.finishLatest({"9000", ""}));
    s.f.loop.runUntilIdle();
    ASSERT_EQ(s.delegate->opened.size(), 2u);
    EXPECT_EQ(PaymentApp::resultOfAddress(s.delegate->opened[1])->value("resultStatus", ""), "9000");
}

// A scheme must be a bare name: empty text, a space or :// inside is refused. An order one byte
// over the limit is refused too.
TEST(PaymentAppStandIn, RefusesBadSchemesAndOversizedOrders) {
    StandIn s;
    // An answer is set so that an order accepted by mistake would also show up as an opened
    // address.
    s.service.setAnswer(PaymentResult{"9000", ""});
    EXPECT_FALSE(s.service.payOrder("x", "", {}));
    EXPECT_FALSE(s.service.payOrder("x", "bad scheme", {}));
    EXPECT_FALSE(s.service.payOrder("x", "a://b", {}));
    EXPECT_FALSE(s.service.payOrder(std::string(PaymentApp::kMaxOrderBytes + 1, 'o'), "ok", {}));
    s.f.loop.runUntilIdle();
    EXPECT_TRUE(s.service.orders().empty());
    EXPECT_TRUE(s.delegate->opened.empty());
    // Refused orders are not recorded, so there is nothing to finish.
    EXPECT_FALSE(s.service.finishLatest({"9000", ""}));
}

TEST(PaymentAppStandIn, ReadsResultAddressesAndOrderReferences) {
    struct Case {
        std::string address;
        // nullopt means the address is not a result at all: a bad escape, another host, a longer
        // path or no scheme. An empty object is a result address that has no fields.
        std::optional<nlohmann::json> result;
    } cases[] = {
        {"s1://safepay/?resultStatus=9000&memo=ok", nlohmann::json{{"resultStatus", "9000"}, {"memo", "ok"}}},
        {"s1://safepay/", nlohmann::json::object()},
        {"s1://safepay/?memo=%E5%A5%BD", nlohmann::json{{"memo", "好"}}},
        {"s1://safepay/?memo=%zz", std::nullopt},
        {"s1://other/?resultStatus=9000", std::nullopt},
        {"s1://safepay/x?resultStatus=9000", std::nullopt},
        {"safepay/?resultStatus=9000", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(PaymentApp::resultOfAddress(c.address), c.result) << c.address;

    // The surrounding quotes are not part of the number.
    EXPECT_EQ(PaymentApp::orderReference("partner=\"1\"&out_trade_no=\"A-1\"&sign=x"), "A-1");
    // The number is percent-decoded, so %2B becomes a plus sign. The same decoding is why A%00B
    // below is refused.
    EXPECT_EQ(PaymentApp::orderReference("out_trade_no=B%2B2"), "B+2");
    EXPECT_EQ(PaymentApp::orderReference("signed-order-7"), std::nullopt);
    // The field name must match as a whole; a name that merely ends in out_trade_no does not
    // count.
    EXPECT_EQ(PaymentApp::orderReference("xout_trade_no=1"), std::nullopt);
    // A number that is empty, holds a NUL or runs to thousands of bytes names no order.
    EXPECT_EQ(PaymentApp::orderReference("out_trade_no=\"\""), std::nullopt);
    EXPECT_EQ(PaymentApp::orderReference("out_trade_no=\"A%00B\""), std::nullopt);
    EXPECT_EQ(PaymentApp::orderReference("out_trade_no=" + std::string(3000, '7')), std::nullopt);
}

// Three orders more than the limit are placed, so o0, o1 and o2 are dropped from the front and o3
// is the oldest one left.
TEST(PaymentAppStandIn, KeepsOnlyTheLatestOrders) {
    StandIn s;
    for (size_t i = 0; i < PaymentApp::kMaxRecordedOrders + 3; ++i)
        ASSERT_TRUE(s.service.payOrder("o" + std::to_string(i), "s", {}));
    ASSERT_EQ(s.service.orders().size(), PaymentApp::kMaxRecordedOrders);
    EXPECT_EQ(s.service.orders().front().orderString, "o3");
}

}  // namespace
