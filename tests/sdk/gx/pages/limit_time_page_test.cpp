// The limited-time page of both orientations in its content table: packs or the ended notice, the
// refresh countdown's start, text and end, a buy through the rows and where its tip goes, and the
// daily free gift; each orientation's own layout and the portrait daily gift's places.
#include "sdk/gx/pages/limit_time_page.h"
#include "sdk/gx/pages/portrait_limit_time_page.h"

#include "tests/sdk/gx/pages/twin_pages_fixture.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;

namespace {

// Binds hand-made menu JSON to the page of one orientation, then checks the page's views, the
// countdown timers and the events collected in `heard`. The cases shared by both orientations go
// through withPage, whose generic lambda gets the current page type, while the cases for one
// orientation bind a concrete type and check its geometry. Countdown checks step `loop` by hand,
// so the order of its calls decides which text a check reads. Sizes passed through c.D follow the
// screen under test.
nlohmann::json ltPack(const std::string& goodId, int fixed, int optional, int allFixed, int choices) {
    nlohmann::json pack = {{"good_id", goodId}, {"gift_name", "礼包" + goodId}, {"gift_money", "6"},
                           {"is_buy", 0},       {"is_all_fixed", allFixed},     {"optional_num", choices},
                           {"fixed_gift", nlohmann::json::array()}, {"optional_gift", nlohmann::json::array()}};
    // Items are numbered by position, so a test can name one by its mid: two optional gifts become
    // "o0" and "o1". A count of zero leaves the array present but empty.
    for (int i = 0; i < fixed; ++i) pack["fixed_gift"].push_back({{"mid", "f" + std::to_string(i)}, {"name", "固定"}, {"amount", 1}});
    for (int i = 0; i < optional; ++i)
        pack["optional_gift"].push_back({{"mid", "o" + std::to_string(i)}, {"name", "自选"}, {"amount", 2}});
    return pack;
}

// The refresh time stays a string, which lets a test pass an empty or non-numeric value. A dayGift
// of 0 means the daily gift can still be claimed, 1 that it is taken.
nlohmann::json ltMenu(JsonList packs, const std::string& refresh, int dayGift = 0,
                      const std::string& rule1 = "每日刷新", const std::string& rule2 = "规则") {
    return {{"menu_id", "2"}, {"title", "限时礼包"}, {"rule_1", rule1}, {"rule_2", rule2}, {"day_gift_get", dayGift},
            {"menu_info", {{"refresh_time", refresh}, {"list", std::move(packs)}}}};
}

using LimitTimePages = WelfareTwins<GXLimiltTimeGiftCell, GXPorLimiltTimeGiftCell>;

using LimitTimePageTest = OnTwins<LimitTimePages>;
using LandLimitTimePageTest = OnLandscape<LimitTimePages>;
using PorLimitTimePageTest = OnPortrait<LimitTimePages>;

TEST_P(LimitTimePageTest, PacksOrTheEndedNoticeOnEveryScreen) {
    onEveryScreen([&](const TwinScreen& c) {
        // The two packs differ in kind: the first has one fixed item and nothing to choose, the
        // second has no fixed item and two choices out of three.
        withPage("2", ltMenu({ltPack("1", 1, 0, 0, 0), ltPack("2", 0, 3, 1, 2)}, "0"), [&](auto& page) {
            EXPECT_EQ(page.titleLabel().text(), "限时礼包");
            EXPECT_FALSE(page.tableView().hidden());
            EXPECT_TRUE(page.nosetLabel().hidden());
            EXPECT_EQ(page.tableView().numberOfRows(0), 2);
            EXPECT_NEAR(page.tableView().rowHeight(), c.D(100), 1e-9);

            // A refresh of 600 is high enough to start a countdown when there are packs, so the
            // missing timer below comes from the empty list alone.
            bindAgain(page, "2", ltMenu(nlohmann::json::array(), "600", 0, ""));
            EXPECT_TRUE(page.tableView().hidden());
            EXPECT_FALSE(page.nosetLabel().hidden());
            EXPECT_FALSE(countdown.checkExistTimer("2-timeLimit")) << "no packs, no countdown";
            EXPECT_EQ(page.tableView().numberOfRows(0), 0);
            EXPECT_EQ(missingArt(images), std::vector<std::string>{});

            // Menu "3" does hold a pack, so the table would show again if the page took data for a
            // menu other than the "2" it was bound to.
            store(menus, "3", ltMenu({ltPack("1", 1, 0, 0, 0)}, "0"));
            page.binDataWithEvent("3", menus, 0);
            EXPECT_TRUE(page.tableView().hidden()) << "another menu leaves the page as it was";
        });
    });
}

TEST_P(LimitTimePageTest, OnlyARefreshAboveOneStartsTheCountdownAndItsEndAsksForAReload) {
    // "1" is the boundary that still starts nothing; the empty and the non-numeric text end the
    // same way as zero, with no timer and no text.
    for (const char* refresh : {"1", "0", "", "abc"}) {
        SCOPED_TRACE(refresh);
        withPage("2", ltMenu({ltPack("1", 1, 0, 0, 0)}, refresh), [&](auto& page) {
            EXPECT_FALSE(countdown.checkExistTimer("2-timeLimit"));
            EXPECT_EQ(page.countLabel().text(), "");
        });
    }
    struct Case {
        const char* refresh;
        const char* first;
        const char* next;
        double end;
    };
    // The text holds minutes and seconds without hours: 3700 seconds are one hour and 100 seconds,
    // which reads as 1 minute 40. The last case, 2, is the smallest whole number that starts a
    // countdown.
    for (const Case& c : {Case{"3700", "倒计时：1分钟40秒", "倒计时：1分钟39秒", 3700}, Case{"62", "倒计时：1分钟2秒", "倒计时：1分钟1秒", 62},
                          Case{"2", "倒计时：0分钟2秒", "倒计时：0分钟1秒", 2}}) {
        SCOPED_TRACE(c.refresh);
        // The cases share one fixture, so the refresh event of the previous case would otherwise
        // break the checks that `heard` is empty and later holds one event.
        heard.clear();
        withPage("2", ltMenu({ltPack("1", 1, 0, 0, 0)}, c.refresh), [&](auto& page) {
            EXPECT_TRUE(countdown.checkExistTimer("2-timeLimit"));
            // Pending work on the loop runs before the first text is read, so the check does not
            // rely on the label being filled during the bind itself.
            loop.runUntilIdle();
            EXPECT_EQ(page.countLabel().text(), c.first);
            loop.advance(1);
            EXPECT_EQ(page.countLabel().text(), c.next);
            EXPECT_TRUE(heard.empty());
            // One second has already passed, so this goes beyond the end: the case of 2 reaches 3
            // seconds in total. Finding exactly one event then also shows that the end is not
            // reported twice.
            loop.advance(c.end);
            ASSERT_EQ(heard.size(), 1u);
            EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
            EXPECT_EQ(heard[0].data, "2");
            EXPECT_EQ(heard[0].menu, "2");
            EXPECT_FALSE(countdown.checkExistTimer("2-timeLimit"));
        });
    }
}

TEST_P(LimitTimePageTest, ABuyGoesUpWithTheChosenItemsAndOnlyALandscapePageHostsATip) {
    // One fixed item, two optional ones and a single choice: the smallest pack in which the chosen
    // item can be told from both the fixed one and the option left out.
    withPage("2", ltMenu({ltPack("88", 1, 2, 1, 1)}, "0"), [&](auto& page) {
        auto* row = dynamic_cast<GXTimeLimitChildCell*>(page.tableView().cellForRow({0, 0}));
        ASSERT_NE(row, nullptr);
        // The view tagged 100 is the tile of the choosable item, and tapping it opens the chooser
        // that propsView() returns.
        ASSERT_TRUE(tapOn(*row->fixView().viewWithTag(100)));
        ASSERT_NE(row->propsView(), nullptr);
        // Index 1 picks the second option, "o1". Picking the first would not show whether the
        // choice or merely the first item reaches the purchase.
        row->propsView()->ClickFixView(dynamic_cast<GXJHFixButton&>(*row->propsView()->scrollView().subviews()[1]));
        // The choice makes the page bind its rows again, so the table is laid out and the row
        // looked up anew instead of trusting the earlier pointer.
        page.tableView().layoutVisibleCells();
        row = dynamic_cast<GXTimeLimitChildCell*>(page.tableView().cellForRow({0, 0}));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(dynamic_cast<GXJHFixButton&>(*row->fixView().viewWithTag(100)).model()->mid, "o1")
            << "the page bound its rows again";
        ASSERT_TRUE(tapOn(row->buyBtn()));
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].type, GXSubviewEventBuy);
        // The remark joins the pack id and the chosen mid with a bar, giving "88|o1"; the fixed
        // item "f0" is left out. Money and title are the pack's gift_money and gift_name.
        EXPECT_EQ(heard[0].data, (nlohmann::json{{"good_id", "88"}, {"remarks", "88|o1"}, {"money", "6"}, {"title", "礼包88"}}));
        EXPECT_EQ(heard[0].menu, "2");

        ASSERT_TRUE(tapOn(*row->fixView().subviews()[0]));
        if (landscape()) {
            EXPECT_EQ(tipsIn(page.contentView()).size(), 1u) << "the page's content hosts the tip";
        } else {
            EXPECT_EQ(tipsOnScreen(), 0u) << "a page outside the portrait windows shows no tooltip";
        }
    });
}

