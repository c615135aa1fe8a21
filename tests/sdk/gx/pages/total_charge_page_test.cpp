// The cumulative-charge page of both orientations in its content table: the ended notice, the
// shown activity's end countdown and its reload, and a claim under the chosen activity; the
// landscape tabs and their countdowns, the portrait activity menu, badges, tier rows and geometry.
#include "sdk/gx/pages/portrait_total_charge_page.h"
#include "sdk/gx/pages/total_charge_page.h"

#include "sdk/gx/pages/gift_pages_ii.h"

#include "tests/sdk/gx/pages/twin_pages_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace gx;
using namespace gx::testing;

namespace {

// Each tier is claimable (is_open 1, is_get 0) and holds one item, so a test can tap its button
// without further setup.
nlohmann::json tier(const std::string& id, const std::string& money) {
    return {{"full_id", id},   {"title", "档" + id}, {"total_money", money},
            {"is_open", 1},    {"is_get", 0},       {"items", {{{"mid", "m" + id}, {"name", "道具"}, {"amount", 1}}}}};
}

// `refresh` is the number of seconds left, and zero or less means there is no countdown. Id and
// title both go into the countdown's key, so tests that look up a timer depend on them. An empty
// `rule` becomes "规则" plus the id.
nlohmann::json activity(const std::string& id, const std::string& title, std::int64_t refresh,
                        const std::string& money = "100", JsonList tiers = {},
                        const std::string& rule = "") {
    return {{"id", id},          {"title", title},           {"content", rule.empty() ? "规则" + id : rule},
            {"total_money", money}, {"refresh_time", refresh}, {"list", std::move(tiers)}};
}

// The i-th of a run of activities: "A<i>", "活动<i>", rule "规则<i>", 100·(i+1) yuan, 1 + i % 3 tiers.
nlohmann::json tcActivity(int i, int refresh) {
    const std::string n = std::to_string(i);
    JsonList tiers;
    // The bound is inclusive, so there is always at least one tier: activities 0, 1 and 2 get one,
    // two and three, and activity 3 is back to one.
    for (int t = 0; t <= i % 3; ++t) {
        // Ids run "full1-0", "full1-1" for activity 1, so a claim's good_id shows both the
        // activity and the row it came from.
        nlohmann::json row = tier("full" + n + "-" + std::to_string(t), "100");
        row["title"] = "档" + std::to_string(t);
        // This replaces the item that tier() made from the tier id, so all tiers of one activity
        // share the item id "m" plus the activity's number.
        row["items"] = {{{"mid", "m" + n}, {"name", "道具"}, {"amount", 1}}};
        tiers.push_back(std::move(row));
    }
    return activity("A" + n, "活动" + n, refresh, std::to_string(100 * (i + 1)), std::move(tiers), "规则" + n);
}

// The activities sit under menu_info, beside the fields of the menu itself. rule_1 is the text the
// portrait page shows as its bottom tip.
nlohmann::json tcMenu(JsonList activities, int dayGift = 0) {
    return {{"menu_id", "6"}, {"title", "累计充值"}, {"rule_1", "底部提示"}, {"day_gift_get", dayGift},
            {"menu_info", {{"total_money", "0"}, {"list", std::move(activities)}}}};
}

// The overloads of choose() and tierRow() hide how the two pages differ, so one test body can run
// on both orientations. Each test picks its page through withPage(), or through bind() and
// bindAt() when it belongs to one orientation.
struct TotalChargePages : TwinPagesFixture {
    explicit TotalChargePages(Twin twin)
        : TwinPagesFixture(std::move(twin), {addTimedAndWelfarePages, addPortraitTotalChargePage}) {}
    // Both branches are compiled whichever orientation runs, so a generic `body` may use only
    // members that both page classes have.
    template <class Body>
    void withPage(const nlohmann::json& data, int index, Body&& body) {
        if (landscape()) body(bind<GXTotalChargeCell>("6", data, index));
        else body(bindAt(data, index));
    }
    // Layout is forced right after binding, so frames and rows can be read without running the
    // loop first.
    GXPorTotalChargeCell& bindAt(const nlohmann::json& data, int index) {
        auto& page = bind<GXPorTotalChargeCell>("6", data, index);
        page.layoutIfNeeded();
        return page;
    }
    // The player picks an activity: a tab in landscape, a menu row in portrait.
    void choose(GXTotalChargeCell& page, int index) { ASSERT_TRUE(tapOn(page.tab(index))); }
    // The row is found by its identifier, so the page argument only selects this overload. A
    // failed ASSERT in either overload leaves choose() but not the test that called it.
    void choose(GXPorTotalChargeCell&, int index) { ASSERT_TRUE(tap("gx.porTotalCharge.menu.row." + std::to_string(index))); }
    // The table must lay out its cells before its current row is asked for. The result is null
    // when that row is missing or of another class, so callers check it.
    static GXPorTotalChargeRightCell* panel(GXPorTotalChargeCell& page) {
        page.rightDataVC().tableView()->layoutVisibleCells();
        return dynamic_cast<GXPorTotalChargeRightCell*>(page.rightDataVC().currentRow());
    }
    // A tier row of the shown activity.
    static GXTCChildCell* tierRow(GXTotalChargeCell& page, int r) {
        // Cells exist only once laid out, so the layout call comes before the lookup. A row that
        // isn't there gives null.
        page.tableView().layoutVisibleCells();
        return dynamic_cast<GXTCChildCell*>(page.tableView().cellForRow({0, r}));
    }
    // In portrait the tier table is nested in the panel's row, so two tables are laid out in turn,
    // the outer one in panel() and the inner one here.
    static GXTCChildCell* tierRow(GXPorTotalChargeCell& page, int r) {
        auto* row = panel(page);
        if (!row) return nullptr;
        row->tableView().layoutVisibleCells();
        return dynamic_cast<GXTCChildCell*>(row->tableView().cellForRow({0, r}));
    }
    // tick(0) moves no time but still runs the work that is already due, which is how tests see a
    // countdown's first text.
    void tick(double seconds) {
        loop.advance(seconds);
        loop.runUntilIdle();
    }
};

using TotalChargePageTest = OnTwins<TotalChargePages>;
using LandTotalChargePageTest = OnLandscape<TotalChargePages>;
using PorTotalChargeTest = OnPortrait<TotalChargePages>;

// A page with a running activity is bound first, so the plates must be hidden by the second
// binding and not merely have never been shown.
TEST_P(TotalChargePageTest, AnEmptyListShowsTheEndedNotice) {
    withPage(tcMenu({activity("1", "首充", 20)}), 0, [&](auto& page) {
        bindAgain(page, "6", tcMenu(nlohmann::json::array()));
        EXPECT_FALSE(page.nosetLabel().hidden());
        EXPECT_TRUE(page.moneyBg().hidden());
        EXPECT_TRUE(page.countBg().hidden());
    });
}

TEST_P(TotalChargePageTest, TheShownActivitysLastSecondsAndItsEndAskForAReload) {
    // The key is the menu id, a dash, then id and title in landscape but title and id in portrait.
    // Code that cancels or looks up a timer has to use the order of its own page.
    const std::string key = landscape() ? "6-a7限时" : "6-限时a7";
    withPage(tcMenu({activity("a7", "限时", 30)}), 0, [&](auto& page) {
        EXPECT_TRUE(countdown.checkExistTimer(key));
        tick(0);
        EXPECT_FALSE(page.countBg().hidden());
        EXPECT_EQ(page.countLabel().text(), "活动结束：30秒");
        // The loop goes in one-second steps, stops at the first event and allows 32 of them for a
        // countdown of 30, so a late end fails the count below instead of hanging the test.
        for (int i = 0; i < 32 && heard.empty(); ++i) tick(1);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
        // An ended countdown sends the activity's id as data, whereas a successful claim sends the
        // menu id.
        EXPECT_EQ(heard[0].data, "a7");
        EXPECT_EQ(heard[0].menu, "6");
        EXPECT_FALSE(countdown.checkExistTimer(key));
    });
}

TEST_P(TotalChargePageTest, AClaimSendsTheTiersFullIdUnderTheChosenActivity) {
    // The reply is set before anything is tapped, so the claim finds it whenever the request goes
    // out.
    fake.setReply("/getprop/cumulative", {{"code", "200"}, {"msg", "ok"}, {"data", nlohmann::json::object()}});
    withPage(tcMenu({activity("x1", "甲", 0), activity("A9", "A", 0, "300", {tier("f1", "100"), tier("f2", "300")})}), 0,
             [&](auto& page) {
                 // The activity is chosen before its row is fetched. The first activity has no
                 // tiers, so row 1 exists only after the switch.
                 choose(page, 1);
                 auto* second = tierRow(page, 1);
                 ASSERT_NE(second, nullptr);
                 ASSERT_TRUE(tapOn(second->getBtn()));
                 settleAll();
                 loop.runUntilIdle();
                 const auto claims = requestsTo("/getprop/cumulative");
                 ASSERT_EQ(claims.size(), 1u);
                 EXPECT_EQ(claims[0]["form"]["good_id"], "f2");
                 // The activity's id goes out as remarks and the tier's full_id as good_id. Using
                 // a second activity and a second tier shows that neither falls back to the first.
                 EXPECT_EQ(claims[0]["form"]["remarks"], "A9");
                 EXPECT_EQ(claims[0]["form"]["menu_id"], "6");
                 EXPECT_EQ(claims[0]["sign_ok"], true);
                 EXPECT_EQ(shown, (std::vector<std::string>{"领取成功"}));
                 ASSERT_EQ(heard.size(), 1u);
                 EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
                 EXPECT_EQ(heard[0].data, "6");
             });
}

// After a refusal the page asks for no reload and doesn't announce success. Other messages may
// appear, since only the success text is ruled out.
TEST_P(TotalChargePageTest, ARefusedClaimChangesNothing) {
    fake.setCode("/getprop/cumulative", "500", "不可领取");
    withPage(tcMenu({tcActivity(0, 0)}), 0, [&](auto& page) {
        auto* row = tierRow(page, 0);
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(tapOn(row->getBtn()));
        settleAll();
        loop.runUntilIdle();
        EXPECT_EQ(requestsTo("/getprop/cumulative").size(), 1u);
        EXPECT_TRUE(heard.empty());
        EXPECT_TRUE(std::find(shown.begin(), shown.end(), "领取成功") == shown.end());
    });
}

TEST_P(TotalChargePageTest, AFinishedActivityShowsNoCountPlate) {
    struct Case {
        int refresh;
        bool plate;
    };
    // Only a positive refresh_time shows the plate. Zero and negative values hide both the plate
    // and its label.
    for (const Case& c : {Case{5, true}, Case{0, false}, Case{-1, false}, Case{-86400, false}}) {
        SCOPED_TRACE(c.refresh);
        withPage(tcMenu({tcActivity(0, c.refresh)}), 0, [&](auto& page) {
            loop.runUntilIdle();
            EXPECT_EQ(!page.countBg().hidden(), c.plate);
            EXPECT_EQ(!page.countLabel().hidden(), c.plate);
        });
        // Every case binds the same activity, so the five-second countdown of the first would
        // otherwise still be running during the later ones. The prefix matches the keys of both
        // orientations.
        countdown.cancelWithPrefix("6-");
    }
}

INSTANTIATE_TEST_SUITE_P(Orientations, TotalChargePageTest, twins(), twinName);

// The page has a fixed set of kTotalChargeTabs tabs and hides those without an activity.
// Activities beyond that set get no tab.
TEST_F(LandTotalChargePageTest, SixTabsAtMostAndNoneWithoutActivities) {
    for (int count : {0, 1, 7}) {
        SCOPED_TRACE(count);
        nlohmann::json list = nlohmann::json::array();
        for (int i = 0; i < count; ++i) list.push_back(tcActivity(i, 0));
        auto& page = bind<GXTotalChargeCell>("6", tcMenu(list));
        if (count == 0) {
            EXPECT_FALSE(page.nosetLabel().hidden());
            // The casts give the list one element type, which a braced list in a range-for needs.
            for (const platform::ui::View* v : {static_cast<platform::ui::View*>(&page.scrollView()),
                                                static_cast<platform::ui::View*>(&page.moneyBg()),
                                                static_cast<platform::ui::View*>(&page.countBg()),
                                                static_cast<platform::ui::View*>(&page.tableView())})
                EXPECT_TRUE(v->hidden());
            // With no activity there is no selected tab, rule or amount to check.
            continue;
        }
        EXPECT_FALSE(page.scrollView().hidden());
        // The scroll width follows the number of activities, not of tabs: seven give 78 * 7 = 546.
        EXPECT_EQ(page.scrollView().contentSize().width, 78.0 * count);
        for (int i = 0; i < kTotalChargeTabs; ++i) {
            EXPECT_EQ(page.tab(i).hidden(), i >= count) << i;
            if (i < count) {
                EXPECT_EQ(page.tab(i).currentTitle(), "活动" + std::to_string(i));
            }
        }
        EXPECT_TRUE(page.tab(0).selected());
        EXPECT_EQ(page.ruleLabel().text(), "规则0");
        EXPECT_EQ(page.moneyLabel().text(), "累计充值：100元");
        EXPECT_TRUE(page.countBg().hidden()) << "refresh_time 0: no count";
    }
}

TEST_F(LandTotalChargePageTest, ATabSwitchChangesRuleTiersAndAmountAndSurvivesABinding) {
    auto& page = bind<GXTotalChargeCell>("6", tcMenu({tcActivity(0, 0), tcActivity(1, 0), tcActivity(2, 0)}));
    ASSERT_TRUE(tapOn(page.tab(2)));
    EXPECT_TRUE(page.tab(2).selected());
    EXPECT_FALSE(page.tab(0).selected());
    EXPECT_EQ(page.ruleLabel().text(), "规则2");
    EXPECT_EQ(page.moneyLabel().text(), "累计充值：300元");
    const auto money = page.moneyLabel().attributedText();
    ASSERT_TRUE(money.has_value());
    // The range is counted in characters, not bytes: the prefix with its colon takes 0 to 4, and
    // "300元" is the four characters from 5.
    EXPECT_EQ(money->attributesAt(5)->second, (platform::ui::TextRange{5, 4}));
    EXPECT_EQ(money->attributesAt(5)->first.color->text(), platform::ui::Color::hex(0xF24242).text());
    ASSERT_EQ(page.listArray().size(), 3u);
    // The JSON has no sendertitle. The page copies the activity's title into its tiers, and the
    // tier rows put it in front of their own text.
    EXPECT_EQ(page.listArray()[0]->sendertitle, "活动2");
    EXPECT_EQ(page.tableView().numberOfRows(0), 3);

    // The same menu is bound again and `page` is still the page on show, so the checks below prove
    // that a reload keeps the player's tab.
    bind<GXTotalChargeCell>("6", tcMenu({tcActivity(0, 0), tcActivity(1, 0), tcActivity(2, 0)}));
    EXPECT_TRUE(page.tab(2).selected());
    EXPECT_EQ(page.ruleLabel().text(), "规则2");
}

// Each activity with time left has its own timer from the binding on, whether or not its tab is
// selected. Every tick reaches the page, but only the selected activity's tick may write the
// label.
TEST_F(LandTotalChargePageTest, OnlyTheSelectedTabsCountdownWritesAndEveryEndReloads) {
    auto& page = bind<GXTotalChargeCell>("6", tcMenu({tcActivity(0, 86400), tcActivity(1, 5)}));
    EXPECT_TRUE(countdown.checkExistTimer("6-A0活动0"));
    EXPECT_TRUE(countdown.checkExistTimer("6-A1活动1"));
    loop.runUntilIdle();
    EXPECT_EQ(page.countLabel().text(), "活动结束：1天");
    ASSERT_TRUE(tapOn(page.tab(1)));
    loop.advance(1);
    // One second has passed, so the five-second activity shows 4.
    EXPECT_EQ(page.countLabel().text(), "活动结束：4秒");
    ASSERT_TRUE(tapOn(page.tab(0)));
    loop.advance(1);
    // Two seconds after the binding 86398 are left, which is 23 hours, 59 minutes and 58 seconds,
    // and the seconds are dropped.
    EXPECT_EQ(page.countLabel().text(), "活动结束：23时59分") << "the unselected tab's tick wrote nothing";
    loop.advance(5);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    // The event names the activity that ended although the other tab is selected. The portrait
    // page names the shown activity instead.
    EXPECT_EQ(heard[0].data, "A1");
}

TEST_F(LandTotalChargePageTest, TapsAreNotLockedAndTheContentTableHostsTheTip) {
    auto& page = bind<GXTotalChargeCell>("6", tcMenu({tcActivity(0, 0), tcActivity(1, 0)}));
    ASSERT_TRUE(tapOn(page.tab(1)));
    // Activity 1 has two tiers, so row 1 is its last, "full1-1".
    auto* row = tierRow(page, 1);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(tapOn(row->getBtn()));
    // The second tap comes before the first claim is settled. Each gives its own request, success
    // message and reload event.
    ASSERT_TRUE(tapOn(row->getBtn()));
    settleAll();
    loop.runUntilIdle();
    const auto claims = requestsTo("/getprop/cumulative");
    ASSERT_EQ(claims.size(), 2u) << "taps are not locked";
    EXPECT_EQ(claims[0]["form"]["good_id"], "full1-1");
    EXPECT_EQ(claims[0]["form"]["remarks"], "A1");
    EXPECT_EQ(shown, (std::vector<std::string>{"领取成功", "领取成功"}));
    ASSERT_EQ(heard.size(), 2u);

    // The tip is hosted by the table around the page, not by the page's content view, so it is
    // looked for in both places.
    ASSERT_TRUE(tapOn(*row->scrollView().subviews()[0]));
    EXPECT_EQ(tipsIn(table()).size(), 1u) << "the content table hosts the tip";
    EXPECT_TRUE(tipsIn(page.contentView()).empty());
}

// A reload may drop the activity the player had selected. The page then has to move tab, rule,
// tiers and claim target to the first one together, or a claim would pair a new tier with the old
// activity's id.
TEST_F(LandTotalChargePageTest, AReloadWithoutTheSelectedActivityShowsTheFirstAndClaimsUnderIt) {
    auto& page = bind<GXTotalChargeCell>("6", tcMenu({tcActivity(0, 0), tcActivity(1, 0), tcActivity(2, 0)}));
    ASSERT_TRUE(tapOn(page.tab(2)));
    ASSERT_EQ(page.selectList()->ID, "A2");

    bind<GXTotalChargeCell>("6", tcMenu({tcActivity(0, 0)}));
    EXPECT_TRUE(page.tab(0).selected());
    EXPECT_FALSE(page.tab(2).selected());
    EXPECT_EQ(page.ruleLabel().text(), "规则0");
    ASSERT_EQ(page.listArray().size(), 1u);
    EXPECT_EQ(page.listArray()[0]->sendertitle, "活动0");
    auto* row = tierRow(page, 0);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(tapOn(row->getBtn()));
    settleAll();
    loop.runUntilIdle();
    const auto claims = requestsTo("/getprop/cumulative");
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0]["form"]["good_id"], "full0-0");
    // The remarks are "A0", so the earlier choice of "A2" doesn't linger in the claim.
    EXPECT_EQ(claims[0]["form"]["remarks"], "A0");

    bind<GXTotalChargeCell>("6", tcMenu(nlohmann::json::array()));
    EXPECT_EQ(page.selectList(), nullptr) << "no activity is left to claim under";
    EXPECT_TRUE(page.listArray().empty());
    EXPECT_FALSE(page.nosetLabel().hidden());
}

