// The pay result notice and the order-status poll: web returns, app results, the free outcome and
// the caller's blocks by outcome.
#include "pay_kit.h"

#include "platform/ui/navigation_controller.h"

namespace {

namespace ui = platform::ui;
using hv::HVNewPayVC;
using hv::testing::PayKit;

// Compared exactly with the recorded request paths, so the spelling and case must be those the
// cashier sends.
constexpr const char* kPoll = "Pay/getUserSuccess";

// A cashier brought to the point where the player has returned from the web page and the order
// poll has begun. Tests then drive the poll with tick.
struct WebPay : PayKit {
    std::shared_ptr<HVNewPayVC> cashier;

    // Opens the cashier on the web way, places the order and comes back from the payment page.
    explicit WebPay(int pollsUntilPaid) {
        sdk.fake.setPollsUntilPaid(pollsUntilPaid);
        // The braces build an array with one object, {"z": 2}, which makes the web way the one
        // doPay uses.
        setPayWays(nlohmann::json::array({{{"z", 2}}}));
        cashier = openLoaded();
        // A constructor cannot use ASSERT, so it leaves early and each test asserts cashier before
        // going on.
        if (!cashier) return;
        cashier->doPay();
        // The second controller on the stack is the payment page. Leaving the application before
        // it is pushed would not exercise the return from it.
        EXPECT_TRUE(waitFor([&] { return cashier->navigationController()->viewControllers().size() == 2; }));
        settle();
        // Resigning and activating stand for the trip to the payment app and back. On the return
        // the cashier pops the web page, shows the notice and sends its first poll.
        f.app.resignActive();
        f.app.activate();
        loop().runUntilIdle();
        settle();
    }
    // Moves the clock to the poll's next tick and waits for its request.
    void tick(size_t expected) {
        // The two steps add up to exactly one poll period. expected is the running total of
        // requests, not an increase, so passing the same number again says that the tick sent
        // nothing.
        loop().advance(HVNewPayVC::kPollSeconds - 1.0);
        loop().advance(1.0);
        EXPECT_TRUE(waitFor([&] { return requestsTo(kPoll) == expected; })) << requestsTo(kPoll) << " for " << expected;
    }
    std::string status() { return cashier->noticeView().statusL().text(); }
};

// With two unpaid answers set, the request sent on return and the one at the first tick stay
// unconfirmed, and the third request brings success.
TEST(PayNotice, AWebPaymentConfirmedOnTheThirdTickReportsSuccess) {
    WebPay pay(2);
    ASSERT_TRUE(pay.cashier);
    EXPECT_EQ(pay.cashier->navigationController()->viewControllers().size(), 1u) << "the web page is popped";
    EXPECT_TRUE(pay.cashier->payBtn().enabled());
    EXPECT_TRUE(pay.shown(hv::HVPayNoticeView::kId));
    EXPECT_EQ(pay.status(), "支付中...");
    ASSERT_TRUE(pay.waitFor([&] { return pay.requestsTo(kPoll) == 1; }));
    EXPECT_EQ(pay.lastParams(kPoll), (nlohmann::json{{"z", "player"}})) << "the poll names only the user";
    pay.tick(2);
    // Lets the second reply be handled before the status is read, since tick waits only for the
    // request to be recorded.
    pay.loop().runUntilIdle();
    EXPECT_EQ(pay.status(), "支付中...");
    pay.tick(3);
    ASSERT_TRUE(pay.waitFor([&] { return pay.status() == "支付成功"; }));
    EXPECT_FALSE(pay.cashier->polling());
    // The total stays at 3 because a confirmed poll has stopped its timer.
    pay.tick(3);

    ASSERT_TRUE(pay.tap("hv.payNotice.game"));
    pay.settle();
    ASSERT_EQ(pay.answers.size(), 1u);
    EXPECT_TRUE(pay.answers[0].success);
    EXPECT_EQ(pay.answers[0].message, "支付成功");
    EXPECT_EQ(pay.answers[0].amount, "6");
    EXPECT_FALSE(pay.shown("hv.payNotice.cover"));
    EXPECT_FALSE(pay.root->presentedViewController());
    // The game button closes the cashier without opening an address; the box button is the one
    // that launches iosWapBoxUrl.
    EXPECT_TRUE(pay.f.launched.empty());
}

// One request goes out at once and 30 more on ticks, 31 in all. After that the poll stops by
// itself and the notice keeps its pending text, reporting neither success nor failure.
TEST(PayNotice, APollThatNeverConfirmsSendsThirtyOneRequestsThenStops) {
    WebPay pay(1000);
    ASSERT_TRUE(pay.cashier);
    ASSERT_TRUE(pay.waitFor([&] { return pay.requestsTo(kPoll) == 1; }));
    for (size_t n = 2; n <= 31; ++n) pay.tick(n);
    // Five more periods pass to show that no timer is left running.
    for (int i = 0; i < 5; ++i) pay.loop().advance(HVNewPayVC::kPollSeconds);
    pay.loop().runUntilIdle();
    EXPECT_EQ(pay.requestsTo(kPoll), 31u);
    EXPECT_FALSE(pay.cashier->polling());
    EXPECT_EQ(pay.status(), "支付中...");

    // A second poll counts afresh.
    pay.cashier->resume();
    // resume sends its first request at once, the 32nd, and 30 ticks take the total to 62. A count
    // carried over from the first poll would have ended sooner.
    ASSERT_TRUE(pay.waitFor([&] { return pay.requestsTo(kPoll) == 32; }));
    for (size_t n = 33; n <= 62; ++n) pay.tick(n);
    for (int i = 0; i < 5; ++i) pay.loop().advance(HVNewPayVC::kPollSeconds);
    pay.loop().runUntilIdle();
    EXPECT_EQ(pay.requestsTo(kPoll), 62u);
}

// Ten requests belong to the first poll, then loadTimer sends the 11th at once and 30 ticks
// follow, which makes 41. If the old timer survived, each period would send two requests; if its
// count were kept, the total would stop at 31.
TEST(PayNotice, ANewPollReplacesTheRunningOne) {
    WebPay pay(1000);
    ASSERT_TRUE(pay.cashier);
    ASSERT_TRUE(pay.waitFor([&] { return pay.requestsTo(kPoll) == 1; }));
    for (size_t n = 2; n <= 10; ++n) pay.tick(n);
    pay.cashier->loadTimer();
    ASSERT_TRUE(pay.waitFor([&] { return pay.requestsTo(kPoll) == 11; }));
    for (size_t n = 12; n <= 41; ++n) pay.tick(n);
    for (int i = 0; i < 5; ++i) pay.loop().advance(HVNewPayVC::kPollSeconds);
    pay.loop().runUntilIdle();
    EXPECT_EQ(pay.requestsTo(kPoll), 41u);
}

// The server would confirm only after three unpaid answers, and just one poll has been sent, so
// the tap finds the order unconfirmed and the failure block is called.
TEST(PayNotice, ATapBeforeConfirmationReportsFailureAndTheClosedCashierPollsNoMore) {
    WebPay pay(3);
    ASSERT_TRUE(pay.cashier);
    ASSERT_TRUE(pay.waitFor([&] { return pay.requestsTo(kPoll) == 1; }));
    std::weak_ptr<HVNewPayVC> gone = pay.cashier;
    // The test gives up its own reference so that gone can show whether a timer, a block or a page
    // still keeps the closed cashier alive.
    pay.cashier.reset();
    ASSERT_TRUE(pay.tap("hv.payNotice.box"));
    pay.settle();
    ASSERT_EQ(pay.answers.size(), 1u);
    EXPECT_FALSE(pay.answers[0].success);
    EXPECT_EQ(pay.answers[0].message, "支付失败");
    EXPECT_EQ(pay.answers[0].code, "1");
    EXPECT_EQ(pay.f.launched, std::vector<std::string>{"https://box.example/wap"});
    EXPECT_FALSE(pay.shown("hv.payNotice.cover"));
    EXPECT_FALSE(pay.root->presentedViewController());
    EXPECT_TRUE(gone.expired());
    // The server confirms later: nothing more is sent or reported.
    for (int i = 0; i < 10; ++i) pay.loop().advance(HVNewPayVC::kPollSeconds);
    pay.loop().runUntilIdle();
    EXPECT_EQ(pay.requestsTo(kPoll), 1u);
    EXPECT_EQ(pay.answers.size(), 1u);
}

TEST(PayNotice, AnyPaidOrderOfTheUserConfirmsTheWebPayment) {
    // The poll names only the user: the protocol's limit, pinned here. Crediting stays with the
    // server; the client's answer is advisory.
    WebPay pay(1000);
    ASSERT_TRUE(pay.cashier);
    // The reply speaks of a different order, yet its z of 1 is enough for the notice to turn to
    // success.
    pay.sdk.fake.setReply(kPoll, {{"z", "1"}, {"b", "另一个订单已支付"}});
    pay.tick(2);
    ASSERT_TRUE(pay.waitFor([&] { return pay.status() == "支付成功"; }));
    EXPECT_FALSE(pay.cashier->polling());
}

// An app payment takes its outcome from the returned status: 9000 is success, 6001 a cancellation
// and 4000 a failure, and both of the latter report code 1. No order poll is involved.
TEST(PayNotice, AppPaymentsEndInTheOutcomeTable) {
    struct Case {
        std::string status;
        bool success;
        std::string shown, code;
    } cases[] = {
        {"9000", true, "充值成功", ""},
        {"6001", false, "取消充值", "1"},
        {"4000", false, "充值失败", "1"},
    };
    for (const auto& c : cases) {
        PayKit kit;
        kit.setPayWays(nlohmann::json::array({{{"z", 5}}}));
        kit.service.setAnswer(platform::pay::PaymentResult{c.status, "memo"});
        auto cashier = kit.openLoaded();
        ASSERT_TRUE(cashier);
        ASSERT_TRUE(kit.tap("hv.cashier.pay"));
        ASSERT_TRUE(kit.waitFor([&] { return kit.shown(hv::HVPayNoticeView::kId); })) << c.status;
        ASSERT_EQ(kit.service.orders().size(), 1u);
        EXPECT_EQ(kit.service.orders()[0].scheme, "HolvetAliPaySchemeg-42");
        EXPECT_EQ(cashier->noticeView().statusL().text(), c.shown);
        // The pay button stays disabled after an app result, unlike after a web return, where it
        // is enabled again.
        EXPECT_FALSE(cashier->payBtn().enabled());
        EXPECT_FALSE(cashier->polling());
        ASSERT_TRUE(kit.tap("hv.payNotice.game"));
        kit.settle();
        ASSERT_EQ(kit.answers.size(), 1u) << c.status;
        EXPECT_EQ(kit.answers[0].success, c.success);
        EXPECT_EQ(kit.answers[0].message, c.shown);
        EXPECT_EQ(kit.answers[0].code, c.code);
        EXPECT_EQ(kit.requestsTo(kPoll), 0u);
    }
}

// The player gives up on the back item: the order ends cancelled.
TEST(PayNotice, AnAppResultThatNeverComesLeavesOnlyTheBackItem) {
    PayKit kit;
    kit.setPayWays(nlohmann::json::array({{{"z", 5}}}));
    auto cashier = kit.openLoaded();
    ASSERT_TRUE(cashier);
    cashier->doPay();
    // No answer is set, so the order is recorded and nothing comes back. The notice stays away and
    // the pay button stays disabled.
    ASSERT_TRUE(kit.waitFor([&] { return kit.service.orders().size() == 1; }));
    kit.settle();
    EXPECT_FALSE(kit.shown(hv::HVPayNoticeView::kId));
    EXPECT_FALSE(cashier->payBtn().enabled());
    ASSERT_TRUE(kit.tap("hv.page.back"));
    kit.settle();
    ASSERT_EQ(kit.answers.size(), 1u);
    EXPECT_FALSE(kit.answers[0].success);
    // Leaving by the back item reports its own code, which lets the caller tell it from a result
    // given by the payment app.
    EXPECT_EQ(kit.answers[0].code, hv::HVNewPayVC::kCancelledCode);
    EXPECT_FALSE(kit.root->presentedViewController());
}

TEST(PayNotice, AnOrderNeedingNoPaymentIsPaidFree) {
    PayKit kit;
    kit.setPayWays(nlohmann::json::array({{{"z", 5}}}));
    auto cashier = kit.openLoaded();
    ASSERT_TRUE(cashier);
    hv::HVCouponsModel coupon;
    // 6 off an amount of 6 leaves 0. That is the amount sent to the server, and the order then
    // succeeds without reaching the payment app.
    coupon.cid = "5", coupon.pay_money = "1", coupon.coupon_money = "6";
    cashier->applyCoupon(coupon);
    cashier->doPay();
    ASSERT_TRUE(kit.waitFor([&] { return kit.shown(hv::HVPayNoticeView::kId); }));
    EXPECT_EQ(kit.lastParams("Alipayapp/apppayios").value("b", ""), "0");
    EXPECT_EQ(cashier->noticeView().statusL().text(), "支付成功");
    EXPECT_TRUE(cashier->payBtn().enabled());
    EXPECT_TRUE(kit.service.orders().empty());
    ASSERT_TRUE(kit.tap("hv.payNotice.box"));
    kit.settle();
    ASSERT_EQ(kit.answers.size(), 1u);
    EXPECT_TRUE(kit.answers[0].success);
    EXPECT_EQ(kit.answers[0].message, "支付成功");
    EXPECT_EQ(kit.f.launched, std::vector<std::string>{"https://box.example/wap"});
}

}  // namespace

