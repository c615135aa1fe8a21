#include "platform/foundation/url_session.h"

#include "tests/support/loopback_http_server.h"
#include "tests/support/pump.h"
#include "tests/support/temp_folder.h"

#include "platform/foundation/cookie_file.h"
#include "platform/foundation/cookie_header.h"
#include "platform/foundation/cookie_use.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <span>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace platform {
namespace {

// The text compressed as a gzip member (windowBits 31) or a zlib stream (15), as servers send it.
std::string encodedBody(const std::string& text, int windowBits) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    std::string out(deflateBound(&stream, text.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Records one task's callbacks and lets the test wait for its completion.
class RecordingDelegate : public UrlTaskDelegate {
public:
    bool onResponse(long code, std::span<const std::pair<std::string, std::string>> list, int64_t length) override {
        std::lock_guard lock(mutex);
        status = code;
        headers.assign(list.begin(), list.end());
        contentLength = length;
        ++responses;
        return acceptResponse;
    }
    bool onData(std::span<const uint8_t> bytes) override {
        std::lock_guard lock(mutex);
        body.append(bytes.begin(), bytes.end());
        dataSeen.notify_all();
        return true;
    }
    void onComplete(UrlTaskError e, std::string_view) override {
        std::lock_guard lock(mutex);
        error = e;
        ++completions;
        done.notify_all();
    }
    void waitDone() {
        std::unique_lock lock(mutex);
        done.wait(lock, [this] { return completions > 0; });
    }
    void waitForData() {
        std::unique_lock lock(mutex);
        dataSeen.wait(lock, [this] { return !body.empty() || completions > 0; });
    }
    std::string header(const std::string& name) const {
        for (const auto& [key, value] : headers) {
            if (key == name) return value;
        }
        return {};
    }

    std::mutex mutex;
    std::condition_variable done;
    std::condition_variable dataSeen;
    bool acceptResponse = true;
    long status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    int64_t contentLength = -2;
    std::string body;
    int responses = 0;
    int completions = 0;
    UrlTaskError error = UrlTaskError::None;
};

UrlRequest requestFor(const std::string& url, const std::string& method = "GET") {
    UrlRequest request;
    request.url = url;
    request.method = method;
    request.timeoutSeconds = 10;
    return request;
}

std::shared_ptr<RecordingDelegate> runTask(UrlSession& session, UrlRequest request) {
    auto delegate = std::make_shared<RecordingDelegate>();
    EXPECT_NE(session.start(std::move(request), delegate), 0u);
    delegate->waitDone();
    return delegate;
}

class UrlSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& s = http.server();
        s.Get("/hello", [](const httplib::Request& request, httplib::Response& response) {
            response.set_header("X-Echo", request.get_header_value("X-Token"));
            response.set_content("hello body", "text/plain");
        });
        s.Get("/moved", [](const httplib::Request&, httplib::Response& response) {
            response.status = 302;
            response.set_header("Location", "/hello");
            response.set_content("moved", "text/plain");
        });
        s.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content("posted:" + request.body, "text/plain");
        });
        s.Put("/echo", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content("put:" + request.body, "text/plain");
        });
        // What reached the server: its own reading of the body, and the headers named in X-Show.
        s.Post("/seen", [](const httplib::Request& request, httplib::Response& response) {
            std::string text = "[" + request.body + "]";
            for (const char* name : {"Host", "Connection", "Keep-Alive", "TE", "Upgrade", "Expect", "Proxy-Foo", "X-Ok"}) {
                if (request.has_header(name)) text += std::string(" ") + name + "=" + request.get_header_value(name);
            }
            response.set_content(text, "text/plain");
        });
        // The Content-Type the body came with, "none" without one.
        const auto typeSeen = [](const httplib::Request& request, httplib::Response& response) {
            const std::string type = request.has_header("Content-Type") ? request.get_header_value("Content-Type") : "none";
            response.set_content(type + " " + std::to_string(request.body.size()), "text/plain");
        };
        s.Post("/type", typeSeen);
        s.Put("/type", typeSeen);
        s.Get("/many", [](const httplib::Request&, httplib::Response& response) {
            for (int i = 0; i < 300; ++i) response.set_header("X-H" + std::to_string(i), "v");
            response.set_content("x", "text/plain");
        });
        // Compressed bodies, and what the request offered.
        for (const auto& encoded : {std::pair<std::string, int>{"gzip", 31}, {"deflate", 15}}) {
            s.Get("/" + encoded.first, [encoding = encoded.first, bits = encoded.second](const httplib::Request& request, httplib::Response& response) {
                response.set_header("Content-Encoding", encoding);
                response.set_header("X-Offered", request.get_header_value("Accept-Encoding"));
                // A type the test server never compresses itself.
                response.set_content(encodedBody(encoding + "-text-here", bits), "application/octet-stream");
            });
        }
        s.Get("/setcookie", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("Set-Cookie", "sid=abc123; Path=/");
            response.set_content("set", "text/plain");
        });
        // A cookie for the run, one for an hour, one for a day by date, and one already expired.
        s.Get("/setlasting", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("Set-Cookie", "run=1; Path=/");
            response.set_header("Set-Cookie", "hour=2; Max-Age=3600; Path=/");
            response.set_header("Set-Cookie", "day=3; Expires=Wed, 01 Jan 2200 00:00:00 GMT; Path=/; HttpOnly");
            response.set_header("Set-Cookie", "gone=4; Max-Age=0; Path=/");
            response.set_content("set", "text/plain");
        });
        s.Get("/login", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("Set-Cookie", "login=L; Max-Age=3600; Path=/");
            response.set_content("in", "text/plain");
        });
        // 15 lasting cookies of 3.9 KB for /flooded, a request (none go back with the next: this
        // server takes no header line over 8 KiB).
        s.Get(R"(/flood/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            for (int k = 0; k < 15; ++k) {
                response.set_header("Set-Cookie", "b" + std::string(request.matches[1]) + "_" + std::to_string(k) + "=" +
                                                      std::string(3900, 'w') + "; Max-Age=3600; Path=/flooded");
            }
            response.set_content("flood", "text/plain");
        });
        // 20 small lasting cookies for /few, a request; the answer is the cookies it came with.
        s.Get(R"(/few/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            for (int k = 0; k < 20; ++k) {
                response.set_header("Set-Cookie", "f" + std::string(request.matches[1]) + "_" + std::to_string(k) +
                                                      "=v; Max-Age=3600; Path=/few");
            }
            response.set_content("[" + request.get_header_value("Cookie") + "]", "text/plain");
        });
        // name + value of 4096 bytes, a browser's longest, and of 4097.
        s.Get("/long", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("Set-Cookie", "fits=" + std::string(4092, 'v') + "; Path=/");
            response.set_header("Set-Cookie", "over=" + std::string(4093, 'v') + "; Path=/");
            response.set_content("long", "text/plain");
        });
        // 50 small lasting cookies for /pN; /pN/e answers with the cookies it came with.
        s.Get(R"(/set50/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            const std::string n = request.matches[1];
            for (int k = 0; k < 50; ++k)
                response.set_header("Set-Cookie", "p" + n + "_" + std::to_string(k) + "=v; Max-Age=3600; Path=/p" + n);
            response.set_content("set", "text/plain");
        });
        s.Get(R"(/p\d+/e)", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(request.get_header_value("Cookie"), "text/plain");
        });
        // Names and paths that differ only by case, one set again with a new value, a nameless cookie
        // and an empty one, all lasting.
        s.Get("/setcase", [](const httplib::Request&, httplib::Response& response) {
            for (const char* cookie : {"n11a=1; Path=/", "n11b=2; Path=/", "n11a=3; Path=/", "N11A=4; Path=/", "p=1; Path=/cookie",
                                       "p=2; Path=/Cookie", "=v5only; Path=/", "=; Path=/"})
                response.set_header("Set-Cookie", std::string(cookie) + "; Max-Age=3600");
            response.set_content("set", "text/plain");
        });
        // Another nameless cookie, and one set again with the value it has.
        s.Get("/setbare", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("Set-Cookie", "v5bare; Max-Age=3600; Path=/");
            response.set_header("Set-Cookie", "n11b=2; Max-Age=7200; Path=/");
            response.set_content("set", "text/plain");
        });
        s.Get("/cookie", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content("[" + request.get_header_value("Cookie") + "]", "text/plain");
        });
        http.start();
    }

    std::shared_ptr<RecordingDelegate> run(UrlSession& session, UrlRequest request) {
        return runTask(session, std::move(request));
    }

    LoopbackHttpServer http;
};

