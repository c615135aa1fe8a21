// The portrait resource cabinet against the loopback fake of the game server: slots in their
// column by entry count, buttons by flags under the panel, the countdown that only the selected
// slot writes, claim against activation by title, the reward grids, the column's scroll and the
// daily free gift's portrait frames.
#include "sdk/gx/store/portrait_cabinet_page.h"
#include "sdk/gx/store/portrait_props_store_pages.h"
#include "sdk/gx/store/sponsor_props_button.h"

#include "tests/sdk/gx/store/portrait_store_fixture.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;

namespace {

// The id drives the visible values, so id 2 gives "资源2", "规则2" and a price of "20", and a test can
// tell from a text which entry was bound. With the default flags an entry is neither activated,
// bought nor claimed and has no free time running.
nlohmann::json porCabinetEntry(int id, int isOpen = 0, int isBuy = 0, int propGet = 0, std::int64_t freeTimes = 0) {
    return {{"id", id},
            {"title", "资源" + std::to_string(id)},
            {"rule_content", "规则" + std::to_string(id)},
            {"money", std::to_string(id * 10)},
            {"prop_img", ""},
            {"is_open", isOpen},
            {"is_buy", isBuy},
            {"prop_get", propGet},
            {"free_times", freeTimes},
            {"free_items", prizes(1)},
            {"items", prizes(2)}};
}

// The list must arrive as a JSON array of entries, one for each slot, unlike the single object
// that the turntable's menu carries.
nlohmann::json porCabinetMenu(nlohmann::json list, int dayGift = 0) {
    return {{"menu_id", "11"}, {"rule_1", "资源规则"}, {"day_gift_get", dayGift}, {"menu_info", {{"list", std::move(list)}}}};
}

// Ids start at 1 while slots count from 0, so slot i shows entry i + 1.
nlohmann::json porCabinetEntries(int count) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < count; ++i) list.push_back(porCabinetEntry(i + 1));
    return list;
}

// Counts the direct subviews that are reward tiles and passes over whatever else the scroll view
// holds.
std::size_t tilesIn(const platform::ui::View& grid) {
    std::size_t count = 0;
    for (const auto& view : grid.subviews()) count += std::dynamic_pointer_cast<GXPorPropsBtn>(view) ? 1 : 0;
    return count;
}

struct PorCabinetPageTest : ::testing::Test, PortraitStoreFixture {
    PortraitStorePageTable pages;
    std::shared_ptr<GXPorResourceCabinetCell> page;

    PorCabinetPageTest() { addPortraitPropsStorePages(pages); }
    // Later calls rebind the page that is already shown, which is how the tests check that slots,
    // timers and buttons left from earlier data are brought up to date.
    GXPorResourceCabinetCell& open(const nlohmann::json& data) {
        if (!page) page = show<GXPorResourceCabinetCell>(pages, "11");
        EXPECT_NE(page, nullptr);
        bind(*page, "11", data);
        return *page;
    }
    // Moves the manual clock in a single jump and then runs what has come due. With 0 it just lets
    // pending work run.
    void seconds(double s) {
        loop.advance(s);
        loop.runUntilIdle();
    }
};

TEST_F(PorCabinetPageTest, OneToFourEntriesFillTheColumnAndNoneOrFiveShowTheNotice) {
    EXPECT_EQ(pages.cellClassWithEvent("11"), "GXPorResourceCabinetCell");
    struct Case {
        int entries;
        std::size_t shown;
    };
    for (const PorCase& c : porCases()) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        page.reset();
        // The order matters because one page takes these binds in turn. One entry after four must
        // hide three slots, five must hide the whole column instead of showing the first four, and
        // the final four must bring it back after the notice.
        for (const Case& n : std::vector<Case>{{4, 4}, {1, 1}, {0, 0}, {5, 0}, {4, 4}}) {
            SCOPED_TRACE(n.entries);
            auto& p = open(porCabinetMenu(porCabinetEntries(n.entries)));
            EXPECT_EQ(p.kind(), "GXPorResourceCabinetCell");
            EXPECT_EQ(p.nosetLabel().hidden(), n.shown > 0);
            EXPECT_EQ(p.descBg().hidden(), n.shown == 0);
            EXPECT_EQ(p.leftBg().hidden(), n.shown == 0);
            // Hidden slots are checked too, as a slot keeps its place in the column whether or not
            // it has an entry.
            for (std::size_t i = 0; i < GXPorResourceCabinetCell::kSlots; ++i) {
                const auto& slot = *p.welfarecellArray()[i];
                EXPECT_EQ(slot.kind(), "GXPorResourceBtn");
                EXPECT_EQ(slot.hidden(), i >= n.shown) << i;
                expectFrame(slot.frame(), {0, c.P(95) * static_cast<double>(i), c.P(98), c.P(95)}, "slot");
                if (i < n.shown) {
                    EXPECT_EQ(slot.name().text(), "资源" + std::to_string(i + 1));
                    EXPECT_EQ(slot.money().text(), std::to_string((i + 1) * 10) + "元");
                    EXPECT_TRUE(slot.name().attributedText().has_value());
                }
            }
            if (n.shown > 0) {
                // A bind selects the first entry, so its rule text is the one at the bottom.
                EXPECT_EQ(p.bottomTips().text(), "规则1");
            }
            expectFrame(p.descBg().frame(), {c.P(135), c.P(28), c.P(205), c.P(280)}, "panel");
            expectFrame(p.leftScrollView().frame(), {c.P(36), c.P(5), c.P(98), c.P(324)}, "column");
        }
    }
    // Art missing outside the portrait folder is let through here, and just names containing
    // "portrait/" fail the test.
    for (const std::string& name : missingArt(images)) EXPECT_EQ(name.find("portrait/"), std::string::npos) << name;
}

