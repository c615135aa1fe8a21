// The game events through the real facade, the tests' game and the real props-mall core: one table
// of "__hs" and the 31 events (message in, what reaches the core, answer out), then the cases the
// table cannot show: a login that ends without tokens, each "__pay" answered once and no window
// purchase reported as one, the logout's rebuild with its dropped answer, and a pay left pending
// at logout.
#include "tests/app/game_events_fixture.h"

#include "app/json.h"
#include "engine/core/external_interface.h"
#include "engine/core/logger.h"
#include "tests/support/log_capture.h"

#include <algorithm>
#include <set>

namespace app::testing {
namespace {

using nlohmann::json;

class GameEventsTest : public GameEventsFixture {};

json parsed(const std::optional<std::string>& text) {
    if (!text) return nullptr;
    return JSON::parse(*text).value_or(json(nullptr));
}

const std::string kRole = R"({"userId":"10001","name":"Ranger","level":3,"serverId":"s-4","serverName":"一区","balance":7})";
const std::string kRoleLevel5 = R"({"userId":"10001","name":"Ranger","level":5,"serverId":"s-4","serverName":"一区"})";
const std::string kOrder = R"({"id":"bill-1","itemId":"gem.60","itemName":"60 gems","cost":"6","ext":"x"})";

TEST_F(GameEventsTest, EveryEventByTable) {
    startGame();
    struct Row {
        const char* event;
        std::string message;
        // Drives the core's other side (the account SDK's windows) after the event, if needed.
        std::function<void()> drive;
        // The answer's name, or none for no answer.
        const char* answerName;
        std::function<void(const json& answer)> check;
    };
    std::size_t loginWindows = 0, roleReports = 0, bootsBefore = 0;
    const Row rows[] = {
        {"__hs", "hello", {}, "__hs",
         [&](const json& a) {
             EXPECT_EQ(a["msg"], "hello");
             EXPECT_EQ(a["client"], "ios");
             EXPECT_TRUE(a["deviceInfo"].is_string());
             EXPECT_FALSE(platformBridge->watchdogArmed());
         }},
        // No tokens yet: a login window, then the tokens.
        {"__login", "", [&] {
             loginWindows = sdk.loginViewCount();
             ASSERT_EQ(loginWindows, 1);
             ASSERT_TRUE(sdk.loginSucceeds(std::string("1700000000"), std::string("alice"), std::string("sig-1")));
         }, "__login",
         [&](const json& a) {
             EXPECT_EQ(a["code"], 0);
             EXPECT_EQ(a["loginArgs"]["super_user_id"], "su-77");
             EXPECT_EQ(a["loginArgs"]["token"], "tok-123456");
             EXPECT_TRUE(platformBridge->gameLogin());
         }},
        // Tokens kept: answered at once, no second window.
        {"__login", "", {}, "__login",
         [&](const json& a) {
             EXPECT_EQ(a["loginArgs"]["token"], "tok-123456");
             EXPECT_EQ(sdk.loginViewCount(), static_cast<int>(loginWindows));
         }},
        {"__init", R"({"appId":"42","sdk":"larch"})", {}, "__support_clipboard",
         [&](const json& a) {
             EXPECT_EQ(a, (json{{"hasClipboard", true}}));
             EXPECT_EQ(platformBridge->appId, 42);
             EXPECT_EQ(platformBridge->sdkName, "larch");
             EXPECT_EQ(platformBridge->messageFromInit, R"({"appId":"42","sdk":"larch"})");
         }},
        {"__device_info", "ignored", {}, "__device_info",
         [&](const json& a) { EXPECT_EQ(a["deviceName"], "Test phone"); }},
        {"__selectServer", R"({"serverId":"s-4","serverName":"一区"})", {}, "__selectServer",
         [&](const json& a) {
             EXPECT_EQ(a, (json{{"code", 1}}));
             EXPECT_EQ(count("/login/enter"), 1u);
         }},
        // A member missing: no answer, nothing reaches the core.
        {"__selectServer", R"({"serverId":"s-4"})", {}, nullptr,
         [&](const json&) { EXPECT_EQ(count("/login/enter"), 1u); }},
        // Register: "enterserver" then "createrole"; the core's 1 s guard drops the second.
        {"__onRegister", kRole, [&] { ASSERT_TRUE(framesUntil([&] { return count("/role/index") == 1; })); }, nullptr,
         [&](const json&) {
             roleReports = count("/role/index");
             EXPECT_EQ(roleReports, 1u);
             EXPECT_TRUE(platformBridge->gameRegister());
             EXPECT_EQ(platformBridge->gameUserLevel(), 3);
             ASSERT_TRUE(platformBridge->userInfo());
             EXPECT_EQ(platformBridge->userInfo()->name, "Ranger");
         }},
        // After a registration the login reports nothing (the core would send a new level).
        {"__onLogin", kRoleLevel5, {}, nullptr,
         [&](const json&) {
             EXPECT_EQ(count("/role/index"), roleReports);
             EXPECT_EQ(platformBridge->gameUserLevel(), 5);
         }},
        // The level the shell saw last: no report.
        {"__onUpdate", kRoleLevel5, {}, nullptr, [&](const json&) { EXPECT_EQ(count("/role/index"), roleReports); }},
        {"__onUpdate", R"({"userId":"10001","name":"Ranger","level":6,"serverId":"s-4","serverName":"一区"})",
         [&] { ASSERT_TRUE(framesUntil([&] { return count("/role/index") == roleReports + 1; })); }, nullptr,
         [&](const json&) {
             EXPECT_EQ(platformBridge->gameUserLevel(), 6);
             const auto requests = fake.requests();
             for (auto it = requests.rbegin(); it != requests.rend(); ++it)
                 if ((*it)["path"] == "/role/index") {
                     EXPECT_EQ((*it)["sign_ok"], true);
                     EXPECT_EQ((*it)["form"]["role_level"], "6");
                     break;
                 }
         }},
        {"__onServerSelect", R"({"serverName":"二区"})", {}, nullptr,
         [&](const json&) { EXPECT_EQ(platformBridge->userInfo()->serverName, "一区"); }},
        {"__preCreate", R"({"sex":"f"})", {}, nullptr, [&](const json&) { EXPECT_EQ(platformBridge->userInfo()->sex, "f"); }},
        {"__onMission", R"({"name":"Other"})", {}, nullptr,
         [&](const json&) { EXPECT_EQ(platformBridge->userInfo()->name, "Ranger"); }},
        {"__onCustomEvent", R"({"customEventKey":"k","name":"Other"})", {}, nullptr,
         [&](const json&) { EXPECT_EQ(platformBridge->userInfo()->name, "Ranger"); }},
        {"__open_forum", "{}", {}, nullptr, {}},
        {"__gm_service", "{}", {}, nullptr, {}},
        {"__user_center", "{}", {}, nullptr, {}},
        {"__preEnter", R"({"vip":2})", {}, nullptr, [&](const json&) { EXPECT_EQ(platformBridge->userInfo()->vip, 2); }},
        {"__bind_phone", "{}", {}, nullptr, {}},
        {"__getAuthInfo", "{}", {}, nullptr, {}},
        {"__openAuth", "{}", {}, nullptr, {}},
        {"__login_success", "{}", {}, nullptr, {}},
        {"__share", "{}", {}, nullptr, {}},
        {"__market_feedback", "{}", {}, nullptr, {}},
        {"__set_share_info", "share me", {}, nullptr, [&](const json&) { EXPECT_EQ(platformBridge->shareString(), "share me"); }},
        {"__open_url", "https://example.test/page", {}, nullptr,
         [&](const json&) { EXPECT_EQ(opened, std::vector<std::string>{"https://example.test/page"}); }},
        {"__open_url", "file:///etc/passwd", {}, nullptr, [&](const json&) { EXPECT_EQ(opened.size(), 1u); }},
        {"__clipboard", "copied text", {}, "__clipboard_rs",
         [&](const json& a) {
             EXPECT_EQ(a, (json{{"code", 0}}));
             EXPECT_EQ(services->pasteboard().string(), "copied text");
         }},
        {"__initInst", "", {}, nullptr, [&](const json&) { EXPECT_EQ(initInst, 1); }},
        {"__event", R"({"eventName":"customEvent","eventValue":"v"})", {}, nullptr, {}},
        {"__event", "not json", {}, nullptr, {}},
        // Paid: the answer carries the game's own message.
        {"__pay", kOrder, [&] {
             ASSERT_TRUE(framesUntil([&] { return sdk.payRequests().size() == 1; }));
             ASSERT_TRUE(sdk.payEnds(true));
         }, "__pay",
         [&](const json& a) {
             EXPECT_EQ(a["code"], 0);
             EXPECT_EQ(a["data"], kOrder);
             EXPECT_EQ(count("/order/index"), 1u);
         }},
        {"__pay", kOrder, [&] {
             ASSERT_TRUE(framesUntil([&] { return sdk.payRequests().size() == 2; }));
             ASSERT_TRUE(sdk.payEnds(false));
         }, "__pay", [&](const json& a) { EXPECT_EQ(a["code"], 402); }},
        // The openers ask the boot index for their window's lists.
        {"__openGmShop", "{}", {}, nullptr, [&](const json&) { EXPECT_EQ(count("/boot/index"), bootsBefore + 1); }},
        {"__openResourceStore", "{}", {}, nullptr, [&](const json&) { EXPECT_EQ(count("/boot/index"), bootsBefore + 1); }},
        {"__openSuperDiscount", "{}", {}, nullptr, [&](const json&) { EXPECT_EQ(count("/boot/index"), bootsBefore + 1); }},
    };
    std::set<std::string> covered{"__hs"};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.event) + " " + row.message);
        covered.insert(row.event);
        bootsBefore = count("/boot/index");
        send(row.event, row.message);
        if (row.drive) row.drive();
        if (HasFatalFailure()) return;
        json answer = nullptr;
        if (row.answerName) {
            const auto text = this->answer(row.answerName);
            ASSERT_TRUE(text) << ::testing::PrintToString(answers());
            answer = parsed(text);
        } else {
            settle(5);
            EXPECT_TRUE(answers().empty()) << ::testing::PrintToString(answers());
        }
        if (row.check) row.check(answer);
        passGuards();
    }
    // "__doLogout" has its own test below.
    EXPECT_EQ(covered.size(), kGameEvents.size());
}

