// An application with its services on a manual clock, for the account SDK's page tests. Its
// bundle ships the SDK's resource bundle, as the app's does.
#pragma once

#include "platform/ui/app_services.h"

#include "tests/support/app_fixture.h"
#include "tests/support/source_root.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace hv::testing {

// A landscape phone with a cutout: strips of 44 points at its sides and a home indicator.
inline platform::ui::Screen cutoutLandscape() {
    return {{0, 0, 812, 375}, 3, platform::ui::Orientation::LandscapeRight, {0, 44, 21, 44}};
}

struct UiServices {
    UiServices() {
        std::filesystem::create_directories(folder.path() / "bundle");
        std::filesystem::create_directory_symlink(larch::testing::sourceRoot() / "sdk/hv/DOZUV.bundle",
                                                  folder.path() / "bundle/DOZUV.bundle");
        platform::ui::AppServicesSettings settings;
        settings.folders = platform::AppFolders((folder.path() / "home").string(), (folder.path() / "bundle").string());
        settings.wallClockEpoch = 1'800'000'000.0;
        std::string error;
        services = platform::ui::AppServices::create(f.app, std::move(settings), &error);
        EXPECT_TRUE(services) << error;
    }
    ~UiServices() { services.reset(); }

    platform::ui::Window& window() { return *f.window; }
    void useScreen(const platform::ui::Screen& screen) {
        f.app.setScreen(screen);
        window().setFrame(screen.bounds);
    }
    platform::RunLoop& loop() { return f.loop; }

    larch::testing::TempFolder folder{"hv-ui"};
    platform::ui::testing::AppFixture f;
    std::unique_ptr<platform::ui::AppServices> services;
};

}  // namespace hv::testing
