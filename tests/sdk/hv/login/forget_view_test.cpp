// Password reset: field checks, the code request and its countdown, the reset reply and closing.
#include "sdk/hv/login/forget_view.h"
#include "sdk/hv/login/login_web_view.h"

#include "../hv_test_kit.h"
#include "../ui/hv_ui_kit.h"

#include "platform/ui/application.h"
#include "platform/ui/label.h"

#include <gtest/gtest.h>

namespace {

namespace ui = platform::ui;
using hv::HVSuForgetView;

// Runs the password reset view on a cover in a test window against a fake account server, and
// checks the login web view on its own. Texts are put straight into the fields and the view's
// methods are called; the outcome is read from its toasts, its superview and the server's last
// request. Replies arrive through waitFor, while countdowns and the delayed close move only with
// the loop's clock, so tests wait for the reply first and advance the clock afterwards.
struct ForgetKit : hv::testing::UiServices {
    hv::testing::SdkFixture sdk;
    hv::AccountRequests requests{sdk.context()};
    std::shared_ptr<ui::View> cover = ui::makeView<ui::View>(window().bounds());
    std::shared_ptr<HVSuForgetView> view = std::make_shared<HVSuForgetView>(*services, requests, *sdk.transport);

    ForgetKit() {
        window().addSubview(cover);
        cover->addSubview(view);
    }
    // The newest toast's text on the view, or none.
    std::optional<std::string> lastToast() const {
        // Later subviews overwrite earlier ones, so the toast added last wins. No value means that
        // no toast is on the view, which differs from an empty text.
        std::optional<std::string> text;
        for (const auto& v : view->subviews())
            if (v->kind() == "CXRMessage")
                text = static_cast<ui::Label*>(v->viewWithAccessibilityId("hv.toast.text"))->text();
        return text;
    }
    void fill(const char* phone, const char* password, const char* code) {
        view->numF().setText(phone);
        view->pwdF().setText(password);
        view->codeF().setText(code);
    }
    bool waitFor(const std::function<bool()>& done) { return sdk.pumpUntil(done); }
};

TEST(ForgetView, ChecksRunInOrderAndStopAtTheFirst) {
    struct Case {
        // Ten and twelve digits are both refused, so the phone needs exactly eleven. The first row
        // has nothing else filled in and still hears about the phone alone, which shows the order:
        // phone, password, code.
        const char* phone;
        const char* password;
        const char* code;
        std::optional<std::string> toast;
    } cases[] = {
        {"1380000000", "", "", "请输入正确的手机号"},
        {"138000000000", "secret1", "1234", "请输入正确的手机号"},
        {"13800000000", "12345", "", "密码不少于6位"},
        {"13800000000", "密码六个字符", "", "请输入验证码"},
        {"13800000000", "123456", "", "请输入验证码"},
    };
    for (const auto& c : cases) {
        ForgetKit kit;
        kit.fill(c.phone, c.password, c.code);
        kit.view->doCommit();
        EXPECT_EQ(kit.lastToast(), c.toast) << c.phone << " " << c.password;
    }
    ForgetKit kit;
    kit.fill("13800000000", "123456", "1");
    // No value means no complaint. A code of one digit passes, and a password of six characters is
    // just long enough.
    EXPECT_EQ(kit.view->isOK(), std::nullopt);
    // Nothing was sent for the refused ones.
    EXPECT_FALSE(kit.sdk.fake.lastRequest("Sdkhome/forgetpassword"));
}

TEST(ForgetView, AnEmptyPhoneStillAsksForACodeAndTheButtonCountsDown) {
    ForgetKit kit;
    kit.view->doSendCode();
    // The countdown starts once the server has answered, so waiting for it also makes sure the
    // request is there to be read.
    ASSERT_TRUE(kit.waitFor([&] { return kit.view->codeBtn().counting(); }));
    const auto sent = kit.sdk.fake.lastRequest("Sdkhome/yzm");
    ASSERT_TRUE(sent);
    // The fallback "?" tells a parameter that is missing from one sent empty. Here the empty phone
    // must really be sent.
    EXPECT_EQ(sent->params.value("sj", "?"), "");
    EXPECT_EQ(sent->params.value("type", "?"), "5");
    EXPECT_EQ(kit.lastToast(), "验证码已发送");  // the server's message
    auto& button = kit.view->codeBtn();
    EXPECT_FALSE(button.enabled());
    EXPECT_EQ(button.currentTitle(), "剩余30秒");
    kit.loop().advance(1);
    EXPECT_EQ(button.currentTitle(), "剩余29秒");
    // One second plus 28 leaves one of the 30, still disabled; the next second ends the countdown
    // and frees the button.
    kit.loop().advance(28);
    EXPECT_EQ(button.currentTitle(), "剩余1秒");
    EXPECT_FALSE(button.enabled());
    kit.loop().advance(1);
    EXPECT_EQ(button.currentTitle(), "重新获取");
    EXPECT_TRUE(button.enabled());
    // Further seconds must not change the title, which a timer left running would do.
    kit.loop().advance(5);
    EXPECT_EQ(button.currentTitle(), "重新获取");
}

TEST(ForgetView, AFailedCodeRequestFreesTheButton) {
    ForgetKit kit;
    kit.sdk.fake.setFault("Sdkhome/yzm", hv::fake::Fault::DropConnection);
    // Started by hand so that the button is disabled beforehand; otherwise the wait for an enabled
    // button would end at once. After a failure the title goes back to the first one, not to the
    // one shown when a countdown runs out.
    kit.view->codeBtn().startCountdown();
    kit.view->doSendCode();
    ASSERT_TRUE(kit.waitFor([&] { return kit.view->codeBtn().enabled(); }));
    EXPECT_EQ(kit.view->codeBtn().currentTitle(), "获取验证码");
}

TEST(ForgetView, AnAcceptedResetClosesHalfASecondLaterWithItsCover) {
    for (const bool withCover : {true, false}) {
        ForgetKit kit;
        kit.view->isShowCover = withCover;
        // The reset is accepted only with a known account and the code issued for that phone, so
        // both are set up on the server.
        kit.sdk.fake.addAccount("13800000000", "old-pw");
        kit.sdk.fake.setIssuedCode("13800000000", "4321");
        kit.fill("13800000000", "new-pw1", "4321");
        kit.view->doCommit();
        ASSERT_TRUE(kit.waitFor([&] { return kit.lastToast() == "修改成功"; }));
        EXPECT_EQ(kit.sdk.fake.account("13800000000")->password, "new-pw1");
        // The view is still there 0.4 seconds after the reply and gone at 0.6, which brackets the
        // half second. The toast can be read in between.
        kit.loop().advance(0.4);
        EXPECT_EQ(kit.view->superview(), kit.cover.get());
        kit.loop().advance(0.2);
        EXPECT_EQ(kit.view->superview(), nullptr);
        EXPECT_EQ(kit.view->numF().text(), "");
        EXPECT_EQ(kit.view->pwdF().text(), "");
        // With isShowCover set the cover leaves its parent too; without it the cover stays in the
        // window.
        EXPECT_EQ(kit.cover->superview() == nullptr, withCover);
    }
}

TEST(ForgetView, ARefusedOrFailedResetKeepsTheView) {
    ForgetKit kit;
    kit.sdk.fake.setIssuedCode("13800000000", "4321");
    kit.fill("13800000000", "new-pw1", "0000");
    kit.view->doCommit();
    ASSERT_TRUE(kit.waitFor([&] { return kit.lastToast() == "验证码错误"; }));
    // Longer than the half second after which an accepted reset closes, so a close started by
    // mistake would have happened by now.
    kit.loop().advance(1);
    EXPECT_EQ(kit.view->superview(), kit.cover.get());
    EXPECT_EQ(kit.view->codeF().text(), "0000");

    kit.sdk.fake.setFault("Sdkhome/forgetpassword", hv::fake::Fault::DropConnection);
    // The fields still hold the earlier texts and pass the checks, so this second try does reach
    // the server, where the connection is dropped.
    kit.view->doCommit();
    ASSERT_TRUE(kit.waitFor([&] { return kit.lastToast() == "服务器错误"; }));
    kit.loop().advance(1);
    EXPECT_EQ(kit.view->superview(), kit.cover.get());
}

TEST(ForgetView, TheEyeShowsThePassword) {
    ForgetKit kit;
    EXPECT_TRUE(kit.view->pwdF().secureTextEntry());
    kit.view->showPwdOrHide();
    EXPECT_FALSE(kit.view->pwdF().secureTextEntry());
    kit.view->showPwdOrHide();
    EXPECT_TRUE(kit.view->pwdF().secureTextEntry());
}

TEST(LoginWebView, TheBrowserButtonShowsOnlyWhenAskedAndOpensOnlyWebAddresses) {
    struct Case {
        std::string url;
        bool opens;
    } cases[] = {{"https://example.com/Agreement/Information2", true}, {"not a url", false}, {"", false}};
    for (const auto& c : cases) {
        hv::testing::UiServices kit;
        auto web = hv::HVLoginWebView::create(*kit.services, {{0, 0}, {400, 300}});
        kit.window().addSubview(web);
        web->setName("防沉迷系统详情");
        EXPECT_EQ(web->titleL().text(), "防沉迷系统详情");
        EXPECT_TRUE(web->moreBtn().hidden());
        web->setIsShowMore(true);
        EXPECT_FALSE(web->moreBtn().hidden());
        web->setUrl(c.url);
        // Sends the button's action directly, with no touch involved. The kit is new for each
        // address, so the launch count is 0 or 1.
        web->moreBtn().sendActions(ui::ControlEvent::TouchUpInside);
        EXPECT_EQ(kit.f.launched.size(), c.opens ? 1u : 0u) << c.url;
        web->goBack();
        EXPECT_EQ(web->superview(), nullptr);
    }
}

}  // namespace
