// The text-only web view against HTTP and HTTPS peers on loopback: page text and links, the
// delegate's say over every load, link tap and redirect, refused schemes, the size cap, history,
// certificates, and script messages.
#include "platform/ui/web_view.h"

#include "platform/foundation/url_fetcher.h"
#include "platform/runloop/run_loop.h"
#include "platform/ui/tree_dump.h"
#include "platform/ui/web_text_view.h"
#include "platform/ui/window.h"

#include "tests/support/loopback_http_server.h"
#include "tests/support/test_authority.h"
#include "tests/support/pump.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <vector>

using namespace platform;
using namespace platform::ui;

namespace {

// Every delegate call as a line; refuses addresses holding `refuse` when it is set.
class RecordingDelegate : public WebViewDelegate {
public:
    // The line is recorded before the answer is worked out, so a refused address still appears in
    // `events`. `refuse` matches anywhere in the address. The empty case is tested first because
    // searching for an empty string succeeds at position 0, which would refuse every load.
    bool shouldStartLoad(WebView&, const UrlRequest& request, WebNavigationType type) override {
        const char* kind = type == WebNavigationType::LinkClicked   ? "link"
                           : type == WebNavigationType::BackForward ? "back-forward"
                                                                    : "other";
        events.push_back("should " + request.url + " " + kind);
        return refuse.empty() || request.url.find(refuse) == std::string::npos;
    }
    void didStartLoad(WebView&) override { events.push_back("start"); }
    void didFinishLoad(WebView&) override { events.push_back("finish"); }
    // The recorded line carries just the number of the code, so the whole error is kept beside it
    // for tests that look at the message.
    void didFailLoad(WebView&, const WebError& error) override {
        events.push_back("fail " + std::to_string(static_cast<int>(error.code)));
        lastError = error;
    }
    // Looks at the last event alone, so `events` must be cleared before a new load, or the
    // "finish" of the previous one ends the wait at once. A load refused at the first question
    // leaves a "should" line last and never settles; tests of that case run the loop until idle
    // instead.
    bool settled() const {
        return !events.empty() && (events.back() == "finish" || events.back().starts_with("fail"));
    }

    std::vector<std::string> events;
    std::string refuse;
    // Starts with an empty message, so a test that finds text there knows a failure was really
    // reported, even when the code is Network as well.
    WebError lastError{WebErrorCode::Network, ""};
};

// Must build the same text as didFailLoad above, since tests compare the two as strings.
std::string failLine(WebErrorCode code) { return "fail " + std::to_string(static_cast<int>(code)); }

class WebViewTest : public ::testing::Test {
protected:
    // Routes are registered before the server starts. Each handler adds to `requests`, which lets
    // a test show that a refused address never reached the server.
    void SetUp() override {
        // Tests address this page's blocks by index: 0 is the heading, 1 the relative link, 2 the
        // sentence whose run 1 is the app link, and 3 the list item. Changing the markup means
        // changing those indexes.
        server.server().Get("/page", [this](const httplib::Request&, httplib::Response& response) {
            ++requests;
            response.set_content(
                "<html><head><title>公告</title></head><body><h1>Welcome</h1>"
                "<p><a href='next.html'>Next page</a></p><p>Some text and <a href='holvet://rw?x=1'>the app</a>.</p>"
                "<ul><li>first</li></ul></body></html>",
                "text/html; charset=utf-8");
        });
        server.server().Get("/next.html", [this](const httplib::Request&, httplib::Response& response) {
            ++requests;
            response.set_content("<title>Next</title><p>The second page</p>", "text/html");
        });
        server.server().Get("/redirect", [this](const httplib::Request&, httplib::Response& response) {
            ++requests;
            response.set_redirect("/next.html");
        });
        server.server().Get("/to-file", [this](const httplib::Request&, httplib::Response& response) {
            ++requests;
            response.set_redirect("file:///etc/hostname");
        });
        server.server().Get("/loop", [this](const httplib::Request&, httplib::Response& response) {
            ++requests;
            response.set_redirect("/loop");
        });
        // The tags add 7 bytes to the 10 extra letters, so the body is 17 bytes over the cap.
        server.server().Get("/big", [this](const httplib::Request&, httplib::Response& response) {
            ++requests;
            response.set_content("<p>" + std::string(kMaxWebPageBytes + 10, 'x') + "</p>", "text/html");
        });
        server.start();
        view = makeView<WebView>({0, 0, 320, 480}, *fonts, &fetcher);
        view->setDelegate(delegate);
    }

