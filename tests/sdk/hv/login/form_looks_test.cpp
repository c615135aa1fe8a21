// How the login road's forms look as drawn: every title reads on its card, the check boxes and the
// eyes show their state in their pictures, the notice is a card with its button over the game, and
// the real-name form's receive button opens the box page.
#include "sdk/hv/login/forget_view.h"
#include "sdk/hv/login/login_pages.h"
#include "sdk/hv/login/login_web_view.h"
#include "sdk/hv/login/real_name_view.h"

#include "../hv_test_kit.h"
#include "../ui/drawn_text.h"
#include "../ui/hv_ui_kit.h"

#include "platform/ui/application.h"
#include "platform/ui/renderer.h"
#include "tests/support/screen_check.h"
#include "tests/support/ui_hooks.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

namespace ui = platform::ui;
using ui::testing::findShownView;

// The login window's white card on the game's dark frame.
struct LooksKit : hv::testing::UiServices {
    hv::testing::SdkFixture sdk;
    hv::AccountRequests requests{sdk.context()};
    // Members are built in the order they are declared, so this has to come after the fixture and
    // the requests it is made from.
    hv::LoginPageContext context{*services, sdk.vale, requests, *sdk.transport};
    ui::Renderer renderer{services->fonts(), services->images()};
    std::shared_ptr<ui::View> card = ui::makeView<ui::View>(ui::Rect{{40, 20}, {320, 320}});

    LooksKit() {
        // The two backgrounds differ strongly, so a white title that belongs on a coloured button
        // is lost if it lands on the bare card.
        window().setBackgroundColor(ui::Color::hex(0x1E2A38));
        card->setBackgroundColor(ui::Color::white());
        window().addSubview(card);
    }
    // Null both when no view is found under the id and when the view found is not a button, so
    // callers check before using it.
    ui::Button* button(std::string_view id) { return dynamic_cast<ui::Button*>(findShownView(f.app.windows(), id)); }
    // The RGBA of the view's rect drawn at scale 2.
    std::vector<uint8_t> pixelsOf(const ui::View& view) {
        // The whole window is drawn and then cut, so whatever lies behind or over the view is in
        // the result too. The view must lie inside the window, because the indexes go straight
        // into the drawn rows.
        const ui::RgbaPixels all = renderer.render(window(), 2);
        const ui::Rect r = view.convertRect(view.bounds(), &window());
        std::vector<uint8_t> out;
        // A view at (10, 5) of 20 by 20 points covers rows 10 to 49 and columns 20 to 59 at scale
        // 2, which gives 40 x 40 x 4 = 6400 bytes.
        for (int y = static_cast<int>(r.minY() * 2); y < static_cast<int>(r.maxY() * 2); ++y)
            for (int x = static_cast<int>(r.minX() * 2); x < static_cast<int>(r.maxX() * 2); ++x)
                for (int c = 0; c < 4; ++c) out.push_back(all.pixels[(static_cast<size_t>(y) * all.width + x) * 4 + c]);
        return out;
    }
};

using Maker = std::function<std::shared_ptr<ui::View>(LooksKit&)>;

// The forms are made through functions because each needs the services and requests of its own
// kit, which do not exist until a test creates it.
const Maker kPhonePage = [](LooksKit& kit) { return std::make_shared<hv::HVPhoneLoginView>(kit.context); };
const Maker kRegisterPage = [](LooksKit& kit) { return std::make_shared<hv::HVRandomLoginView>(kit.context); };
const Maker kForgetView = [](LooksKit& kit) {
    return std::make_shared<hv::HVSuForgetView>(*kit.services, kit.requests, *kit.sdk.transport);
};
const Maker kWebView = [](LooksKit& kit) { return hv::HVLoginWebView::create(*kit.services, {{0, 0}, {320, 320}}, {}); };

