// The sponsor VIP page in both orientations against the loopback fake of the game server: the
// entries by count (four tiles landscape, one table row each portrait), the action area by flags,
// the free-activation countdown, claims and paid activations, the reward lists, reused tiles' and
// rows' countdowns, and the daily free gift.
#include "sdk/gx/store/portrait_sponsor_page.h"
#include "sdk/gx/store/sponsor_portrait_row.h"
#include "sdk/gx/store/sponsor_vip_page.h"

#include "tests/sdk/gx/store/store_pages_fixture.h"
#include "tests/support/screen_check.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace gx;
using namespace gx::testing;

namespace {

// Titles are this prefix plus the entry's id, and the price is 6 times the id: entry 1 costs 6,
// entry 3 costs 18.
const EntryLook kSponsor{"赞助", "标签", 6, 2, 1};

// With the defaults an entry is neither activated nor bought, has nothing claimed and no free
// activation to wait for.
nlohmann::json sponsorEntry(int id, int isOpen = 0, int isBuy = 0, int propGet = 0, std::int64_t freeTimes = 0) {
    return propsEntry(kSponsor, id, isOpen, isBuy, propGet, freeTimes);
}

// The menu as the server sends it. dayGift 0 leaves the daily gift to be taken, 1 marks it as
// received.
nlohmann::json sponsorMenu(JsonList list, int dayGift = 0) {
    return {{"menu_id", "14"},
            {"rule_1", "赞助规则"},
            {"rule_2", "赞助说明"},
            {"day_gift_get", dayGift},
            {"menu_info", {{"list", std::move(list)}}}};
}

nlohmann::json sponsorEntries(int count, std::int64_t freeTimes = 0) { return propsEntries(kSponsor, count, freeTimes); }

// Lets one test body run against either page: the helpers hide whether an entry sits on a fixed
// landscape tile or in a reusable table row, and which ids its buttons carry.
struct SponsorFixture : StorePagesFixture<GXSponsorVIPPropsCell, GXPorSponsorVIPPropsCell> {
    explicit SponsorFixture(const StoreSide& s) : StorePagesFixture(s, "14") {}
    // The parts of the entry on tile i, or on the table's row i where that row is shown.
    GXSponsorEntryParts* entry(int i) {
        // Tiles are looked up without a range check, so i must stay below kTiles. In portrait the
        // result is null for a row scrolled out of view, and tests assert on it before use.
        if (!side.portrait) return &land().welfarecellArray()[static_cast<std::size_t>(i)]->parts();
        auto* shown = row(i);
        return shown ? &shown->parts() : nullptr;
    }
    // Null when the table has no cell for the row at the moment, so scroll to a row before asking
    // for it.
    GXPorSponsorItemsCell* row(int r) const {
        return dynamic_cast<GXPorSponsorItemsCell*>(porPage->tableView().cellForRow({0, r}));
    }
    platform::ui::Button& dayGift() { return side.portrait ? por().dayGiftImage() : land().dayGiftImage(); }
    // The two ids differ in case as well as in prefix; a tap looks the button up by the exact
    // string.
    std::string dayGiftId() const { return side.portrait ? "gx.porpage.daygift" : "gx.page.dayGift"; }
    // A button of the first entry: every portrait row names its buttons alike.
    std::string firstEntrys(std::string_view button) const {
        return (side.portrait ? "gx.porSponsor.row." : "gx.sponsor.tile.0.") + std::string(button);
    }
};

using SponsorPageTest = OnBothSides<SponsorFixture>;
using LandscapeSponsorTest = OnLandscape<SponsorFixture>;
using PortraitSponsorTest = OnPortrait<SponsorFixture>;

// Only the TEST_P cases run twice, once per orientation; the TEST_F suites above are tied to one
// side.
INSTANTIATE_TEST_SUITE_P(Orientations, SponsorPageTest, ::testing::Values(kLandscapeStore, kPortraitStore), storeSideName);

TEST_F(LandscapeSponsorTest, TheFirstFourEntriesFillTheTilesAndAnEmptyListShowsTheNotice) {
    struct Case {
        int entries;
        std::size_t shown;
    };
    for (const SideScreen& c : screens()) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        reset();
        // All four loads go to the same page, so the order matters: 6 to 2 must hide tiles used
        // before, 0 must bring up the notice, and 4 must undo both.
        for (const Case& n : std::vector<Case>{{6, 4}, {2, 2}, {0, 0}, {4, 4}}) {
            SCOPED_TRACE(n.entries);
            bindMenu(sponsorMenu(sponsorEntries(n.entries)));
            auto& page = land();
            EXPECT_EQ(page.nosetLabel().hidden(), n.shown > 0);
            EXPECT_EQ(page.scrollView().hidden(), n.shown == 0);
            for (std::size_t i = 0; i < GXSponsorVIPPropsCell::kTiles; ++i) {
                EXPECT_EQ(page.welfarecellArray()[i]->hidden(), i >= n.shown) << i;
                if (i < n.shown) {
                    EXPECT_EQ(entry(static_cast<int>(i))->propsName().text(), "赞助" + std::to_string(i + 1));
                }
            }
            EXPECT_EQ(page.topTipLabel().text(), "赞助规则");
            EXPECT_EQ(page.ruleContent().text(), "赞助说明");
            EXPECT_TRUE(page.cellContentImage().hidden());
            // Checked on the empty load too, so hiding the list must not move it. Tile 3 starts at
            // 3 * 108 = 324 and ends at 432, within the 445 of the scroll view.
            expectFrame(page.scrollView().frame(), {c.U(15), c.U(88), c.U(445), c.U(226)}, "scrollView");
            expectFrame(page.welfarecellArray()[3]->frame(), {c.U(324), 0, c.U(108), c.U(226)}, "tile 3");
        }
    }
    // Only art with "sponsor" in its name counts here; other missing images do not fail this test.
    for (const std::string& name : missingArt(images)) EXPECT_EQ(name.find("sponsor"), std::string::npos) << name;
}

