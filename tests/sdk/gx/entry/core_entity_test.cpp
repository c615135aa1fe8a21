/*
 * Drives a gx::VOVCoreEntity through its public calls and checks what reaches the fake server, the
 * account SDK, the window and the game's listener. EntityTest wires up the entity; OrderTest adds
 * an accepted role and OpenerTest a menu list. A session runs in a fixed order of login, role
 * report, then order or mall window, and a later step is refused while an earlier one has not been
 * accepted. Replies arrive through the run loop, so tests make a call, pump, then read the
 * recorded requests and callbacks. One-second guards drop quick repeats, hence the waits between
 * calls.
 */
#include "sdk/gx/entry/core_entity.h"
#include "sdk/gx/windows/gifts_window.h"
#include "sdk/hv/bridge/stand_in_holvet.h"
#include "tests/sdk/gx/mall_fixture.h"
#include "tests/support/ui_hooks.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/url_opener.h"
#include "platform/ui/application.h"
#include "platform/foundation/secret_masking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

namespace {

using nlohmann::json;

// Members are built in the order they are declared, so the SDK, countdown, notifications, app and
// images stand before the entity that is handed them. Keep a new service above the entity if the
// entity needs it.
struct EntityTest : ::testing::Test, gx::testing::MallFixture {
    // The bundle's art, for the mall windows.
    platform::ui::ImageLibrary images{std::filesystem::path(LARCH_GX_BUNDLE_DIR).parent_path(), 2};
    hv::StandInHolvet sdk;
    gx::Countdown countdown{loop};
    platform::NotificationCenter notifications{loop};
    platform::UrlOpener opener{[](std::string_view) { return true; }};
    platform::ui::Application app{loop, notifications, opener};
    std::shared_ptr<platform::ui::Window> window = platform::ui::makeView<platform::ui::Window>(app.windows().screen().bounds);
    std::unique_ptr<gx::VOVCoreEntity> entity = std::make_unique<gx::VOVCoreEntity>(gx::VOVCoreEntity::Services{
        loop, net, sdk, settings(),
        [this](std::string message) {
            // The copy for the test must be taken before the message is moved on to the HUD.
            shown.push_back(message);
            hud.showError(std::move(message));
        },
        platform::WallClock::real(), LARCH_GX_BUNDLE_DIR, countdown, notifications, &app, &images, nullptr, kit.fonts.get()});
    // What the listener heard, in order.
    std::vector<std::string> heard;
    // The last login answer as the game would receive it; it stays a JSON null until a login
    // succeeds.
    json login;
    std::shared_ptr<gx::VOVCoreEntityDelegate> listener = std::make_shared<gx::VOVCoreEntityDelegate>();

    // The init reply and the listener are both in place before didFinishLaunching, so whatever the
    // launch asks or answers already finds them. Callbacks the tests need later are set on the
    // same listener object.
    EntityTest() {
        listener->loginCallBack = [this](const json& answer) {
            login = answer;
            heard.push_back("login");
        };
        listener->canEnterListenCallBack = [this](const std::string& status) { heard.push_back("enter " + status); };
        // dump() keeps JSON quotes, so a text code is heard as role "200" with quotes and a
        // numeric one would be heard without them.
        listener->getUpdateRoleCallBack = [this](const json& reply) { heard.push_back("role " + reply["code"].dump()); };
        app.makeKeyAndVisible(window);
        // No launch notice: the window holds only what the openers show.
        fake.setReply("/init", {{"code", "200"}, {"msg", "ok"}, {"data", json::object()}});
        entity->gxjh_setStartLoginListener(listener);
        EXPECT_TRUE(entity->didFinishLaunching());
    }
    // The listener, login and heard are declared after the entity and would be destroyed before
    // it. Dropping the entity here, while all members still live, keeps its teardown from meeting
    // dead callbacks or services.
    ~EntityTest() override { entity.reset(); }