TEST(LoginFormLooks, EveryTitleStandsOutFromItsCard) {
    const struct {
        // Appears in the failure message alone; the form itself comes from make.
        const char* form;
        Maker make;
        const char* id;
    } cases[] = {
        {"phone", kPhonePage, "hv.login.getCode"},        {"phone", kPhonePage, "hv.login.phoneLogin"},
        {"phone", kPhonePage, "hv.login.phoneAgree"},     {"phone", kPhonePage, "hv.login.phoneProtocol"},
        {"register", kRegisterPage, "hv.login.register"}, {"register", kRegisterPage, "hv.login.registerAgree"},
        {"forget", kForgetView, "hv.forget.sendCode"},    {"forget", kForgetView, "hv.forget.commit"},
        {"forget", kForgetView, "hv.forget.close"},       {"web", kWebView, "hv.loginWeb.close"},
    };
    for (const auto& c : cases) {
        LooksKit kit;
        kit.card->addSubview(c.make(kit));
        ui::Button* b = kit.button(c.id);
        // Stops here when the button is missing, since the next line dereferences it.
        ASSERT_NE(b, nullptr) << c.id;
        EXPECT_GE(hv::testing::titleStandOutPixels(kit.renderer, kit.window(), *b), 10) << c.form << " " << c.id;
    }
}

// A password field ends where its eye begins: typed text never runs under the eye.
TEST(LoginFormLooks, APasswordFieldEndsBeforeItsEye) {
    const struct {
        Maker make;
        const char* field;
        const char* eye;
    } cases[] = {{kRegisterPage, "hv.login.newPassword", "hv.login.eye"}, {kForgetView, "hv.forget.password", "hv.forget.eye"}};
    for (const auto& c : cases) {
        LooksKit kit;
        kit.card->addSubview(c.make(kit));
        const auto findings = ui::testing::checkShownScreen(kit.f.app.windows(), kit.services->fonts(), kit.services->images());
        // The screen check looks at everything shown, so its findings are narrowed to the password
        // field; an empty list means it has nothing to say about that field.
        EXPECT_EQ(ui::testing::findingsAbout(findings, {c.field}), std::vector<std::string>{});
        const ui::View* field = findShownView(kit.f.app.windows(), c.field);
        const ui::View* eye = findShownView(kit.f.app.windows(), c.eye);
        ASSERT_TRUE(field && eye) << c.field;
        // Both rects are converted to the same space before they are compared, as the two views
        // need not share a parent. Edges that just touch pass.
        EXPECT_LE(field->convertRect(field->bounds(), nullptr).maxX(), eye->convertRect(eye->bounds(), nullptr).minX()) << c.field;
    }
}

TEST(LoginFormLooks, TheCountdownReadsWhileItCounts) {
    LooksKit kit;
    kit.card->addSubview(kPhonePage(kit));
    // Eleven digits are needed, or the page shows a toast and sends no request, and the countdown
    // would never begin.
    static_cast<ui::TextField*>(findShownView(kit.f.app.windows(), "hv.login.phone"))->setText("13800000000");
    ASSERT_TRUE(ui::testing::tapView(kit.f.app.windows(), "hv.login.getCode"));
    ui::Button* code = kit.button("hv.login.getCode");
    // The tap only sends the request; the title changes once the reply is in. The prefix is enough
    // here, as the number of seconds does not matter.
    ASSERT_TRUE(kit.sdk.pumpUntil([&] { return code->currentTitle().starts_with("剩余"); }));
    EXPECT_FALSE(code->enabled());
    // Measured while the button is disabled, so it is the disabled look of the title that has to
    // be readable.
    EXPECT_GE(hv::testing::titleStandOutPixels(kit.renderer, kit.window(), *code), 10) << code->currentTitle();
    // The SDK's own face, not the unnamed default's serif digits.
    EXPECT_EQ(code->titleStyle().fontName, kit.services->systemFontName());
}

