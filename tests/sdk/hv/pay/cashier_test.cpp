// The cashier: amounts and discount, pay-way lists, coupons, balance payments, order failures,
// closing and reopening, and payments still under way when it closes.
#include "pay_kit.h"

#include "tests/support/screen_check.h"

#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/scroll_view.h"

namespace {

namespace ui = platform::ui;
using hv::HVNewPayVC;
using hv::testing::PayKit;

std::string struckText(ui::Label& label) {
    const auto& text = label.attributedText();
    if (!text) return "<plain>";
    const auto at = text->attributesAt(0);
    return (at && at->first.strikethrough.value_or(false) ? "struck " : "") + text->utf8();
}

// Replies the fake server holds are let go when the case ends, passed or not.
struct ReleaseHeld {
    hv::fake::FakeAccountServer& fake;
    ~ReleaseHeld() { fake.releaseHeldReplies(); }
};

std::string heard(const std::vector<hv::testing::Answer>& answers) {
    std::string text;
    for (const auto& a : answers) text += (a.success ? "paid " : "failed ") + a.message + " " + a.code + "; ";
    return text;
}

const nlohmann::json kAllWays = nlohmann::json::array({{{"z", 2}}, {{"z", 1}}, {{"z", 3}}, {{"z", 4}}, {{"z", 5}}, {{"z", 6}}, {{"z", 10}}});

TEST(Cashier, ShowsTheDiscountedAmountAndAppliesACoupon) {
    PayKit kit;
    kit.setPayWays(kAllWays, {{"discount", "0.9"}, {"ttb", "100"}, {"djq", "20.5"}, {"xingbi", 3}});
    kit.sdk.fake.setReply("pay/getcoupons",
                          {{"code", 1}, {"data", {{{"cid", 77}, {"coupon_name", "新人券"}, {"pay_money", 5}, {"coupon_money", "1"},
                                                   {"av_time", "2027-01-01"}, {"av", "1"}, {"gid", 0}}}}});
    auto cashier = kit.openLoaded("6");
    ASSERT_TRUE(cashier);
    EXPECT_TRUE(kit.button->hidden());
    EXPECT_EQ(cashier->productNameL().text(), "钻石");
    EXPECT_EQ(cashier->realMoneyL().text(), "5.4元");
    EXPECT_EQ(cashier->discountL().text(), "（9.0折）");
    EXPECT_EQ(struckText(cashier->moneyL()), "struck 6元");
    EXPECT_EQ(cashier->remainPtbL().text(), "（余额:100平台币）");
    EXPECT_EQ(cashier->remainDjqL().text(), "（余额:20.50元）");
    EXPECT_EQ(cashier->remainXinL().text(), "（余额:3.00元）");
    EXPECT_EQ(cashier->payStyle(), HVNewPayVC::kAlipay);
    EXPECT_EQ(cashier->selectedIconBtn(), cashier->mark(HVNewPayVC::kAlipay));

    ASSERT_TRUE(kit.tap("hv.cashier.coupons"));
    ASSERT_TRUE(kit.waitFor([&] { return kit.shown("hv.coupons.choose"); }));
    ASSERT_TRUE(kit.tap("hv.coupons.choose"));
    kit.settle();
    EXPECT_FALSE(kit.shown("hv.coupons.card"));
    EXPECT_EQ(cashier->couponsBtn().currentTitle(), "满5减1");
    EXPECT_EQ(kit.pending.couponId, "77");
    EXPECT_EQ(cashier->realMoneyL().text(), "4.5元");
    // Vouchers and star coins pay the amount after the coupon without the discount.
    cashier->doDjqPay();
    EXPECT_EQ(cashier->realMoneyL().text(), "5元");
    EXPECT_EQ(cashier->discountL().text(), "");
    cashier->doPtbPay();
    EXPECT_EQ(cashier->realMoneyL().text(), "45平台币");
    EXPECT_EQ(cashier->discountL().text(), "（9.0折）");

    cashier->doAlipay();
    cashier->doPay();
    EXPECT_FALSE(cashier->payBtn().enabled());
    ASSERT_TRUE(kit.waitFor([&] { return kit.requestsTo("H5pay/pay") == 1; }));
    const auto sent = kit.lastParams("H5pay/pay");
    EXPECT_EQ(sent.value("cid", ""), "77");
    EXPECT_EQ(sent.value("p", ""), "6");
    EXPECT_EQ(sent.value("b", ""), "4.5");
    EXPECT_EQ(sent.value("xx", ""), "0.90");
    EXPECT_EQ(sent.value("z", ""), "zfb");
    EXPECT_EQ(sent.value("n", ""), "cp-data");
    const auto asked = kit.lastParams("pay/getcoupons");
    EXPECT_EQ(asked.value("mm", ""), "6");
    EXPECT_EQ(asked.value("z", ""), "player");
}

// A coupon the server marks usable but sends without the amount it takes off cannot be applied:
// its row is offered grey, as an unusable one, and a tap on it leaves the chooser and the cashier as
// they were, where the page used to close with nothing applied and nothing said.
TEST(Cashier, ACouponWithoutItsAmountIsNotOffered) {
    PayKit kit;
    kit.setPayWays(kAllWays, {{"discount", "0.9"}});
    kit.sdk.fake.setReply("pay/getcoupons", {{"code", 1}, {"data", {{{"cid", 9}, {"coupon_name", "新人券"}, {"av", "1"}, {"gid", 0}}}}});
    auto cashier = kit.openLoaded("6");
    ASSERT_TRUE(cashier);
    ASSERT_TRUE(kit.tap("hv.cashier.coupons"));
    ASSERT_TRUE(kit.waitFor([&] { return kit.shown("hv.coupons.choose"); }));
    auto* choose = dynamic_cast<ui::Button*>(ui::testing::findShownView(kit.f.app.windows(), "hv.coupons.choose"));
    ASSERT_TRUE(choose);
    EXPECT_FALSE(choose->enabled());
    ui::testing::tapView(kit.f.app.windows(), "hv.coupons.choose");
    kit.settle();
    EXPECT_TRUE(kit.shown("hv.coupons.card"));
    const auto findings = ui::testing::checkShownScreen(kit.f.app.windows(), kit.services->fonts(), kit.services->images());
    EXPECT_EQ(ui::testing::findingsAbout(findings, {"hv.coupons"}), std::vector<std::string>{});
    ASSERT_TRUE(kit.tap("hv.coupons.cancel"));
    kit.settle();
    EXPECT_EQ(cashier->couponsBtn().currentTitle(), "选择优惠券");
    EXPECT_EQ(cashier->realMoneyL().text(), "5.4元");
    EXPECT_FALSE(kit.pending.couponId);
}

// The toolkit's navigation bar lies over its pages and insets no scroll view: the order's amount
// and the pay button stand between the bar and the window's bottom.
TEST(Cashier, TheOrderStandsBelowTheNavigationBar) {
    PayKit kit;
    kit.setPayWays(kAllWays);
    auto cashier = kit.openLoaded("6");
    ASSERT_TRUE(cashier);
    ui::NavigationController* nav = cashier->navigationController();
    ASSERT_TRUE(nav);
    const ui::Rect bar = nav->navigationBar().convertRect(nav->navigationBar().bounds(), nullptr);
    const ui::Rect window = kit.window().bounds();
    for (ui::View* part : {static_cast<ui::View*>(&cashier->productNameL()), static_cast<ui::View*>(&cashier->realMoneyL()),
                           static_cast<ui::View*>(&cashier->payBtn())}) {
        const ui::Rect shown = part->convertRect(part->bounds(), nullptr);
        EXPECT_GE(shown.minY(), bar.maxY()) << part->accessibilityId();
        EXPECT_LE(shown.maxY(), window.maxY()) << part->accessibilityId();
    }
}

// The amount to pay, its discount and the chosen coupon stand whole below the navigation bar and
// above the pay button, whichever way the player taps and however far the pay ways are scrolled,
// on every screen held either way; the screen check finds nothing on the cashier.
TEST(Cashier, ThePriceAndTheCouponsSavingStayInSightWhateverIsChosen) {
    struct Case {
        const char* name;
        ui::Screen screen;
    } cases[] = {
        {"667x375", {{0, 0, 667, 375}, 2, ui::Orientation::LandscapeRight, {}}},
        {"812x375", {{0, 0, 812, 375}, 3, ui::Orientation::LandscapeRight, {0, 44, 21, 44}}},
        {"375x667", {{0, 0, 375, 667}, 2, ui::Orientation::Portrait, {20, 0, 0, 0}}},
        {"375x812", {{0, 0, 375, 812}, 3, ui::Orientation::Portrait, {44, 0, 34, 0}}},
    };
    for (const Case& c : cases) {
        PayKit kit;
        kit.f.app.setScreen(c.screen);
        kit.window().setFrame(c.screen.bounds);
        kit.setPayWays(kAllWays, {{"discount", "0.9"}, {"ttb", "100"}, {"djq", "20.5"}, {"xingbi", 3}});
        kit.sdk.fake.setReply("pay/getcoupons",
                              {{"code", 1}, {"data", {{{"cid", 77}, {"coupon_name", "新人券"}, {"pay_money", 3}, {"coupon_money", "2"},
                                                       {"av_time", "2027-01-01"}, {"av", "1"}, {"gid", 0}}}}});
        auto cashier = kit.openLoaded("6");
        ASSERT_TRUE(cashier) << c.name;
        ASSERT_TRUE(kit.tap("hv.cashier.coupons")) << c.name;
        ASSERT_TRUE(kit.waitFor([&] { return kit.shown("hv.coupons.choose"); })) << c.name;
        ASSERT_TRUE(kit.tap("hv.coupons.choose")) << c.name;
        kit.settle();
        ui::NavigationController* nav = cashier->navigationController();
        ASSERT_TRUE(nav) << c.name;
        const double barBottom = nav->navigationBar().convertRect(nav->navigationBar().bounds(), nullptr).maxY();
        const double payTop = cashier->payBtn().convertRect(cashier->payBtn().bounds(), nullptr).minY();
        auto& list = dynamic_cast<ui::ScrollView&>(*cashier->view()->viewWithAccessibilityId("hv.cashier.scroll"));
        for (const unsigned style : {HVNewPayVC::kPtb, HVNewPayVC::kDjq, HVNewPayVC::kXin, HVNewPayVC::kWx, HVNewPayVC::kGFAlipay}) {
            const std::string row = "hv.cashier.row." + std::to_string(style);
            // Scrolled to as a player scrolls to a way below the list's fold.
            const ui::Rect way = cashier->view()->viewWithAccessibilityId(row)->frame();
            if (way.maxY() > list.bounds().maxY())
                list.setContentOffset({0, std::min(list.maxOffset().y, way.maxY() - list.bounds().size.height)});
            ASSERT_TRUE(kit.tap(row)) << c.name << " " << row;
            kit.settle();
            ASSERT_EQ(cashier->payStyle(), style) << c.name;
            // Scrolled as far as the pay ways go, as a player reaching the last way leaves them.
            list.setContentOffset(list.maxOffset());
            kit.window().layoutIfNeeded();
            for (ui::View* part : {static_cast<ui::View*>(&cashier->realMoneyL()), static_cast<ui::View*>(&cashier->discountL()),
                                   static_cast<ui::View*>(&cashier->couponsBtn())}) {
                const ui::Rect shown = part->convertRect(part->bounds(), nullptr);
                EXPECT_GE(shown.minY(), barBottom) << c.name << " " << row << ": " << part->accessibilityId();
                EXPECT_LE(shown.maxY(), payTop) << c.name << " " << row << ": " << part->accessibilityId();
                EXPECT_FALSE(part->hidden()) << c.name << " " << row;
            }
            EXPECT_EQ(cashier->couponsBtn().currentTitle(), "满3减2") << c.name;
            const auto findings = ui::testing::checkShownScreen(kit.f.app.windows(), kit.services->fonts(), kit.services->images());
            EXPECT_EQ(ui::testing::findingsAbout(findings, {"hv.cashier"}), std::vector<std::string>{}) << c.name << " " << row;
            list.setContentOffset(list.minOffset());
        }
    }
}

// Every pay way's row shows its own picture left of its own name, so that no two rows read the
// same; a tap on the row chooses that way.
TEST(Cashier, EachPayWayRowShowsItsPictureAndItsOwnName) {
    const std::pair<unsigned, const char*> ways[] = {
        {HVNewPayVC::kWx, "微信支付"},           {HVNewPayVC::kAlipay, "支付宝支付"},  {HVNewPayVC::kPtb, "平台币支付"},
        {HVNewPayVC::kDjq, "代金券支付"},        {HVNewPayVC::kGFAlipay, "支付宝APP支付"}, {HVNewPayVC::kGFWx, "官方微信支付"},
        {HVNewPayVC::kXin, "星币支付"},
    };
    PayKit kit;
    kit.setPayWays(kAllWays);
    auto cashier = kit.openLoaded("6");
    ASSERT_TRUE(cashier);
    for (const auto& [style, name] : ways) {
        const std::string id = std::to_string(style);
        ui::View* row = cashier->view()->viewWithAccessibilityId("hv.cashier.row." + id);
        ASSERT_TRUE(row) << id;
        const auto* title = dynamic_cast<const ui::Label*>(row->viewWithAccessibilityId("hv.cashier.rowTitle." + id));
        ASSERT_TRUE(title) << id;
        EXPECT_EQ(title->text(), name) << id;
        const auto* icon = dynamic_cast<const ui::ImageView*>(row->viewWithAccessibilityId("hv.cashier.icon." + id));
        ASSERT_TRUE(icon) << id;
        EXPECT_TRUE(icon->image() && !icon->imageMissing()) << id << ": " << icon->imageName();
        EXPECT_LE(icon->frame().maxX(), title->frame().minX()) << id;
        EXPECT_GE(icon->frame().minY(), 0) << id;
        EXPECT_LE(icon->frame().maxY(), row->bounds().maxY()) << id;
        // Scrolled to as a player scrolls to a way below the list's fold.
        auto& list = dynamic_cast<ui::ScrollView&>(*cashier->view()->viewWithAccessibilityId("hv.cashier.scroll"));
        if (row->frame().maxY() > list.bounds().maxY())
            list.setContentOffset({0, std::min(list.maxOffset().y, row->frame().maxY() - list.bounds().size.height)});
        ASSERT_TRUE(kit.tap("hv.cashier.row." + id));
        EXPECT_EQ(cashier->payStyle(), style) << id;
        const auto findings = ui::testing::checkShownScreen(kit.f.app.windows(), kit.services->fonts(), kit.services->images());
        EXPECT_EQ(ui::testing::findingsAbout(findings, {"hv.cashier"}), std::vector<std::string>{}) << id;
    }
}

// Wide margins only where a landscape screen keeps a strip for the home indicator.
TEST(Cashier, TheCashierAndCouponMarginsWidenBesideTheHomeIndicator) {
    struct Case {
        const char* name;
        ui::Rect bounds;
        ui::Orientation orientation;
        double bottomInset;
        const char* version;
        double cashier, coupons;
    } cases[] = {
        {"landscape, indicator", {0, 0, 812, 375}, ui::Orientation::LandscapeRight, 21, "13.0", 30, 40},
        {"landscape, none", {0, 0, 667, 375}, ui::Orientation::LandscapeRight, 0, "13.0", 15, 10},
        {"landscape, old system", {0, 0, 812, 375}, ui::Orientation::LandscapeRight, 21, "10.3", 15, 10},
        {"upright, indicator", {0, 0, 375, 812}, ui::Orientation::Portrait, 34, "13.0", 15, 10},
    };
    for (const Case& c : cases) {
        PayKit kit;
        ui::Screen screen;
        screen.bounds = c.bounds;
        screen.orientation = c.orientation;
        screen.safeInsets = {0, 0, c.bottomInset, 0};
        kit.f.app.setScreen(screen);
        kit.window().setFrame(c.bounds);
        kit.sdk.vale.setVersion(std::string(c.version));
        kit.setPayWays(kAllWays);
        auto cashier = kit.openLoaded("6");
        ASSERT_TRUE(cashier) << c.name;
        EXPECT_EQ(cashier->infoLeft(), c.cashier) << c.name;
        EXPECT_EQ(cashier->productNameL().frame().minX(), c.cashier) << c.name;
        auto coupons = std::make_shared<hv::HVCouponsVC>(kit.context());
        coupons->view();
        EXPECT_EQ(coupons->left(), c.coupons) << c.name;
        // The chooser's card keeps that margin on either side.
        ui::View* card = coupons->view()->viewWithAccessibilityId("hv.coupons.card");
        ASSERT_TRUE(card) << c.name;
        EXPECT_EQ(card->frame().minX(), c.coupons) << c.name;
        EXPECT_EQ(card->frame().maxX(), c.bounds.size.width - c.coupons) << c.name;
    }
}

// The web payment page the pay button opens carries the way's whole name in its title bar.
TEST(Cashier, TheWebPaymentPageShowsItsWholeTitle) {
    PayKit kit;
    kit.setPayWays(nlohmann::json::array({{{"z", 2}}}));
    auto cashier = kit.openLoaded();
    ASSERT_TRUE(cashier);
    ASSERT_TRUE(kit.tap("hv.cashier.pay"));
    ASSERT_TRUE(kit.waitFor([&] { return kit.shown("hv.webPay.page"); }));
    kit.settle();
    const auto* title = dynamic_cast<const ui::Label*>(ui::testing::findShownView(kit.f.app.windows(), "hv.page.title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "支付宝支付");
    const auto findings = ui::testing::checkShownScreen(kit.f.app.windows(), kit.services->fonts(), kit.services->images());
    EXPECT_EQ(ui::testing::findingsAbout(findings, {"hv.page.title"}), std::vector<std::string>{});
}

// The order's amount shows struck through beside the amount to pay only where they differ: a
// star-coin order, which pays without the discount, shows 6元 alone, not over a struck-through 6元;
// the discounted Alipay row shows 5.4元 over it; an order without discount shows 6元 alone.
TEST(Cashier, TheStruckThroughAmountShowsOnlyBesideADifferentAmountToPay) {
    struct Step {
        const char* tap;  // a row tapped through the window stack, or none
        const char* shown;
        bool struck;
    };
    struct Case {
        nlohmann::json ways;
        const char* discount;
        std::vector<Step> steps;
    } cases[] = {
        {nlohmann::json::array({{{"z", 10}}, {{"z", 2}}, {{"z", 4}}}),
         "0.9",
         {{nullptr, "6元", false}, {"hv.cashier.row.2", "5.4元", true}, {"hv.cashier.row.4", "6元", false}}},
        {nlohmann::json::array({{{"z", 2}}, {{"z", 10}}}), "1", {{nullptr, "6元", false}, {"hv.cashier.row.10", "6元", false}}},
    };
    for (const auto& c : cases) {
        PayKit kit;
        kit.setPayWays(c.ways, {{"discount", c.discount}, {"xingbi", 30}, {"djq", 30}});
        auto cashier = kit.openLoaded("6");
        ASSERT_TRUE(cashier);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(std::string(c.discount) + " " + (step.tap ? step.tap : "opened"));
            if (step.tap) ASSERT_TRUE(kit.tap(step.tap));
            EXPECT_EQ(cashier->realMoneyL().text(), step.shown);
            EXPECT_EQ(kit.shown("hv.cashier.money"), step.struck);
            EXPECT_EQ(struckText(cashier->moneyL()), "struck 6元");
        }
    }
}

TEST(Cashier, AmountsTable) {
    struct Case {
        const char* money;
        nlohmann::json discount;
        std::optional<std::string> couponMoney;
        const char* shown;        // the Alipay web row
        const char* coins;        // the platform-coin row
        const char* discountText;
    } cases[] = {
        {"6", "0.9", std::nullopt, "5.4元", "54平台币", "（9.0折）"},
        {"0.99", 0.85, std::nullopt, "0.84元", "9平台币", "（8.5折）"},
        {"6.05", 0, std::nullopt, "6.05元", "61平台币", "（10.0折）"},
        {"6", nlohmann::json(), "10", "0元", "0平台币", "（10.0折）"},
    };
    for (const auto& c : cases) {
        PayKit kit;
        nlohmann::json extra = nlohmann::json::object();
        if (!c.discount.is_null()) extra["discount"] = c.discount;
        kit.setPayWays(kAllWays, extra);
        auto cashier = kit.openLoaded(c.money);
        ASSERT_TRUE(cashier) << c.money;
        if (c.couponMoney) {
            hv::HVCouponsModel coupon;
            coupon.cid = "1", coupon.pay_money = "0", coupon.coupon_money = *c.couponMoney;
            cashier->applyCoupon(coupon);
        }
        EXPECT_EQ(cashier->realMoneyL().text(), c.shown) << c.money;
        EXPECT_EQ(cashier->discountL().text(), c.discountText) << c.money;
        cashier->doPtbPay();
        EXPECT_EQ(cashier->realMoneyL().text(), c.coins) << c.money;
    }
}

TEST(Cashier, PayWayListsChooseRowsAndOrderPaths) {
    struct Case {
        nlohmann::json data;
        unsigned selected;
        std::vector<unsigned> shown;
        std::string orderPath;  // where the pay button sends the preselected way's order
    } cases[] = {
        {nlohmann::json::array({{{"z", 31}}, {{"z", 2}}}), HVNewPayVC::kGFAlipay, {2, 5}, "Alipayappother/apppayios"},
        {nlohmann::json::array({{{"z", 32}}}), HVNewPayVC::kGFWx, {6}, "Wxh5other/h5pay"},
        {nlohmann::json::array({{{"z", 5}}, {{"z", 31}}, {{"z", 5}}}), HVNewPayVC::kGFAlipay, {5}, "Alipayapp/apppayios"},
        {nlohmann::json::array({{{"z", "1"}}, {{"z", 3}}, {{"z", 99}}}), HVNewPayVC::kWx, {1, 3}, "H5pay/pay"},
        {nlohmann::json::array({{{"z", 3}}, {{"z", 10}}}), HVNewPayVC::kPtb, {3, 10}, "Ttbpaynew/ttbnew"},
    };
    for (const auto& c : cases) {
        PayKit kit;
        kit.sdk.fake.setBalances("player", "1000", "0", "0");
        kit.setPayWays(c.data, {{"djq", "8"}});
        auto cashier = kit.openLoaded();
        ASSERT_TRUE(cashier) << c.data.dump();
        EXPECT_EQ(cashier->firstSelected(), c.selected) << c.data.dump();
        EXPECT_EQ(cashier->payStyle(), c.selected) << c.data.dump();
        for (unsigned style : {1u, 2u, 3u, 4u, 5u, 6u, 10u}) {
            const bool listed = std::find(c.shown.begin(), c.shown.end(), style) != c.shown.end();
            EXPECT_EQ(*cashier->rowHeight(style) > 0, listed) << c.data.dump() << " row " << style;
            EXPECT_EQ(kit.shown("hv.cashier.row." + std::to_string(style)), listed) << c.data.dump() << " row " << style;
        }
        // The voucher balance is filled even when its row is hidden.
        EXPECT_EQ(cashier->remainDjqL().text(), "（余额:8.00元）");
        ASSERT_TRUE(kit.tap("hv.cashier.pay"));
        ASSERT_TRUE(kit.waitFor([&] { return kit.requestsTo(c.orderPath) == 1; })) << c.orderPath;
    }
}

TEST(Cashier, PlatformCoinsPayFromTheBalanceAndClose) {
    PayKit kit;
    kit.sdk.fake.setBalances("player", "100", "0", "0");
    kit.setPayWays(nlohmann::json::array({{{"z", 3}}}), {{"discount", "0.9"}});
    auto cashier = kit.openLoaded("6.05");
    ASSERT_TRUE(cashier);
    ASSERT_TRUE(kit.tap("hv.cashier.pay"));
    ASSERT_TRUE(kit.waitFor([&] { return !kit.answers.empty(); }));
    const auto sent = kit.lastParams("Ttbpaynew/ttbnew");
    EXPECT_EQ(sent.value("p", ""), "61");
    EXPECT_EQ(sent.value("b", ""), "55");  // 6.05 × 0.9 = 5.44 → 54.4 → 55
    EXPECT_EQ(sent.value("x", ""), "role-1");
    ASSERT_EQ(kit.answers.size(), 1u);
    EXPECT_TRUE(kit.answers[0].success);
    EXPECT_EQ(kit.answers[0].message, "支付成功");
    EXPECT_EQ(kit.answers[0].amount, "6.05");
    kit.settle();
    EXPECT_FALSE(kit.shown("hv.cashier.pay"));
    EXPECT_FALSE(kit.button->hidden());
    EXPECT_EQ(kit.sdk.fake.account("player")->ptb, "45");
}

// A refusal while the cashier stays open is no outcome of the order: the player may pay another
// way, and the caller hears only how the order ends.
TEST(Cashier, BalanceRefusalsToastAndLeaveTheOrderOpen) {
    struct Case {
        unsigned style;
        const char* path;
        bool dropped;
        std::string message;
    } cases[] = {
        {HVNewPayVC::kDjq, "Ttbpaynew/djqpay", false, "余额不足"},
        {HVNewPayVC::kXin, "Ttbpaynew/starcoinpay", true, "服务器错误"},
    };
    for (const auto& c : cases) {
        PayKit kit;
        kit.setPayWays(kAllWays);
        if (c.dropped) kit.sdk.fake.setFault(c.path, hv::fake::Fault::DropConnection);
        auto cashier = kit.openLoaded();
        ASSERT_TRUE(cashier);
        cashier->setPayStyle(c.style);
        cashier->doPay();
        ASSERT_TRUE(kit.waitFor([&] { return PayKit::lastToast(*cashier->view()) == c.message; })) << c.path;
        kit.settle();
        EXPECT_TRUE(kit.answers.empty()) << c.path;
        EXPECT_TRUE(cashier->payBtn().enabled());
        EXPECT_TRUE(kit.shown("hv.cashier.pay"));
    }
}

TEST(Cashier, AFailedOrderToastsAndStaysOpenWithoutAnOutcome) {
    PayKit kit;
    kit.setPayWays(kAllWays);
    kit.sdk.fake.setReply("H5pay/pay", {{"z", 0}, {"b", "11"}});
    auto cashier = kit.openLoaded();
    ASSERT_TRUE(cashier);
    cashier->doPay();
    // A refusal whose message happens to read "11" is still a refusal.
    ASSERT_TRUE(kit.waitFor([&] { return PayKit::lastToast(*cashier->view()) == "11"; }));
    kit.settle();
    EXPECT_TRUE(kit.answers.empty());
    EXPECT_TRUE(cashier->payBtn().enabled());
    EXPECT_FALSE(kit.shown(hv::HVPayNoticeView::kId));
    EXPECT_TRUE(kit.shown("hv.cashier.pay"));
}

// The road: star coins refused (3 held, 6 asked), then platform coins taken. The caller
// hears the order paid, once, where it heard a failure first and then the payment.
TEST(Cashier, AnOrderRefusedOneWayAndPaidAnotherIsAnsweredPaidOnce) {
    PayKit kit;
    kit.setPayWays(kAllWays);
    kit.sdk.fake.setBalances("player", "100", "0", "3");
    auto cashier = kit.openLoaded();
    ASSERT_TRUE(cashier);
    ASSERT_TRUE(kit.tap("hv.cashier.row.10"));
    ASSERT_TRUE(kit.tap("hv.cashier.pay"));
    ASSERT_TRUE(kit.waitFor([&] { return PayKit::lastToast(*cashier->view()) == "余额不足"; }));
    kit.settle();
    EXPECT_TRUE(kit.answers.empty()) << kit.answers[0].message;
    ASSERT_TRUE(kit.tap("hv.cashier.row.3"));
    ASSERT_TRUE(kit.tap("hv.cashier.pay"));
    ASSERT_TRUE(kit.waitFor([&] { return !kit.answers.empty(); }));
    kit.settle();
    ASSERT_EQ(kit.answers.size(), 1u);
    EXPECT_TRUE(kit.answers[0].success);
    EXPECT_EQ(kit.answers[0].message, "支付成功");
    EXPECT_FALSE(kit.shown("hv.cashier.pay"));
    EXPECT_EQ(kit.sdk.fake.account("player")->starCoins, "3");
}

TEST(Cashier, PayWayListFailures) {
    {
        PayKit kit;
        kit.sdk.fake.setFault("pay/getPayWayios", hv::fake::Fault::DropConnection);
        auto cashier = kit.openLoaded();
        ASSERT_TRUE(cashier);
        EXPECT_EQ(cashier->payStyle(), HVNewPayVC::kAlipay);
        for (unsigned style : {1u, 2u, 3u, 4u, 5u, 6u, 10u}) EXPECT_GT(*cashier->rowHeight(style), 0) << style;
        EXPECT_EQ(cashier->remainPtbL().text(), "");
    }
    {
        PayKit kit;
        kit.sdk.fake.setReply("pay/getPayWayios", {{"code", 0}, {"msg", "游戏未开通支付"}});
        auto cashier = kit.openLoaded();
        ASSERT_TRUE(cashier);
        EXPECT_EQ(PayKit::lastToast(*cashier->view()), "游戏未开通支付");
        // Refused as when unreachable: every row, Alipay web chosen, so the pay button is never dead.
        EXPECT_EQ(cashier->payStyle(), HVNewPayVC::kAlipay);
        for (unsigned style : {1u, 2u, 3u, 4u, 5u, 6u, 10u}) EXPECT_GT(*cashier->rowHeight(style), 0) << style;
        cashier->doPay();
        ASSERT_TRUE(kit.waitFor([&] { return kit.requestsTo("H5pay/pay") == 1; }));
    }
}

TEST(Cashier, AMalformedAmountOpensNothing) {
    for (const char* money : {"1.2.3", ".", "", "abc", "-1"}) {
        PayKit kit;
        auto cashier = kit.open(money);
        EXPECT_FALSE(cashier) << money;
        EXPECT_FALSE(kit.root->presentedViewController()) << money;
        EXPECT_FALSE(kit.button->hidden()) << money;
        EXPECT_EQ(kit.requestsTo("pay/getPayWayios"), 0u) << money;
        EXPECT_TRUE(kit.answers.empty());
        EXPECT_EQ(PayKit::lastToast(kit.window()), "金额格式异常") << money;
    }
}

// Closed unpaid, after a refusal or none, the order ends cancelled: the caller hears that once.
TEST(Cashier, TheBackItemAnswersCancelledOnceAndAReopenedCashierHasNoCoupon) {
    PayKit kit;
    kit.setPayWays(kAllWays);
    auto cashier = kit.openLoaded();
    ASSERT_TRUE(cashier);
    hv::HVCouponsModel coupon;
    coupon.cid = "9", coupon.pay_money = "5", coupon.coupon_money = "2";
    cashier->applyCoupon(coupon);
    EXPECT_EQ(kit.pending.couponId, "9");
    ASSERT_TRUE(kit.tap("hv.cashier.row.10"));
    ASSERT_TRUE(kit.tap("hv.cashier.pay"));
    ASSERT_TRUE(kit.waitFor([&] { return PayKit::lastToast(*cashier->view()) == "余额不足"; }));
    ASSERT_TRUE(kit.tap("hv.page.back"));
    kit.settle();
    ASSERT_EQ(kit.answers.size(), 1u);
    EXPECT_FALSE(kit.answers[0].success);
    EXPECT_EQ(kit.answers[0].message, HVNewPayVC::kCancelledMessage);
    EXPECT_EQ(kit.answers[0].code, HVNewPayVC::kCancelledCode);
    EXPECT_EQ(kit.answers[0].amount, "6");
    EXPECT_FALSE(kit.root->presentedViewController());
    EXPECT_FALSE(kit.button->hidden());
    EXPECT_FALSE(kit.pending.couponId);
    // Closing again tells nothing more.
    cashier->popAction();
    kit.settle();
    EXPECT_EQ(kit.answers.size(), 1u);

    kit.sdk.vale.isHideSuspend = true;
    auto again = kit.openLoaded();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->couponsBtn().currentTitle(), "选择优惠券");
    again->doPay();
    ASSERT_TRUE(kit.waitFor([&] { return kit.requestsTo("H5pay/pay") == 1; }));
    EXPECT_FALSE(kit.lastParams("H5pay/pay").contains("cid"));
    again->popAction();
    kit.settle();
    EXPECT_TRUE(kit.button->hidden()) << "the player hid it";
}

// The player leaves the cashier while a payment request waits for its reply: the closing tells the
// caller nothing, and the reply, when it comes, answers the order once: a balance taken is paid,
// an order that needs no payment is paid, a refusal fails, and an order placed for a payment page
// nobody will see again ends cancelled. Nothing opens over the closed cashier.
TEST(Cashier, APaymentUnderWayWhenTheCashierClosesAnswersTheOrderByItsReply) {
    struct Case {
        unsigned style;
        const char* path;
        nlohmann::json reply;  // null: the server's own
        bool paid;
        std::string message, code;
    } cases[] = {
        {HVNewPayVC::kPtb, "Ttbpaynew/ttbnew", nullptr, true, "支付成功", ""},
        {HVNewPayVC::kDjq, "Ttbpaynew/djqpay", nullptr, true, "支付成功", ""},
        {HVNewPayVC::kXin, "Ttbpaynew/starcoinpay", nullptr, false, "余额不足", "0"},
        {HVNewPayVC::kAlipay, "H5pay/pay", {{"z", 11}}, true, "支付成功", ""},
        {HVNewPayVC::kWx, "H5pay/pay", nullptr, false, HVNewPayVC::kCancelledMessage, HVNewPayVC::kCancelledCode},
        {HVNewPayVC::kGFWx, "wxh5/h5pay", {{"code", 0}, {"msg", "订单异常"}}, false, "无法通知服务器", "3"},
        {HVNewPayVC::kGFAlipay, "Alipayapp/apppayios", nullptr, false, HVNewPayVC::kCancelledMessage,
         HVNewPayVC::kCancelledCode},
    };
    for (const auto& c : cases) {
        PayKit kit;
        ReleaseHeld release{kit.sdk.fake};
        kit.setPayWays(kAllWays);
        kit.sdk.fake.setBalances("player", "100", "20", "3");
        if (!c.reply.is_null()) kit.sdk.fake.setReply(c.path, c.reply);
        kit.sdk.fake.setFault(c.path, hv::fake::Fault::HeldReply);
        auto cashier = kit.openLoaded();
        ASSERT_TRUE(cashier);
        ASSERT_TRUE(kit.tap("hv.cashier.row." + std::to_string(c.style)));
        ASSERT_TRUE(kit.tap("hv.cashier.pay"));
        ASSERT_TRUE(kit.waitFor([&] { return kit.sdk.fake.heldReplies() == 1; })) << c.path;
        ASSERT_TRUE(kit.tap("hv.page.back"));
        kit.settle();
        EXPECT_EQ(heard(kit.answers), "") << c.path;
        EXPECT_FALSE(kit.root->presentedViewController()) << c.path;
        // The application keeps no closed cashier.
        cashier.reset();

        kit.sdk.fake.releaseHeldReplies();
        ASSERT_TRUE(kit.waitFor([&] { return !kit.answers.empty(); })) << c.path;
        kit.settle();
        ASSERT_EQ(kit.answers.size(), 1u) << c.path << ": " << heard(kit.answers);
        EXPECT_EQ(kit.answers[0].success, c.paid) << c.path;
        EXPECT_EQ(kit.answers[0].message, c.message) << c.path;
        EXPECT_EQ(kit.answers[0].code, c.code) << c.path;
        EXPECT_EQ(kit.answers[0].amount, "6") << c.path;
        EXPECT_FALSE(kit.root->presentedViewController()) << c.path;
        EXPECT_FALSE(kit.shown(hv::HVPayNoticeView::kId)) << c.path;
        EXPECT_FALSE(kit.plug.paymentPending()) << c.path;
        EXPECT_FALSE(kit.button->hidden()) << c.path;
    }
}

// The late reply answers the order it was sent for, not the one of a cashier opened since.
TEST(Cashier, ALateReplyAnswersItsOwnOrderNotTheNextOne) {
    PayKit kit;
    ReleaseHeld release{kit.sdk.fake};
    kit.setPayWays(kAllWays);
    kit.sdk.fake.setBalances("player", "100", "0", "0");
    kit.sdk.fake.setFault("Ttbpaynew/ttbnew", hv::fake::Fault::HeldReply);
    auto first = kit.openLoaded("6");
    ASSERT_TRUE(first);
    ASSERT_TRUE(kit.tap("hv.cashier.row.3"));
    ASSERT_TRUE(kit.tap("hv.cashier.pay"));
    ASSERT_TRUE(kit.waitFor([&] { return kit.sdk.fake.heldReplies() == 1; }));
    ASSERT_TRUE(kit.tap("hv.page.back"));
    kit.settle();
    first.reset();
    auto second = kit.openLoaded("12");
    ASSERT_TRUE(second);
    kit.sdk.fake.releaseHeldReplies();
    ASSERT_TRUE(kit.waitFor([&] { return !kit.answers.empty(); }));
    kit.settle();
    ASSERT_EQ(kit.answers.size(), 1u) << heard(kit.answers);
    EXPECT_TRUE(kit.answers[0].success);
    EXPECT_EQ(kit.answers[0].amount, "6");
    EXPECT_TRUE(kit.shown("hv.cashier.pay")) << "the second order's cashier stays";
    ASSERT_TRUE(kit.tap("hv.page.back"));
    kit.settle();
    ASSERT_EQ(kit.answers.size(), 2u) << heard(kit.answers);
    EXPECT_FALSE(kit.answers[1].success);
    EXPECT_EQ(kit.answers[1].code, HVNewPayVC::kCancelledCode);
    EXPECT_EQ(kit.answers[1].amount, "12");
}

// A second order while a cashier is open (a game asking again, the first one's payment or result
// still to come) does not open, as a malformed one (the SDK's entry answers it failed), and the
// open cashier keeps paying its own order, its amount, for its own caller.
TEST(Cashier, AnOrderWhileACashierIsOpenDoesNotOpenAndLeavesTheOpenOneItsOrder) {
    PayKit kit;
    kit.setPayWays(kAllWays);
    kit.sdk.fake.setBalances("player", "200", "0", "0");
    auto first = kit.openLoaded("6");
    ASSERT_TRUE(first);
    EXPECT_FALSE(kit.open("12"));
    ASSERT_TRUE(kit.tap("hv.cashier.row.3"));
    EXPECT_EQ(first->realMoneyL().text(), "60平台币");
    ASSERT_TRUE(kit.tap("hv.cashier.pay"));
    ASSERT_TRUE(kit.waitFor([&] { return !kit.answers.empty(); }));
    kit.settle();
    ASSERT_EQ(kit.answers.size(), 1u) << heard(kit.answers);
    EXPECT_TRUE(kit.answers[0].success);
    EXPECT_EQ(kit.answers[0].amount, "6");
    EXPECT_EQ(kit.sdk.fake.account("player")->ptb, "140");
}

}  // namespace
