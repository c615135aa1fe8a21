// The web payment page: activations and the back item call back, the official page is escaped and
// sent with a Referer, hand-overs go only to the payment scheme, signed links are not logged.
#include "sdk/hv/pay/web_pay_page.h"

#include "../ui/hv_ui_kit.h"

#include "platform/foundation/app_notifications.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/pump.h"
#include "tests/support/ui_hooks.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

namespace ui = platform::ui;
using hv::HVWebPayVC;

// Serves the pages from a loopback server, whose handlers run on the server's own threads, and
// collects what the page logs and what the server sees. The log function that makePage passes
// points back to this kit, so such a page must not outlive it.
struct WebPayKit : hv::testing::UiServices {
    LoopbackHttpServer pages;
    // Guards `seen`, which the handlers fill while the test's thread may read it; hold it for
    // reads as well.
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> seen;  // path, Referer
    std::vector<std::string> logs;
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    std::shared_ptr<hv::HVBaseNav> nav;

    WebPayKit() {
        auto record = [this](const httplib::Request& request, httplib::Response& response, std::string body) {
            {
                std::lock_guard lock(mutex);
                // httplib hands over the path already decoded, so an escaped request shows up here
                // in plain characters. A request without a Referer header is recorded with an
                // empty string.
                seen.emplace_back(request.path, request.get_header_value("Referer"));
            }
            response.set_content(std::move(body), "text/html");
        };
        pages.server().Get("/pay", [record](const httplib::Request& q, httplib::Response& r) {
            record(q, r, "<html><head><title>pay</title></head><body><a href=\"payapp://pay?sign=abc\">open</a>"
                         "<a href=\"other://x\">other</a></body></html>");
        });
        pages.server().Get(R"(/wx/(.*))", [record](const httplib::Request& q, httplib::Response& r) {
            record(q, r, "<html><head><title>wx</title></head><body>wx</body></html>");
        });
        // Leads to the payment scheme by a redirect, where /pay does so by a link.
        pages.server().Get("/jump", [](const httplib::Request&, httplib::Response& r) {
            r.set_redirect("payapp://pay?order=7");
        });
        pages.start();
        f.app.setRootViewController(window(), root);
        f.app.launch();
        loop().runUntilIdle();
    }
    ~WebPayKit() {
        // A late request must not write into `seen` once it is gone.
        pages.stop();
        // The window holds root, and root what it presents. They are let go here because a page
        // that died later would log into `logs` after its end. The last run of the loop finishes
        // work still queued.
        f.app.setRootViewController(window(), nullptr);
        root.reset();
        nav.reset();
        loop().runUntilIdle();
    }
    std::shared_ptr<HVWebPayVC> makePage(const std::string& address, bool official = false) {
        auto page = std::make_shared<HVWebPayVC>(hv::WebPayContext{
            *services, "https://referer.example", "payapp", [this](std::string_view line) { logs.emplace_back(line); }});
        // url and isGFWXH5 have to be set before the view is first asked for, since that starts
        // the load.
        page->url = address;
        page->isGFWXH5 = official;
        return page;
    }
    // The page pushed on a stack whose root is the cashier's stand-in.
    std::shared_ptr<HVWebPayVC> pushPage(const std::string& address, bool official = false) {
        nav = std::make_shared<hv::HVBaseNav>(std::make_shared<ui::ViewController>());
        root->present(nav, false);
        settle();
        auto page = makePage(address, official);
        nav->pushViewController(page, false);
        settle();
        return page;
    }
    bool waitFor(const std::function<bool()>& done) { return larch::testing::pumpUntil(loop(), done); }
    void settle() {
        // 60 steps of 1/60 s move the loop's clock on by one second, time for the transitions to
        // end.
        for (int i = 0; i < 60; ++i) loop().advance(1.0 / 60);
    }
};

TEST(WebPayPage, ThePageStartsBelowTheNavigationBar) {
    WebPayKit kit;
    auto page = kit.pushPage(kit.pages.url("/pay"));
    ASSERT_TRUE(kit.waitFor([&] { return page->webView().title() == "pay"; }));
    // Brings the layout up to date before positions are read. The two rectangles, both in window
    // coordinates, must then meet edge to edge: no overlap under the bar and no gap.
    kit.window().layoutIfNeeded();
    const ui::Rect bar = kit.nav->navigationBar().convertRect(kit.nav->navigationBar().bounds(), nullptr);
    const ui::Rect shown = page->webView().convertRect(page->webView().bounds(), nullptr);
    EXPECT_EQ(shown.minY(), bar.maxY());
    EXPECT_EQ(shown.maxY(), kit.window().bounds().maxY());
}

TEST(WebPayPage, EveryActivationAndTheBackItemCallBack) {
    WebPayKit kit;
    auto page = kit.pushPage(kit.pages.url("/pay"));
    int calls = 0;
    page->webViewCallBack = [&](HVWebPayVC& which) {
        EXPECT_EQ(&which, page.get());
        ++calls;
    };
    ASSERT_TRUE(kit.waitFor([&] { return page->webView().title() == "pay"; }));
    EXPECT_FALSE(page->avi().isAnimating());
    EXPECT_FALSE(page->shouldAutorotate());

    // Each round of leaving and returning counts once, so the total is 1, then 2, and the back
    // item makes it 3. The loop is drained before counting, so a doubled call would show.
    kit.f.app.resignActive();
    kit.f.app.activate();
    kit.loop().runUntilIdle();
    EXPECT_EQ(calls, 1);
    kit.f.app.resignActive();
    kit.f.app.activate();
    kit.loop().runUntilIdle();
    EXPECT_EQ(calls, 2);

    const auto tapped = ui::testing::tapView(kit.f.app.windows(), "hv.page.back");
    ASSERT_TRUE(tapped) << tapped.failure;
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(kit.nav->topViewController(), page.get()) << "the creator pops, not the page";
}

