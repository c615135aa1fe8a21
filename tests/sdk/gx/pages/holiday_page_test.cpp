// The holiday-welfare page in the content table: banner, theme, period and cards, the ended notice
// keeping the right picture, claims with the activity's and the tier's ids, and the tip's host.
#include "sdk/gx/pages/holiday_page.h"

#include "tests/sdk/gx/pages/child_cells_fixture.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;

namespace {

nlohmann::json hgMenu(int tiers) {
    nlohmann::json list = nlohmann::json::array();
    for (int t = 0; t < tiers; ++t)
        list.push_back({{"id", "P" + std::to_string(t)}, {"title", "第" + std::to_string(t)}, {"total_money", "100"},
                        {"is_open", 1}, {"is_get", 0},
                        {"items", {{{"mid", "1"}, {"name", "金币"}, {"amount", 9}}, {{"mid", "2"}, {"name", "钻石"}, {"amount", 1}}}}});
    return {{"menu_id", "10"}, {"title", "国庆节"}, {"rule_1", "提示"}, {"day_gift_get", 0},
            {"menu_info", {{"list", {{"id", "H9"}, {"title", "主题"}, {"contents", "说明"}, {"start_time", "10.01"},
                                     {"end_time", "10.07"}, {"prop_list", list}}}}}};
}

struct HolidayPageTest : ::testing::Test, WelfarePagesFixture {};

TEST_F(HolidayPageTest, BannerLinesAndCards) {
    for (const LandCase& c : landCases()) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        makeTable();
        auto& page = bind<GXHolidayWelfareCell>("10", hgMenu(4));
        EXPECT_TRUE(page.titleLeftLine().hidden());
        EXPECT_TRUE(page.titleBottomLine().hidden());
        EXPECT_EQ(page.titleLabel().text(), "");
        const auto banner = page.holidayLabel().attributedText();
        ASSERT_TRUE(banner.has_value());
        EXPECT_EQ(banner->utf8(), "国庆节");
        const auto& a = banner->runs()[0].attributes;
        EXPECT_EQ(a.patternImageName, "GXFUNSDK.bundle/gifts/fontchange");
        EXPECT_NE(a.patternImage, nullptr);
        EXPECT_EQ(a.fontSize, 20);
        EXPECT_EQ(a.strokeWidth, -2);
        EXPECT_EQ(a.strokeColor->text(), platform::ui::Color::hex(0xBF5E1D).text());
        EXPECT_EQ(a.shadow->color.text(), platform::ui::Color::hex(0x936833).text());
        EXPECT_EQ(page.themeLabel().text(), "主题");
        EXPECT_EQ(page.subtitleLabel().text(), "说明");
        EXPECT_EQ(page.timeLabel().text(), "活动时间 10.01-10.07");
        expectFrame(page.themeLabel().frame(), {c.L(94), c.L(67), c.L(407), c.L(20)}, "theme");
        expectFrame(page.subtitleLabel().frame(), {c.L(124), c.L(92), c.L(444), c.L(20)}, "subtitle");
        expectFrame(page.timeLabel().frame(), {0, c.L(120), c.L(479), c.L(20)}, "time");
        EXPECT_EQ(page.collectionView().numberOfItems(0), 4);
        EXPECT_NEAR(page.collectionView().frameFor({0, 3}).minY(), c.L(230), 1e-9) << "three cards to a row";
        EXPECT_EQ(missingArt(images), std::vector<std::string>{});
    }
}

TEST_F(HolidayPageTest, NoTiersLeaveTheRightPictureAndTheNotice) {
    auto& page = bind<GXHolidayWelfareCell>("10", hgMenu(0));
    EXPECT_FALSE(page.nosetLabel().hidden());
    EXPECT_FALSE(page.rightBg().hidden());
    EXPECT_FALSE(page.topTipLabel().hidden());
    for (const platform::ui::View* v : {static_cast<platform::ui::View*>(&page.themeLabel()),
                                        static_cast<platform::ui::View*>(&page.subtitleLabel()),
                                        static_cast<platform::ui::View*>(&page.timeLabel()),
                                        static_cast<platform::ui::View*>(&page.contentBg()),
                                        static_cast<platform::ui::View*>(&page.leftBg()),
                                        static_cast<platform::ui::View*>(&page.topBg())})
        EXPECT_TRUE(v->hidden());
    bind<GXHolidayWelfareCell>("10", hgMenu(2));
    EXPECT_FALSE(page.contentBg().hidden());
    EXPECT_FALSE(page.nosetLabel().hidden()) << "the notice keeps its state";
}

TEST_F(HolidayPageTest, AClaimSendsTheActivityAndTheTierAndATipLandsOnThePage) {
    auto& page = bind<GXHolidayWelfareCell>("10", hgMenu(3));
    auto* card = dynamic_cast<GXHolidayChildCell*>(page.collectionView().cellForItem({0, 2}));
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(tapOn(card->getBtn()));
    settleAll();
    loop.runUntilIdle();
    const auto claims = requestsTo("/getprop/holiday");
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0]["form"]["good_id"], "H9");
    EXPECT_EQ(claims[0]["form"]["remarks"], "P2");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[0].data, "10");

    ASSERT_TRUE(tapOn(*card->scrollView().subviews()[0]));
    EXPECT_EQ(tipsIn(page).size(), 1u) << "the page cell hosts the tip";
    EXPECT_TRUE(tipsIn(page.contentView()).empty());
}

}  // namespace
