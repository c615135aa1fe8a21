// A game script fetches its data and a picture from a loopback server through larch_native, then
// fetches them again with the server gone and gets the cached copies.
#include "tests/engine/core/ios/larch_native_test_support.h"
#include "tests/support/loopback_http_server.h"

#include "engine/core/platform_files.h"
#include "engine/gl/image_codec.h"
#include "engine/services/network/network.h"
#include "engine/services/network/network_state_listener.h"
#include "engine/services/network/resource_locator.h"

#include <array>
#include <atomic>
#include <chrono>
#include <mutex>

namespace larch::playertest {
namespace {

using Lines = std::vector<std::string>;

class NetworkScriptTest : public LarchNativeFixture {};

constexpr const char* kLoader =
    "function load(name, binary) {"
    "  larch_native.loadResource(name, 'get', '', null, false, {"
    "    onHeader: function(h, c) { record(name + ' header ' + c); },"
    "    onError: function(e) { record(name + ' error ' + e); },"
    "    onSuccess: function(url, path) {"
    "      larch_native.readResource(url, {"
    "        onSuccess: function(d) {"
    "          record(name + ' ' + (binary ? new Uint8Array(d).slice(1, 4).join(',') + ' ' + d.byteLength"
    "                                      : JSON.parse(d).level));"
    "        },"
    "        onError: function() { record(name + ' unreadable'); } }, binary ? 1 : 0, false);"
    "    } }, 0);"
    "}";

TEST_F(NetworkScriptTest, ScriptLoadsComeFromTheCacheOnceTheServerIsGone) {
    // A 2 x 3 picture written by the engine's own encoder.
    const std::string pngPath = root + "/pic.png";
    std::array<uint8_t, 2 * 3 * 4> pixels{};
    for (size_t i = 0; i < pixels.size(); i += 4) pixels[i] = 200, pixels[i + 3] = 255;
    ASSERT_TRUE(ImageCodec::saveToFile(pngPath.c_str(), pixels, 2, 3, false, 2, 3, 4, 1, false));
    const DataBuffer png = IOSPlatform::readFile(pngPath);
    const std::string pngBytes(reinterpret_cast<const char*>(png.data()), png.size());

    std::atomic<int> hits{0};
    LoopbackHttpServer http;
    http.server().Get("/game/data.json", [&hits](const httplib::Request&, httplib::Response& response) {
        ++hits;
        response.set_header("Cache-Control", "max-age=600");
        response.set_content(R"({"level":7})", "application/json; charset=utf-8");
    });
    http.server().Get("/game/img/pic.png", [&hits, &pngBytes](const httplib::Request&, httplib::Response& response) {
        ++hits;
        response.set_header("ETag", "\"pic\"");
        response.set_header("Cache-Control", "public");
        response.set_content(pngBytes, "image/png");
    });
    http.start();

    startGame(0, http.url("/game/index.html"));
    // The entry page's loader gives the locator the game's URL; the player has no loader yet.
    context().network->resourceLocator()->setGameUrl(http.url("/game/index.html").c_str());
    js(kLoader);
    js("load('data.json', false); load('img/pic.png', true);");
    const std::string size = std::to_string(pngBytes.size());
    const Lines expected = {"data.json 7", "data.json header 200", "img/pic.png 80,78,71 " + size,
                            "img/pic.png header 200"};
    EXPECT_EQ(sortedLines(recordsUntil(4)), expected);
    EXPECT_EQ(hits, 2);

    // The cached picture decodes to what was served.
    ResourceLocation location;
    context().network->resourceLocator()->resolve("img/pic.png", location);
    EXPECT_EQ(location.status, ResourceLocation::kCached);
    int width = 0, height = 0, components = 0;
    const DataBuffer cached = IOSPlatform::readFile(location.path);
    const PixelBuffer decoded = ImageCodec::decodePng(cached.bytes(), &width, &height, &components);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 3);
    EXPECT_EQ(decoded.get()[0], 200);

    http.stop();
    js("load('data.json', false); load('img/pic.png', true);");
    EXPECT_EQ(sortedLines(recordsUntil(4)), expected);
    EXPECT_EQ(hits, 2);

