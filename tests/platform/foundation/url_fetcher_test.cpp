// Whole-body fetches: completions on the main run loop or, in order, on the background queue; the
// body cap; cancellation and a fetcher gone first answering nothing.
#include "platform/foundation/url_fetcher.h"

#include "platform/runloop/run_loop.h"

#include "tests/support/loopback_http_server.h"
#include "tests/support/pump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {
namespace {

// Fixture with a local HTTP server, a run loop and a session. Members are destroyed in reverse
// order, so the server goes before the mutex, condition and flag that its slow handler uses.
class UrlFetcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // /n/N answers with N letters b and repeats N in a header, so /n/5 gives "bbbbb". Tests
        // choose the body size through the path.
        server.server().Get(R"(/n/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            response.set_header("X-Number", request.matches[1].str());
            response.set_content(std::string(std::stoul(request.matches[1].str()), 'b'), "text/plain");
        });
        server.server().Get("/slow", [this](const httplib::Request&, httplib::Response& response) {
            ++slowRequests;
            std::unique_lock lock(gateMutex);
            // Holds the answer back until a test opens the gate. The time limit keeps a failed
            // test from blocking the handler for good.
            gate.wait_for(lock, larch::testing::kPumpTimeout, [this] { return released; });
            response.set_content("late", "text/plain");
        });
        server.start();
    }
    // Opens the gate even if a test ended early, so that no handler is still waiting when the
    // server is destroyed. A second release changes nothing.
    void TearDown() override { release(); }
    void release() {
        // The flag changes under the mutex, so a handler that has just checked it and is about to
        // sleep cannot miss the wake-up.
        std::lock_guard lock(gateMutex);
        released = true;
        gate.notify_all();
    }
    UrlRequest get(const std::string& path) {
        UrlRequest request;
        request.url = server.url(path);
        request.timeoutSeconds = 10;
        return request;
    }

    std::mutex gateMutex;
    std::condition_variable gate;
    bool released = false;
    // Atomic, as server threads count while the test thread polls.
    std::atomic<int> slowRequests{0};
    LoopbackHttpServer server;
    RunLoop loop;
    UrlSession session;
};

TEST_F(UrlFetcherTest, MainCompletionsRunOnlyWhenTheLoopRuns) {
    UrlFetcher fetcher(session, loop);
    std::vector<UrlFetchResult> results;
    const std::thread::id main = std::this_thread::get_id();
    // An id of 0 would mean that the fetch was not started.
    ASSERT_NE(fetcher.fetch(get("/n/5"), {}, [&](UrlFetchResult result) {
        EXPECT_EQ(std::this_thread::get_id(), main);
        results.push_back(std::move(result));
    }), 0u);
    // Until the answer is posted and the loop runs, nothing is called.
    EXPECT_TRUE(results.empty());
    ASSERT_TRUE(larch::testing::pumpUntil(loop, [&] { return !results.empty(); }));
    EXPECT_EQ(results[0].error, UrlTaskError::None);
    EXPECT_EQ(results[0].status, 200);
    EXPECT_EQ(std::string(results[0].body.begin(), results[0].body.end()), "bbbbb");
    ASSERT_NE(results[0].header("x-number"), nullptr);
    // Header lookup ignores case: the server sent X-Number, and both spellings find it. A missing
    // header gives null.
    EXPECT_EQ(*results[0].header("X-NUMBER"), "5");
    EXPECT_EQ(results[0].header("missing"), nullptr);
}