TEST_F(UrlSessionTest, GetDeliversStatusHeadersAndBody) {
    UrlSession session;
    UrlRequest request = requestFor(http.url("/hello"));
    request.headers = {{"X-Token", "abc"}};
    const auto result = run(session, request);
    EXPECT_EQ(result->error, UrlTaskError::None);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->header("X-Echo"), "abc");
    EXPECT_EQ(result->contentLength, 10);
    EXPECT_EQ(result->body, "hello body");
    EXPECT_EQ(result->responses, 1);
    EXPECT_EQ(result->completions, 1);
}

// As the platform's default session keeps them: a cookie a server sets goes back with the session's
// later requests to that server, and a session of its own starts without it.
TEST_F(UrlSessionTest, CookiesAServerSetsGoBackWithLaterRequests) {
    UrlSession session;
    EXPECT_EQ(run(session, requestFor(http.url("/cookie")))->body, "[]");
    EXPECT_EQ(run(session, requestFor(http.url("/setcookie")))->body, "set");
    EXPECT_EQ(run(session, requestFor(http.url("/cookie")))->body, "[sid=abc123]");
    UrlSession other;
    EXPECT_EQ(run(other, requestFor(http.url("/cookie")))->body, "[]");
}

// The cookies of a "[a=1; b=2]" echo in name order.
std::string sortedCookies(const std::string& echo) {
    std::vector<std::string> names;
    const std::string inner = echo.size() >= 2 ? echo.substr(1, echo.size() - 2) : echo;
    for (size_t at = 0; at < inner.size();) {
        size_t end = inner.find("; ", at);
        if (end == std::string::npos) end = inner.size();
        names.push_back(inner.substr(at, end - at));
        at = end + 2;
    }
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : "; ") + name;
    return joined;
}