    // Adds one for each recorded request whose path is exactly this one. The record grows over the
    // whole test, so callers compare with an earlier count or with the full total.
    std::size_t count(const std::string& path) {
        std::size_t n = 0;
        for (const json& request : fake.requests()) n += request["path"] == path;
        return n;
    }
    // Walks the record backwards and returns the newest request to the path, or a JSON null when
    // there was none. The local copy keeps both iterators on one container.
    json last(const std::string& path) {
        const auto requests = fake.requests();
        for (auto it = requests.rbegin(); it != requests.rend(); ++it)
            if ((*it)["path"] == path) return *it;
        return nullptr;
    }
    // Waits on the loop until the entity's one-second guards have run out.
    void passGuardWindow() {
        // 1100 ms leaves a margin over the one-second guard. The wait runs on the loop's own
        // timer, so other work queued on the loop goes on meanwhile.
        bool passed = false;
        loop.addTimer(std::chrono::milliseconds(1100), [&] { passed = true; });
        pumpUntil([&] { return passed; });
    }
    // Starts a login, lets the account SDK succeed and waits for the server request that follows.
    // The ASSERT macros only leave this helper, not the calling test, so a caller carries on after
    // a failure here.
    void logIn() {
        // Tests that log in again with a new entity already have earlier login requests on record,
        // so the wait is for one more than before.
        const std::size_t before = count("/login/index");
        entity->gxjh_lightLoginStart();
        ASSERT_TRUE(sdk.loginSucceeds(std::string("1700000000"), std::string("alice"), std::string("sig-1")));
        ASSERT_TRUE(pumpUntil([&] { return count("/login/index") > before; }));
        settle();
        loop.runUntilIdle();
    }
    // The game's view of a role. Its role_id r-3 is not the id the server gives the accepted role,
    // which is sr-88; orders carry the first, the account SDK and the boot index the second.
    json roleJson(const char* level = "12") {
        return {{"role_id", "r-3"}, {"role_name", "张三"}, {"role_level", level}, {"service_id", "s-4"}, {"service_name", "一区"}};
    }
    // Sends a report and lets its consequences play out. A report that was dropped, by the guard
    // or as a repeat, adds no request, so the second settle is spent only on one that went out and
    // may have follow-up requests.
    void report(const json& role) {
        const std::size_t before = fake.requests().size();
        entity->gxjh_superRoleUpdate(role);
        settle();
        if (fake.requests().size() > before) settle();
        loop.runUntilIdle();
    }
};

// The three strings logIn gives the SDK land in different fields: the first becomes channel_code,
// the second uid and the third token.
TEST_F(EntityTest, LoginSendsTheUnsignedFormAndAnswersTheTokensWithABirthday) {
    logIn();
    const json request = last("/login/index");
    // The whole form is compared, so any extra field, a signature included, fails the test.
    EXPECT_EQ(request["form"], (json{{"game_id", "g-100"}, {"token", "sig-1"}, {"platform_id", "256"}, {"uid", "alice"},
                                     {"channel_code", "1700000000"}, {"os_type", "2"}}));
    EXPECT_EQ(request["headers_ok"], true);
    ASSERT_EQ(heard, std::vector<std::string>{"login"});
    EXPECT_EQ(login["super_user_id"], "su-77");
    EXPECT_EQ(login["token"], "tok-123456");
    EXPECT_EQ(login["auth"], "1");
    // The entity was built with the same real clock, so both sides work out the birthday from the
    // same source.
    EXPECT_EQ(login["birthday"], gx::birthdayFor(platform::WallClock::real()));
    EXPECT_EQ(entity->super_user_id(), "su-77");
    EXPECT_EQ(entity->loginResponse()["data"]["token"], "tok-123456");
}

// A login needs a user id and a token of at least six units. When either is missing the game hears
// nothing and no user is kept, though the reply itself is still stored.
TEST_F(EntityTest, ALoginWithoutAUsableTokenOrUserEndsSilently) {
    struct Case {
        json data;
        // Whether the game's login callback is expected to fire.
        bool answered;
    };
    // The limit lies between "12345" and "123456". Numbers count as their text, so 1234567 passes
    // with seven. "(null)" has six characters and is still refused, because it is taken as no
    // value. Two emoji make four UTF-16 units and fail, although they take eight bytes; three make
    // six and pass.
    const Case cases[] = {
        {{{"super_user_id", "u"}, {"token", "12345"}}, false},
        {{{"super_user_id", "u"}, {"token", "123456"}}, true},
        {{{"super_user_id", 42}, {"token", 1234567}}, true},
        {{{"super_user_id", "u"}}, false},
        {{{"token", "123456789"}}, false},
        {{{"super_user_id", nullptr}, {"token", "123456789"}}, false},
        {{{"super_user_id", "u"}, {"token", "(null)"}}, false},
        // Counted in UTF-16 units as the game's strings count them, not in bytes.
        {{{"super_user_id", "u"}, {"token", "令牌令"}}, false},
        {{{"super_user_id", "u"}, {"token", "😀😀"}}, false},
        {{{"super_user_id", "u"}, {"token", "令牌令牌令牌"}}, true},
        {{{"super_user_id", "u"}, {"token", "😀😀😀"}}, true},
    };
    for (const Case& c : cases) {
        heard.clear();
        // A fresh entity for each row starts without a user and without a running login guard, so
        // no row depends on the one before. The app and the later services are left at their
        // defaults, as no window is needed here.
        entity = std::make_unique<gx::VOVCoreEntity>(gx::VOVCoreEntity::Services{
            loop, net, sdk, settings(), [this](std::string m) { shown.push_back(m); }, platform::WallClock::real(),
            LARCH_GX_BUNDLE_DIR, countdown, notifications});
        entity->gxjh_setStartLoginListener(listener);
        entity->didFinishLaunching();
        fake.setReply("/login/index", {{"code", 200}, {"data", c.data}});
        logIn();
        settle();
        loop.runUntilIdle();
        EXPECT_EQ(heard.size(), c.answered ? 1u : 0u) << c.data.dump();
        EXPECT_EQ(entity->super_user_id().empty(), !c.answered) << c.data.dump();
        // The refused replies are kept too, unchanged, so a filled loginResponse does not mean
        // that a player is logged in.
        EXPECT_EQ(entity->loginResponse()["data"], c.data);
    }
}

// The mall client's own lines (a notice whose link text is no JSON) reach the core's log.
TEST_F(EntityTest, TheMallClientLogsThroughTheCoresLog) {
    std::vector<std::string> logged;
    gx::VOVCoreEntity::Services services{loop, net, sdk, settings(), [this](std::string m) { shown.push_back(m); },
                                         platform::WallClock::real(), LARCH_GX_BUNDLE_DIR, countdown, notifications,
                                         &app, &images, nullptr, kit.fonts.get()};
    // The log has to be set before the services are moved into the entity below.
    services.log = [&](std::string_view line) { logged.emplace_back(line); };
    // The notice content is deliberately broken JSON, so reading its link fails and writes the log
    // line the test waits for.
    fake.setReply("/init", {{"code", "200"},
                            {"data", {{"notice_data", {{"notice_title", "坏链接"}, {"notice_type", "3"},
                                                       {"notice_content", "{not json"}, {"notice_url", ""}}}}}});
    entity = std::make_unique<gx::VOVCoreEntity>(std::move(services));
    entity->didFinishLaunching();
    const auto parseFailure = [&] {
        // Only the fixed start of the line is compared; what follows it is left open.
        return std::any_of(logged.begin(), logged.end(),
                           [](const std::string& line) { return line.starts_with("json解析失败："); });
    };
    EXPECT_TRUE(pumpUntil(parseFailure));
}

// The code alone decides here, since the data is a usable login in every row.
TEST_F(EntityTest, OnlyALoginAnsweredWithSuccessLogsThePlayerIn) {
    struct Case {
        json code;
        bool answered;
    };
    // 200 counts as success both as a number and as text. "2000" shows that the code is compared
    // whole and not by its start, and the array shows that a 200 inside a list is not unpacked.
    const Case cases[] = {
        {200, true}, {"200", true}, {"500", false}, {500, false}, {"400", false}, {"", false}, {nullptr, false},
        {"2000", false}, {json::array({200}), false},
    };
    const json data = {{"super_user_id", "su-9"}, {"token", "tok-123456"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.dump());
        heard.clear();
        entity = std::make_unique<gx::VOVCoreEntity>(gx::VOVCoreEntity::Services{
            loop, net, sdk, settings(), [this](std::string m) { shown.push_back(m); }, platform::WallClock::real(),
            LARCH_GX_BUNDLE_DIR, countdown, notifications});
        entity->gxjh_setStartLoginListener(listener);
        entity->didFinishLaunching();
        fake.setReply("/login/index", {{"code", c.code}, {"msg", "refused"}, {"data", data}});
        logIn();
        settle();
        loop.runUntilIdle();
        EXPECT_EQ(heard.size(), c.answered ? 1u : 0u);
        EXPECT_EQ(entity->super_user_id().empty(), !c.answered);
        EXPECT_EQ(entity->loginResponse()["data"], data) << "the reply is kept whatever its code";
    }
    // Without a logged-in player the server check asks nothing.
    entity->gxjh_canEnterGame("s-1", "一区");
    // This relies on the table's last row being a refused one, which leaves the current entity
    // without a player. With an accepted row at the end the request would go out.
    settle();
    EXPECT_EQ(count("/login/enter"), 0u);
}

// The checks run in the order server id, server name, login, and a call stops at the first that
// fails.
TEST_F(EntityTest, TheServerCheckNeedsItsValuesAndAnswersTheServersVerdict) {
    // Nobody is logged in yet, and still the first two calls complain about their own argument and
    // not about the login. The single space shows that a blank name counts as empty.
    entity->gxjh_canEnterGame("", "一区");
    entity->gxjh_canEnterGame("s-4", " ");
    entity->gxjh_canEnterGame("s-4", "一区");
    EXPECT_EQ(shown, (std::vector<std::string>{"区服ID为空", "区服名为空", "未检测到您的登录信息"}));
    loop.runUntilIdle();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(count("/login/enter"), 0u);

    logIn();
    heard.clear();
    entity->gxjh_canEnterGame("s-4", "一区");
    settle();
    loop.runUntilIdle();
    // The earlier call met the default reply and is heard as "enter 1". A 201 is a verdict too:
    // the game hears "enter 0" instead of silence.
    fake.setCode("/login/enter", "201");
    entity->gxjh_canEnterGame("s-4", "一区");
    settle();
    loop.runUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::string>{"enter 1", "enter 0"}));
    EXPECT_EQ(last("/login/enter")["form"]["super_user_id"], "su-77");
}