// The portrait page runs a timer for each activity that has an end and restarts it from the bound
// refresh_time at every choice, so time already counted is lost. Only ticks of the shown activity
// reach the badge.
TEST_F(PorTotalChargeTest, EndCountdownsRestartAtEveryChoiceAndOnlyTheShownActivityWritesTheBadge) {
    auto& page = bindAt(tcMenu({activity("1", "首充", 0), activity("2", "续充", 3700)}), 0);
    EXPECT_TRUE(page.countBg().hidden()) << "the shown activity has no end";
    EXPECT_TRUE(page.countLabel().hidden());
    EXPECT_FALSE(countdown.checkExistTimer("6-首充1"));
    EXPECT_TRUE(countdown.checkExistTimer("6-续充2"));
    // timeKey() belongs to the activity that has a countdown, even though the first activity is
    // the one shown.
    EXPECT_EQ(page.timeKey(), "6-续充2");
    tick(0);
    EXPECT_TRUE(page.countLabel().hidden()) << "another activity's ticks change nothing";

    ASSERT_TRUE(tap("gx.porTotalCharge.menu.row.1"));
    EXPECT_EQ(selected, std::vector<int>{1});
    EXPECT_EQ(page.currentindex(), 1);
    tick(0);
    EXPECT_FALSE(page.countBg().hidden());
    EXPECT_FALSE(page.countLabel().hidden());
    ASSERT_TRUE(page.countLabel().attributedText().has_value());
    const auto count = *page.countLabel().attributedText();
    // 3700 is one hour and 100 seconds, so it reads one hour, one minute, and the remaining 40
    // seconds are dropped.
    EXPECT_EQ(count.utf8(), "活动结束：1时1分");
    EXPECT_EQ(colourAt(count, 0), platform::ui::Color::rgb(85, 53, 61).text());
    EXPECT_EQ(colourAt(count, 5), platform::ui::Color::rgb(242, 66, 66).text());
    // The text has nine characters, so 8 is the last one and the red runs from 5 to the end.
    EXPECT_EQ(colourAt(count, 8), platform::ui::Color::rgb(242, 66, 66).text());
    EXPECT_EQ(*count.attributesAt(0)->first.fontSize, 12);
    for (int i = 0; i < 100; ++i) tick(1);
    // After 100 ticks exactly 3600 seconds are left, and the minutes, now zero, disappear.
    EXPECT_EQ(page.countLabel().text(), "活动结束：1时");

    // Back to the first: no badge, and the second's countdown starts again from the bound 3700.
    ASSERT_TRUE(tap("gx.porTotalCharge.menu.row.0"));
    EXPECT_TRUE(page.countBg().hidden());
    EXPECT_TRUE(page.countLabel().hidden());
    heard.clear();
    for (int i = 0; i < 3650; ++i) tick(1);
    EXPECT_TRUE(heard.empty()) << "restarted at the choice, so not ended 3750 s after the binding";
    // 50 of the 3700 seconds are left after the 3650 ticks above, so 60 more steps are enough to
    // reach the end.
    for (int i = 0; i < 60 && heard.empty(); ++i) tick(1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[0].data, "1") << "the end names the activity shown";
    EXPECT_EQ(heard[0].menu, "6");
    EXPECT_TRUE(page.countLabel().hidden());
}

