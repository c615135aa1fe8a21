// The shell's settings file with its environment overrides, the reachability helper's texts, and
// secrets kept out of the bridge's log lines.
#include "tests/app/shell_fixture.h"

#include "app/network_watch.h"
#include "tests/support/log_capture.h"

#include <fstream>

namespace app::testing {
namespace {

TEST(AppSettingsFile, MembersOfTheFileThenTheEnvironmentWin) {
    larch::testing::TempFolder bundle("settings");
    {
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement, before load reads it.
        std::ofstream(bundle.file("AppSettings.json"))
            << R"({"configServer":"https://config.test","appId":7,"deviceName":"Desk","model":"iPad","extra":1})";
    }
    std::string error;
    AppSettings settings = AppSettings::load(bundle.path().string(), &error);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(settings.configServer, "https://config.test");
    EXPECT_EQ(settings.appId, "100");  // not a text: ignored
    EXPECT_EQ(settings.deviceName, "Desk");
    EXPECT_EQ(settings.model, "iPad");
    {
        // The overrides have to be gone after this block: the load of the broken file below
        // expects the built-in server, which a lingering LARCH_APP_CONFIG_SERVER would replace.
        larch::testing::EnvScope server("LARCH_APP_CONFIG_SERVER", "http://127.0.0.1:9");
        larch::testing::EnvScope game("LARCH_APP_GAME_ADDRESS", "file://a/g/index.html");
        settings = AppSettings::load(bundle.path().string());
    }
    EXPECT_EQ(settings.configServer, "http://127.0.0.1:9");
    // The file names no game address, so this one comes from the environment alone. The setting
    // holds the encoded form, hence the comparison through encodeAddress.
    EXPECT_EQ(settings.encodedGameAddress, AppSettings::encodeAddress("file://a/g/index.html"));

    { std::ofstream(bundle.file("AppSettings.json")) << "{ broken"; }
    error.clear();
    // A file that does not parse reports an error and gives the defaults; nothing of the earlier
    // load stays, since the whole object is assigned anew.
    settings = AppSettings::load(bundle.path().string(), &error);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(settings.configServer, AppSettings().configServer);
    EXPECT_TRUE(AppSettings().configServer.rfind("https://", 0) == 0);
}

TEST(NetworkHelperText, StatusesMapToTheirTextsAndTheCallbackHearsTheCurrentOneAtOnce) {
    // Values outside 0 to 2 give an empty text.
    const std::pair<long, const char*> texts[] = {
        {0, "NotReachable"}, {1, "ReachableViaWiFi"}, {2, "ReachableViaWWAN"}, {3, ""}, {-1, ""}};
    for (const auto& [status, text] : texts) EXPECT_EQ(NetworkHelper::stringState(status), text) << status;
    // The second flag counts only when the first is set: {true, true} is 2, but {false, true} is
    // 0.
    EXPECT_EQ(NetworkHelper::statusOf({true, true}), 2);
    EXPECT_EQ(NetworkHelper::statusOf({true, false}), 1);
    EXPECT_EQ(NetworkHelper::statusOf({false, true}), 0);

    platform::RunLoop loop(platform::RunLoop::Clock::Manual);
    // The monitor's jobs go through the manual loop, so a forced change is heard only after
    // runUntilIdle.
    platform::ReachabilityMonitor monitor([&loop](std::function<void()> job) { loop.post(std::move(job)); });
    // Settled before the helper exists, so the first status heard does not depend on the machine's
    // network.
    monitor.force(platform::Reachability{false, false});
    loop.runUntilIdle();
    NetworkHelper helper(monitor);
    std::vector<std::string> heard;
    helper.setNetworkStatusChangeCallback([&](const std::string& status) { heard.push_back(status); });
    // The loop has not turned since the callback was set, so this first report came from inside
    // the setter.
    EXPECT_EQ(heard, std::vector<std::string>{"NotReachable"});
    EXPECT_TRUE(helper.notReaschable());
    monitor.force(platform::Reachability{true, true});
    loop.runUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::string>{"NotReachable", "ReachableViaWWAN"}));
    EXPECT_EQ(helper.getNetworkStatus(), "ReachableViaWWAN");
    loop.shutdown();
}

class BridgeLogTest : public ShellFixture {};

TEST_F(BridgeLogTest, MessagesToTheGameAreLoggedWithTheirSecretsMasked) {
    // The bridge comes first, because makeFacade hands the facade only to a bridge that already
    // exists.
    auto bridge = makeBridge();
    makeFacade();
    larch::testing::LogCapture log(0);
    bridge->runLarchEvent("__login", R"({"code":0,"loginArgs":{"token":"SECRET-T","uid":"u"}})");
    bridge->onRoleLoginWithString(R"({"uid":"u","sign":"SECRET-S"})");
    // Keeps the test from passing on an empty log, where the search for secrets would find nothing
    // either.
    bool logged = false;
    for (const auto& line : log.all()) {
        EXPECT_EQ(line.text.find("SECRET"), std::string::npos) << line.text;
        logged = logged || line.text.find("callLarchEvent event:__login") != std::string::npos;
    }
    EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace app::testing