// Follows one accepted report all the way: the signed form, the stored role and level, the account
// SDK, the game's callback and the boot index. After that it checks when a second report is sent.
TEST_F(EntityTest, ARoleReportIsSignedReachesTheAccountSdkAndIsNotResentAtTheSameLevel) {
    logIn();
    heard.clear();
    report(roleJson("12"));
    pumpUntil([&] { return !heard.empty(); });
    const json request = last("/role/index");
    EXPECT_EQ(request["sign_ok"], true);
    const json form = request["form"];
    EXPECT_EQ(form["super_user_id"], "su-77");
    EXPECT_EQ(form["game_id"], "g-100");
    EXPECT_EQ(form["power_value"], "1");
    EXPECT_EQ(form["money"], "金币");
    EXPECT_EQ(form["describe"], "");
    EXPECT_EQ(form["os_type"], "2");
    // The value differs from call to call, so only its length can be checked.
    EXPECT_EQ(form["random"].get<std::string>().size(), 5u);
    ASSERT_TRUE(entity->roleModel());
    // This id comes from the server's reply and is the one passed on to the account SDK and to the
    // boot index, in place of the game's r-3.
    EXPECT_EQ(entity->roleModel()->superrole_id, "sr-88");
    EXPECT_EQ(entity->roleLevel(), "12");
    EXPECT_TRUE(entity->isStartTimer());
    ASSERT_EQ(sdk.roleReports().size(), 1u);
    EXPECT_EQ(sdk.roleReports()[0].roleId, "sr-88");
    EXPECT_EQ(heard, std::vector<std::string>{"role \"200\""});
    // The boot index was asked for the accepted role.
    pumpUntil([&] { return count("/boot/index") == 1; });
    EXPECT_EQ(last("/boot/index")["query"]["role_id"], "sr-88");

    // With the guard run out, only the unchanged level can be the reason why the next report is
    // not sent.
    passGuardWindow();
    report(roleJson("12"));
    EXPECT_EQ(count("/role/index"), 1u);
    passGuardWindow();
    report(roleJson("13"));
    EXPECT_EQ(count("/role/index"), 2u);
}

// A refusal stores the reply but neither role nor level. Since the level is not recorded, the same
// level may be reported again once the guard has passed.
TEST_F(EntityTest, ARefusedReportKeepsTheLevelAndTheGuardDropsCallsInsideASecond) {
    logIn();
    fake.setCode("/role/index", "500", "维护");
    report(roleJson("12"));
    EXPECT_FALSE(entity->roleLevel());
    EXPECT_FALSE(entity->roleModel());
    EXPECT_EQ(entity->rolesurperdic()["code"], "500");
    // Level 13 differs from the first report, so the repeat check cannot explain the drop; only
    // the guard can.
    report(roleJson("13"));
    EXPECT_EQ(count("/role/index"), 1u) << "inside the guard window";
    passGuardWindow();
    // The 500 set above stays in force until it is replaced, so the retry needs a full reply with
    // a role id.
    fake.setReply("/role/index", {{"code", "200"}, {"data", {{"role_id", "sr-88"}}}});
    report(roleJson("12"));
    EXPECT_EQ(count("/role/index"), 2u);
    EXPECT_EQ(entity->roleLevel(), "12");
}

// Text that holds a JSON object is accepted like the object itself. Anything else behaves like an
// argument without fields, and the first missing value picks the message.
TEST_F(EntityTest, ReportAndOrderArgumentsThatAreNoObjectOrLackAFieldShowTheirMessage) {
    struct Case {
        // True sends the argument to gxjh_superOrder, false to gxjh_superRoleUpdate.
        bool order;
        json argument;
        const char* message;
    };
    // A report that is no object shows the login message even though logIn has already run. Do not
    // read that message as proof that the player is logged out.
    const Case cases[] = {
        {false, "[1,2]", "未检测到您的登录信息"},
        {false, "not json", "未检测到您的登录信息"},
        {false, 7, "未检测到您的登录信息"},
        {true, "\"text\"", "role_id为空"},
        {true, json::array(), "role_id为空"},
        // Before any accepted report an order has no role.
        {true, {{"good_id", "g1"}, {"good_name", "金币"}, {"money", "6"}, {"game_order_sn", "sn-1"}}, "role_id为空"},
    };
    logIn();
    for (const Case& c : cases) {
        shown.clear();
        // Each row must get past the guard left by the row before, or its call would be dropped
        // without a message.
        passGuardWindow();
        if (c.order) entity->gxjh_superOrder(c.argument);
        else entity->gxjh_superRoleUpdate(c.argument);
        EXPECT_EQ(shown, std::vector<std::string>{c.message}) << c.argument.dump();
    }
    shown.clear();
    passGuardWindow();
    json noLevel = roleJson();
    noLevel.erase("role_level");
    // Passed as text on purpose: getting as far as the level message proves that the text was
    // parsed and that the fields before it were found.
    entity->gxjh_superRoleUpdate(noLevel.dump());
    EXPECT_EQ(shown, std::vector<std::string>{"角色等级为空"});
    EXPECT_EQ(count("/role/index") + count("/order/index"), 0u);
}

