// The portrait cumulative-charge page on the portrait content table: the activity menu, the end
// countdowns restarted at every choice, the recharge badge, the tier rows and their claims, an
// empty list, a refresh with fewer activities and the page's geometry.
#include "sdk/gx/pages/portrait_total_charge_page.h"

#include "tests/sdk/gx/pages/portrait_pages_fixture.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;

namespace {

// Builds one claimable tier: open and not yet taken, so that its row's button answers a tap.
// Everything but `money` is derived from `id`: "f2" gives full_id "f2", title "档f2" and an item
// with mid "mf2".
nlohmann::json tier(const std::string& id, const std::string& money) {
    return {{"full_id", id},   {"title", "档" + id}, {"total_money", money},
            {"is_open", 1},    {"is_get", 0},       {"items", {{{"mid", "m" + id}, {"name", "道具"}, {"amount", 1}}}}};
}

// `refresh` is the number of seconds until the activity ends, and 0 stands for no end, in which
// case no countdown is started. Title and id both go into the countdown's key: "首充" with id "1"
// under menu 6 gives "6-首充1".
nlohmann::json activity(const std::string& id, const std::string& title, std::int64_t refresh,
                        const std::string& money = "100", nlohmann::json tiers = nlohmann::json::array()) {
    return {{"id", id},          {"title", title},           {"content", "规则" + id}, {"total_money", money},
            {"refresh_time", refresh}, {"list", std::move(tiers)}};
}

// The menu's own total_money stays "0" and each activity brings its own, so a badge reading 648
// proves that the amount came from the activity. `dayGift` defaults to 0, which leaves the daily
// gift open to be claimed.
nlohmann::json tcMenu(nlohmann::json activities, int dayGift = 0) {
    return {{"menu_id", "6"}, {"title", "累计充值"}, {"rule_1", "底部提示"}, {"day_gift_get", dayGift},
            {"menu_info", {{"total_money", "0"}, {"list", std::move(activities)}}}};
}

// Swaps the shared fixture's content table for one that knows the cumulative-charge page alone,
// then records what that page sends out: events go to `heard`, and positions the table reports
// through its select block go to `selected`. Tests bind a menu through bindAt, move time with tick
// and read the page back.
struct PorTotalChargeTest : ::testing::Test, PortraitPagesFixture {
    std::vector<int> selected;

    PorTotalChargeTest() { makeChargeTable(); }
    // The content table with the cumulative-charge page alone, in the screen's scale.
    void makeChargeTable() {
        // The old view is detached while `table` still leads to it; a few lines on, `table` is
        // replaced and a new view joins the same window.
        table->tableView()->removeFromSuperview();
        PortraitPageTable pages;
        addPortraitTotalChargePage(pages);
        table = std::make_unique<GXPorContentViewController>(services, std::move(pages), "gx.test.porcontent");
        const GXViewKit& k = services.kit;
        table->tableView()->setFrame({0, k.P(77), k.P(375), k.P(525)});
        window->addSubview(table->tableView());
        table->setUserInfo(sampleRole());
        table->setEventHandlerBlock([this](int type, const nlohmann::json& data, const std::string& menu) {
            heard.push_back({type, data, menu});
        });
        table->setSelectBlock([this](int index) { selected.push_back(index); });
    }
    // Runs before `selected` and the base fixture's members are destroyed, so a countdown a test
    // left running is cancelled while the table and its page still exist.
    ~PorTotalChargeTest() override { countdown.cancelAll(); }