// As a browser keeps them: names and paths are matched with their case (n11a and N11A are two
// cookies), and a nameless cookie is kept, sent as its bare value and replaced by the next nameless
// one; the file brings all of it back. Of equal paths the oldest goes first, a cookie set again
// with a new value counting as new.
TEST_F(UrlSessionTest, CookieNamesKeepTheirCaseAndMayBeEmpty) {
    larch::testing::TempFolder folder("cookies");
    const std::string file = folder.file("#cookies");
    {
        UrlSession session(UrlSession::Options{.cookieFile = file});
        EXPECT_EQ(run(session, requestFor(http.url("/setcase")))->body, "set");
        EXPECT_EQ(run(session, requestFor(http.url("/cookie")))->body, "[p=1; n11b=2; n11a=3; N11A=4; v5only]");
        EXPECT_EQ(run(session, requestFor(http.url("/setbare")))->body, "set");
        EXPECT_EQ(run(session, requestFor(http.url("/cookie")))->body, "[p=1; n11b=2; n11a=3; N11A=4; v5bare]");
    }
    UrlSession next(UrlSession::Options{.cookieFile = file});
    EXPECT_EQ(sortedCookies(run(next, requestFor(http.url("/cookie")))->body), "N11A=4; n11a=3; n11b=2; p=1; v5bare");
}

// As the platform's shared store keeps them: cookies a server gave a lifetime go back with the
// first request of a session started later on the same file, the run's own cookies do not.
TEST_F(UrlSessionTest, LastingCookiesOutliveTheSessionThroughItsCookieFile) {
    larch::testing::TempFolder folder("cookies");
    const std::string file = folder.file("#cookies");
    {
        UrlSession first(UrlSession::Options{.cookieFile = file});
        EXPECT_EQ(run(first, requestFor(http.url("/setlasting")))->body, "set");
        EXPECT_EQ(sortedCookies(run(first, requestFor(http.url("/cookie")))->body), "day=3; hour=2; run=1");
    }
    UrlSession next(UrlSession::Options{.cookieFile = file});
    EXPECT_EQ(sortedCookies(run(next, requestFor(http.url("/cookie")))->body), "day=3; hour=2");
    UrlSession without;
    EXPECT_EQ(run(without, requestFor(http.url("/cookie")))->body, "[]");
}

// As a browser keeps them: a login cookie sent with every request outlives a flood of big cookies
// that a browser's count a host still holds, in the session's file, where the newest that fit the
// file were kept; every flood cookie stays too.
TEST_F(UrlSessionTest, ACookieSentWithEveryRequestOutlivesAFloodOfBigOnes) {
    larch::testing::TempFolder folder("cookies");
    const std::string file = folder.file("#cookies");
    {
        UrlSession first(UrlSession::Options{.cookieFile = file});
        EXPECT_EQ(run(first, requestFor(http.url("/login")))->body, "in");
        for (int i = 0; i < 11; ++i) {
            EXPECT_EQ(run(first, requestFor(http.url("/flood/" + std::to_string(i))))->body, "flood");
            EXPECT_EQ(run(first, requestFor(http.url("/cookie")))->body, "[login=L]");
        }
    }
    UrlSession next(UrlSession::Options{.cookieFile = file});
    EXPECT_EQ(run(next, requestFor(http.url("/cookie")))->body, "[login=L]");
    const auto lines = readCookieFile(file, static_cast<int64_t>(std::time(nullptr)));
    EXPECT_EQ(lines.size(), 166u);
}

// As a browser holds them: a host past its cap loses its least recently used cookies, which are
// then neither sent nor written.
TEST_F(UrlSessionTest, AHostPastItsCapLosesItsLeastRecentlyUsedCookies) {
    larch::testing::TempFolder folder("cookies");
    const std::string file = folder.file("#cookies");
    UrlSession session(UrlSession::Options{.cookieFile = file});
    for (int i = 0; i < 10; ++i) run(session, requestFor(http.url("/few/" + std::to_string(i))));
    const std::string sent = run(session, requestFor(http.url("/few/99")))->body;
    EXPECT_EQ(sent.find("f0_"), std::string::npos) << sent.substr(0, 200);
    const auto lines = readCookieFile(file, static_cast<int64_t>(std::time(nullptr)));
    EXPECT_EQ(lines.size(), kMaxCookiesPerHost);
    const auto named = [&](const std::string& prefix) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find("\t" + prefix) != std::string::npos;
        });
    };
    // The first requests' twenty each went (sent with every later one, they are its oldest).
    EXPECT_EQ(named("f0_"), 0);
    EXPECT_EQ(named("f1_"), 0);
    EXPECT_EQ(named("f2_"), 20);
    EXPECT_EQ(named("f99_"), 20);
}

