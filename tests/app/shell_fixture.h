// The app shell's test fixture: an application with its services on a virtual-clock loop, the
// application folders in a temporary root, the tests' bundle of strings, a loopback server with
// the tests' game and configuration replies, and the platform bridge over the real facade.
#pragma once

#include "app/game_host.h"
#include "app/platform_bridge.h"
#include "engine/core/ios/larch_native_ios.h"
#include "engine/core/ios/larch_native_player.h"
#include "engine/core/ios/larch_render_ticker.h"
#include "engine/services/network/network_state_listener.h"
#include "platform/foundation/localized_strings.h"
#include "platform/ui/app_services.h"
#include "platform/ui/application.h"
#include "tests/support/env_scope.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/pump.h"
#include "tests/support/source_root.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace app::testing {

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.valid());
        platform::ui::AppServicesSettings settings;
        settings.folders = folders;
        settings.exit = [this](int status) { exits.push_back(status); };
        std::string error;
        services = platform::ui::AppServices::create(app, std::move(settings), &error);
        ASSERT_TRUE(services) << error;
        ASSERT_TRUE(folders.createFolders());
        server.server().set_mount_point("/", (larch::testing::sourceRoot() / "tests/app/fixtures/bundle/code").string());
        server.server().Get("/v1/orchidway/appConfig", [this](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard guard(lock);
                configQueries.push_back(request.get_param_value("appid") + "," + request.get_param_value("zt"));
            }
            response.set_content(configReply(), "application/json");
        });
        server.start();
    }

    void TearDown() override {
        if (host) host->destroyLarch();
        host.reset();
        if (facade) facade->destroy();
        facade.reset();
        bridge.reset();
        DIVarazaro::resetForTests();
        loop.runUntilIdle();
        server.stop();
        services.reset();
    }

    // What the configuration server answers (any thread).
    std::string configReply() {
        std::lock_guard guard(lock);
        return reply;
    }
    void setConfigReply(std::string text) {
        std::lock_guard guard(lock);
        reply = std::move(text);
    }
    std::vector<std::string> configRequests() {
        std::lock_guard guard(lock);
        return configQueries;
    }

    BridgeServices bridgeServices() {
        AppSettings settings;
        settings.configServer = "http://127.0.0.1:" + std::to_string(server.port());
        return BridgeServices{loop, services->alerts(), services->fetcher(), &strings, &app, services->processExit(),
                              settings, DeviceInfoSource{"Test phone", "iPhone", "Linux", "x86_64", {}},
                              folders.documents()};
    }

    // A bridge whose default game address is `address` (nothing configured).
    void useAddress(const std::string& address) {
        BridgeServices made = bridgeServices();
        made.settings.encodedGameAddress = AppSettings::encodeAddress(address);
        bridge = std::make_shared<DIVarazaro>(std::move(made));
    }

    // The facade's network watch reports the network there or not.
    void forceNetwork(bool reachable) {
        facade->player()->networkStateListener()->monitor().force(platform::Reachability{reachable, false});
        loop.runUntilIdle();
    }

    template <class Bridge = DIVarazaro>
    std::shared_ptr<Bridge> makeBridge() {
        auto made = std::make_shared<Bridge>(bridgeServices());
        bridge = made;
        return made;
    }

    // A facade whose "__test_seen" reports land in `seen`, handed to the bridge.
    larch::LarchNativeIOS& makeFacade() {
        facade = std::make_shared<larch::LarchNativeIOS>(playerEnvironment());
        facade->config().setShowFPS(false);
        facade->setExternalInterface("__test_seen", [this](const std::string& value) { seen.push_back(value); });
        if (bridge) bridge->setLarchNative(facade);
        return *facade;
    }

    larch::PlayerEnvironment playerEnvironment() {
        larch::PlayerEnvironment environment = larch::playerEnvironmentFrom(*services);
        // On the virtual clock a frame waits for the page's downloads from the loopback server.
        environment.frameWaitForDownloads = std::chrono::seconds(5);
        return environment;
    }

    // The game host over the bridge (made first when there is none), whose facades report "__test_seen".
    std::shared_ptr<LarchController> makeHost() {
        if (!bridge) makeBridge();
        host = std::make_shared<LarchController>(
            HostServices{*services, playerEnvironment(), folders.bundle(), &strings}, bridge);
        return host;
    }
    // After the host's setupLarch: the test's report channel on its facade.
    void watchHostFacade() {
        facade = host->larchNative();
        facade->setExternalInterface("__test_seen", [this](const std::string& value) { seen.push_back(value); });
    }

    int runFrames(int count) { return facade->player()->getDirectorCaller().runFrames(count); }

    // Runs frames and loop turns until the condition holds; false when the pump's time limit
    // passed first.
    bool framesUntil(const std::function<bool()>& done) {
        return larch::testing::pumpUntil(
            [this] {
                runFrames(1);
                loop.runUntilIdle();
            },
            done);
    }
    // Runs frames until a report starting with `prefix` came.
    bool framesUntilSeen(const std::string& prefix) {
        return framesUntil([&] {
            return std::any_of(seen.begin(), seen.end(), [&](const std::string& line) { return line.starts_with(prefix); });
        });
    }

    // Turns the loop until the condition holds, for replies that come from the server's thread.
    bool pumpUntil(const std::function<bool()>& done) { return larch::testing::pumpUntil(loop, done); }

    // The alerts on screen.
    std::vector<platform::AlertPresenter::Shown> alerts() const { return services->alerts().shown(); }

    larch::testing::TempFolder root{"app"};
    platform::AppFolders folders{root.file("home"), (larch::testing::sourceRoot() / "tests/app/fixtures/bundle").string()};
    larch::testing::EnvScope home{"LARCH_HOME", root.file("home").c_str()};
    platform::RunLoop loop{platform::RunLoop::Clock::Manual};
    platform::NotificationCenter notifications{loop};
    std::vector<std::string> opened;
    platform::UrlOpener opener{[this](std::string_view address) {
        opened.emplace_back(address);
        return true;
    }};
    platform::ui::Application app{loop, notifications, opener,
                                  platform::ui::Screen{{0, 0, 375, 667}, 2, platform::ui::Orientation::Portrait, {}}};
    std::unique_ptr<platform::ui::AppServices> services;
    platform::LocalizedStrings strings{(larch::testing::sourceRoot() / "tests/app/fixtures/bundle").string(), {"en"}};
    std::vector<int> exits;
    LoopbackHttpServer server;
    std::mutex lock;
    std::string reply = R"({"code":0,"data":{"game_url":"http://127.0.0.1/index.html"}})";
    std::vector<std::string> configQueries;
    std::shared_ptr<DIVarazaro> bridge;
    std::shared_ptr<larch::LarchNativeIOS> facade;
    std::shared_ptr<LarchController> host;
    std::vector<std::string> seen;
};

}  // namespace app::testing
