// A web game starts from its entry page: the page comes from a local copy or over HTTP, is decoded
// in its charset, and its scripts run in page order between the host object's "launch" and
// "onHtmlLoaded"; pages that cannot be had leave the game unstarted with a clear log line.
#include "tests/engine/core/ios/larch_native_test_support.h"
#include "tests/support/loopback_http_server.h"

#include "engine/core/dom/dom_tree.h"
#include "engine/core/platform_files.h"
#include "engine/services/network/resource_locator.h"

#include <algorithm>
#include <filesystem>

namespace larch::playertest {
namespace {

using Lines = std::vector<std::string>;

// The hooks every page of these tests records into.
constexpr const char* kHostHooks =
    "larch_native.launch = function(url) { record('launch ' + url); };"
    "larch_native.onHtmlLoaded = function() { record('htmlLoaded'); };";

class EntryPageTest : public LarchNativeFixture {
protected:
    void SetUp() override {
        LarchNativeFixture::SetUp();
        loadEntryPages();
        // The old value is kept in an optional, so that TearDown can tell a variable that was
        // unset from one that was set to an empty text.
        if (const char* bundle = std::getenv("LARCH_BUNDLE_DIR")) savedBundle = bundle;
        ::setenv("LARCH_BUNDLE_DIR", (root + "/bundle").c_str(), 1);
        // The file system holds a bundle directory of its own beside the environment variable, so
        // both are moved to the test's folder.
        FileSystem::setBundleDirectory(root + "/bundle");
    }
    void TearDown() override {
        LarchNativeFixture::TearDown();
        if (savedBundle) ::setenv("LARCH_BUNDLE_DIR", savedBundle->c_str(), 1);
        else ::unsetenv("LARCH_BUNDLE_DIR");
        // Comes after the variable is put back, so the platform is asked for its path with the
        // process environment as it was before the test.
        FileSystem::setBundleDirectory(IOSPlatform::getBundleResourcePath());
    }

    void writeFile(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // A failed ASSERT in a helper returns from the helper only. The test itself goes on, and
        // then fails at its own expectations.
        ASSERT_TRUE(IOSPlatform::writeFile(path, text.data(), text.size()));
    }

    // Starts the web game with the hooks in place before the page can arrive.
    void startWebGame(const std::string& entry) {
        startGame(0, entry);
        // Nothing pumps a frame or the loop between the start and this call, so the hooks are set
        // before the page's first call to them.
        js(kHostHooks);
    }

    // Frames (and the host's queue) until the recorded lines hold `last`, or 10 s have passed.
    Lines recordsUntil(const std::string& last) {
        // Gathers over all the pumps, since the lines of one page may arrive in several frames. On
        // a time-out it returns what came so far, and the caller's comparison then prints the
        // incomplete list.
        Lines seen;
        testing::pumpUntil(
            [&] {
                runFrames(1);
                loop.runUntilIdle();
                // Takes all the lines of the step, so lines recorded after `last` in the same step
                // are returned too and an exact comparison notices them.
                for (std::string& line : records()) seen.push_back(std::move(line));
            },
            [&] { return std::find(seen.begin(), seen.end(), last) != seen.end(); });
        return seen;
    }

    // Frames until the host has heard the call starting with `prefix`; the call, or "".
    std::string hostCallUntil(const std::string& prefix) {
        std::string found;
        testing::pumpUntil(
            [&] {
                runFrames(1);
                loop.runUntilIdle();
            },
            [&] {
                // Looks through the whole list without stopping, so the latest matching call wins.
                // Calls from before this wait count as well, which is why tests that run several
                // cases clear hostCalls between them.
                for (const std::string& call : hostCalls)
                    if (call.starts_with(prefix)) found = call;
                return !found.empty();
            });
        return found;
    }

