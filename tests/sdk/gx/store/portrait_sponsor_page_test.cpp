// The portrait sponsor VIP page against the loopback fake of the game server: one row per entry,
// the action area by flags at the row's right edge, claims and paid activations, the countdown
// keys of reused rows, the rule in the bottom tip and the daily free gift's portrait looks.
#include "sdk/gx/store/portrait_props_store_pages.h"
#include "sdk/gx/store/portrait_sponsor_page.h"

#include "tests/sdk/gx/store/portrait_store_fixture.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;

namespace {

// Feeds hand-made sponsor menu replies to the page and checks its rows and buttons, the requests
// it posts and the events it sends out. Two builders make an entry and the menu around it; the
// test struct's open() binds the result, keeping the same page so that later replies meet rows
// already in use. Taps go through the window by accessibility id, and the loop runs until settled
// before requests, events and messages are read. Countdowns sit in the shared countdown service
// under keys of menu id, entry id and title, and move as the tests advance the loop.
nlohmann::json porSponsorEntry(int id, int isOpen = 0, int isBuy = 0, int propGet = 0, std::int64_t freeTimes = 0) {
    return {{"id", id},
            {"title", "赞助" + std::to_string(id)},
            {"rule_content", "标签" + std::to_string(id)},
            {"money", std::to_string(id * 6)},
            {"prop_img", ""},
            {"is_open", isOpen},
            {"is_buy", isBuy},
            {"prop_get", propGet},
            {"free_times", freeTimes},
            {"free_items", prizes(2)},
            {"items", prizes(1)}};
}

// The two rules differ so that a page showing rule_1 in the bottom tip would fail. The list must
// reach the page as an array, also when a test passes a single braced entry.
nlohmann::json porSponsorMenu(nlohmann::json list, int dayGift = 0) {
    return {{"menu_id", "14"},
            {"rule_1", "窗口规则"},
            {"rule_2", "赞助说明"},
            {"day_gift_get", dayGift},
            {"menu_info", {{"list", std::move(list)}}}};
}

// Starts from an explicit array, so a count of 0 gives an empty list and not null. Ids count from
// 1: row 0 holds id 1, row 5 holds id 6 and the title ending in 6.
nlohmann::json porSponsorEntries(int count, std::int64_t freeTimes = 0) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < count; ++i) list.push_back(porSponsorEntry(i + 1, 0, 0, 0, freeTimes));
    return list;
}

struct PorSponsorPageTest : ::testing::Test, PortraitStoreFixture {
    PortraitStorePageTable pages;
    std::shared_ptr<GXPorSponsorVIPPropsCell> page;

    PorSponsorPageTest() { addPortraitPropsStorePages(pages); }
    // Makes the page on the first call and afterwards only binds new data to it. A test that
    // changes the screen resets page first, so that the next call builds and lays it out at the
    // new scale.
    GXPorSponsorVIPPropsCell& open(const nlohmann::json& data) {
        if (!page) page = show<GXPorSponsorVIPPropsCell>(pages, "14");
        EXPECT_NE(page, nullptr);
        bind(*page, "14", data);
        return *page;
    }
    // Gives null when the table has no cell for the row or the cell is of another class, so
    // callers assert on it before reading parts. Rows further down are scrolled to first.
    GXPorSponsorItemsCell* row(int r) const {
        return dynamic_cast<GXPorSponsorItemsCell*>(page->tableView().cellForRow({0, r}));
    }
    // Advancing the clock and then draining the loop lets work that came due finish before the
    // test reads the page. seconds(0) moves no time and just runs what is already due.
    void seconds(double s) {
        loop.advance(s);
        loop.runUntilIdle();
    }
};

