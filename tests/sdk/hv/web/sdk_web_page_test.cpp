// The SDK web page: box-app links, back through history, pop and dismiss, the more button, logs.
#include "sdk/hv/web/sdk_web_page.h"

#include "../hv_test_kit.h"
#include "../ui/hv_ui_kit.h"

#include "platform/foundation/secret_masking.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/pump.h"

#include <gtest/gtest.h>

namespace {

namespace ui = platform::ui;
using hv::HVSuWebVC;

// Makes a small page whose title tells the tests which page has loaded. An empty `link` leaves the
// anchor out. Nothing is escaped, so pass plain text.
std::string page(const std::string& title, const std::string& link = {}) {
    return "<html><head><title>" + title + "</title></head><body><p>" + title + "</p>" +
           (link.empty() ? "" : "<a href=\"" + link + "\">next</a>") + "</body></html>";
}

// Gives each test a loopback server with two pages, "/one" linking to "/two", a root controller to
// present on, the floating button and the log lines the page writes. `requests` is built from
// `sdk`, so it must stay declared after it.
struct WebKit : hv::testing::UiServices {
    hv::testing::SdkFixture sdk;
    LoopbackHttpServer pages;
    std::vector<std::string> logs;
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    std::shared_ptr<hv::CXRHelperBtn> button;
    hv::AccountRequests requests{sdk.context()};

    WebKit() {
        pages.server().Get("/one", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(page("one", "/two"), "text/html");
        });
        pages.server().Get("/two", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(page("two"), "text/html");
        });
        // The routes are registered before the server starts, so no request can arrive ahead of
        // its handler.
        pages.start();
        f.app.setRootViewController(window(), root);
        loop().runUntilIdle();
        button = hv::CXRHelperBtn::create(*services, requests);
        // Hidden from the start, so a visible button later on can only be the work of the page
        // under test.
        button->hide();
    }
    // Builds a page without loading it; loading starts when its view is first asked for. The log
    // callback captures the kit, so the kit must outlive the page.
    std::shared_ptr<HVSuWebVC> makePage(const std::string& address) {
        auto web = std::make_shared<HVSuWebVC>(hv::WebPageContext{
            *services, sdk.vale, "holvetbox", button, [this](std::string_view line) { logs.emplace_back(line); }});
        web->name = "活动";
        web->url = address;
        return web;
    }
    // Waits for something that depends on the real loopback server, whereas `settle()` just steps
    // the virtual clock by 60 frames, one second, to finish transitions.
    bool waitFor(const std::function<bool()>& done) { return larch::testing::pumpUntil(loop(), done); }
    void settle() {
        for (int i = 0; i < 60; ++i) loop().advance(1.0 / 60);
    }
};

TEST(SdkWebPage, BoxAppLinksAreNeverLoaded) {
    struct Case {
        const char* name;
        std::string link;
        std::optional<std::string> boxAddress;
        std::vector<std::string> opened;
    } cases[] = {
        {"rw link", "holvet://rw?x=1", "https://box.example/wap", {"https://box.example/wap"}},
        {"rw in the query", "/two?next=holvet://rw", "holvetbox://open", {"holvetbox://open"}},
        {"no box address", "holvet://rw", std::string(), {}},
        {"box address of another scheme", "holvet://rw", "javascript:alert(1)", {}},
    };
    for (const auto& c : cases) {
        WebKit kit;
        kit.sdk.vale.iosWapBoxUrl = c.boxAddress;
        auto web = kit.makePage(kit.pages.url("/one"));
        web->view();
        ASSERT_TRUE(kit.waitFor([&] { return web->webView()->title() == "one"; })) << c.name;
        web->webView()->followLink(c.link);
        kit.loop().runUntilIdle();
        // Together these show the link was dropped before loading: nothing is in progress, the old
        // page is still there and the history has no new entry.
        EXPECT_FALSE(web->webView()->isLoading()) << c.name;
        EXPECT_EQ(web->webView()->title(), "one") << c.name;
        EXPECT_FALSE(web->webView()->canGoBack()) << c.name;
        EXPECT_EQ(kit.f.launched, c.opened) << c.name;
    }
}

// One back button does two jobs: while the web view has history it goes back a page, and once that
// is used up it pops the controller.
TEST(SdkWebPage, BackWalksTheHistoryThenPops) {
    WebKit kit;
    auto first = std::make_shared<ui::ViewController>();
    auto nav = std::make_shared<ui::NavigationController>(first);
    kit.root->present(nav, false);
    kit.settle();
    auto web = kit.makePage(kit.pages.url("/one"));
    web->isShowSuperVc = true;
    nav->pushViewController(web, false);
    kit.settle();
    ASSERT_TRUE(kit.waitFor([&] { return web->webView()->title() == "one"; }));
    EXPECT_EQ(web->navigationItem().title, "活动");
    EXPECT_EQ(web->navigationItem().leftView.get(), &web->backBtn());
    // Without `isShowMore` there is no button on the right.
    EXPECT_FALSE(web->navigationItem().rightView);

    web->webView()->followLink(kit.pages.url("/two"));
    ASSERT_TRUE(kit.waitFor([&] { return web->webView()->title() == "two"; }));
    web->backBtn().sendActions(ui::ControlEvent::TouchUpInside);
    ASSERT_TRUE(kit.waitFor([&] { return web->webView()->title() == "one"; }));
    // The first tap went from "two" to "one" inside the web view, so the page is still on top of
    // the stack.
    EXPECT_EQ(nav->topViewController(), web.get());
    web->backBtn().sendActions(ui::ControlEvent::TouchUpInside);
    kit.settle();
    EXPECT_EQ(nav->topViewController(), first.get());
}

