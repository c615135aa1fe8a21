// The portrait holiday-welfare page in the portrait content table: layout without a banner, the
// title and tip in the base's labels, two cards to a row that scroll, the ended notice keeping the
// right picture, the claim, the daily gift in front and no tooltip without a portrait window.
#include "sdk/gx/pages/portrait_holiday_page.h"

#include "tests/sdk/gx/pages/portrait_pages_fixture.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;

namespace {

// Makes the reply for menu "10". Tier ids run from P0 and each tier is open and not yet claimed,
// while the activity has its own id H9, so a claim can show which id went into which form field.
// With tiers 0 the list stays an empty array, not null, because it starts as array().
nlohmann::json hgMenu(int tiers, int dayGift = 0) {
    nlohmann::json list = nlohmann::json::array();
    for (int t = 0; t < tiers; ++t)
        list.push_back({{"id", "P" + std::to_string(t)}, {"title", "第" + std::to_string(t)}, {"total_money", "100"},
                        {"is_open", 1}, {"is_get", 0},
                        {"items", {{{"mid", "1"}, {"name", "金币"}, {"amount", 9}}, {{"mid", "2"}, {"name", "钻石"}, {"amount", 1}}}}});
    return {{"menu_id", "10"}, {"title", "国庆节"}, {"rule_1", "提示"}, {"day_gift_get", dayGift},
            {"menu_info", {{"list", {{"id", "H9"}, {"title", "主题"}, {"contents", "说明"}, {"start_time", "10.01"},
                                     {"end_time", "10.07"}, {"prop_list", list}}}}}};
}

struct PorHolidayPageTest : ::testing::Test, PortraitPagesFixture {};

TEST_F(PorHolidayPageTest, LayoutTextsAndFourCardsThatScroll) {
    for (const PorCase& c : porCases()) {
        SCOPED_TRACE(c.name);
        // The screen comes first and the table is made anew after it, so the page in each pass is
        // laid out at that case's scale and no frame is left from the screen before.
        use(c.screen);
        makeTable();
        auto& page = bind<GXPorHolidayWelfareCell>("10", hgMenu(4));
        EXPECT_EQ(page.titleLabel().text(), "国庆节");
        expectFrame(page.titleLabel().frame(), c.P({30, 15, 150, 30}), "title");
        expectPortraitBottomTip(page.bottomTipLabel(), "提示", c.f);
        // The menu has rule_1 but no rule_2. The first goes to the bottom tip, so this label has
        // nothing to show.
        EXPECT_EQ(page.ruleLabel().text(), "");
        EXPECT_EQ(page.themeLabel().text(), "主题");
        EXPECT_EQ(page.subtitleLabel().text(), "说明");
        EXPECT_EQ(page.timeLabel().text(), "活动时间 10.01-10.07");
        expectFrame(page.leftBg().frame(), c.P({28, 90, 94, 78}), "left");
        expectFrame(page.rightBg().frame(), c.P({225, 95, 110, 70}), "right");
        expectFrame(page.themeLabel().frame(), c.P({40, 65, 290, 20}), "theme");
        expectFrame(page.subtitleLabel().frame(), c.P({60, 85, 269, 20}), "subtitle");
        expectFrame(page.timeLabel().frame(), c.P({180, 28, 158, 30}), "time");
        expectFrame(page.contentBg().frame(), c.P({25, 160, 320, 305}), "cards");
        expectFrame(page.collectionView().frame(), c.P({5, 0, 310, 305}), "grid");
        EXPECT_EQ(page.collectionView().numberOfItems(0), 4);
        // In design units the 310 wide grid splits at 155. The third card opens the second row at
        // 230, so four cards need 2 x 230 = 460, which is more than the grid's 305 and makes it
        // scroll.
        EXPECT_NEAR(page.collectionView().frameFor({0, 1}).minX(), c.P(155), 1e-9) << "two cards to a row";
        EXPECT_NEAR(page.collectionView().frameFor({0, 2}).minY(), c.P(230), 1e-9);
        EXPECT_NEAR(page.collectionView().contentSize().height, c.P(460), 1e-9) << "taller than the 305 grid";
        EXPECT_GT(page.collectionView().contentSize().height, page.collectionView().frame().size.height);
        EXPECT_EQ(missingArt(images), std::vector<std::string>{});
    }
}

TEST_F(PorHolidayPageTest, NoTiersHideTheFiveViewsAndKeepTheRightPicture) {
    auto& page = bind<GXPorHolidayWelfareCell>("10", hgMenu(0));
    EXPECT_FALSE(page.nosetLabel().hidden());
    EXPECT_FALSE(page.rightBg().hidden());
    EXPECT_FALSE(page.titleLabel().hidden());
    EXPECT_FALSE(page.bottomTipLabel().hidden());
    EXPECT_FALSE(page.dayGiftImage().hidden());
    // The labels and pictures are of different types, and a braced list in a range-for needs a
    // single element type, hence the casts to View.
    for (const platform::ui::View* v : {static_cast<platform::ui::View*>(&page.themeLabel()),
                                        static_cast<platform::ui::View*>(&page.subtitleLabel()),
                                        static_cast<platform::ui::View*>(&page.timeLabel()),
                                        static_cast<platform::ui::View*>(&page.contentBg()),
                                        static_cast<platform::ui::View*>(&page.leftBg())})
        EXPECT_TRUE(v->hidden());
    // Menu "8" has two tiers, enough to bring the cards back if the page took it. Calling the page
    // directly, past the table, tests the page's own check of the menu id.
    store(menus, "8", hgMenu(2));
    page.binDataWithEvent("8", menus, 0);
    EXPECT_TRUE(page.contentBg().hidden()) << "another menu leaves the page as it was";
    // The page reference from the first bind is read again below, so this also relies on the table
    // keeping one page object for menu "10".
    bind<GXPorHolidayWelfareCell>("10", hgMenu(2));
    EXPECT_FALSE(page.contentBg().hidden());
    EXPECT_EQ(page.collectionView().numberOfItems(0), 2);
}

TEST_F(PorHolidayPageTest, ACardClaimsWithTheActivityAndTheTierAndNoTipWithoutAPortraitWindow) {
    auto& page = bind<GXPorHolidayWelfareCell>("10", hgMenu(3));
    auto* card = dynamic_cast<GXHolidayChildCell*>(page.collectionView().cellForItem({0, 1}));
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(tapOn(card->getBtn()));
    // The claim, and transfers that its reply starts, must finish and the queued work must run
    // before requests and events are counted.
    settleAll();
    loop.runUntilIdle();
    const auto claims = requestsTo("/getprop/holiday");
    ASSERT_EQ(claims.size(), 1u);
    // The activity goes out as good_id and the tapped tier as remarks. Item 1 is the second card,
    // hence P1.
    EXPECT_EQ(claims[0]["form"]["good_id"], "H9");
    EXPECT_EQ(claims[0]["form"]["remarks"], "P1");
    EXPECT_EQ(claims[0]["form"]["menu_id"], "10");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[0].data, "10");