// Starts every order test with a logged-in player whose role r-3 on s-4 is accepted at level 12,
// and with the guard already run out, so the test's first call is not dropped.
struct OrderTest : EntityTest {
    OrderTest() {
        logIn();
        report(roleJson("12"));
        pumpUntil([&] { return sdk.roleReports().size() == 1; });
        passGuardWindow();
    }
    json orderJson() {
        // The window's own role values are overwritten by the entity's.
        return {{"good_id", "g1"}, {"good_name", "金币"}, {"money", "6"}, {"game_order_sn", "sn-1"},
                {"role_id", "other"}, {"service_id", "other"}, {"super_user_id", "other"}};
    }
    // Places one order and lets the reply come in. The cashier may open later than this returns,
    // so tests still pump for payRequests.
    void order() {
        entity->gxjh_superOrder(orderJson());
        settle();
        loop.runUntilIdle();
    }
};

TEST_F(OrderTest, ASignedOrderOpensTheCashier) {
    order();
    const json request = last("/order/index");
    EXPECT_EQ(request["sign_ok"], true);
    const json form = request["form"];
    EXPECT_EQ(form["super_user_id"], "su-77");
    EXPECT_EQ(form["role_id"], "r-3");
    EXPECT_EQ(form["service_id"], "s-4");
    EXPECT_EQ(form["platform_id"], "256");
    EXPECT_EQ(form["game_id"], "g-100");
    EXPECT_EQ(form["package"], "com.example.larch");
    EXPECT_EQ(form["remark"], "");
    // The count catches a field added to or lost from the form that the single checks above would
    // miss.
    EXPECT_EQ(form.size(), 17u);
    ASSERT_TRUE(pumpUntil([&] { return sdk.payRequests().size() == 1; }));
    ASSERT_TRUE(entity->payModel());
    EXPECT_EQ(entity->payModel()->superOrderID, "AGG-20261213-1");
    EXPECT_TRUE(shown.empty());

    order();
    EXPECT_EQ(count("/order/index"), 1u) << "inside the guard window";
}

// The fixture's role r-3 on s-4 was accepted at level 12; each row reports at that level in turn.
TEST_F(OrderTest, OnlyTheSameRoleOnTheSameServerAtItsAcceptedLevelIsNotReportedAgain) {
    // Each row has two parts: a report, which is sent or skipped, and an order, which shows the
    // role the entity now holds.
    struct Case {
        std::string roleId;
        std::string serviceId;
        std::string code;  // the server's answer to the report
        bool sent;
        std::string orderRoleId;  // the role and server the next order goes out under
        std::string orderServiceId;
    };
    // The rows build on each other and cannot be reordered freely. After row three the accepted
    // role is r-9 on s-5. Row four reports r-7 and is refused, so its order still goes out as r-9.
    // Row five sends r-7 again and is accepted, and row six, now a true repeat, is skipped.
    const Case cases[] = {
        {"r-3", "s-4", "200", false, "r-3", "s-4"},
        // Another character on the same server: a switch without logging out.
        {"r-9", "s-4", "200", true, "r-9", "s-4"},
        // The same character id on another server.
        {"r-9", "s-5", "200", true, "r-9", "s-5"},
        // A refused report leaves the accepted role, and is sent again.
        {"r-7", "s-5", "500", true, "r-9", "s-5"},
        {"r-7", "s-5", "200", true, "r-7", "s-5"},
        {"r-7", "s-5", "200", false, "r-7", "s-5"},
    };
    for (const Case& c : cases) {
        const std::string row = c.roleId + "@" + c.serviceId + " " + c.code;
        fake.setCode("/role/index", c.code, "维护");
        // Reports pile up over the rows, so each row is measured against the count taken just
        // before it.
        const std::size_t reports = count("/role/index");
        json role = roleJson("12");
        role["role_id"] = c.roleId;
        role["service_id"] = c.serviceId;
        report(role);
        EXPECT_EQ(count("/role/index"), reports + (c.sent ? 1 : 0)) << row;
        if (c.sent) EXPECT_EQ(last("/role/index")["form"]["role_id"], c.roleId) << row;
        // The order that follows must not fall into a guard window started by the report.
        passGuardWindow();
        const std::size_t orders = count("/order/index");
        order();
        ASSERT_TRUE(pumpUntil([&] { return count("/order/index") > orders; })) << row;
        const json form = last("/order/index")["form"];
        EXPECT_EQ(form["role_id"], c.orderRoleId) << row;
        EXPECT_EQ(form["service_id"], c.orderServiceId) << row;
        passGuardWindow();
    }
}

// An order refused by the server fails to the game once, with its order id and the game's own
// number, and the cashier stays shut.
TEST_F(OrderTest, ARefusedOrderShowsItsMessageOpensNoCashierAndFailsToTheGame) {
    std::vector<json> paid, failed;
    // The callbacks are filled in long after the listener was registered. That works because the
    // entity shares the listener object and looks at its callbacks when a result arrives.
    listener->getPaySuccessCallBack = [&](const json& o) { paid.push_back(o); };
    listener->getPayFailCallBack = [&](const json& o) { failed.push_back(o); };
    struct Case {
        json code;
        std::size_t shownCount;
    };
    // A 201 shows the server's message once and a 400 shows it twice, whether the 400 comes as a
    // number or as text.
    for (const Case& c : {Case{"201", 1}, Case{400, 2}, Case{"400", 2}}) {
        shown.clear();
        failed.clear();
        fake.setReply("/order/index", {{"code", c.code}, {"msg", "库存不足"}, {"data", {{"order_id", "AGG-2"}}}});
        order();
        ASSERT_TRUE(pumpUntil([&] { return shown.size() >= c.shownCount && failed.size() == 1; })) << c.code.dump();
        // The wait above ends as soon as enough messages are there. Draining the loop first lets a
        // surplus message or callback show up in the exact comparisons below.
        loop.runUntilIdle();
        EXPECT_EQ(shown, std::vector<std::string>(c.shownCount, "库存不足")) << c.code.dump();
        // cpOrder is the game_order_sn the game sent with its order; order_id is the server's.
        EXPECT_EQ(failed, std::vector<json>{(json{{"order_id", "AGG-2"}, {"cpOrder", "sn-1"}})}) << c.code.dump();
        ASSERT_TRUE(entity->payModel());
        EXPECT_EQ(entity->payModel()->superOrderID, "AGG-2");
        passGuardWindow();
    }
    EXPECT_TRUE(sdk.payRequests().empty());
    EXPECT_TRUE(paid.empty());
}