TEST_F(PorTotalChargeTest, TheRechargeTotalShowsTheAmountAndYuanInRed) {
    auto& page = bindAt(tcMenu({activity("1", "首充", 0, "648")}), 0);
    EXPECT_FALSE(page.moneyBg().hidden());
    ASSERT_TRUE(page.moneyLabel().attributedText().has_value());
    const auto money = *page.moneyLabel().attributedText();
    EXPECT_EQ(money.utf8(), "累计充值：648元");
    const std::string red = platform::ui::Color::rgb(242, 66, 66).text();
    const std::string dark = platform::ui::Color::rgb(85, 53, 61).text();
    // The five characters of the prefix stay dark. The amount and the yuan sign, "648元", take 5 to
    // 8.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(colourAt(money, i), dark) << i;
    for (std::size_t i = 5; i < 9; ++i) EXPECT_EQ(colourAt(money, i), red) << i;
    const auto at = money.attributesAt(5);
    EXPECT_EQ(at->first.fontName, "FZCuYuan-M03S");
    EXPECT_EQ(*at->first.fontSize, 11);
    EXPECT_EQ(page.ruleLabel().attributedText()->utf8(), "规则1");
    EXPECT_EQ(page.titleLabel().text(), "累计充值");
    expectPortraitBottomTip(page.bottomTipLabel(), "底部提示", 1);
}