    // The tap has to land on the first item tile. Otherwise a count of zero tips would also pass
    // for a tile that never got the touch.
    ASSERT_TRUE(tapOn(*card->scrollView().subviews()[0]));
    EXPECT_EQ(tipsOnScreen(), 0u);
}

TEST_F(PorHolidayPageTest, TheDailyGiftIsInFrontClaimableAndTaken) {
    for (int dayGift : {0, 1}) {
        SCOPED_TRACE(dayGift);
        auto& page = bind<GXPorHolidayWelfareCell>("10", hgMenu(2, dayGift));
        // Subviews are ordered from back to front, so the last index means that nothing in the
        // content view covers the gift.
        EXPECT_EQ(zIndex(page.dayGiftImage()), static_cast<std::ptrdiff_t>(page.contentView().subviews().size()) - 1);
        expectFrame(page.dayGiftImage().frame(), dayGift ? Rect{305, 470, 68, 55} : Rect{313, 465, 62, 60}, "day gift");
    }
    // The loop ended with the gift taken, so the page is bound again with 0 to have a gift that
    // can be claimed.
    auto& page = bind<GXPorHolidayWelfareCell>("10", hgMenu(2, 0));
    ASSERT_TRUE(tapOn(page.dayGiftImage()));
    settleAll();
    loop.runUntilIdle();
    // No bind happens between the tap and this check: the claim's reply alone moves the button to
    // its taken frame.
    expectFrame(page.dayGiftImage().frame(), {305, 470, 68, 55}, "claimed");
    dailyGiftIsTaken(page);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].data, "10");
}

}  // namespace