    // Stores `data` as menu 6, binds it at position `index` and returns the page shown. The table
    // has to lay out its cells before currentPage is asked for, and the loop is drained so that
    // work queued by the binding is done. Take the reference anew after each binding, as the tests
    // do.
    GXPorTotalChargeCell& bindAt(const nlohmann::json& data, int index) {
        store(menus, "6", data);
        table->bindViewWithEvent("6", menus, index);
        table->tableView()->layoutVisibleCells();
        loop.runUntilIdle();
        auto* page = dynamic_cast<GXPorTotalChargeCell*>(table->currentPage());
        EXPECT_NE(page, nullptr);
        page->layoutIfNeeded();
        return *page;
    }
    // Lays out the right-hand table first so that its current row exists; the result is null when
    // that row is not a cumulative-charge panel, so callers check it.
    static GXPorTotalChargeRightCell* panel(GXPorTotalChargeCell& page) {
        page.rightDataVC().tableView()->layoutVisibleCells();
        return dynamic_cast<GXPorTotalChargeRightCell*>(page.rightDataVC().currentRow());
    }
    static GXTCChildCell* tierRow(GXPorTotalChargeRightCell& row, int r) {
        row.tableView().layoutVisibleCells();
        return dynamic_cast<GXTCChildCell*>(row.tableView().cellForRow({0, r}));
    }
    // Moves the fake clock and then runs what has come due. tick(0) lets no time pass and merely
    // delivers what is already waiting, such as a countdown's first report.
    void tick(double seconds) {
        loop.advance(seconds);
        loop.runUntilIdle();
    }
    // `index` counts characters, not bytes: in "活动结束：1时1分" the prefix is 0 to 4 and the first
    // digit is 5. Without a colour at that place the result is empty, so the comparison fails
    // instead of reading an absent value.
    static std::string colourAt(const platform::ui::AttributedString& text, std::size_t index) {
        const auto at = text.attributesAt(index);
        return at && at->first.color ? at->first.color->text() : "";
    }
};

TEST_F(PorTotalChargeTest, EndCountdownsRestartAtEveryChoiceAndOnlyTheShownActivityWritesTheBadge) {
    auto& page = bindAt(tcMenu({activity("1", "首充", 0), activity("2", "续充", 3700)}), 0);
    EXPECT_TRUE(page.countBg().hidden()) << "the shown activity has no end";
    EXPECT_TRUE(page.countLabel().hidden());
    EXPECT_FALSE(countdown.checkExistTimer("6-首充1"));
    EXPECT_TRUE(countdown.checkExistTimer("6-续充2"));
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
    // 3700 s is 1 h 1 min 40 s; with hours left, the seconds are not written.
    EXPECT_EQ(count.utf8(), "活动结束：1时1分");
    EXPECT_EQ(colourAt(count, 0), platform::ui::Color::rgb(85, 53, 61).text());
    EXPECT_EQ(colourAt(count, 5), platform::ui::Color::rgb(242, 66, 66).text());
    EXPECT_EQ(colourAt(count, 8), platform::ui::Color::rgb(242, 66, 66).text());
    EXPECT_EQ(*count.attributesAt(0)->first.fontSize, 12);
    // A hundred ticks bring 3700 s down to about 3600, a full hour, and the zero minutes are left
    // out.
    for (int i = 0; i < 100; ++i) tick(1);
    EXPECT_EQ(page.countLabel().text(), "活动结束：1时");

    // Back to the first: no badge, and the second's countdown starts again from the bound 3700.
    ASSERT_TRUE(tap("gx.porTotalCharge.menu.row.0"));
    EXPECT_TRUE(page.countBg().hidden());
    EXPECT_TRUE(page.countLabel().hidden());
    heard.clear();
    // 100 s had already gone by before this choice, so 3650 more make 3750, past the 3700 first
    // bound. A countdown that had merely carried on would have ended by now; the restarted one has
    // about 50 s left, and the loop of up to 60 ticks below catches its end.
    for (int i = 0; i < 3650; ++i) tick(1);
    EXPECT_TRUE(heard.empty()) << "restarted at the choice, so not ended 3750 s after the binding";
    for (int i = 0; i < 60 && heard.empty(); ++i) tick(1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[0].data, "1") << "the end names the activity shown";
    EXPECT_EQ(heard[0].menu, "6");
    EXPECT_TRUE(page.countLabel().hidden());
}

TEST_F(PorTotalChargeTest, TheShownActivitysLastSecondsAndItsEndAskForAReload) {
    auto& page = bindAt(tcMenu({activity("a7", "限时", 30)}), 0);
    tick(0);
    EXPECT_FALSE(page.countBg().hidden());
    EXPECT_EQ(page.countLabel().text(), "活动结束：30秒");
    // Two ticks beyond the 30 s leave room for the end to be delivered, and the loop stops at the
    // first event.
    for (int i = 0; i < 32 && heard.empty(); ++i) tick(1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[0].data, "a7");
    EXPECT_FALSE(countdown.checkExistTimer("6-限时a7"));
}

TEST_F(PorTotalChargeTest, TheRechargeTotalShowsTheAmountAndYuanInRed) {
    auto& page = bindAt(tcMenu({activity("1", "首充", 0, "648")}), 0);
    EXPECT_FALSE(page.moneyBg().hidden());
    ASSERT_TRUE(page.moneyLabel().attributedText().has_value());
    const auto money = *page.moneyLabel().attributedText();
    EXPECT_EQ(money.utf8(), "累计充值：648元");
    const std::string red = platform::ui::Color::rgb(242, 66, 66).text();
    const std::string dark = platform::ui::Color::rgb(85, 53, 61).text();
    // The five characters of "累计充值：" are dark; "648元" takes places 5 to 8 and is red, the unit
    // included.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(colourAt(money, i), dark) << i;
    for (std::size_t i = 5; i < 9; ++i) EXPECT_EQ(colourAt(money, i), red) << i;
    const auto at = money.attributesAt(5);
    EXPECT_EQ(at->first.fontName, "FZCuYuan-M03S");
    EXPECT_EQ(*at->first.fontSize, 11);
    EXPECT_EQ(page.ruleLabel().attributedText()->utf8(), "规则1");
    EXPECT_EQ(page.titleLabel().text(), "累计充值");
    expectPortraitBottomTip(page.bottomTipLabel(), "底部提示", 1);
}

TEST_F(PorTotalChargeTest, TierRowsCarryTheActivityTitleAndClaimWithItsId) {
    fake.setReply("/getprop/cumulative", {{"code", "200"}, {"msg", "ok"}, {"data", nlohmann::json::object()}});
    // The wanted activity is second and the wanted tier is second within it, so a claim that used
    // the first of either would send the wrong ids.
    const nlohmann::json data =
        tcMenu({activity("x1", "甲", 0), activity("A9", "A", 0, "300", {tier("f1", "100"), tier("f2", "300")})});
    auto& page = bindAt(data, 1);
    auto* row = panel(page);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->listArray().size(), 2u);
    EXPECT_EQ(row->listArray()[1]->sendertitle, "A");
    auto* second = tierRow(*row, 1);
    ASSERT_NE(second, nullptr);
    // The row's title is made from the activity's title and the tier's amount, not from the tier's
    // own title "档f2".
    EXPECT_EQ(second->titleLabel().text(), "A 300元");