// The menu's rule text stands below the tiles, not over their lower edge.
TEST_F(LandscapeSponsorTest, TheRuleTextStandsClearOfTheTiles) {
    for (const SideScreen& c : screens()) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        reset();
        nlohmann::json menu = sponsorMenu(sponsorEntries(4));
        // Much longer than the helper's four-character rule, so that a text needing more room is
        // laid out as well.
        menu["rule_2"] = "赞助特权：激活后每日登录领取，断签不补发。";
        bindMenu(menu);
        const auto findings = platform::ui::testing::checkShownScreen(app.windows(), *kit.fonts, images);
        // The screen check reports on everything shown; only findings about the rule label matter
        // to this test.
        EXPECT_EQ(platform::ui::testing::findingsAbout(findings, {"gx.sponsor.rule"}), std::vector<std::string>{});
        EXPECT_GE(land().ruleContent().frame().minY(), land().scrollView().frame().maxY() - 1e-9);
    }
}

TEST_F(PortraitSponsorTest, EveryEntryGetsARowAndAnEmptyListShowsTheNotice) {
    EXPECT_EQ(pages.cellClassWithEvent("14"), "GXPorSponsorVIPPropsCell");
    struct Case {
        int entries;
    };
    for (const SideScreen& c : screens()) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        reset();
        // As with the tiles, one page takes every load in turn, and the last 6 proves that the
        // table comes back after the empty notice.
        for (const Case& n : std::vector<Case>{{6}, {2}, {0}, {6}}) {
            SCOPED_TRACE(n.entries);
            bindMenu(sponsorMenu(sponsorEntries(n.entries)));
            auto& p = por();
            EXPECT_EQ(p.kind(), "GXPorSponsorVIPPropsCell");
            EXPECT_EQ(p.nosetLabel().hidden(), n.entries > 0);
            EXPECT_EQ(p.tableView().hidden(), n.entries == 0);
            EXPECT_EQ(p.bottomTips().text(), "赞助说明");
            // The rows end where the bottom band with the page's tip begins: none lies on the band.
            expectFrame(p.tableView().frame(), {c.U(40), c.U(2), c.U(300), c.U(359)}, "table");
            // The table ends at 2 + 359 = 361, and the band may start there but no higher.
            EXPECT_LE(p.tableView().frame().maxY(), p.bottomBg().frame().minY() + 1e-6);
            // Without entries there is no last row; the checks below would ask for row -1.
            if (n.entries == 0) continue;
            EXPECT_EQ(p.tableView().numberOfRows(0), n.entries);
            // Six rows are 720 units high in a table of 359, so the last one can only be seen
            // after scrolling; two rows (240) fit.
            EXPECT_NEAR(p.tableView().contentSize().height, c.U(120) * n.entries, 1e-6);
            // Scrolled to the end, the last row shows the last entry.
            p.tableView().scrollToRow({0, n.entries - 1}, platform::ui::ScrollPosition::Bottom, false);
            auto* last = row(n.entries - 1);
            ASSERT_NE(last, nullptr);
            EXPECT_EQ(last->parts().propsName().text(), "赞助" + std::to_string(n.entries));
            // This frame is in content coordinates and does not depend on the scroll position:
            // with six entries the last row starts at 600.
            expectFrame(p.tableView().frameFor({0, n.entries - 1}),
                        {0, c.U(120) * (n.entries - 1), c.U(300), c.U(120)}, "last row");
            // Back to the top, so the next load does not start from this one's scroll position.
            p.tableView().setContentOffset({0, 0});
        }
    }
    for (const std::string& name : missingArt(images)) EXPECT_EQ(name.find("portrait/"), std::string::npos) << name;
}

