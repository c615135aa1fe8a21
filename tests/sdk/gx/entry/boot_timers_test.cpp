/*
 * Drives the entity from the boot reply to its prompts: which timers a role report arms, what
 * opens when they fire, which stamps are stored, and the gift offered for a level. A test sets the
 * replies first, then logs in, then reports the role, because the timers are armed from the boot
 * reply to that report. After that at(n) moves the manual clock to n seconds past the arming, so
 * the tests step forward in time. Stamps live in the fixture's user defaults and opened windows
 * stay on its window, so both carry over between the steps of a test.
 */
#include "sdk/gx/entry/boot_timers.h"
#include "sdk/gx/views/limit_buy_pop_view.h"
#include "sdk/gx/views/limit_time_pop_view.h"
#include "sdk/gx/views/lucky_gift_view.h"
#include "tests/sdk/gx/entry/boot_fixture.h"

#include "platform/ui/label.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using nlohmann::json;

// The four periods differ, 30, 60, 90 and 120 seconds, so each first firing can be seen on its
// own. One is a text and the others are numbers; both forms must be read.
json allTimers() {
    return {{"luck_time", 30},          {"shop_time", "60"},      {"online_time_report", 120}, {"bug_time", 90},
            {"luck_win_status", 1},     {"timeshop_win_status", 1}, {"bug_win_status", 1},       {"level_win_status", 0},
            {"level_list", json::array()}};
}

std::set<std::string> keySet(const gx::Countdown& countdown) {
    const auto keys = countdown.keys();
    return {keys.begin(), keys.end()};
}

// Clears what the launch put on the window, because the tests count its views.
struct BootTimersTest : ::testing::Test, gx::testing::BootFixture {
    BootTimersTest() { clearWindow(); }
};

TEST_F(BootTimersTest, TheFourTimersFireAtTheirSecondsWithTheirPromptsAndStamps) {
    setBoot({"1", "2", "3", "11", "12", "15"}, allTimers());
    logIn();
    report("12");
    EXPECT_EQ(keySet(countdown), (std::set<std::string>{"luck_time", "online_time_report", "shop_time", "bug_time"}));

    at(29);
    EXPECT_EQ(countKind(gx::GXJHLuckyGiftView::kKind), 0u);
    at(30);
    ASSERT_EQ(countKind(gx::GXJHLuckyGiftView::kKind), 1u) << ::testing::PrintToString(kinds());
    ASSERT_TRUE(tap("gx.luck.get"));
    ASSERT_TRUE(pumpUntil([&] { return !requestsTo("/boot/luck").empty(); }));
    settle();
    const json luck = requestsTo("/boot/luck").front();
    EXPECT_EQ(luck["method"], "POST");
    EXPECT_EQ(luck["sign_ok"], true);
    EXPECT_EQ(luck["form"]["menu_id"], "1");
    EXPECT_EQ(luck["form"]["good_id"], "1");
    EXPECT_EQ(luck["form"]["remarks"], "1");
    // Two ids travel for the role: role_id carries sr-88, while the r-3 given in the report goes
    // out as player_id.
    EXPECT_EQ(luck["form"]["role_id"], "sr-88");
    EXPECT_EQ(luck["form"]["player_id"], "r-3");
    EXPECT_EQ(luck["form"]["super_user_id"], "su-77");
    EXPECT_EQ(shown, std::vector<std::string>{"领取成功"});
    EXPECT_EQ(countKind(gx::GXJHLuckyGiftView::kKind), 0u);

    EXPECT_FALSE(defaults.hasObject(gx::kShowShopTimeKey));
    at(60);
    ASSERT_EQ(countKind(gx::GXJHLimitTimePopView::kKind), 1u) << ::testing::PrintToString(kinds());
    // The stamp is year, month, day and user id with no separators: 2026, 11, 5 and su-77. It is
    // stored when the prompt appears, before go is tapped.
    EXPECT_EQ(defaults.stringForKey(gx::kShowShopTimeKey), "2026115su-77");
    ASSERT_TRUE(tap("gx.limittime.go"));
    EXPECT_EQ(countKind(gx::GXJHLimitTimePopView::kKind), 0u);
    const auto discount = mall("GXJHPropsDiscountView");
    ASSERT_TRUE(discount) << ::testing::PrintToString(kinds());
    EXPECT_EQ(discount->index(), 0u);

    at(89);
    EXPECT_FALSE(mall("GXJHPropsMallView"));
    at(90);
    const auto store = mall("GXJHPropsMallView");
    ASSERT_TRUE(store) << ::testing::PrintToString(kinds());
    // Menu "11" is listed: the bug turntable is the hall's second entry.
    EXPECT_EQ(store->index(), 1u);
    EXPECT_EQ(store->menuList()[1]->menu_id, "15");
    EXPECT_FALSE(mall("GXJHPropsDiscountView")) << "the store replaces the discount window";
    // The prefix sets this stamp apart from the shop's, which has the same day and user.
    EXPECT_EQ(defaults.stringForKey(gx::kShowBugTimeKey), "bug2026115su-77");

    at(119);
    EXPECT_TRUE(requestsTo("/boot/online").empty());
    at(120);
    ASSERT_EQ(requestsTo("/boot/online").size(), 1u);
    const json online = requestsTo("/boot/online").front();
    EXPECT_EQ(online["sign_ok"], true);
    EXPECT_EQ(online["query"]["role_id"], "sr-88");
    EXPECT_EQ(online["query"]["server_id"], "s-4");
    EXPECT_EQ(online["query"]["player_level"], "12");
    at(240);
    EXPECT_EQ(requestsTo("/boot/online").size(), 2u) << "the report repeats every period";

    // The stamps were written to the suite's file.
    platform::UserDefaults reread{prefs.path().string(), "larch.app"};
    EXPECT_EQ(reread.stringForKey(gx::kShowBugTimeKey), "bug2026115su-77");

    // Logout must take the timers along with the open window, or the online report due at 360
    // seconds would still go out after the user has left.
    entity->gxjh_logout();
    loop.runUntilIdle();
    EXPECT_TRUE(countdown.keys().empty());
    EXPECT_EQ(countKind("GXJHPropsMallView"), 0u);
}

