// The portrait limited-time page in the portrait content table: its layout and texts, rows that keep
// the portrait layout, the daily gift's places, the refresh countdown, a buy, the daily-gift claim,
// and no tooltip without a portrait window around it.
#include "sdk/gx/pages/portrait_limit_time_page.h"

#include "sdk/gx/views/common_gift_view.h"

#include "tests/sdk/gx/pages/portrait_pages_fixture.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;

namespace {

// Builds one pack. The mids count up from f0 and o0 within each pack, so ltPack("88", 1, 2, 1, 1)
// holds f0, o0 and o1. The allowed number of picks and the all-fixed flag are passed separately
// and are not derived from the gift counts.
nlohmann::json ltPack(const std::string& goodId, int fixed, int optional, int allFixed, int choices) {
    nlohmann::json pack = {{"good_id", goodId}, {"gift_name", "礼包" + goodId}, {"gift_money", "6"},
                           {"is_buy", 0},       {"is_all_fixed", allFixed},     {"optional_num", choices},
                           {"fixed_gift", nlohmann::json::array()}, {"optional_gift", nlohmann::json::array()}};
    for (int i = 0; i < fixed; ++i) pack["fixed_gift"].push_back({{"mid", "f" + std::to_string(i)}, {"name", "固定"}, {"amount", 1}});
    for (int i = 0; i < optional; ++i)
        pack["optional_gift"].push_back({{"mid", "o" + std::to_string(i)}, {"name", "自选"}, {"amount", 2}});
    return pack;
}

// Wraps the packs in a menu. The refresh time is text holding seconds: "62" is shown as one minute
// and two seconds.
nlohmann::json ltMenu(nlohmann::json packs, const std::string& refresh, int dayGift = 0, const std::string& rule1 = "每日刷新",
                      const std::string& rule2 = "规则") {
    return {{"menu_id", "2"}, {"title", "限时礼包"}, {"rule_1", rule1}, {"rule_2", rule2}, {"day_gift_get", dayGift},
            {"menu_info", {{"refresh_time", refresh}, {"list", std::move(packs)}}}};
}

// The base constructor has already put a table on the 375x667 screen, so a test that doesn't
// switch screens can bind at once and compare unscaled frames.
struct PorLimitTimePageTest : ::testing::Test, PortraitPagesFixture {};

// Runs once per portrait screen. Expected frames are given in 375x667 units and multiplied by the
// screen's factor: the title's x of 30 becomes about 46.06 at 1024/667.
TEST_F(PorLimitTimePageTest, LayoutTextsAndRowsInPortraitUnits) {
    for (const PorCase& c : porCases()) {
        SCOPED_TRACE(c.name);
        // The screen must change before the table is made, because makeTable scales the table's
        // frame with the kit in force at that moment.
        use(c.screen);
        makeTable();
        auto& page = bind<GXPorLimiltTimeGiftCell>("2", ltMenu({ltPack("1", 2, 0, 0, 0), ltPack("2", 0, 3, 1, 2)}, "0"));
        expectFrame(page.titleLabel().frame(), c.P({30, 15, 150, 30}), "title");
        expectFrame(page.bottomTipLabel().frame(), c.P({22, 482, 320, 22}), "bottom tip");
        expectFrame(page.ruleLabel().frame(), c.P({30, 57, 320, 40}), "rule");
        expectFrame(page.countLabel().frame(), c.P({190, 28, 158, 30}), "count");
        expectFrame(page.tableView().frame(), c.P({22, 95, 325, 382}), "packs");
        // The scaled height is a fraction on the larger screen, about 153.52, hence the tolerance.
        EXPECT_NEAR(page.tableView().rowHeight(), c.P(100), 1e-9);
        EXPECT_EQ(page.titleLabel().text(), "限时礼包");
        expectPortraitBottomTip(page.bottomTipLabel(), "每日刷新", c.f);
        const auto rule = page.ruleLabel().attributedText();
        ASSERT_TRUE(rule.has_value());
        EXPECT_EQ(rule->utf8(), "规则");
        const auto paragraph = rule->runs().at(0).attributes.paragraph;
        ASSERT_TRUE(paragraph.has_value());
        // Indent and line spacing are the same plain 15 and 2 on both screens; unlike the frames
        // they are not multiplied by the factor.
        EXPECT_EQ(paragraph->firstLineHeadIndent, 15);
        EXPECT_EQ(paragraph->lineSpacing, 2);
        EXPECT_EQ(paragraph->alignment, platform::ui::TextAlignment::Left);
        EXPECT_FALSE(page.tableView().hidden());
        EXPECT_TRUE(page.nosetLabel().hidden());
        ASSERT_EQ(page.tableView().numberOfRows(0), 2);

        // Bound again with other packs: the reused rows keep the portrait geometry.
        bind<GXPorLimiltTimeGiftCell>("2", ltMenu({ltPack("3", 1, 0, 0, 0), ltPack("4", 3, 0, 0, 0)}, "0"));
        for (int r = 0; r < 2; ++r) {
            auto* row = dynamic_cast<GXTimeLimitChildCell*>(page.tableView().cellForRow({0, r}));
            ASSERT_NE(row, nullptr);
            // Row 0 must now carry pack "3" and row 1 pack "4"; a row still holding the first
            // binding's model would answer "1" or "2".
            EXPECT_EQ(row->listModel()->list.good_id, std::to_string(3 + r));
            EXPECT_FALSE(row->bgPorView().hidden());
            expectFrame(row->buyBtn().frame(), c.P({262, 36, 58, 26}), "buy");
            expectFrame(row->fixView().frame(), c.P({5, 28, 252, 65}), "tiles");
        }
        EXPECT_EQ(missingArt(images), std::vector<std::string>{});
    }
}

TEST_F(PorLimitTimePageTest, AnEmptyListShowsTheNoticeAndAnEmptyTipStaysEmpty) {
    // The refresh time is 600 seconds on purpose, so the missing timer below comes from the empty
    // list and not from a zero time.
    auto& page = bind<GXPorLimiltTimeGiftCell>("2", ltMenu(nlohmann::json::array(), "600", 0, ""));
    EXPECT_TRUE(page.tableView().hidden());
    EXPECT_FALSE(page.nosetLabel().hidden());
    EXPECT_FALSE(countdown.checkExistTimer("2-timeLimit")) << "no packs, no countdown";
    expectPortraitBottomTip(page.bottomTipLabel(), "", 1);
    EXPECT_EQ(page.tableView().numberOfRows(0), 0);

    // Menu "3" has a pack to show, so a page that accepted it would unhide its table. The call
    // goes straight to the page, which was bound for menu "2".
    store(menus, "3", ltMenu({ltPack("1", 1, 0, 0, 0)}, "0"));
    page.binDataWithEvent("3", menus, 0);
    EXPECT_TRUE(page.tableView().hidden()) << "another menu leaves the page as it was";
}

// Both states are bound on the same table, one after the other, so the second case also checks
// that the art, frame and tap setting of the first are replaced.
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
        // zIndex is a place among siblings, so the comparison means something only while button
        // and table share a parent.
        EXPECT_GT(zIndex(page.dayGiftImage()), zIndex(page.tableView())) << "above the pack table";
    }
}

