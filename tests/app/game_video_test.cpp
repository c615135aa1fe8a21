// A video the game shows in the app, as the player meets it: the clip covers the game with the
// player's own close and pause-play buttons, which taps reach and the screen check finds readable;
// the game under it gets no touch; closing it ends it once and gives the game its touches back;
// the window's keys close and pause it the same way.
#include "tests/app/shell_fixture.h"

#include "engine/core/ios/localize_uikit.h"
#include "engine/core/ios/player_overlay.h"
#include "engine/core/ios/window_keys.h"
#include "platform/ui/button.h"
#include "platform/ui/key_router.h"
#include "platform/ui/renderer.h"
#include "tests/support/file_bytes.h"
#include "tests/support/png_reader.h"
#include "tests/support/screen_check.h"
#include "tests/support/ui_hooks.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace app::testing {
namespace {

namespace ui = platform::ui;

class GameVideoTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        clip = larch::testing::readFileBytes(larch::testing::sourceRoot() / "tests/engine/services/video/testsrc_1s.mp4");
        ASSERT_FALSE(clip.empty());
        clips.server().Get("/clip.mp4", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(clip, "video/mp4");
        });
        clips.start();
    }

    // The game running with its splash gone, then its clip shown and paused.
    void showClip() {
        useAddress(server.url("/index.html"));
        makeHost();
        host->setupLarch();
        watchHostFacade();
        forceNetwork(true);
        host->runGame();
        ASSERT_TRUE(framesUntilSeen("__hs|"));
        loop.advance(1.5);  // the splash fades away
        loop.runUntilIdle();
        facade->callExternalInterface("__test_video", clips.url("/clip.mp4"));
        ASSERT_TRUE(framesUntilSeen("video|canplay")) << ::testing::PrintToString(seen);
        ASSERT_TRUE(framesUntil([this] { return ui::testing::findShownView(app.windows(), "larch.video.playPause"); }));
        facade->createEAGLView()->layer().sink().setKeepFrames(true);
    }

    size_t count(const std::string& line) const { return static_cast<size_t>(std::count(seen.begin(), seen.end(), line)); }

    std::vector<std::string> touches() const {
        std::vector<std::string> out;
        for (const std::string& line : seen)
            if (line.rfind("touch|", 0) == 0) out.push_back(line);
        return out;
    }

    larch::PlayerOverlay& overlay() { return *facade->player()->overlay(); }
    // The RGBA of the last frame's pixel (empty off the frame).
    std::vector<int> framePixelAt(int x, int y) {
        const platform::GLFrame& frame = facade->createEAGLView()->layer().sink().lastFrame();
        if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return {};
        const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(frame.width) + static_cast<size_t>(x)) * 4;
        return {frame.rgba[at], frame.rgba[at + 1], frame.rgba[at + 2], frame.rgba[at + 3]};
    }
    ui::testing::Tapper tapper() {
        return [this](ui::Point p) { return overlay().tap(p); };
    }
    ui::testing::HookResult tap(std::string_view id) { return ui::testing::tapView(app.windows(), id, tapper()); }

    std::string title(std::string_view id) {
        auto* button = dynamic_cast<ui::Button*>(ui::testing::findShownView(app.windows(), id));
        return button ? button->currentTitle() : "(not shown)";
    }
    // The platform's own title of a key, in the user's language, as the player's buttons show it.
    std::string localized(std::string_view key) const {
        const larch::PlayerEnvironment environment = larch::playerEnvironmentFrom(*services);
        return larch::UIKitLocalization(environment.uiBundle, environment.preferredLanguages).localizeWithUIKit(key);
    }

    std::string clip;
    LoopbackHttpServer clips;
};