    ASSERT_TRUE(tapOn(second->getBtn()));
    settleAll();
    const auto posts = requestsTo("/getprop/cumulative");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0]["form"]["good_id"], "f2");
    EXPECT_EQ(posts[0]["form"]["remarks"], "A9");
    EXPECT_EQ(posts[0]["form"]["menu_id"], "6");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "领取成功");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    // After a claim the refresh carries the menu id "6", whereas a countdown's end carries the id
    // of the activity shown.
    EXPECT_EQ(heard[0].data, "6");

    // The window reloads the menu at the position it kept.
    auto& again = bindAt(data, 1);
    ASSERT_NE(again.listModel(), nullptr);
    EXPECT_EQ(again.listModel()->ID, "A9");
    EXPECT_EQ(panel(again)->listobj()->ID, "A9");
}

TEST_F(PorTotalChargeTest, AnEmptyListShowsTheEndedNoticeWhateverThePosition) {
    // Position 3 is also past the end of the list bound just before. That earlier activity gives
    // the page a model and visible parts, so the empty list has something to clear.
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
    // With no activity to fall back on, no position is reported, not even for the 3 that is out of
    // range.
    EXPECT_TRUE(selected.empty());
    auto& page = bindAt(tcMenu({activity("1", "首充", 0)}), 0);
    EXPECT_TRUE(page.nosetLabel().hidden()) << "activities again: the notice goes";
    EXPECT_FALSE(page.contentBg().hidden());
}

