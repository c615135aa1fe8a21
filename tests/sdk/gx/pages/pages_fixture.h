// The landscape gift pages against the loopback fake of the game server, on the manual clock: an
// application with a key window the size of the chosen screen, the bundle's art, the real fonts, the
// countdown service and the services every page is built with.
#pragma once

#include "sdk/gx/pages/gifts_content_table.h"
#include "tests/sdk/gx/mall_fixture.h"
#include "tests/support/ui_hooks.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/url_opener.h"
#include "platform/ui/application.h"
#include "platform/ui/image_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace gx::testing {

using platform::ui::Orientation;
using platform::ui::Rect;
using platform::ui::Screen;

// The folder that holds "GXFUNSDK.bundle/...".
inline std::filesystem::path pagesArtRoot() { return std::filesystem::path(LARCH_GX_BUNDLE_DIR).parent_path(); }

// Landscape screens with their GXLandScale(1), written out per case.
struct LandCase {
    std::string name;
    Screen screen;
    double f;
    double L(double x) const { return x * f; }
};

inline std::vector<LandCase> landCases() {
    return {
        {"667x375", {{0, 0, 667, 375}, 2, Orientation::LandscapeRight, {}}, 1},
        {"812x375", {{0, 0, 812, 375}, 3, Orientation::LandscapeLeft, {}}, 1},
        {"1024x768", {{0, 0, 1024, 768}, 2, Orientation::LandscapeRight, {}}, 1024.0 / 667},
    };
}

// An event as the content table passed it up.
struct HeardEvent {
    int type;
    nlohmann::json data;
    std::string menu;
};

struct PagesFixture : MallFixture {
    gx::Countdown countdown{loop};
    platform::NotificationCenter notifications{loop};
    platform::UrlOpener opener{[](std::string_view) { return true; }};
    platform::ui::Application app{loop, notifications, opener};
    std::shared_ptr<platform::ui::Window> window =
        platform::ui::makeView<platform::ui::Window>(app.windows().screen().bounds);
    platform::ui::ImageLibrary images{pagesArtRoot(), 2};
    gx::MallClient client{net, settings(), [this](std::string message) {
                              shown.push_back(message);
                              hud.showError(std::move(message));
                          }};
    GXPageServices services{{images, *kit.fonts, app.windows(), loop, nullptr}, client, countdown};

    PagesFixture() : MallFixture(platform::RunLoop::Clock::Manual) {
        use(landCases().front().screen);
        app.makeKeyAndVisible(window);
    }

    void use(const Screen& screen) {
        app.setScreen(screen);
        window->setFrame(screen.bounds);
        images.setScale(screen.scale);
    }
    // Transfers started by replies are waited for too.
    void settleAll() {
        do settle();
        while (session.activeCount() > 0);
    }
    std::vector<nlohmann::json> requestsTo(const std::string& path) const {
        std::vector<nlohmann::json> found;
        for (const nlohmann::json& request : fake.requests())
            if (request["path"] == path) found.push_back(request);
        return found;
    }
    bool tap(std::string_view id) {
        const auto result = platform::ui::testing::tapView(app.windows(), id);
        EXPECT_TRUE(result) << id << ": " << result.failure;
        loop.runUntilIdle();
        return static_cast<bool>(result);
    }
    std::vector<HeardEvent> heard;
    // The table's events go to `heard`; either orientation's table.
    template <class Cell>
    void listen(ContentTable<Cell>& table) {
        table.setEventHandlerBlock([this](int type, const nlohmann::json& data, const std::string& menu) {
            heard.push_back({type, data, menu});
        });
    }
    // A content table on the key window at the window's content frame.
    std::unique_ptr<GXJHRightBaseController> contentTable(GiftPageTable pages) {
        auto controller = std::make_unique<GXJHRightBaseController>(services, std::move(pages));
        const auto& L = services.kit;
        controller->tableView()->setFrame({L.L(78 + 25), L.L(8), L.L(545), L.L(367)});
        window->addSubview(controller->tableView());
        return controller;
    }
    // One menu's reply turned into the cache a window would bind.
    static void store(MenuTable& table, const std::string& menuId, const nlohmann::json& data) {
        if (auto model = makeMenuModel(menuId, data)) table[menuId] = std::move(*model);
    }
};

// Frames compared to 1/1000 point: design values go through a scale.
inline void expectFrame(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.minX(), expected.minX(), 1e-3) << what << " x";
    EXPECT_NEAR(actual.minY(), expected.minY(), 1e-3) << what << " y";
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-3) << what << " width";
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-3) << what << " height";
}

// The tips now in the view itself.
inline std::vector<platform::ui::View*> tipsIn(const platform::ui::View& view) {
    std::vector<platform::ui::View*> tips;
    for (const auto& child : view.subviews())
        if (child->kind() == "GXFloatTipView") tips.push_back(child.get());
    return tips;
}

// Every art name the library was asked for and did not find.
inline std::vector<std::string> missingArt(const platform::ui::ImageLibrary& images) { return images.missing(); }

}  // namespace gx::testing
