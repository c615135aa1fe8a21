// The player in a host that keeps application services: its environment filled from them, the
// overlay drawing with the services' font and art libraries, and a script alert shown as the
// services' alert window over the game, tapped away through the overlay.
#include "tests/engine/core/ios/larch_native_test_support.h"

#include "engine/core/ios/player_overlay.h"
#include "platform/foundation/url_opener.h"
#include "platform/ui/app_services.h"
#include "platform/ui/application.h"

#include "tests/support/ui_hooks.h"

#include <array>
#include <cstdlib>

namespace larch::playertest {
namespace {

namespace ui = platform::ui;

constexpr float kWidth = 400;
constexpr float kHeight = 300;

using Pixel = std::array<int, 4>;

class AppServicesPlayerTest : public LarchNativeFixture {
protected:
    void SetUp() override {
        LarchNativeFixture::SetUp();
        ui::AppServicesSettings settings;
        settings.folders = *folders;
        std::string error;
        services = ui::AppServices::create(app, std::move(settings), &error);
        ASSERT_TRUE(services) << error;
        // The fixture's engine systems and bundle stay; the rest comes from the services.
        PlayerEnvironment filled = playerEnvironmentFrom(*services);
        filled.systems = environment.systems;
        filled.bundleInfo = environment.bundleInfo;
        environment = std::move(filled);
    }

    void TearDown() override {
        // The player goes before the services and the application it was given.
        LarchNativeFixture::TearDown();
        services.reset();
    }

    // A game clearing its screen canvas to blue every frame.
    void startBlueGame() {
        makeFacade();
        facade->config().setShowFPS(false);
        startGame(1);
        view->layer().sink().setKeepFrames(true);
        js("larch_native.setCanvasWidth(400); larch_native.setCanvasHeight(300);"
           "larch_native.setCanvasStyleWidth(400); larch_native.setCanvasStyleHeight(300);"
           "var gl = null;"
           "function frame() {"
           "  if (!gl) {"
           "    gl = larch_native.WebGLRenderingContext.create(false);"
           "    gl.drawToDrawingBuffer(); gl.setCanvasWidth(400); gl.setCanvasHeight(300);"
           "  }"
           "  gl.clearColor(0, 0, 1, 1); gl.clear(0x4000);"
           "  larch_native.setOnUpdate(frame);"
           "}"
           "larch_native.setOnUpdate(frame);");
    }

    Pixel pixel(int x, int y) {
        const platform::GLFrame& frame = view->layer().sink().lastFrame();
        if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return {-1, -1, -1, -1};
        const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(frame.width) + static_cast<size_t>(x)) * 4;
        return {frame.rgba[at], frame.rgba[at + 1], frame.rgba[at + 2], frame.rgba[at + 3]};
    }

    std::vector<std::string> opened;
    platform::UrlOpener opener{[this](std::string_view address) {
        opened.emplace_back(address);
        return true;
    }};
    ui::Application app{loop, notifications, opener, ui::Screen{{0, 0, kWidth, kHeight}, 1, ui::Orientation::LandscapeRight, {}}};
    std::unique_ptr<ui::AppServices> services;
};

TEST_F(AppServicesPlayerTest, TheEnvironmentComesFromTheServicesAndTheOverlaySharesTheirLibraries) {
    EXPECT_EQ(environment.loop, &loop);
    EXPECT_EQ(environment.notifications, &notifications);
    EXPECT_EQ(environment.windows, &app.windows());
    EXPECT_EQ(environment.alerts, &services->alerts());
    EXPECT_EQ(environment.screen.width, kWidth);
    EXPECT_EQ(environment.screen.height, kHeight);
    EXPECT_EQ(environment.screen.scale, 1);
    EXPECT_EQ(environment.folders.library(), folders->library());

    startBlueGame();
    PlayerOverlay* overlay = player().overlay();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(&overlay->fonts(), &services->fonts());
    EXPECT_EQ(&overlay->images(), &services->images());
}

TEST_F(AppServicesPlayerTest, AScriptAlertIsDrawnOverTheGameAndTappedAwayThroughTheOverlay) {
    startBlueGame();
    ASSERT_EQ(runFrames(2), 2);
    EXPECT_EQ(pixel(200, 150), (Pixel{0, 0, 255, 255}));

    js("larch_native.alert('网络连接失败')");
    ASSERT_EQ(services->alerts().count(), 1u);
    loop.runUntilIdle();
    ASSERT_EQ(runFrames(2), 2);
    // The game dimmed around a light panel in the middle.
    const Pixel corner = pixel(5, 5);
    EXPECT_LT(corner[2], 200) << "dimmed blue";
    EXPECT_GT(corner[2], 80) << "still blue";
    const Pixel centre = pixel(200, 150);
    EXPECT_GT(centre[0], 200);
    EXPECT_GT(centre[1], 200);

    const ui::testing::HookResult tapped = ui::testing::tapView(
        app.windows(), "alert.button.0", [this](ui::Point p) { return player().overlay()->tap(p); });
    EXPECT_TRUE(tapped) << tapped.failure;
    loop.runUntilIdle();
    EXPECT_EQ(services->alerts().count(), 0u);
    ASSERT_EQ(runFrames(2), 2);
    EXPECT_EQ(pixel(200, 150), (Pixel{0, 0, 255, 255}));
}

}  // namespace
}  // namespace larch::playertest