    // A new context (a reload) trusts the stored copies by their headers, not by its memo.
    ResourceLocator fresh(0);
    fresh.setGameUrl(http.url("/game/index.html").c_str());
    ResourceLocation again;
    fresh.resolve("data.json", again);
    EXPECT_EQ(again.status, ResourceLocation::kCached);
}

// httpRequest sends the method the script names, with its body: the standard names in any letter
// case go out in upper case. A name that is no token is refused before anything is sent, so no
// text of the script's reaches the request line.
TEST_F(NetworkScriptTest, HttpRequestSendsTheNamedMethodWithItsBody) {
    std::mutex seenLock;
    Lines seen;
    LoopbackHttpServer http;
    const auto echo = [&](const httplib::Request& request, httplib::Response& response) {
        {
            std::lock_guard lock(seenLock);
            seen.push_back(request.method + " " + request.path + " [" + request.body + "]");
        }
        response.set_content(request.method + ":" + request.body, "text/plain");
    };
    http.server().Delete("/api", echo);
    http.server().Patch("/api", echo);
    http.server().Options("/api", echo);
    http.server().Get("/api", echo);
    http.start();
    startGame(0);
    js("function send(method, body) {"
       "  larch_native.httpRequest('" + http.url("/api") + "', method, '', body, false, {"
       "    onSuccess: function (url, data) { record(method + ' -> ' + data); },"
       "    onError: function () { record(method + ' failed'); } }, 0);"
       "}"
       "send('delete', 'd'); send('PATCH', 'p'); send('Options', ''); send('DELETE', '');"
       "send('GET / HTTP/1.1\\r\\nX-Injected: 1', 'x'); send('', 'e');");
    EXPECT_EQ(sortedLines(recordsUntil(6)),
              (Lines{" -> GET:", "DELETE -> DELETE:", "GET / HTTP/1.1\r\nX-Injected: 1 failed", "Options -> OPTIONS:",
                     "PATCH -> PATCH:p", "delete -> DELETE:d"}));
    http.stop();
    std::lock_guard lock(seenLock);
    EXPECT_EQ(sortedLines(seen), (Lines{"DELETE /api []", "DELETE /api [d]", "GET /api []", "OPTIONS /api []",
                                        "PATCH /api [p]"}));
}

// navigator.onLine answers from the player's reachability watch, and the window hears "online" and
// "offline" (listeners and handler properties, with onLine already changed) when it changes; a
// change of link that stays on line, and the host's own callback, leave the page's events alone.
TEST_F(NetworkScriptTest, NavigatorOnLineFollowsTheReachabilityWatch) {
    startGame(0);
    NetworkStateListener* listener = player().networkStateListener();
    ASSERT_NE(listener, nullptr);
    std::vector<long> hostHeard;
    player().setNetworkStatusChangeCallback([&hostHeard](long status) { hostHeard.push_back(status); });
    js("['online', 'offline'].forEach(function (type) {"
       "  window.addEventListener(type, function (e) {"
       "    record('listener ' + e.type + ' ' + navigator.onLine + ' ' + (e.target === window)); });"
       "  window['on' + type] = function (e) { record('handler ' + e.type); };"
       "});");
    std::vector<std::string> seen;
    const auto onLineBecomes = [&](const char* answer) {
        return testing::pumpUntil(
            [&] {
                runFrames(1);
                loop.runUntilIdle();
                for (std::string& line : records()) seen.push_back(std::move(line));
            },
            [&] { return js("String(navigator.onLine)") == answer; });
    };
    // From a known start whatever this machine's links are.
    listener->monitor().force(platform::Reachability{true, false});
    ASSERT_TRUE(onLineBecomes("true"));
    seen.clear();
    hostHeard.clear();
    listener->monitor().force(platform::Reachability{false, false});
    EXPECT_TRUE(onLineBecomes("false"));
    listener->monitor().force(platform::Reachability{true, true});
    EXPECT_TRUE(onLineBecomes("true"));
    listener->monitor().force(platform::Reachability{true, false});
    ASSERT_TRUE(testing::pumpUntil([&] { loop.runUntilIdle(); }, [&] { return hostHeard.size() == 3; }));
    listener->monitor().force(platform::Reachability{false, false});
    EXPECT_TRUE(onLineBecomes("false"));
    recordsInto(seen, [&] { return seen.size() >= 6; });
    EXPECT_EQ(seen, (Lines{"listener offline false true", "handler offline", "listener online true true",
                           "handler online", "listener offline false true", "handler offline"}));
    EXPECT_EQ(hostHeard, (std::vector<long>{0, 1, 2, 0}));
    listener->monitor().force(std::nullopt);
}

}  // namespace
}  // namespace larch::playertest