// The page puts the activity's title into its tiers before the rows show it. On a reload the
// caller passes the position again, and the same activity must come back in both the page and its
// panel.
TEST_F(PorTotalChargeTest, TierRowsCarryTheActivityTitleAndAReloadKeepsThePosition) {
    const nlohmann::json data =
        tcMenu({activity("x1", "甲", 0), activity("A9", "A", 0, "300", {tier("f1", "100"), tier("f2", "300")})});
    auto& page = bindAt(data, 1);
    auto* row = panel(page);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->listArray().size(), 2u);
    EXPECT_EQ(row->listArray()[1]->sendertitle, "A");
    auto* second = tierRow(page, 1);
    ASSERT_NE(second, nullptr);
    // The portrait row shows the activity's title and total_money, so the tier's own title "档f2"
    // doesn't appear.
    EXPECT_EQ(second->titleLabel().text(), "A 300元");

    // The window reloads the menu at the position it kept.
    auto& again = bindAt(data, 1);
    ASSERT_NE(again.listModel(), nullptr);
    EXPECT_EQ(again.listModel()->ID, "A9");
    EXPECT_EQ(panel(again)->listobj()->ID, "A9");
}

// An empty list leaves no model and hides the panel and both badges, whether the position passed
// was 0 or beyond the end. Binding activities again has to undo this.
TEST_F(PorTotalChargeTest, AnEmptyListShowsTheEndedNoticeWhateverThePosition) {
    for (int position : {0, 3}) {
        SCOPED_TRACE(position);
        bindAt(tcMenu({activity("1", "首充", 20)}), 0);
        auto& page = bindAt(tcMenu(nlohmann::json::array()), position);
        EXPECT_FALSE(page.nosetLabel().hidden());
        EXPECT_TRUE(page.contentBg().hidden());
        EXPECT_TRUE(page.moneyBg().hidden());
        EXPECT_TRUE(page.countBg().hidden());
        EXPECT_EQ(page.listModel(), nullptr);
    }
    // No position is reported for an empty list, while a list that is merely too short reports 0.
    EXPECT_TRUE(selected.empty());
    auto& page = bindAt(tcMenu({activity("1", "首充", 0)}), 0);
    EXPECT_TRUE(page.nosetLabel().hidden()) << "activities again: the notice goes";
    EXPECT_FALSE(page.contentBg().hidden());
}

