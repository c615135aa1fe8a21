// The splash logo in the player's frames: with "larch.logo" on, the frames the player presents
// show the logo fading in and then held at full alpha, and the game's picture once it ends.
#include "tests/engine/core/ios/player_test_support.h"

#include "engine/gl/gl_state.h"
#include "engine/gl/splash.h"

#include <array>
#include <cstdlib>

namespace larch::playertest {
namespace {

// Recording systems whose splash row is the engine's own.
class RealSplashSystems : public RecordingSystems {
public:
    using RecordingSystems::RecordingSystems;
    PlayerSystemTable makeTable() override {
        PlayerSystemTable table = RecordingSystems::makeTable();
        table.add(makeEnginePlayerSystems().take("splash"));
        return table;
    }
};

class SplashFrameTest : public PlayerFixture {
protected:
    // Pixels of the presented frame within 3 of the colour on every channel.
    int framePixelsNear(const std::array<int, 4>& colour) {
        const platform::GLFrame& frame = view->layer().sink().lastFrame();
        int count = 0;
        for (size_t at = 0; at + 3 < frame.rgba.size(); at += 4) {
            bool near = true;
            for (size_t i = 0; i < 4; ++i) near = near && std::abs(frame.rgba[at + i] - colour[i]) <= 3;
            count += near ? 1 : 0;
        }
        return count;
    }
};

TEST_F(SplashFrameTest, PresentedFramesShowTheLogoFadingInThenHeld) {
    environment.systems = std::make_shared<RealSplashSystems>(log);
    environment.screen = {200, 150, 2};
    makeFacade();
    facade->setOption("larch.logo", "1");
    startGame(1);
    ASSERT_TRUE(context().splash);
    view->layer().sink().setKeepFrames(true);

    // The badge's green, as the logo's premultiplied opaque pixels are drawn.
    const std::array<int, 4> badge{46, 125, 79, 255};
    const std::array<int, 4> halfBadge{23, 63, 40, 128};
    LarchRenderTicker& ticker = player().getDirectorCaller();
    ASSERT_TRUE(ticker.step(10.0));  // the first frame has no length: alpha 0
    EXPECT_EQ(framePixelsNear(badge), 0);
    ASSERT_TRUE(ticker.step(10.5));
    EXPECT_FLOAT_EQ(context().splash->currentAlpha(), 0.5f);
    EXPECT_EQ(framePixelsNear(badge), 0);
    EXPECT_GT(framePixelsNear(halfBadge), 100);
    ASSERT_TRUE(ticker.step(11.25));
    EXPECT_FLOAT_EQ(context().splash->currentAlpha(), 1.0f);
    EXPECT_GT(framePixelsNear(badge), 100);
    EXPECT_EQ(context().state, NativeContext::kStateStarting);
}

// A game that draws one picture and then waits (a title screen): the logo still fades out over
// the frames that follow, and the game's picture is shown when it has gone.
TEST_F(SplashFrameTest, AGameThatDrewOnceIsShownWhenTheLogoHasGone) {
    environment.systems = std::make_shared<RealSplashSystems>(log);
    environment.screen = {200, 150, 2};
    makeFacade();
    facade->setOption("larch.logo", "1");
    startGame(1);
    ASSERT_TRUE(context().splash);
    view->layer().sink().setKeepFrames(true);
    // The screen canvas: a red picture the drawing buffer shows.
    attachOwner();
    gl().makeCurrent();
    const GLuint picture = GLState::genTexture();
    GLState::bindTexture(GL_TEXTURE_2D, picture);
    const uint8_t red[4] = {255, 0, 0, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, red);
    gl().createDrawingBuffer(picture);
    setFrameCallback("function() { draw(0, 0, 0, 0); }");

    const std::array<int, 4> badge{46, 125, 79, 255};
    const std::array<int, 4> shown{255, 0, 0, 255};
    LarchRenderTicker& ticker = player().getDirectorCaller();
    ASSERT_TRUE(ticker.step(10.0));
    ASSERT_EQ(context().state, NativeContext::kStateRunning);
    ASSERT_TRUE(ticker.step(10.5));
    ASSERT_TRUE(ticker.step(11.25));
    EXPECT_GT(framePixelsNear(badge), 100) << "the logo is shown while the game draws nothing";
    for (double time = 11.5; time <= 14.0; time += 0.5) ASSERT_TRUE(ticker.step(time));
    EXPECT_EQ(context().splash->texture(), 0u) << "the splash has ended";
    EXPECT_EQ(framePixelsNear(badge), 0);
    const int shownAtTheEnd = framePixelsNear(shown);
    EXPECT_GT(shownAtTheEnd, 0);
    // As much of it as a frame the game draws shows.
    setFrameCallback("function() { draw(0, 0, 0, 0); }");
    ASSERT_TRUE(ticker.step(14.5));
    EXPECT_EQ(shownAtTheEnd, framePixelsNear(shown));
    GLState::deleteTexture(picture);
}

}  // namespace
}  // namespace larch::playertest
