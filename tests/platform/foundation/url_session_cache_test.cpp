// The URL session's response cache against a loopback server: a second GET is answered from the
// cache only when the first response's caching headers allow it, the disk copy outlives the
// memory one, and the disk stays within its capacity.
#include "platform/foundation/url_session.h"
#include "platform/foundation/url_session_cache.h"

#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>

namespace platform {
namespace {

// Gathers one task's answer for load(), which waits on another thread than the one that makes the
// callbacks; the mutex guards the fields between them.
class BodyDelegate : public UrlTaskDelegate {
public:
    bool onResponse(long code, std::span<const std::pair<std::string, std::string>>, int64_t) override {
        std::lock_guard lock(mutex);
        status = code;
        return true;
    }
    bool onData(std::span<const uint8_t> bytes) override {
        std::lock_guard lock(mutex);
        // Appends, because a body may arrive in several pieces.
        body.append(bytes.begin(), bytes.end());
        return true;
    }
    void onComplete(UrlTaskError e, std::string_view) override {
        std::lock_guard lock(mutex);
        error = e;
        finished = true;
        done.notify_all();
    }
    std::mutex mutex;
    std::condition_variable done;
    // The condition load() waits for; a completion that comes before the wait begins is therefore
    // not missed.
    bool finished = false;
    long status = 0;
    std::string body;
    UrlTaskError error = UrlTaskError::Failed;
};

// Loads the address and answers the body, or "error".
std::string load(UrlSession& session, const std::string& url) {
    auto delegate = std::make_shared<BodyDelegate>();
    UrlRequest request;
    request.url = url;
    // An id of 0 means that no task was started, so there is no completion to wait for.
    if (session.start(request, delegate) == 0) return "error";
    std::unique_lock lock(delegate->mutex);
    delegate->done.wait(lock, [&] { return delegate->finished; });
    // Answers such as "200 served 1" put the status before the body, which lets the tests compare
    // both as one string.
    return delegate->error == UrlTaskError::None ? std::to_string(delegate->status) + " " + delegate->body : "error";
}

// Counts the requests that reach the server. A load answered from the cache leaves the count as it
// was, which is how the tests tell the two apart.
struct CountingServer {
    // The handlers capture this, so the object must stay where it was built while the server runs.
    CountingServer() {
        server.server().Get(R"(/page/(\d+))", [this](const httplib::Request& request, httplib::Response& response) {
            ++hits;
            const std::string n = request.matches[1];
            response.set_header("Cache-Control", "max-age=3600");
            // The padding gives each page a little over 600 bytes, so that forty of them outgrow
            // the disk capacity of the second test.
            response.set_content("page " + n + " " + std::string(600, 'x'), "text/plain");
        });
        server.server().Get("/headers", [this](const httplib::Request& request, httplib::Response& response) {
            ++hits;
            const std::string name = request.get_param_value("name");
            // The row with an empty name gets no caching header at all.
            if (!name.empty()) response.set_header(name, request.get_param_value("value"));
            response.status = std::stoi(request.get_param_value("status"));
            // The hit number makes each served answer different: a repeat of "served 1" can only
            // be a stored copy.
            response.set_content("served " + std::to_string(hits.load()), "text/plain");
        });
        server.start();
    }
    LoopbackHttpServer server;
    std::atomic<int> hits{0};
};

TEST(UrlSessionCache, ASecondLoadComesFromTheCacheOnlyWhenTheHeadersAllow) {
    struct Case {
        const char* name;
        const char* value;
        int status;
        bool cached;
    } cases[] = {
        {"Cache-Control", "public, max-age=3600", 200, true},
        {"Expires", "Wed, 01 Jan 2200 00:00:00 GMT", 200, true},
        {"Cache-Control", "max-age=3600, no-store", 200, false},
        {"Cache-Control", "no-cache", 200, false},
        {"Cache-Control", "max-age=0", 200, false},
        {"Expires", "Thu, 01 Jan 1970 00:00:01 GMT", 200, false},
        {"", "", 200, false},
        {"Cache-Control", "max-age=3600", 404, false},
    };
    for (const Case& c : cases) {
        // Each row gets its own folder and server, so no stored answer carries over and the hit
        // count starts at 0.
        larch::testing::TempFolder folder("url-cache");
        CountingServer peer;
        UrlSession::Options options;
        // Both capacities are far above one small answer, which leaves the headers and the status
        // to decide what is kept.
        options.cache = std::make_shared<UrlSessionCache>(4 * 1024 * 1024, 32 * 1024 * 1024, folder.path() / "nsurlcache");
        UrlSession session(options);
        // The names and values travel in the query, and the values hold spaces, commas and equals
        // signs, so they are encoded.
        const std::string url = peer.server.url("/headers?status=" + std::to_string(c.status) + "&name=" +
                                                httplib::detail::encode_query_param(c.name) +
                                                "&value=" + httplib::detail::encode_query_param(c.value));
        const std::string first = load(session, url);
        const std::string second = load(session, url);
        const std::string what = std::string(c.name) + ": " + c.value + " (" + std::to_string(c.status) + ")";
        EXPECT_EQ(peer.hits.load(), c.cached ? 1 : 2) << what;
        EXPECT_EQ(first.substr(0, 3), std::to_string(c.status)) << what << ": " << first;
        EXPECT_EQ(second == first, c.cached) << what << ": " << first << " / " << second;
    }
}

TEST(UrlSessionCache, TheDiskCopyServesANewCacheAndTheDiskCapHolds) {
    larch::testing::TempFolder folder("url-cache");
    const std::filesystem::path where = folder.path() / "nsurlcache";
    CountingServer peer;
    // 20480 bytes, while the bodies of the forty pages alone come to about 24300, so some must be
    // dropped.
    constexpr std::size_t kDisk = 20 * 1024;
    {
        UrlSession::Options options;
        // A memory capacity of 0 leaves the disk as the only place a copy can be served from.
        options.cache = std::make_shared<UrlSessionCache>(0, kDisk, where);
        UrlSession session(options);
        for (int n = 0; n < 40; ++n) ASSERT_NE(load(session, peer.server.url("/page/" + std::to_string(n))), "error");
        // Checks the cache's own figure; the files themselves are added up after the block, once
        // this session and cache are gone.
        EXPECT_LE(options.cache->diskUsage(), kDisk);
    }
    std::uintmax_t bytes = 0;
    for (const auto& file : std::filesystem::directory_iterator(where)) bytes += file.file_size();
    // Without this an empty folder would pass the capacity check.
    EXPECT_GT(bytes, 0u);
    EXPECT_LE(bytes, kDisk);

    // A cache made anew on the folder: the newest page is served from disk, the oldest was dropped.
    UrlSession::Options options;
    options.cache = std::make_shared<UrlSessionCache>(0, kDisk, where);
    UrlSession session(options);
    // The forty loads above already counted, so the checks below compare with this value and not
    // with 0.
    const int before = peer.hits.load();
    EXPECT_EQ(load(session, peer.server.url("/page/39")).substr(0, 11), "200 page 39");
    EXPECT_EQ(peer.hits.load(), before);
    EXPECT_EQ(load(session, peer.server.url("/page/0")).substr(0, 10), "200 page 0");
    // Page 0 had to be fetched again, which shows that the oldest copy made room for newer ones.
    EXPECT_EQ(peer.hits.load(), before + 1);
}

}  // namespace
}  // namespace platform