TEST_F(PorTotalChargeTest, ARefreshWithFewerActivitiesShowsTheFirstAndReportsIt) {
    bindAt(tcMenu({activity("1", "甲", 0), activity("2", "乙", 0), activity("3", "丙", 0, "900")}), 2);
    EXPECT_TRUE(selected.empty()) << "a position the list has is not reported";
    // Position 2 fit three activities but not one, so the page falls back to 0. The amounts
    // differ, 900 before and 50 now, so a badge left over from the old activity would show.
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
    page.propsMenuVC().tableView()->layoutVisibleCells();
    ASSERT_TRUE(page.propsMenuVC().selectedIndexPath().has_value());
    EXPECT_EQ(page.propsMenuVC().selectedIndexPath()->row, 0);
    EXPECT_EQ(selected, std::vector<int>{0}) << "the window keeps 0 for the next refresh";
}

TEST_F(PorTotalChargeTest, OtherMenusChangeNothingAndTheDailyGiftClaimsMenuSix) {
    auto& page = bindAt(tcMenu({activity("1", "首充", 0, "648")}), 0);
    MenuTable other = menus;
    store(other, "3", {{"menu_id", "3"}, {"title", "特权"}, {"menu_info", {{"list", nlohmann::json::array()}}}});
    // Called on the page directly, past the table, with a table that holds both menus. Had the
    // page taken menu 3, its title would read "特权" and its empty list would bring up the ended
    // notice.
    page.binDataWithEvent("3", other, 0);
    EXPECT_EQ(page.titleLabel().text(), "累计充值");
    EXPECT_TRUE(page.nosetLabel().hidden());
    EXPECT_EQ(page.moneyLabel().text(), "累计充值：648元");

    ASSERT_TRUE(tap("gx.porpage.daygift"));
    settleAll();
    const auto posts = requestsTo("/getprop/daymenu");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0]["form"]["menu_id"], "6");
    dailyGiftIsTaken(page);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[0].data, "6");
}

TEST_F(PorTotalChargeTest, ThePanelAndBadgesStandInDesignUnitsOnEveryPortraitScreen) {
    for (const PorCase& c : porCases()) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        // The table's frame is computed from the kit's scale when it is built, so each change of
        // screen needs a new one.
        makeChargeTable();
        auto* page = &bindAt(tcMenu({activity("1", "首充", 0, "1", {tier("f1", "1")})}), 0);
        expectFrame(page->contentBg().frame(), c.P({25, 95, 320, 378}), "contentBg");
        expectFrame(page->menuClip().frame(), c.P({3, 3, 43, 378}), "menu clip");
        expectFrame(page->propsMenuVC().tableView()->frame(), c.P({0, 0, 43, 378}), "menu");
        expectFrame(page->rightDataVC().tableView()->frame(), c.P({45, 0, 275, 378}), "panel");
        expectFrame(page->moneyBg().frame(), c.P({185, 34, 159, 16}), "moneyBg");
        expectFrame(page->countBg().frame(), c.P({185, 52, 159, 16}), "countBg");
        expectFrame(page->moneyLabel().frame(), c.P({0, 0, 157, 16}), "moneyLabel");
        // The rule's place follows the title's laid-out frame, 12 units below it, so it is
        // measured from the title and not given as fixed numbers.
        const Rect title = page->titleLabel().frame();
        expectFrame(page->ruleLabel().frame(), {title.minX(), title.maxY() + c.P(12), c.P(200), c.P(40)}, "rule");
        const auto& mask = page->menuClip().cornerMask();
        ASSERT_TRUE(mask.has_value());
        EXPECT_EQ(mask->corners, platform::ui::kCornerTopLeft | platform::ui::kCornerBottomLeft);
        // The rounded area is 372 units high, six less than the clip's 378, so the lower left
        // corner is cut above the clip's bottom edge.
        EXPECT_EQ(mask->rect, c.P(Rect{0, 0, 43, 372}));
        auto* row = panel(*page);
        ASSERT_NE(row, nullptr);
        expectFrame(row->tableView().frame(), c.P({0, 12, 290, 360}), "tier table");
        EXPECT_EQ(row->tableView().rowHeight(), c.P(94));
    }
}

}  // namespace