TEST_F(BootTimersTest, TheLimitedTimePromptClosesItselfAfterFiveSecondsCountingDown) {
    // The menus are cut down so that this prompt is alone on the window, which the final count of
    // 0 views needs.
    setBoot({"2", "3"}, allTimers());
    logIn();
    report("12");
    at(60);
    const auto* label = dynamic_cast<const platform::ui::Label*>(window->viewWithAccessibilityId("gx.limittime.count"));
    ASSERT_TRUE(label);
    std::vector<std::string> texts{label->text()};
    // The label is read at 60 and then after each second. At 65 the prompt is gone, the lookup
    // finds no label and nothing is added, which leaves five texts for six moments.
    for (int second = 61; second <= 65; ++second) {
        at(second);
        if (const auto* now = dynamic_cast<const platform::ui::Label*>(window->viewWithAccessibilityId("gx.limittime.count")))
            texts.push_back(now->text());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"5秒后关闭", "4秒后关闭", "3秒后关闭", "2秒后关闭", "1秒后关闭"}));
    EXPECT_EQ(countKind(gx::GXJHLimitTimePopView::kKind), 0u);
    EXPECT_EQ(window->subviews().size(), 0u) << "the cover went too";
}

TEST_F(BootTimersTest, APromptThatFindsItsWindowOpenStoresNoStamp) {
    setBoot({"1", "2", "3", "11", "15"}, allTimers());
    logIn();
    report("12");
    // Both windows are opened before their timers are due. Since no stamp is stored, a later
    // report can arm these timers again, as the table in the next test shows for null stamps.
    entity->gxjh_openSuperDiscount();
    settle();
    entity->gxjh_openResourceStore();
    settle();
    ASSERT_TRUE(mall("GXJHPropsDiscountView"));
    ASSERT_TRUE(mall("GXJHPropsMallView"));
    at(90);
    EXPECT_EQ(countKind(gx::GXJHLimitTimePopView::kKind), 0u);
    EXPECT_FALSE(defaults.hasObject(gx::kShowShopTimeKey));
    EXPECT_FALSE(defaults.hasObject(gx::kShowBugTimeKey));
    EXPECT_EQ(countKind("GXJHPropsMallView"), 1u);
}

