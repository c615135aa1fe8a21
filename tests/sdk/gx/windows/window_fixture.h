// The props-mall windows' parts over the fake game server on the manual clock: an application whose
// key window is the host, the real fonts, the bundle's art (every test fails on a requested picture
// the bundle lacks), and a mall client that signs with the fake's keys.
#pragma once

#include "sdk/gx/core/countdown.h"
#include "sdk/gx/core/mall_client.h"
#include "sdk/gx/views/view_kit.h"
#include "tests/sdk/gx/mall_fixture.h"
#include "tests/support/screen_check.h"
#include "tests/support/ui_hooks.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/url_opener.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/image_library.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace gx::testing {

// Frames compared to 1/1000 point.
inline void expectNearFrame(const platform::ui::Rect& actual, const platform::ui::Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.minX(), expected.minX(), 1e-3) << what << " x";
    EXPECT_NEAR(actual.minY(), expected.minY(), 1e-3) << what << " y";
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-3) << what << " width";
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-3) << what << " height";
}

// A screen, the window's frame on it (the largest 667:375 or 375:667 rectangle in its safe area,
// centred on it as far as the safe area allows) and the design scale there.
struct Letterbox {
    double width, height;
    platform::ui::Rect frame;
    double f;
    platform::ui::Insets safeInsets{};
    platform::ui::Screen screen(platform::ui::Orientation orientation) const {
        return {{0, 0, width, height}, 2, orientation, safeInsets};
    }
    std::string name() const {
        return std::to_string(width) + "x" + std::to_string(height) +
               (safeInsets == platform::ui::Insets{} ? "" : " with safe-area insets");
    }
};

inline std::vector<Letterbox> landscapeLetterboxes() {
    const double ratio = 667.0 / 375.0;
    return {
        {667, 375, {0, 0, 667, 375}, 1},
        {812, 375, {(812 - 375 * ratio) / 2, 0, 375 * ratio, 375}, 1},
        {736, 414, {(736 - 414 * ratio) / 2, 0, 414 * ratio, 414}, 414.0 / 375},
        {1024, 768, {0, (768 - 1024 / ratio) / 2, 1024, 1024 / ratio}, 1024.0 / 667},
        // Clear of the cutout's side strips and of the home indicator's strip below.
        {812, 375, {(812 - 354 * ratio) / 2, 0, 354 * ratio, 354}, 354.0 / 375, {0, 44, 21, 44}},
    };
}

inline std::vector<Letterbox> portraitLetterboxes() {
    const double ratio = 667.0 / 375.0;
    return {
        {375, 667, {0, 0, 375, 667}, 1},
        {375, 812, {0, (812 - 375 * ratio) / 2, 375, 375 * ratio}, 1},
        {768, 1024, {(768 - 1024 / ratio) / 2, 0, 1024 / ratio, 1024}, 1024.0 / 667},
        // A status bar's strip is no cutout's: the box keeps the whole screen.
        {375, 667, {0, 0, 375, 667}, 1, {20, 0, 0, 0}},
        // Centred on the screen, the box already lies between the notch's strip and the home
        // indicator's.
        {375, 812, {0, (812 - 375 * ratio) / 2, 375, 375 * ratio}, 1, {44, 0, 34, 0}},
        {812, 375, {(812 - 354 / ratio) / 2, 0, 354 / ratio, 354}, 354.0 / 667, {0, 44, 21, 44}},
    };
}

// The frame of the view `id` under `root`, which must hold it.
inline platform::ui::Rect partFrame(platform::ui::View& root, const char* id) {
    const auto* view = root.viewWithAccessibilityId(id);
    EXPECT_TRUE(view) << id;
    return view ? view->frame() : platform::ui::Rect{};
}

struct WindowFixture : ::testing::Test, MallFixture {
    platform::NotificationCenter notifications{loop};
    platform::UrlOpener opener{[](std::string_view) { return true; }};
    platform::ui::Application app{loop, notifications, opener};
    std::shared_ptr<platform::ui::Window> window =
        platform::ui::makeView<platform::ui::Window>(app.windows().screen().bounds);
    platform::ui::ImageLibrary images{LARCH_GX_SDK_DIR, 2};
    MallClient client{net, settings(), [this](std::string message) { shown.push_back(std::move(message)); }};
    Countdown countdown{loop};

    WindowFixture() : MallFixture(platform::RunLoop::Clock::Manual) { app.makeKeyAndVisible(window); }
    void TearDown() override {
        EXPECT_EQ(images.missing(), std::vector<std::string>{}) << "art the bundle lacks";
    }

    GXViewKit kit() { return {images, *kit_.fonts, app.windows(), loop, nullptr}; }
    void use(const platform::ui::Screen& screen) {
        app.setScreen(screen);
        window->setFrame(screen.bounds);
        images.setScale(screen.scale);
    }
    // Also the transfers that queued work (a notification, a timer) started.
    void settleAll() {
        do settle();
        while (session.activeCount() > 0);
    }
    std::vector<nlohmann::json> requestsTo(const std::string& path) {
        std::vector<nlohmann::json> found;
        for (const nlohmann::json& request : fake.requests())
            if (request["path"] == path) found.push_back(request);
        return found;
    }
    // Stands where the account SDK's floating button docks when it shows: its right half beyond
    // the screen's right edge, half see-through, over the windows of the mall.
    void dockFloatingButton() {
        const platform::ui::Rect screen = app.windows().screen().bounds;
        auto docked = platform::ui::makeView<platform::ui::Button>(platform::ui::Rect{screen.maxX() - 30, 30, 60, 90});
        docked->setAccessibilityId("floatButton");
        docked->setBackgroundColor(platform::ui::Color::rgb(97, 55, 231), platform::ui::kControlNormal);
        docked->setAlpha(0.5);
        window->addSubview(docked);
    }
    // What the screen check finds about the views with the ids.
    std::vector<std::string> findingsAbout(std::initializer_list<std::string_view> ids) {
        const auto findings = platform::ui::testing::checkShownScreen(app.windows(), *kit_.fonts, images);
        return platform::ui::testing::findingsAbout(findings, ids);
    }
    bool tap(std::string_view id) {
        const auto result = platform::ui::testing::tapView(app.windows(), id);
        EXPECT_TRUE(result) << result.failure;
        return static_cast<bool>(result);
    }

private:
    platform::ui::testing::UiKit& kit_ = MallFixture::kit;
};

}  // namespace gx::testing
