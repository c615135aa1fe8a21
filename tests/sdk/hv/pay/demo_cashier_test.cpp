// The cashier over the demo's account fixtures (samples/app/fixtures): its balances and coupons are
// the account's, and a payment in platform coins with a coupon moves both for the next opening.
#include "pay_kit.h"

#include "tests/support/source_root.h"

#include <algorithm>

namespace {

namespace ui = platform::ui;

struct DemoCashier : hv::testing::PayKit {
    DemoCashier() {
        const auto refused =
            hv::fake::loadFixtureFile(sdk.fake, larch::testing::sourceRoot() / "samples/app/fixtures/account.json",
                                      "http://127.0.0.1:" + std::to_string(sdk.http.port()));
        EXPECT_FALSE(refused) << *refused;
        sdk.vale.setUserName(std::string("player01"));
    }
    std::string text(std::string_view id) {
        auto* label = dynamic_cast<ui::Label*>(ui::testing::findShownView(f.app.windows(), id));
        return label ? label->text() : "";
    }
    // The names of the coupons the chooser offers, once it has them, in text order.
    std::vector<std::string> couponsOffered(size_t count) {
        std::vector<std::string> names;
        waitFor([&] {
            names.clear();
            const std::function<void(const ui::View&)> walk = [&](const ui::View& view) {
                if (view.hidden()) return;
                if (const auto* label = dynamic_cast<const ui::Label*>(&view); label && label->accessibilityId() == "hv.coupons.name")
                    names.push_back(label->text());
                for (const auto& child : view.subviews()) walk(*child);
            };
            for (const auto& window : f.app.windows().frontToBack()) walk(*window);
            return names.size() >= count;
        });
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST(DemoCashier, ShowsTheAccountsBalancesAndCouponsAndAPaymentMovesThem) {
    DemoCashier kit;
    auto cashier = kit.openLoaded("6");
    ASSERT_TRUE(cashier);
    EXPECT_EQ(kit.text("hv.cashier.remainPtb"), "（余额:114平台币）");
    EXPECT_EQ(kit.text("hv.cashier.remainDjq"), "（余额:20.50元）");
    EXPECT_EQ(kit.text("hv.cashier.remainXin"), "（余额:3.00元）");
    ASSERT_TRUE(kit.tap("hv.cashier.coupons"));
    kit.settle();
    EXPECT_EQ(kit.couponsOffered(2), (std::vector<std::string>{"周末特惠券", "新人专享券"}));
    // The first choose button the player sees is the top coupon's: 1 off, 5 yuan at 9.0折 is 45 coins.
    ASSERT_TRUE(kit.tap("hv.coupons.choose"));
    kit.settle();
    ASSERT_TRUE(kit.tap("hv.cashier.row.3"));
    EXPECT_EQ(kit.text("hv.cashier.realMoney"), "45平台币");
    ASSERT_TRUE(kit.tap("hv.cashier.pay"));
    ASSERT_TRUE(kit.waitFor([&] { return !kit.answers.empty(); }));
    EXPECT_TRUE(kit.answers.front().success);
    kit.settle();

    const auto account = kit.sdk.fake.account("player01");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->ptb, "69");
    ASSERT_FALSE(account->ptbLog.spent.empty());
    EXPECT_EQ(account->ptbLog.spent.back()["money"], "45");

    auto again = kit.openLoaded("6");
    ASSERT_TRUE(again);
    EXPECT_EQ(kit.text("hv.cashier.remainPtb"), "（余额:69平台币）");
    ASSERT_TRUE(kit.tap("hv.cashier.coupons"));
    kit.settle();
    EXPECT_EQ(kit.couponsOffered(1), std::vector<std::string>{"周末特惠券"});
}

}  // namespace
