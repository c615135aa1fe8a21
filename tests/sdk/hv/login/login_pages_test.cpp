// The login pages: field checks, the phone code, the stored and proposed names, quick login.
#include "sdk/hv/login/login_pages.h"

#include "../hv_test_kit.h"
#include "../ui/hv_ui_kit.h"

#include "platform/ui/application.h"
#include "platform/ui/label.h"
#include "tests/support/ui_hooks.h"

#include <gtest/gtest.h>

namespace {

namespace ui = platform::ui;

// Puts login pages into a test window and checks what they refuse, what they send to the fake
// account server and what they launch. The kit ties services, stored values, requests and
// transport into one context that every page is built from, so a value changed on the fixture
// reaches pages shown later. A page answers a login click either with a toast or by calling its
// loginBlock, and the tests read both. Replies need pumpUntil, while countdowns need the loop's
// clock to be advanced.
struct PagesKit : hv::testing::UiServices {
    hv::testing::SdkFixture sdk;
    hv::AccountRequests requests{sdk.context()};
    hv::LoginPageContext context{*services, sdk.vale, requests, *sdk.transport};

    // The page has to be in the window for taps by id to find it. It is returned with its concrete
    // type, so tests can reach members the common base does not have.
    template <typename Page>
    std::shared_ptr<Page> show() {
        auto page = std::make_shared<Page>(context);
        page->setFrame({{100, 60}, {300, 220}});
        window().addSubview(page);
        return page;
    }
};

std::optional<std::string> lastToast(ui::View& page) {
    // Looks at the page's direct subviews and lets later ones overwrite earlier ones, so the
    // result is the toast added last, or no value without one.
    std::optional<std::string> text;
    for (const auto& v : page.subviews())
        if (v->kind() == "CXRMessage") text = static_cast<ui::Label*>(v->viewWithAccessibilityId("hv.toast.text"))->text();
    return text;
}

struct FormCase {
    const char* page;
    // Applied to the phone and register pages; the password page has no agreement to confirm, and
    // its rows pass with false.
    bool agreed;
    // The phone number on the phone page and the user name on the other two; second is then the
    // code or the password.
    const char* first;
    const char* second;
    std::optional<std::string> toast;  // none: the block hears the texts
};

// The rows fix the order of the checks: agreement first where there is one, then the first field,
// then the second. The password page takes a password of one letter, while registration asks for
// at least six.
TEST(LoginPages, ChecksStopAtTheFirstFailure) {
    const FormCase cases[] = {
        {"phone", false, "13800000000", "1234", "请确认用户协议"},
        {"phone", true, "1380000000", "1234", "请检查手机号"},
        {"phone", true, "138000000001", "", "请检查手机号"},
        {"phone", true, "13800000000", "", "输入验证码"},
        {"phone", true, "13800000000", "1234", std::nullopt},
        {"password", false, "abcde", "pw", "用户名不少于6位"},
        {"password", false, "玩家名字六个", "", "请输入密码"},
        {"password", false, "abcdef", "p", std::nullopt},
        {"register", false, "abcdef", "123456", "请确认用户协议"},
        {"register", true, "abcde", "123456", "用户名不少于6位"},
        {"register", true, "abcdef", "12345", "密码不能少于6位"},
        {"register", true, "abcdef", "123456", std::nullopt},
    };
    for (const auto& c : cases) {
        PagesKit kit;
        std::shared_ptr<hv::LoginFormPage> page;
        // Copied into a string so that == compares the text; comparing two const char pointers
        // would compare addresses.
        const std::string kind = c.page;
        if (kind == "phone") {
            // The concrete pointer is kept just long enough to set the agreement; the rest of the
            // test works through the base class.
            auto p = kit.show<hv::HVPhoneLoginView>();
            p->protocolBtn().setSelected(c.agreed);
            page = p;
        } else if (kind == "password") {
            page = kit.show<hv::HVPwdLoginView>();
        } else {
            auto p = kit.show<hv::HVRandomLoginView>();
            p->protocolBtn().setSelected(c.agreed);
            page = p;
        }
        std::vector<std::pair<std::string, std::string>> heard;
        page->loginBlock = [&](const std::string& a, const std::string& b) { heard.emplace_back(a, b); };
        page->firstField().setText(c.first);
        page->secondField().setText(c.second);
        page->loginBtnClick();
        EXPECT_EQ(lastToast(*page), c.toast) << c.page << " " << c.first << " " << c.second;
        // Together with the toast check this shows that a click gives one or the other: a refused
        // form never reaches the block, and an accepted one calls it once.
        EXPECT_EQ(heard.size(), c.toast ? 0u : 1u) << c.page << " " << c.first;
        // The failed expectation above does not stop the test, so the list is checked again before
        // its first entry is read.
        if (!c.toast && !heard.empty()) {
            EXPECT_EQ(heard[0].first, c.first);
            EXPECT_EQ(heard[0].second, c.second);
        }
    }
}

TEST(LoginPages, ThePhoneCodeNeedsElevenDigitsAndCountsDown) {
    PagesKit kit;
    auto page = kit.show<hv::HVPhoneLoginView>();
    for (const char* bad : {"1380000000", "138000000001"}) {
        page->phoneF().setText(bad);
        page->getCode();
        EXPECT_EQ(lastToast(*page), "请检查手机号");
    }
    page->phoneF().setText("13800000000");
    ASSERT_TRUE(ui::testing::tapView(kit.f.app.windows(), "hv.login.getCode"));
    ASSERT_TRUE(kit.sdk.pumpUntil([&] { return page->codeBtn().counting(); }));
    const auto sent = kit.sdk.fake.lastRequest("Sdkhome/yzm");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->params.value("sj", ""), "13800000000");
    // The login page asks for its code with type 8, where the password reset sends 5 to the same
    // path.
    EXPECT_EQ(sent->params.value("type", ""), "8");
    EXPECT_EQ(page->codeBtn().currentTitle(), "剩余30秒");
    // A tap during the countdown does nothing: the button is disabled.
    kit.sdk.fake.clearTranscript();
    ui::testing::tapView(kit.f.app.windows(), "hv.login.getCode");
    // Runs the 30 seconds out, after which the button can be tapped again.
    kit.loop().advance(30);
    EXPECT_EQ(page->codeBtn().currentTitle(), "重新获取");
    ASSERT_TRUE(ui::testing::tapView(kit.f.app.windows(), "hv.login.getCode"));
    ASSERT_TRUE(kit.sdk.pumpUntil([&] { return page->codeBtn().counting(); }));
    // The transcript was cleared before the tap on the disabled button, so a count of one means
    // that tap sent nothing and the later one did.
    size_t sentAgain = 0;
    for (const auto& r : kit.sdk.fake.transcript()) sentAgain += r.path == "Sdkhome/yzm";
    EXPECT_EQ(sentAgain, 1u);
}