TEST_F(PorLimitTimePageTest, TheCountdownTicksAndItsEndAsksForAReload) {
    auto& page = bind<GXPorLimiltTimeGiftCell>("2", ltMenu({ltPack("1", 1, 0, 0, 0)}, "62"));
    // The timer's key is the menu id followed by "-timeLimit".
    ASSERT_TRUE(countdown.checkExistTimer("2-timeLimit"));
    EXPECT_EQ(page.countLabel().text(), "倒计时：1分钟2秒");
    loop.advance(1);
    EXPECT_EQ(page.countLabel().text(), "倒计时：1分钟1秒");
    EXPECT_TRUE(heard.empty());
    // After the first second 61 remain, so 62 more run past the end; exactly one refresh may be
    // heard, even with the extra second.
    loop.advance(62);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[0].data, "2");
    EXPECT_EQ(heard[0].menu, "2");
}

TEST_F(PorLimitTimePageTest, ABuyGoesUpWithTheChosenItemAndNoTipWithoutAPortraitWindow) {
    // One fixed gift and two optional ones with a single pick allowed, so the buy depends on a
    // choice.
    auto& page = bind<GXPorLimiltTimeGiftCell>("2", ltMenu({ltPack("88", 1, 2, 1, 1)}, "0"));
    auto* row = dynamic_cast<GXTimeLimitChildCell*>(page.tableView().cellForRow({0, 0}));
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(tapOn(*row->fixView().viewWithTag(100)));
    ASSERT_NE(row->propsView(), nullptr);
    // Index 1 is the second choice, o1. Picking it rather than the first shows that the remarks
    // follow the choice and not a default.
    row->propsView()->ClickFixView(dynamic_cast<GXJHFixButton&>(*row->propsView()->scrollView().subviews()[1]));
    page.tableView().layoutVisibleCells();
    // The row is fetched again after the layout, so the buy tap goes to the cell now standing at
    // that place and not to a pointer from before the choice.
    row = dynamic_cast<GXTimeLimitChildCell*>(page.tableView().cellForRow({0, 0}));
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(tapOn(row->buyBtn()));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventBuy);
    // The remarks join the good id and the chosen mid with a bar, while money and title come from
    // the pack's gift_money and gift_name.
    EXPECT_EQ(heard[0].data, (nlohmann::json{{"good_id", "88"}, {"remarks", "88|o1"}, {"money", "6"}, {"title", "礼包88"}}));
    EXPECT_EQ(heard[0].menu, "2");

    // The tap itself must be taken; otherwise a count of zero tooltips would prove nothing.
    ASSERT_TRUE(tapOn(*row->fixView().subviews()[0]));
    EXPECT_EQ(tipsOnScreen(), 0u) << "a page outside the portrait windows shows no tooltip";
}

TEST_F(PorLimitTimePageTest, TheDailyGiftClaimShowsTheRewardsMovesTheButtonAndAsksForAReload) {
    auto& page = bind<GXPorLimiltTimeGiftCell>("2", ltMenu({ltPack("1", 1, 0, 0, 0)}, "0"));
    ASSERT_TRUE(tapOn(page.dayGiftImage()));
    // The claim has to be answered and the queued work run before the request, the pop-up and the
    // button's new place can be checked.
    settleAll();
    loop.runUntilIdle();
    const auto claims = requestsTo("/getprop/daymenu");
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0]["form"]["menu_id"], "2");
    bool popUp = false;
    // The pop-up is looked for among the window's direct children, since it is not part of the
    // page.
    for (const auto& v : window->subviews()) popUp = popUp || v->kind() == GXCommonGiftView::kKind;
    EXPECT_TRUE(popUp);
    expectFrame(page.dayGiftImage().frame(), {305, 470, 68, 55}, "taken");
    dailyGiftIsTaken(page);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[0].data, "2");
}

}  // namespace