    std::optional<std::string> savedBundle;
};

TEST_F(EntryPageTest, LocalPageRunsItsScriptsInPageOrderWithWrittenMarkupNext) {
    writeFile(root + "/bundle/game/index.html",
              "<!DOCTYPE html>\n"
              "<html><head>\n"
              "<script src=\"js/first.js\"></script>\n"
              "<script>record('inline sees ' + first);\n"
              "record('line ' + new Error().line);</script>\n"
              "</head><body>\n"
              "<script>larch_native.DomParser.write('<p id=\"w\"></p><script>record(\"written\")</' + 'script>');\n"
              "record('found ' + !!larch_native.DomParser.getElementById('w'));</script>\n"
              "<script>record('last sees ' + larch_native.DomParser.getElementsByTagName('p').length);</script>\n"
              "</body></html>\n");
    writeFile(root + "/bundle/game/js/first.js", "var first = 'first'; record('external');");
    startWebGame("http://local/index.html");

    EXPECT_EQ(recordsUntil("htmlLoaded"),
              (Lines{"launch http://local/index.html", "external", "inline sees first", "line 5", "written",
                     "found true", "last sees 1", "htmlLoaded"}));
    // The end of the page is not yet a running game: the state stays at starting after
    // onHtmlLoaded.
    EXPECT_EQ(context().state, NativeContext::kStateStarting);
    // The base is the entry address without its last segment, and js/first.js was found relative
    // to it.
    EXPECT_EQ(context().getResourceLocator()->baseUrl(), "http://local/");
    EXPECT_EQ(hostCallUntil("@onState"), "@onState {\"state\":\"starting\"}");
}

TEST_F(EntryPageTest, PageOverHttpSkipsAScriptThatFailsToLoad) {
    LoopbackHttpServer http;
    // Only the page and js/ok.js have handlers, so the request for missing.js is answered with
    // 404.
    http.server().Get("/game/index.html", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<script src='missing.js'></script><script src='js/ok.js'></script>"
                             "<script>record('inline')</script>",
                             "text/html");
    });
    http.server().Get("/game/js/ok.js", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("record('ok.js')", "application/javascript");
    });
    http.start();
    const std::string entry = http.url("/game/index.html");
    startWebGame(entry);

    EXPECT_EQ(recordsUntil("htmlLoaded"), (Lines{"launch " + entry, "ok.js", "inline", "htmlLoaded"}));
    // The failed script is reported under its full address, resolved against the page, while the
    // scripts after it and onHtmlLoaded still run.
    EXPECT_EQ(hostCallUntil("@onError"),
              "@onError {\"error\":\"load\",\"url\":\"" + http.url("/game/missing.js") + "\",\"code\":\"404\"}");
}

// The fragment is never sent, but the page's location keeps it, as a browser's does.
TEST_F(EntryPageTest, PageOverHttpKeepsTheEntryAddresssFragmentInItsLocation) {
    LoopbackHttpServer http;
    // The page echoes the request target it was asked with, so the record shows what was really
    // sent: path and query without "#frag", while launch gets the whole entry.
    http.server().Get("/game/index.html", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content("<script>record('asked ' + " + std::string("'") + request.target + "')</script>",
                             "text/html");
    });
    http.start();
    const std::string entry = http.url("/game/index.html?a=1&b=2#frag");
    startWebGame(entry);
    EXPECT_EQ(recordsUntil("htmlLoaded"),
              (Lines{"launch " + entry, "asked /game/index.html?a=1&b=2", "htmlLoaded"}));
}

TEST_F(EntryPageTest, PageIsDecodedInTheCharsetItWasServedWith) {
    LoopbackHttpServer http;
    // "<script>record('" + 中文 in GBK + "')</script>"
    const std::string gbkPage = "<script>record('\xD6\xD0\xCE\xC4')</script>";
    // The charset stands only in the response header; nothing in the page's bytes names it.
    http.server().Get("/index.html", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(gbkPage, "text/html; charset=gbk");
    });
    http.start();
    startWebGame(http.url("/index.html"));
    const Lines seen = recordsUntil("htmlLoaded");
    // The three lines are launch, the decoded text and htmlLoaded. The assertion must stop the
    // test here, or seen[1] could read past the end of a shorter list.
    ASSERT_EQ(seen.size(), 3u);
    // The same two characters in UTF-8: D6 D0 becomes E4 B8 AD and CE C4 becomes E6 96 87.
    EXPECT_EQ(seen[1], "\xE4\xB8\xAD\xE6\x96\x87");
}

// A web game's folder whose first page goes on to another page as pages do, by an address relative
// to its own; each page tells the host where it is.
TEST_F(EntryPageTest, APageGoesToTheNextPageByItsRelativeAddress) {
    struct Case {
        const char* name;
        const char* goes;     // the first page's way to the next
        const char* arrives;  // what the next page tells the host
    };
    const Case cases[] = {
        {"href", "location.href = 'other.html';", "other http://local/other.html"},
        {"assign", "location.assign('levels/../other.html?from=index');", "other http://local/other.html?from=index"},
        {"replace", "window.location.replace('/other.html');", "other http://local/other.html"},
        {"reload", "location.reload();", "index again http://local/index.html"},
        {"larch_native.reload", "larch_native.reload();", "index again http://local/index.html"},
        {"window.location", "window.location = 'other.html';", "other http://local/other.html"},
        {"location", "location = 'other.html?via=global';", "other http://local/other.html?via=global"},
    };
    writeFile(root + "/bundle/game/other.html",
              "<html><body><script>ExternalInterface.call('page', 'other ' + location.href);</script></body></html>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The key differs for each case, so a mark left by an earlier case cannot be mistaken for
        // this one's.
        const std::string left = std::string("'left by ") + c.name + "'";
        // The first visit leaves a mark in the session storage and goes on; a second visit finds
        // the mark and reports. Without it the reload cases would reload forever. It also shows
        // that session storage outlives the change of page.
        writeFile(root + "/bundle/game/index.html",
                  "<html><body><script>\n"
                  "if (sessionStorage.getItem(" + left + ")) {\n"
                  "  ExternalInterface.call('page', 'index again ' + location.href);\n"
                  "} else {\n"
                  "  sessionStorage.setItem(" + left + ", '1');\n  " +
                      c.goes + "\n}\n</script></body></html>");
        makeFacade();
        // Registered before the start, so the interface is there when the page's script calls it.
        facade->setExternalInterface("page", [this](const std::string& value) { hostCalls.push_back("page " + value); });
        startGame(0, "http://local/index.html");
        EXPECT_EQ(hostCallUntil("page "), std::string("page ") + c.arrives);
        facade->destroy();
        facade.reset();
        // A "page " call left from this case would satisfy the next case's wait at once.
        hostCalls.clear();
    }
}