    // Clearing the events first is what makes settled() speak of this load. Use it for loads that
    // end in a finish or a failure. A failed ASSERT here leaves this helper alone, and the calling
    // test runs on.
    void load(const std::string& url) {
        delegate->events.clear();
        UrlRequest request;
        request.url = url;
        request.timeoutSeconds = 10;
        view->loadRequest(request);
        ASSERT_TRUE(larch::testing::pumpUntil(loop, [&] { return delegate->settled(); }));
    }
    // The text blocks of the tree dump.
    std::vector<std::string> shownTexts() const {
        // Walks the dump depth first with its own stack. The stack holds pointers into `dump`,
        // which stay valid because the dump is not changed during the walk.
        std::vector<std::string> out;
        const nlohmann::json dump = dumpTree(*view);
        std::vector<const nlohmann::json*> pending{&dump};
        while (!pending.empty()) {
            const nlohmann::json* node = pending.back();
            pending.pop_back();
            if (node->value("kind", "") == "WebText") out.push_back((*node)["text"]);
            // Children are pushed last to first because the stack hands back the newest entry.
            // With children A and B, B is pushed and then A, so A and all below it are read before
            // B and the texts come out in page order.
            if (node->contains("subviews"))
                for (auto it = (*node)["subviews"].rbegin(); it != (*node)["subviews"].rend(); ++it) pending.push_back(&*it);
        }
        return out;
    }

    // The order of the members matters: the fetcher is built from the session and the loop, so
    // both come before it. Destruction runs in reverse, so the fixture gives up the view before
    // the fetcher the view was handed, and the fetcher before its session and loop.
    RunLoop loop;
    UrlSession session;
    UrlFetcher fetcher{session, loop};
    std::unique_ptr<FontLibrary> fonts = FontLibrary::create();
    LoopbackHttpServer server;
    // Atomic because the handlers run on the server's threads while the test thread reads the
    // count.
    std::atomic<int> requests{0};
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<WebView> view;
};

TEST_F(WebViewTest, ShowsThePageTextAndItsLinks) {
    load(server.url("/page"));
    EXPECT_EQ(delegate->events,
              (std::vector<std::string>{"should " + server.url("/page") + " other", "start", "finish"}));
    EXPECT_EQ(view->title(), "公告");
    EXPECT_EQ(view->url(), server.url("/page"));
    EXPECT_FALSE(view->isLoading());
    // The third text joins three runs, the middle one a link: a link does not split its block into
    // several views.
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"Welcome", "Next page", "Some text and the app.", "first"}));
    const nlohmann::json dump = dumpTree(*view);
    EXPECT_EQ(dump["title"], "公告");
    EXPECT_EQ(dump["canGoBack"], false);
    // The document's title is the host's to show (in its bar), as a browser shows it: no view of
    // the page draws it.
    EXPECT_EQ(dump.dump().find("\"text\":\"公告\""), std::string::npos) << dump.dump();
    const WebPageText& page = view->page();
    ASSERT_EQ(page.blocks.size(), 4u);
    // The page says just `next.html`; the run holds the full address, read against the page's own.
    EXPECT_EQ(page.blocks[1].runs.at(0).link, server.url("/next.html"));
    EXPECT_EQ(page.blocks[2].runs.at(1).link, "holvet://rw?x=1");
    EXPECT_EQ(page.blocks[3].kind, WebBlockKind::ListItem);
}