TEST_F(OrderTest, AnAcceptedOrderWithoutAUsableIdFailsToTheGameAndOpensNoCashier) {
    std::vector<json> paid, failed;
    listener->getPaySuccessCallBack = [&](const json& o) { paid.push_back(o); };
    listener->getPayFailCallBack = [&](const json& o) { failed.push_back(o); };
    // None of these can serve as an order id, not even the blank text, the word "(null)" or a
    // boolean. Each ends as an empty id in the pay model and in the failure the game hears.
    const json unusable[] = {nullptr, json::object(), json::array(), "", "  ", "(null)", true};
    for (const json& id : unusable) {
        shown.clear();
        failed.clear();
        fake.setReply("/order/index", {{"code", "200"}, {"msg", "success"}, {"data", {{"order_id", id}}}});
        order();
        ASSERT_TRUE(pumpUntil([&] { return failed.size() == 1; })) << id.dump();
        EXPECT_EQ(failed[0], (json{{"order_id", ""}, {"cpOrder", "sn-1"}})) << id.dump();
        EXPECT_EQ(shown, std::vector<std::string>{"下单失败，请稍后重试"}) << id.dump();
        ASSERT_TRUE(entity->payModel());
        EXPECT_EQ(entity->payModel()->superOrderID, "") << id.dump();
        passGuardWindow();
    }
    // No id at all is the same.
    failed.clear();
    fake.setReply("/order/index", {{"code", "200"}, {"data", json::object()}});
    order();
    ASSERT_TRUE(pumpUntil([&] { return failed.size() == 1; }));
    // payRequests is not cleared between rows, so this one check covers every unusable id above.
    EXPECT_TRUE(sdk.payRequests().empty()) << "no cashier for an order without an id";
    EXPECT_TRUE(paid.empty());

    // A number is an id.
    passGuardWindow();
    // 123 is turned into the text "123" and does open the cashier.
    fake.setReply("/order/index", {{"code", "200"}, {"data", {{"order_id", 123}}}});
    order();
    ASSERT_TRUE(pumpUntil([&] { return sdk.payRequests().size() == 1; }));
    EXPECT_EQ(entity->payModel()->superOrderID, "123");
}

// Goes through four payments: a success without a callback, a success with one, a failure, and a
// success after logout.
TEST_F(OrderTest, PaymentResultsNameTheirOrderAndOnlySuccessPostsTheNotification) {
    order();
    ASSERT_TRUE(pumpUntil([&] { return sdk.payRequests().size() == 1; }));
    std::vector<std::string> notified;
    // The observer writes to a local vector while the notification center belongs to the fixture
    // and lives longer, so it has to be removed before the test returns.
    const auto token = notifications.addObserver(gx::kPaySuccessNotification,
                                                 [&](const platform::Notification& n) { notified.push_back(n.name); });
    std::vector<json> paid, failed;
    listener->getPayFailCallBack = [&](const json& o) { failed.push_back(o); };
    // No success callback: the notification still goes out.
    ASSERT_TRUE(sdk.payEnds(true));
    loop.runUntilIdle();
    EXPECT_EQ(notified.size(), 1u);
    listener->getPaySuccessCallBack = [&](const json& o) { paid.push_back(o); };

    passGuardWindow();
    order();
    ASSERT_TRUE(pumpUntil([&] { return sdk.payRequests().size() == 2; }));
    ASSERT_TRUE(sdk.payEnds(true));
    loop.runUntilIdle();
    // One and not two: the first success came before this callback was set, and it is not
    // delivered afterwards.
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(paid[0], (json{{"order_id", "AGG-20261213-1"}, {"cpOrder", "sn-1"}}));
    EXPECT_EQ(notified.size(), 2u);

    passGuardWindow();
    order();
    ASSERT_TRUE(pumpUntil([&] { return sdk.payRequests().size() == 3; }));
    ASSERT_TRUE(sdk.payEnds(false));
    loop.runUntilIdle();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0]["cpOrder"], "sn-1");
    EXPECT_EQ(notified.size(), 2u) << "a failure posts none";

    // After logout there is no current order: an empty dictionary.
    passGuardWindow();
    order();
    ASSERT_TRUE(pumpUntil([&] { return sdk.payRequests().size() == 4; }));
    // The session ends while the cashier is still open. The late success reaches the game all the
    // same, but without an order to name.
    entity->gxjh_logout();
    ASSERT_TRUE(sdk.payEnds(true));
    loop.runUntilIdle();
    ASSERT_EQ(paid.size(), 2u);
    EXPECT_EQ(paid[1], json::object());
    notifications.removeObserver(token);
}

// The player leaves a cashier whose payment is still under way and buys again: the late result
// names the order it was paid for, not the one placed since, and the next order hears its own.
TEST_F(OrderTest, ALateResultNamesItsOwnOrderNotTheOnePlacedSince) {
    std::vector<std::string> heardPays;
    listener->getPaySuccessCallBack = [&](const json& o) { heardPays.push_back("paid " + o.dump()); };
    listener->getPayFailCallBack = [&](const json& o) { heardPays.push_back("failed " + o.dump()); };
    // dump() writes object keys in sorted order, so cpOrder stands before order_id and the texts
    // can be compared directly.
    const std::string first = R"({"cpOrder":"sn-1","order_id":"AGG-1"})";
    const std::string second = R"({"cpOrder":"sn-2","order_id":"AGG-2"})";
    for (const bool firstPaid : {true, false}) {
        heardPays.clear();
        // Pay requests add up over both passes: placed is 0 in the first and 2 in the second. It
        // is therefore also the index of this pass's first order, and placed + 1 that of its
        // second.
        const std::size_t placed = sdk.payRequests().size();
        for (const char* n : {"1", "2"}) {
            fake.setReply("/order/index", {{"code", "200"}, {"data", {{"order_id", std::string("AGG-") + n}}}});
            json placing = orderJson();
            placing["game_order_sn"] = std::string("sn-") + n;
            entity->gxjh_superOrder(placing);
            ASSERT_TRUE(pumpUntil([&] { return sdk.payRequests().size() == placed + (*n == '1' ? 1 : 2); }));
            passGuardWindow();
        }
        // The older payment is ended after the newer order was placed. If the entity kept just one
        // current order, this result would name AGG-2.
        ASSERT_TRUE(sdk.payEnds(placed, firstPaid));
        ASSERT_TRUE(sdk.payEnds(placed + 1, true));
        loop.runUntilIdle();
        EXPECT_EQ(heardPays, (std::vector<std::string>{(firstPaid ? "paid " : "failed ") + first, "paid " + second}));
    }
}

