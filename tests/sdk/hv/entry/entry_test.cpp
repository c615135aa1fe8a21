// The entry's own duties: URL returns, the orientation mask, the role report, logout, and the
// failure codes as the caller receives them.
#include "entry_kit.h"

#include "sdk/hv/bridge/holvet_sdk.h"
#include "sdk/hv/bridge/stand_in_holvet.h"
#include "sdk/hv/entry/orientation_mask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>

namespace {

namespace ui = platform::ui;
using hv::UrlReturnRouter;
using hv::testing::EntryKit;
using Route = UrlReturnRouter::Route;

// The kit's game id is g-42, so the scheme has to be HolvetAliPaySchemeg-42, letter for letter. A
// quick login has the host HOL_QUICK, then a name and perhaps a password after ampersands; a
// payment result has to name its order. Neither is taken unless the matching step was started
// first.
TEST(UrlReturns, OnlyAnAwaitedReturnOfThisGameIsTaken) {
    struct Case {
        const char* name;
        std::string url;
        bool quickOpened;
        bool payStarted;
        Route route;
        const char* storedName;  // after the call; null: unchanged
        const char* storedPassword;
    };
    // Fields are percent-decoded, %E7%8E%A9%E5%AE%B6 becoming 玩家, and a decoded NUL refuses the
    // whole address. Length counts too: a name of 3000 bytes is refused, as is an address of more
    // than 9000.
    const Case cases[] = {
        {"quick login awaited", "HolvetAliPaySchemeg-42://HOL_QUICK&boxer&pw123", true, false, Route::QuickLogin, "boxer",
         "pw123"},
        {"name only stores it as both", "HolvetAliPaySchemeg-42://HOL_QUICK&boxer", true, false, Route::QuickLogin,
         "boxer", "boxer"},
        {"encoded name", "HolvetAliPaySchemeg-42://HOL_QUICK&%E7%8E%A9%E5%AE%B6&pw", true, false, Route::QuickLogin,
         "玩家", "pw"},
        {"quick login nobody opened", "HolvetAliPaySchemeg-42://HOL_QUICK&boxer&pw123", false, false, Route::Ignored,
         nullptr, nullptr},
        {"no ampersand", "HolvetAliPaySchemeg-42://HOL_QUICK", true, false, Route::Ignored, nullptr, nullptr},
        {"another game", "HolvetAliPaySchemeg-43://HOL_QUICK&boxer&pw123", true, false, Route::Ignored, nullptr,
         nullptr},
        {"another case", "holvetalipayschemeg-42://HOL_QUICK&boxer&pw123", true, false, Route::Ignored, nullptr,
         nullptr},
        {"another host", "HolvetAliPaySchemeg-42://somewhere&boxer&pw123", true, true, Route::Ignored, nullptr,
         nullptr},
        {"not an address", "HolvetAliPaySchemeg-42:HOL_QUICK&boxer&pw123", true, false, Route::Ignored, nullptr,
         nullptr},
        {"too long", "HolvetAliPaySchemeg-42://HOL_QUICK&" + std::string(9000, 'a') + "&pw", true, false,
         Route::Ignored, nullptr, nullptr},
        {"mark inside another host", "HolvetAliPaySchemeg-42://xHOL_QUICK&boxer&pw123", true, false, Route::Ignored,
         nullptr, nullptr},
        {"mark as a prefix", "HolvetAliPaySchemeg-42://HOL_QUICKER&boxer&pw123", true, false, Route::Ignored, nullptr,
         nullptr},
        {"NUL in the name", "HolvetAliPaySchemeg-42://HOL_QUICK&box%00er&pw123", true, false, Route::Ignored, nullptr,
         nullptr},
        {"NUL in the password", "HolvetAliPaySchemeg-42://HOL_QUICK&boxer&pw%00123", true, false, Route::Ignored,
         nullptr, nullptr},
        {"name of thousands of bytes", "HolvetAliPaySchemeg-42://HOL_QUICK&" + std::string(3000, 'a') + "&pw", true,
         false, Route::Ignored, nullptr, nullptr},
        {"payment awaited", "HolvetAliPaySchemeg-42://safepay/?resultStatus=9000&memo=&out_trade_no=H7", false, true,
         Route::Payment, nullptr, nullptr},
        {"payment naming no order", "HolvetAliPaySchemeg-42://safepay/?resultStatus=9000&memo=", false, true,
         Route::Ignored, nullptr, nullptr},
        {"payment naming an empty order", "HolvetAliPaySchemeg-42://safepay/?resultStatus=9000&out_trade_no=", false,
         true, Route::Ignored, nullptr, nullptr},
        {"payment nobody started", "HolvetAliPaySchemeg-42://safepay/?resultStatus=9000&memo=", false, false,
         Route::Ignored, nullptr, nullptr},
        {"payment for another game", "HolvetAliPaySchemeg-43://safepay/?resultStatus=9000&memo=", false, true,
         Route::Ignored, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new kit for each case, so that an awaited quick login or a pending payment does not
        // carry over to the next address.
        EntryKit kit;
        hv::ShareVale& vale = kit.sdk->vale();
        vale.setUserName(std::string("before"));
        vale.setPassWord(std::string("before-pw"));
        UrlReturnRouter& router = kit.sdk->router();
        std::vector<std::string> statuses;
        int quickNotices = 0;
        const auto token = kit.f.center.addObserver("SendQuickLogin", [&](const platform::Notification&) { ++quickNotices; });
        if (c.quickOpened) router.quickLoginOpened();
        // The payment waits for order H7, the one that the accepted payment address names.
        if (c.payStarted) kit.startPayment("H7", statuses);
        // Routed directly first to read the verdict. Taking an address uses up what was awaited,
        // so the counts below stay at 1 after the second delivery.
        EXPECT_EQ(router.route(c.url), c.route);
        kit.sdk->handleOpenUrl(c.url);  // the same address again is never taken twice
        kit.loop().runUntilIdle();
        EXPECT_EQ(vale.userName(), c.storedName ? c.storedName : "before");
        EXPECT_EQ(vale.passWord(), c.storedPassword ? c.storedPassword : "before-pw");
        EXPECT_EQ(quickNotices, c.route == Route::QuickLogin ? 1 : 0);
        // resultStatus=9000 is reported as 充值成功, once; the other routes leave the payment's
        // callback uncalled.
        EXPECT_EQ(statuses, c.route == Route::Payment ? std::vector<std::string>{"充值成功"} : std::vector<std::string>{});
        kit.f.center.removeObserver(token);
    }
}

TEST(UrlReturns, AQuickLoginReturnIsTakenOnlyWithinItsWindowAfterTheBoxAppOpened) {
    EntryKit kit;
    UrlReturnRouter& router = kit.sdk->router();
    const std::string url = "HolvetAliPaySchemeg-42://HOL_QUICK&boxer&pw123";
    router.quickLoginOpened();
    // One second past the window: the wait has lapsed although no address was taken.
    kit.loop().advance(UrlReturnRouter::kQuickLoginSeconds + 1);
    EXPECT_EQ(router.route(url), Route::Ignored);
    // The login page's box button arms it.
    kit.open();
    kit.login().quickView().doBtnClick();
    EXPECT_TRUE(router.quickLoginPending());
    // The account has to exist on the fake server before the address arrives, because taking it
    // leads to a login as boxer.
    kit.fake.addAccount("boxer", "pw123");
    kit.sdk->handleOpenUrl(url);
    // The stored credentials reach the window through the notification, which logs in with them.
    ASSERT_TRUE(kit.pump([&] { return kit.login().loginData().has_value(); }));
    EXPECT_EQ(kit.fake.lastRequest("login/dologin")->params.value("z", ""), "boxer");
}

TEST(UrlReturns, APaymentResultIsTakenOnceAndOnlyForItsOrder) {
    EntryKit kit;
    std::vector<std::string> statuses;
    kit.startPayment("H7", statuses);
    ASSERT_EQ(kit.payApp.orders().size(), 1u);
    EXPECT_EQ(kit.payApp.orders().back().scheme, "HolvetAliPaySchemeg-42");
    UrlReturnRouter& router = kit.sdk->router();
    // A resultStatus of 6001 ends in the status text 取消充值, where 9000 gives 充值成功.
    const std::string base = "HolvetAliPaySchemeg-42://safepay/?resultStatus=6001&memo=";
    // Another order's result has to leave the payment pending, or the right one after it would
    // find nothing to settle.
    EXPECT_EQ(router.route(base + "other&out_trade_no=H8"), Route::Ignored);
    EXPECT_TRUE(kit.sdk->payPlug()->paymentPending());
    EXPECT_EQ(router.route(base + "%E5%8F%96%E6%B6%88&out_trade_no=H7"), Route::Payment);
    // The same order with another memo: statuses keeps its one entry and the stored memo stays 取消,
    // decoded from %E5%8F%96%E6%B6%88 in the first return.
    EXPECT_EQ(router.route(base + "again&out_trade_no=H7"), Route::Ignored);
    EXPECT_EQ(statuses, std::vector<std::string>{"取消充值"});
    EXPECT_EQ(kit.sdk->payPlug()->alipayResultDic.value("memo", ""), "取消");
}

TEST(Orientation, TheDeclaredListGivesTheMask) {
    struct Case {
        std::optional<std::string> entries;
        unsigned mask;
    };
    // Portrait is bit 2 and the two landscapes are 8 and 16. One landscape entry brings both, so
    // portrait with LandscapeLeft gives 2 + 24 = 26. Upside down alone counts as portrait, 2. An
    // empty list or a missing file gives both landscapes, 24.
    const Case cases[] = {
        {"<string>UIInterfaceOrientationLandscapeLeft</string><string>UIInterfaceOrientationLandscapeRight</string>", 24},
        {"", 24},
        {std::nullopt, 24},
        {"<string>UIInterfaceOrientationPortrait</string><string>UIInterfaceOrientationLandscapeLeft</string>", 26},
        {"<string>UIInterfaceOrientationPortrait</string>", 2},
        {"<string>UIInterfaceOrientationPortraitUpsideDown</string>", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries.value_or("(no file)"));
        // An empty string writes an Info.plist with an empty array, while nullopt writes no file:
        // two ways to declare nothing.
        EntryKit kit(c.entries);
        EXPECT_EQ(kit.sdk->supportedInterfaceOrientations(), c.mask);
    }
    // A number and an unknown name yield no orientation, so the list falls back to 24 like an
    // empty one.
    EXPECT_EQ(hv::orientationMaskFor(nlohmann::json::array({1, "Right"})), 24u);
}

TEST(RoleReport, ABlankFieldAnswersTwoAtOnceAndTheServerDecidesTheRest) {
    struct Case {
        const char* name;
        hv::RoleReport role;
        std::optional<nlohmann::json> reply;
        bool dropped;
        int result;
        bool sent;
    };
    const hv::RoleReport full{"r1", "勇者", "12", "s1", "一区", "extra"};
    hv::RoleReport noLevel = full;
    noLevel.roleLevel.clear();
    hv::RoleReport noZone = full;
    noZone.zoneName.clear();
    // The result is 1 when accepted, 0 when refused or unanswered, 2 for a blank field. Without a
    // reply of its own a case gets the fake server's standard answer, which accepts. The last
    // column says whether a request goes out.
    const Case cases[] = {
        {"accepted", full, std::nullopt, false, 1, true},
        {"no level", noLevel, std::nullopt, false, 2, false},
        {"no zone name", noZone, std::nullopt, false, 2, false},
        {"refused", full, nlohmann::json{{"code", 0}, {"msg", "no"}}, false, 0, true},
        {"no reply", full, std::nullopt, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntryKit kit;
        if (c.reply) kit.fake.setReply("User/setRole", *c.reply);
        if (c.dropped) kit.fake.setFault("User/setRole", hv::fake::Fault::DropConnection);
        std::vector<int> results;
        kit.sdk->setUserInfo(c.role, [&](int code) { results.push_back(code); });
        if (!c.sent) {
            // Answered before the call returns, with nothing sent.
            EXPECT_EQ(results, std::vector<int>{c.result});
            kit.fake.clearFault("User/setRole");
            // The barrier sends a role report on the same path and waits for its answer. A request
            // from the blank report would have arrived before it and made the count 2.
            kit.barrier();
            EXPECT_EQ(kit.sent("User/setRole"), 1u);  // the barrier's own
            continue;
        }
        ASSERT_TRUE(kit.pump([&] { return !results.empty(); }));
        EXPECT_EQ(results, std::vector<int>{c.result});
        const auto request = kit.fake.lastRequest("User/setRole");
        ASSERT_TRUE(request);
        EXPECT_EQ(request->params.value("e", ""), "12");
        EXPECT_EQ(request->params.value("h", ""), "extra");
    }
}

TEST(Logout, ClearsTheSecretsStopsTheHeartbeatAndEndsAutoLogin) {
    for (const bool heartbeat : {false, true}) {
        SCOPED_TRACE(heartbeat ? "with a heartbeat" : "without a heartbeat");
        EntryKit kit;
        hv::ShareVale& vale = kit.sdk->vale();
        // The starting values differ from those checked after logout: style 1 has to become 2, and
        // the password, sid and token have to become nullopt, not empty strings.
        vale.setLoginStyle(1);
        vale.setUserName(std::string("player01"));
        vale.setPassWord(std::string("secret1"));
        vale.setSid(std::string("sid-1"));
        vale.setLoginToken(std::string("tk-1"));
        auto button = kit.sdk->helperButton();
        ASSERT_TRUE(button);
        // A tap on the button opens the user centre, whose logout is this one.
        EXPECT_TRUE(button->userCentreFactory);
        button->show();
        if (heartbeat) button->startTimer();
        kit.sdk->loginOut();
        EXPECT_TRUE(button->hidden());
        EXPECT_FALSE(button->hasTimer());
        EXPECT_EQ(vale.loginStyle(), 2u);
        EXPECT_EQ(vale.passWord(), std::nullopt);
        EXPECT_EQ(vale.sid(), std::nullopt);
        EXPECT_EQ(vale.loginToken(), std::nullopt);
        ASSERT_TRUE(kit.pump([&] { return kit.sent("login/logout") == 1; }));
        // Gives a timer left running 240 seconds to fire. The barrier then makes sure that
        // whatever was sent has arrived, so a count of 0 can be relied on.
        kit.loop().advance(240);
        kit.barrier();
        EXPECT_EQ(kit.sent("login/setTime"), 0u);
        // The next window waits for the player.
        kit.open();
        // A login started by opening the window would have reached the server before the barrier's
        // answer, so the 0 below means that none was sent.
        kit.barrier();
        EXPECT_EQ(kit.sent("login/dologin"), 0u);
    }
}

TEST(LoginFailures, TheCodeTextReachesTheCallerAsAnInteger) {
    struct Case {
        const char* code;
        int expected;
    };
    // Text that is a number keeps its value and sign, so "-9" gives -9; text without digits and
    // the empty text give 0 and still reach the caller.
    const Case cases[] = {{"-9", -9}, {"501", 501}, {"abc", 0}, {"", 0}, {"-8", -8}};
    EntryKit kit;
    // Registers the callback that fills failures, so it has to run before loginFailed.
    kit.open();
    hv::HVLoginVC& login = kit.login();
    for (const Case& c : cases) {
        login.loginFailed("注销", c.code);
        ASSERT_FALSE(kit.failures.empty());
        EXPECT_EQ(kit.failures.back(), (std::pair<int, std::string>{c.expected, "注销"})) << c.code;
    }
}

TEST(HolvetBackends, TheRealBackendRunsWhenTheHostGivesWhatItNeeds) {
    EntryKit kit;
    std::vector<std::string> lines;
    hv::HolvetHost host{*kit.services, hv::testing::testSettings(kit.http.url("/")), (kit.folder.path() / "bundle").string(), "13.0", {}, {}, {}, nullptr, "", "", ""};
    // An empty backend name leaves the choice to the factory: with a host it picks the
    // account-server backend, and the last log line names it.
    auto sdk = hv::makeHolvetSDK("", [&](std::string_view line) { lines.emplace_back(line); }, "", &host);
    ASSERT_TRUE(sdk);
    EXPECT_NE(dynamic_cast<hv::AccountHolvet*>(sdk.get()), nullptr);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("account-server backend"), std::string::npos);
    // Without a host the first backend that can run is the stand-in.
    EXPECT_NE(dynamic_cast<hv::StandInHolvet*>(hv::makeHolvetSDK("", nullptr).get()), nullptr);
    hv::HolvetHost broken = host;
    broken.settings.baseAddress = "ftp://nowhere";
    EXPECT_FALSE(hv::makeHolvetSDK("account-server", nullptr, "", &broken));
}

}  // namespace

TEST(Orders, AnOrderOpensTheSdksOwnCashierAndOneWithABadAmountOrOverAnOpenCashierFailsAtOnce) {
    EntryKit kit;
    int successes = 0, failures = 0;
    // The orders differ in the amount alone and share the two counters, so each check below reads
    // a running total.
    const auto pay = [&](std::string money) {
        kit.sdk->loadToPay({"role-1", std::move(money), "s1", "Gems", "60 gems", "ext-1"}, [&] { ++successes; },
                           [&] { ++failures; });
        kit.loop().runUntilIdle();
    };
    // Two dots make this no amount: the order fails by the time the loop is idle, and no cashier
    // comes up.
    pay("1.2.3");
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(platform::ui::testing::findShownView(kit.f.app.windows(), "hv.cashier.pay"), nullptr);

    pay("6");
    // A good amount opens the cashier, which has called neither callback by now, so failures still
    // stands at 1.
    EXPECT_NE(platform::ui::testing::waitForView(kit.loop(), kit.f.app.windows(), "hv.cashier.pay", 5), nullptr);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(successes, 0);

    // Over the open cashier: failed once, the open one still there.
    pay("12");
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(successes, 0);
    EXPECT_NE(platform::ui::testing::findShownView(kit.f.app.windows(), "hv.cashier.pay"), nullptr);
}

namespace {

// The launch sets up the process's URL cache (4 MiB in memory, 32 MiB on disk, "nsurlcache"
// under Caches) on the session that the SDK's pictures and pages load through: a second load of a
// page its server lets be kept does not reach the server.
TEST(Launch, SetsUpTheUrlCacheThatPicturesAndPagesLoadThrough) {
    hv::testing::EntryKit kit;
    LoopbackHttpServer pages;
    // The handler runs on the server's thread while the test reads the count on its own, hence
    // atomic.
    std::atomic<int> hits{0};
    pages.server().Get("/agreement.html", [&](const httplib::Request&, httplib::Response& response) {
        ++hits;
        response.set_header("Cache-Control", "max-age=600");
        response.set_content("<p>协议</p>", "text/html");
    });
    pages.start();
    // Has to come before the first load, so that the cache is there to keep that answer.
    kit.sdk->didFinishLaunching();
    // Waiting for the callback also keeps result alive while the callback writes to it. If nothing
    // comes, the function returns an empty string, so the comparison fails and no empty optional
    // is read.
    const auto load = [&] {
        std::optional<platform::UrlFetchResult> result;
        platform::UrlRequest request;
        request.url = pages.url("/agreement.html");
        kit.services->fetcher().fetch(request, {}, [&](platform::UrlFetchResult r) { result = std::move(r); });
        EXPECT_TRUE(kit.pump([&] { return result.has_value(); }));
        return result ? std::string(result->body.begin(), result->body.end()) : std::string();
    };
    EXPECT_EQ(load(), "<p>协议</p>");
    EXPECT_EQ(load(), "<p>协议</p>");
    EXPECT_EQ(hits.load(), 1);
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(kit.services->folders().caches()) / "nsurlcache"));
}

}  // namespace