TEST_F(WebViewTest, ATappedLinkLoadsAndBackReturns) {
    WindowStack windows;
    auto window = std::make_shared<Window>(Rect{0, 0, 320, 480});
    window->addSubview(view);
    windows.add(window);
    load(server.url("/page"));

    // The second block is all link: a tap on its first letters follows it.
    const WebTextView* linkBlock = nullptr;
    // The text views sit two levels down, inside the content view, so both levels are walked. The
    // cast skips children of other kinds.
    for (const auto& content : view->subviews())
        for (const auto& child : content->subviews())
            if (auto* block = dynamic_cast<const WebTextView*>(child.get()); block && block->block().text() == "Next page")
                linkBlock = block;
    ASSERT_NE(linkBlock, nullptr);
    delegate->events.clear();
    // The point lies near the block's top left corner in the block's own coordinates. Converting
    // it keeps the test independent of where the layout put the block.
    EXPECT_TRUE(windows.tap(linkBlock->convertPoint({4, 6}, nullptr)));
    ASSERT_TRUE(larch::testing::pumpUntil(loop, [&] { return delegate->settled(); }));
    EXPECT_EQ(delegate->events,
              (std::vector<std::string>{"should " + server.url("/next.html") + " link", "start", "finish"}));
    EXPECT_EQ(view->title(), "Next");
    EXPECT_TRUE(view->canGoBack());
    EXPECT_FALSE(view->canGoForward());

    delegate->events.clear();
    view->goBack();
    ASSERT_TRUE(larch::testing::pumpUntil(loop, [&] { return delegate->settled(); }));
    // Going back is a load like the others: the delegate is asked again, this time with the
    // back-forward type, and the page is waited for.
    EXPECT_EQ(delegate->events.front(), "should " + server.url("/page") + " back-forward");
    EXPECT_EQ(view->title(), "公告");
    EXPECT_FALSE(view->canGoBack());
    EXPECT_TRUE(view->canGoForward());

    // A tap beside the text follows nothing.
    delegate->events.clear();
    // The tap returns true here too, so it is the empty event list that shows no link was
    // followed.
    EXPECT_TRUE(windows.tap({300, 470}));
    loop.runUntilIdle();
    EXPECT_TRUE(delegate->events.empty());
}

TEST_F(WebViewTest, TheDelegateRefusesLoadsAndLinks) {
    delegate->refuse = "holvet://rw";
    load(server.url("/page"));
    // Taken after the page has loaded. The comparison at the end then covers both refused links.
    const int before = requests.load();
    delegate->events.clear();
    view->followLink(view->page().blocks[2].runs.at(1).link);
    loop.runUntilIdle();
    // Asked, refused: nothing starts, the page stays.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"should holvet://rw?x=1 link"}));
    EXPECT_EQ(view->url(), server.url("/page"));
    EXPECT_FALSE(view->canGoBack());

    // This address is one the view could load, and the server would answer it, so the delegate's
    // refusal is the one thing that stops it.
    delegate->refuse = "/next.html";
    view->followLink(server.url("/next.html"));
    loop.runUntilIdle();
    EXPECT_EQ(requests.load(), before);
    EXPECT_EQ(view->title(), "公告");
}

TEST_F(WebViewTest, OnlyHttpHttpsAndBlankLoad) {
    larch::testing::TempFolder folder{"webview"};
    const std::string secret = folder.file("secret.html");
    // The file really exists, so the failure below comes from the scheme and not from a missing
    // file. The temporary stream closes at the end of the statement, which writes the text out
    // before the load.
    std::ofstream(secret) << "<p>local secret</p>";
    for (const std::string& url : {"file://" + secret, std::string("FILE:///etc/hostname"), std::string("ftp://127.0.0.1/x"),
                                  std::string("data:text/html,<p>hi</p>"), std::string("javascript:alert(1)"),
                                  std::string("holvet://rw"), std::string("no scheme")}) {
        delegate->events.clear();
        UrlRequest request;
        request.url = url;
        view->loadRequest(request);
        loop.runUntilIdle();
        // The delegate is asked even about an address the view will not load. The failure then
        // follows with no "start" between them, and it is reported without waiting for a server.
        EXPECT_EQ(delegate->events, (std::vector<std::string>{"should " + url + " other", failLine(WebErrorCode::UnsupportedUrl)}))
            << url;
        EXPECT_TRUE(view->page().blocks.empty()) << url;
    }
    load("about:blank");
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"should about:blank other", "start", "finish"}));
    EXPECT_EQ(view->url(), "about:blank");
    // Covers the whole test: the blank page starts and finishes like a load, but asks the server
    // for nothing.
    EXPECT_EQ(requests.load(), 0);
}