TEST_F(OrderTest, LogoutAnswersBeforeReturningAndLeavesNoSessionOrCountdown) {
    std::vector<std::string> said;
    listener->logOutCallBack = [&](const std::string& status) { said.push_back(status); };
    // Two running countdowns with unrelated keys, to show that logout stops them all and not just
    // those of one window.
    countdown.time(30, [](double) {}, [](const std::string&) {}, "luck_time");
    countdown.time(30, [](double) {}, [](const std::string&) {}, "3-offer");
    entity->gxjh_logout();
    // Checked before the loop is run again, so the callback must have been called inside
    // gxjh_logout itself.
    EXPECT_EQ(said, std::vector<std::string>{"success"});
    EXPECT_TRUE(countdown.keys().empty());
    EXPECT_TRUE(entity->super_user_id().empty());
    EXPECT_FALSE(entity->roleModel());
    EXPECT_FALSE(entity->roleLevel());
    EXPECT_FALSE(entity->isStartTimer());
    EXPECT_EQ(sdk.logoutCount(), 1);
    // The last replies stay.
    EXPECT_EQ(entity->rolesurperdic()["code"], "200");
    // The account SDK's own logout ends the session the same way.
    said.clear();
    ASSERT_TRUE(sdk.logoutFromUserCentre());
    loop.runUntilIdle();
    EXPECT_EQ(said, std::vector<std::string>{"success"});
}

// The entity may be called from any thread for these two calls; the work is handed to the main
// loop.
TEST_F(EntityTest, CallsFromAnotherThreadRunOnTheMainLoop) {
    logIn();
    std::thread other([this] {
        entity->gxjh_superRoleUpdate(roleJson("12").dump());
        entity->handleCrashException("bad string", 256, "other-thread");
    });
    other.join();
    // The other thread has ended but the main loop has not been pumped since, so a request on
    // record now could only have been made on that thread.
    EXPECT_EQ(count("/role/index"), 0u) << "nothing ran off the main loop";
    ASSERT_TRUE(pumpUntil([&] { return count("/role/index") == 1 && count("/crash/index") == 1; }));
    // The reported type is the fault number plus 200: 256 gives 456, just as 4 gives 204 and 8
    // gives 208 further down.
    EXPECT_EQ(last("/crash/index")["form"]["crashType"], "456");
}

// A second install returns the existing entity and ignores the new services, which the game id "a"
// shows.
TEST(EntitySingleton, TheFirstInstallMakesTheOneEntityAndResetDropsIt) {
    platform::RunLoop loop(platform::RunLoop::Clock::Manual);
    platform::UrlSession session;
    platform::UrlFetcher fetcher{session, loop};
    gx::NetworkManager net{fetcher, nullptr, {"g-100", "com.example.larch"}};
    hv::StandInHolvet sdk;
    gx::Countdown countdown{loop};
    platform::NotificationCenter notifications{loop};
    const auto services = [&](std::string gameId) {
        gx::MallSettings settings;
        settings.gameId = std::move(gameId);
        return gx::VOVCoreEntity::Services{loop, net, sdk, settings, nullptr, platform::WallClock::real(),
                                           LARCH_GX_BUNDLE_DIR, countdown, notifications};
    };
    EXPECT_EQ(gx::VOVCoreEntity::sharedInstance(), nullptr);
    gx::VOVCoreEntity& first = gx::VOVCoreEntity::install(services("a"));
    EXPECT_EQ(&gx::VOVCoreEntity::install(services("b")), &first);
    EXPECT_EQ(gx::VOVCoreEntity::sharedInstance(), &first);
    EXPECT_EQ(first.tool().client().settings().gameId, "a");
    // The shared entity would otherwise outlive the locals it was built on. It has to go before
    // the loop is shut down and the locals are destroyed.
    gx::VOVCoreEntity::resetForTests();
    EXPECT_EQ(gx::VOVCoreEntity::sharedInstance(), nullptr);
    loop.shutdown();
}

// The kinds of the window's subviews, in order.
std::vector<std::string> kindsOn(const platform::ui::View& host) {
    // Used for failure messages, to show what the window really held.
    std::vector<std::string> kinds;
    for (const auto& view : host.subviews()) kinds.emplace_back(view->kind());
    return kinds;
}

std::size_t countKind(const platform::ui::View& host, std::string_view kind) {
    // Looks at direct subviews only, so a view nested inside a mall window is not counted.
    std::size_t n = 0;
    for (const auto& view : host.subviews()) n += view->kind() == kind;
    return n;
}

TEST_F(EntityTest, AnOpenerWithoutAnAcceptedRoleShowsTheRoleMessageAndOpensNothing) {
    entity->gxjh_openGmShop();
    settle();
    EXPECT_EQ(shown, std::vector<std::string>{"未检测到您的登录信息"});
    EXPECT_TRUE(window->subviews().empty());
    EXPECT_EQ(count("/boot/index"), 0u);
}

// Adds the recharge callback but does not log in yet, because each test first chooses the menu
// list that the boot index will answer.
struct OpenerTest : EntityTest {
    std::vector<std::string> recharges;
    OpenerTest() {
        listener->rechargeCallBack = [this](const std::string& what) { recharges.push_back(what); };
    }
    // The menu reply has to be set before the report, since an accepted report already asks for
    // the boot index.
    void reportWith(json menus) {
        fake.setReply("/boot/index", {{"code", 200}, {"data", {{"menu_list", std::move(menus)}}}});
        logIn();
        report(roleJson("12"));
        pumpUntil([&] { return count("/boot/index") == 1; });
        settle();
    }
    // Calls an opener and waits for its own boot index request: an opener asks for the list afresh
    // and shows its window after the answer.
    void open(void (gx::VOVCoreEntity::*opener)()) {
        const std::size_t before = count("/boot/index");
        (entity.get()->*opener)();
        pumpUntil([&] { return count("/boot/index") > before; });
        settle();
        loop.runUntilIdle();
    }
};

