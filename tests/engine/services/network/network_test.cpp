#include "engine/core/async_task_system.h"
#include "engine/core/logger.h"
#include "engine/services/network/network.h"
#include "engine/services/network/network_state_listener.h"
#include "engine/services/network/resource_locator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace larch {
namespace {

struct NetworkCalls {
    std::vector<std::string> lines;
    int destroyed = 0;
};

class NetworkRecordingListener : public IUrlTaskCallback {
public:
    explicit NetworkRecordingListener(NetworkCalls& calls) : calls_(calls) {}
    ~NetworkRecordingListener() override { ++calls_.destroyed; }
    void onSuccess(std::string_view url, std::string_view path) override {
        calls_.lines.push_back("success " + std::string(url) + " " + std::string(path));
    }
    void onData(std::string_view url, std::span<const uint8_t>, bool) override {
        calls_.lines.push_back("data " + std::string(url));
    }
    void onError(std::string_view json) override {
        calls_.lines.push_back("error " + std::string(json));
    }
    void onTimeout(std::string_view json) override {
        calls_.lines.push_back("timeout " + std::string(json));
    }
    void onAbort() override { calls_.lines.push_back("abort"); }

private:
    NetworkCalls& calls_;
};

std::unique_ptr<RequestInfo> networkRequestFor(const std::string& url) {
    auto info = std::make_unique<RequestInfo>();
    info->url = url;
    return info;
}

TEST(RequestInfo, HeadersFromJsonInDocumentOrder) {
    RequestInfo info;
    info.addHeadersFromJson(R"({"Content-Type":"text/plain","X-Token":"a:b","n":3,"X-Empty":""})");
    const std::vector<std::string> expected = {"Content-Type: text/plain", "X-Token: a:b",
                                               "X-Empty: "};
    EXPECT_EQ(info.headers, expected);
    for (const char* nothing : {"", "[\"a\"]", "\"text\"", "{broken", "{}"}) {
        RequestInfo none;
        none.addHeadersFromJson(nothing);
        EXPECT_TRUE(none.headers.empty()) << nothing;
    }
}

TEST(NetworkText, DownloadResultJsonEscapesItsTexts) {
    EXPECT_EQ(makeDownloadResultJson("http://h/a.png", "/tmp/a.png", 200),
              R"({"url":"http://h/a.png","path":"/tmp/a.png","code":200})");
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
    EXPECT_EQ(locator.baseUrl(), "http://cdn/game/?v=1");
    ResourceLocation location;
    locator.resolve("res/a.png", location);
    EXPECT_EQ(location.url, "http://cdn/game/res/a.png");
    EXPECT_EQ(location.status, ResourceLocation::kDownload);
    EXPECT_EQ(location.path, "");
    EXPECT_EQ(ResourceLocator::resolveUrl("http://h/a/b.html", "//o/x"), "http://o/x");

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

TEST(Network, StandInEndsEveryRequestThroughTheErrorPath) {
    std::vector<std::string> errors;
    Logger::setObserver([&](std::string_view tag, std::string_view text) {
        if (tag == "ERROR") errors.emplace_back(text);
    });
    AsyncTaskSystem tasks;
    ASSERT_TRUE(tasks.start());
    Network network(nullptr);
    network.init();
    network.resourceLocator()->setGameUrl("http://h/game/index.html");

    NetworkCalls calls;
    EXPECT_EQ(network.request(networkRequestFor("a.json"),
                              std::make_unique<NetworkRecordingListener>(calls)),
              -1);
    EXPECT_TRUE(calls.lines.empty());  // answered at the next pump, not inside request
    tasks.update(0);
    ASSERT_EQ(calls.lines.size(), 1u);
    EXPECT_EQ(
        calls.lines[0],
        R"(error {"url":"http://h/game/a.json","path":"","code":0,"message":"network not available"})");
    EXPECT_EQ(calls.destroyed, 1);

    NetworkCalls sync;
    EXPECT_EQ(network.requestSync(networkRequestFor("http://o/b"),
                                  std::make_unique<NetworkRecordingListener>(sync)),
              -1);
    ASSERT_EQ(sync.lines.size(), 1u);
    EXPECT_NE(sync.lines[0].find("network not available"), std::string::npos);
    EXPECT_EQ(sync.destroyed, 1);
    network.abortTask(1);
    network.stop();
    Logger::setObserver({});

    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("network not available"), std::string::npos);
}

TEST(Network, StandInListenerIsFreedWhenTheEngineIsGone) {
    NetworkCalls calls;
    {
        AsyncTaskSystem tasks;
        ASSERT_TRUE(tasks.start());
        Network network(nullptr);
        network.request(networkRequestFor("http://h/x"),
                        std::make_unique<NetworkRecordingListener>(calls));
    }
    EXPECT_TRUE(calls.lines.empty());
    EXPECT_EQ(calls.destroyed, 1);
}

TEST(NetworkStateListener, StandInReportsAnUnknownStatus) {
    NetworkStateListener listener;
    listener.init();
    long changes = 0;
    listener.setStatusChangeCallback([&](long) { ++changes; });
    EXPECT_EQ(listener.getNetworkStatus(), -1);
    EXPECT_EQ(changes, 0);
}

}  // namespace
}  // namespace larch
