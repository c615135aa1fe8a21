#include "sdk/gx/core/channel_bridge.h"
#include "sdk/hv/bridge/stand_in_holvet.h"

#include "platform/foundation/clock.h"
#include "platform/runloop/run_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The loop, the SDK and the log vector are declared before the bridge, which is built from the
// first two and logs into the third. They are therefore also destroyed after it.
struct BridgeFixture : ::testing::Test {
    platform::RunLoop loop{platform::RunLoop::Clock::Manual};
    hv::StandInHolvet sdk;
    // The bridge's log lines.
    std::vector<std::string> logged;
    gx::ChannelBridge bridge{sdk, loop, "https://agg.example", [this](std::string_view line) { logged.emplace_back(line); }};
    // What reached the core, in order: "<callback> <argument>".
    std::vector<std::string> heard;
    // An order's payment answer, as the core binds it: "paid <order>" or "payFailed <order>".
    gx::ChannelBridge::PayAnswer answerFor(const std::string& order) {
        // The order number is captured by value because the answer comes later, when the caller's
        // string may be gone.
        return [this, order](bool paid) { heard.push_back((paid ? "paid " : "payFailed ") + order); };
    }
    // The fixture holds the owning pointer; the bridge does not keep the listener alive, and a
    // later test resets this pointer to show it.
    std::shared_ptr<gx::ChannelListener> listener = std::make_shared<gx::ChannelListener>(gx::ChannelListener{
        [this](const nlohmann::json& login) { heard.push_back("login " + login.dump()); },
        [this](const nlohmann::json& status) {
            // The number of reports is taken at the moment of the callback. That is how a test can
            // tell that the answer came before the SDK call.
            heard.push_back("role " + status.dump() + " reports=" + std::to_string(sdk.roleReports().size()));
        },
        [this](std::string_view status) { heard.push_back("logout " + std::string(status)); },
    });

    BridgeFixture() { bridge.setStartLoginListener(listener); }
    // The loop is shut down in the destructor's body, while the bridge, the SDK and the listener
    // still exist; members are destroyed only after it.
    ~BridgeFixture() override { loop.shutdown(); }
};

TEST_F(BridgeFixture, ConstantsAnswerTheAggregationPathsAndPlatform) {
    EXPECT_EQ(bridge.platformId(), "256");
    EXPECT_EQ(bridge.loginUrl(), "https://agg.example/login/index");
    EXPECT_EQ(bridge.orderUrl(), "https://agg.example/order/index");
}

TEST_F(BridgeFixture, LoginAnswersAfterTheCurrentTaskWithEveryKeyAndNullForAnAbsentSign) {
    bridge.lightLoginStart();
    ASSERT_EQ(sdk.loginViewCount(), 1);
    ASSERT_TRUE(sdk.loginSucceeds(std::string("1700000000"), std::string("alice"), std::nullopt));
    EXPECT_TRUE(heard.empty()) << "never inside the SDK's call";
    loop.runUntilIdle();
    ASSERT_EQ(heard.size(), 1u);
    // The absent sign arrives as the text "(null)" under token, neither as a JSON null nor as a
    // missing key. Comparing the whole dump is stable because the JSON library orders object keys
    // by name.
    EXPECT_EQ(heard[0], R"x(login {"channel_code":"1700000000","token":"(null)","uid":"alice"})x");
}

// Code -9 is turned into a logout answer. The other codes, including 0 and 1, leave the core
// without any answer, so a cancelled login is silent.
TEST_F(BridgeFixture, OnlyTheUserCentreLogoutCodeOfALoginFailureReachesTheCore) {
    struct Case {
        int code;
        const char* message;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {-9, "注销", {"logout success"}},
        {-8, "取消", {}},
        {0, "失败", {}},
        {1, "", {}},
    };
    // One opened login view serves all the cases; a failure does not close it to the next one.
    bridge.lightLoginStart();
    for (const Case& c : cases) {
        heard.clear();
        ASSERT_TRUE(sdk.loginFails(c.code, c.message));
        EXPECT_TRUE(heard.empty());
        loop.runUntilIdle();
        EXPECT_EQ(heard, c.expected) << "code " << c.code;
    }
}