// A position past the end of the shorter list falls back to 0. Page, amount, panel and menu
// selection must all follow, and the new position is reported so that the window doesn't pass the
// old one again.
TEST_F(PorTotalChargeTest, ARefreshWithFewerActivitiesShowsTheFirstAndReportsIt) {
    bindAt(tcMenu({activity("1", "甲", 0), activity("2", "乙", 0), activity("3", "丙", 0, "900")}), 2);
    EXPECT_TRUE(selected.empty()) << "a position the list has is not reported";
    auto& page = bindAt(tcMenu({activity("1", "甲", 0, "50", {tier("f1", "50")})}), 2);
    EXPECT_EQ(page.currentindex(), 0);
    ASSERT_NE(page.listModel(), nullptr);
    EXPECT_EQ(page.listModel()->ID, "1");
    EXPECT_EQ(page.moneyLabel().text(), "累计充值：50元");
    auto* row = panel(page);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->listobj(), nullptr);
    EXPECT_EQ(row->listobj()->ID, "1");
    EXPECT_EQ(row->listArray().size(), 1u);
    // The menu table is laid out before its selection is read.
    page.propsMenuVC().tableView()->layoutVisibleCells();
    ASSERT_TRUE(page.propsMenuVC().selectedIndexPath().has_value());
    EXPECT_EQ(page.propsMenuVC().selectedIndexPath()->row, 0);
    EXPECT_EQ(selected, std::vector<int>{0}) << "the window keeps 0 for the next refresh";
}

