// What the app hands the account SDK's real backend, checked on the backend itself against the
// fake account server: orders open the cashier (app, web and balance payments alike need the
// payment service's app), and the user centre's tasks key and chat address come from the app's
// settings.
#include "app/account_host.h"

#include "sdk/hv/entry/account_holvet.h"

#include "fake-account-server/fake_account_server.h"
#include "tests/support/env_scope.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/source_root.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_hooks.h"

#include "platform/foundation/app_folders.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/url_opener.h"
#include "platform/ui/application.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Builds the host description from the app's settings and runs the SDK made from it against a fake
// server on loopback. The fixture puts up the app, its services and that server, and writes the
// server settings as JSON; each test places them in the environment before calling host(). One
// test then drives an order through the SDK, the other reads the host's fields directly.
const std::string kKeyText = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_";

// Members are built in the order declared, before the constructor's body runs, and destroyed in
// reverse: services go before the app and loop, and http before the fake accounts installed on it.
struct AccountHostTest : ::testing::Test {
    AccountHostTest() {
        platform::ui::AppServicesSettings serviceSettings;
        serviceSettings.folders = folders;
        std::string error;
        services = platform::ui::AppServices::create(app, std::move(serviceSettings), &error);
        EXPECT_TRUE(services) << error;
        EXPECT_TRUE(folders.createFolders());
        auto window = platform::ui::makeView<platform::ui::Window>(app.windows().screen().bounds);
        app.makeKeyAndVisible(window);
        app.setRootViewController(*window, std::make_shared<platform::ui::ViewController>());
        accounts.install(http.server());
        http.start();
        serverSettings = nlohmann::json{{"baseAddress", http.url("/")},
                                        {"boxAppScheme", "boxapp"},
                                        {"refererOrigin", "http://pay.example.invalid"},
                                        {"boxWelcomePage", "http://box.example.invalid/welcome"},
                                        {"keyTable", kKeyText},
                                        {"appKey", "t3st#Key%"}}
                             .dump();
    }
    // A failed build is reported with its reason but does not end the test, so callers still
    // ASSERT on the optional before using it.
    std::optional<hv::HolvetHost> host(const app::AppSettings& settings) {
        std::string problem;
        auto made = app::accountSdkHost(*services, settings, bundle, paymentApp, {}, &problem);
        EXPECT_TRUE(made) << problem;
        return made;
    }

    larch::testing::TempFolder root{"account-host"};
    std::string bundle = (larch::testing::sourceRoot() / "samples/app").string();
    platform::AppFolders folders{root.file("home"), bundle};
    platform::RunLoop loop{platform::RunLoop::Clock::Manual};
    platform::NotificationCenter notifications{loop};
    platform::UrlOpener opener{[](std::string_view) { return true; }};
    platform::ui::Application app{loop, notifications, opener,
                                  platform::ui::Screen{{0, 0, 375, 667}, 2, platform::ui::Orientation::Portrait, {}}};
    std::unique_ptr<platform::ui::AppServices> services;
    platform::pay::PaymentApp paymentApp{app};
    // Made from the same 64 characters (26 + 26 + 10 + 2) that serverSettings hands over as
    // "keyTable"; change both together.
    hv::fake::FakeAccountServer accounts{*hv::keyTableFrom(kKeyText)};
    LoopbackHttpServer http;
    std::string serverSettings;
};

TEST_F(AccountHostTest, AnOrderOpensTheCashierInsteadOfFailing) {
    // host() is passed no server settings, so this variable is what leads the SDK to the fake
    // server.
    larch::testing::EnvScope given(app::kHolvetSettingsVariable, serverSettings.c_str());
    const std::optional<hv::HolvetHost> made = host(app::AppSettings{});
    ASSERT_TRUE(made);
    std::unique_ptr<hv::HolvetSDK> sdk = hv::makeHolvetSDK("account-server", {}, "", &*made);
    ASSERT_TRUE(sdk);
    int successes = 0, failures = 0;
    sdk->loadToPay({"role-1", "6", "s1", "Gems", "60 gems", "ext-1"}, [&] { ++successes; }, [&] { ++failures; });
    loop.runUntilIdle();
    EXPECT_EQ(failures, 0) << "the order failed before the cashier opened";
    EXPECT_NE(platform::ui::testing::waitForView(loop, app.windows(), "hv.cashier.pay", 5), nullptr);
    // An open cashier is not yet a payment, so the success callback must not have run.
    EXPECT_EQ(successes, 0);
    // The callbacks refer to the two counters, which go out of scope before sdk does. Dropping the
    // SDK here and draining the loop ends its work while they still exist.
    sdk.reset();
    loop.runUntilIdle();
}

TEST_F(AccountHostTest, TheUserCentresTasksKeyAndChatAddressAreTheAppsSettings) {
    larch::testing::EnvScope given(app::kHolvetSettingsVariable, serverSettings.c_str());
    std::filesystem::create_directories(root.file("bundle"));
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded.
    std::ofstream(root.file("bundle/AppSettings.json"))
        << R"({"holvetTasksKey": "k3y0fTasks12", "holvetChatAddress": "https://chat.example.invalid/a"})";
    {
        // Null for both variables leaves the file as the source, whatever the shell running the
        // tests has set.
        larch::testing::EnvScope noKey("LARCH_HOLVET_TASKS_KEY", nullptr);
        larch::testing::EnvScope noChat("LARCH_HOLVET_CHAT_ADDRESS", nullptr);
        const std::optional<hv::HolvetHost> fromFile = host(app::AppSettings::load(root.file("bundle")));
        ASSERT_TRUE(fromFile);
        EXPECT_EQ(fromFile->tasksAppKey, "k3y0fTasks12");
        EXPECT_EQ(fromFile->serviceChatAddress, "https://chat.example.invalid/a");
    }
    // The file is unchanged, so "k3y0fTasks12" giving way to "0therTasks12" shows that the
    // environment wins over it.
    larch::testing::EnvScope key("LARCH_HOLVET_TASKS_KEY", "0therTasks12");
    larch::testing::EnvScope chat("LARCH_HOLVET_CHAT_ADDRESS", "https://chat.example.invalid/b");
    const std::optional<hv::HolvetHost> overridden = host(app::AppSettings::load(root.file("bundle")));
    ASSERT_TRUE(overridden);
    EXPECT_EQ(overridden->tasksAppKey, "0therTasks12");
    EXPECT_EQ(overridden->serviceChatAddress, "https://chat.example.invalid/b");
}

}  // namespace