TEST(LoginFormLooks, CheckBoxesAndEyesShowTheirStateInTheirPictures) {
    const struct {
        Maker make;
        const char* id;
    } cases[] = {{kPhonePage, "hv.login.phoneAgree"},
                 {kRegisterPage, "hv.login.registerAgree"},
                 {kRegisterPage, "hv.login.eye"},
                 {kForgetView, "hv.forget.eye"}};
    for (const auto& c : cases) {
        LooksKit kit;
        kit.card->addSubview(c.make(kit));
        ui::Button* b = kit.button(c.id);
        ASSERT_NE(b, nullptr) << c.id;
        // The message calls front() on the list, which needs an entry. It is evaluated only when
        // the check fails, and then there is one.
        EXPECT_TRUE(kit.services->images().missing().empty()) << c.id << ": " << kit.services->images().missing().front();
        const bool before = b->selected();
        // Drawn before the tap and again after it, so the comparison below sees the change the tap
        // made to the picture and not just the flag.
        const std::vector<uint8_t> plain = kit.pixelsOf(*b);
        ASSERT_TRUE(ui::testing::tapView(kit.f.app.windows(), c.id)) << c.id;
        EXPECT_NE(b->selected(), before) << c.id;
        const std::vector<uint8_t> toggled = kit.pixelsOf(*b);
        // The loop uses one index for both buffers, so they must have the same size.
        ASSERT_EQ(plain.size(), toggled.size());
        size_t changed = 0;
        // Steps over whole pixels and leaves alpha out. The three colour differences are summed:
        // white to (200, 200, 200) gives 165 and counts, white to (210, 210, 210) gives 135 and
        // does not. The bytes are promoted to int, so a negative difference does not wrap.
        for (size_t i = 0; i < plain.size(); i += 4)
            if (std::abs(plain[i] - toggled[i]) + std::abs(plain[i + 1] - toggled[i + 1]) + std::abs(plain[i + 2] - toggled[i + 2]) >= 150)
                ++changed;
        // At scale 2 a point is four pixels, so 20 pixels are five square points of the picture.
        EXPECT_GE(changed, 20u) << c.id;
    }
}

TEST(LoginFormLooks, TheNoticeIsACardWhoseTextAndButtonRead) {
    LooksKit kit;
    // The login card is hidden so that the notice is judged against the dark game background
    // alone.
    kit.card->setHidden(true);
    auto notice = std::make_shared<hv::HVNoticeVC>(*kit.services);
    // Over the whole screen, as the login window lays it.
    const ui::Size screen = kit.window().bounds().size;
    notice->view()->setFrame({{0, 0}, screen});
    kit.window().addSubview(notice->view());
    notice->textView().setText("维护公告：今晚 23:00 至 24:00 停服维护。");
    int closed = 0;
    // Counts the calls, so that the tap below is shown to close the notice exactly once.
    notice->noticeHiddenBlock = [&](hv::HVNoticeVC&) { ++closed; };

    EXPECT_GE(hv::testing::textStandOutPixels(kit.renderer, kit.window(), notice->textView()), 10);
    ui::Button* close = kit.button("hv.notice.close");
    ASSERT_NE(close, nullptr);
    EXPECT_GE(hv::testing::titleStandOutPixels(kit.renderer, kit.window(), *close), 10);
    const ui::View* card = findShownView(kit.f.app.windows(), "hv.notice.card");
    ASSERT_NE(card, nullptr);
    const ui::Rect placed = card->convertRect(card->bounds(), &kit.window());
    // The card may touch the screen's edges but not cross them. The message prints its position
    // and size, because the combined condition does not tell which side failed.
    EXPECT_TRUE(placed.minX() >= 0 && placed.minY() >= 0 && placed.maxX() <= screen.width && placed.maxY() <= screen.height)
        << placed.minX() << "," << placed.minY() << " " << placed.size.width << "x" << placed.size.height;
    ASSERT_TRUE(ui::testing::tapView(kit.f.app.windows(), "hv.notice.close"));
    EXPECT_EQ(closed, 1);
}

TEST(LoginFormLooks, TheRealNameFormsReceiveButtonOpensTheBoxPage) {
    LooksKit kit;
    // Set before the form is built. The bare kit below leaves it unset and its form has no such
    // button.
    kit.sdk.vale.iosWapBoxUrl = std::string("http://box.example.invalid/wap");
    auto form = std::make_shared<hv::HVLoginRzView>(*kit.services, kit.sdk.vale, kit.requests);
    kit.card->addSubview(form);
    ui::Button* receive = kit.button("hv.realName.receive");
    ASSERT_NE(receive, nullptr);
    EXPECT_GE(hv::testing::titleStandOutPixels(kit.renderer, kit.window(), *receive), 10);
    ASSERT_TRUE(ui::testing::tapView(kit.f.app.windows(), "hv.realName.receive"));
    // Comparing the whole list checks the address and also that a single tap launched it once.
    EXPECT_EQ(kit.f.launched, (std::vector<std::string>{"http://box.example.invalid/wap"}));

    // Without a box page there is nothing to receive there.
    LooksKit bare;
    // Needs its own kit, because the address is already set in the first one.
    bare.card->addSubview(std::make_shared<hv::HVLoginRzView>(*bare.services, bare.sdk.vale, bare.requests));
    EXPECT_EQ(bare.button("hv.realName.receive"), nullptr);
}

}  // namespace
