// The entity on the manual clock with the bundle's art, a user-defaults suite in a temporary
// folder and a wall clock on a chosen date, against the fake servers: for the boot timers, their
// prompts and the level pop-up.
#pragma once

#include "sdk/gx/entry/core_entity.h"
#include "sdk/hv/bridge/stand_in_holvet.h"
#include "tests/sdk/gx/mall_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_hooks.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/url_opener.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/application.h"
#include "platform/ui/image_library.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace gx::testing {

// 5 November 2026, noon UTC: the same local date in every zone within eleven hours of UTC.
inline constexpr double kNovemberFifth = 1793880000;

// The bundle's folder holds the art under "GXFUNSDK.bundle/...".
inline std::filesystem::path artRoot() { return std::filesystem::path(LARCH_GX_BUNDLE_DIR).parent_path(); }

struct BootFixture : MallFixture {
    hv::StandInHolvet sdk;
    gx::Countdown countdown{loop};
    platform::NotificationCenter notifications{loop};
    // What the app was asked to open, in order.
    std::vector<std::string> opened;
    platform::UrlOpener opener{[this](std::string_view address) {
        opened.emplace_back(address);
        return true;
    }};
    platform::ui::Application app{loop, notifications, opener};
    std::shared_ptr<platform::ui::Window> window =
        platform::ui::makeView<platform::ui::Window>(app.windows().screen().bounds);
    larch::testing::TempFolder prefs{"gx-boot"};
    platform::UserDefaults defaults{prefs.path().string(), "larch.app"};
    platform::ui::ImageLibrary images{artRoot(), 2};
    platform::WallClock clock;
    std::unique_ptr<gx::VOVCoreEntity> entity;
    std::shared_ptr<gx::VOVCoreEntityDelegate> listener = std::make_shared<gx::VOVCoreEntityDelegate>();
    // Loop time when the last report's boot index armed the timers.
    platform::RunLoop::Duration armedAt{};

    explicit BootFixture(double epoch = kNovemberFifth)
        : MallFixture(platform::RunLoop::Clock::Manual), clock(platform::WallClock::following(loop, epoch)) {
        app.makeKeyAndVisible(window);
        entity = std::make_unique<gx::VOVCoreEntity>(gx::VOVCoreEntity::Services{
            loop, net, sdk, settings(),
            [this](std::string message) {
                shown.push_back(message);
                hud.showError(std::move(message));
            },
            clock, LARCH_GX_BUNDLE_DIR, countdown, notifications, &app, &images, &defaults, kit.fonts.get(), &fetcher});
        entity->gxjh_setStartLoginListener(listener);
        entity->didFinishLaunching();
        settle();
    }
    ~BootFixture() { entity.reset(); }

    // Takes the launch notice (and anything else) off the window.
    void clearWindow() {
        while (!window->subviews().empty()) window->subviews().back()->removeFromSuperview();
    }
    // Transfers started by replies are waited for too.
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
    void logIn() {
        const std::size_t before = requestsTo("/login/index").size();
        entity->gxjh_lightLoginStart();
        ASSERT_TRUE(sdk.loginSucceeds(std::string("1700000000"), std::string("alice"), std::string("sig-1")));
        ASSERT_TRUE(pumpUntil([&] { return requestsTo("/login/index").size() > before; }));
        settle();
    }
    // Reports the role and waits until its boot index has been answered.
    void report(const char* level) {
        const std::size_t before = requestsTo("/boot/index").size();
        entity->gxjh_superRoleUpdate(nlohmann::json{{"role_id", "r-3"}, {"role_name", "张三"}, {"role_level", level},
                                                    {"service_id", "s-4"}, {"service_name", "一区"}});
        ASSERT_TRUE(pumpUntil([&] { return requestsTo("/boot/index").size() > before; }));
        settleAll();
        armedAt = loop.now();
    }
    // Moves the clock to `seconds` after the arming, then lets the transfers this started finish.
    void at(double seconds) {
        loop.advanceTo(armedAt + std::chrono::duration_cast<platform::RunLoop::Duration>(
                                     std::chrono::duration<double>(seconds)));
        settle();
    }
    // Past the entity's one-second guards.
    void passGuards() {
        loop.advance(1.1);
        settle();
    }
    void setBoot(nlohmann::json menus, nlohmann::json time, int luckGet = 0) {
        fake.setReply("/boot/index", {{"code", "200"},
                                      {"data", {{"menu_list", std::move(menus)}, {"luck_get", luckGet}, {"time", std::move(time)}}}});
    }
    std::size_t countKind(std::string_view kind) const {
        std::size_t n = 0;
        for (const auto& view : window->subviews()) n += view->kind() == kind;
        return n;
    }
    std::shared_ptr<gx::MallWindow> mall(std::string_view kind) const {
        for (const auto& view : window->subviews())
            if (view->kind() == kind) return std::dynamic_pointer_cast<gx::MallWindow>(view);
        return nullptr;
    }
    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (const auto& view : window->subviews()) out.emplace_back(view->kind());
        return out;
    }
    bool tap(std::string_view id) {
        const auto result = platform::ui::testing::tapView(app.windows(), id);
        EXPECT_TRUE(result) << id << ": " << result.failure;
        loop.runUntilIdle();
        return static_cast<bool>(result);
    }
};

}  // namespace gx::testing