// Both landscape directions give the landscape window and both portrait directions the portrait
// one, each with the menu ids that belong to it.
TEST_F(OpenerTest, EachOpenerShowsItsWindowWithItsListForTheOrientation) {
    reportWith({"2", "3", "11", "12", "15"});
    struct Case {
        void (gx::VOVCoreEntity::*opener)();
        platform::ui::Orientation orientation;
        const char* kind;
        std::vector<std::string> menus;
    };
    // The mall shows 11, 15, 12 although the server lists 11, 12, 15, so the window sets its own
    // order.
    const Case cases[] = {
        {&gx::VOVCoreEntity::gxjh_openGmShop, platform::ui::Orientation::LandscapeRight, "GXJHPropsGiftsView", {"2"}},
        {&gx::VOVCoreEntity::gxjh_openResourceStore, platform::ui::Orientation::LandscapeLeft, "GXJHPropsMallView", {"11", "15", "12"}},
        {&gx::VOVCoreEntity::gxjh_openSuperDiscount, platform::ui::Orientation::LandscapeRight, "GXJHPropsDiscountView", {"3"}},
        {&gx::VOVCoreEntity::gxjh_openGmShop, platform::ui::Orientation::Portrait, "GXJHPorPropsGiftsView", {"2"}},
        {&gx::VOVCoreEntity::gxjh_openResourceStore, platform::ui::Orientation::PortraitUpsideDown, "GXPorPropsMallView", {"11", "15", "12"}},
        {&gx::VOVCoreEntity::gxjh_openSuperDiscount, platform::ui::Orientation::Portrait, "GXPorPropsDiscountView", {"3"}},
    };
    for (const Case& c : cases) {
        platform::ui::Screen screen = app.windows().screen();
        screen.orientation = c.orientation;
        app.setScreen(screen);
        open(c.opener);
        ASSERT_FALSE(window->subviews().empty());
        const auto mall = std::dynamic_pointer_cast<gx::MallWindow>(window->subviews().back());
        ASSERT_TRUE(mall) << ::testing::PrintToString(kindsOn(*window));
        EXPECT_EQ(mall->kind(), c.kind);
        std::vector<std::string> ids;
        for (const auto& item : mall->menuList()) ids.push_back(item->menu_id);
        EXPECT_EQ(ids, c.menus) << c.kind;
        // The window comes last among the subviews, with its cover directly below it; the two are
        // added as a pair and must leave as a pair.
        EXPECT_EQ(window->subviews()[window->subviews().size() - 2]->accessibilityId().ends_with(".cover"), true);
        mall->dissmiss();
        loop.runUntilIdle();
        EXPECT_TRUE(window->subviews().empty()) << c.kind;
    }
    EXPECT_TRUE(recharges.empty());
}

// The block depends on a window being up. Two calls in the same turn both get through, because
// neither window has appeared yet.
TEST_F(OpenerTest, TwoCallsInOneTurnOpenTwoWindowsAndAnOpenWindowBlocksTheOpener) {
    reportWith({"2", "3", "11"});
    entity->gxjh_openGmShop();
    entity->gxjh_openGmShop();
    // One request comes from the role report and one from each of the two calls.
    pumpUntil([&] { return count("/boot/index") == 3; });
    settle();
    loop.runUntilIdle();
    EXPECT_EQ(countKind(*window, "GXJHPropsGiftsView"), 2u);
    // While a window is up (and past the two seconds) the opener is blocked.
    passGuardWindow();
    entity->gxjh_openGmShop();
    settle();
    EXPECT_EQ(count("/boot/index"), 3u);
}

TEST_F(OpenerTest, TheRechargeRequestIsAnsweredOnceAndClosingFreesTheOpener) {
    reportWith({"2", "3", "11"});
    open(&gx::VOVCoreEntity::gxjh_openGmShop);
    // The cover swallows taps beside the window.
    EXPECT_TRUE(app.windows().tap({2, 2}));
    loop.runUntilIdle();
    EXPECT_EQ(countKind(*window, "GXJHPropsGiftsView"), 1u);
    // The privilege page's recharge button sends event 8 to its window.
    const auto gifts = std::dynamic_pointer_cast<gx::GXJHPropsGiftsView>(window->subviews().back());
    ASSERT_TRUE(gifts);
    // Recharge closes the window and tells the game which view to open, in that one step.
    gifts->handleSubviewEvenType(gx::GXSubviewEventRecharge, "charge", "3");
    // A second request before the removal turn closes nothing twice.
    gifts->handleSubviewEvenType(gx::GXSubviewEventRecharge, "charge", "3");
    loop.runUntilIdle();
    EXPECT_EQ(recharges, std::vector<std::string>{"openChargeView"});
    EXPECT_TRUE(window->subviews().empty());
    // Closed: the opener works again at once.
    open(&gx::VOVCoreEntity::gxjh_openGmShop);
    EXPECT_EQ(countKind(*window, "GXJHPropsGiftsView"), 1u);
    ASSERT_TRUE(platform::ui::testing::tapView(app.windows(), "gx.gifts.close"));
    loop.runUntilIdle();
    // Closing with the button is no recharge request, so the count stays at the one from before.
    EXPECT_EQ(recharges.size(), 1u);
}

// The portrait discount window differs from the gift window: a recharge event closes it, but the
// game is not told. Its closing also leaves countdowns running, whereas logout cancels them.
TEST_F(OpenerTest, ThePortraitDiscountWindowClosesForRechargeWithoutAnsweringAndKeepsCountdowns) {
    reportWith({"2", "3", "11"});
    platform::ui::Screen screen = app.windows().screen();
    screen.orientation = platform::ui::Orientation::Portrait;
    app.setScreen(screen);
    open(&gx::VOVCoreEntity::gxjh_openSuperDiscount);
    ASSERT_EQ(countKind(*window, "GXPorPropsDiscountView"), 1u) << ::testing::PrintToString(kindsOn(*window));
    const auto discount = std::dynamic_pointer_cast<gx::GiftWindowBase>(window->subviews().back());
    ASSERT_TRUE(discount);
    countdown.time(1000, [](double) {}, [](const std::string&) {}, "3-page");
    discount->handleSubviewEvenType(gx::GXSubviewEventRecharge, "charge", "3");
    loop.runUntilIdle();
    EXPECT_TRUE(window->subviews().empty());
    EXPECT_TRUE(recharges.empty()) << "the discount close ignores the value";
    EXPECT_TRUE(countdown.checkExistTimer("3-page"));
    // Closed in the core's eyes too: the opener works again.
    open(&gx::VOVCoreEntity::gxjh_openSuperDiscount);
    EXPECT_EQ(countKind(*window, "GXPorPropsDiscountView"), 1u);
    countdown.cancelAll();
}

// The mall takes its list from 11, 12 and 15. A reply with only 2 and 3 leaves it empty, and
// asking twice must not stack a second pop-up.
TEST_F(OpenerTest, AnEmptyListShowsOneNotConfiguredPopUp) {
    reportWith({"2", "3"});
    open(&gx::VOVCoreEntity::gxjh_openResourceStore);
    open(&gx::VOVCoreEntity::gxjh_openResourceStore);
    loop.runUntilIdle();
    EXPECT_EQ(countKind(*window, "GXJHNoSetPopView"), 1u) << ::testing::PrintToString(kindsOn(*window));
    EXPECT_EQ(countKind(*window, "GXJHPropsMallView"), 0u);
    // 667x375 in landscape: one design unit is one point.
    const platform::ui::View* pop = window->viewWithAccessibilityId("gx.noset");
    ASSERT_TRUE(pop);
    // Centred across the screen: (667 - 355) / 2 = 156.
    EXPECT_EQ(pop->frame().origin.x, 156);
    EXPECT_EQ(pop->frame().origin.y, 90);
    EXPECT_EQ(pop->frame().size.width, 355);
    ASSERT_TRUE(platform::ui::testing::tapView(app.windows(), "gx.noset.close"));
    loop.runUntilIdle();
    EXPECT_TRUE(window->subviews().empty()) << ::testing::PrintToString(kindsOn(*window));
}