// An answer that sets 50 cookies, pushing its host past the cap, evicts the least
// recently used from the store as well as the file: they are not sent again, and a later save
// does not write them back over others.
TEST_F(UrlSessionTest, CookiesEvictedByAFullAnswerAreNotSentAgain) {
    larch::testing::TempFolder folder("cookies");
    const std::string file = folder.file("#cookies");
    UrlSession session(UrlSession::Options{.cookieFile = file});
    EXPECT_EQ(run(session, requestFor(http.url("/login")))->body, "in");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(run(session, requestFor(http.url("/set50/" + std::to_string(i))))->body, "set");
    const auto count = [](std::string_view text, std::string_view part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++n;
        return n;
    };
    // 201 set, 180 kept: the first answer's 21 oldest go, the login used after them stays.
    const std::string sent = run(session, requestFor(http.url("/p0/e")))->body;
    EXPECT_EQ(count(sent, "p0_"), 29u) << sent;
    EXPECT_EQ(count(sent, "login=L"), 1u) << sent;
    const auto lines = readCookieFile(file, static_cast<int64_t>(std::time(nullptr)));
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    EXPECT_EQ(lines.size(), kMaxCookiesPerHost);
    EXPECT_EQ(count(all, "\tp0_"), 29u);
    for (const char* group : {"\tp1_", "\tp2_", "\tp3_"}) EXPECT_EQ(count(all, group), 50u) << group;
}

// As a browser takes them: a cookie of 4096 bytes of name and value is kept, a longer one refused.
TEST_F(UrlSessionTest, ACookieLongerThanABrowserTakesIsRefused) {
    UrlSession session;
    EXPECT_EQ(run(session, requestFor(http.url("/long")))->body, "long");
    EXPECT_EQ(run(session, requestFor(http.url("/cookie")))->body, "[fits=" + std::string(4092, 'v') + "]");
}

// As the platform's session reads them: a body a server sends gzip or deflate compressed reaches
// the delegate decoded, its length unknown. Nothing is offered unless the request asks.
TEST_F(UrlSessionTest, CompressedBodiesArriveDecoded) {
    UrlSession session;
    for (const std::string encoding : {"gzip", "deflate"}) {
        const auto result = run(session, requestFor(http.url("/" + encoding)));
        EXPECT_EQ(result->error, UrlTaskError::None) << encoding;
        EXPECT_EQ(result->body, encoding + "-text-here");
        EXPECT_EQ(result->header("X-Offered"), "");
        EXPECT_EQ(result->contentLength, -1) << encoding;
        UrlRequest asking = requestFor(http.url("/" + encoding));
        asking.headers = {{"Accept-Encoding", encoding}};
        const auto asked = run(session, asking);
        EXPECT_EQ(asked->body, encoding + "-text-here");
        EXPECT_EQ(asked->header("X-Offered"), encoding);
    }
}

TEST_F(UrlSessionTest, RedirectsReachTheDelegateUnfollowed) {
    UrlSession session;
    const auto result = run(session, requestFor(http.url("/moved")));
    EXPECT_EQ(result->status, 302);
    EXPECT_EQ(result->header("Location"), "/hello");
    EXPECT_EQ(result->body, "moved");
}

TEST_F(UrlSessionTest, MethodsAndBodies) {
    UrlSession session;
    struct Case {
        std::string method;
        std::string body;
        std::string expected;
    };
    for (const Case& c : {Case{"POST", "a=1", "posted:a=1"}, Case{"PUT", "data", "put:data"}, Case{"HEAD", "", ""}}) {
        UrlRequest request = requestFor(http.url(c.method == "HEAD" ? "/hello" : "/echo"), c.method);
        request.body.assign(c.body.begin(), c.body.end());
        const auto result = run(session, request);
        EXPECT_EQ(result->error, UrlTaskError::None) << c.method;
        EXPECT_EQ(result->status, 200) << c.method;
        EXPECT_EQ(result->body, c.expected) << c.method;
    }
}

// As a browser sends a body: with the type its caller named, and none where the caller named none,
// whatever the body holds or however long it is.
TEST_F(UrlSessionTest, ABodyGoesWithOnlyTheTypeItsCallerNamed) {
    UrlSession session;
    struct Case {
        std::string method;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string seen;
    };
    const Case cases[] = {
        {"POST", "a=1", {}, "none 3"},
        {"POST", std::string("\x00\x01\xff", 3), {}, "none 3"},
        {"POST", "", {}, "none 0"},
        {"PUT", "data", {}, "none 4"},
        {"POST", "a=1", {{"content-type", "application/x-www-form-urlencoded"}}, "application/x-www-form-urlencoded 3"},
        {"POST", "", {{"Content-Type", "text/plain;charset=UTF-8"}}, "text/plain;charset=UTF-8 0"},
        {"PUT", "{}", {{"CONTENT-TYPE", "application/json"}}, "application/json 2"},
    };
    for (const Case& c : cases) {
        UrlRequest request = requestFor(http.url("/type"), c.method);
        request.body.assign(c.body.begin(), c.body.end());
        request.headers = c.headers;
        const auto result = run(session, request);
        EXPECT_EQ(result->body, c.seen) << c.method << " [" << c.body << "]";
    }
}