TEST(LoginPages, ThePasswordPageFillsTheStoredNameAndOpensTheReset) {
    PagesKit kit;
    {
        auto empty = kit.show<hv::HVPwdLoginView>();
        EXPECT_EQ(empty->nameF().text(), "");
    }
    // Stored before the second page is made; the first page was built without a name and shows an
    // empty field.
    kit.sdk.vale.setUserName(std::string("stored-player"));
    auto page = kit.show<hv::HVPwdLoginView>();
    EXPECT_EQ(page->nameF().text(), "stored-player");
    auto card = ui::makeView<ui::View>(ui::Rect{{0, 0}, {400, 320}});
    kit.window().addSubview(card);
    // The reset view is placed on this card and not on the page itself, so it has to be set before
    // forgetPwd().
    page->loginView = card;
    page->forgetPwd();
    EXPECT_EQ(page->forgetView().superview(), card.get());
    EXPECT_EQ(page->forgetView().frame(), (ui::Rect{{0, 0}, {300, 310}}));
    hv::HVSuForgetView* first = &page->forgetView();
    page->forgetView().doClose();
    page->forgetPwd();
    // The same object after closing and reopening: the page keeps one reset view and puts it back
    // instead of making another.
    EXPECT_EQ(&page->forgetView(), first);
}

