// The application's services: reached through Application::shared(), kept under the app's folders
// and clock, alerts presented from any thread drawn as windows through them, and remote pictures
// fetched and cached through them.
#include "platform/ui/app_services.h"

#include "platform/ui/application.h"
#include "platform/ui/image_view.h"
#include "platform/ui/renderer.h"

#include "tests/support/app_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/pump.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_hooks.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

namespace ui = platform::ui;
using ui::AppServices;
using ui::Application;

namespace {

struct ServicesKit {
    ServicesKit() {
        ui::AppServicesSettings settings;
        settings.folders = platform::AppFolders((folder.path() / "home").string(), (folder.path() / "bundle").string());
        settings.defaultsSuite = "com.example.game";
        settings.wallClockEpoch = 1'600'000'000.0;
        settings.exit = [this](int status) { exits.push_back(status); };
        std::string error;
        services = AppServices::create(f.app, std::move(settings), &error);
        EXPECT_TRUE(services) << error;
        f.window->setBackgroundColor(ui::Color::black());
    }
    ~ServicesKit() {
        // Before the application and its loop go.
        services.reset();
    }

    larch::testing::TempFolder folder{"app-services"};
    ui::testing::AppFixture f;
    std::vector<int> exits;
    std::unique_ptr<AppServices> services;
};

// The red channel at a screen point of the window stack's picture.
int redAt(const ui::RgbaPixels& image, double scale, double x, double y) {
    const auto px = static_cast<size_t>(x * scale), py = static_cast<size_t>(y * scale);
    return image.pixels[(py * static_cast<size_t>(image.width) + px) * 4];
}

}  // namespace