// The conditions differ by timer. The shop timer is dropped when the stored stamp is today's for
// this user, the bug timer when its stamp holds non-blank text, and the luck timer when luck_get
// is 1. The online report is armed in all six rows.
TEST_F(BootTimersTest, StoredStampsAndTheLuckFlagDecideWhichTimersAreArmed) {
    struct Case {
        const char* user;
        json shopStamp;
        json bugStamp;
        int luckGet;
        std::set<std::string> keys;
    };
    const Case cases[] = {
        {"su-77", nullptr, nullptr, 0, {"luck_time", "online_time_report", "shop_time", "bug_time"}},
        {"su-77", "2026115su-77", nullptr, 0, {"luck_time", "online_time_report", "bug_time"}},
        // Another user on the same day is prompted again.
        {"su-78", "2026115su-77", nullptr, 0, {"luck_time", "online_time_report", "shop_time", "bug_time"}},
        // Any bug stamp keeps the bug timer away for every user; a blank one does not.
        {"su-78", nullptr, "bug2025101su-77", 0, {"luck_time", "online_time_report", "shop_time"}},
        {"su-78", nullptr, "(null)", 0, {"luck_time", "online_time_report", "shop_time", "bug_time"}},
        {"su-78", nullptr, " ", 1, {"online_time_report", "shop_time", "bug_time"}},
    };
    setBoot({"1", "2", "3", "11", "15"}, allTimers());
    for (const Case& c : cases) {
        setBoot({"1", "2", "3", "11", "15"}, allTimers(), c.luckGet);
        defaults.setObject(gx::kShowShopTimeKey, c.shopStamp);
        defaults.setObject(gx::kShowBugTimeKey, c.bugStamp);
        // The user id comes from the login reply, so that reply has to be in place before logIn.
        fake.setReply("/login/index", {{"code", "200"}, {"data", {{"super_user_id", c.user}, {"token", "tok-123456"}}}});
        logIn();
        report("12");
        EXPECT_EQ(keySet(countdown), c.keys) << c.user << " " << c.shopStamp.dump() << " " << c.bugStamp.dump();
        // Logging out removes this row's timers, and moving past the one-second guards lets the
        // next row's calls through; otherwise one row could affect the next.
        entity->gxjh_logout();
        passGuards();
    }
}

TEST(BootStamp, DaysAndMonthsAreNotPaddedSoDistinctDatesCanShareAStamp) {
    platform::RunLoop loop(platform::RunLoop::Clock::Manual);
    struct Case {
        double epoch;
        const char* stamp;
    };
    // Unpadded, 15 January gives 2026, 1, 15 and 5 November gives 2026, 11, 5; both join to
    // 2026115. The epochs are noon UTC, which keeps the local date the same in zones near UTC.
    const Case cases[] = {
        {1768478400, "2026115u-1"},  // 15 January 2026
        {1793880000, "2026115u-1"},  // 5 November 2026
        {1806494400, "2027331u-1"},  // 31 March 2027
        {1835438400, "2028229u-1"},  // 29 February 2028
    };
    for (const Case& c : cases)
        EXPECT_EQ(gx::dayStamp(platform::WallClock::following(loop, c.epoch), std::string("u-1")), c.stamp);
    EXPECT_EQ(gx::dayStamp(platform::WallClock::following(loop, 1793880000), std::nullopt), "2026115(null)");
    loop.shutdown();
}

TEST_F(BootTimersTest, TheOnlineBugFlagOpensTheStoreOverTheGiftsUnlessAStoreIsOpen) {
    json time = allTimers();
    time["luck_win_status"] = 0;
    time["timeshop_win_status"] = 0;
    setBoot({"2", "3", "11", "12"}, time);
    // The flag comes in the reply to the online report, so it can't act before that goes out at
    // 120 seconds. Here code and flag are numbers; the next test sends both as texts.
    fake.setReply("/boot/online", {{"code", 200}, {"data", {{"bug_time", 1}}}});
    logIn();
    report("12");
    EXPECT_EQ(keySet(countdown), (std::set<std::string>{"online_time_report"})) << "no menu 15: no bug timer";
    entity->gxjh_openGmShop();
    settle();
    ASSERT_TRUE(mall("GXJHPropsGiftsView"));
    at(120);
    EXPECT_FALSE(mall("GXJHPropsGiftsView"));
    const auto store = mall("GXJHPropsMallView");
    ASSERT_TRUE(store) << ::testing::PrintToString(kinds());
    EXPECT_EQ(store->index(), 1u);
    EXPECT_FALSE(defaults.hasObject(gx::kShowBugTimeKey)) << "the online path keeps no stamp";
    // The second report brings the flag again, but a store is already open and no other is added.
    at(240);
    EXPECT_EQ(countKind("GXJHPropsMallView"), 1u);

    // A bug flag while the status is off, or a refused reply, opens nothing.
    store->dissmiss();
    loop.runUntilIdle();
    fake.setReply("/boot/online", {{"code", 201}, {"data", {{"bug_time", "1"}}}});
    at(360);
    EXPECT_EQ(countKind("GXJHPropsMallView"), 0u);
}