TEST(LoginPages, RegistrationTakesAProposedNameOnlyFromASuccessfulReply) {
    // A z of 1 marks success. With 0 the name in the reply is ignored, although it is there, and
    // the typed one stays.
    struct Case {
        nlohmann::json reply;
        std::string name;
    } cases[] = {{{{"z", 1}, {"b", "hv8812345"}}, "hv8812345"}, {{{"z", 0}, {"b", "hv8812345"}}, "typed"}};
    for (const auto& c : cases) {
        PagesKit kit;
        kit.sdk.fake.setReply("login/oneRegister", c.reply);
        auto page = kit.show<hv::HVRandomLoginView>();
        page->nameF().setText("typed");
        page->proposeName();
        ASSERT_TRUE(kit.sdk.pumpUntil([&] { return kit.sdk.fake.lastRequest("login/oneRegister").has_value(); }));
        const auto sent = kit.sdk.fake.lastRequest("login/oneRegister");
        // In the request z carries the app id from the fixture's plist; it has nothing to do with
        // the z of the reply.
        EXPECT_EQ(sent->params.value("z", ""), "app-7");
        // In the refused case the name is right from the start, so the wait also asks for a log
        // line. Its result is not used, because the next line reports a wrong name more clearly.
        kit.sdk.pumpUntil([&] { return page->nameF().text() == c.name && !kit.sdk.logLines.empty(); });
        EXPECT_EQ(page->nameF().text(), c.name);
    }
    PagesKit kit;
    auto page = kit.show<hv::HVRandomLoginView>();
    EXPECT_TRUE(page->pwdF().secureTextEntry());
    page->showOrHidePwd();
    EXPECT_FALSE(page->pwdF().secureTextEntry());
}

TEST(LoginPages, QuickLoginOpensTheBoxAppOrElseTheWelcomePageEncoded) {
    PagesKit kit;
    // Holds a space, & and =, characters that would break up a query if they were not encoded.
    kit.sdk.vale.setChanelid(std::string("ch 1&x=2"));
    int opened = 0;
    hv::HVQuickLoginView quick(kit.context);
    quick.quickLoginOpened = [&] { ++opened; };
    quick.doBtnClick();
    ASSERT_EQ(kit.f.launched.size(), 1u);
    EXPECT_EQ(kit.f.launched[0], "boxapp://quickLogin&g-42");
    EXPECT_EQ(opened, 1);

    // Without a box app to open, the welcome page in the browser, the channel encoded.
    hv::Settings noBox = kit.sdk.transport->settings();
    // Changed on a copy, so the fixture's own transport keeps its scheme. The new transport is
    // declared before the view that uses it and therefore outlives it.
    noBox.boxAppScheme.clear();
    hv::Transport plain(kit.sdk.session, kit.sdk.loop, noBox, {});
    hv::HVQuickLoginView fallback(hv::LoginPageContext{*kit.services, kit.sdk.vale, kit.requests, plain});
    fallback.quickLoginOpened = [&] { ++opened; };
    fallback.doBtnClick();
    ASSERT_EQ(kit.f.launched.size(), 2u);
    // The space becomes %20, & becomes %26 and = becomes %3D, so the whole channel stays one ag
    // value.
    EXPECT_EQ(kit.f.launched[1], "http://box.example.invalid/welcome?ag=ch%201%26x%3D2");
    // Still one from the first view: falling back to the browser does not call quickLoginOpened.
    EXPECT_EQ(opened, 1);
}

}  // namespace
