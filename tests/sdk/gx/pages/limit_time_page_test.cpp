// The limited-time page in the content table: packs or the ended notice, the refresh countdown's
// start, text and end, a buy through the rows, the tip's host and the daily free gift.
#include "sdk/gx/pages/limit_time_page.h"

#include "sdk/gx/views/common_gift_view.h"

#include "tests/sdk/gx/pages/child_cells_fixture.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;

namespace {

nlohmann::json ltPack(const std::string& goodId, int fixed, int optional, int allFixed, int choices) {
    nlohmann::json pack = {{"good_id", goodId}, {"gift_name", "礼包" + goodId}, {"gift_money", "6"},
                           {"is_buy", 0},       {"is_all_fixed", allFixed},     {"optional_num", choices},
                           {"fixed_gift", nlohmann::json::array()}, {"optional_gift", nlohmann::json::array()}};
    for (int i = 0; i < fixed; ++i) pack["fixed_gift"].push_back({{"mid", "f" + std::to_string(i)}, {"name", "固定"}, {"amount", 1}});
    for (int i = 0; i < optional; ++i)
        pack["optional_gift"].push_back({{"mid", "o" + std::to_string(i)}, {"name", "自选"}, {"amount", 2}});
    return pack;
}

nlohmann::json ltMenu(nlohmann::json packs, const std::string& refresh, int dayGift = 0) {
    return {{"menu_id", "2"}, {"title", "限时礼包"}, {"rule_1", "每日刷新"}, {"rule_2", "规则"}, {"day_gift_get", dayGift},
            {"menu_info", {{"refresh_time", refresh}, {"list", std::move(packs)}}}};
}

struct LimitTimePageTest : ::testing::Test, WelfarePagesFixture {};

TEST_F(LimitTimePageTest, PacksOrTheEndedNoticeAndTheTexts) {
    for (const LandCase& c : landCases()) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        makeTable();
        auto& page = bind<GXLimiltTimeGiftCell>("2", ltMenu({ltPack("1", 1, 0, 0, 0), ltPack("2", 0, 3, 1, 2)}, "0"));
        EXPECT_EQ(page.topTipLabel().text(), "每日刷新");
        EXPECT_EQ(page.titleLabel().text(), "限时礼包");
        EXPECT_EQ(page.ruleLabel().text(), "规则");
        EXPECT_NEAR(page.titleLabel().frame().minX(), c.L(30), 1e-9);
        expectFrame(page.countLabel().frame(), {c.L(280), c.L(65), c.L(200), c.L(25)}, "count");
        expectFrame(page.tableView().frame(), {c.L(20), c.L(130), c.L(460), c.L(237)}, "packs");
        EXPECT_FALSE(page.tableView().hidden());
        EXPECT_TRUE(page.nosetLabel().hidden());
        EXPECT_EQ(page.tableView().numberOfRows(0), 2);
        EXPECT_EQ(page.tableView().rowHeight(), c.L(100));

        bind<GXLimiltTimeGiftCell>("2", ltMenu(nlohmann::json::array(), "600"));
        EXPECT_TRUE(page.tableView().hidden());
        EXPECT_FALSE(page.nosetLabel().hidden());
        EXPECT_FALSE(countdown.checkExistTimer("2-timeLimit")) << "no packs, no countdown";
        EXPECT_EQ(missingArt(images), std::vector<std::string>{});
    }
}

TEST_F(LimitTimePageTest, OnlyARefreshAboveOneStartsTheCountdown) {
    for (const char* refresh : {"1", "0", "", "abc"}) {
        SCOPED_TRACE(refresh);
        auto& page = bind<GXLimiltTimeGiftCell>("2", ltMenu({ltPack("1", 1, 0, 0, 0)}, refresh));
        EXPECT_FALSE(countdown.checkExistTimer("2-timeLimit"));
        EXPECT_EQ(page.countLabel().text(), "");
    }
    auto& page = bind<GXLimiltTimeGiftCell>("2", ltMenu({ltPack("1", 1, 0, 0, 0)}, "3700"));
    EXPECT_TRUE(countdown.checkExistTimer("2-timeLimit"));
    loop.runUntilIdle();
    EXPECT_EQ(page.countLabel().text(), "倒计时：1分钟40秒");
    loop.advance(1);
    EXPECT_EQ(page.countLabel().text(), "倒计时：1分钟39秒");
    EXPECT_TRUE(heard.empty());
}

TEST_F(LimitTimePageTest, TheCountdownsEndAsksForAReloadOfItsMenu) {
    bind<GXLimiltTimeGiftCell>("2", ltMenu({ltPack("1", 1, 0, 0, 0)}, "2"));
    loop.advance(3);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[0].data, "2");
    EXPECT_FALSE(countdown.checkExistTimer("2-timeLimit"));
}

TEST_F(LimitTimePageTest, ABuyGoesUpWithTheChosenItemsAndATipLandsInThePagesContent) {
    auto& page = bind<GXLimiltTimeGiftCell>("2", ltMenu({ltPack("88", 1, 2, 1, 1)}, "0"));
    auto* row = dynamic_cast<GXTimeLimitChildCell*>(page.tableView().cellForRow({0, 0}));
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(tapOn(*row->fixView().viewWithTag(100)));
    ASSERT_NE(row->propsView(), nullptr);
    row->propsView()->ClickFixView(dynamic_cast<GXJHFixButton&>(*row->propsView()->scrollView().subviews()[1]));
    page.tableView().layoutVisibleCells();
    row = dynamic_cast<GXTimeLimitChildCell*>(page.tableView().cellForRow({0, 0}));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(dynamic_cast<GXJHFixButton&>(*row->fixView().viewWithTag(100)).model()->mid, "o1")
        << "the page bound its rows again";
    ASSERT_TRUE(tapOn(row->buyBtn()));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventBuy);
    EXPECT_EQ(heard[0].data, (nlohmann::json{{"good_id", "88"}, {"remarks", "88|o1"}, {"money", "6"}, {"title", "礼包88"}}));
    EXPECT_EQ(heard[0].menu, "2");

    ASSERT_TRUE(tapOn(*row->fixView().subviews()[0]));
    EXPECT_EQ(tipsIn(page.contentView()).size(), 1u);
}

TEST_F(LimitTimePageTest, TheDailyGiftShowsTheRewardsThenAsksForAReload) {
    auto& page = bind<GXLimiltTimeGiftCell>("2", ltMenu({ltPack("1", 1, 0, 0, 0)}, "0"));
    EXPECT_EQ(page.dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/gifts/img_float_gift");
    ASSERT_TRUE(tap("gx.page.dayGift"));
    settleAll();
    loop.runUntilIdle();
    ASSERT_EQ(requestsTo("/getprop/daymenu").size(), 1u);
    EXPECT_EQ(requestsTo("/getprop/daymenu")[0]["form"]["menu_id"], "2");
    bool shown = false;
    for (const auto& v : window->subviews()) shown = shown || v->kind() == GXCommonGiftView::kKind;
    EXPECT_TRUE(shown);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[0].data, "2");
    bind<GXLimiltTimeGiftCell>("2", ltMenu({ltPack("1", 1, 0, 0, 0)}, "0", 1));
    EXPECT_EQ(page.dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/mall/img_float_giftgeted");
    EXPECT_FALSE(page.dayGiftImage().userInteractionEnabled());
}

}  // namespace
