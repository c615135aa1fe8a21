// A headless read-back while a video plays: its current frame shows aspect-fit on black that covers
// the whole game, also before the first frame, and the GL state the drawing touched is back as it
// was.
#include "tests/support/source_root.h"
#include "engine/core/async_task_system.h"
#include "engine/services/video/native_video.h"
#include "engine/services/video/video_presentation.h"
#include "engine/services/video/video_view_holder.h"
#include "tests/engine/gl/gl_screen_fixture.h"
#include "tests/support/pump.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <cmath>

namespace larch::gltest {
namespace {

std::string clipPath() { return (larch::testing::sourceRoot() / "tests/engine/services/video/testsrc_1s.mp4").string(); }

class VideoPresenterTest : public GLScreenTest {
protected:
    void SetUp() override {
        GLScreenTest::SetUp();
        tasks.start();
    }
    void pump() { tasks.update(0); }

    AsyncTaskSystem tasks;
};

// The frame sampled as linear filtering does, at texel coordinates (x, y) counted from the top
// left texel's centre, edges clamped.
Rgba sampleLinear(const platform::VideoFrame& frame, float x, float y) {
    auto texel = [&](int px, int py, size_t c) {
        px = std::clamp(px, 0, frame.width - 1);
        py = std::clamp(py, 0, frame.height - 1);
        return static_cast<float>(
            frame.rgba[(static_cast<size_t>(py) * static_cast<size_t>(frame.width) + static_cast<size_t>(px)) * 4 + c]);
    };
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const float ax = x - static_cast<float>(x0);
    const float ay = y - static_cast<float>(y0);
    Rgba out{};
    for (size_t c = 0; c < 4; ++c) {
        const float top = texel(x0, y0, c) * (1 - ax) + texel(x0 + 1, y0, c) * ax;
        const float bottom = texel(x0, y0 + 1, c) * (1 - ax) + texel(x0 + 1, y0 + 1, c) * ax;
        out[c] = static_cast<int>(std::lround(top * (1 - ay) + bottom * ay));
    }
    return out;
}

TEST_F(VideoPresenterTest, ThePlayingFrameCoversTheGameAspectFit) {
    makeScreen(80, 80);
    ASSERT_TRUE(gl->eglContext());
    fillScreen(1, 0, 0, 1);

    NativeRef<NativeVideo> video = makeScriptObject<NativeVideo>();
    video->setSrc(clipPath());
    video->load();
    ASSERT_TRUE(testing::pumpUntil([this] { pump(); }, [&] { return video->canPlay(); }));
    video->play();
    LarchAVPlayerViewController& controller = video->view().holder().controller();
    ASSERT_EQ(topVideoController(), &controller);
    ASSERT_TRUE(testing::pumpUntil([this] { pump(); }, [&] { return controller.currentFrame() != nullptr; }));

    // Some state of the game's own, which must be there afterwards.
    gl->makeCurrent();
    GLState::enable(GL_BLEND);
    GLState::viewport(1, 2, 3, 4);
    GLState::activeTexture(GL_TEXTURE3);
    struct Saved {
        GLuint program, arrayBuffer;
        std::array<GLint, 4> viewport;
        std::array<uint8_t, GLState::kCapabilityCount> capabilities;
        int activeUnit;
    };
    const GLState& state = *gl->state();
    const Saved before{state.program, state.arrayBuffer, state.viewportBox, state.capabilities, state.activeUnit};

    VideoPresenter presenter;
    ASSERT_TRUE(presenter.draw(*gl));
    const platform::VideoFrame& shown = controller.shownFrame();
    ASSERT_EQ(shown.width, 64);
    ASSERT_EQ(shown.height, 48);

    EXPECT_EQ(gl->state()->program, before.program);
    EXPECT_EQ(gl->state()->arrayBuffer, before.arrayBuffer);
    EXPECT_EQ(gl->state()->viewportBox, before.viewport);
    EXPECT_EQ(gl->state()->capabilities, before.capabilities);
    EXPECT_EQ(gl->state()->activeUnit, before.activeUnit);
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(static_cast<GLuint>(program), before.program);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 3);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));

    // 64 x 48 fits 80 x 60 on an 80 x 80 screen: 10 rows of black above and below, where the
    // game no longer shows.
    const std::vector<uint8_t> screen = readScreen();
    auto screenAt = [&](int x, int yFromBottom) {
        const size_t i = (static_cast<size_t>(yFromBottom) * 80 + static_cast<size_t>(x)) * 4;
        return Rgba{screen[i], screen[i + 1], screen[i + 2], screen[i + 3]};
    };
    for (int x = 0; x < 80; x += 7) {
        EXPECT_TRUE(near(screenAt(x, 4), {0, 0, 0, 255})) << x;
        EXPECT_TRUE(near(screenAt(x, 75), {0, 0, 0, 255})) << x;
    }
    int mismatched = 0;
    for (int sy = 11; sy < 69; ++sy) {
        for (int sx = 1; sx < 79; ++sx) {
            const float fx = (static_cast<float>(sx) + 0.5f) * 64.0f / 80.0f - 0.5f;
            const float fyTop = (static_cast<float>(69 - sy) + 0.5f) * 48.0f / 60.0f - 0.5f;
            if (!near(screenAt(sx, sy), sampleLinear(shown, fx, fyTop), 6)) ++mismatched;
        }
    }
    EXPECT_EQ(mismatched, 0);
    video->view().holder().controller().dismiss();
    EXPECT_FALSE(presenter.draw(*gl));
    presenter.releaseGL();
}

// Presented before it has a frame to show, the video is already the whole screen: black.
TEST_F(VideoPresenterTest, BeforeItsFirstFrameTheVideoCoversTheGameInBlack) {
    makeScreen(40, 30);
    ASSERT_TRUE(gl->eglContext());
    fillScreen(1, 0, 0, 1);
    NativeRef<NativeVideo> video = makeScriptObject<NativeVideo>();
    LarchAVPlayerViewController& controller = video->view().holder().controller();
    controller.present();
    ASSERT_EQ(controller.currentFrame(), nullptr);

    VideoPresenter presenter;
    EXPECT_TRUE(presenter.draw(*gl));
    const std::vector<uint8_t> screen = readScreen();
    int shown = 0;
    for (size_t i = 0; i < screen.size(); i += 4)
        shown += !near(Rgba{screen[i], screen[i + 1], screen[i + 2], screen[i + 3]}, {0, 0, 0, 255});
    EXPECT_EQ(shown, 0);
    controller.dismiss();
    presenter.releaseGL();
}

}  // namespace
}  // namespace larch::gltest
