// Pages in a player with a 64 x 48 screen (runtime mode 0): a page's text started with the batch
// recorder on or off, stopped as a reload stops it, and the pixels of the last frame presented.
#pragma once

#include "engine/services/storage/web_storage.h"
#include "tests/engine/scripts/web_page_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace larch::playertest {

// A page's frame loop for test calls: each frame runs the pending `job`, keeping its answer in
// `result` (see WebCanvasPageTest::inFrame).
inline constexpr const char* kFrameJobScript = R"JS(
var job = null, result;
requestAnimationFrame(function frameJob() {
  if (job) { result = job(); job = null; }
  requestAnimationFrame(frameJob);
});
)JS";

// Names a test instance by its batch recorder parameter.
inline std::string batchingName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; }

class WebCanvasPageTest : public WebPageFixture {
protected:
    // The page's answer to `call`, run inside a frame as a game's drawing runs, through the page's
    // `job` (kFrameJobScript or a loop of its own like it).
    std::string inFrame(const std::string& call) {
        js("job = function () { return " + call + "; };");
        EXPECT_TRUE(framesUntil("job === null")) << call;
        return js("result");
    }

    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override {
        WebPageFixture::SetUp();
        environment.screen = {kWidth, kHeight, 1};
    }
    void TearDown() override {
        closePage();
        WebPageFixture::TearDown();
    }

    // A game in mode 0 whose entry page is the given text, parsed over the player's context as the
    // entry-page load would; external scripts are answered from `sources`.
    void startPage(bool batching, const std::string& page) {
        if (!serving) http.start();
        serving = true;
        makeFacade();
        facade->config().setEnableGLBatch(batching);
        facade->config().setDisableNativeRender(true);
        startGame(0, http.url("/game/index.html"));
        view->layer().sink().setKeepFrames(true);
        context().network->resourceLocator()->setGameUrl(http.url("/game/index.html").c_str());
        ASSERT_EQ(installPageDocument("larch_native.nativeGLBatch"), batching ? "true" : "false");
        // As the entry page's load does: the storages of the game's host before the page.
        openWebStorage(http.url("/game/index.html"));
        parsePage(page);
    }

    // The player stopped as a page reload or a new launch stops it; the application folders stay.
    void closePage() {
        dropPage();
        if (facade) facade->destroy();
        facade.reset();
        loop.runUntilIdle();
    }

    // The RGBA pixels of the last frame presented on the screen, top row first.
    std::vector<uint8_t> screenPixels() {
        const platform::GLFrame& frame = view->layer().sink().lastFrame();
        EXPECT_EQ(frame.width, kWidth);
        EXPECT_EQ(frame.height, kHeight);
        return frame.rgba;
    }

    // The colour of a pixel of screenPixels(), x from the left and y from the top.
    static std::array<int, 3> rgbAt(const std::vector<uint8_t>& pixels, int x, int y) {
        const size_t i = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }

    static size_t distinctColours(const std::vector<uint8_t>& pixels) {
        std::set<uint32_t> seen;
        for (size_t i = 0; i + 3 < pixels.size(); i += 4)
            seen.insert(static_cast<uint32_t>(pixels[i]) << 24 | pixels[i + 1] << 16 | pixels[i + 2] << 8 | pixels[i + 3]);
        return seen.size();
    }

    bool serving = false;
};

}  // namespace larch::playertest