// Activated and bought entries look the same, and for them propGet alone decides between claiming
// and claimed. Only an entry that is neither offers the price and the free activation, with a
// countdown if free time is left.
TEST_P(SponsorPageTest, TheFlagsChooseTheActionArea) {
    struct Case {
        std::string name;
        int isOpen, isBuy, propGet;
        std::int64_t freeTimes;
        bool state, passive, count;
        std::string stateTitle, passiveTitle;
    };
    // Two rows set a flag that must be ignored: "bought" carries 500 seconds but shows no
    // countdown, and "no free time" has propGet 1 but still shows the price, as it was never
    // activated.
    for (const Case& c : std::vector<Case>{
             {"activated, claimed", 1, 0, 1, 0, false, true, false, "", "已领取"},
             {"activated", 1, 0, 0, 0, true, false, false, "一键领取", ""},
             {"bought, claimed", 0, 1, 1, 0, false, true, false, "", "已领取"},
             {"bought", 0, 1, 0, 500, true, false, false, "一键领取", ""},
             {"waiting", 0, 0, 0, 3600, true, true, true, "6元激活", "免费激活"},
             {"no free time", 0, 0, 1, 0, true, true, false, "6元激活", "免费激活"},
         }) {
        SCOPED_TRACE(c.name);
        bindMenu(sponsorMenu({sponsorEntry(1, c.isOpen, c.isBuy, c.propGet, c.freeTimes)}));
        ASSERT_NE(entry(0), nullptr);
        auto& parts = *entry(0);
        EXPECT_EQ(!parts.stateBtn().hidden(), c.state);
        EXPECT_EQ(!parts.disableBtn().hidden(), c.passive);
        EXPECT_EQ(!parts.countLabel().hidden(), c.count);
        if (c.state) {
            // The state button carries an attributed title and the passive one a plain title, so
            // they are read through different calls.
            ASSERT_NE(parts.stateBtn().currentAttributedTitle(), nullptr);
            EXPECT_EQ(parts.stateBtn().currentAttributedTitle()->utf8(), c.stateTitle);
        }
        if (c.passive) {
            EXPECT_EQ(parts.disableBtn().currentTitle(), c.passiveTitle);
        }
        if (side.portrait) {
            // At the row's right edge: one button in the middle, two one over the other.
            const double w = U(296), h = U(120);
            // Centred in the row's height: 60 - 13 puts the top at 47, and with a height of 26 the
            // button ends at 73.
            const Rect single{w - U(80), h * 0.5 - U(13), U(68), U(26)};
            if (c.state && !c.passive) expectFrame(parts.stateBtn().frame(), single, "single");
            if (!c.state && c.passive) expectFrame(parts.disableBtn().frame(), single, "single");
            if (c.state && c.passive) {
                expectFrame(parts.stateBtn().frame(), {w - U(80), h - U(45), U(68), U(26)}, "pay");
                expectFrame(parts.disableBtn().frame(), {w - U(80), h - U(80), U(68), U(26)}, "free");
            }
        } else {
            // At the tile's foot: one button in the middle, two side by side.
            const double w = U(108), h = U(226);
            // The lone button is centred on the tile: 54 - 22 = 32, ending at 76. As a pair they
            // take 6 to 50 and 55 to 99 of the 108 units.
            if (c.state && !c.passive)
                expectFrame(parts.stateBtn().frame(), {w * 0.5 - U(22), h - U(40), U(44), U(16)}, "single");
            if (c.state && c.passive) {
                expectFrame(parts.stateBtn().frame(), {U(6), h - U(40), U(44), U(16)}, "pay");
                expectFrame(parts.disableBtn().frame(), {U(55), h - U(40), U(44), U(16)}, "free");
            }
        }
        // Every case binds entry 1 again and so shares one key. After "waiting" has started the
        // timer, "no free time" must leave none running under it.
        EXPECT_EQ(services.countdown.checkExistTimer("14-1赞助1"), c.count);
    }
}