TEST_F(EntryPageTest, PagesThatCannotBeHadLeaveTheGameUnstarted) {
    struct Case {
        const char* name;
        int status;  // served by the loopback server; 0: the server is gone
    };
    for (const Case& c : {Case{"not found", 404}, Case{"server error", 500}, Case{"refused", 0}}) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer http;
        http.server().Get("/index.html", [&](const httplib::Request&, httplib::Response& response) {
            response.status = c.status;
            response.set_content("<script>record('ran')</script>", "text/html");
        });
        http.start();
        const std::string entry = http.url("/index.html");
        // The address is taken while the server still runs, then the server is stopped, so the
        // connection fails and the code is 0 instead of an HTTP status.
        if (c.status == 0) http.stop();
        startWebGame(entry);
        const std::string error = hostCallUntil("@onError");
        EXPECT_EQ(error, "@onError {\"error\":\"load\",\"url\":\"" + entry + "\",\"code\":\"" +
                             std::to_string(c.status) + "\"}");
        EXPECT_TRUE(logged("ERROR:Downloading " + entry + " FAILED. errorCode: " + std::to_string(c.status)));
        // Two more frames give a wrongly started page the chance to show itself before the records
        // are checked.
        runFrames(2);
        // Not even launch is recorded: a page that fails to download stops the start before the
        // host object is called.
        EXPECT_EQ(records(), Lines{});
        EXPECT_EQ(context().state, NativeContext::kStateLoadError);
        facade->destroy();
        facade.reset();
        hostCalls.clear();
    }
}

TEST_F(EntryPageTest, PageOverTheParsersCapFailsTheStart) {
    LoopbackHttpServer http;
    // The script takes 30 bytes and the padding alone fills the cap, so the page is 30 bytes over
    // it.
    const std::string page = "<script>record('ran')</script>" + std::string(DomLimits::kMaxTextBytes, ' ');
    http.server().Get("/index.html", [&page](const httplib::Request&, httplib::Response& response) {
        response.set_content(page, "text/html");
    });
    http.start();
    const std::string entry = http.url("/index.html");
    startWebGame(entry);
    // The code is the HTTP status of a download that succeeded; the refusal comes afterwards, from
    // the parser.
    EXPECT_EQ(hostCallUntil("@onError"), "@onError {\"error\":\"load\",\"url\":\"" + entry + "\",\"code\":\"200\"}");
    EXPECT_TRUE(logged("ERROR:DomParser: page " + entry + " is too large (" + std::to_string(page.size()) + " bytes)"));
    EXPECT_EQ(context().state, NativeContext::kStateLoadError);
    runFrames(2);
    // Unlike a failed download, launch has been called by now, but neither the page's script nor
    // onHtmlLoaded ran.
    EXPECT_EQ(records(), Lines{"launch " + entry});
}

TEST_F(EntryPageTest, PageThatDoesNotAnswerInTimeIsATimeout) {
    // Accepts the request and never answers, so only the player's own time limit can end the wait.
    RawLoopbackServer stalled([](int fd) {
        RawLoopbackServer::readRequestHead(fd);
        RawLoopbackServer::waitForClose(fd);
    });
    makeFacade();
    facade->config().setLoadingTimeout(1);  // seconds
    const std::string entry = stalled.url("/index.html");
    startWebGame(entry);
    // Only the start of the call is compared, which leaves the code of a time-out open.
    EXPECT_TRUE(hostCallUntil("@onError").starts_with("@onError {\"error\":\"load\",\"url\":\"" + entry));
    {
        // A time-out is the host's to hear, through its error state: nothing of it is logged.
        std::lock_guard guard(logLock);
        for (const std::string& line : logLines) EXPECT_EQ(line.find(entry), std::string::npos) << line;
    }
    EXPECT_EQ(context().state, NativeContext::kStateLoadError);
    EXPECT_EQ(records(), Lines{});
}

}  // namespace
}  // namespace larch::playertest