// The block works per opener, so the gift and mall windows can be up together. Logout has to
// remove both along with their covers.
TEST_F(OpenerTest, LogoutLeavesNoMallWindow) {
    reportWith({"2", "3", "11"});
    open(&gx::VOVCoreEntity::gxjh_openGmShop);
    open(&gx::VOVCoreEntity::gxjh_openResourceStore);
    EXPECT_EQ(countKind(*window, "GXJHPropsGiftsView") + countKind(*window, "GXJHPropsMallView"), 2u);
    entity->gxjh_logout();
    loop.runUntilIdle();
    EXPECT_TRUE(window->subviews().empty()) << ::testing::PrintToString(kindsOn(*window));
}

TEST_F(EntityTest, ApplicationHandOversReachTheAccountSdk) {
    // The launch counted here is the one from the fixture's constructor. The lifecycle calls below
    // must not add another.
    EXPECT_EQ(sdk.launchCount(), 1);
    EXPECT_EQ(entity->platform_id(), "256");
    EXPECT_TRUE(entity->handleOpenURL("gxapp://back?a=1"));
    EXPECT_TRUE(entity->openURLFromSource("gxapp://back?a=2", "com.example.pay"));
    EXPECT_TRUE(entity->openURLWithOptions("gxapp://back?a=3", json::object()));
    // All three ways of opening a URL hand it to the SDK unchanged and in the order of the calls.
    EXPECT_EQ(sdk.openedUrls(), (std::vector<std::string>{"gxapp://back?a=1", "gxapp://back?a=2", "gxapp://back?a=3"}));
    EXPECT_EQ(entity->supportedInterfaceOrientations(), sdk.supportedInterfaceOrientations());
    entity->applicationWillResignActive();
    entity->applicationDidEnterBackground();
    entity->applicationWillEnterForeground();
    entity->applicationDidBecomeActive();
    entity->applicationWillTerminate();
    EXPECT_EQ(sdk.launchCount(), 1);
}

// A fault counts as known when its kind and its site both match an earlier one; the text plays no
// part. The second call repeats kind 4 at safeString and is dropped, while kind 4 at safeInt is
// new, which leaves three reports.
TEST_F(EntityTest, AFaultIsReportedOncePerKindAndSiteWithItsTypeAndMaskedText) {
    entity->handleCrashException("bad dictionary value token=abcdef0123456789", 4, "safeString");
    entity->handleCrashException("bad dictionary value again", 4, "safeString");
    entity->handleCrashException("bad array", 8, "safeArray");
    entity->handleCrashException("bad dictionary value", 4, "safeInt");
    settle();
    std::vector<json> reports;
    for (const json& request : fake.requests())
        if (request["path"] == "/crash/index") reports.push_back(request);
    ASSERT_EQ(reports.size(), 3u);
    // The three reports travel side by side; their order on the server is not theirs.
    std::multiset<std::string> types;
    std::set<std::string> logs;
    for (const json& report : reports) {
        EXPECT_EQ(report["sign_ok"], true);
        EXPECT_EQ(report["form"]["channelId"], "256");
        types.insert(report["form"]["crashType"].get<std::string>());
        logs.insert(report["form"]["crashLog"].get<std::string>());
    }
    EXPECT_EQ(types, (std::multiset<std::string>{"204", "204", "208"}));
    const std::string masked = platform::maskSecrets("bad dictionary value token=abcdef0123456789");
    // Makes sure the masking changed the text at all; otherwise the comparison below would also
    // hold for an unmasked report.
    EXPECT_NE(masked.find("***"), std::string::npos);
    EXPECT_EQ(logs, (std::set<std::string>{masked, "bad array", "bad dictionary value"}));
}

// Nothing here calls handleCrashException. The entity's own reading of the boot index reply meets
// text where it expects an object and reports that itself.
TEST_F(EntityTest, AMistypedReplyValueMetByAReaderIsReportedAsItsFaultKindOnce) {
    fake.setReply("/boot/index", {{"code", "200"}, {"data", "not an object"}});
    logIn();
    report(roleJson("12"));
    ASSERT_TRUE(pumpUntil([&] { return count("/crash/index") == 1; }));
    const json crash = last("/crash/index");
    EXPECT_EQ(crash["form"]["crashType"], "204");
    EXPECT_EQ(crash["form"]["crashLog"], "safeDictionaryForKeyPath: data is string");
    EXPECT_EQ(crash["sign_ok"], true);
    // The same reader at the same site reports once per run.
    passGuardWindow();
    // Level 13 gets past the repeat check, so the boot index is asked again and the same bad value
    // is read a second time.
    report(roleJson("13"));
    pumpUntil([&] { return count("/boot/index") == 2; });
    settle();
    EXPECT_EQ(count("/crash/index"), 1u);
}

}  // namespace

namespace {

// A manual clock takes the place of real waiting. The entity sits in an inner block so that it is
// destroyed before the loop is shut down.
TEST(EntityGuards, LoginStartsAreDroppedForOneSecond) {
    platform::RunLoop loop(platform::RunLoop::Clock::Manual);
    platform::UrlSession session;
    platform::UrlFetcher fetcher{session, loop};
    gx::NetworkManager net{fetcher, nullptr, {"g-100", "com.example.larch"}};
    hv::StandInHolvet sdk;
    gx::Countdown countdown{loop};
    platform::NotificationCenter notifications{loop};
    {
        gx::VOVCoreEntity entity({loop, net, sdk, {}, nullptr, platform::WallClock::following(loop, 1.7e9), LARCH_GX_BUNDLE_DIR,
                                  countdown, notifications});
        struct Case {
            double at;
            int starts;
        };
        // The second is counted from the last accepted start. The one at 1.2 opens a new window,
        // so 1.5 is dropped and 2.2, a full second later, is accepted. Had the dropped call at 1.5
        // extended the window, 2.2 would be too early.
        for (const Case c : {Case{0, 1}, Case{0.5, 1}, Case{1.2, 2}, Case{1.5, 2}, Case{2.2, 3}}) {
            loop.advanceTo(std::chrono::duration_cast<platform::RunLoop::Duration>(std::chrono::duration<double>(c.at)));
            entity.gxjh_lightLoginStart();
            EXPECT_EQ(sdk.loginViewCount(), c.starts) << c.at;
        }
    }
    loop.shutdown();
}

}  // namespace