TEST_F(PorSponsorPageTest, EveryEntryGetsARowAndAnEmptyListShowsTheNotice) {
    EXPECT_EQ(pages.cellClassWithEvent("14"), "GXPorSponsorVIPPropsCell");
    struct Case {
        int entries;
    };
    for (const PorCase& c : porCases()) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        page.reset();
        // The same page goes through full, shorter, empty and full again, so rows left from the
        // longer list or a notice that stays up would show.
        for (const Case& n : std::vector<Case>{{6}, {2}, {0}, {6}}) {
            SCOPED_TRACE(n.entries);
            auto& p = open(porSponsorMenu(porSponsorEntries(n.entries)));
            EXPECT_EQ(p.kind(), "GXPorSponsorVIPPropsCell");
            EXPECT_EQ(p.nosetLabel().hidden(), n.entries > 0);
            EXPECT_EQ(p.tableView().hidden(), n.entries == 0);
            EXPECT_EQ(p.bottomTips().text(), "赞助说明");
            // Design units are scaled by the screen's factor: the table's x of 40 is 40 on the 375
            // wide screens and 40 * 1024 / 667, about 61.4, on 768x1024.
            expectFrame(p.tableView().frame(), {c.P(40), c.P(2), c.P(300), c.P(380)}, "table");
            if (n.entries == 0) continue;
            EXPECT_EQ(p.tableView().numberOfRows(0), n.entries);
            // Six rows of 120 make 720, more than the table's height of 380, so the last row needs
            // scrolling; two rows make 240 and fit.
            EXPECT_NEAR(p.tableView().contentSize().height, c.P(120) * n.entries, 1e-6);
            // Scrolled to the end, the last row shows the last entry.
            p.tableView().scrollToRow({0, n.entries - 1}, platform::ui::ScrollPosition::Bottom, false);
            auto* last = row(n.entries - 1);
            ASSERT_NE(last, nullptr);
            EXPECT_EQ(last->parts().propsName().text(), "赞助" + std::to_string(n.entries));
            expectFrame(p.tableView().frameFor({0, n.entries - 1}),
                        {0, c.P(120) * (n.entries - 1), c.P(300), c.P(120)}, "last row");
            // The page is kept for the next count, so the offset goes back to the top and does not
            // carry over into a shorter list.
            p.tableView().setContentOffset({0, 0});
        }
    }
    // Only names under portrait/ fail here; other missing art is let pass.
    for (const std::string& name : missingArt(images)) EXPECT_EQ(name.find("portrait/"), std::string::npos) << name;
}

TEST_F(PorSponsorPageTest, TheFlagsChooseTheActionAreaAtTheRowsRightEdge) {
    struct Case {
        std::string name;
        int isOpen, isBuy, propGet;
        std::int64_t freeTimes;
        bool state, passive, count;
        std::string stateTitle, passiveTitle;
    };
    const auto& kit = services.kit;
    // Once an entry is activated or bought, one button shows and prop_get chooses between claim
    // and claimed; a free time of 500 is then ignored. With neither flag both ways to activate
    // show, prop_get is ignored, and the countdown label needs a free time above 0.
    for (const Case& c : std::vector<Case>{
             {"activated, claimed", 1, 0, 1, 0, false, true, false, "", "已领取"},
             {"activated", 1, 0, 0, 0, true, false, false, "一键领取", ""},
             {"bought, claimed", 0, 1, 1, 0, false, true, false, "", "已领取"},
             {"bought", 0, 1, 0, 500, true, false, false, "一键领取", ""},
             {"waiting", 0, 0, 0, 3600, true, true, true, "6元激活", "免费激活"},
             {"no free time", 0, 0, 1, 0, true, true, false, "6元激活", "免费激活"},
         }) {
        SCOPED_TRACE(c.name);
        open(porSponsorMenu({porSponsorEntry(1, c.isOpen, c.isBuy, c.propGet, c.freeTimes)}));
        ASSERT_NE(row(0), nullptr);
        auto& parts = row(0)->parts();
        EXPECT_EQ(!parts.stateBtn().hidden(), c.state);
        EXPECT_EQ(!parts.disableBtn().hidden(), c.passive);
        EXPECT_EQ(!parts.countLabel().hidden(), c.count);
        if (c.state) {
            ASSERT_NE(parts.stateBtn().currentAttributedTitle(), nullptr);
            EXPECT_EQ(parts.stateBtn().currentAttributedTitle()->utf8(), c.stateTitle);
        }
        if (c.passive) {
            EXPECT_EQ(parts.disableBtn().currentTitle(), c.passiveTitle);
        }
        // The buttons are placed from a width of 296, not the row's 300. At scale 1 a single
        // button starts at x = 296 - 80 = 216 and y = 60 - 13 = 47, centred in the row's height.
        const double w = kit.P(296), h = kit.P(120);
        if (c.state && !c.passive)
            expectFrame(parts.stateBtn().frame(), {w - kit.P(80), h * 0.5 - kit.P(13), kit.P(68), kit.P(26)}, "single");
        if (!c.state && c.passive)
            expectFrame(parts.disableBtn().frame(), {w - kit.P(80), h * 0.5 - kit.P(13), kit.P(68), kit.P(26)}, "single");
        // With two buttons the free one lies above the paid one: at scale 1 it spans y 40 to 66
        // and the paid one starts at 75, leaving 9 between them.
        if (c.state && c.passive) {
            expectFrame(parts.stateBtn().frame(), {w - kit.P(80), h - kit.P(45), kit.P(68), kit.P(26)}, "pay");
            expectFrame(parts.disableBtn().frame(), {w - kit.P(80), h - kit.P(80), kit.P(68), kit.P(26)}, "free");
        }
        // The cases share one page and the same key, so the last case also proves that binding
        // without a free time drops the timer the waiting case started.
        EXPECT_EQ(services.countdown.checkExistTimer("14-1赞助1"), c.count);
    }
}

