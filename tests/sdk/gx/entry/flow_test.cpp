/*
 * Walks one game session through the entry object in order: login, entering the game, a role
 * report, a paid order, two refused orders, logout and a faulty second login. Callbacks on the
 * listener record what the game would hear, while the fake server and pay sdk record what was
 * sent. The steps share this state, so each one relies on those before it, and the loop must be
 * run before queued answers are checked.
 */
#include "tests/sdk/gx/entry/boot_fixture.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

// 31 March 2027, noon UTC.
constexpr double kMarch31 = 1806494400;

struct FlowTest : ::testing::Test, gx::testing::BootFixture {
    // The fixture's launch leaves views in the window; they are cleared so that later checks see
    // only what this test opens.
    FlowTest() : BootFixture(kMarch31) { clearWindow(); }
};

TEST_F(FlowTest, AGameLogsInReportsOrdersPaysAndLogsOut) {
    std::vector<std::string> heard;
    json login;
    std::vector<json> paid;
    listener->loginCallBack = [&](const json& answer) { login = answer, heard.push_back("login"); };
    listener->canEnterListenCallBack = [&](const std::string& status) { heard.push_back("enter " + status); };
    listener->getUpdateRoleCallBack = [&](const json& reply) { heard.push_back("role " + reply["code"].dump()); };
    listener->getPaySuccessCallBack = [&](const json& order) { paid.push_back(order); };
    listener->logOutCallBack = [&](const std::string& status) { heard.push_back("logout " + status); };
    int payNotices = 0;
    // Counted apart from getPaySuccessCallBack, because a payment is announced both ways and each
    // must happen once.
    const auto token = notifications.addObserver(gx::kPaySuccessNotification, [&](const platform::Notification&) { ++payNotices; });

    logIn();
    loop.runUntilIdle();
    ASSERT_EQ(heard, std::vector<std::string>{"login"});
    // The birthday follows from the fixture's clock: 31 March 2027 less 19 years and two months is
    // 31 January 2008, and one day less is the 30th.
    EXPECT_EQ(login, (json{{"super_user_id", "su-77"}, {"token", "tok-123456"}, {"auth", "1"}, {"birthday", "2008-01-30"}}));

    entity->gxjh_canEnterGame("s-4", "一区");
    settleAll();
    report("12");
    loop.runUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::string>{"login", "enter 1", "role \"200\""}));
    EXPECT_EQ(requestsTo("/role/index").back()["sign_ok"], true);
    std::vector<std::string> hall;
    for (const auto& item : entity->tool().mDict().at(gx::kHallKey)) hall.push_back(item.menu_id);
    // Compared as a list, so the order of the hall entries matters as well as their presence.
    EXPECT_EQ(hall, (std::vector<std::string>{"11", "15", "12"}));
    EXPECT_EQ(countdown.keys().size(), 3u) << "luck, online and bug from the fixture's boot index";
    passGuards();
    entity->gxjh_superRoleUpdate(json{{"role_id", "r-3"}, {"role_name", "张三"}, {"role_level", "12"},
                                      {"service_id", "s-4"}, {"service_name", "一区"}});
    settleAll();
    EXPECT_EQ(requestsTo("/role/index").size(), 1u) << "the same level is not sent again";

    const json order = {{"good_id", "g1"}, {"good_name", "金币"}, {"money", "6"}, {"game_order_sn", "sn-1"}};
    passGuards();
    entity->gxjh_superOrder(order);
    // The pay request appears only some time after the order call, so the loop is pumped until it
    // is there for payEnds to answer.
    ASSERT_TRUE(pumpUntil([&] { return sdk.payRequests().size() == 1; }));
    EXPECT_EQ(requestsTo("/order/index").back()["sign_ok"], true);
    ASSERT_TRUE(sdk.payEnds(true));
    loop.runUntilIdle();
    ASSERT_EQ(paid.size(), 1u);
    // cpOrder is the game's own game_order_sn, handed back so that the game can match the payment
    // to its order.
    EXPECT_EQ(paid[0], (json{{"order_id", "AGG-20261213-1"}, {"cpOrder", "sn-1"}}));
    EXPECT_EQ(payNotices, 1);

    // A refusal with the string code "201" shows the server's message once, one with the number
    // 400 shows it twice.
    for (const auto& [code, times] : {std::pair<json, std::size_t>{"201", 1}, {400, 2}}) {
        shown.clear();
        fake.setReply("/order/index", {{"code", code}, {"msg", "库存不足"}});
        passGuards();
        entity->gxjh_superOrder(order);
        settleAll();
        loop.runUntilIdle();
        EXPECT_EQ(shown, std::vector<std::string>(times, "库存不足")) << code.dump();
    }
    // Still the one request from the paid order: a refused order must not reach the pay sdk.
    EXPECT_EQ(sdk.payRequests().size(), 1u);

    entity->gxjh_openResourceStore();
    settleAll();
    ASSERT_EQ(countKind("GXJHPropsMallView"), 1u);
    // Emptied so that the next comparison sees the logout answer alone.
    heard.clear();
    entity->gxjh_logout();
    EXPECT_EQ(heard, std::vector<std::string>{"logout success"}) << "answered before returning";
    loop.runUntilIdle();
    EXPECT_TRUE(countdown.keys().empty());
    EXPECT_TRUE(window->subviews().empty());

    // A mistyped boot reply after the next login reaches the server as a dictionary fault.
    fake.setReply("/boot/index", {{"code", "200"}, {"data", json::array()}});
    passGuards();
    logIn();
    report("13");
    ASSERT_TRUE(pumpUntil([&] { return !requestsTo("/crash/index").empty(); }));
    EXPECT_EQ(requestsTo("/crash/index").front()["form"]["crashType"], "204");
    // The observer holds a reference to payNotices, a local of this body, so it must not outlive
    // it.
    notifications.removeObserver(token);
}

}  // namespace