TEST_P(SponsorPageTest, TheCountdownShowsDaysHoursMinutesAndItsEndRefreshesTheMenu) {
    // 90061 seconds are one day, one hour, one minute and one second. The second entry has less
    // than a minute, so it reads all zeros although it is still running.
    bindMenu(sponsorMenu({sponsorEntry(1, 0, 0, 0, 86400 + 3600 + 60 + 1), sponsorEntry(2, 0, 0, 0, 59)}));
    // A key is the menu id, a dash, the entry's id and its title. The dash keeps a prefix such as
    // "14-" from matching a longer menu id.
    EXPECT_EQ(services.countdown.keys(), (std::vector<std::string>{"14-1赞助1", "14-2赞助2"}));
    seconds(0);
    ASSERT_NE(entry(1), nullptr);
    EXPECT_EQ(entry(0)->countLabel().text(), "1天1时1分");
    EXPECT_EQ(entry(1)->countLabel().text(), "0天0时0分");
    // Leaves entry 2 with one second to go, so no refresh may have been asked for yet; the next
    // second ends it and must raise exactly one event.
    seconds(58);
    EXPECT_TRUE(heard.empty());
    seconds(1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[0].data, "14");
    EXPECT_EQ(heard[0].menu, "14");
    // Only this page's keys go when the window leaves menu 14.
    services.countdown.time(30, [](double) {}, [](const std::string&) {}, "11-9柜");
    services.countdown.cancelWithPrefix("14-");
    EXPECT_EQ(services.countdown.keys(), std::vector<std::string>{"11-9柜"});
}

