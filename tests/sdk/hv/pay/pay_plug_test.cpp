// The payment service bridge: results through the URL return, accepted once and only for the
// payment started here.
#include "sdk/hv/pay/pay_plug.h"

#include "../hv_test_kit.h"

#include "tests/support/app_fixture.h"

#include <gtest/gtest.h>

namespace {

using hv::HVPayPlug;
using hv::PayError;
using platform::pay::PaymentApp;
using platform::pay::PaymentResult;

// The application's URL entry routes the return scheme's "safepay" addresses to the plug.
struct PlugRoute : platform::ui::ApplicationDelegate {
    // Set by PlugKit before the route is installed; openURL uses it unchecked.
    HVPayPlug* plug = nullptr;
    // Counts the addresses the plug accepted, which shows a replayed or foreign return being
    // turned away even where no report would reveal it.
    int taken = 0;
    bool openURL(platform::ui::Application&, std::string_view url, const nlohmann::json&) override {
        const bool took = plug->handlePaymentReturn(url);
        taken += took;
        return took;
    }
};

// A signed order as the account server gives it: its number among the signed fields.
constexpr const char* kOrder = "partner=\"p\"&out_trade_no=\"ORD-1\"&sign=\"s\"";

// What the plug's block received in one call. The default payWay of 99 differs from the 0 that pay
// uses, so a block that passed nothing on would be noticed.
struct Reported {
    unsigned payWay = 99;
    std::string status;
    std::optional<PayError> error;
};

struct PlugKit {
    hv::testing::SdkFixture sdk;
    platform::ui::testing::AppFixture f;
    PaymentApp service{f.app};
    std::vector<std::string> logs;
    HVPayPlug plug{service, sdk.vale, [this](std::string_view line) { logs.emplace_back(line); }};
    std::shared_ptr<PlugRoute> route = std::make_shared<PlugRoute>();
    std::vector<Reported> reports;

