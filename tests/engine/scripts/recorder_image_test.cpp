// Image elements of the web adapter in the player: two elements given the same URL at once cause
// one download and both decode from it; a failed download raises "error" on both.
#include "tests/engine/core/ios/larch_native_test_support.h"
#include "tests/support/loopback_http_server.h"

#include "engine/core/base64.h"
#include "engine/core/platform_files.h"
#include "engine/gl/image_codec.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <vector>

namespace larch::playertest {
namespace {

using Lines = std::vector<std::string>;

class RecorderImageTest : public LarchNativeFixture {
protected:
    // The bytes of a green PNG of the size (3x2 unless given).
    std::string pictureBytes(int width = 3, int height = 2) {
        const std::string pngPath = root + "/pic.png";
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        for (size_t i = 0; i < pixels.size(); i += 4) pixels[i + 1] = 90, pixels[i + 3] = 255;
        EXPECT_TRUE(ImageCodec::saveToFile(pngPath.c_str(), pixels, width, height, false, width, height, 4, 1, false));
        const DataBuffer png = IOSPlatform::readFile(pngPath);
        return std::string(reinterpret_cast<const char*>(png.data()), png.size());
    }
    std::string pictureDataUrl(int width, int height) {
        return "data:image/png;base64," + Base64::encode(pictureBytes(width, height));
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
    // As a browser's: an image with no source, or an empty one, has nothing left to load.
    EXPECT_EQ(js("[new Image().complete, document.createElement('img').complete, empty.complete].join()"),
              "true,true,true");
    EXPECT_EQ(sortedLines(recordsUntil(2)), (std::vector<std::string>{"empty error", "made load 3x2 true"}));
    http.stop();
}

// The reset pages do before they load (`img.src = ''; img.src = url`) reports nothing for the empty
// source, as a browser reports nothing: only the source left at the end of the task counts. An
// empty source left alone still fails.
TEST_F(RecorderImageTest, AnEmptySourceReplacedInTheSameTaskFiresNoError) {
    const std::string pngBytes = pictureBytes();
    LoopbackHttpServer http;
    http.server().Get("/game/pic.png", [&pngBytes](const httplib::Request&, httplib::Response& response) {
        response.set_content(pngBytes, "image/png");
    });
    http.start();
    startGame(0, http.url("/game/index.html"));
    const std::string url = http.url("/game/pic.png");
    js(std::string(kWatch) + "var reset = watch('reset', new Image()); reset.src = ''; reset.src = '" + url + "';"
       "var data = watch('data', new Image()); data.src = ''; data.src = '" + pictureDataUrl(2, 2) + "';"
       "var empty = watch('empty', new Image()); empty.src = '';");
    Lines seen;
    recordsInto(seen, [&] {
        return std::count(seen.begin(), seen.end(), "reset load 3x2 true") + std::count(seen.begin(), seen.end(), "data load 2x2 true") == 2;
    });
    runFrames(2);
    for (std::string& line : records()) seen.push_back(std::move(line));
    EXPECT_EQ(sortedLines(seen), (Lines{"data load 2x2 true", "empty error", "reset load 3x2 true"}));
    http.stop();
}

// As in a browser, a source written while another loads abandons it: only the last source's load
// is heard, and its picture is the element's, whether the sources are data URLs or downloads.
TEST_F(RecorderImageTest, ANewSourceAbandonsTheLoadBefore) {
    const std::string small = pictureBytes(3, 2), large = pictureBytes(5, 4);
    LoopbackHttpServer http;
    http.server().Get("/game/small.png", [&small](const httplib::Request&, httplib::Response& response) {
        response.set_content(small, "image/png");
    });
    http.server().Get("/game/large.png", [&large](const httplib::Request&, httplib::Response& response) {
        response.set_content(large, "image/png");
    });
    http.start();
    startGame(0, http.url("/game/index.html"));
    js("function watchSizes(name, image) {"
       "  image.onload = function () { record(name + ' load ' + image.naturalWidth + 'x' + image.naturalHeight +"
       "                                      ' ' + image.width + ' ' + image.complete); };"
       "  image.onerror = function () { record(name + ' error'); };"
       "  return image; }");
    const std::string wide = pictureDataUrl(7, 1);
    struct Case {
        std::string first, second;
    };
    const Case cases[] = {{pictureDataUrl(3, 2), pictureDataUrl(5, 4)},
                          {http.url("/game/small.png"), http.url("/game/large.png")}};
    for (const Case& c : cases) {
        js("var img = watchSizes('img', new Image());"
           "record('before ' + img.naturalWidth + 'x' + img.naturalHeight + ' ' + img.complete);"
           "img.src = '" + c.first + "'; img.src = '" + c.second + "';");
        EXPECT_EQ(recordsUntil(2), (Lines{"before 0x0 true", "img load 5x4 5 true"})) << c.second;
        // A later source replaces the picture; the first load, wherever it got to, is never heard.
        js("img.src = '" + wide + "';");
        EXPECT_EQ(recordsUntil(1), Lines{"img load 7x1 7 true"}) << c.second;
        EXPECT_EQ(js("img.naturalWidth + 'x' + img.naturalHeight"), "7x1");
    }
    http.stop();
}

}  // namespace
}  // namespace larch::playertest