TEST_F(PorSponsorPageTest, AClaimPostsToSupportPowerAndAPaidActivationGoesToTheWindow) {
    open(porSponsorMenu({porSponsorEntry(7, 1, 0, 0)}));
    // The fixture only records the refresh event and binds nothing, so the row still offers the
    // claim and a second tap must post once more.
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(tap("gx.porSponsor.row.state"));
        settleAll();
        const auto sent = requestsTo("/getprop/supportpower");
        ASSERT_EQ(sent.size(), static_cast<std::size_t>(round));
        EXPECT_EQ(sent.back()["form"]["good_id"], "7");
        EXPECT_EQ(sent.back()["form"]["menu_id"], "14");
        ASSERT_EQ(heard.size(), static_cast<std::size_t>(round));
        EXPECT_EQ(heard.back().type, GXSubviewEventRefresh);
        EXPECT_EQ(heard.back().data, "14");
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"领取成功", "领取成功"}));

    heard.clear();
    // The same row and button now stand for an unpaid entry, so the tap must follow the newly
    // bound data and not the earlier claim.
    open(porSponsorMenu({porSponsorEntry(3, 0, 0, 0, 100)}));
    ASSERT_TRUE(tap("gx.porSponsor.row.state"));
    // Also when the finger leaves the button.
    auto& button = row(0)->parts().stateBtn();
    // The touch starts inside the button and ends outside its bounds, which a plain tap does not
    // cover.
    button.touch(platform::ui::TouchPhase::Began, {1, 1});
    button.touch(platform::ui::TouchPhase::Ended, {-50, -50});
    ASSERT_TRUE(tap("gx.porSponsor.row.passive"));
    settleAll();
    // Three gestures are made but two events expected, both carrying the entry's id and its price
    // of 3 * 6 = 18 as text.
    ASSERT_EQ(heard.size(), 2u);
    for (const HeardEvent& event : heard) {
        EXPECT_EQ(event.type, GXSubviewEventActivate);
        EXPECT_EQ(event.data["id"], "3");
        EXPECT_EQ(event.data["money"], "18");
    }
    // Still the two posts of the claims above: an activation sends nothing to this path.
    EXPECT_EQ(requestsTo("/getprop/supportpower").size(), 2u);
}

