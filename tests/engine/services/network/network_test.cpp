/*
 * Checks the parts of the network layer that can be tested without a server: header parsing, URL
 * tests and encoding, URL resolution, and the mapping from reachability flags to a status. Most
 * cases are tables of input and expected output that call one function per row. The last two
 * groups need more set-up. Freeing the listener depends on the order in which the network and the
 * task system are destroyed, and status changes reach their callback through forced readings, each
 * followed by a pump of the task queue.
 */
#include "engine/core/logger.h"
#include "engine/services/network/http_task.h"
#include "engine/services/network/network_state_listener.h"
#include "tests/engine/services/network/network_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace larch {
namespace {

TEST(RequestInfo, HeadersFromJsonInDocumentOrder) {
    RequestInfo info;
    // The raw literal hands the JSON parser the two characters of each \r and \n, so decoding is
    // what yields real line breaks. Left out of the result are the number, the values holding a
    // line break, and the names that are empty or contain a space or a colon. An empty value is
    // kept, as "X-Empty: ".
    info.addHeadersFromJson(R"({"Content-Type":"text/plain","X-Token":"a:b","n":3,"X-Empty":"",)"
                            R"("X-Split":"a\r\nInjected: 1","Bad Name":"v","Bad:Name":"v","":"v","X-Lf":"\n"})");
    const std::vector<std::string> expected = {"Content-Type: text/plain", "X-Token: a:b",
                                               "X-Empty: "};
    EXPECT_EQ(info.headers, expected);
    // Empty text, an array, a bare string, broken JSON and an empty object each add no header and
    // do not fail.
    for (const char* nothing : {"", "[\"a\"]", "\"text\"", "{broken", "{}"}) {
        RequestInfo none;
        none.addHeadersFromJson(nothing);
        EXPECT_TRUE(none.headers.empty()) << nothing;
    }
}

TEST(NetworkText, DownloadResultJsonEscapesItsTexts) {
    EXPECT_EQ(makeDownloadResultJson("http://h/a.png", "/tmp/a.png", 200),
              R"({"url":"http://h/a.png","path":"/tmp/a.png","code":200})");
    // The quote, the backslash and the line break have to come out escaped, or the listener would
    // receive text that is no longer valid JSON. A negative code is written as a plain number.
    EXPECT_EQ(makeDownloadResultJson("http://h/\"q\\", "a\nb", -1),
              R"({"url":"http://h/\"q\\","path":"a\nb","code":-1})");
}

TEST(NetworkText, HttpUrlPrefixInAnyCase) {
    for (const char* yes : {"http://x", "HTTPS://x", "Http://", "hTTps://a/b"})
        EXPECT_TRUE(isHttpUrl(yes)) << yes;
    for (const char* no :
         {"", "http:/x", "ftp://x", "file:///a", " http://x", "https:", "httpx://"}) {
        EXPECT_FALSE(isHttpUrl(no)) << no;
    }
}

TEST(ResourceLocator, BaseUrlAndPreloadFolder) {
    ResourceLocator locator(0);
    ResourceLocation before;
    locator.resolve("res/a.png", before);
    EXPECT_EQ(before.url, "");  // nothing to resolve against yet

    locator.setGameUrl("http://CDN/game/index.html?v=1#top");
    // The host is lowercased, the last path segment "index.html" and the fragment are dropped, and
    // the query stays behind the folder.
    EXPECT_EQ(locator.baseUrl(), "http://cdn/game/?v=1");
    ResourceLocation location;
    locator.resolve("res/a.png", location);
    // The base's query "?v=1" is not carried over to a resolved resource.
    EXPECT_EQ(location.url, "http://cdn/game/res/a.png");
    EXPECT_EQ(location.status, ResourceLocation::kDownload);
    EXPECT_EQ(location.path, FileSystem::getRoot() + "http/cdn/game/res/a.png");
    // The location filled before the game URL was set stays empty; setting the URL later does not
    // reach back into it.
    EXPECT_EQ(before.path, "");
    // A reference starting with "//" keeps the base's scheme and replaces its host and path.
    EXPECT_EQ(ResourceLocator::resolveUrl("http://h/a/b.html", "//o/x"), "http://o/x");
    // A page's reference without a path names the page itself; a backslash is a "/".
    const std::pair<const char*, const char*> pageReferences[] = {
        {"", "http://cdn/game/index.html?v=1"},
        {"#h", "http://cdn/game/index.html?v=1"},
        {"?page=2", "http://cdn/game/index.html?page=2"},
        {"img\\a.png", "http://cdn/game/img/a.png"},
    };
    // These rows need the full page URL: baseUrl() has already lost "index.html", yet an empty
    // reference must give it back.
    for (const auto& [reference, expected] : pageReferences) {
        ResourceLocation resolved;
        locator.resolve(reference, resolved);
        EXPECT_EQ(resolved.url, expected) << '"' << reference << '"';
    }

    // A relative folder is refused and leaves the path empty, an absolute one gains a trailing
    // slash, and null leaves the earlier value in place. Only reset() clears it, together with the
    // base URL.
    locator.setPreloadPath("relative/path");
    EXPECT_EQ(locator.preloadPath(), "");
    locator.setPreloadPath("/data/preload");
    EXPECT_EQ(locator.preloadPath(), "/data/preload/");
    locator.setPreloadPath(nullptr);
    EXPECT_EQ(locator.preloadPath(), "/data/preload/");
    locator.reset();
    EXPECT_EQ(locator.baseUrl(), "");
    EXPECT_EQ(locator.preloadPath(), "");
}

TEST(Network, ListenerIsFreedWhenTheEngineIsGone) {
    // Declared outside the inner scope because the listener writes to it from its destructor,
    // which runs while that scope is being left.
    NetworkCalls calls;
    {
        AsyncTaskSystem tasks;
        ASSERT_TRUE(tasks.start());
        // Declared after the task system, so it is destroyed first. No update() runs in this
        // scope, so no result can be delivered, and the listener must still be freed exactly once.
        Network network(nullptr);
        network.init();
        network.request(networkRequestFor("http://127.0.0.1:9/x"), std::make_unique<NetworkRecordingListener>(calls));
    }
    EXPECT_TRUE(calls.lines.empty());
    EXPECT_EQ(calls.destroyed, 1);
}

TEST(HttpTransfer, UrlsAreEncodedForTheWire) {
    struct Case {
        const char* url;
        const char* wire;
    };
    const Case cases[] = {
        {"http://h/a b", "http://h/a%20b"},
        // An escape already in the URL is sent as it is; a '%' that starts none is escaped.
        {"http://h/echo?q=a%20b", "http://h/echo?q=a%20b"},
        {"http://h/a%2fb%C3%A9", "http://h/a%2fb%C3%A9"},
        {"http://h/100%", "http://h/100%25"},
        {"http://h/%zz%4", "http://h/%25zz%254"},
        // The fragment is not part of the request.
        {"http://h/a#b", "http://h/a"},
        {"http://h/a?x=1#b c", "http://h/a?x=1"},
        {"http://h/p?q=1&r=[x]", "http://h/p?q=1&r=%5Bx%5D"},
        {"http://h/\xE4\xB8\xAD", "http://h/%E4%B8%AD"},
        {"http://u@h/!$&'()*+,;=:~_-.", "http://u@h/!$&'()*+,;=:~_-."},
        // An IPv6 host keeps its brackets.
        {"http://[::1]:8/p[1]?q=[x]", "http://[::1]:8/p%5B1%5D?q=%5Bx%5D"},
        {"http://u@[::1]?[", "http://u@[::1]?%5B"},
        {"[::1]/", "%5B::1%5D/"},
    };
    // Encoding runs on the whole URL text, so the row without a scheme has no host to recognise
    // and its first brackets are escaped like any other.
    for (const Case& c : cases) EXPECT_EQ(encodeUrlForTransfer(c.url), c.wire) << c.url;
}

// Status 0 is no connection, 1 is WWAN and 2 is any other connection. A required connection counts
// as none unless it can come up on demand or on traffic without intervention. WWAN without the
// reachable flag is still 0.
TEST(NetworkStateListener, FlagsMapToTheStatus) {
    struct Case {
        uint32_t flags;
        long status;
    };
    const Case cases[] = {
        {kReachabilityReachable, 2},
        {kReachabilityReachable | kReachabilityIsWWAN, 1},
        {kReachabilityReachable | kReachabilityConnectionRequired, 0},
        {kReachabilityReachable | kReachabilityConnectionRequired | kReachabilityConnectionOnDemand, 2},
        {kReachabilityReachable | kReachabilityConnectionRequired | kReachabilityConnectionOnTraffic, 2},
        {kReachabilityReachable | kReachabilityConnectionRequired | kReachabilityConnectionOnDemand |
             kReachabilityInterventionRequired,
         0},
        {kReachabilityIsWWAN | kReachabilityIsDirect | kReachabilityTransient, 0},
        {0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(statusFromReachabilityFlags(c.flags), c.status) << c.flags;
}

TEST(NetworkStateListener, EveryEvaluationLogsItsFlags) {
    std::vector<std::string> lines;
    // Other log texts pass through the same observer, so only those with the expected beginning
    // are kept.
    Logger::setObserver([&](std::string_view, std::string_view text) {
        if (text.starts_with("Reachability")) lines.emplace_back(text);
    });
    statusFromReachabilityFlags(kReachabilityReachable);
    statusFromReachabilityFlags(0x7003F | kReachabilityIsWWAN);
    // The observer holds a reference to the local lines, so it is removed before an assertion can
    // leave the test.
    Logger::setObserver({});
    ASSERT_EQ(lines.size(), 2u);
    // Each flag has a fixed place in the text: its letter when set, a dash when clear.
    EXPECT_EQ(lines[0], "Reachability Flag Status: -R -------");
    EXPECT_EQ(lines[1], "Reachability Flag Status: WR tcCiDld");
}

TEST(NetworkStateListener, ChangesOfTheStatusReachTheCallbackAtThePump) {
    AsyncTaskSystem tasks;
    ASSERT_TRUE(tasks.start());
    NetworkStateListener listener;
    listener.init();
    // The starting status is that of the machine running the test, so it is compared with a fresh
    // reading and not with a constant.
    EXPECT_EQ(listener.getNetworkStatus(),
              statusFromReachabilityFlags(reachabilityFlagsOf(platform::readReachability())));
    std::vector<long> changes;
    listener.setStatusChangeCallback([&](long status) { changes.push_back(status); });

    // The forced readings give 1, 0, 0 and 2. Pumping after each one lets its change be reported
    // before the next reading replaces it.
    listener.monitor().force(platform::Reachability{true, true});
    tasks.update(0);
    listener.monitor().force(platform::Reachability{false, false});
    tasks.update(0);
    listener.monitor().force(platform::Reachability{false, true});  // another reading, same status
    tasks.update(0);
    listener.monitor().force(platform::Reachability{true, false});
    tasks.update(0);
    const long initial = statusFromReachabilityFlags(reachabilityFlagsOf(platform::readReachability()));
    std::vector<long> expected;
    for (long status : {1L, 0L, 2L}) {
        // Builds the list without repeats, starting from the machine's own status. With an initial
        // status of 1 the first reading is no change and {0, 2} is expected; with 0 or 2 it is {1,
        // 0, 2}.
        if (expected.empty() ? status != initial : status != expected.back()) expected.push_back(status);
    }
    EXPECT_EQ(changes, expected);
    EXPECT_EQ(listener.getNetworkStatus(), 2);
}

}  // namespace
}  // namespace larch