// Both buttons show while an entry is neither bought, activated nor claimed: one to pay, one to
// activate for free. Otherwise a single button remains, to claim or to say it was claimed. The
// badge needs an activated entry with its reward still waiting, so a bought one goes without it.
TEST_F(PorCabinetPageTest, TheSelectedEntrysFlagsChooseTheButtonsAndTheBadge) {
    struct Case {
        std::string name;
        int isOpen, isBuy, propGet;
        std::int64_t freeTimes;
        bool state, passive, count, badge;
        std::string stateTitle, passiveTitle;
    };
    const auto& kit = services.kit;
    // A button on its own sits at 190. As a pair they sit at 135 and 238, where the first ends at
    // 223 and leaves a gap of 15.
    const Rect single{kit.P(190), kit.P(325), kit.P(88), kit.P(34)};
    for (const Case& c : std::vector<Case>{
             {"activated, claimed", 1, 0, 1, 0, false, true, false, false, "", "已领取"},
             {"activated", 1, 1, 0, 0, true, false, false, true, "一键领取", ""},
             {"bought, claimed", 0, 1, 1, 0, false, true, false, false, "", "已领取"},
             {"bought", 0, 1, 0, 60, true, false, false, false, "一键领取", ""},
             {"waiting", 0, 0, 0, 600, true, true, true, false, "10元激活", "免费激活"},
             {"no free time", 0, 0, 0, 0, true, true, false, false, "10元激活", "免费激活"},
         }) {
        SCOPED_TRACE(c.name);
        // One entry in braces still becomes a JSON array of one, which is what the list needs. The
        // page is reused from row to row, so each row also has to undo the buttons and titles of
        // the one before.
        auto& p = open(porCabinetMenu({porCabinetEntry(1, c.isOpen, c.isBuy, c.propGet, c.freeTimes)}));
        EXPECT_EQ(!p.stateBtn().hidden(), c.state);
        EXPECT_EQ(!p.disableBtn().hidden(), c.passive);
        EXPECT_EQ(!p.countLabel().hidden(), c.count);
        EXPECT_EQ(!p.welfarecellArray()[0]->propGetImg().hidden(), c.badge);
        if (c.state) {
            EXPECT_EQ(p.stateBtn().currentTitle(), c.stateTitle);
        }
        if (c.passive) {
            EXPECT_EQ(p.disableBtn().currentTitle(), c.passiveTitle);
        }
        // Exactly one button is visible here, so the ternary picks the one that must have taken
        // the single place.
        if (c.state != c.passive) expectFrame((c.state ? p.stateBtn() : p.disableBtn()).frame(), single, "single");
        if (c.state && c.passive) {
            expectFrame(p.stateBtn().frame(), {kit.P(238), kit.P(325), kit.P(88), kit.P(34)}, "pay");
            expectFrame(p.disableBtn().frame(), {kit.P(135), kit.P(325), kit.P(88), kit.P(34)}, "free");
        }
        if (c.count) expectFrame(p.countLabel().frame(), {kit.P(130), kit.P(308), kit.P(90), kit.P(18)}, "count");
        // The bought row has 60 seconds of free time and still no count, so free time alone does
        // not start a timer.
        EXPECT_EQ(p.timecellArray().size(), c.count ? 1u : 0u);
        // The key is the menu id, the entry id and the title. The last row follows the waiting one
        // with the same key, so it also checks that the timer is gone once the free time is 0.
        EXPECT_EQ(services.countdown.checkExistTimer("11-1资源1"), c.count);
    }
}