// The session frames the message and runs the connection itself: a request's own values for
// those headers are not sent, so a peer reads the body it was sent.
TEST_F(UrlSessionTest, TheSessionsOwnHeadersAreNotTakenFromTheRequest) {
    UrlSession session;
    const std::string host = "Host=127.0.0.1:" + std::to_string(http.port());
    struct Case {
        std::vector<std::pair<std::string, std::string>> headers;
        std::string seen;
    };
    const Case cases[] = {
        {{{"Content-Length", "1"}}, "[abcdef] " + host},
        {{{"host", "evil.example"}}, "[abcdef] " + host},
        {{{"Transfer-Encoding", "gzip"}}, "[abcdef] " + host},
        {{{"Connection", "Upgrade"}, {"Upgrade", "h2c"}, {"Keep-Alive", "5"}, {"TE", "trailers"}}, "[abcdef] " + host},
        {{{"Expect", "100-continue"}, {"Proxy-Foo", "1"}, {"X-Ok", "yes"}}, "[abcdef] " + host + " X-Ok=yes"},
    };
    for (const Case& c : cases) {
        UrlRequest request = requestFor(http.url("/seen"), "POST");
        request.headers = c.headers;
        request.body = {'a', 'b', 'c', 'd', 'e', 'f'};
        const auto result = run(session, request);
        EXPECT_EQ(result->body, c.seen) << c.headers.front().first;
    }
}

TEST_F(UrlSessionTest, RefusalsLimitsAndOtherProtocolsFail) {
    UrlSession session;
    auto refusing = std::make_shared<RecordingDelegate>();
    refusing->acceptResponse = false;
    session.start(requestFor(http.url("/hello")), refusing);
    refusing->waitDone();
    EXPECT_EQ(refusing->error, UrlTaskError::Failed);
    EXPECT_EQ(refusing->body, "");

    EXPECT_EQ(run(session, requestFor(http.url("/many")))->error, UrlTaskError::Failed);
    EXPECT_EQ(run(session, requestFor("file:///etc/hostname"))->error, UrlTaskError::UnsupportedUrl);
    EXPECT_EQ(run(session, requestFor(""))->error, UrlTaskError::UnsupportedUrl);
}

TEST_F(UrlSessionTest, RefusedConnectionFails) {
    UrlSession session;
    const std::string url = http.url("/hello");
    http.stop();
    const auto result = run(session, requestFor(url));
    EXPECT_EQ(result->error, UrlTaskError::CannotConnect);
    EXPECT_EQ(result->responses, 0);
}

// What a delegate throws, at its data or at its end, stays with its own transfer: the network thread
// lives on and serves the next one.
TEST_F(UrlSessionTest, ADelegateThatThrowsLosesOnlyItsOwnTransfer) {
    struct ThrowsAtData : RecordingDelegate {
        bool onData(std::span<const uint8_t>) override { throw std::runtime_error("no room for the body"); }
    };
    struct ThrowsAtEnd : RecordingDelegate {
        void onComplete(UrlTaskError e, std::string_view message) override {
            RecordingDelegate::onComplete(e, message);
            throw std::runtime_error("no room for the end");
        }
    };
    UrlSession session;
    const std::shared_ptr<RecordingDelegate> throwing[] = {std::make_shared<ThrowsAtData>(), std::make_shared<ThrowsAtEnd>()};
    for (const auto& delegate : throwing) {
        session.start(requestFor(http.url("/hello")), delegate);
        delegate->waitDone();
    }
    EXPECT_EQ(throwing[0]->error, UrlTaskError::Failed);
    EXPECT_EQ(throwing[1]->error, UrlTaskError::None);
    EXPECT_EQ(run(session, requestFor(http.url("/hello")))->body, "hello body");
}

TEST(UrlSession, StalledResponseTimesOut) {
    RawLoopbackServer stall([](int fd) {
        RawLoopbackServer::readRequestHead(fd);
        RawLoopbackServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npart");
        RawLoopbackServer::waitForClose(fd);
    });
    UrlSession session;
    UrlRequest request = requestFor(stall.url("/slow"));
    // Long enough for a busy machine to let the server answer its first part within it.
    request.timeoutSeconds = 1;
    auto delegate = std::make_shared<RecordingDelegate>();
    session.start(request, delegate);
    delegate->waitDone();
    EXPECT_EQ(delegate->error, UrlTaskError::TimedOut);
    EXPECT_EQ(delegate->body, "part");
}

TEST(UrlSession, DroppedConnectionFails) {
    RawLoopbackServer dropping([](int fd) {
        RawLoopbackServer::readRequestHead(fd);
        RawLoopbackServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this");
    });
    UrlSession session;
    auto delegate = std::make_shared<RecordingDelegate>();
    session.start(requestFor(dropping.url("/drop")), delegate);
    delegate->waitDone();
    EXPECT_EQ(delegate->error, UrlTaskError::ConnectionLost);
    EXPECT_EQ(delegate->body, "only this");
}

// A request head read from fd, empty once the client has closed the connection.
std::string requestHeadOf(int fd) {
    std::string head;
    char c = 0;
    while (head.find("\r\n\r\n") == std::string::npos && ::recv(fd, &c, 1, 0) == 1) head += c;
    return head.find("\r\n\r\n") == std::string::npos ? std::string() : head;
}