TEST_F(PorSponsorPageTest, ReusedRowsKeepTheirOwnCountdownAndLeavingTheMenuCancelsOnlyItsKeys) {
    // Two days is far longer than the test runs, so no countdown ends and removes its key midway.
    auto& p = open(porSponsorMenu(porSponsorEntries(6, 2 * 86400)));
    seconds(0);
    std::vector<std::string> keys;
    for (int r = 0; r < 6; ++r) keys.push_back("14-" + std::to_string(r + 1) + "赞助" + std::to_string(r + 1));
    // The rows shown bound their entries' keys; scrolling down reuses rows for the others.
    p.tableView().scrollToRow({0, 5}, platform::ui::ScrollPosition::Bottom, false);
    loop.runUntilIdle();
    // The table is 380 high, so it shows rows 0 to 3 at the top and rows 2 to 5 at the bottom. All
    // six keys must exist, which means a reused row leaves its former entry's timer running.
    for (int r = 0; r < 6; ++r) EXPECT_TRUE(services.countdown.checkExistTimer(keys[r])) << keys[r];
    for (const platform::ui::IndexPath& path : p.tableView().visibleIndexPaths()) {
        auto* shownRow = row(path.row);
        ASSERT_NE(shownRow, nullptr);
        EXPECT_EQ(shownRow->parts().timeKey(), keys[static_cast<std::size_t>(path.row)]);
        EXPECT_EQ(shownRow->parts().propsName().text(), "赞助" + std::to_string(path.row + 1));
    }
    // Fewer cells than rows proves that reuse took place; without it the checks above would say
    // nothing about reused rows.
    EXPECT_LT(p.tableView().cellsMade(), 6u);

    // Half a second on, a reload with a shorter wait for entry 6: its row, reused from entry 1 or 2,
    // shows that time only, also right after the earlier entry's ticks.
    seconds(0.5);
    auto list = porSponsorEntries(6, 2 * 86400);
    // This is 10830 seconds, so the two seconds stepped below leave the text at 3 hours 0 minutes.
    // The old two-day timer under the same key would show days instead.
    list[5]["free_times"] = 3 * 3600 + 30;
    open(porSponsorMenu(list));
    p.tableView().scrollToRow({0, 5}, platform::ui::ScrollPosition::Bottom, false);
    for (int step = 0; step < 4; ++step) {
        seconds(0.5);
        ASSERT_NE(row(5), nullptr);
        EXPECT_EQ(row(5)->parts().countLabel().text(), "0天3时0分");
    }

    // A key of another menu has to survive the cancel, which goes by the start of the key.
    services.countdown.time(30, [](double) {}, [](const std::string&) {}, "11-9柜");
    services.countdown.cancelWithPrefix("14-");
    EXPECT_EQ(services.countdown.keys(), std::vector<std::string>{"11-9柜"});
}

TEST_F(PorSponsorPageTest, ACountdownsEndRefreshesTheMenu) {
    open(porSponsorMenu({porSponsorEntry(1, 0, 0, 0, 59)}));
    seconds(0);
    EXPECT_EQ(row(0)->parts().countLabel().text(), "0天0时0分");
    // 59 seconds are under a minute, hence the zeros in the label. After 58 one second is left and
    // nothing may be sent; the next one ends the wait with exactly one refresh.
    seconds(58);
    EXPECT_TRUE(heard.empty());
    seconds(1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[0].data, "14");
}

TEST_F(PorSponsorPageTest, TheDailyGiftTakesThePortraitFramesAndOtherMenusLeaveThePage) {
    const auto& kit = services.kit;
    auto& p = open(porSponsorMenu(porSponsorEntries(2)));
    EXPECT_EQ(p.dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/mall/img_float_gift");
    expectFrame(p.dayGiftImage().frame(), {kit.P(313), kit.P(390), kit.P(52), kit.P(55)}, "gift");
    ASSERT_TRUE(tap("gx.porpage.daygift"));
    settleAll();
    // The received look is wider and starts further left, 307 against 313, and applies without a
    // new bind.
    expectFrame(p.dayGiftImage().frame(), {kit.P(307), kit.P(390), kit.P(68), kit.P(55)}, "received");
    EXPECT_FALSE(p.dayGiftImage().userInteractionEnabled());
    EXPECT_NE(window->viewWithAccessibilityId("gx.reward"), nullptr);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[0].data, "14");
    EXPECT_EQ(requestsTo("/getprop/daymenu").back()["form"]["menu_id"], "14");

    open(porSponsorMenu(porSponsorEntries(2), 1));
    EXPECT_EQ(p.dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/mall/img_float_giftgeted");

    // Calls the page directly because bind() would first store a reply for the id. The table holds
    // no menu 11, so the page must keep its two rows.
    p.binDataWithEvent("11", menus, 0);
    EXPECT_EQ(p.welfarecellArray().size(), 2u);
    EXPECT_EQ(row(0)->parts().propsName().text(), "赞助1");
}

}  // namespace