namespace {

// Runs the same trip twice: once the page offers a link the player must follow, once the server
// redirects and the application is launched with no tap.
TEST(PayNotice, TheServersPaymentPageHandsOverToThePaymentAppByLinkOrRedirect) {
    for (const bool redirect : {false, true}) {
        PayKit kit;
        kit.sdk.fake.setPaymentPages(kit.sdk.http.url("/"), "payapp", redirect);
        // Unpaid past the poll's last try: a busy machine's polls must not settle it before the notice is read.
        kit.sdk.fake.setPollsUntilPaid(64);
        kit.setPayWays(nlohmann::json::array({{{"z", 2}}}));
        auto cashier = kit.openLoaded();
        ASSERT_TRUE(cashier);
        cashier->doPay();
        ASSERT_TRUE(kit.waitFor([&] { return cashier->navigationController()->viewControllers().size() == 2; }));
        auto* page = dynamic_cast<hv::HVWebPayVC*>(cashier->navigationController()->topViewController());
        ASSERT_TRUE(page);
        if (!redirect) {
            ASSERT_TRUE(kit.waitFor([&] { return page->webView().title() == "收银台"; }));
            std::string link;
            // Walks the page's text runs and keeps the first link that is not empty.
            for (const auto& block : page->webView().page().blocks)
                for (const auto& run : block.runs)
                    if (link.empty()) link = run.link;
            // rfind with position 0 matches at the very start only, so this is a prefix test.
            EXPECT_EQ(link.rfind("payapp://pay?order=", 0), 0u) << link;
            page->webView().followLink(link);
        }
        ASSERT_TRUE(kit.waitFor([&] { return kit.f.launched.size() == 1; })) << redirect;
        EXPECT_EQ(kit.f.launched[0].rfind("payapp://pay?order=H", 0), 0u) << kit.f.launched[0];
        // The player comes back from the payment app.
        kit.f.app.resignActive();
        kit.f.app.activate();
        ASSERT_TRUE(kit.waitFor([&] { return kit.shown(hv::HVPayNoticeView::kId); }));
        EXPECT_EQ(cashier->noticeView().statusL().text(), "支付中...");
    }
}

}  // namespace