TEST_F(GameEventsTest, ALoginThatEndsWithoutTokensShowsLoginFail) {
    startGame();
    send("__login", "");
    ASSERT_EQ(sdk.loginViewCount(), 1);
    // The login completes without a login record (a platform whose core answered nothing).
    platformBridge->gameAfterLogin();
    settle(5);
    EXPECT_TRUE(answers().empty());
    ASSERT_TRUE(pumpUntil([&] { return !alerts().empty(); }));
    EXPECT_EQ(alerts().back().title, "Login failed");
}

// A platform whose login ends with a chosen code, so that the "__login" answer handler sees it.
class LoginCodeBridge : public ZEDazuzuzeZuziriro {
public:
    using ZEDazuzuzeZuziriro::ZEDazuzuzeZuziriro;
    void login(EventCallback callback) override { callback(code, ""); }
    int code = 0;
};

TEST_F(GameEventsTest, ALoginEndingWithAFailureCodeShowsItsMessageAndAnswersNothing) {
    auto refusing = std::make_shared<LoginCodeBridge>(bridgeServices(), PlatformServices{entity.get(), &services->pasteboard()});
    platformBridge = refusing;
    bridge = refusing;
    startGame();
    const struct {
        int code;
        const char* shown;
    } rows[] = {{-5, "Please log in"}, {-1, "Login failed"}, {-4, "Login failed"}, {-6, "Login failed"}, {1, "Login failed"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        refusing->code = row.code;
        send("__login", "");
        settle(5);
        EXPECT_TRUE(answers().empty()) << ::testing::PrintToString(answers());
        ASSERT_TRUE(pumpUntil([&] { return alerts().size() == 1; }));
        EXPECT_EQ(alerts().front().title, row.shown);
        ASSERT_TRUE(services->alerts().dismiss(alerts().front().id, 0));
        loop.runUntilIdle();
    }
    // Code 0 from the same path is answered, with no alert.
    refusing->code = 0;
    send("__login", "");
    EXPECT_TRUE(answer("__login"));
    EXPECT_TRUE(alerts().empty());
}

// A purchase in a props-mall window is placed under the mall's own order number: the game did not
// ask for it and hears nothing of it, before or after its own "__pay", which is answered once, where
// every later window purchase was answered as the last "__pay" with that bill's message again.
TEST_F(GameEventsTest, EachPayIsAnsweredOnceAndWindowPurchasesAreNotReportedAsOne) {
    ASSERT_NO_FATAL_FAILURE(playAs(kRole));
    size_t placed = 0;
    const auto reachesTheCashier = [&] {
        ++placed;
        return framesUntil([&] { return sdk.payRequests().size() == placed; });
    };
    // A window's order, as the discount window places it through the core.
    const auto windowPurchase = [&](const char* mallOrder, bool paid) {
        const std::string order = R"({"id":")" + std::string(mallOrder) + R"(","itemId":"7","itemName":"限购礼包","cost":6})";
        entity->gxjh_superOrder(json::parse(ZEDazuzuzeZuziriro::payOrderText(VADidIdod(order))));
        ASSERT_TRUE(reachesTheCashier());
        mark = seen.size();
        ASSERT_TRUE(sdk.payEnds(paid));
        settle(10);
        EXPECT_TRUE(answers().empty()) << mallOrder << ": " << ::testing::PrintToString(answers());
        passGuards();
    };
    windowPurchase("GX20261213001", true);

    const std::string failing = R"({"id":"bill-2","itemId":"gem.6","itemName":"6 gems","cost":1})";
    send("__pay", failing);
    ASSERT_TRUE(reachesTheCashier());
    ASSERT_TRUE(sdk.payEnds(false));
    EXPECT_EQ(parsed(answer("__pay")), (json{{"code", 402}, {"data", failing}}));
    passGuards();
    windowPurchase("GX20261213002", true);
    windowPurchase("GX20261213003", false);

    const std::string paying = R"({"id":"bill-3","itemId":"gem.6","itemName":"6 gems","cost":1})";
    send("__pay", paying);
    ASSERT_TRUE(reachesTheCashier());
    ASSERT_TRUE(sdk.payEnds(true));
    EXPECT_EQ(parsed(answer("__pay")), (json{{"code", 0}, {"data", paying}}));
    // The core telling that bill's result again: the game was answered already.
    mark = seen.size();
    platformBridge->delegate()->getPaySuccessCallBack(json{{"order_id", "AGG-3"}, {"cpOrder", "bill-3"}});
    settle(10);
    EXPECT_TRUE(answers().empty()) << ::testing::PrintToString(answers());
    passGuards();
    windowPurchase("GX20261213004", true);
}

TEST_F(GameEventsTest, LogoutRebuildsTheEngineAndTheAnswerIsDropped) {
    startGame();
    logIn();
    ASSERT_TRUE(platformBridge->loginTokens());
    const auto* before = facade.get();
    send("__doLogout", "");
    EXPECT_EQ(sdk.logoutCount(), 1);
    EXPECT_EQ(observed, (std::vector<std::string>{"", "true"}));
    EXPECT_NE(facade.get(), before);
    EXPECT_FALSE(platformBridge->gameLogin());
    EXPECT_FALSE(platformBridge->loginTokens());
    // The new engine's game has not started: the answer went nowhere.
    settle(5);
    EXPECT_TRUE(answers().empty());

    // Server entry waits for the next login.
    platformBridge->canEnterServer("s-4", "一区", [](int, const std::string&) { ADD_FAILURE() << "answered"; });
    EXPECT_EQ(count("/login/enter"), 0u);
}

// A "__pay" still waiting when the player logs out belongs to the game that asked: the logout ends
// it, and the core's later result for that bill reaches the next login's game not at all, where
// that game heard it as its own; the new game's own pay is answered as before.
TEST_F(GameEventsTest, APayLeftPendingAtLogoutIsNotAnsweredToTheNextGame) {
    ASSERT_NO_FATAL_FAILURE(playAs(kRole));
    larch::testing::LogCapture log(larch::LOG_INFO);
    const std::string old = R"({"id":"old-1","itemId":"gem.6","itemName":"6 gems","cost":1})";
    send("__pay", old);
    ASSERT_TRUE(framesUntil([&] { return sdk.payRequests().size() == 1; }));

    send("__doLogout", "");
    ASSERT_EQ(observed, (std::vector<std::string>{"", "true"}));
    EXPECT_TRUE(log.has("", "pay old-1 ended by the logout: answered as failed"));
    // The next login's game.
    seen.clear();
    platformBridge->connectLarch({});
    platformBridge->bindGameEvents({});
    facade->startGame(server.url("/index.html?hs=0"));
    ASSERT_TRUE(framesUntilSeen("loaded|"));
    logIn();
    send("__onLogin", kRole);
    passGuards();

    // The cashier the old game opened ends now, and the core reports that bill (as it does when
    // the order's reply reached it after the logout).
    mark = seen.size();
    ASSERT_TRUE(sdk.payEnds(true));
    platformBridge->delegate()->getPaySuccessCallBack(json{{"order_id", "AGG-1"}, {"cpOrder", "old-1"}});
    settle(10);
    EXPECT_TRUE(answers().empty()) << ::testing::PrintToString(answers());

    const std::string own = R"({"id":"new-1","itemId":"gem.6","itemName":"6 gems","cost":1})";
    passGuards();
    send("__pay", own);
    ASSERT_TRUE(framesUntil([&] { return sdk.payRequests().size() == 2; }));
    ASSERT_TRUE(sdk.payEnds(true));
    EXPECT_EQ(parsed(answer("__pay")), (json{{"code", 0}, {"data", own}}));
}

TEST_F(GameEventsTest, RechargeFromTheGiftsWindowIsAnsweredWithOrWithoutAnEarlierOpen) {
    startGame();
    // The tests' game reports only the answers it knows; this one is read where it leaves the host.
    std::vector<std::string> toGame;
    larch::ExternalInterface::setNotificationObserver([&](std::string_view op, std::string_view name, std::string_view value) {
        if (op == "calljs" && name == "__openGmShop") toGame.push_back(std::string(value));
    });
    auto delegate = platformBridge->delegate();
    delegate->rechargeCallBack("openChargeView");
    settle();
    EXPECT_EQ(toGame, std::vector<std::string>{""});
    send("__openGmShop", "{}");
    delegate->rechargeCallBack("openChargeView");
    settle();
    EXPECT_EQ(toGame, (std::vector<std::string>{"", ""}));
    larch::ExternalInterface::setNotificationObserver({});
}

TEST_F(GameEventsTest, TokensNeverReachTheLog) {
    startGame();
    larch::testing::LogCapture log(larch::LOG_INFO);
    logIn();
    send("__login", "");
    ASSERT_TRUE(answer("__login"));
    // A game that puts a token into its pay message and its share text.
    send("__pay", R"({"id":"b9","itemId":"gem","itemName":"Gems","cost":1,"token":"game-secret-token"})");
    send("__login_success", R"({"access_token":"game-secret-token"})");
    bool sawLogin = false;
    for (const auto& line : log.all()) {
        if (line.text.find("__test_send") != std::string::npos) continue;  // the test's own channel
        EXPECT_EQ(line.text.find("tok-123456"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("game-secret-token"), std::string::npos) << line.text;
        sawLogin = sawLogin || line.text.find("登录结果回调") != std::string::npos;
    }
    EXPECT_TRUE(sawLogin) << "the login record's line was written, masked";
    EXPECT_TRUE(log.has("", "payInfoString:"));
}

// Tokens a level down: a "data" object holding one, and a message that carries another message as
// JSON text (the "__pay" answer's "data", the "__hs" answer's "msg").
TEST_F(GameEventsTest, TokensInsideNestedMessagesNeverReachTheLog) {
    ASSERT_NO_FATAL_FAILURE(playAs(kRole));
    larch::testing::LogCapture log(larch::LOG_INFO);
    send("__hs", R"({"data":{"token":"nested-secret-1"}})");
    ASSERT_TRUE(answer("__hs"));
    const std::string order =
        R"({"id":"b9","itemId":"gem","itemName":"Gems","cost":1,"ext":"{\"session\":{\"access_token\":\"nested-secret-2\"}}"})";
    send("__pay", order);
    ASSERT_TRUE(framesUntil([&] { return sdk.payRequests().size() == 1; }));
    ASSERT_TRUE(sdk.payEnds(true));
    ASSERT_TRUE(answer("__pay"));
    EXPECT_NE(parsed(answer("__pay"))["data"].get<std::string>().find("nested-secret-2"), std::string::npos)
        << "the game gets its own message back unmasked";
    int answersLogged = 0;
    for (const auto& line : log.all()) {
        if (line.text.find("__test_send") != std::string::npos) continue;  // the test's own channel
        EXPECT_EQ(line.text.find("nested-secret"), std::string::npos) << line.text;
        answersLogged += line.text.find("callLarchEvent event:__hs") != std::string::npos ||
                         line.text.find("callLarchEvent event:__pay") != std::string::npos;
    }
    EXPECT_EQ(answersLogged, 2) << "both answers were logged, masked";
}

// The app bundle's sample game, served by the mall fake as the demo serves it, against the
// platform: each answer makes it send the next step, and it ends having paid.
TEST_F(GameEventsTest, TheSampleGamePlaysItsStepsOnTheAnswers) {
    fake.serveFolder("/game/", larch::testing::sourceRoot() / "samples/app/code");
    std::vector<std::string> fromGame, toGame;
    makeFacade();
    platformBridge->connectLarch({});
    platformBridge->bindGameEvents([this] { ++initInst; });
    facade->startGame(mallServer.url("/game/index.html"));
    // After the start, which installs the player's own observer.
    larch::ExternalInterface::setNotificationObserver([&](std::string_view op, std::string_view name, std::string_view) {
        if (name.starts_with("@")) return;
        if (op == "callnative") fromGame.emplace_back(name);
        if (op == "calljs") toGame.emplace_back(name);
    });
    ASSERT_TRUE(framesUntil([&] { return sdk.loginViewCount() == 1; })) << ::testing::PrintToString(fromGame);
    EXPECT_FALSE(platformBridge->watchdogArmed()) << "the handshake was answered";
    ASSERT_TRUE(sdk.loginSucceeds(std::string("1700000000"), std::string("alice"), std::string("sig-1")));
    // Login answered, server checked, role reported, then (three seconds on the game's clock later)
    // the order reaches the cashier.
    ASSERT_TRUE(framesUntil([&] { return count("/role/index") == 1; })) << ::testing::PrintToString(fromGame);
    ASSERT_TRUE(framesUntil([&] { return sdk.payRequests().size() == 1; })) << ::testing::PrintToString(fromGame);
    ASSERT_TRUE(sdk.payEnds(true));
    ASSERT_TRUE(framesUntil([&] { return std::count(toGame.begin(), toGame.end(), "__pay") == 1; }));
    settle();
    larch::ExternalInterface::setNotificationObserver({});
    EXPECT_EQ(fromGame, (std::vector<std::string>{"__hs", "__login", "__selectServer", "__onLogin", "__pay"}));
    EXPECT_EQ(toGame, (std::vector<std::string>{"__hs", "__login", "__selectServer", "__pay"}));
    EXPECT_EQ(count("/role/index"), 1u);
    EXPECT_EQ(count("/order/index"), 1u);
}

}  // namespace
}  // namespace app::testing