TEST_F(UrlFetcherTest, BackgroundCompletionsRunOneAtATimeOffTheMainThread) {
    UrlFetcher fetcher(session, loop);
    std::mutex mutex;
    std::vector<std::string> bodies;
    std::atomic<int> inside{0};
    bool overlapped = false;
    const std::thread::id main = std::this_thread::get_id();
    UrlFetcher::Options options;
    options.queue = UrlFetcher::Queue::Background;
    for (int i = 1; i <= 8; ++i) {
        fetcher.fetch(get("/n/" + std::to_string(i)), options, [&](UrlFetchResult result) {
            // The old count is non-zero only if another completion is still inside. It is taken
            // before the lock, because the mutex would otherwise keep the completions apart by
            // itself and hide an overlap.
            if (inside.fetch_add(1) != 0) overlapped = true;
            std::lock_guard lock(mutex);
            EXPECT_NE(std::this_thread::get_id(), main);
            bodies.emplace_back(result.body.begin(), result.body.end());
            inside.fetch_sub(1);
        });
    }
    // The pump step is empty, so the main loop does not run and all eight completions must arrive
    // without it.
    ASSERT_TRUE(larch::testing::pumpUntil([] {}, [&] {
        std::lock_guard lock(mutex);
        return bodies.size() == 8;
    }));
    std::lock_guard lock(mutex);
    EXPECT_FALSE(overlapped);
    // Nothing went through the main loop.
    EXPECT_EQ(loop.runUntilIdle(), 0u);
}

TEST_F(UrlFetcherTest, ABodyOverTheCapFails) {
    UrlFetcher fetcher(session, loop);
    UrlFetcher::Options options;
    // The cap is inclusive: a body of 100 bytes passes and one of 101 fails.
    options.maxBodyBytes = 100;
    std::vector<UrlFetchResult> results;
    fetcher.fetch(get("/n/100"), options, [&](UrlFetchResult result) { results.push_back(std::move(result)); });
    fetcher.fetch(get("/n/101"), options, [&](UrlFetchResult result) { results.push_back(std::move(result)); });
    ASSERT_TRUE(larch::testing::pumpUntil(loop, [&] { return results.size() == 2; }));
    for (const UrlFetchResult& result : results) {
        // The two answers may come in either order, so each is judged by its own flag. A refused
        // body is dropped whole, not cut to the cap.
        const bool over = result.tooLarge;
        EXPECT_EQ(result.error, over ? UrlTaskError::Failed : UrlTaskError::None);
        EXPECT_EQ(result.body.size(), over ? 0u : 100u);
        EXPECT_EQ(result.message, over ? "response too large" : "");
    }
    // Exactly one of the two must be over the cap; without this, two equal outcomes would pass the
    // loop above.
    EXPECT_NE(results[0].tooLarge, results[1].tooLarge);
}

