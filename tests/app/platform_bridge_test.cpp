// The platform bridge over the real facade and the tests' game: the handshake and its watchdog on
// the virtual clock, the configuration request against a loopback server, alerts, the user
// record and the address opener.
#include "tests/app/shell_fixture.h"

#include "app/event_observer.h"
#include "app/json.h"
#include "tests/support/log_capture.h"

namespace app::testing {
namespace {

using nlohmann::json;

class PlatformBridgeTest : public ShellFixture {};

// The handshake arrives one virtual second before the 120 second limit. The test then runs the
// clock past that limit to show that the timer was really cancelled, not merely delayed.
TEST_F(PlatformBridgeTest, AHandshakeAt119SecondsIsAnsweredAndTheWatchdogStops) {
    auto bridge = makeBridge();
    larch::LarchNativeIOS& larch = makeFacade();
    std::vector<std::string> completed;
    // Code and text are joined into one string, so a single comparison further down covers both:
    // "0" followed by the answer.
    bridge->connectLarch([&](int code, const std::string& text) { completed.push_back(std::to_string(code) + text); });
    ASSERT_TRUE(bridge->watchdogArmed());
    loop.advance(119.0);
    // The watchdog is already armed by connectLarch at this point, so the time before the game
    // starts counts against the limit too.
    larch.startGame(server.url("/index.html"));
    ASSERT_TRUE(framesUntilSeen("__hs|")) << ::testing::PrintToString(seen);
    EXPECT_FALSE(bridge->watchdogArmed());
    EXPECT_TRUE(alerts().empty());

    // The page reports what it received as lines of a name, a bar and the text. Cutting five
    // characters removes "__hs|" and leaves the JSON answer.
    std::string answerText;
    for (const std::string& line : seen)
        if (line.rfind("__hs|", 0) == 0) answerText = line.substr(5);
    const auto answer = JSON::parse(answerText);
    ASSERT_TRUE(answer && answer->is_object()) << answerText;
    EXPECT_EQ((*answer)["msg"], "game ready");
    EXPECT_EQ((*answer)["isDebug"], false);
    EXPECT_EQ((*answer)["davUd"], 0);
    EXPECT_EQ((*answer)["client"], "ios");
    ASSERT_TRUE((*answer)["deviceInfo"].is_string());  // JSON inside a text, not an object
    // The device record was written as JSON and then stored as a string member, so it needs a
    // second parse of its own.
    const auto device = JSON::parse((*answer)["deviceInfo"].get<std::string>());
    ASSERT_TRUE(device);
    EXPECT_EQ((*device)["deviceName"], "Test phone");
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0], "0" + answerText);

    // This brings the clock to at least 129 s, beyond the 120 s at which an armed watchdog would
    // have raised its alert.
    loop.advance(10.0);
    EXPECT_TRUE(alerts().empty());
    EXPECT_TRUE(exits.empty());
    EXPECT_FALSE(bridge->startFailure());
}

// Both delays are checked from each side: nothing at 119.9 s and the alert at 120 s, then nothing
// 1.9 s after the tap and the exit at 2 s.
TEST_F(PlatformBridgeTest, WithoutAHandshakeTheAlertComesAt120SecondsAndTheProcessEndsTwoSecondsAfterTheTap) {
    auto bridge = makeBridge();
    makeFacade();
    bridge->connectLarch({});
    loop.advance(119.9);
    EXPECT_TRUE(alerts().empty());
    loop.advance(0.1);
    loop.runUntilIdle();
    const auto shown = alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Start failed");
    EXPECT_EQ(shown[0].message, "Please restart the game");
    EXPECT_EQ(shown[0].buttonTitles, std::vector<std::string>{"OK"});
    // What a run that ends here reports.
    EXPECT_EQ(bridge->startFailure(),
              "the game at " + bridge->getGameRunnerUrl() + " did not answer the app's handshake within 120 s");

    // The two second countdown starts with the tap, not with the alert. Half a minute without a
    // tap must therefore leave the process running.
    loop.advance(30.0);
    EXPECT_TRUE(exits.empty());  // the alert waits for the player
    ASSERT_TRUE(services->alerts().dismiss(shown[0].id, 0));
    loop.runUntilIdle();
    loop.advance(1.9);
    EXPECT_TRUE(exits.empty());
    loop.advance(0.1);
    // The process ends with code 0 even though the start failed; the reason is only available
    // through startFailure.
    EXPECT_EQ(exits, std::vector<int>{0});
}