// A binding for another menu id is ignored as a whole, so title, notice and amount keep what menu
// 6 gave them.
TEST_F(PorTotalChargeTest, OtherMenusChangeNothingAndTheDailyGiftClaimsMenuSix) {
    auto& page = bindAt(tcMenu({activity("1", "首充", 0, "648")}), 0);
    MenuTable other = menus;
    store(other, "3", {{"menu_id", "3"}, {"title", "特权"}, {"menu_info", {{"list", nlohmann::json::array()}}}});
    page.binDataWithEvent("3", other, 0);
    EXPECT_EQ(page.titleLabel().text(), "累计充值");
    EXPECT_TRUE(page.nosetLabel().hidden());
    EXPECT_EQ(page.moneyLabel().text(), "累计充值：648元");

    ASSERT_TRUE(tap("gx.porpage.daygift"));
    settleAll();
    const auto posts = requestsTo("/getprop/daymenu");
    ASSERT_EQ(posts.size(), 1u);
    // The gift is claimed for menu 6 although menu 3 was the last id passed to the page.
    EXPECT_EQ(posts[0]["form"]["menu_id"], "6");
    dailyGiftIsTaken(page);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[0].data, "6");
}

TEST_F(PorTotalChargeTest, ThePanelAndBadgesStandInDesignUnitsOnEveryPortraitScreen) {
    // Every screen gets a fresh binding, and the expected frames go through c.D, so one set of
    // design numbers holds for all of them.
    onEveryScreen([&](const TwinScreen& c) {
        auto* page = &bindAt(tcMenu({activity("1", "首充", 0, "1", {tier("f1", "1")})}), 0);
        expectFrame(page->contentBg().frame(), c.D({25, 95, 320, 378}), "contentBg");
        expectFrame(page->menuClip().frame(), c.D({3, 3, 43, 378}), "menu clip");
        expectFrame(page->propsMenuVC().tableView()->frame(), c.D({0, 0, 43, 378}), "menu");
        // The panel starts at 45 and is 275 wide, which together make up the 320 of contentBg.
        expectFrame(page->rightDataVC().tableView()->frame(), c.D({45, 0, 275, 378}), "panel");
        expectFrame(page->moneyBg().frame(), c.D({185, 34, 159, 16}), "moneyBg");
        // The money badge ends at 34 + 16 = 50, so the count badge at 52 leaves a gap of 2.
        expectFrame(page->countBg().frame(), c.D({185, 52, 159, 16}), "countBg");
        expectFrame(page->moneyLabel().frame(), c.D({0, 0, 157, 16}), "moneyLabel");
        const Rect title = page->titleLabel().frame();
        // The rule text ends 5 before the badges beside it (at 185).
        expectFrame(page->ruleLabel().frame(), {title.minX(), title.maxY() + c.D(12), c.D(185 - 5) - title.minX(), c.D(40)}, "rule");
        const auto& mask = page->menuClip().cornerMask();
        ASSERT_TRUE(mask.has_value());
        EXPECT_EQ(mask->corners, platform::ui::kCornerTopLeft | platform::ui::kCornerBottomLeft);
        // The mask is 372 high where the clip is 378, so the rounded lower corner sits 6 above the
        // clip's lower edge.
        EXPECT_EQ(mask->rect, c.D(Rect{0, 0, 43, 372}));
        auto* row = panel(*page);
        ASSERT_NE(row, nullptr);
        // The tier table starts at 12 and is 360 high, so it ends at 372, the same height as the
        // menu's mask.
        expectFrame(row->tableView().frame(), c.D({0, 12, 290, 360}), "tier table");
        EXPECT_EQ(row->tableView().rowHeight(), c.D(94));
    });
}

}  // namespace