TEST_F(UrlFetcherTest, CancelledTasksAndAFetcherGoneFirstAnswerNothing) {
    int called = 0;
    {
        UrlFetcher fetcher(session, loop);
        const auto id = fetcher.fetch(get("/n/3"), {}, [&](UrlFetchResult) { ++called; });
        // Let the answer arrive and wait in the main queue, then cancel it there.
        ASSERT_TRUE(larch::testing::pumpUntil([] {}, [&] { return session.activeCount() == 0; }));
        // With no active transfer left, only the completion waiting in the main queue remains to
        // be cancelled. The loop has not run since the fetch, so it cannot have been called yet.
        fetcher.cancel(id);
        loop.runUntilIdle();
        EXPECT_EQ(called, 0);

        // One held request for each kind of queue. Both have reached the server when the scope
        // ends, so the fetcher is destroyed with two fetches under way.
        fetcher.fetch(get("/slow"), {}, [&](UrlFetchResult) { ++called; });
        UrlFetcher::Options background;
        background.queue = UrlFetcher::Queue::Background;
        fetcher.fetch(get("/slow"), background, [&](UrlFetchResult) { ++called; });
        ASSERT_TRUE(larch::testing::pumpUntil([] {}, [&] { return slowRequests.load() == 2; }));
    }
    // Lets the held handlers finish now that the fetcher is gone. The session has to come to rest
    // and the loop to run before the count proves anything.
    release();
    ASSERT_TRUE(larch::testing::pumpUntil([] {}, [&] { return session.activeCount() == 0; }));
    loop.runUntilIdle();
    EXPECT_EQ(called, 0);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// One fetch with the main loop pumped until it completes.
UrlFetchResult fetchOnce(UrlSession& session, RunLoop& loop, UrlRequest request) {
    UrlFetcher fetcher(session, loop);
    std::optional<UrlFetchResult> result;
    EXPECT_NE(fetcher.fetch(std::move(request), {}, [&](UrlFetchResult r) { result = std::move(r); }), 0u);
    EXPECT_TRUE(larch::testing::pumpUntil(loop, [&] { return result.has_value(); }));
    // If the wait timed out, the expectation above has already failed; the default result avoids
    // reading an empty optional.
    return result.value_or(UrlFetchResult{});
}

TEST(UrlFetchFailures, EachTransportFailureHasItsKindAndKeepsLibcurlsCode) {
    // Promises 100 bytes but sends only the nine of "only this", so the transfer ends short.
    RawLoopbackServer dropping([](int fd) {
        RawLoopbackServer::readRequestHead(fd);
        RawLoopbackServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this");
    });
    RawLoopbackServer silent([](int fd) { RawLoopbackServer::readRequestHead(fd); });
    // Reads the request and then keeps the connection open without a byte, so only a timeout can
    // end the fetch.
    RawLoopbackServer stalling([](int fd) {
        RawLoopbackServer::readRequestHead(fd);
        RawLoopbackServer::waitForClose(fd);
    });
    // Starting and then stopping a server gives an address on this machine where nothing listens
    // any more.
    LoopbackHttpServer closed;
    closed.start();
    const std::string closedUrl = closed.url("/gone");
    closed.stop();

    struct Case {
        const char* what;
        std::string url;
        double timeoutSeconds;
        UrlTaskError error;
        int curlCode;
    };
    // The last number is libcurl's own result code, such as 6 for a name that does not resolve or
    // 18 for a partial body. It stays 0 for the stall.
    const Case cases[] = {
        // A slow resolver still answers within the longer wait.
        {"unresolvable name", "http://no-such-host.invalid/x", 30, UrlTaskError::CannotResolveHost, 6},
        {"closed port", closedUrl, 10, UrlTaskError::CannotConnect, 7},
        {"connection dropped mid-body", dropping.url("/drop"), 10, UrlTaskError::ConnectionLost, 18},
        {"connection closed without a reply", silent.url("/silent"), 10, UrlTaskError::ConnectionLost, 52},
        {"unsupported scheme", "ftp://127.0.0.1/file", 10, UrlTaskError::UnsupportedUrl, 1},
        {"not an address", "", 10, UrlTaskError::UnsupportedUrl, 3},
        // The session's own stall watch ends it, not libcurl.
        {"stall", stalling.url("/stall"), 0.2, UrlTaskError::TimedOut, 0},
    };
    RunLoop loop;
    // One session serves all the cases, so a failed transfer must not spoil the next.
    UrlSession session;
    for (const Case& c : cases) {
        UrlRequest request;
        request.url = c.url;
        request.timeoutSeconds = c.timeoutSeconds;
        const UrlFetchResult result = fetchOnce(session, loop, request);
        EXPECT_EQ(result.error, c.error) << c.what << ": " << result.message;
        EXPECT_EQ(result.curlCode, c.curlCode) << c.what;
        EXPECT_FALSE(result.message.empty()) << c.what;
        // Holds for the dropped connection too: the nine bytes that did arrive are not handed over
        // as a body.
        EXPECT_TRUE(result.body.empty()) << c.what;
    }
}

TEST(UrlFetchFailures, NoRouteToThePeerReadsAsNotConnected) {
    struct Case {
        int curlCode;
        long osErrno;
        UrlTaskError error;
    };
    // Code 7, a failed connect, is split by the system error: an unreachable network or one that
    // is down reads as NotConnected, while a refusal or no error number at all stays
    // CannotConnect. The two TLS codes, 35 and 60, share one kind, and 23 falls under the general
    // Failed.
    const Case cases[] = {
        {7, ENETUNREACH, UrlTaskError::NotConnected}, {7, ENETDOWN, UrlTaskError::NotConnected},
        {7, ECONNREFUSED, UrlTaskError::CannotConnect}, {7, 0, UrlTaskError::CannotConnect},
        {0, 0, UrlTaskError::None}, {28, 0, UrlTaskError::TimedOut}, {60, 0, UrlTaskError::SecureConnection},
        {35, 0, UrlTaskError::SecureConnection}, {23, 0, UrlTaskError::Failed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(urlTaskErrorFor(c.curlCode, c.osErrno), c.error) << c.curlCode << " errno " << c.osErrno;
}

}  // namespace
}  // namespace platform