// As a browser takes an answer that has no body but is followed by bytes anyway (a 204 or 304
// announcing a length, or a HEAD's answer sent with its body): the bytes are not read as the next
// request's answer, which arrives whole.
TEST(UrlSession, BytesAfterABodylessAnswerDoNotSpoilTheNextRequest) {
    struct Case {
        const char* method;
        const char* answer;
    };
    const Case cases[] = {
        {"GET", "HTTP/1.1 204 No Content\r\nContent-Length: 15\r\n\r\n"},
        {"POST", "HTTP/1.1 204 No Content\r\nContent-Length: 15\r\n\r\n"},
        {"GET", "HTTP/1.1 304 Not Modified\r\nContent-Length: 15\r\n\r\n"},
        {"HEAD", "HTTP/1.1 200 OK\r\nContent-Length: 15\r\n\r\n"},
    };
    for (const Case& c : cases) {
        // The stray bytes go out once the client has the answer, as a slow server's would.
        std::mutex mutex;
        std::condition_variable changed;
        bool answered = false;
        bool strayed = false;
        RawLoopbackServer peer([&](int fd) {
            for (std::string head = requestHeadOf(fd); !head.empty(); head = requestHeadOf(fd)) {
                if (head.find(" /after ") != std::string::npos) {
                    RawLoopbackServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nafter");
                    continue;
                }
                // A POST's body, sent after its head.
                if (head.starts_with("POST")) {
                    char body[3];
                    ::recv(fd, body, sizeof body, MSG_WAITALL);
                }
                RawLoopbackServer::send(fd, c.answer);
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return answered; });
                RawLoopbackServer::send(fd, "status body 204");
                strayed = true;
                changed.notify_all();
            }
        });
        UrlSession session;
        UrlRequest first = requestFor(peer.url("/bodyless"), c.method);
        if (first.method == "POST") first.body = {'a', 'b', 'c'};
        const auto bodyless = std::make_shared<RecordingDelegate>();
        session.start(first, bodyless);
        bodyless->waitDone();
        EXPECT_EQ(bodyless->error, UrlTaskError::None) << c.answer;
        EXPECT_EQ(bodyless->body, "") << c.answer;
        {
            std::unique_lock lock(mutex);
            answered = true;
            changed.notify_all();
            changed.wait(lock, [&] { return strayed; });
        }
        const auto next = std::make_shared<RecordingDelegate>();
        session.start(requestFor(peer.url("/after")), next);
        next->waitDone();
        EXPECT_EQ(next->error, UrlTaskError::None) << c.method << " " << c.answer;
        EXPECT_EQ(next->status, 200) << c.method << " " << c.answer;
        EXPECT_EQ(next->body, "after") << c.method << " " << c.answer;
    }
}

// A request that is not idempotent reaches the server once. The peer answers the first request of
// each connection and keeps it open, then takes the next one and closes without a word, as a
// server that took a claim and died before answering. The claim ends as a lost connection; a GET
// is sent again on a fresh connection and answered there, as before.
TEST(UrlSession, ARequestThatIsNotIdempotentIsNotSentAgainWhenItsConnectionDies) {
    struct Case {
        const char* method;
        const char* body;
        int reached;
        UrlTaskError error;
    };
    const Case cases[] = {
        {"POST", "menu_id=1&good_id=1&sign=9f68", 1, UrlTaskError::ConnectionLost},
        {"POST", "", 1, UrlTaskError::ConnectionLost},
        {"PUT", "v=1", 1, UrlTaskError::ConnectionLost},
        {"PATCH", "v=1", 1, UrlTaskError::ConnectionLost},
        {"GET", "", 2, UrlTaskError::None},
    };
    for (const Case& c : cases) {
        std::mutex mutex;
        int reached = 0;
        RawLoopbackServer peer([&](int fd) {
            for (bool first = true;; first = false) {
                const std::string head = requestHeadOf(fd);
                if (head.empty()) return;
                if (const size_t at = head.find("Content-Length: "); at != std::string::npos) {
                    std::string body(std::stoul(head.substr(at + 16)), '\0');
                    if (!body.empty()) ::recv(fd, body.data(), body.size(), MSG_WAITALL);
                }
                if (head.find(" /claim ") != std::string::npos) {
                    std::lock_guard lock(mutex);
                    ++reached;
                }
                if (!first) return;
                RawLoopbackServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
            }
        });
        UrlSession session;
        EXPECT_EQ(runTask(session, requestFor(peer.url("/first")))->body, "ok") << c.method;
        UrlRequest claim = requestFor(peer.url("/claim"), c.method);
        claim.body.assign(c.body, c.body + std::strlen(c.body));
        const auto claimed = runTask(session, claim);
        EXPECT_EQ(claimed->error, c.error) << c.method << " " << c.body;
        std::lock_guard lock(mutex);
        EXPECT_EQ(reached, c.reached) << c.method << " " << c.body;
    }
}

// A peer for cookies: /set/N/TAG/SIZE answers N cookies TAG_k of SIZE bytes for the whole host,
// any other path the Cookie header it came with.
void serveCookies(int fd) {
    const std::string head = requestHeadOf(fd);
    const size_t start = head.find(' ') + 1;
    const std::string path = head.substr(start, head.find(' ', start) - start);
    std::string fields;
    std::string body;
    if (path.starts_with("/set/")) {
        std::istringstream parts(path.substr(5));
        std::string count, tag, size;
        std::getline(parts, count, '/');
        std::getline(parts, tag, '/');
        std::getline(parts, size, '/');
        for (int k = 0; k < std::stoi(count); ++k)
            fields += "Set-Cookie: " + tag + "_" + std::to_string(k) + "=" + std::string(std::stoul(size), 'v') + "; Path=/\r\n";
    } else if (const size_t at = head.find("\r\nCookie: "); at != std::string::npos) {
        body = head.substr(at + 10, head.find("\r\n", at + 2) - at - 10);
    }
    RawLoopbackServer::send(fd, "HTTP/1.1 200 OK\r\n" + fields + "Content-Length: " + std::to_string(body.size()) +
                                    "\r\nConnection: close\r\n\r\n" + body);
}

