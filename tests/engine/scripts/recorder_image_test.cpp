// Image elements of the web adapter in the player: two elements given the same URL at once cause
// one download and both decode from it; a failed download raises "error" on both.
#include "tests/engine/core/ios/larch_native_test_support.h"
#include "tests/support/loopback_http_server.h"

#include "engine/core/platform_files.h"
#include "engine/gl/image_codec.h"

#include <array>
#include <atomic>
#include <chrono>

namespace larch::playertest {
namespace {

class RecorderImageTest : public LarchNativeFixture {
protected:
    // The bytes of a 3x2 PNG.
    std::string pictureBytes() {
        const std::string pngPath = root + "/pic.png";
        std::array<uint8_t, 3 * 2 * 4> pixels{};
        for (size_t i = 0; i < pixels.size(); i += 4) pixels[i + 1] = 90, pixels[i + 3] = 255;
        EXPECT_TRUE(ImageCodec::saveToFile(pngPath.c_str(), pixels, 3, 2, false, 3, 2, 4, 1, false));
        const DataBuffer png = IOSPlatform::readFile(pngPath);
        return std::string(reinterpret_cast<const char*>(png.data()), png.size());
    }

    static constexpr const char* kWatch =
        "function watch(name, image) {"
        "  image.addEventListener('load', function () { record(name + ' load ' + image.width + 'x' + image.height + ' ' + image.complete); });"
        "  image.addEventListener('error', function () { record(name + ' error'); });"
        "  return image; }";
};

TEST_F(RecorderImageTest, OneDownloadPerUrlForElementsWaitingTogether) {
    const std::string pngBytes = pictureBytes();
    std::atomic<int> hits{0}, misses{0};
    LoopbackHttpServer http;
    http.server().Get("/game/pic.png", [&hits, &pngBytes](const httplib::Request&, httplib::Response& response) {
        ++hits;
        response.set_content(pngBytes, "image/png");
    });
    http.server().Get("/game/gone.png", [&misses](const httplib::Request&, httplib::Response& response) {
        ++misses;
        response.status = 404;
    });
    http.start();
    startGame(0, http.url("/game/index.html"));

    js(std::string(kWatch) +
       "var first = watch('first', new Image()), second = watch('second', new Image());"
       "first.src = '" + http.url("/game/pic.png") + "'; second.src = '" + http.url("/game/pic.png") + "';"
       "var a = watch('a', new Image()), b = watch('b', new Image());"
       "a.src = '" + http.url("/game/gone.png") + "'; b.src = '" + http.url("/game/gone.png") + "';");
    EXPECT_EQ(js("first.complete + ' ' + (first.src === second.src) + ' ' + (first instanceof HTMLImageElement)"),
              "false true true");
    const std::vector<std::string> expected = {"a error", "b error", "first load 3x2 true", "second load 3x2 true"};
    EXPECT_EQ(sortedLines(recordsUntil(4)), expected);
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(misses, 1);

    // Once done, the URL is no longer pending: a new element asks for it (the network may
    // answer from its cache) and decodes.
    js("var third = watch('third', new Image()); third.src = '" + http.url("/game/pic.png") + "';");
    EXPECT_EQ(recordsUntil(1), std::vector<std::string>{"third load 3x2 true"});
    http.stop();
}

TEST_F(RecorderImageTest, ACreatedImgElementLoadsAndAnEmptySourceFails) {
    const std::string pngBytes = pictureBytes();
    LoopbackHttpServer http;
    http.server().Get("/game/pic.png", [&pngBytes](const httplib::Request&, httplib::Response& response) {
        response.set_content(pngBytes, "image/png");
    });
    http.start();
    startGame(0, http.url("/game/index.html"));
    js(std::string(kWatch) + "var made = watch('made', document.createElement('IMG'));"
       "made.src = '" + http.url("/game/pic.png") + "';"
       "var empty = watch('empty', new Image()); empty.src = ''; record('set');");
    EXPECT_EQ(records(), std::vector<std::string>{"set"});
    EXPECT_EQ(js("(made instanceof HTMLImageElement) + ' ' + (made instanceof HTMLElement) + ' ' + empty.src"),
              "true true ");
    EXPECT_EQ(sortedLines(recordsUntil(2)), (std::vector<std::string>{"empty error", "made load 3x2 true"}));
    http.stop();
}

}  // namespace
}  // namespace larch::playertest