// The entry is activated and unclaimed, so its state button claims directly. The test does not
// bind a new menu after the refresh event, so the button stays as it was and the second tap must
// send a second request.
TEST_P(SponsorPageTest, AClaimPostsToSupportPowerAndEachTapClaimsAgain) {
    bindMenu(sponsorMenu({sponsorEntry(7, 1, 0, 0)}));
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(tap(firstEntrys("state")));
        settleAll();
        // Requests and events add up over the rounds, so both counts must equal the round number;
        // a doubled or swallowed tap shows up at once.
        const auto sent = requestsTo("/getprop/supportpower");
        ASSERT_EQ(sent.size(), static_cast<std::size_t>(round));
        EXPECT_EQ(sent.back()["form"]["good_id"], "7");
        EXPECT_EQ(sent.back()["form"]["remarks"], "7");
        EXPECT_EQ(sent.back()["form"]["menu_id"], "14");
        EXPECT_EQ(sent.back()["sign_ok"], true);
        ASSERT_EQ(heard.size(), static_cast<std::size_t>(round));
        EXPECT_EQ(heard.back().type, GXSubviewEventRefresh);
        EXPECT_EQ(heard.back().data, "14");
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"领取成功", "领取成功"}));

    // A refused claim shows the server's message and sends nothing.
    heard.clear();
    shown.clear();
    // From here on the fake server refuses claims. The refresh event belongs to success only, so
    // none may follow.
    fake.setReply("/getprop/supportpower", {{"code", 400}, {"msg", "已经领过了"}});
    ASSERT_TRUE(tap(firstEntrys("state")));
    settleAll();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(shown, std::vector<std::string>{"已经领过了"});
}

TEST_P(SponsorPageTest, ThePriceButtonAsksTheWindowToActivateAlsoWhenTheFingerLeavesIt) {
    // Portrait rows name their buttons alike: one entry there.
    JsonList list = {sponsorEntry(3, 0, 0, 0, 100)};
    // Entry 4 is bought and claimed, which gives the landscape page an "已领取" button to tap as
    // well.
    if (!side.portrait) list.push_back(sponsorEntry(4, 0, 1, 1));
    bindMenu(sponsorMenu(list));
    ASSERT_TRUE(tap(firstEntrys("state")));
    auto& button = entry(0)->stateBtn();
    // The touch begins inside the button and ends well outside it, and still has to count as a
    // press. With the plain tap before it that makes two events.
    button.touch(platform::ui::TouchPhase::Began, {1, 1});
    button.touch(platform::ui::TouchPhase::Ended, {-50, -50});
    ASSERT_EQ(heard.size(), 2u);
    for (const HeardEvent& event : heard) {
        EXPECT_EQ(event.type, GXSubviewEventActivate);
        // An activation event carries the entry itself, unlike a refresh, whose data is just the
        // menu id. The price is 3 * 6 = 18.
        EXPECT_EQ(event.data["id"], "3");
        EXPECT_EQ(event.data["title"], "赞助3");
        EXPECT_EQ(event.data["money"], "18");
    }
    // "免费激活" and "已领取" answer nothing.
    ASSERT_TRUE(tap(firstEntrys("passive")));
    if (!side.portrait) {
        ASSERT_TRUE(tap("gx.sponsor.tile.1.passive"));
    }
    // Requests and events that are still under way get their chance to arrive before the counts
    // are read.
    settleAll();
    EXPECT_EQ(heard.size(), 2u);
    // Covers the price taps too: the page only tells the window about them and posts nothing to
    // the claim address itself.
    EXPECT_TRUE(requestsTo("/getprop/supportpower").empty());
}