// The core hears success even when the SDK refuses the role, and it hears it before the SDK is
// asked. The SDK's result ends up in the log alone.
TEST_F(BridgeFixture, RoleReportIsAnsweredSuccessBeforeTheSdkCallWhateverItsResult) {
    struct Case {
        gx::ChannelRoleInfo role;
        int scripted;
        int expectedResult;
    };
    gx::ChannelRoleInfo full;
    full.serviceId = "s1";
    full.serviceName = "一区";
    full.roleId = "r9";
    full.roleName = "张三";
    full.roleLevel = "12";
    full.powerValue = "999";
    gx::ChannelRoleInfo blankName = full;
    blankName.roleName.clear();
    const Case cases[] = {{full, 1, 1}, {full, 0, 0}, {blankName, 1, 2}};
    std::size_t reports = 0;
    for (const Case& c : cases) {
        heard.clear();
        sdk.setRoleResult(c.scripted);
        bridge.superRoleUpdate(c.role);
        EXPECT_TRUE(heard.empty());
        EXPECT_EQ(sdk.roleReports().size(), reports) << "the SDK is called on the next turn";
        loop.runUntilIdle();
        ASSERT_EQ(heard.size(), 1u);
        // Here reports still holds the count from before this report, so the three rounds expect
        // 0, 1 and 2. It is raised afterwards to match the SDK's list.
        EXPECT_EQ(heard[0], R"(role {"status":"success"} reports=)" + std::to_string(reports));
        ++reports;
        ASSERT_EQ(sdk.roleReports().size(), reports);
        const hv::RoleReport& sent = sdk.roleReports().back();
        EXPECT_EQ(sent.roleId, c.role.roleId);
        EXPECT_EQ(sent.roleName, c.role.roleName);
        EXPECT_EQ(sent.roleLevel, c.role.roleLevel);
        EXPECT_EQ(sent.zoneId, c.role.serviceId);
        EXPECT_EQ(sent.zoneName, c.role.serviceName);
        EXPECT_EQ(sent.attach, "");
        EXPECT_EQ(sdk.roleResults().back(), c.expectedResult);
        ASSERT_FALSE(logged.empty());
        EXPECT_EQ(logged.back(), "上报角色code:" + std::to_string(c.expectedResult));
    }
}

TEST_F(BridgeFixture, OrderOpensTheCashierWithTheGoodNameTwiceAndTheOrderAsAttach) {
    gx::ChannelOrderInfo order;
    order.goodID = "g1";
    order.payMoney = "6";
    order.goodName = "月卡";
    order.gameOrderSn = "AGG-42";
    order.serviceId = "s1";
    order.roleId = "r9";
    order.remark = "x";
    for (const bool paid : {true, false}) {
        heard.clear();
        bridge.superOrder(order, answerFor("AGG-42"));
        // No loop turn is needed before this check: the cashier opens inside superOrder, unlike a
        // role report, and only the outcome waits for the loop.
        ASSERT_FALSE(sdk.payRequests().empty());
        const hv::PayRequest& sent = sdk.payRequests().back();
        EXPECT_EQ(sent.roleId, "r9");
        EXPECT_EQ(sent.money, "6");
        EXPECT_EQ(sent.serverId, "s1");
        EXPECT_EQ(sent.productName, "月卡");
        EXPECT_EQ(sent.productDesc, "月卡");
        // The aggregation order number travels as the attachment, while the good's name fills both
        // the product name and its description.
        EXPECT_EQ(sent.attach, "AGG-42");
        ASSERT_TRUE(sdk.payEnds(paid));
        EXPECT_TRUE(heard.empty());
        loop.runUntilIdle();
        EXPECT_EQ(heard, std::vector<std::string>{paid ? "paid AGG-42" : "payFailed AGG-42"});
    }
}

// A result that comes after a later order opened its cashier answers its own order.
TEST_F(BridgeFixture, EachOrdersResultAnswersThatOrder) {
    gx::ChannelOrderInfo first, second;
    first.gameOrderSn = "AGG-1";
    second.gameOrderSn = "AGG-2";
    bridge.superOrder(first, answerFor("AGG-1"));
    bridge.superOrder(second, answerFor("AGG-2"));
    // The index counts orders as they were opened, so 0 is the first one, ended here after the
    // second has opened. Ending it again returns false and adds no third answer.
    ASSERT_TRUE(sdk.payEnds(0, false));
    ASSERT_TRUE(sdk.payEnds(1, true));
    EXPECT_FALSE(sdk.payEnds(0, true)) << "an order has one outcome";
    loop.runUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::string>{"payFailed AGG-1", "paid AGG-2"}));
}

// The answer is there without running the loop. Callers must be ready for the listener to run
// before logout() returns.
TEST_F(BridgeFixture, LogoutAnswersInsideTheCall) {
    bridge.logout();
    EXPECT_EQ(sdk.logoutCount(), 1);
    EXPECT_EQ(heard, std::vector<std::string>{"logout success"});
}

// An empty address is handed on and answered with true as well; the bridge does not filter what it
// passes.
TEST_F(BridgeFixture, ApplicationHandOversAnswerYesAndReachTheSdk) {
    EXPECT_TRUE(bridge.didFinishLaunching());
    EXPECT_EQ(sdk.launchCount(), 1);
    EXPECT_TRUE(bridge.handleOpenUrl("weird-scheme://pay?result=9000"));
    EXPECT_TRUE(bridge.handleOpenUrl(""));
    EXPECT_EQ(sdk.openedUrls(), (std::vector<std::string>{"weird-scheme://pay?result=9000", ""}));
    EXPECT_EQ(bridge.supportedInterfaceOrientations(), sdk.supportedInterfaceOrientations());
}