TEST_F(WebViewTest, RedirectsAreAskedForAndChecked) {
    load(server.url("/redirect"));
    // A redirect adds a second question between "start" and "finish" but no second "start": it is
    // one load, and its type stays "other".
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"should " + server.url("/redirect") + " other", "start",
                                                          "should " + server.url("/next.html") + " other", "finish"}));
    EXPECT_EQ(view->url(), server.url("/next.html"));

    // "/redirect" does not contain this text, so the first question passes and the second is
    // refused. By then the load has started, so it must end with a failure, unlike a refusal at
    // the first question, which reports nothing more.
    delegate->refuse = "/next.html";
    load(server.url("/redirect"));
    EXPECT_EQ(delegate->events.back(), failLine(WebErrorCode::Interrupted));
    delegate->refuse.clear();

    load(server.url("/to-file"));
    EXPECT_EQ(delegate->events.back(), failLine(WebErrorCode::UnsupportedUrl));
    load(server.url("/loop"));
    EXPECT_EQ(delegate->events.back(), failLine(WebErrorCode::TooManyRedirects));
    // Three loads have failed since the first one finished, and the view still gives the address
    // of the page it last showed.
    EXPECT_EQ(view->url(), server.url("/next.html"));
}

TEST_F(WebViewTest, APageOverTheCapFails) {
    // Puts a page in place first, so that the title check after the failed load can show that the
    // old page was kept.
    load(server.url("/next.html"));
    load(server.url("/big"));
    EXPECT_EQ(delegate->events.back(), failLine(WebErrorCode::TooLarge));
    EXPECT_EQ(view->title(), "Next");

    view->loadHTMLString(std::string(kMaxWebPageBytes + 1, ' '), "");
    EXPECT_EQ(delegate->events.back(), failLine(WebErrorCode::TooLarge));
}

TEST_F(WebViewTest, AFailedConnectionFails) {
    // The address is read while the server runs; once it stops, the load goes to a port where it
    // no longer listens.
    const std::string url = server.url("/page");
    server.stop();
    load(url);
    EXPECT_EQ(delegate->events.back(), failLine(WebErrorCode::Network));
    EXPECT_FALSE(delegate->lastError.message.empty());
}

TEST_F(WebViewTest, MarkupWithABaseAndHistoryAcrossIt) {
    delegate->events.clear();
    view->loadHTMLString("<title>本地</title><p>中文 <a href='page'>link</a></p>", server.url("/"));
    // Checked without running the loop: markup handed over directly is asked about under its base
    // address, started and finished before loadHTMLString returns.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"should " + server.url("/") + " other", "start", "finish"}));
    EXPECT_EQ(view->title(), "本地");
    EXPECT_EQ(view->page().blocks.at(0).runs.at(1).link, server.url("/page"));

    view->followLink(view->page().blocks[0].runs[1].link);
    // Waits on the view itself. The title tells that the linked page has taken the markup's place,
    // and isLoading that its load is over.
    ASSERT_TRUE(larch::testing::pumpUntil(loop, [&] { return view->title() == "公告" && !view->isLoading(); }));
    delegate->events.clear();
    view->goBack();
    // History keeps the markup and not just its address. The server has no route for "/", yet
    // going back finishes at once, without the loop, and brings the old title back.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"should " + server.url("/") + " back-forward", "start", "finish"}));
    EXPECT_EQ(view->title(), "本地");
    EXPECT_TRUE(view->canGoForward());
}