TEST_F(LandscapeSponsorTest, RewardListsAreOneLinePerItemAndAnEmptyClaimNowListLeavesItsPlace) {
    auto first = sponsorEntry(1);
    // free_items feeds the list to claim now; the daily list keeps the single reward the helper
    // put in "items".
    first["free_items"] = {{{"name", "A"}, {"amount", 2}}, {{"name", "B"}, {"amount", 10}}};
    auto second = sponsorEntry(2);
    second["free_items"] = nlohmann::json::array();
    second["items"] = nlohmann::json::array();
    bindMenu(sponsorMenu({first, second}));
    const auto& kit = services.kit;

    auto& full = *entry(0);
    EXPECT_EQ(full.getnowTitle().text(), "立即领取");
    EXPECT_EQ(full.getnowDesc().text(), "A * 2\nB * 10");
    EXPECT_EQ(full.getdayTitle().text(), "每日领取");
    EXPECT_EQ(full.getdayDesc().text(), "奖0 * 1");
    const double sw = full.scrollView().frame().size.width;
    // The text is measured at the scroll view's width less 30 unscaled points, while the label is
    // laid out at that width less L(10); the extra 1 is added to the measured height. All three
    // have to match the tile's own layout.
    const double nowHeight = kit.measure(full.getnowDesc(), "A * 2\nB * 10", sw - 30).height + 1;
    expectFrame(full.getnowDesc().frame(), {kit.L(5), kit.L(15), sw - kit.L(10), nowHeight}, "now");
    // The daily heading follows right below the first list, so its position moves with the number
    // of items above it.
    EXPECT_NEAR(full.getdayTitle().frame().minY(), kit.L(15) + nowHeight, 1e-6);
    EXPECT_NEAR(full.scrollView().contentSize().height,
                full.getdayDesc().frame().size.height + full.getdayTitle().frame().maxY(), 1e-6);

    auto& empty = *entry(1);
    EXPECT_TRUE(empty.getnowTitle().hidden());
    EXPECT_TRUE(empty.getnowDesc().hidden());
    EXPECT_TRUE(empty.getdayDesc().hidden());
    // With nothing to claim now the heading does not move up to the top: it stands at 25, a fixed
    // place that no text height enters into.
    EXPECT_NEAR(empty.getdayTitle().frame().minY(), kit.L(25), 1e-6);

    // Tile 0 given the empty entry lays out as a fresh tile, not under its earlier list.
    bindMenu(sponsorMenu({second}));
    // full still refers to tile 0's parts, which now show the empty entry. The earlier heading
    // position and the taller content size must both be gone, or the tile could scroll over
    // nothing.
    EXPECT_NEAR(full.getdayTitle().frame().minY(), kit.L(25), 1e-6);
    EXPECT_EQ(full.scrollView().contentSize(), full.scrollView().frame().size);
}

TEST_F(LandscapeSponsorTest, AReusedTileShowsOnlyTheCountdownOfItsOwnEntry) {
    bindMenu(sponsorMenu({sponsorEntry(1, 0, 0, 0, 2 * 86400)}));
    seconds(0.5);
    auto& label = entry(0)->countLabel();
    EXPECT_EQ(label.text(), "2天0时0分");
    // The next load puts another entry on tile 0 while the first one's countdown still runs.
    bindMenu(sponsorMenu({sponsorEntry(2, 0, 0, 0, 3 * 3600)}));
    // Loading a new list does not stop the old entry's timer. Its ticks go on, so the tile has to
    // tell them from its own by timeKey.
    EXPECT_TRUE(services.countdown.checkExistTimer("14-1赞助1"));
    EXPECT_EQ(entry(0)->timeKey(), "14-2赞助2");
    // Four seconds in half-second steps, so that ticks of both timers fall in between. One from
    // entry 1 would start with "2天" or "1天".
    for (int step = 0; step < 8; ++step) {
        seconds(0.5);
        EXPECT_EQ(label.text().rfind("0天", 0), 0u) << label.text();
    }
}

