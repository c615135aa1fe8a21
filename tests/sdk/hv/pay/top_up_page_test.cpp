// The platform-coin top-up page: presets and typed amounts, the two ways, the balance refreshes.
#include "sdk/hv/pay/top_up_page.h"

#include "pay_kit.h"

#include "sdk/hv/ui/hex_color.h"

#include "platform/ui/navigation_controller.h"

namespace {

namespace ui = platform::ui;
using hv::HVSuPtbVC;
using hv::testing::PayKit;

// Opening the page already sends one request here, so a count of 2 means exactly one refresh.
constexpr const char* kBalance = "Ttbpay/getTTB";

// Presents the page as the root of its own navigation stack, so the WeChat way can push its web
// page there. Presenting starts a balance request; tests that count refreshes first wait for that
// request, or a late one would be taken for a refresh.
struct TopUpKit : PayKit {
    std::shared_ptr<HVSuPtbVC> page;
    std::shared_ptr<ui::NavigationController> nav;
    std::vector<std::string> refreshed;

    // The default screen is a landscape phone.
    explicit TopUpKit(std::optional<ui::Screen> screen = std::nullopt) {
        // The window is resized along with the screen, before the page is presented, so that the
        // page is laid out for these bounds.
        if (screen) {
            f.app.setScreen(*screen);
            window().setFrame(screen->bounds);
        }
        // Set before presenting, because opening the page queries the balance. The 120 served here
        // differs from the 7 in dataDic, so a label reading 120 must come from the reply.
        sdk.fake.setBalances("player", "120", "0", "0");
        page = std::make_shared<HVSuPtbVC>(context());
        page->dataDic = {{"avatar", "http://127.0.0.1:1/a.png"}, {"money", "7"}};
        page->doRefreshBlock = [this](const std::string& balance) { refreshed.push_back(balance); };
        nav = std::make_shared<ui::NavigationController>(page);
        root->present(nav, false);
        settle();
    }
    // The page can outlive the kit's own members (the presenter holds it) and a late balance reply
    // must not reach them.
    ~TopUpKit() { page->doRefreshBlock = nullptr; }
    std::string toast() { return PayKit::lastToast(*page->view()).value_or("<none>"); }
};

TEST(TopUpPage, OpensWithTheFirstPresetAndAlipayAndAsksForTheBalance) {
    TopUpKit kit;
    EXPECT_EQ(kit.page->navigationItem().title, "平台币充值");
    EXPECT_EQ(kit.page->nameL().text(), "player");
    // priceBtn() points at the chosen preset and is null when none is chosen, so the comparison is
    // by address. The argument of priceButton is a tag, not an amount: tag 10 stands for 10, but
    // tag 13 stands for 100.
    EXPECT_EQ(kit.page->priceBtn(), &kit.page->priceButton(10));
    EXPECT_EQ(kit.page->money(), "10");
    EXPECT_EQ(kit.page->priceButton(10).borderColor(), hv::colorWithHexString("#6137E7"));
    EXPECT_EQ(kit.page->priceButton(11).borderColor(), ui::Color::rgb(220, 220, 220));
    EXPECT_EQ(kit.page->nowBtn(), &kit.page->alipayBtn());
    EXPECT_NE(kit.page->alipayIcon().imageName().find("hol_pay_btnSelectedBg"), std::string::npos);
    EXPECT_NE(kit.page->wxIcon().imageName().find("hol_pay_btnNormalBg"), std::string::npos);
    ASSERT_TRUE(kit.waitFor([&] { return kit.page->ptbL().text() == "120"; }));
    EXPECT_EQ(kit.lastParams(kBalance), (nlohmann::json{{"z", "app-7"}, {"b", "player"}}));
    EXPECT_EQ(kit.refreshed, std::vector<std::string>{"120"});
}

TEST(TopUpPage, EveryControlIsOnScreenUprightAndInLandscape) {
    ui::Screen upright;
    upright.bounds = {0, 0, 375, 667};
    upright.orientation = ui::Orientation::Portrait;
    for (const ui::Screen& screen : {ui::Screen{}, upright}) {
        SCOPED_TRACE(screen.bounds.size.width);
        TopUpKit kit(screen);
        ASSERT_TRUE(kit.waitFor([&] { return kit.requestsTo(kBalance) == 1; }));
        ASSERT_TRUE(kit.tap("hv.topUp.price.100"));
        EXPECT_EQ(kit.page->money(), "100");
        ASSERT_TRUE(kit.tap("hv.topUp.wx"));
        // Back to Alipay after WeChat: both ways get tapped, and the order then has to reach the
        // Alipay path.
        ASSERT_TRUE(kit.tap("hv.topUp.alipay"));
        ASSERT_TRUE(kit.tap("hv.topUp.pay"));
        ASSERT_TRUE(kit.waitFor([&] { return kit.requestsTo("Alipay/alipay") == 1; }));
        EXPECT_EQ(kit.lastParams("Alipay/alipay").value("b", ""), "100");
    }
}

// On a screen with a cutout the page keeps inside the safe area: nothing lies in the 44-point
// strips at the sides of a landscape 812 x 375 screen, upright nothing in the cutout's strips.
TEST(TopUpPage, EveryPartKeepsInsideTheSafeArea) {
    // The insets read top, left, bottom, right. On the landscape screen each part must therefore
    // lie between x = 44 and x = 812 - 44 = 768.
    const ui::Screen screens[] = {{{0, 0, 812, 375}, 3, ui::Orientation::LandscapeLeft, {0, 44, 21, 44}},
                                  {{0, 0, 375, 812}, 3, ui::Orientation::Portrait, {44, 0, 34, 0}}};
    for (const ui::Screen& screen : screens) {
        SCOPED_TRACE(screen.bounds.size.width);
        TopUpKit kit(screen);
        const ui::Insets safe = screen.safeInsets;
        for (const char* id : {"hv.topUp.avatar", "hv.topUp.name", "hv.topUp.balance", "hv.topUp.price.10", "hv.topUp.price.50",
                               "hv.topUp.amount", "hv.topUp.alipay", "hv.topUp.wx", "hv.topUp.pay"}) {
            const ui::View* part = ui::testing::findShownView(kit.f.app.windows(), id);
            ASSERT_NE(part, nullptr) << id;
            // Converting to a null view gives window coordinates, which makes parts at different
            // depths comparable with the screen's insets.
            const ui::Rect at = part->convertRect(part->bounds(), nullptr);
            EXPECT_GE(at.minX(), safe.left) << id;
            EXPECT_LE(at.maxX(), screen.bounds.size.width - safe.right) << id;
        }
        ASSERT_TRUE(kit.tap("hv.topUp.price.50"));
        EXPECT_EQ(kit.page->money(), "50");
    }
}

TEST(TopUpPage, AmountsTable) {
    // With a preset set, typed is not used. A typed amount is sent as a decimal number, so "12"
    // becomes "12.0", while a preset goes out as plain "100". "1.2.3" must be refused as a whole,
    // not read as 1.2 up to the second dot.
    struct Case {
        std::optional<int> preset;
        std::string typed;
        std::optional<std::string> sent;  // none: the toast and no request
    } cases[] = {
        {std::nullopt, "12", "12.0"}, {std::nullopt, "0.5", "0.5"}, {std::nullopt, "", std::nullopt},
        {std::nullopt, "abc", std::nullopt}, {std::nullopt, "1.2.3", std::nullopt}, {std::nullopt, ".", std::nullopt},
        {13, "", "100"}, {15, "", "1000"},
    };
    for (const auto& c : cases) {
        TopUpKit kit;
        ASSERT_TRUE(kit.waitFor([&] { return kit.requestsTo(kBalance) == 1; }));
        if (c.preset) {
            // The field is filled first so that the preset has something to override: 77 may
            // neither stay in the field nor be sent.
            kit.page->priceF().becomeFirstResponder();
            kit.page->priceF().setText("77");
            kit.page->doSelectedPriceBtn(kit.page->priceButton(*c.preset));
            EXPECT_EQ(kit.page->priceF().text(), "") << "choosing a preset empties the field";
        } else {
            // Focusing the field drops the preset before anything is typed. The empty case depends
            // on this: with preset 10 still chosen it would send 10 instead of showing the toast.
            kit.page->priceF().becomeFirstResponder();
            EXPECT_EQ(kit.page->priceBtn(), nullptr);
            EXPECT_EQ(kit.page->priceButton(10).borderColor(), ui::Color::rgb(220, 220, 220));
            kit.page->priceF().setText(c.typed);
        }
        kit.page->doPay();
        if (!c.sent) {
            EXPECT_EQ(kit.toast(), "请输入有效金额") << c.typed;
            kit.settle();
            EXPECT_EQ(kit.requestsTo("Alipay/alipay"), 0u) << c.typed;
            continue;
        }
        ASSERT_TRUE(kit.waitFor([&] { return kit.requestsTo("Alipay/alipay") == 1; })) << c.typed;
        EXPECT_EQ(kit.lastParams("Alipay/alipay").value("b", ""), *c.sent) << c.typed;
    }
}

TEST(TopUpPage, AnAppTopUpRefreshesTheBalanceOnlyWhenItSucceeded) {
    // Status 9000 is the one success here: 1 opening request + 1 refresh = 2. Cancelling and
    // failing leave the count at 1 and differ only in their toast.
    struct Case {
        std::string status, toast;
        size_t balanceRequests;
    } cases[] = {{"9000", "充值成功", 2}, {"6001", "取消充值", 1}, {"4000", "充值失败", 1}};
    for (const auto& c : cases) {
        TopUpKit kit;
        ASSERT_TRUE(kit.waitFor([&] { return kit.requestsTo(kBalance) == 1; }));
        kit.service.setAnswer(platform::pay::PaymentResult{c.status, ""});
        kit.page->doPay();
        ASSERT_TRUE(kit.waitFor([&] { return kit.toast() == c.toast; })) << c.status << " " << kit.toast();
        ASSERT_EQ(kit.service.orders().size(), 1u);
        EXPECT_EQ(kit.service.orders()[0].orderString.rfind("signed-topup-", 0), 0u);
        kit.loop().runUntilIdle();
        if (c.balanceRequests == 2) {
            EXPECT_TRUE(kit.waitFor([&] { return kit.requestsTo(kBalance) == 2; }));
        }
        // Settling again lets a surplus request show up; without it the exact count would prove
        // little for the rows that expect 1.
        kit.settle();
        EXPECT_EQ(kit.requestsTo(kBalance), c.balanceRequests) << c.status;
    }
}

TEST(TopUpPage, TheWebReturnRefreshesTheBalanceWhateverTheOutcome) {
    TopUpKit kit;
    ASSERT_TRUE(kit.waitFor([&] { return kit.requestsTo(kBalance) == 1; }));
    kit.page->payTypeBtnClick(kit.page->wxBtn());
    EXPECT_EQ(kit.page->nowBtn(), &kit.page->wxBtn());
    EXPECT_NE(kit.page->wxIcon().imageName().find("hol_pay_btnSelectedBg"), std::string::npos);
    EXPECT_NE(kit.page->alipayIcon().imageName().find("hol_pay_btnNormalBg"), std::string::npos);
    kit.page->doPay();
    ASSERT_TRUE(kit.waitFor([&] { return kit.nav->viewControllers().size() == 2; }));
    EXPECT_EQ(kit.lastParams("Wxh5ptb/wxpay").value("b", ""), "10");
    auto* web = dynamic_cast<hv::HVWebPayVC*>(kit.nav->topViewController());
    ASSERT_TRUE(web);
    EXPECT_TRUE(web->isGFWXH5);
    // Lets the push finish before the app is left and activated again, which stands for the return
    // from paying. The activation reaches the web page, whose callback leads to the second balance
    // request and the pop checked below.
    kit.settle();
    kit.f.app.resignActive();
    kit.f.app.activate();
    ASSERT_TRUE(kit.waitFor([&] { return kit.requestsTo(kBalance) == 2; }));
    kit.settle();
    EXPECT_EQ(kit.nav->topViewController(), kit.page.get());
}

TEST(TopUpPage, AFailedOrderToastsItsMessage) {
    TopUpKit kit;
    // A "z" of 0 refuses the order and "b" carries the text to show. The payment service must then
    // get no order, and the loading sign has to be gone.
    kit.sdk.fake.setReply("Alipay/alipay", {{"z", 0}, {"b", "充值通道维护中"}});
    kit.page->doPay();
    ASSERT_TRUE(kit.waitFor([&] { return kit.toast() == "充值通道维护中"; }));
    EXPECT_FALSE(ui::LoadingHud::find(*kit.page->view()));
    EXPECT_TRUE(kit.service.orders().empty());
}

}  // namespace
