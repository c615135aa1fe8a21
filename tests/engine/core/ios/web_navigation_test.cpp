// A web game's page sets location.href as pages written for browsers do: an address the engine
// cannot load as a page (javascript:, mailto:, tel:, ...) leaves the running game as it is with
// one warning naming it; a page address (relative or http) and a reload load the game anew.
#include "tests/engine/core/ios/larch_native_test_support.h"
#include "tests/support/loopback_http_server.h"

#include "engine/core/touch_system.h"

#include <atomic>
#include <iterator>
#include <string>
#include <vector>

namespace larch::playertest {
namespace {

// A game whose canvas is its one button: a tap counts, then follows the link the test put in
// `link`, as a button written for browsers does with href="javascript:void(0)". Its frames count.
constexpr const char* kButtonPage = R"HTML(<!DOCTYPE html>
<html><body><script>
var frames = 0, taps = 0, link = '';
window.addEventListener('load', function () {
  var canvas = document.createElement('canvas');
  canvas.width = innerWidth; canvas.height = innerHeight;
  document.body.appendChild(canvas);
  var ctx = canvas.getContext('2d');
  ctx.fillStyle = '#36c'; ctx.fillRect(0, 0, canvas.width, canvas.height);
  canvas.addEventListener('click', function () {
    taps++;
    location.href = link;
  });
  (function frame() { frames++; requestAnimationFrame(frame); })();
  record('page ' + location.pathname);
});
</script></body></html>
)HTML";

class WebNavigationTest : public LarchNativeFixture {
protected:
    void SetUp() override {
        LarchNativeFixture::SetUp();
        loadEntryPages();
        for (const char* path : {"/game/index.html", "/game/next.html"}) {
            http.server().Get(path, [this](const httplib::Request&, httplib::Response& response) {
                ++pagesServed;
                response.set_content(kButtonPage, "text/html");
            });
        }
        http.start();
    }

    // The game started from its entry page, its first frames run.
    void startButtonGame() {
        startGame(0, http.url("/game/index.html"));
        EXPECT_EQ(recordsUntil(1), (std::vector<std::string>{"page /game/index.html"}));
        ASSERT_TRUE(framesUntil("frames > 2"));
    }

    // A tap on the button, with the page's link set to `address` first.
    void tapFollowing(const std::string& address) {
        js("link = " + quoted(address) + ";");
        const std::vector<TouchPoint> down = {{1, 10, 10, 1.0}};
        const std::vector<TouchPoint> up = {{1, 10, 10, 1.1}};
        view->touchesBegan(down);
        view->touchesEnded(up);
    }

    static std::string quoted(const std::string& text) { return "'" + text + "'"; }

    bool heardError() const {
        for (const std::string& call : hostCalls)
            if (call.starts_with("@onError")) return true;
        return false;
    }

    LoopbackHttpServer http;
    std::atomic<int> pagesServed{0};
};

TEST_F(WebNavigationTest, AnAddressThatIsNoPageLeavesTheGameRunning) {
    startButtonGame();
    const std::vector<std::string> addresses = {"javascript:void(0)", "javascript:;", "JavaScript:void(0)",
                                                "mailto:someone@example.com", "tel:+15550100", "ftp://files.test/x"};
    for (size_t i = 0; i < addresses.size(); ++i) {
        const std::string& address = addresses[i];
        SCOPED_TRACE(address);
        const std::string before = js("frames");
        tapFollowing(address);
        // The same game goes on drawing frames, its state kept.
        ASSERT_TRUE(framesUntil("frames > " + before + " + 10"));
        EXPECT_EQ(js("taps"), std::to_string(i + 1));
        EXPECT_EQ(js("location.href"), http.url("/game/index.html"));
        EXPECT_EQ(countLogged("JS:WARNING:" + address + " is not a page the engine can load; the game stays as it is"), 1u);
    }
    EXPECT_FALSE(heardError());
    EXPECT_EQ(pagesServed.load(), 1);
}

// A browser drops spaces and C0 controls at either end of an address, and tabs and line breaks
// anywhere in it, before it parses it: what is left is an address the game stays on.
TEST_F(WebNavigationTest, BlanksAroundAndInsideAnAddressAreDroppedBeforeItIsFollowed) {
    startButtonGame();
    struct Case {
        const char* literal;  // as the page's script writes it
        const char* address;  // what is left
    };
    const Case cases[] = {
        {"  javascript:void(1)", "javascript:void(1)"},
        {"\\tjavascript:void(2)", "javascript:void(2)"},
        {"\\njavascript:void(3)", "javascript:void(3)"},
        {"java\\tscript:void(4)", "javascript:void(4)"},
        {"java\\nscript:void(5)", "javascript:void(5)"},
        {"\\r\\u0000\\u001f java\\r\\nscript:void(6)\\u0001 \\t", "javascript:void(6)"},
        {" mailto:a@b.c", "mailto:a@b.c"},
        {" about:blank", "about:blank"},
        {"\\u000b\\u000ctel:+15550\\n100", "tel:+15550100"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].literal);
        const std::string before = js("frames");
        tapFollowing(cases[i].literal);
        ASSERT_TRUE(framesUntil("frames > " + before + " + 10"));
        EXPECT_EQ(js("taps"), std::to_string(i + 1));
        EXPECT_EQ(js("location.href"), http.url("/game/index.html"));
        EXPECT_EQ(countLogged(std::string("JS:WARNING:") + cases[i].address +
                              " is not a page the engine can load; the game stays as it is"),
                  1u);
    }
    EXPECT_FALSE(heardError());
    EXPECT_EQ(pagesServed.load(), 1);

    // A relative address with blanks names the page without them.
    tapFollowing(" next.ht\\tml\\n ");
    EXPECT_EQ(recordsUntil(1), (std::vector<std::string>{"page /game/next.html"}));
    EXPECT_EQ(pagesServed.load(), 2);
    EXPECT_FALSE(heardError());
}

TEST_F(WebNavigationTest, APageAddressAndAReloadLoadTheGameAnew) {
    startButtonGame();
    tapFollowing("next.html");
    EXPECT_EQ(recordsUntil(1), (std::vector<std::string>{"page /game/next.html"}));
    EXPECT_EQ(js("location.href + ' ' + taps"), http.url("/game/next.html") + " 0");

    tapFollowing(http.url("/game/index.html"));
    EXPECT_EQ(recordsUntil(1), (std::vector<std::string>{"page /game/index.html"}));

    js("location.reload();");
    EXPECT_EQ(recordsUntil(1), (std::vector<std::string>{"page /game/index.html"}));
    EXPECT_EQ(pagesServed.load(), 4);
    EXPECT_FALSE(heardError());
}

}  // namespace
}  // namespace larch::playertest