TEST(SdkWebPage, ThePageStartsBelowTheNavigationBar) {
    WebKit kit;
    auto first = std::make_shared<ui::ViewController>();
    auto nav = std::make_shared<ui::NavigationController>(first);
    kit.root->present(nav, false);
    kit.settle();
    auto web = kit.makePage(kit.pages.url("/one"));
    nav->pushViewController(web, false);
    kit.settle();
    ASSERT_TRUE(kit.waitFor([&] { return web->webView()->title() == "one"; }));
    // Forces the pending layout, so the frames measured below are final.
    kit.window().layoutIfNeeded();
    const ui::Rect bar = nav->navigationBar().convertRect(nav->navigationBar().bounds(), nullptr);
    const ui::Rect shown = web->webView()->convertRect(web->webView()->bounds(), nullptr);
    // The edges must meet exactly: a smaller value would put the page under the bar, a larger one
    // would leave a gap.
    EXPECT_EQ(shown.minY(), bar.maxY());
    EXPECT_EQ(shown.maxY(), kit.window().bounds().maxY());
    EXPECT_EQ(shown.size.width, kit.window().bounds().size.width);
}

TEST(SdkWebPage, BackOnATabRootClosesTheUserCentreAndShowsTheButtonUnlessHidden) {
    for (const bool hideSuspend : {false, true}) {
        WebKit kit;
        kit.sdk.vale.isHideSuspend = hideSuspend;
        auto web = kit.makePage(kit.pages.url("/one"));
        // The page is the stack's root and has no history, so going back can neither walk nor pop
        // and has to dismiss what was presented.
        auto nav = std::make_shared<ui::NavigationController>(web);
        kit.root->present(nav, false);
        kit.settle();
        ASSERT_TRUE(kit.waitFor([&] { return web->webView()->title() == "one"; }));
        EXPECT_TRUE(kit.button->hidden());
        web->goBack();
        kit.settle();
        EXPECT_EQ(kit.root->presentedViewController(), nullptr) << hideSuspend;
        // The button returns after closing unless `isHideSuspend` is set, in which case it stays
        // hidden.
        EXPECT_EQ(kit.button->hidden(), hideSuspend);
    }
}

TEST(SdkWebPage, MoreOpensTheAddressInTheBrowserOnlyWhenShown) {
    WebKit kit;
    auto web = kit.makePage(kit.pages.url("/one"));
    // Set before presenting, because the bar's right button is put in place as the view loads.
    web->isShowMore = true;
    auto nav = std::make_shared<ui::NavigationController>(web);
    kit.root->present(nav, false);
    kit.settle();
    ASSERT_EQ(web->navigationItem().rightView.get(), &web->moreBtn());
    web->moreBtn().sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(kit.f.launched, std::vector<std::string>{kit.pages.url("/one")});

    // A page address of another scheme never reaches the opener.
    auto odd = kit.makePage("file:///etc/passwd");
    odd->isShowMore = true;
    odd->view();
    // Called directly with `isShowMore` on, so it is the address's scheme that stops it. The count
    // stays at the one launch made above.
    odd->goToSafari();
    EXPECT_EQ(kit.f.launched.size(), 1u);
}

TEST(SdkWebPage, LogsShowAddressesWithoutTheirSign) {
    WebKit kit;
    auto web = kit.makePage(kit.pages.url("/one?uid=7&sign=abcdef&t=1"));
    web->view();
    ASSERT_TRUE(kit.waitFor([&] { return web->webView()->title() == "one"; }));
    ASSERT_FALSE(kit.logs.empty());
    // The masked value keeps only its length: the six characters of "abcdef" become `***(6)`,
    // while `uid` and `t` stay readable. This is the first line logged.
    EXPECT_EQ(kit.logs.front(), "url str = " + kit.pages.url("/one?uid=7&sign=***(6)&t=1"));
    for (const auto& line : kit.logs) EXPECT_EQ(line.find("abcdef"), std::string::npos) << line;
    EXPECT_NE(std::find(kit.logs.begin(), kit.logs.end(), "开始加载"), kit.logs.end());
}

// A page that cannot load says so in the log with the address it asked for (its sign masked).
TEST(SdkWebPage, APageThatCannotLoadLogsItsAddress) {
    WebKit kit;
    // Nothing listens on port 1 of the loopback.
    auto web = kit.makePage("http://127.0.0.1:1/service?sign=abcdef");
    web->view();
    const std::string failed = "加载失败 http://127.0.0.1:1/service?sign=***(6)";
    // The failure arrives through the loop, so the log is polled until the line turns up.
    EXPECT_TRUE(kit.waitFor([&] { return std::find(kit.logs.begin(), kit.logs.end(), failed) != kit.logs.end(); }));
    EXPECT_NE(std::find(kit.logs.begin(), kit.logs.end(), failed), kit.logs.end());
    EXPECT_FALSE(web->webView()->isLoading());
}

// The pages log addresses through the platform's masking: every sign value goes.
TEST(UrlRedaction, EverySignValueGoes) {
    // A value ends at `&` or `#`, and the text after it is kept. Both one-character values become
    // `***(1)`.
    EXPECT_EQ(platform::maskSecrets("a?sign=1&b=2&sign=3#x"), "a?sign=***(1)&b=2&sign=***(1)#x");
    EXPECT_EQ(platform::maskSecrets("a?b=2"), "a?b=2");
    // An empty value is still marked, with a length of 0.
    EXPECT_EQ(platform::maskSecrets("sign="), "sign=***(0)");
}

}  // namespace