// The first timer is due at 120 s and the second, armed at 100 s, at 220 s. The clock stops at 130
// s, where a surviving first timer would already have raised an alert, and then at 220 s, where
// exactly one is expected.
TEST_F(PlatformBridgeTest, ARebuiltEngineRearmsTheWatchdogAndTheOldTimerNeverFires) {
    auto bridge = makeBridge();
    makeFacade();
    bridge->connectLarch({});
    loop.advance(100.0);
    // The old engine has to be gone before the next facade is made, and connectLarch must be
    // called again because it is the call that arms a new watchdog.
    facade->destroy();
    makeFacade();
    bridge->connectLarch({});
    loop.advance(30.0);  // past the first timer's 120 s
    loop.runUntilIdle();
    EXPECT_TRUE(alerts().empty());
    loop.advance(90.0);
    loop.runUntilIdle();
    EXPECT_EQ(alerts().size(), 1u);
}

TEST_F(PlatformBridgeTest, ConfigurationRepliesWithAGameAddressAreAcceptedWhateverTheirCode) {
    // A row has either an address or a log line. The reply is accepted in the first case and
    // refused in the second, and failure is only read for refused rows.
    struct Case {
        const char* reply;
        const char* address;  // null: refused with the log line
        const char* logLine;
        // Why the game then cannot start, after the request's address.
        const char* failure = nullptr;
    };
    constexpr const char* kNoAddress = "was answered without a game address (data.game_url)";
    // The members are checked in the order code, data, game_url, and the first bad one names the
    // failure. "code" only has to exist: 1 and "x" pass, while a usable address without it is
    // refused. The bare 5 is valid JSON but has no members, so it already fails at "code". Of the
    // schemes tried, http, https and file pass, while javascript and ftp are refused.
    const Case cases[] = {
        {R"({"code":0,"data":{"game_url":"http://g/index.html"}})", "http://g/index.html", nullptr},
        {R"({"code":1,"data":{"game_url":"https://g/index.html","other":2}})", "https://g/index.html", nullptr},
        {R"({"code":"x","data":{"game_url":"file://a:8/g/index.html"}})", "file://a:8/g/index.html", nullptr},
        {R"({"data":{"game_url":"http://g/"}})", nullptr, "GetGameMainUrl dict code error", "was answered without \"code\""},
        {R"(5)", nullptr, "GetGameMainUrl dict code error", "was answered without \"code\""},
        {R"({"code":0})", nullptr, "GetGameMainUrl data error", "was answered without \"data\""},
        {R"({"code":0,"data":"http://g/"})", nullptr, "GetGameMainUrl data error", "was answered without \"data\""},
        {R"({"code":0,"data":{}})", nullptr, "GetGameMainUrl game_url error", kNoAddress},
        {R"({"code":0,"data":{"game_url":7}})", nullptr, "GetGameMainUrl game_url error", kNoAddress},
        {R"({"code":0,"data":{"game_url":"javascript:void 0"}})", nullptr, "GetGameMainUrl game_url error", kNoAddress},
        {R"({"code":0,"data":{"game_url":"ftp://g/index.html"}})", nullptr, "GetGameMainUrl game_url error", kNoAddress},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // Each row gets a new bridge, so an address or failure kept from the row before cannot
        // satisfy the checks.
        auto bridge = makeBridge();
        setConfigReply(c.reply);
        larch::testing::LogCapture log;
        std::vector<std::string> answers;
        bool logged = false;
        bridge->requestBaseGameInfo([&](int code, const std::string& url) { answers.push_back(std::to_string(code) + " " + url); });
        // A refused reply never calls the callback, so waiting for an answer alone would run into
        // the time limit. The log line is the signal for those rows.
        ASSERT_TRUE(pumpUntil([&] { return !answers.empty() || (c.logLine && log.has("", c.logLine)); }));
        // Draining the loop gives a wrongly posted callback or alert the chance to appear before
        // the checks below expect none.
        loop.runUntilIdle();
        logged = c.logLine && log.has("", c.logLine);
        if (c.address) {
            EXPECT_EQ(answers, std::vector<std::string>{std::string("0 ") + c.address});
            EXPECT_EQ(bridge->getGameRunnerUrl(), c.address);
            EXPECT_FALSE(bridge->startFailure());
        } else {
            EXPECT_TRUE(answers.empty());
            EXPECT_TRUE(logged);
            // After a refusal no address is stored, so the optional stays empty.
            EXPECT_FALSE(bridge->gameRunnerUrl());
            EXPECT_EQ(bridge->startFailure(),
                      "the configuration request " + server.url("/v1/orchidway/appConfig?appid=100&zt=ios") + " " + c.failure);
        }
        // A well-formed reply with the wrong content is only logged. The retry alert belongs to
        // failed requests and to replies that are not JSON, as the tests further down show.
        EXPECT_TRUE(alerts().empty());
    }
    // The loop looks at the requests of all rows together: each must have carried the same
    // application id and platform.
    for (const std::string& query : configRequests()) EXPECT_EQ(query, "100,ios");
}

// A bridge whose configuration address can be pointed elsewhere between requests.
class MovableBridge : public DIVarazaro {
public:
    using DIVarazaro::DIVarazaro;
    // The address is built from base on each call, so changing base while an alert is open
    // redirects the retry that its tap starts.
    std::string GetGameMainUrl() const override { return base + kConfigPath; }
    std::string base;
};

TEST_F(PlatformBridgeTest, AnUnreachableServerOrGarbageGivesAnAlertWhoseTapRetries) {
    auto bridge = makeBridge<MovableBridge>();
    // Starting and stopping a server yields a real port number on which nothing listens any more,
    // so the connection fails without depending on a fixed port.
    LoopbackHttpServer closed;
    closed.start();
    closed.stop();
    bridge->base = "http://127.0.0.1:" + std::to_string(closed.port());
    std::vector<std::string> answers;
    bridge->requestBaseGameInfo([&](int, const std::string& url) { answers.push_back(url); });
    // Round 0 taps with the dead address still in place, which must lead to a second network
    // alert. Round 1 repairs the address before its tap, so the third request reaches the live
    // server.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(pumpUntil([&] { return alerts().size() == 1; }));
        const auto shown = alerts();
        EXPECT_EQ(shown[0].title, "网络错误");
        EXPECT_FALSE(shown[0].message.empty());
        const std::string request = bridge->base + "/v1/orchidway/appConfig?appid=100&zt=ios";
        EXPECT_EQ(bridge->startFailure(), "the configuration request " + request + " failed: " + shown[0].message);
        // The address and the reply have to be set before the alert is dismissed, because the tap
        // itself sends the next request.
        if (round == 1) {
            // The next try reaches the live server, which answers garbage.
            bridge->base = "http://127.0.0.1:" + std::to_string(server.port());
            setConfigReply("<html>busy</html>");
        }
        ASSERT_TRUE(services->alerts().dismiss(shown[0].id, 0));
        // The tap is handled on the loop. Draining it here lets the dismissed alert go before the
        // next round waits for exactly one.
        loop.runUntilIdle();
    }
    // The title is part of the condition because a further network alert would also make the count
    // one. Only the data error proves that the live server answered.
    ASSERT_TRUE(pumpUntil([&] { return alerts().size() == 1 && alerts()[0].title == "数据错误"; }));
    EXPECT_EQ(alerts()[0].message, "点击重试");
    EXPECT_EQ(bridge->startFailure(), "the configuration request " + bridge->base +
                                          "/v1/orchidway/appConfig?appid=100&zt=ios was answered with no JSON (HTTP status 200)");
    setConfigReply(R"({"code":0,"data":{"game_url":"http://g/index.html"}})");
    ASSERT_TRUE(services->alerts().dismiss(alerts()[0].id, 0));
    ASSERT_TRUE(pumpUntil([&] { return !answers.empty(); }));
    EXPECT_EQ(answers, std::vector<std::string>{"http://g/index.html"});
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(bridge->listedAlertCount(), 0u);
    // A successful retry clears the failure recorded by the earlier attempts, so a later report
    // does not blame a request that has since recovered.
    EXPECT_FALSE(bridge->startFailure());
}

TEST_F(PlatformBridgeTest, AConfigurationNestedTooDeeplyIsGarbageAndNothingOfItIsLogged) {
    // The brackets are balanced, so the reply is correct JSON apart from its depth of 100000
    // arrays. A parser without a depth limit could exhaust the stack here.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    auto bridge = makeBridge();
    setConfigReply(R"({"code":0,"data":{"game_url":"http://g/index.html"},"extra":)" + deep + "}");
    larch::testing::LogCapture log;
    std::vector<std::string> answers;
    bridge->requestBaseGameInfo([&](int, const std::string& url) { answers.push_back(url); });
    ASSERT_TRUE(pumpUntil([&] { return alerts().size() == 1; }));
    EXPECT_EQ(alerts()[0].title, "数据错误");
    // The valid game_url stands before the deep part, yet it must not be used: the reply is
    // accepted or refused as a whole.
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(log.has("", "GetGameMainUrl dict error"));
    EXPECT_FALSE(log.has("", "[[[[")) << "the reply is not copied into the log";
}

TEST_F(PlatformBridgeTest, TheDefaultGameAddressIsDecodedFromItsPrefixedForm) {
    struct Case {
        std::string encoded;
        std::string address;
    };
    // The first two rows decode to real addresses. The third has the prefix but a rest that cannot
    // be decoded, and the fourth is shorter than the prefix itself; both give an empty address
    // instead of an error.
    const Case cases[] = {
        {AppSettings::encodeAddress("http://game.test/index.html"), "http://game.test/index.html"},
        {AppSettings().encodedGameAddress, "https://game.larch.invalid/index.html"},
        {"LarchGame:@@@@", ""},
        {"short", ""},
    };
    for (const Case& c : cases) {
        BridgeServices services = bridgeServices();
        // The setting is changed before the services are moved into the bridge; afterwards this
        // local object no longer holds them.
        services.settings.encodedGameAddress = c.encoded;
        auto made = std::make_shared<DIVarazaro>(std::move(services));
        EXPECT_EQ(made->getGameRunnerUrl(), c.address) << c.encoded;
    }
}

TEST_F(PlatformBridgeTest, ListedAlertsCallBackOnceWithTheButtonIndexAndHiddenOnesNever) {
    auto bridge = makeBridge();
    std::vector<std::string> calls;
    const auto first = bridge->showAlert("T", "M", [&](std::size_t i) { calls.push_back("first " + std::to_string(i)); },
                                         "Cancel", {"A", "B"});
    // With no button titles given, the alert gets a single "OK".
    const auto second = bridge->showAlert("T2", "", [&](std::size_t i) { calls.push_back("second " + std::to_string(i)); });
    bridge->showError("E", "plain");
    loop.runUntilIdle();
    auto shown = alerts();
    ASSERT_EQ(shown.size(), 3u);
    // The cancel title comes first, so the indices are 0 for "Cancel", 1 for "A" and 2 for "B".
    // The dismissal with 2 below is therefore a tap on "B".
    EXPECT_EQ(shown[0].buttonTitles, (std::vector<std::string>{"Cancel", "A", "B"}));
    EXPECT_EQ(shown[0].buttonStyles[0], platform::AlertButtonStyle::Cancel);
    EXPECT_EQ(shown[1].buttonTitles, std::vector<std::string>{"OK"});
    // Three alerts are visible but only two are listed, because showError has no callback to keep.
    EXPECT_EQ(bridge->listedAlertCount(), 2u);

    ASSERT_TRUE(services->alerts().dismiss(first, 2));
    loop.runUntilIdle();
    EXPECT_EQ(calls, std::vector<std::string>{"first 2"});
    // The first alert left the list when it was answered, so a second click reported for the same
    // id finds no callback and must change nothing.
    bridge->alertViewClickedButtonAtIndex(first, 1);  // no longer listed
    // Hiding takes the alert off the screen and out of the list without calling back, so "second"
    // never appears in calls.
    bridge->hideAlert(second);
    loop.runUntilIdle();
    EXPECT_EQ(calls, std::vector<std::string>{"first 2"});
    EXPECT_EQ(bridge->listedAlertCount(), 0u);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].title, "E");

    bridge->showAlert("X", "", [&](std::size_t) { calls.push_back("x"); });
    bridge->showAlert("Y", "", [&](std::size_t) { calls.push_back("y"); });
    // Without an id, all listed alerts are hidden at once. The plain error "E" is not listed and
    // stays, which is why one alert remains.
    bridge->hideAlert(std::nullopt);
    loop.runUntilIdle();
    EXPECT_EQ(alerts().size(), 1u);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(PlatformBridgeTest, OnlyWebAddressesAreOpened) {
    auto bridge = makeBridge();
    struct Case {
        const char* address;
        bool opened;
    };
    const Case cases[] = {
        {"https://forum.test/a?b=1&c=2", true},
        {"http://forum.test/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"sms:10086", false},
        {"x; rm -rf /", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(bridge->openUrlWithString(c.address), c.opened) << c.address;
    // Accepted addresses reach the opener unchanged, including ? and &, and a refused one never
    // gets there.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://forum.test/a?b=1&c=2", "http://forum.test/"}));
}

// Level 0 counts as not given, so the second message adds the name but keeps level 5. The custom
// event does not touch the record, since uid stays "u1". For a payment it is the second text that
// is merged, which brings vip 3.
TEST_F(PlatformBridgeTest, RoleHooksMergeIntoTheUserRecord) {
    auto bridge = makeBridge();
    bridge->onRoleLoginWithString(R"({"uid":"u1","level":5,"serverId":"s1"})");
    bridge->onUpInfoWithString(R"({"level":0,"name":"Ann"})");
    bridge->onCustomEventWithString(R"({"uid":"other"})");
    bridge->onPayWithString(R"({"id":"b"})", R"({"vip":3})");
    ASSERT_TRUE(bridge->userInfo());
    EXPECT_EQ(bridge->userInfo()->uid, "u1");
    EXPECT_EQ(bridge->userInfo()->level, 5);
    EXPECT_EQ(bridge->userInfo()->name, "Ann");
    EXPECT_EQ(bridge->userInfo()->vip, 3);
    bridge->resetUserInfo();
    EXPECT_FALSE(bridge->userInfo());
}

TEST_F(PlatformBridgeTest, EventsReachTheGameOnlyOnceItHasStartedAndItsEventsReachTheBridge) {
    auto bridge = makeBridge();
    larch::LarchNativeIOS& larch = makeFacade();
    std::vector<std::string> received;
    bridge->addLarchEvent("__pay", [&](int code, const std::string& text) { received.push_back(std::to_string(code) + text); });
    // An event sent before the start is discarded, not queued. The loop at the end looks through
    // everything the page saw for this text.
    bridge->runLarchEvent("__login", "dropped");  // before the start
    bridge->sendEvent("", "ignored");
    larch.startGame(server.url("/index.html?hs=0"));
    // Events are only sent once the page has reported that it loaded; earlier ones could be lost
    // and fail the waits below for the wrong reason.
    ASSERT_TRUE(framesUntilSeen("loaded|"));
    bridge->sendEvent("level", "3");
    bridge->callBeSwitchUser();
    // This asks the page to send a "__pay" event back. The value is JSON inside a string, hence
    // the escaped quotes, and it reaches the listener as plain text with code 0.
    bridge->runLarchEvent("__test_send", R"({"name":"__pay","value":"{\"id\":\"b1\"}"})");
    ASSERT_TRUE(framesUntilSeen("__switch_user|"));
    ASSERT_TRUE(framesUntilSeen("__event|"));
    // The page's report and the bridge's listener are separate paths, so the listener needs its
    // own wait.
    ASSERT_TRUE(framesUntil([&] { return !received.empty(); }));
    EXPECT_EQ(received, std::vector<std::string>{"0{\"id\":\"b1\"}"});
    for (const std::string& line : seen) {
        EXPECT_EQ(line.find("dropped"), std::string::npos);
        if (line.rfind("__event|", 0) == 0) {
            // Eight characters are cut, the length of "__event|".
            const auto event = JSON::parse(line.substr(8));
            ASSERT_TRUE(event);
            EXPECT_EQ(*event, (json{{"eventName", "level"}, {"eventValue", "3"}}));
        }
    }
}

TEST_F(PlatformBridgeTest, AfterInitCallbacksRunOnceInOrder) {
    auto bridge = makeBridge();
    std::vector<std::string> calls;
    bridge->addAfterInitCallback([&](int code, const std::string& data) { calls.push_back("a" + std::to_string(code) + data); });
    bridge->addAfterInitCallback([&](int code, const std::string& data) { calls.push_back("b" + std::to_string(code) + data); });
    bridge->finishInit(3, "d");
    // finishInit has already run both callbacks and emptied the list, so this second call adds
    // nothing.
    bridge->callAllInitCallback();
    EXPECT_EQ(calls, (std::vector<std::string>{"a3d", "b3d"}));
    bool called = false;
    // The callback runs inside the call with code 0 and an empty text: the flag is checked without
    // turning the loop.
    bridge->beforeSDKInit([&](int code, const std::string& data) { called = code == 0 && data.empty(); });
    EXPECT_TRUE(called);
}

TEST(EventObserver, ListenersRunInOrderAndAnUnknownNameDoesNothing) {
    // A table of its own keeps these listeners out of the shared instance that the application
    // uses.
    VARorurodi table;
    std::vector<std::string> calls;
    const auto first = table.addEventListener("e", [&](const std::string& d) { calls.push_back("1" + d); });
    table.addEventListener("e", [&](const std::string& d) { calls.push_back("2" + d); });
    larch::testing::LogCapture log(0);
    table.callEventListener("nobody", "x");
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(log.has("", "callObserver :"));
    table.callEventListener("e", "x");
    EXPECT_EQ(calls, (std::vector<std::string>{"1x", "2x"}));
    // The id removes one listener and is used up by that, so the second try reports false. The
    // later event reaches only the other listener: "1x", "2x" and "2y" make three calls.
    EXPECT_TRUE(table.removeEventListener("e", first));
    EXPECT_FALSE(table.removeEventListener("e", first));
    table.callEventListener("e", "y");
    EXPECT_EQ(calls.back(), "2y");
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(PlatformBridgeTest, LaunchFiresTheObserverEventWithAnEmptyText) {
    auto bridge = makeBridge();
    std::vector<std::string> data;
    const auto id = VARorurodi::shareInstance().addEventListener(kObserverDidFinishLaunch,
                                                                 [&](const std::string& d) { data.push_back("[" + d + "]"); });
    EXPECT_TRUE(bridge->applicationDidFinishLaunching({}));
    // The listener refers to a local vector and the shared instance outlives this test, so leaving
    // it registered would let a later launch event write to freed memory.
    VARorurodi::shareInstance().removeEventListener(kObserverDidFinishLaunch, id);
    EXPECT_EQ(data, std::vector<std::string>{"[]"});
    EXPECT_FALSE(bridge->applicationOpenURL("x://y", {}));
}

}  // namespace
}  // namespace app::testing