TEST_F(PortraitSponsorTest, ReusedRowsKeepTheirOwnCountdownAndLeavingTheMenuCancelsOnlyItsKeys) {
    bindMenu(sponsorMenu(sponsorEntries(6, 2 * 86400)));
    auto& p = por();
    seconds(0);
    std::vector<std::string> keys;
    for (int r = 0; r < 6; ++r) keys.push_back("14-" + std::to_string(r + 1) + "赞助" + std::to_string(r + 1));
    // The rows shown bound their entries' keys; scrolling down reuses rows for the others.
    p.tableView().scrollToRow({0, 5}, platform::ui::ScrollPosition::Bottom, false);
    loop.runUntilIdle();
    // At the top the table shows rows 0 to 2 (359 of 360 units), at the end rows 3 to 5. Between
    // them all six were bound, and timers of rows scrolled away must still run.
    for (int r = 0; r < 6; ++r) EXPECT_TRUE(services.countdown.checkExistTimer(keys[r])) << keys[r];
    for (const platform::ui::IndexPath& path : p.tableView().visibleIndexPaths()) {
        auto* shownRow = row(path.row);
        ASSERT_NE(shownRow, nullptr);
        EXPECT_EQ(shownRow->parts().timeKey(), keys[static_cast<std::size_t>(path.row)]);
        EXPECT_EQ(shownRow->parts().propsName().text(), "赞助" + std::to_string(path.row + 1));
    }
    // Fewer cells than entries proves that rows were really reused; otherwise the checks above
    // would say nothing about reuse.
    EXPECT_LT(p.tableView().cellsMade(), 6u);

    // Half a second on, a reload with a shorter wait for entry 6: its row, reused from entry 1 or 2,
    // shows that time only, also right after the earlier entry's ticks.
    seconds(0.5);
    auto list = sponsorEntries(6, 2 * 86400);
    // Entry 6 already has a two-day timer under the same key, so the reload must replace its time.
    // The 30 spare seconds keep the text at "0天3时0分" through the two seconds stepped below.
    list[5]["free_times"] = 3 * 3600 + 30;
    bindMenu(sponsorMenu(list));
    p.tableView().scrollToRow({0, 5}, platform::ui::ScrollPosition::Bottom, false);
    for (int step = 0; step < 4; ++step) {
        seconds(0.5);
        // Asserted at every step, since a row that has left the screen comes back as null.
        ASSERT_NE(row(5), nullptr);
        EXPECT_EQ(row(5)->parts().countLabel().text(), "0天3时0分");
    }

    services.countdown.time(30, [](double) {}, [](const std::string&) {}, "11-9柜");
    services.countdown.cancelWithPrefix("14-");
    EXPECT_EQ(services.countdown.keys(), std::vector<std::string>{"11-9柜"});
}

TEST_F(PortraitSponsorTest, ARowLaysOutAtTheRightEdgeAndShowsOnlyItsOwnEntrysCountdown) {
    // Replaces the fixture's screen with a fixed one before the row is built, as the expected
    // frames are taken from services.kit.
    use({{0, 0, 375, 812}, 3, Orientation::Portrait, {}});
    const auto waiting = [](const std::string& id, std::int64_t seconds) {
        RPList entry;
        entry.ID = id;
        entry.title = "行" + id;
        entry.money = "12";
        entry.free_times = seconds;
        Items prize;
        prize.amount = 2;
        prize.name = "A";
        entry.free_items = {prize};
        return entry;
    };
    // A row of its own, placed in the window without the table, so that the second bind is certain
    // to hit the same cell.
    auto row = std::make_shared<GXPorSponsorItemsCell>(services);
    row->setFrame({0, 0, services.kit.P(300), services.kit.P(120)});
    window->addSubview(row);
    const auto& kit = services.kit;
    auto& parts = row->parts();
    row->bindWithModel(waiting("1", 2 * 86400));
    loop.runUntilIdle();
    expectFrame(parts.descBg().frame(), {0, 0, kit.P(296), kit.P(120)}, "bg");
    // Buttons and count hang from the background's right edge, 4 units inside the row's: they run
    // from 216 to 284 of 296.
    const double w = kit.P(296), h = kit.P(120);
    expectFrame(parts.stateBtn().frame(), {w - kit.P(80), h - kit.P(45), kit.P(68), kit.P(26)}, "pay");
    expectFrame(parts.disableBtn().frame(), {w - kit.P(80), h - kit.P(80), kit.P(68), kit.P(26)}, "free");
    expectFrame(parts.countLabel().frame(), {w - kit.P(80), kit.P(25), kit.P(68), kit.P(12)}, "count");
    ASSERT_NE(parts.propsNameBg(), nullptr);
    EXPECT_EQ(parts.propsNameBg()->imageName(), "GXFUNSDK.bundle/portrait/bg_propsname");
    EXPECT_EQ(parts.countLabel().text(), "2天0时0分");

    // Reused for another entry while the first one's countdown runs on.
    row->bindWithModel(waiting("2", 3 * 3600));
    for (int step = 0; step < 6; ++step) {
        loop.advance(0.5);
        loop.runUntilIdle();
        // rfind from position 0 is a prefix test: "10天" would fail it, as it should.
        EXPECT_EQ(parts.countLabel().text().rfind("0天", 0), 0u) << parts.countLabel().text();
    }
    // The first timer must still be alive, or the steps above would not have put two countdowns
    // against each other.
    EXPECT_TRUE(countdown.checkExistTimer("14-1行1"));
    EXPECT_EQ(row->parts().timeKey(), "14-2行2");
}