TEST_F(PorCabinetPageTest, OnlyTheSelectedSlotWritesTheCountdownAndAReusedSlotKeepsItsOwnKey) {
    // The first entry gets one day, one hour, one minute and one second, shown without the second.
    // The other has 59 seconds, which reads as zero minutes from the start.
    auto& p = open(porCabinetMenu({porCabinetEntry(1, 0, 0, 0, 86400 + 3600 + 60 + 1), porCabinetEntry(2, 0, 0, 0, 59)}));
    seconds(0);
    EXPECT_EQ(p.countLabel().text(), "1天1时1分");
    ASSERT_TRUE(tap("gx.porCabinet.slot.1"));
    EXPECT_EQ(p.selectmodel().ID, "2");
    seconds(1);
    // Both timers tick during this second, but the label shows slot 1's remaining 58 seconds and
    // not the day of slot 0.
    EXPECT_EQ(p.countLabel().text(), "0天0时0分");
    ASSERT_TRUE(tap("gx.porCabinet.slot.0"));
    // 61 seconds have now passed, so the 59 of entry 2 have run out although slot 0 is selected.
    // An unselected slot must still report its end.
    seconds(60);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    // The refresh at the end of a countdown carries the entry's id, whereas a claim's refresh
    // carries the menu id.
    EXPECT_EQ(heard[0].data, "2");
    // 90061 - 61 leaves 90000 seconds, which is one day and one hour exactly.
    EXPECT_EQ(p.countLabel().text(), "1天1时0分");

    // Slot 0 given another entry half a second between the first one's ticks, which run on.
    seconds(0.5);
    open(porCabinetMenu({porCabinetEntry(3, 0, 0, 0, 3 * 3600 + 30)}));
    // Binding another entry does not stop the first one's timer. What keeps it from writing is
    // that the slot now answers to a different key.
    EXPECT_TRUE(services.countdown.checkExistTimer("11-1资源1"));
    EXPECT_EQ(p.welfarecellArray()[0]->timeKey(), "11-3资源3");
    // Three seconds in half steps take in the ticks of both timers, so a write from the old one
    // would show its day here. The extra 30 seconds in the new entry keep its own text the same
    // throughout.
    for (int step = 0; step < 6; ++step) {
        seconds(0.5);
        EXPECT_EQ(p.countLabel().text(), "0天3时0分");
    }
    // A timer under another menu's prefix shows that cancelling "11-" takes both of this page's
    // timers and nothing else.
    services.countdown.time(30, [](double) {}, [](const std::string&) {}, "14-9赞助");
    services.countdown.cancelWithPrefix("11-");
    EXPECT_EQ(services.countdown.keys(), std::vector<std::string>{"14-9赞助"});
}

TEST_F(PorCabinetPageTest, TheTitleDecidesBetweenClaimAndActivation) {
    auto& p = open(porCabinetMenu({porCabinetEntry(1, 1, 0, 0), porCabinetEntry(2, 0, 0, 0, 30)}));
    // The fixture just records the refresh and does not rebind, so the entry stays claimable and
    // the second round checks that the button works again after a finished claim.
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(tap("gx.porCabinet.state"));
        settleAll();
        const auto sent = requestsTo("/getprop/infinite");
        ASSERT_EQ(sent.size(), static_cast<std::size_t>(round));
        EXPECT_EQ(sent.back()["form"]["good_id"], "1");
        EXPECT_EQ(sent.back()["form"]["menu_id"], "11");
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.back().type, GXSubviewEventRefresh);
        EXPECT_EQ(heard.back().data, "11");
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"领取成功", "领取成功"}));

    // Cleared so that the count below covers the activation events alone.
    heard.clear();
    ASSERT_TRUE(tap("gx.porCabinet.slot.1"));
    ASSERT_TRUE(tap("gx.porCabinet.state"));
    p.stateBtn().touch(platform::ui::TouchPhase::Began, {1, 1});
    // The touch ends at -40, -40, off the button, and must not count. The three touches in this
    // part therefore give two events, one from each button.
    p.stateBtn().touch(platform::ui::TouchPhase::Ended, {-40, -40});
    ASSERT_TRUE(tap("gx.porCabinet.passive"));
    settleAll();
    ASSERT_EQ(heard.size(), 2u);
    for (const HeardEvent& event : heard) {
        EXPECT_EQ(event.type, GXSubviewEventActivate);
        EXPECT_EQ(event.data["id"], "2");
        EXPECT_EQ(event.data["money"], "20");
    }
    // Still the two requests from the claims: activation is handed on as an event with the entry's
    // id and price, and sends nothing to the claim endpoint.
    EXPECT_EQ(requestsTo("/getprop/infinite").size(), 2u);
}