    PlugKit() {
        route->plug = &plug;
        f.app.setDelegate(route);
    }
    // Starts an app payment the way a caller does: the signed order and payWay first, then doPay,
    // which reads them. The block captures this kit, so the kit must outlive the payment.
    void pay(const std::string& order) {
        plug.alipayInfo.signStr = order;
        plug.payWay = 0;
        plug.doPay([this](unsigned way, const std::string& status, const std::optional<PayError>& error) {
            reports.push_back({way, status, error});
        });
    }
};

// Success carries no error. Otherwise the status number becomes the error's code and the memo its
// errorInfo, with 6001 worded as a cancellation. An empty status counts as a failure with code 0,
// and its empty memo is kept as an empty string, not as missing.
TEST(PayPlug, ResultsBecomeStatusTextsAndErrors) {
    struct Case {
        PaymentResult result;
        std::string status;
        std::optional<std::string> domain;
        std::int64_t code;
        hv::Field errorInfo;
    } cases[] = {
        {{"9000", "paid"}, "充值成功", std::nullopt, 0, std::nullopt},
        {{"6001", "用户中途取消"}, "取消充值", "支付失败,用户取消支付", 6001, nlohmann::json("用户中途取消")},
        {{"4000", "系统异常"}, "充值失败", "支付失败", 4000, nlohmann::json("系统异常")},
        {{"", ""}, "充值失败", "支付失败", 0, nlohmann::json("")},
    };
    for (const auto& c : cases) {
        PlugKit kit;
        kit.service.setAnswer(c.result);
        kit.pay(kOrder);
        ASSERT_EQ(kit.service.orders().size(), 1u);
        EXPECT_EQ(kit.service.orders()[0].orderString, kOrder);
        EXPECT_EQ(kit.service.orders()[0].scheme, "HolvetAliPaySchemeg-42");
        // The result comes back on a later loop turn, so the payment is still pending here and is
        // cleared once the loop has run.
        EXPECT_TRUE(kit.plug.paymentPending());
        kit.f.loop.runUntilIdle();
        ASSERT_EQ(kit.reports.size(), 1u) << c.result.resultStatus;
        EXPECT_EQ(kit.reports[0].payWay, 0u);
        EXPECT_EQ(kit.reports[0].status, c.status);
        ASSERT_EQ(kit.reports[0].error.has_value(), c.domain.has_value());
        if (c.domain) {
            EXPECT_EQ(kit.reports[0].error->domain, *c.domain);
            EXPECT_EQ(kit.reports[0].error->code, c.code);
            EXPECT_EQ(kit.reports[0].error->errorInfo, c.errorInfo);
        }
        EXPECT_EQ(kit.plug.alipayResultDic.value("resultStatus", "?"), c.result.resultStatus);
        EXPECT_FALSE(kit.plug.paymentPending());
    }
}

// For payWay 1 the plug keeps the block and does nothing else, even though a signed text is set.
TEST(PayPlug, OtherPayWaysStoreTheBlockAndStartNothing) {
    PlugKit kit;
    kit.plug.alipayInfo.signStr = "signed";
    kit.plug.payWay = 1;
    kit.plug.doPay([&](unsigned, const std::string&, const std::optional<PayError>&) { kit.reports.push_back({}); });
    EXPECT_TRUE(kit.plug.block);
    EXPECT_TRUE(kit.service.orders().empty());
    EXPECT_FALSE(kit.plug.paymentPending());
}

// Each block uses a fresh kit, so no pending payment carries over from one case to the next.
TEST(PayPlug, AcceptsOneResultOnlyForThePaymentItStarted) {
    // Nothing pending: a forged return reports nothing.
    {
        PlugKit kit;
        // The block is stored directly, without doPay. A result that slipped through would
        // therefore be reported, and the empty list means it was refused.
        kit.plug.block = [&](unsigned, const std::string&, const std::optional<PayError>&) { kit.reports.push_back({}); };
        EXPECT_FALSE(kit.f.app.handleOpenURL("HolvetAliPaySchemeg-42://safepay/?resultStatus=9000"));
        EXPECT_TRUE(kit.reports.empty());
        EXPECT_TRUE(kit.plug.alipayResultDic.is_null());
    }
    // One result per payment; a replayed one goes nowhere.
    {
        PlugKit kit;
        kit.pay(kOrder);
        kit.service.finishLatest({"9000", ""});
        // Both returns are queued before the loop runs. The first clears the pending payment, so
        // the second finds nothing to match and taken stays at 1.
        kit.service.finishLatest({"9000", ""});
        kit.f.loop.runUntilIdle();
        EXPECT_EQ(kit.reports.size(), 1u);
        EXPECT_EQ(kit.route->taken, 1);
    }
    // A result naming another order is ignored; the payment's own then counts.
    {
        PlugKit kit;
        // The pending number is ORD-1. The address ending in ORD-1%00 decodes to that text plus a
        // NUL, so it must be compared by full length; a C string comparison would stop early and
        // accept it.
        kit.pay(kOrder);
        // Another order, an empty one or none at all is not this payment's result.
        for (const char* address : {"HolvetAliPaySchemeg-42://safepay/?resultStatus=9000&out_trade_no=ORD-2",
                                    "HolvetAliPaySchemeg-42://safepay/?resultStatus=9000&out_trade_no=",
                                    "HolvetAliPaySchemeg-42://safepay/?resultStatus=9000&out_trade_no=ORD-1%00",
                                    "HolvetAliPaySchemeg-42://safepay/?resultStatus=9000"})
            EXPECT_FALSE(kit.f.app.handleOpenURL(address)) << address;
        EXPECT_TRUE(kit.reports.empty());
        // A refused address does not use up the payment, otherwise a foreign return could block
        // the true result.
        EXPECT_TRUE(kit.plug.paymentPending());
        kit.service.finishLatest({"6001", "m"});
        kit.f.loop.runUntilIdle();
        ASSERT_EQ(kit.reports.size(), 1u);
        EXPECT_EQ(kit.reports[0].status, "取消充值");
    }
    // Another scheme, another host or a malformed query: not a result.
    {
        PlugKit kit;
        kit.pay(kOrder);
        // Every address names the right order, so the refusal comes from the one part that is
        // wrong: the scheme, the host or the cut-off escape %9.
        for (const char* address : {"HolvetAliPaySchemeg-43://safepay/?resultStatus=9000&out_trade_no=ORD-1",
                                    "HolvetAliPaySchemeg-42://HOL_QUICK&x/?resultStatus=9000&out_trade_no=ORD-1",
                                    "HolvetAliPaySchemeg-42://safepay/?resultStatus=%9&out_trade_no=ORD-1"})
            EXPECT_FALSE(kit.plug.handlePaymentReturn(address)) << address;
        EXPECT_TRUE(kit.reports.empty());
        // The scheme is compared without case, as addresses arrive lower-cased.
        EXPECT_TRUE(
            kit.plug.handlePaymentReturn("holvetalipayschemeg-42://safepay/?resultStatus=9000&out_trade_no=ORD-1"));
        EXPECT_EQ(kit.reports.size(), 1u);
    }
}

// Without a usable order number the plug does not even open the payment app. The cases are an
// empty signed text, no out_trade_no field, an empty number and one that decodes to a NUL inside.
TEST(PayPlug, NoSignedOrderStartsNothing) {
    PlugKit kit;
    kit.plug.payWay = 0;
    kit.plug.doPay({});
    EXPECT_TRUE(kit.service.orders().empty());
    EXPECT_FALSE(kit.plug.paymentPending());
    // An order without its number could never be told from another payment's result.
    for (const char* order : {"signed-order-7", "partner=\"p\"&out_trade_no=\"\"&sign=\"s\"",
                              "out_trade_no=\"A%00B\"&sign=\"s\""}) {
        kit.pay(order);
        EXPECT_TRUE(kit.service.orders().empty()) << order;
        EXPECT_FALSE(kit.plug.paymentPending()) << order;
    }
}

// The plug still claims the address and stores the result when it has no block to call. payWay is
// left at its default here, which also starts an app payment.
TEST(PayPlug, AResultWithoutABlockIsStoredAndGoesNowhere) {
    PlugKit kit;
    kit.plug.alipayInfo.signStr = kOrder;
    kit.plug.doPay({});
    kit.service.finishLatest({"9000", "x"});
    kit.f.loop.runUntilIdle();
    EXPECT_EQ(kit.route->taken, 1);
    EXPECT_EQ(kit.plug.alipayResultDic.value("memo", ""), "x");
}

}  // namespace