TEST_F(BridgeFixture, AnswersAreDroppedWithoutAListenerOrAfterItWent) {
    bridge.lightLoginStart();
    // This drops the owning pointer, so the login answer and the direct logout that follow both
    // find no listener.
    listener.reset();
    sdk.loginSucceeds(std::string("1"), std::string("u"), std::string("s"));
    loop.runUntilIdle();
    bridge.logout();
    EXPECT_TRUE(heard.empty());

    // A listener without the method is skipped; one set later hears later answers only.
    auto partial = std::make_shared<gx::ChannelListener>();
    // Only this callback is set. The login answer must be skipped, since calling an empty
    // std::function throws.
    partial->logOutCallBack = [this](std::string_view status) { heard.push_back(std::string(status)); };
    bridge.setStartLoginListener(partial);
    sdk.loginSucceeds(std::string("1"), std::string("u"), std::string("s"));
    loop.runUntilIdle();
    EXPECT_TRUE(heard.empty());
    // Unlike bridge.logout(), a logout from the SDK's own user centre is read after a loop turn.
    // The text lacks the "logout " prefix because this listener stores the bare status.
    sdk.logoutFromUserCentre();
    loop.runUntilIdle();
    EXPECT_EQ(heard, std::vector<std::string>{"success"});
}

// The fraction is cut off, not rounded: 1700000000.75 gives 1700000000, and two seconds later
// 1700000002.75 gives 1700000002.
TEST(ChannelBridgeTime, CurrentTimesAreWholeSecondsOfTheClock) {
    platform::RunLoop loop(platform::RunLoop::Clock::Manual);
    const auto clock = platform::WallClock::following(loop, 1700000000.75);
    EXPECT_EQ(gx::ChannelBridge::currentTimes(clock), "1700000000");
    loop.advance(2);
    EXPECT_EQ(gx::ChannelBridge::currentTimes(clock), "1700000002");
}

TEST(HolvetBackends, TheSettingChoosesTheStandInAndTheLogSaysSo) {
    struct Case {
        const char* setting;
        bool made;
        const char* logged;
    };
    const Case cases[] = {
        {"stand-in", true, "stand-in backend"},
        {"", true, "stand-in backend"},
        {"real-account-sdk", false, "no backend named \"real-account-sdk\""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        const auto sdk = hv::makeHolvetSDK(c.setting, [&](std::string_view line) { lines.emplace_back(line); });
        EXPECT_EQ(sdk != nullptr, c.made) << c.setting;
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
    }
}

}  // namespace

namespace {

// An unknown value makes parseScript return nothing and the factory return null. Blanks around the
// entries are accepted. With a script the SDK answers by itself, so this test never calls
// loginSucceeds or payEnds.
TEST(HolvetBackends, AScriptedStandInAnswersTheDemoOnItsOwn) {
    EXPECT_FALSE(hv::StandInHolvet::parseScript("login=maybe"));
    EXPECT_FALSE(hv::makeHolvetSDK("stand-in", nullptr, "pay=later"));
    const auto script = hv::StandInHolvet::parseScript(" login=ok , pay=fail,role=0");
    ASSERT_TRUE(script);
    hv::StandInHolvet sdk(*script);
    platform::RunLoop loop(platform::RunLoop::Clock::Manual);
    gx::ChannelBridge bridge(sdk, loop, "https://agg.example");
    std::vector<std::string> heard;
    auto listener = std::make_shared<gx::ChannelListener>();
    listener->loginCallBack = [&](const nlohmann::json& login) { heard.push_back("login " + login.value("uid", "")); };
    listener->updateRoleCallBack = [&](const nlohmann::json&) { heard.push_back("role"); };
    bridge.setStartLoginListener(listener);

    bridge.lightLoginStart();
    bridge.superOrder({}, [&](bool paid) { heard.push_back(paid ? "paid" : "payFailed"); });
    gx::ChannelRoleInfo role;
    // All five fields are filled because a blank name was seen to override the scripted result
    // with 2; here the scripted 0 has to come through.
    role.serviceId = role.serviceName = role.roleId = role.roleName = role.roleLevel = "x";
    bridge.superRoleUpdate(role);
    EXPECT_TRUE(heard.empty());
    loop.runUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::string>{"login stand-in-user", "payFailed", "role"}));
    EXPECT_EQ(sdk.roleResults(), std::vector<int>{0});
    loop.shutdown();
}

}  // namespace