TEST_F(GameVideoTest, TheControlsPauseAndCloseTheClipAndTheGameUnderItGetsNoTouch) {
    ASSERT_NO_FATAL_FAILURE(showClip());
    ASSERT_EQ(count("video|canplay"), 1u);
    ASSERT_TRUE(overlay().rootViewOverlay().window());
    EXPECT_EQ(title("larch.video.close"), localized("Close"));
    EXPECT_EQ(title("larch.video.playPause"), localized("Play"));

    // The buttons stand out and nothing covers them.
    const ui::Renderer renderer(services->fonts(), services->images());
    const ui::RgbaPixels shown = renderer.renderScreen(app.windows());
    for (const auto& finding : ui::testing::checkScreen(app.windows(), shown, services->fonts(), services->images()))
        ADD_FAILURE() << ui::testing::describeFinding(finding);

    // Play, then pause again, by the same button.
    ASSERT_TRUE(tap("larch.video.playPause"));
    EXPECT_EQ(title("larch.video.playPause"), localized("Pause"));
    ASSERT_TRUE(tap("larch.video.playPause"));
    EXPECT_EQ(title("larch.video.playPause"), localized("Play"));

    // Playing, the clip's frames cover the middle of the screen, where the game draws nothing, and
    // black covers the rest of the game, under the translucent buttons too.
    ASSERT_TRUE(tap("larch.video.playPause"));
    const std::vector<int> black{0, 0, 0, 255};
    ASSERT_TRUE(framesUntil([&] {
        const std::vector<int> middle = framePixelAt(375, 667);
        return middle.size() == 4 && middle[3] == 255 && middle != black;
    }));
    EXPECT_EQ(framePixelAt(375, 40), black);
    EXPECT_EQ(framePixelAt(700, 1300), black);
    EXPECT_EQ(framePixelAt(50, 50), black);
    if (const char* pictures = std::getenv("LARCH_TEST_PICTURES"))
        facade->createEAGLView()->layer().sink().writeLastFrame(std::string(pictures) + "/app-video.png", nullptr);

    // Elsewhere on the screen the cover takes the tap: the game under the video sees nothing.
    EXPECT_TRUE(overlay().tap({300, 400}));
    ASSERT_EQ(runFrames(3), 3);
    EXPECT_TRUE(touches().empty()) << ::testing::PrintToString(seen);

    ASSERT_TRUE(tap("larch.video.close"));
    ASSERT_TRUE(framesUntilSeen("video|ended"));
    ASSERT_EQ(runFrames(5), 5);
    EXPECT_EQ(count("video|ended"), 1u);
    EXPECT_FALSE(ui::testing::findShownView(app.windows(), "larch.video"));
    // The game has its touches again.
    EXPECT_FALSE(overlay().tap({300, 400}));
    ASSERT_TRUE(framesUntilSeen("touch|"));
    EXPECT_EQ(touches(), std::vector<std::string>{"touch|300,400"});
}

// A finger already on the game when the clip shows is lifted for the game as a cancel: no tap.
TEST_F(GameVideoTest, ATouchHeldWhenTheClipShowsEndsWithoutATap) {
    ASSERT_NO_FATAL_FAILURE(showClip());
    ASSERT_TRUE(tap("larch.video.close"));
    ASSERT_TRUE(framesUntilSeen("video|ended"));
    seen.clear();
    const larch::TouchPoint down{41, 300, 400, 1.0};
    overlay().touchesBegan({&down, 1});
    ASSERT_TRUE(framesUntilSeen("touch|"));
    facade->callExternalInterface("__test_video", clips.url("/clip.mp4"));
    ASSERT_TRUE(framesUntil([this] { return ui::testing::findShownView(app.windows(), "larch.video.close"); }));
    const larch::TouchPoint moved{41, 320, 420, 1.05};
    overlay().touchesMoved({&moved, 1});
    overlay().touchesEnded({&moved, 1});
    ASSERT_TRUE(framesUntilSeen("touchcancel|"));
    ASSERT_EQ(runFrames(3), 3);
    EXPECT_EQ(touches(), std::vector<std::string>{"touch|300,400"});
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const std::string& line) { return line.rfind("touchend|", 0) == 0; }), 0)
        << ::testing::PrintToString(seen);
}

// The window's keys as the app hands them: to the clip while it shows, Space to pause and play it
// and Escape to close it, and nothing to the fields or the game under it.
TEST_F(GameVideoTest, SpacePausesAndEscapeClosesTheClip) {
    ASSERT_NO_FATAL_FAILURE(showClip());
    std::vector<std::string> routed;
    ui::KeyRouter keys(&services->keyboard(), [&routed](const platform::WindowEvent& event) { routed.push_back(event.text); });
    const auto key = [&](platform::WindowEvent::Type type, std::string text) {
        platform::WindowEvent event;
        event.type = type;
        event.text = std::move(text);
        return larch::deliverWindowKey(keys, event);
    };
    EXPECT_TRUE(key(platform::WindowEvent::Type::TextInput, "a"));
    EXPECT_TRUE(key(platform::WindowEvent::Type::KeyDown, "Space"));
    ASSERT_TRUE(framesUntil([this] { return title("larch.video.playPause") == localized("Pause"); }));
    EXPECT_TRUE(key(platform::WindowEvent::Type::KeyDown, "Space"));
    ASSERT_TRUE(framesUntil([this] { return title("larch.video.playPause") == localized("Play"); }));
    EXPECT_TRUE(key(platform::WindowEvent::Type::KeyDown, "Escape"));
    ASSERT_TRUE(framesUntilSeen("video|ended"));
    EXPECT_FALSE(ui::testing::findShownView(app.windows(), "larch.video"));
    EXPECT_TRUE(routed.empty()) << ::testing::PrintToString(routed);
    // Closed, the keys go where they went before.
    EXPECT_TRUE(key(platform::WindowEvent::Type::TextInput, "b"));
    EXPECT_EQ(routed, std::vector<std::string>{"b"});
    ASSERT_EQ(runFrames(3), 3);
    EXPECT_EQ(count("video|ended"), 1u);
}

}  // namespace
}  // namespace app::testing