TEST_P(SponsorPageTest, TheDailyGiftIsTakenOnceAndShowsTheReceivedLook) {
    bindMenu(sponsorMenu(sponsorEntries(2)));
    EXPECT_EQ(dayGift().currentBackgroundImageName(), "GXFUNSDK.bundle/mall/img_float_gift");
    if (side.portrait) {
        expectFrame(dayGift().frame(), {U(313), U(390), U(52), U(55)}, "gift");
    }
    ASSERT_TRUE(tap(dayGiftId()));
    settleAll();
    // The received image is wider than the gift, 68 units against 52, so in portrait the button
    // also moves from 313 to 307 and ends at 375.
    const Rect received = side.portrait ? Rect{U(307), U(390), U(68), U(55)} : Rect{U(440), U(305), U(68), U(55)};
    expectFrame(dayGift().frame(), received, "received");
    // Being switched off is what keeps the gift from being taken twice before the menu is loaded
    // again.
    EXPECT_FALSE(dayGift().userInteractionEnabled());
    EXPECT_NE(window->viewWithAccessibilityId("gx.reward"), nullptr);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[0].data, "14");
    EXPECT_EQ(requestsTo("/getprop/daymenu").back()["form"]["menu_id"], "14");

    // A fresh load that reports the gift as taken must give the received look by itself, without a
    // tap.
    bindMenu(sponsorMenu(sponsorEntries(2), 1));
    EXPECT_EQ(dayGift().currentBackgroundImageName(), "GXFUNSDK.bundle/mall/img_float_giftgeted");
}

// The page is handed menu 11 directly, with the same menu data as before. It must ignore an event
// that is not its own and neither clear nor refill its entries.
TEST_P(SponsorPageTest, OtherMenusLeaveThePageAsItWas) {
    bindMenu(sponsorMenu(sponsorEntries(2)));
    if (side.portrait) {
        por().binDataWithEvent("11", menus, 0);
        EXPECT_EQ(por().welfarecellArray().size(), 2u);
    } else {
        land().binDataWithEvent("11", menus, 0);
        EXPECT_FALSE(land().welfarecellArray()[1]->hidden());
    }
    EXPECT_EQ(entry(0)->propsName().text(), "赞助1");
}

}  // namespace

namespace {

TEST(PropsStoreRules, CountdownTextDropsSecondsAndKeepsServerNoiseOut) {
    struct Case {
        double seconds;
        std::string text;
    };
    // Parts are cut off, never rounded up: 59.9 seconds after 3 days, 23 hours and 59 minutes
    // still leave that minute standing. A value that is not a number reads as zero.
    for (const Case& c : std::vector<Case>{{86400 + 3600 + 60 + 1, "1天1时1分"},
                                           {59, "0天0时0分"},
                                           {3 * 86400 + 23 * 3600 + 59 * 60 + 59.9, "3天23时59分"},
                                           {std::nan(""), "0天0时0分"}})
        EXPECT_EQ(freeActivationText(c.seconds), c.text) << c.seconds;
    RPList entry;
    // Too large for 32 bits, and capped at 31536000 seconds, which is 365 days of 86400.
    entry.free_times = 40'000'000'000;
    EXPECT_EQ(freeActivationSeconds(entry), 31'536'000);
    // A negative time counts as no wait, just like zero, so it starts no countdown.
    entry.free_times = -5;
    EXPECT_FALSE(waitsForFreeActivation(entry));
    EXPECT_EQ(propsRewardLines(std::vector<Items>{}), "");
}

}  // namespace