TEST_F(WebViewTest, ANewLoadStopsTheOneInProgress) {
    UrlRequest slow;
    slow.url = server.url("/page");
    // The loop does not run between this call and the next load, so the first load is still in
    // progress when the second replaces it.
    view->loadRequest(slow);
    EXPECT_TRUE(view->isLoading());
    load(server.url("/next.html"));
    // Drain: the first page's answer, if it came, is dropped.
    loop.runUntilIdle();
    EXPECT_EQ(view->title(), "Next");
    // load() cleared the events, so this counts from the second load on. A late answer to the
    // first would add another "finish" or bring back the other title.
    EXPECT_EQ(std::count(delegate->events.begin(), delegate->events.end(), "finish"), 1);
}

TEST_F(WebViewTest, ScriptMessagesReachTheirHandlers) {
    std::vector<std::string> received;
    EXPECT_TRUE(view->addScriptMessageHandler("eventComplete", [&](WebView& from, const ScriptMessage& message) {
        EXPECT_EQ(&from, view.get());
        received.push_back(message.name + ":" + message.body.get<std::string>());
    }));
    // A name takes one handler. The second is turned down and the first stays, as the single
    // message received below shows.
    EXPECT_FALSE(view->addScriptMessageHandler("eventComplete", [](WebView&, const ScriptMessage&) {}));
    // The body is JSON text, but it arrives as a plain string: reading it with get<std::string>()
    // would throw if it had been parsed into an object on the way.
    const std::string body = R"({"action":"openurl","data":"{\"link\":\"https://example.test/\"}"})";
    EXPECT_TRUE(view->postScriptMessage("eventComplete", body));
    EXPECT_FALSE(view->postScriptMessage("other", "x"));
    EXPECT_EQ(received, (std::vector<std::string>{"eventComplete:" + body}));

    view->removeScriptMessageHandler("eventComplete");
    EXPECT_FALSE(view->postScriptMessage("eventComplete", body));
    EXPECT_EQ(received.size(), 1u);

    bool answered = false;
    // The answer comes before evaluateJavaScript returns, since `answered` is read without running
    // the loop. The ASSERT on `error` guards the two lines that read through it, and on failure
    // leaves just this callback.
    view->evaluateJavaScript("document.title", [&](const nlohmann::json& result, const std::optional<WebError>& error) {
        answered = true;
        EXPECT_TRUE(result.is_null());
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->code, WebErrorCode::NotSupported);
        EXPECT_EQ(error->message, "not supported");
    });
    EXPECT_TRUE(answered);
}

TEST_F(WebViewTest, DraggingScrollsWithinTheContent) {
    std::string html = "<h1>Long</h1>";
    for (int i = 0; i < 60; ++i) html += "<p>行 " + std::to_string(i) + "</p>";
    view->loadHTMLString(html, "");
    // Nothing could scroll if the content fitted the view, so the test stops here in that case.
    ASSERT_GT(view->contentHeight(), view->bounds().size.height);
    WindowStack windows;
    auto window = std::make_shared<Window>(Rect{0, 0, 320, 480});
    window->addSubview(view);
    windows.add(window);
    // The finger moves up from 400 to 100, which scrolls the content by 300. The drag back moves
    // 360 the other way, which would give -60, and the offset is held at 0.
    windows.drag({100, 400}, {100, 100});
    EXPECT_DOUBLE_EQ(view->contentOffset(), 300);
    windows.drag({100, 100}, {100, 460});
    EXPECT_DOUBLE_EQ(view->contentOffset(), 0);
    view->setContentOffset(1e9);
    // The largest offset puts the end of the content at the bottom of the 480 point view.
    EXPECT_DOUBLE_EQ(view->contentOffset(), view->contentHeight() - 480);
}