TEST(WebPayPage, AGonePageHearsNoActivation) {
    WebPayKit kit;
    int calls = 0;
    {
        // The page is not pushed anywhere, so the end of this block must destroy it. The log line
        // checked at the end proves that it did: a page kept alive by its load or by its observer
        // would not have written it.
        auto page = kit.makePage(kit.pages.url("/pay"));
        page->webViewCallBack = [&](HVWebPayVC&) { ++calls; };
        page->view();
    }
    kit.f.app.resignActive();
    kit.f.app.activate();
    kit.loop().runUntilIdle();
    EXPECT_EQ(calls, 0);
    EXPECT_NE(std::find(kit.logs.begin(), kit.logs.end(), "web销毁了"), kit.logs.end());
}

TEST(WebPayPage, OnlyTheOfficialPageIsEscapedAndSentWithAReferer) {
    struct Case {
        bool official;
        std::string path;       // as given
        std::string served;     // as the server saw it
        std::string referer;
    } cases[] = {
        {true, "/wx/支付 1", "/wx/支付 1", "https://referer.example"},
        {false, "/wx/plain", "/wx/plain", ""},
    };
    for (const auto& c : cases) {
        WebPayKit kit;
        auto page = kit.makePage(kit.pages.url(c.path), c.official);
        // In the official case "支" becomes %E6%94%AF, "付" %E4%BB%98 and the space %20, their UTF-8
        // bytes, while "1" and the slashes stay. The server still records the plain path, since it
        // decodes what it gets.
        const auto request = page->paymentRequest();
        if (c.official) {
            EXPECT_EQ(request.url, kit.pages.url("/wx/%E6%94%AF%E4%BB%98%201"));
            EXPECT_EQ(request.timeoutSeconds, HVWebPayVC::kOfficialTimeoutSeconds);
        } else {
            EXPECT_EQ(request.url, kit.pages.url(c.path));
        }
        page->view();
        ASSERT_TRUE(kit.waitFor([&] { return page->webView().title() == "wx"; })) << c.path;
        std::lock_guard lock(kit.mutex);
        ASSERT_EQ(kit.seen.size(), 1u);
        EXPECT_EQ(kit.seen[0].first, c.served);
        EXPECT_EQ(kit.seen[0].second, c.referer);
    }
}

TEST(WebPayPage, HandsOverOnlyToThePaymentScheme) {
    WebPayKit kit;
    auto page = kit.makePage(kit.pages.url("/pay"));
    page->view();
    ASSERT_TRUE(kit.waitFor([&] { return page->webView().title() == "pay"; }));
    page->webView().followLink("payapp://pay?sign=abc");
    page->webView().followLink("other://x");
    // The scheme's text inside a script link must not count: what decides is the link's own
    // scheme.
    page->webView().followLink("javascript:location='payapp://x'");
    kit.loop().runUntilIdle();
    EXPECT_EQ(kit.f.launched, std::vector<std::string>{"payapp://pay?sign=abc"});
    EXPECT_EQ(page->webView().title(), "pay");

    // A redirect reaches the page before the web view's own scheme check.
    platform::UrlRequest jump;
    jump.url = kit.pages.url("/jump");
    page->webView().loadRequest(std::move(jump));
    // One launch is already recorded from the link above, so the second has to be the redirect's.
    ASSERT_TRUE(kit.waitFor([&] { return kit.f.launched.size() == 2; }));
    EXPECT_EQ(kit.f.launched[1], "payapp://pay?order=7");
    for (const auto& line : kit.logs) EXPECT_EQ(line.find("sign=abc"), std::string::npos) << line;
}

TEST(WebPayPage, WithoutAPaymentSchemeNothingIsHandedOver) {
    WebPayKit kit;
    // An empty scheme turns hand-overs off, even for the link that the test above launches. The
    // empty log function has to be tolerated as well.
    auto page = std::make_shared<HVWebPayVC>(hv::WebPayContext{*kit.services, "", "", {}});
    page->url = kit.pages.url("/pay");
    page->view();
    ASSERT_TRUE(kit.waitFor([&] { return page->webView().title() == "pay"; }));
    page->webView().followLink("payapp://pay?sign=abc");
    kit.loop().runUntilIdle();
    EXPECT_TRUE(kit.f.launched.empty());
}

TEST(WebPayPage, AFailedLoadKeepsTheSpinnerTurning) {
    WebPayKit kit;
    // No server is expected on this port, so the load fails. There is no title to wait for; the
    // log line marks the failure instead. The spinner then goes on, unlike after a finished load.
    auto page = kit.makePage("http://127.0.0.1:1/none");
    page->view();
    ASSERT_TRUE(kit.waitFor([&] {
        return std::find(kit.logs.begin(), kit.logs.end(), "加载失败") != kit.logs.end();
    }));
    EXPECT_TRUE(page->avi().isAnimating());
    EXPECT_NE(std::find(kit.logs.begin(), kit.logs.end(), "开始加载"), kit.logs.end());
}

}  // namespace
