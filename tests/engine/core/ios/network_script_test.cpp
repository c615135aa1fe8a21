// A game script fetches its data and a picture from a loopback server through larch_native, then
// fetches them again with the server gone and gets the cached copies.
#include "tests/engine/core/ios/larch_native_test_support.h"
#include "tests/support/loopback_http_server.h"

#include "engine/core/platform_files.h"
#include "engine/gl/image_codec.h"
#include "engine/services/network/network.h"
#include "engine/services/network/resource_locator.h"

#include <array>
#include <atomic>
#include <chrono>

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

}  // namespace
}  // namespace larch::playertest