TEST_F(BootTimersTest, TheOnlineBugFlagWithOnlyOneHallEntryOpensItsLastMenu) {
    json time = allTimers();
    time["luck_win_status"] = 0;
    setBoot({"11"}, time);
    fake.setReply("/boot/online", {{"code", "200"}, {"data", {{"bug_time", "1"}}}});
    logIn();
    report("12");
    at(120);
    const auto store = mall("GXJHPropsMallView");
    ASSERT_TRUE(store);
    ASSERT_EQ(store->menuList().size(), 1u);
    // With two or more entries the store opens at index 1. The hall has one menu here, so the
    // index falls back to the last one, 0.
    EXPECT_EQ(store->index(), 0u);
}

// The other prompts and the online report are switched off, so the level gift stands alone. The
// list holds two ranges written as "low,high": 1 to 10 and 20 to 30. The login is done here, and
// the level arrives with the report in each test.
struct LevelTest : BootTimersTest {
    LevelTest() {
        json time = allTimers();
        time["luck_win_status"] = 0;
        time["timeshop_win_status"] = 0;
        time["bug_win_status"] = 0;
        time["online_time_report"] = 0;
        time["level_win_status"] = 1;
        time["level_list"] = {"1,10", "20,30"};
        setBoot({"2", "3", "5", "11"}, time);
        logIn();
    }
};

TEST_F(LevelTest, ALevelInRangeShowsTheGiftAndGoOpensTheDiscountAtItsLastMenu) {
    report("25");
    ASSERT_EQ(requestsTo("/boot/level").size(), 1u);
    const json level = requestsTo("/boot/level").front();
    EXPECT_EQ(level["sign_ok"], true);
    EXPECT_EQ(level["query"]["level"], "25");
    EXPECT_EQ(level["query"]["platform_id"], "256");
    ASSERT_EQ(countKind(gx::GXJHLimitBuyPopView::kKind), 1u) << ::testing::PrintToString(kinds());
    const auto* strip = dynamic_cast<const platform::ui::ScrollView*>(window->viewWithAccessibilityId("gx.limitbuy.strip"));
    ASSERT_TRUE(strip);
    ASSERT_EQ(strip->subviews().size(), 2u);
    EXPECT_EQ(strip->subviews()[0]->frame().origin.x, strip->frame().size.width - 60);
    EXPECT_EQ(strip->subviews()[1]->frame().origin.x, strip->frame().size.width - 120);

    ASSERT_TRUE(tap("gx.limitbuy.go"));
    EXPECT_EQ(countKind(gx::GXJHLimitBuyPopView::kKind), 0u);
    auto discount = mall("GXJHPropsDiscountView");
    ASSERT_TRUE(discount) << ::testing::PrintToString(kinds());
    ASSERT_EQ(discount->menuList().size(), 2u);
    // The last of two menus is index 1, whereas go on the limited-time prompt opens the same
    // window at 0.
    EXPECT_EQ(discount->index(), 1u);

    // With a discount window open, go opens and closes nothing.
    passGuards();
    entity->gxjh_openGmShop();
    settle();
    ASSERT_TRUE(mall("GXJHPropsGiftsView"));
    // A new level in the same range brings the gift back within one login, so it is not limited to
    // a single showing.
    report("26");
    ASSERT_TRUE(tap("gx.limitbuy.go"));
    EXPECT_EQ(countKind("GXJHPropsDiscountView"), 1u);
    EXPECT_EQ(countKind("GXJHPropsGiftsView"), 1u);

    // Without one, go closes the gifts window and opens the discount window.
    discount->dissmiss();
    loop.runUntilIdle();
    passGuards();
    report("27");
    ASSERT_TRUE(tap("gx.limitbuy.go"));
    EXPECT_EQ(countKind("GXJHPropsGiftsView"), 0u);
    EXPECT_EQ(countKind("GXJHPropsDiscountView"), 1u);
}

TEST_F(LevelTest, OutOfRangeOrEmptyGiftsShowNothing) {
    // 15 lies between the ranges 1 to 10 and 20 to 30, so the gift isn't even asked for.
    report("15");
    EXPECT_TRUE(requestsTo("/boot/level").empty());
    passGuards();
    fake.setReply("/boot/level", {{"code", "200"}, {"data", {{"items", json::array()}}}});
    // 20 is the lower end of the second range and counts as inside it, so the request goes out;
    // the empty item list then keeps the pop-up away.
    report("20");
    EXPECT_EQ(requestsTo("/boot/level").size(), 1u);
    EXPECT_EQ(countKind(gx::GXJHLimitBuyPopView::kKind), 0u);
    passGuards();
    // This reply does hold an item, so it is the code 500 that keeps the pop-up away.
    fake.setReply("/boot/level", {{"code", "500"}, {"data", {{"items", json::array({{{"name", "金币"}}})}}}});
    report("21");
    EXPECT_EQ(countKind(gx::GXJHLimitBuyPopView::kKind), 0u);
}

}  // namespace