// As a browser keeps and sends them: every cookie an answer sets is kept (within a host's cap),
// and a request carries every cookie that applies, a short login cookie among big ones included.
TEST(UrlSession, EveryCookieThatAppliesIsKeptAndSent) {
    RawLoopbackServer peer(serveCookies);
    struct Case {
        const char* name;
        std::vector<std::string> setting;  // requests whose answers set cookies, in order
        size_t sent;
        const char* among;
    };
    const Case cases[] = {
        {"one answer of 170", {"/set/170/a/1"}, 170, "a_169=v"},
        {"four answers of 45", {"/set/45/a/1", "/set/45/b/1", "/set/45/c/1", "/set/45/d/1"}, 180, "d_44=v"},
        {"a login among 45 big ones", {"/set/1/login/1", "/set/15/r0/3900", "/set/15/r1/3900", "/set/15/r2/3900"}, 46, "login_0=v"},
    };
    for (const Case& c : cases) {
        UrlSession session;
        for (const std::string& path : c.setting) EXPECT_EQ(runTask(session, requestFor(peer.url(path)))->status, 200) << path;
        const std::string sent = runTask(session, requestFor(peer.url("/read")))->body;
        const size_t count = sent.empty() ? 0 : std::count(sent.begin(), sent.end(), ';') + 1;
        EXPECT_EQ(count, c.sent) << c.name;
        EXPECT_NE(sent.find(c.among), std::string::npos) << c.name << ": " << sent.substr(0, 300);
    }
}

TEST(UrlSession, CancelEndsARunningTaskOnce) {
    RawLoopbackServer stall([](int fd) {
        RawLoopbackServer::readRequestHead(fd);
        RawLoopbackServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst");
        RawLoopbackServer::waitForClose(fd);
    });
    UrlSession session;
    auto delegate = std::make_shared<RecordingDelegate>();
    const UrlSession::TaskId id = session.start(requestFor(stall.url("/x")), delegate);
    delegate->waitForData();
    session.cancel(id);
    delegate->waitDone();
    session.cancel(id);  // finished: ignored
    EXPECT_EQ(delegate->error, UrlTaskError::Cancelled);
    EXPECT_EQ(delegate->completions, 1);
}

// A peer on 127.0.0.1 that takes no connection until the test asks: the ones a client opens wait
// in its queue, which shows how many were opened; once it serves, each is answered "ok" on its
// thread, the ones taken first.
class QueueingPeer {
public:
    QueueingPeer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, 64) != 0) return;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~QueueingPeer() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        for (int fd : held_) ::close(fd);
        ::close(listener_);
    }
    int port() const { return port_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // Takes every connection waiting in the queue now; answers how many it holds.
    size_t takeQueued() {
        pollfd ready{listener_, POLLIN, 0};
        while (::poll(&ready, 1, 0) == 1) {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) break;
            held_.push_back(fd);
        }
        return held_.size();
    }
    void serve() {
        thread_ = std::thread([this] {
            for (int fd : std::exchange(held_, {})) answer(fd);
            for (;;) {
                const int fd = ::accept(listener_, nullptr, nullptr);
                if (fd < 0 || stopping_) {
                    if (fd >= 0) ::close(fd);
                    return;
                }
                answer(fd);
            }
        });
    }
    // The paths of the requests answered so far.
    std::vector<std::string> paths() {
        std::lock_guard lock(mutex_);
        return paths_;
    }

private:
    void answer(int fd) {
        const std::string head = requestHeadOf(fd);
        if (!head.empty()) {
            const size_t from = head.find(' ') + 1;
            std::lock_guard lock(mutex_);
            paths_.push_back(head.substr(from, head.find(' ', from) - from));
        }
        RawLoopbackServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
        ::close(fd);
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::vector<int> held_;
    std::mutex mutex_;
    std::vector<std::string> paths_;
    std::thread thread_;
};

