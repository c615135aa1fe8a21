// A whole visit on the loop's virtual clock against the fake account server: a password login,
// the floating button, the user centre and its pages, closing, reopening and logging out.
#include "centre_kit.h"

#include "sdk/hv/usercenter/sub_accounts.h"
#include "sdk/hv/web/sdk_web_page.h"

#include "platform/ui/application.h"

namespace {

namespace ui = platform::ui;
using hv::testing::CentreKit;

struct VisitKit : CentreKit {
    std::vector<std::pair<std::string, std::string>> failures;

    // What the login window does with a password login: the request, the stored account and
    // session, then the floating button with its failure block, the user centre and the heartbeat.
    void logIn() {
        sdk.vale.setUserName(std::nullopt);
        bool done = false;
        requests.loginWithUsername(
            std::string(kUser), std::string("secret99"),
            [&](const hv::LoginResult& result) {
                sdk.vale.setUserName(hv::textForState(result.userName));
                sdk.vale.setPassWord(hv::textForState(result.urserPwd));
                sdk.vale.setSid(hv::textForState(result.sid));
                sdk.vale.setLoginStyle(1);
                done = true;
            },
            [&](const hv::Field&, const hv::Field&) { done = true; });
        ASSERT_TRUE(sdk.pumpUntil([&] { return done; }));
        ASSERT_EQ(sdk.vale.userName(), kUser);
        button->FailedBlock = [this](const std::string& m, const std::string& c) { failures.emplace_back(m, c); };
        button->userCentreFactory = hv::userCentreFactory(context());
        button->show();
        button->startTimer();
    }
    // A tap on the floating button's visible half.
    std::shared_ptr<hv::HVSuTabBarVC> tapButton() {
        const ui::Rect shown = button->frame();
        const ui::Point at{std::min(shown.origin.x + shown.size.width / 2, window().bounds().size.width - 5),
                           shown.origin.y + 45};
        EXPECT_TRUE(f.app.windows().touchBegan(at));
        f.app.windows().touchEnded(at);
        loop().advance(1);
        auto centre = std::dynamic_pointer_cast<hv::HVSuTabBarVC>(
            root->presentedViewController() ? root->presentedViewController()->shared_from_this() : nullptr);
        EXPECT_TRUE(centre);
        return centre;
    }
};

TEST(UserCentreVisit, FromLoginThroughThePagesToLogout) {
    VisitKit kit;
    kit.sdk.fake.setBalances(CentreKit::kUser, "88", "6", "120");
    kit.sdk.fake.updateAccount(CentreKit::kUser, [](hv::fake::FakeAccount& a) {
        a.subAccounts = {"xh_a", "xh_b"};
        a.unread = "2";
    });
    kit.logIn();

    auto centre = kit.tapButton();
    ASSERT_TRUE(centre);
    EXPECT_TRUE(kit.button->hidden());
    EXPECT_EQ(centre->selectedIndex(), 0u);
    EXPECT_EQ(centre->tabBar().titles, (std::vector<std::string>{"我的", "福利", "任务", "攻略", "客服"}));
    auto& home = CentreKit::home(*centre);
    ASSERT_TRUE(kit.waitForReplies("sdkhome/index", 1));
    EXPECT_EQ(home.nameL().text(), "账号：player01");
    EXPECT_EQ(home.ptbL().text(), "88");
    EXPECT_EQ(home.djqL().text(), "6");
    EXPECT_EQ(home.xinL().text(), "120");
    EXPECT_EQ(home.msgNumL().text(), "2");
    EXPECT_EQ(home.mobileL().text(), "去绑定");

    // Each page pushed from home loads, and home reloads when it is back in view.
    auto& nav = CentreKit::tab(*centre, 0);
    home.goToSubNameVC();
    kit.loop().advance(1);
    auto& subs = static_cast<hv::HVSuSubNameVC&>(*nav.viewControllers().back());
    ASSERT_TRUE(kit.waitForReplies("Sdkhome/myxiaohao", 1));
    ASSERT_EQ(subs.dataSource().size(), 2u);
    EXPECT_EQ(subs.dataSource()[0].username, "xh_a");
    nav.popViewController(false);
    kit.loop().runUntilIdle();
    ASSERT_TRUE(kit.waitForReplies("sdkhome/index", 2));
    // The list pages ask for their first page as they load.
    const std::pair<std::function<void()>, std::string> lists[] = {
        {[&] { home.goToCouponVc(); }, "Sdkdetail/couponlists"},
        {[&] { home.goToPtbVc(); }, "Userexpand/getptblog"},
        {[&] { home.goToBillVc(); }, "Sdkhome/getdjqlog"},
        {[&] { home.goToStarsVc(); }, "Sdkhome/getstarcoinlog"},
        {[&] { home.goToOtherVC(hv::HVSuUserVC::kMessagesTag); }, "Mynews/listnews"},
        {[&] { home.goToOtherVC(hv::HVSuUserVC::kBookingsTag); }, "Sdkhome/bookinglist"},
    };
    for (const auto& [open, path] : lists) {
        open();
        kit.loop().advance(1);
        ASSERT_EQ(nav.viewControllers().size(), 2u) << path;
        EXPECT_TRUE(kit.waitForReplies(path, 1)) << path;
        nav.popViewController(false);
        kit.loop().runUntilIdle();
    }
    home.goToOtherVC(hv::HVSuUserVC::kChatTag);
    kit.loop().advance(1);
    auto& chat = static_cast<hv::HVSuWebVC&>(*nav.viewControllers().back());
    ASSERT_NE(chat.webView(), nullptr);
    EXPECT_EQ(chat.url, CentreKit::kChat);
    chat.goBack();
    kit.loop().advance(1);
    ASSERT_EQ(nav.viewControllers().size(), 1u);
    home.goToWebVc();
    kit.loop().advance(1);
    EXPECT_EQ(static_cast<hv::HVSuWebVC&>(*nav.viewControllers().back()).url,
              kit.sdk.transport->addressFor("Agreement/tx"));
    nav.popViewController(false);
    kit.loop().runUntilIdle();

    // Closing shows the button again; the heartbeat runs on.
    home.goBack();
    kit.loop().advance(1);
    EXPECT_EQ(kit.root->presentedViewController(), nullptr);
    EXPECT_FALSE(kit.button->hidden());
    EXPECT_TRUE(kit.button->timerRunning());
    EXPECT_TRUE(kit.failures.empty());

    // Reopened, logging out runs the SDK logout, reports once, and leaves the button hidden.
    centre = kit.tapButton();
    ASSERT_TRUE(centre);
    CentreKit::home(*centre).doLogout();
    kit.loop().advance(1);
    EXPECT_EQ(kit.failures, (std::vector<std::pair<std::string, std::string>>{{"注销", "-9"}}));
    EXPECT_EQ(kit.root->presentedViewController(), nullptr);
    EXPECT_TRUE(kit.button->hidden());
    EXPECT_FALSE(kit.button->hasTimer());
    EXPECT_EQ(kit.sdk.vale.loginStyle(), 2u);
    EXPECT_FALSE(kit.sdk.vale.passWord());
    EXPECT_FALSE(kit.sdk.vale.sid());
    EXPECT_FALSE(kit.sdk.vale.loginToken());
    ASSERT_TRUE(kit.waitForReplies("login/logout", 1));
    EXPECT_EQ(kit.sent("login/logout"), 1u);
    // The logout reply clears the stored name, so nothing is there to log back in with.
    EXPECT_EQ(kit.sdk.vale.userName().value_or(""), "");
}

}  // namespace