// HTTPS pages: certificates are always checked; a test trusts its own authority.
class WebViewTlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        larch::testing::TestAuthority authority(folder.file("ca.pem"));
        // The certificate is issued for the loopback address because the page's address names that
        // host, and the check compares the two.
        authority.issueServer("IP:127.0.0.1", folder.file("server.pem"), folder.file("server.key"));
        server = std::make_unique<LoopbackHttpServer>(folder.file("server.pem"), folder.file("server.key"));
        // Stops the test when the certificate or key could not be read, before the server starts.
        ASSERT_TRUE(server->server().is_valid());
        server->server().Get("/secure", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<title>安全</title><p>over tls</p>", "text/html");
        });
        server->start();
    }
    // Loads the page through a session that trusts `caFile` (the system's authorities when empty).
    std::shared_ptr<RecordingDelegate> loadWith(const std::string& caFile) {
        // Session, fetcher and view live for this call alone, and the view, declared last, goes
        // first. The delegate is returned, so its events outlast them.
        UrlSession::Options options;
        options.caFile = caFile;
        UrlSession session(options);
        UrlFetcher fetcher(session, loop);
        auto delegate = std::make_shared<RecordingDelegate>();
        auto view = makeView<WebView>({0, 0, 320, 480}, *fonts, &fetcher);
        view->setDelegate(delegate);
        UrlRequest request;
        request.url = server->url("/secure");
        request.timeoutSeconds = 10;
        view->loadRequest(request);
        EXPECT_TRUE(larch::testing::pumpUntil(loop, [&] { return delegate->settled(); }));
        // A failed load is a proper result here and is left to the caller to judge; the title is
        // checked just when the page arrived.
        if (delegate->settled() && delegate->events.back() == "finish") {
            EXPECT_EQ(view->title(), "安全");
        }
        return delegate;
    }

    larch::testing::TempFolder folder{"webview-tls"};
    RunLoop loop;
    std::unique_ptr<FontLibrary> fonts = FontLibrary::create();
    std::unique_ptr<LoopbackHttpServer> server;
};

TEST_F(WebViewTlsTest, ATrustedCertificateLoads) {
    EXPECT_EQ(loadWith(folder.file("ca.pem"))->events.back(), "finish");
}

TEST_F(WebViewTlsTest, AnUntrustedCertificateFails) {
    const auto delegate = loadWith("");
    // A refused certificate comes out with the same code as a lost connection, so the message is
    // what has to tell more.
    EXPECT_EQ(delegate->events.back(), failLine(WebErrorCode::Network));
    EXPECT_FALSE(delegate->lastError.message.empty());
}

}  // namespace

TEST(WebViewLifetime, AViewThatOutlivesItsFetcherNeitherCancelsNorLoadsThroughIt) {
    RunLoop loop;
    UrlSession session;
    auto fonts = FontLibrary::create();
    std::shared_ptr<WebView> view;
    {
        // The inner scope ends the fetcher while the view still has a load in progress. The loop
        // has not run by then, so it does not matter whether anything answers at that port.
        UrlFetcher fetcher(session, loop);
        view = makeView<WebView>({0, 0, 320, 480}, *fonts, &fetcher);
        UrlRequest request;
        request.url = "http://127.0.0.1:9/never";
        view->loadRequest(request);
        EXPECT_TRUE(view->isLoading());
    }
    // The gone fetcher dropped the task; a new load fails instead of reaching it.
    auto delegate = std::make_shared<RecordingDelegate>();
    // Set after the first load, so the events belong to the second load alone.
    view->setDelegate(delegate);
    UrlRequest again;
    again.url = "http://127.0.0.1:9/again";
    view->loadRequest(again);
    loop.runUntilIdle();
    ASSERT_TRUE(delegate->settled());
    EXPECT_EQ(delegate->lastError.code, WebErrorCode::NoLoader);
    // With no fetcher left, the load must fail before it is announced as started.
    EXPECT_EQ(std::count(delegate->events.begin(), delegate->events.end(), "start"), 0);
    // The view's own end is part of the test: its destructor must also get by without the fetcher.
    view.reset();
}