// As the platform's session does, one host gets at most six transfers at once: a peer that takes
// few connections at a time is never flooded (a flood loses connections the peer never hears of,
// which then wait for minutes). The others wait their turn and start as earlier ones end, and a
// waiting one that is cancelled never reaches the peer. A transfer to another host does not wait.
TEST(UrlSession, TransfersBeyondSixToOneHostWaitForEarlierOnesToEnd) {
    QueueingPeer peer;
    ASSERT_GT(peer.port(), 0);
    LoopbackHttpServer other;
    other.server().Get("/other", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("other", "text/plain");
    });
    other.start();
    UrlSession session;
    // No time limit that a busy machine could reach while the peer holds them.
    const auto patient = [](const std::string& url) {
        UrlRequest request = requestFor(url);
        request.timeoutSeconds = 3600;
        return request;
    };
    constexpr int kTransfers = 10;
    std::vector<std::shared_ptr<RecordingDelegate>> delegates;
    std::vector<UrlSession::TaskId> ids;
    for (int i = 0; i < kTransfers; ++i) {
        delegates.push_back(std::make_shared<RecordingDelegate>());
        ids.push_back(session.start(patient(peer.url("/" + std::to_string(i))), delegates.back()));
    }
    // Started after them, so every connection the session opened for them was opened before it.
    auto elsewhere = runTask(session, patient(other.url("/other")));
    EXPECT_EQ(elsewhere->error, UrlTaskError::None);
    EXPECT_EQ(elsewhere->body, "other");
    EXPECT_LE(peer.takeQueued(), 6u);
    session.cancel(ids.back());
    delegates.back()->waitDone();
    EXPECT_EQ(delegates.back()->error, UrlTaskError::Cancelled);
    peer.serve();
    std::vector<std::string> expected;
    for (int i = 0; i + 1 < kTransfers; ++i) {
        delegates[i]->waitDone();
        EXPECT_EQ(delegates[i]->error, UrlTaskError::None) << i;
        EXPECT_EQ(delegates[i]->body, "ok") << i;
        expected.push_back("/" + std::to_string(i));
    }
    std::vector<std::string> asked = peer.paths();
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, expected);
    // The count drops just after each completion callback returns.
    EXPECT_TRUE(larch::testing::pumpUntil([] {}, [&] { return session.activeCount() == 0; }));
}

TEST(UrlSession, DestroyingTheSessionCallsNothingMore) {
    RawLoopbackServer stall([](int fd) {
        RawLoopbackServer::readRequestHead(fd);
        RawLoopbackServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst");
        RawLoopbackServer::waitForClose(fd);
    });
    auto delegate = std::make_shared<RecordingDelegate>();
    {
        UrlSession session;
        session.start(requestFor(stall.url("/x")), delegate);
        delegate->waitForData();
    }
    EXPECT_EQ(delegate->completions, 0);
    EXPECT_EQ(delegate.use_count(), 1);
}

// One count shared by two sessions: each task is in it from its start to its end, and a session
// destroyed with a task still running takes that task out with it.
TEST(UrlSession, ASharedCountHoldsTheRunningTasksOfEverySessionThatSharesIt) {
    RawLoopbackServer stall([](int fd) {
        RawLoopbackServer::readRequestHead(fd);
        RawLoopbackServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst");
        RawLoopbackServer::waitForClose(fd);
    });
    UrlSession::Options options;
    options.sharedActive = std::make_shared<std::atomic<size_t>>(0);
    const auto shared = [&] { return options.sharedActive->load(); };
    UrlSession kept(options);
    auto stalled = std::make_shared<RecordingDelegate>();
    const UrlSession::TaskId id = kept.start(requestFor(stall.url("/kept")), stalled);
    {
        UrlSession dropped(options);
        dropped.start(requestFor(stall.url("/dropped")), std::make_shared<RecordingDelegate>());
        EXPECT_EQ(shared(), 2u);
    }
    EXPECT_EQ(shared(), 1u);
    stalled->waitForData();
    EXPECT_EQ(shared(), 1u) << "a task that has an answer in part is still running";
    kept.cancel(id);
    stalled->waitDone();
    // The count drops just after the completion callback returns.
    EXPECT_TRUE(larch::testing::pumpUntil([] {}, [&] { return shared() == 0; }));
    EXPECT_EQ(kept.activeCount(), 0u);
}

// A host on a virtual clock holds it while the shared count is above 0: a task that drips for good
// leaves the count once it has run for the session's limit, and runs on, so the clock goes on too.
TEST(UrlSession, ATaskLeavesTheSharedCountAfterItsLimitAndRunsOn) {
    std::atomic<bool> stop{false};
    RawLoopbackServer drip([&stop](int fd) {
        RawLoopbackServer::readRequestHead(fd);
        RawLoopbackServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
        while (!stop) {
            RawLoopbackServer::send(fd, "d");
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    UrlSession::Options options;
    options.sharedActive = std::make_shared<std::atomic<size_t>>(0);
    options.sharedActiveFor = std::chrono::milliseconds(300);
    auto session = std::make_unique<UrlSession>(options);
    auto dripping = std::make_shared<RecordingDelegate>();
    const UrlSession::TaskId id = session->start(requestFor(drip.url("/drip")), dripping);
    EXPECT_EQ(options.sharedActive->load(), 1u);
    EXPECT_TRUE(larch::testing::pumpUntil([] {}, [&] { return options.sharedActive->load() == 0; }));
    EXPECT_EQ(session->activeCount(), 1u);
    {
        std::lock_guard lock(dripping->mutex);
        EXPECT_EQ(dripping->completions, 0) << "the task still runs";
    }
    // A second task, ended before its limit, leaves the count at its end.
    session->start(requestFor(drip.url("/second")), std::make_shared<RecordingDelegate>());
    EXPECT_EQ(options.sharedActive->load(), 1u);
    session->cancel(id);
    dripping->waitDone();
    session.reset();
    stop = true;
    EXPECT_EQ(options.sharedActive->load(), 0u) << "a task that left the count does not leave it twice";
}

}  // namespace
}  // namespace platform