TEST_F(PorCabinetPageTest, RewardsFillGridsOfThreeAndTheFourthSlotScrollsTheColumn) {
    const auto& kit = services.kit;
    // Three immediate rewards fill a row exactly and the daily list is empty, which are the two
    // edges of the height rule.
    auto first = porCabinetEntry(1);
    first["free_items"] = prizes(3);
    first["items"] = nlohmann::json::array();
    auto second = porCabinetEntry(2);
    second["free_items"] = prizes(1);
    second["items"] = prizes(7);
    auto& p = open(porCabinetMenu({first, second, porCabinetEntry(3), porCabinetEntry(4)}));
    // The heights follow from count / 3 in whole numbers, plus one row of 65. Three tiles thus get
    // 130, a full row and a spare one, seven get 195, and an empty grid still keeps 65.
    struct Case {
        std::size_t slot;
        std::size_t now, daily;
        double nowHeight, dailyHeight;
        bool scrolled;
    };
    // Called as the slot's action: the fourth slot lies below the column's edge until it scrolls.
    for (const Case& c : std::vector<Case>{
             {0, 3, 0, 130, 65, false}, {1, 1, 7, 65, 195, false}, {3, 1, 2, 65, 65, true}, {2, 1, 2, 65, 65, false}}) {
        SCOPED_TRACE(c.slot);
        p.tapResourcePropsView(*p.welfarecellArray()[c.slot]);
        // One second on the clock lets the column's scroll finish before its offset is read.
        seconds(1);
        EXPECT_EQ(tilesIn(p.getnowScrollView()), c.now);
        EXPECT_EQ(tilesIn(p.getdayScrollView()), c.daily);
        EXPECT_NEAR(p.getnowScrollView().contentSize().height, kit.P(c.nowHeight), 1e-6);
        EXPECT_NEAR(p.getdayScrollView().contentSize().height, kit.P(c.dailyHeight), 1e-6);
        // Asked for 58, the column stops at its end: 380 of content in 324.
        EXPECT_NEAR(p.leftScrollView().contentOffset().y, c.scrolled ? kit.P(380) - kit.P(324) : 0, 1e-6);
    }
    // The third tile of a row ends the row; the fourth starts the next.
    p.tapResourcePropsView(*p.welfarecellArray()[1]);
    // The frames are gathered in subview order, which has to match the order of the prizes for the
    // indexes below to mean the third and fourth tile.
    std::vector<Rect> frames;
    for (const auto& view : p.getdayScrollView().subviews())
        if (std::dynamic_pointer_cast<GXPorPropsBtn>(view)) frames.push_back(view->frame());
    ASSERT_EQ(frames.size(), 7u);
    // Tiles are 52 wide and touch each other, so the third starts at 104 and ends at 156.
    expectFrame(frames[2], {kit.P(104), 0, kit.P(52), kit.P(65)}, "third");
    expectFrame(frames[3], {0, kit.P(65), kit.P(52), kit.P(65)}, "fourth");

    // A server list of any length makes at most 99 tiles.
    auto many = porCabinetEntry(1);
    many["free_items"] = prizes(150);
    open(porCabinetMenu({many}));
    EXPECT_EQ(tilesIn(p.getnowScrollView()), 99u);
    // 99 tiles make 33 full rows, and the spare row brings the content to 34.
    EXPECT_NEAR(p.getnowScrollView().contentSize().height, kit.P(65) * 34, 1e-6);
}

TEST_F(PorCabinetPageTest, TheDailyGiftTakesThePortraitFramesAndOtherMenusLeaveThePage) {
    const auto& kit = services.kit;
    auto& p = open(porCabinetMenu(porCabinetEntries(2)));
    expectFrame(p.dayGiftImage().frame(), {kit.P(313), kit.P(390), kit.P(52), kit.P(55)}, "gift");
    ASSERT_TRUE(tap("gx.porpage.daygift"));
    settleAll();
    // The received picture is wider, 68 against 52, so it moves left from 313 to 307 and ends at
    // 375, the right edge of the design.
    expectFrame(p.dayGiftImage().frame(), {kit.P(307), kit.P(390), kit.P(68), kit.P(55)}, "received");
    EXPECT_FALSE(p.dayGiftImage().userInteractionEnabled());
    EXPECT_NE(window->viewWithAccessibilityId("gx.reward"), nullptr);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].data, "11");
    EXPECT_EQ(requestsTo("/getprop/daymenu").back()["form"]["menu_id"], "11");

    // A bind for menu 14 must not reach the slots or the selection, so the second slot stays
    // visible and entry 1 stays selected.
    p.binDataWithEvent("14", menus, 0);
    EXPECT_FALSE(p.welfarecellArray()[1]->hidden());
    EXPECT_EQ(p.selectmodel().ID, "1");
}

}  // namespace