TEST(AppServices, ReachedThroughTheApplicationAndKeptUnderItsFolders) {
    EXPECT_EQ(AppServices::shared(), nullptr) << "no services before the host makes them";
    std::optional<ServicesKit> kit(std::in_place);
    ASSERT_TRUE(kit->services);
    ASSERT_EQ(Application::shared(), &kit->f.app);
    EXPECT_EQ(Application::shared()->services(), kit->services.get());
    AppServices& s = *AppServices::shared();
    EXPECT_EQ(&s, kit->services.get());
    const std::filesystem::path library = s.folders().library();

    // Standard defaults in the Library's preferences, secrets owner-only beside them, the device
    // identifier in its own file.
    s.defaults().setString("HV_lastAccount", "u1");
    ASSERT_TRUE(s.defaults().synchronize());
    EXPECT_EQ(s.defaults().filePath(), (library / "Preferences" / "com.example.game.json").string());
    EXPECT_NE(larch::testing::readFileBytes(s.defaults().filePath()).find("\"u1\""), std::string::npos);
    ASSERT_TRUE(s.secrets().setSecret("hv", "u1", "pw"));
    EXPECT_EQ(std::filesystem::path(s.secrets().filePath()).parent_path(), library / "Secrets");
    struct stat info {};
    ASSERT_EQ(::stat(s.secrets().filePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string identifier = s.deviceIdentifier().value();
    EXPECT_TRUE(platform::DeviceIdentifier::isUuid(identifier)) << identifier;
    EXPECT_EQ(larch::testing::readFileBytes(library / "device-identifier").find(identifier), 0u);

    // The wall clock starts at the chosen date and moves with the loop.
    EXPECT_DOUBLE_EQ(s.wallClock().nowSeconds(), 1'600'000'000.0);
    kit->f.loop.advance(2.5);
    EXPECT_DOUBLE_EQ(s.wallClock().nowSeconds(), 1'600'000'002.5);

    // The opener is the application's; the exit is the host's; the pasteboard keeps its text.
    EXPECT_EQ(&s.opener(), &kit->f.app.urlOpener());
    EXPECT_TRUE(s.opener().open("https://example.com/pay", platform::kWebSchemes) == platform::UrlOpener::Result::Opened);
    EXPECT_EQ(kit->f.launched, std::vector<std::string>{"https://example.com/pay"});
    s.processExit().exit(0);
    EXPECT_EQ(kit->exits, std::vector<int>{0});
    s.pasteboard().setString("GIFT-CODE-7");
    EXPECT_EQ(s.pasteboard().string(), "GIFT-CODE-7");
    EXPECT_EQ(s.deviceFacts().appSystemVersion.empty(), false);

    // The system font's name finds a font in the services' library.
    EXPECT_EQ(s.systemFontName(), "PingFang SC");
    EXPECT_TRUE(s.fonts().font(platform::FontRequest{s.systemFontName(), 15}));

    // The HUD, called from another thread, shows its window in the application's stack.
    std::thread([&s] { s.hud().showError("网络连接失败"); }).join();
    kit->f.loop.runUntilIdle();
    EXPECT_TRUE(s.hud().isShowing());
    EXPECT_TRUE(ui::testing::findShownView(kit->f.app.windows(), "hud.box"));

    // Gone with the services.
    Application& app = kit->f.app;
    kit->services.reset();
    EXPECT_EQ(app.services(), nullptr);
    EXPECT_EQ(AppServices::shared(), nullptr);
}

TEST(AppServices, AlertsPresentedFromAnyThreadAreDrawnInTheWindowStack) {
    ServicesKit kit;
    ASSERT_TRUE(kit.services);
    AppServices& s = *kit.services;
    std::vector<size_t> answers;
    std::thread([&] {
        s.alerts().present(platform::Alert{"提示", "网络连接失败", {{"取消", platform::AlertButtonStyle::Cancel, {}}, {"设置", platform::AlertButtonStyle::Default, {}}}, {}, [&](const platform::AlertAnswer& a) {
                                               answers.push_back(a.buttonIndex);
                                           }});
    }).join();
    kit.f.loop.runUntilIdle();

    // In front, at alert level, drawn: the dimmed black game around a light panel.
    const auto order = kit.f.app.windows().frontToBack();
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front()->level(), ui::kWindowLevelAlert);
    EXPECT_EQ(order.front()->accessibilityId(), "alert");
    const ui::Renderer renderer(s.fonts(), s.images());
    const ui::RgbaPixels picture = renderer.renderScreen(kit.f.app.windows());
    const ui::Rect screen = kit.f.app.windows().screen().bounds;
    const double scale = kit.f.app.windows().screen().scale;
    EXPECT_LT(redAt(picture, scale, 5, 5), 10) << "the game stays dark under the dimming";
    EXPECT_GT(redAt(picture, scale, screen.size.width / 2 - 100, screen.size.height / 2), 200) << "the panel is light";

    // Two more before the loop turns: both get their windows at the next turn.
    s.alerts().present(platform::Alert{"one", "", {{"OK", platform::AlertButtonStyle::Default, {}}}, {}, {}});
    s.alerts().present(platform::Alert{"two", "", {{"OK", platform::AlertButtonStyle::Default, {}}}, {}, {}});
    kit.f.loop.runUntilIdle();
    for (const auto& shown : s.alerts().shown()) EXPECT_TRUE(s.alertWindows().windowOf(shown.id)) << shown.title;
    ASSERT_EQ(s.alerts().count(), 3u);

    // Dismissed elsewhere (not by a tap): the window goes at the next turn.
    const auto last = s.alerts().shown().back().id;
    ASSERT_TRUE(s.alerts().dismissWithoutAction(last));
    kit.f.loop.runUntilIdle();
    EXPECT_EQ(s.alertWindows().windowOf(last), nullptr);
    ASSERT_TRUE(s.alerts().dismissWithoutAction(s.alerts().shown().back().id));
    kit.f.loop.runUntilIdle();

    // The first alert's second button, tapped through the windows, answers and takes it away.
    const ui::testing::HookResult tapped = ui::testing::tapView(kit.f.app.windows(), "alert.button.1");
    EXPECT_TRUE(tapped) << tapped.failure;
    kit.f.loop.runUntilIdle();
    EXPECT_EQ(answers, std::vector<size_t>{1});
    EXPECT_EQ(s.alerts().count(), 0u);
    EXPECT_EQ(ui::testing::findShownView(kit.f.app.windows(), "alert"), nullptr);
}

TEST(AppServices, RemotePicturesComeThroughTheServicesFetcherIntoTheAppsCaches) {
    ServicesKit kit;
    ASSERT_TRUE(kit.services);
    AppServices& s = *kit.services;
    // A 4 x 4 red PNG served on loopback.
    ui::RgbaPixels red{4, 4, std::vector<uint8_t>(64)};
    for (size_t i = 0; i < red.pixels.size(); i += 4) red.pixels[i] = 255, red.pixels[i + 3] = 255;
    const auto file = kit.folder.path() / "red.png";
    ASSERT_TRUE(ui::Renderer::writePng(red, file));
    const std::string png = larch::testing::readFileBytes(file);
    LoopbackHttpServer server;
    server.server().Get("/red.png", [&](const httplib::Request&, httplib::Response& res) { res.set_content(png, "image/png"); });
    server.start();

    auto view = ui::makeView<ui::ImageView>({0, 0, 40, 40});
    s.remoteImages().setImageWithURL(*view, server.url("/red.png"), "");
    const std::filesystem::path cached = s.remoteImages().cacheFile(server.url("/red.png"));
    EXPECT_EQ(cached.parent_path(), std::filesystem::path(s.folders().caches()) / "images");
    ASSERT_TRUE(larch::testing::pumpUntil(kit.f.loop, [&] {
        return view->imageName() == server.url("/red.png") && !view->imageMissing() && std::filesystem::exists(cached);
    }));
}