TEST_P(LimitTimePageTest, TheDailyGiftClaimShowsTheRewardsAndAsksForAReload) {
    withPage("2", ltMenu({ltPack("1", 1, 0, 0, 0)}, "0"), [&](auto& page) {
        EXPECT_EQ(page.dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/gifts/img_float_gift");
        EXPECT_TRUE(page.dayGiftImage().userInteractionEnabled());
        // The gift button carries a different identifier in each orientation, so the tap has to
        // choose by the current one.
        ASSERT_TRUE(tap(landscape() ? "gx.page.dayGift" : "gx.porpage.daygift"));
        settleAll();
        loop.runUntilIdle();
        const auto claims = requestsTo("/getprop/daymenu");
        ASSERT_EQ(claims.size(), 1u);
        EXPECT_EQ(claims[0]["form"]["menu_id"], "2");
        EXPECT_TRUE(rewardsShown());
        // The taken look has to appear right after the claim, before any new data is bound; the
        // refresh event only asks for that data.
        dailyGiftIsTaken(page);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
        EXPECT_EQ(heard[0].data, "2");

        // Here the state comes from day_gift_get in the bound data. With touches off, a taken gift
        // cannot be claimed again by tapping.
        bindAgain(page, "2", ltMenu({ltPack("1", 1, 0, 0, 0)}, "0", 1));
        EXPECT_EQ(page.dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/mall/img_float_giftgeted");
        EXPECT_FALSE(page.dayGiftImage().userInteractionEnabled());
    });
}

INSTANTIATE_TEST_SUITE_P(Orientations, LimitTimePageTest, twins(), twinName);

TEST_F(LandLimitTimePageTest, TextsAndLayoutInLandscapeUnits) {
    onEveryScreen([&](const TwinScreen& c) {
        auto& page = bind<GXLimiltTimeGiftCell>("2", ltMenu({ltPack("1", 1, 0, 0, 0), ltPack("2", 0, 3, 1, 2)}, "0"));
        EXPECT_EQ(page.topTipLabel().text(), "每日刷新");
        EXPECT_EQ(page.ruleLabel().text(), "规则");
        EXPECT_NEAR(page.titleLabel().frame().minX(), c.D(30), 1e-9);
        expectFrame(page.countLabel().frame(), {c.D(280), c.D(65), c.D(200), c.D(25)}, "count");
        expectFrame(page.tableView().frame(), {c.D(20), c.D(130), c.D(460), c.D(237)}, "packs");
    });
}

TEST_F(PorLimitTimePageTest, LayoutTextsAndRowsInPortraitUnits) {
    onEveryScreen([&](const TwinScreen& c) {
        auto& page = bind<GXPorLimiltTimeGiftCell>("2", ltMenu({ltPack("1", 2, 0, 0, 0), ltPack("2", 0, 3, 1, 2)}, "0"));
        expectFrame(page.titleLabel().frame(), c.D({30, 15, 150, 30}), "title");
        expectFrame(page.bottomTipLabel().frame(), c.D({22, 482, 320, 22}), "bottom tip");
        expectFrame(page.ruleLabel().frame(), c.D({30, 57, 320, 40}), "rule");
        expectFrame(page.countLabel().frame(), c.D({190, 28, 158, 30}), "count");
        expectFrame(page.tableView().frame(), c.D({22, 95, 325, 382}), "packs");
        // rule_1 feeds the bottom tip here, whereas the landscape page shows the same field in its
        // top tip.
        expectPortraitBottomTip(page.bottomTipLabel(), "每日刷新", c.f);
        const auto rule = page.ruleLabel().attributedText();
        ASSERT_TRUE(rule.has_value());
        EXPECT_EQ(rule->utf8(), "规则");
        const auto paragraph = rule->runs().at(0).attributes.paragraph;
        ASSERT_TRUE(paragraph.has_value());
        // Indent and line spacing are compared without c.D: they keep the same values on every
        // screen, unlike the frames above.
        EXPECT_EQ(paragraph->firstLineHeadIndent, 15);
        EXPECT_EQ(paragraph->lineSpacing, 2);
        EXPECT_EQ(paragraph->alignment, platform::ui::TextAlignment::Left);
        ASSERT_EQ(page.tableView().numberOfRows(0), 2);

        // Bound again with other packs: the reused rows keep the portrait geometry.
        bind<GXPorLimiltTimeGiftCell>("2", ltMenu({ltPack("3", 1, 0, 0, 0), ltPack("4", 3, 0, 0, 0)}, "0"));
        for (int r = 0; r < 2; ++r) {
            auto* row = dynamic_cast<GXTimeLimitChildCell*>(page.tableView().cellForRow({0, r}));
            ASSERT_NE(row, nullptr);
            // The first bind used ids 1 and 2, so finding 3 and 4 proves that the rows carry the
            // new packs and not leftovers.
            EXPECT_EQ(row->listModel()->list.good_id, std::to_string(3 + r));
            EXPECT_FALSE(row->bgPorView().hidden());
            expectFrame(row->buyBtn().frame(), c.D({262, 36, 58, 26}), "buy");
            expectFrame(row->fixView().frame(), c.D({5, 28, 252, 65}), "tiles");
        }
        EXPECT_EQ(missingArt(images), std::vector<std::string>{});
    });
}

TEST_F(PorLimitTimePageTest, AnEmptyTipStaysEmpty) {
    auto& page = bind<GXPorLimiltTimeGiftCell>("2", ltMenu(nlohmann::json::array(), "600", 0, ""));
    expectPortraitBottomTip(page.bottomTipLabel(), "", 1);
}

TEST_F(PorLimitTimePageTest, TheDailyGiftSitsAboveThePacksUntakenAndTaken) {
    struct Case {
        int dayGift;
        Rect frame;
        const char* art;
        bool taps;
    };
    for (const Case& c : {Case{0, {313, 465, 62, 60}, "GXFUNSDK.bundle/gifts/img_float_gift", true},
                          Case{1, {305, 470, 68, 55}, "GXFUNSDK.bundle/mall/img_float_giftgeted", false}}) {
        SCOPED_TRACE(c.dayGift);
        auto& page = bind<GXPorLimiltTimeGiftCell>("2", ltMenu({ltPack("1", 1, 0, 0, 0)}, "0", c.dayGift));
        expectFrame(page.dayGiftImage().frame(), c.frame, "day gift");
        EXPECT_EQ(page.dayGiftImage().currentBackgroundImageName(), c.art);
        EXPECT_EQ(page.dayGiftImage().userInteractionEnabled(), c.taps);
        // The two overlap: the table spans x 22 to 347 and y 95 to 477, and the untaken gift
        // starts at 313, 465, so a corner of 34 by 12 points would be covered if the order were
        // reversed.
        EXPECT_GT(zIndex(page.dayGiftImage()), zIndex(page.tableView())) << "above the pack table";
    }
    // The last case left the gift taken and deaf to taps, so an untaken menu is bound before the
    // claim. The claim must then give the same frame as binding a taken gift.
    auto& page = bind<GXPorLimiltTimeGiftCell>("2", ltMenu({ltPack("1", 1, 0, 0, 0)}, "0"));
    ASSERT_TRUE(tapOn(page.dayGiftImage()));
    settleAll();
    expectFrame(page.dayGiftImage().frame(), {305, 470, 68, 55}, "taken");
}

}  // namespace
