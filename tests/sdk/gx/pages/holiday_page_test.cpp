// The holiday-welfare page of both orientations in its content table: the theme, period and cards,
// the ended notice keeping the right picture, claims with the activity's and the tier's ids and
// where a tip goes; the landscape banner and the portrait layout, scrolling cards and daily gift.
#include "sdk/gx/pages/holiday_page.h"
#include "sdk/gx/pages/portrait_holiday_page.h"

#include "tests/sdk/gx/pages/twin_pages_fixture.h"
#include "tests/support/screen_check.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;

namespace {

// Builds a whole holiday menu with one activity, "H9", and tiers "P0", "P1" and so on. Every tier
// is reached and unclaimed and shares the same props, so a test can claim from whichever card it
// likes and recognise the tier by its id.
nlohmann::json hgMenu(int tiers, int dayGift = 0, int props = 2) {
    // Starting from an explicit array makes zero tiers an empty list; a default json value would
    // be null.
    nlohmann::json list = nlohmann::json::array();
    nlohmann::json items = nlohmann::json::array();
    for (int i = 0; i < props; ++i)
        items.push_back({{"mid", std::to_string(i + 1)}, {"name", i % 2 ? "钻石" : "金币"}, {"amount", 9}});
    for (int t = 0; t < tiers; ++t)
        list.push_back({{"id", "P" + std::to_string(t)}, {"title", "第" + std::to_string(t)}, {"total_money", "100"},
                        {"is_open", 1}, {"is_get", 0}, {"items", items}});
    // The nested pairs make menu_info.list an object and not an array: it is the activity itself,
    // with its tiers under prop_list. Tests that change its texts index it by key.
    return {{"menu_id", "10"}, {"title", "国庆节"}, {"rule_1", "提示"}, {"day_gift_get", dayGift},
            {"menu_info", {{"list", {{"id", "H9"}, {"title", "主题"}, {"contents", "说明"}, {"start_time", "10.01"},
                                     {"end_time", "10.07"}, {"prop_list", list}}}}}};
}

using HolidayPages = WelfareTwins<GXHolidayWelfareCell, GXPorHolidayWelfareCell>;

using HolidayPageTest = OnTwins<HolidayPages>;
using LandHolidayPageTest = OnLandscape<HolidayPages>;
using PorHolidayPageTest = OnPortrait<HolidayPages>;

TEST_P(HolidayPageTest, TheThemePeriodAndCardsOnEveryScreen) {
    // The page class differs between the orientations, so the inner lambda takes auto& and relies
    // on the accessors both classes share.
    onEveryScreen([&](const TwinScreen&) {
        withPage("10", hgMenu(4), [&](auto& page) {
            EXPECT_EQ(page.themeLabel().text(), "主题");
            EXPECT_EQ(page.subtitleLabel().text(), "说明");
            EXPECT_EQ(page.timeLabel().text(), "活动时间 10.01-10.07");
            EXPECT_EQ(page.collectionView().numberOfItems(0), 4);
            EXPECT_EQ(missingArt(images), std::vector<std::string>{});
        });
    });
}

// A vertical drag that starts on a card's prop strip scrolls the tier grid when the strip's props
// all show; when they do not, the strip moves and shows the rest.
TEST_P(HolidayPageTest, AVerticalDragFromAPropStripScrollsTheGridOrTheStripThatCanMove) {
    // One prop gives 70 of content in a strip of 100, which has nowhere to go. Three give 140, so
    // the strip can move by 40 and has to take the drag itself.
    for (int props : {1, 3}) {
        SCOPED_TRACE(props);
        withPage("10", hgMenu(9, 0, props), [&](auto& page) {
            auto& grid = page.collectionView();
            grid.layoutVisibleCells();
            // Nine tiers must overflow the grid in both orientations. Otherwise the grid could not
            // move and the one-prop case would have nothing to show.
            ASSERT_GT(grid.maxOffset().y, grid.minOffset().y);
            // Both cases start from the top, so an offset above the minimum can come from this
            // drag alone.
            grid.setContentOffset(grid.minOffset());
            auto* card = dynamic_cast<GXHolidayChildCell*>(grid.cellForItem({0, 0}));
            ASSERT_NE(card, nullptr);
            platform::ui::ScrollView& strip = card->scrollView();
            const auto& tile = *strip.subviews().at(0);
            const Rect onTile = tile.convertRect(tile.bounds(), nullptr);
            // The middle of the first tile, in screen coordinates: the touch begins inside the
            // strip, where both scrolling views could claim it.
            const platform::ui::Point from{onTile.minX() + onTile.size.width / 2, onTile.minY() + onTile.size.height / 2};
            ASSERT_TRUE(app.windows().drag(from, {from.x, from.y - 30}, 4));
            loop.advance(1);
            if (props == 1) {
                EXPECT_GT(grid.contentOffset().y, grid.minOffset().y);
                EXPECT_EQ(strip.contentOffset(), strip.minOffset());
            } else {
                // The drag belongs to one view at a time: while the strip can move, the grid under
                // it must stay at rest.
                EXPECT_EQ(grid.contentOffset(), grid.minOffset());
                EXPECT_GT(strip.contentOffset().y, strip.minOffset().y);
            }
        });
    }
}

// With no tiers the page drops the activity's texts, the left picture and the card area, while the
// notice and the right picture remain. Binding tiers afterwards has to undo the hiding, so the
// state is not final.
TEST_P(HolidayPageTest, NoTiersLeaveTheRightPictureAndTheNotice) {
    withPage("10", hgMenu(0), [&](auto& page) {
        EXPECT_FALSE(page.nosetLabel().hidden());
        EXPECT_FALSE(page.rightBg().hidden());
        // The casts give the list one element type, since the labels and pictures are of different
        // classes.
        for (const platform::ui::View* v : {static_cast<platform::ui::View*>(&page.themeLabel()),
                                            static_cast<platform::ui::View*>(&page.subtitleLabel()),
                                            static_cast<platform::ui::View*>(&page.timeLabel()),
                                            static_cast<platform::ui::View*>(&page.contentBg()),
                                            static_cast<platform::ui::View*>(&page.leftBg())})
            EXPECT_TRUE(v->hidden());
        // The same page is bound from the empty state to two tiers, so the card area must be shown
        // explicitly again.
        bindAgain(page, "10", hgMenu(2));
        EXPECT_FALSE(page.contentBg().hidden());
        EXPECT_EQ(page.collectionView().numberOfItems(0), 2);
    });
}

TEST_P(HolidayPageTest, AClaimSendsTheActivityAndTheTierAndOnlyALandscapePageHostsATip) {
    // The last card of the first row, with three to a row in landscape and two in portrait. An
    // index other than 0 shows that the claim uses the tapped card's tier and not simply the
    // first.
    const int card = landscape() ? 2 : 1;
    withPage("10", hgMenu(3), [&](auto& page) {
        auto* cell = dynamic_cast<GXHolidayChildCell*>(page.collectionView().cellForItem({0, card}));
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(tapOn(cell->getBtn()));
        // The claim is a request followed by a refresh event, so both the reply and the queued
        // work have to finish before anything is counted.
        settleAll();
        loop.runUntilIdle();
        const auto claims = requestsTo("/getprop/holiday");
        ASSERT_EQ(claims.size(), 1u);
        // The card's own event names neither id. The page adds the activity's as good_id and the
        // tier's as remarks, so card 2 sends "H9" and "P2".
        EXPECT_EQ(claims[0]["form"]["good_id"], "H9");
        EXPECT_EQ(claims[0]["form"]["remarks"], "P" + std::to_string(card));
        EXPECT_EQ(claims[0]["form"]["menu_id"], "10");
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
        EXPECT_EQ(heard[0].data, "10");

        ASSERT_TRUE(tapOn(*cell->scrollView().subviews()[0]));
        // In landscape the tip must be in the page itself and not in its contentView, which is why
        // both are searched.
        if (landscape()) {
            EXPECT_EQ(tipsIn(page).size(), 1u) << "the page cell hosts the tip";
            EXPECT_TRUE(tipsIn(page.contentView()).empty());
        } else {
            EXPECT_EQ(tipsOnScreen(), 0u) << "a page outside the portrait windows shows no tooltip";
        }
    });
}

// A theme and description as long as the fixtures' real ones: they keep to the room beside the
// pictures, and the landscape banner keeps below the top tip.
TEST_P(HolidayPageTest, TheTextsStandClearOfThePicturesAndTheTipOnEveryScreen) {
    // Starts from the usual menu and replaces just the texts whose length matters. rule_1 becomes
    // the top tip in landscape and the bottom tip in portrait.
    nlohmann::json menu = hgMenu(4);
    menu["rule_1"] = "节日期间累计充值，领取节日专属奖励。";
    menu["menu_info"]["list"]["title"] = "新春献礼";
    menu["menu_info"]["list"]["contents"] = "活动期间充值即可领取对应档位的福袋，每档限领一次。";
    onEveryScreen([&](const TwinScreen&) {
        withPage("10", menu, [&](auto& page) {
            // The check looks at the whole screen, and the findings are then narrowed to the named
            // texts. The list holds the identifiers of both orientations, so one call serves
            // either page.
            const auto findings = platform::ui::testing::checkShownScreen(app.windows(), *kit.fonts, images);
            EXPECT_EQ(platform::ui::testing::findingsAbout(
                          findings, {"gx.holiday.theme", "gx.holiday.subtitle", "gx.holiday.time", "gx.holiday.banner",
                                     "gx.porHoliday.theme", "gx.porHoliday.subtitle", "gx.porHoliday.time", "gx.page.topTip"}),
                      std::vector<std::string>{});
            // Makes sure the long description was really bound. A short or empty text would pass
            // the layout check without proving anything.
            EXPECT_EQ(page.subtitleLabel().text(), "活动期间充值即可领取对应档位的福袋，每档限领一次。");
        });
    });
}

// Runs the TEST_P bodies once for each entry of twins(). The landscape and portrait suites below
// are plain TEST_F and don't depend on it.
INSTANTIATE_TEST_SUITE_P(Orientations, HolidayPageTest, twins(), twinName);

TEST_F(LandHolidayPageTest, TheBannerAndTheLayoutInLandscapeUnits) {
    onEveryScreen([&](const TwinScreen& c) {
        auto& page = bind<GXHolidayWelfareCell>("10", hgMenu(4));
        // The landscape page shows the menu's title in its banner, so the base page's title label
        // stays empty and the two lines around it are hidden.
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
        // As in UIKit's attributed strings, a negative width strokes the glyphs and still fills
        // them. A positive one would draw the outline alone and lose the pattern.
        EXPECT_EQ(a.strokeWidth, -2);
        EXPECT_EQ(a.strokeColor->text(), platform::ui::Color::hex(0xBF5E1D).text());
        EXPECT_EQ(a.shadow->color.text(), platform::ui::Color::hex(0x936833).text());
        // The banner below the top tip (22 + 22), the pictures below it, the texts between them.
        expectFrame(page.topBg().frame(), c.D({10, 46, 479, 30}), "banner");
        expectFrame(page.leftBg().frame(), c.D({12, 78, 102, 88}), "left");
        expectFrame(page.rightBg().frame(), c.D({346, 78, 128, 80}), "right");
        // The texts fill the space between the pictures with 4 to spare on each side: the left
        // picture ends at 114, the texts run from 118 to 342, and the right picture starts at 346.
        expectFrame(page.themeLabel().frame(), c.D({118, 78, 224, 20}), "theme");
        expectFrame(page.subtitleLabel().frame(), c.D({118, 100, 224, 18}), "subtitle");
        expectFrame(page.timeLabel().frame(), c.D({118, 120, 224, 20}), "time");
        EXPECT_LE(page.timeLabel().frame().maxY(), page.contentBg().frame().minY() + 1e-9);
        // Item 3 is the fourth card. Its top at 230, one card height down, shows that it opened
        // the second row.
        EXPECT_NEAR(page.collectionView().frameFor({0, 3}).minY(), c.D(230), 1e-9) << "three cards to a row";
    });
}

TEST_F(LandHolidayPageTest, NoTiersKeepTheTopTipAndTheNoticeKeepsItsState) {
    auto& page = bind<GXHolidayWelfareCell>("10", hgMenu(0));
    EXPECT_FALSE(page.topTipLabel().hidden());
    EXPECT_TRUE(page.topBg().hidden());
    bind<GXHolidayWelfareCell>("10", hgMenu(2));
    // Binding tiers brings the cards back but doesn't hide the notice again, so a notice shown
    // once remains after a later binding with tiers.
    EXPECT_FALSE(page.nosetLabel().hidden()) << "the notice keeps its state";
}

TEST_F(PorHolidayPageTest, LayoutTextsAndFourCardsThatScroll) {
    onEveryScreen([&](const TwinScreen& c) {
        auto& page = bind<GXPorHolidayWelfareCell>("10", hgMenu(4));
        // Unlike the landscape page, this one uses the base title label for the menu's title, and
        // its rule_1 goes to the bottom tip while the rule label stays empty.
        EXPECT_EQ(page.titleLabel().text(), "国庆节");
        expectFrame(page.titleLabel().frame(), c.D({30, 15, 150, 30}), "title");
        expectPortraitBottomTip(page.bottomTipLabel(), "提示", c.f);
        EXPECT_EQ(page.ruleLabel().text(), "");
        // The pictures stand below the description.
        expectFrame(page.leftBg().frame(), c.D({28, 108, 94, 78}), "left");
        expectFrame(page.rightBg().frame(), c.D({225, 113, 110, 70}), "right");
        expectFrame(page.themeLabel().frame(), c.D({40, 65, 290, 20}), "theme");
        expectFrame(page.subtitleLabel().frame(), c.D({60, 85, 269, 20}), "subtitle");
        expectFrame(page.timeLabel().frame(), c.D({180, 28, 158, 30}), "time");
        expectFrame(page.contentBg().frame(), c.D({25, 160, 320, 305}), "cards");
        // Measured inside the card area. The width of 310 holds exactly two cards of 155, which
        // gives the two columns checked below.
        expectFrame(page.collectionView().frame(), c.D({5, 0, 310, 305}), "grid");
        EXPECT_NEAR(page.collectionView().frameFor({0, 1}).minX(), c.D(155), 1e-9) << "two cards to a row";
        EXPECT_NEAR(page.collectionView().frameFor({0, 2}).minY(), c.D(230), 1e-9);
        // Four cards make two rows of 230, so 460 of content in a grid 305 high leaves 155 to
        // scroll.
        EXPECT_NEAR(page.collectionView().contentSize().height, c.D(460), 1e-9) << "taller than the 305 grid";
        EXPECT_GT(page.collectionView().contentSize().height, page.collectionView().frame().size.height);
    });
}

TEST_F(PorHolidayPageTest, NoTiersKeepTheTitleTipAndDailyGiftAndAnotherMenuChangesNothing) {
    auto& page = bind<GXPorHolidayWelfareCell>("10", hgMenu(0));
    EXPECT_FALSE(page.titleLabel().hidden());
    EXPECT_FALSE(page.bottomTipLabel().hidden());
    EXPECT_FALSE(page.dayGiftImage().hidden());
    store(menus, "8", hgMenu(2));
    // Calls the page directly and not through the table. The menu passed has two tiers, so if the
    // page accepted it the card area would appear.
    page.binDataWithEvent("8", menus, 0);
    EXPECT_TRUE(page.contentBg().hidden()) << "another menu leaves the page as it was";
}

TEST_F(PorHolidayPageTest, TheDailyGiftIsInFrontClaimableAndTaken) {
    for (int dayGift : {0, 1}) {
        SCOPED_TRACE(dayGift);
        auto& page = bind<GXPorHolidayWelfareCell>("10", hgMenu(2, dayGift));
        // The last subview is drawn on top, so the button's index must be the count less one,
        // whether the gift is taken or not.
        EXPECT_EQ(zIndex(page.dayGiftImage()), static_cast<std::ptrdiff_t>(page.contentView().subviews().size()) - 1);
        // day_gift_get picks the look: 0 gives the claimable frame and 1 the taken one, which is
        // wider, lower in height and shifted.
        expectFrame(page.dayGiftImage().frame(), dayGift ? Rect{305, 470, 68, 55} : Rect{313, 465, 62, 60}, "day gift");
    }
    // The loop ended with the gift taken, so a binding with 0 is needed to make the button
    // claimable again.
    auto& page = bind<GXPorHolidayWelfareCell>("10", hgMenu(2, 0));
    ASSERT_TRUE(tapOn(page.dayGiftImage()));
    settleAll();
    loop.runUntilIdle();
    // Claiming by tap must end in the same frame as a menu that arrives with the gift already
    // taken.
    expectFrame(page.dayGiftImage().frame(), {305, 470, 68, 55}, "claimed");
    dailyGiftIsTaken(page);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].data, "10");
}

}  // namespace
