// The portrait super turntable against the loopback fake of the game server: its upright bar with
// the fill growing upward (a goal of 0 leaves it empty, unlike landscape), the turned outlined text,
// the claim icon at the bar's foot, an empty wheel, a draw, and the daily gift's frame after a claim.
#include "sdk/gx/store/portrait_turntable_pages.h"

#include "sdk/gx/store/turntable_gift_view.h"

#include "tests/sdk/gx/store/portrait_store_fixture.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;

namespace {

// Builds super turntable replies and follows the page from binding to claim and draw. The used and
// extra counts drive the upright bar, the number of items decides whether the wheel shows at all,
// and select_extra_items gives the id a claim sends. Each test binds through open(), which keeps
// one page per test unless it is reset, so states such as empty and filled follow each other on
// the same views. Draws need the clock stepped by hand until the wheel stops; only then are the
// pop-up and refresh checked.
nlohmann::json porSuperMenu(int items, std::int64_t used, std::int64_t extra, int dayGift = 0) {
    return {{"menu_id", "13"},
            {"rule_1", "横屏规则"},
            {"rule_2", "竖屏规则"},
            {"day_gift_get", dayGift},
            {"menu_info",
             {{"title", "超级转盘"},
              {"rule_content", "抽满可领取"},
              {"super_welfare_nums", 4},
              {"extra_items_nums", extra},
              {"super_welfare_nums_use", used},
              {"select_extra_items", {{"mid", "m-77"}, {"name", "神兵"}, {"amount", 1}, {"desc", "额外奖励"}}},
              {"items", prizes(items)}}}};
}

struct PorSuperPageTest : ::testing::Test, PortraitStoreFixture {
    PortraitStorePageTable pages;
    std::shared_ptr<GXPorSuperTurnTableCell> page;

    PorSuperPageTest() { addPortraitStorePages(pages); }
    // Later calls bind to the page already shown. Clearing page makes the next call look the class
    // up for menu 13 again and build a new one.
    GXPorSuperTurnTableCell& open(const nlohmann::json& data) {
        if (!page) page = show<GXPorSuperTurnTableCell>(pages, "13");
        EXPECT_NE(page, nullptr);
        bind(*page, "13", data);
        return *page;
    }
};

TEST_F(PorSuperPageTest, TheBarStandsRightOfTheWheelAndFillsUpwardWithoutDividingByZero) {
    EXPECT_EQ(pages.cellClassWithEvent("13"), "GXPorSuperTurnTableCell");
    struct Case {
        std::int64_t used, extra;
        double fill;  // design units
        std::string text;
    };
    // The fill is 146 * used / extra: 3 of 10 gives 43.8. Use beyond the goal is capped, so 12 of
    // 10 fills all 146 and reads 10/10. A goal of 0 gives an empty bar and 0/0, even with 5 used.
    const std::vector<Case> cases = {{3, 10, 43.8, "3/10"}, {12, 10, 146, "10/10"}, {0, 0, 0, "0/0"}, {5, 0, 0, "0/0"}};
    for (const PorCase& s : porCases()) {
        SCOPED_TRACE(s.name);
        use(s.screen);
        page.reset();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text + " of " + std::to_string(c.used) + "/" + std::to_string(c.extra));
            auto& p = open(porSuperMenu(8, c.used, c.extra));
            expectFrame(p.progressBg().frame(), {s.P(307), s.P(105), s.P(14), s.P(146)}, "track");
            EXPECT_EQ(p.progressBg().imageName(), "GXFUNSDK.bundle/portrait/progress_super_bg");
            EXPECT_EQ(p.progress().imageName(), "GXFUNSDK.bundle/portrait/progress_super");
            const auto fill = p.progress().frame();
            // Dividing by a goal of 0 would give infinity or NaN, which this catches before the
            // size is compared.
            EXPECT_TRUE(std::isfinite(fill.size.height));
            EXPECT_NEAR(fill.size.height, s.P(c.fill), 1e-4);
            // The fill's frame is relative to the track, so its foot stays at 146 while its top
            // moves: for 3 of 10 it starts at 146 - 43.8 = 102.2.
            EXPECT_NEAR(fill.maxY(), s.P(146), 1e-4) << "grows from the bottom";
            EXPECT_NEAR(fill.size.width, s.P(14), 1e-6);
            ASSERT_TRUE(p.progressLabel().attributedText().has_value());
            const auto& text = *p.progressLabel().attributedText();
            EXPECT_EQ(text.utf8(), c.text);
            ASSERT_FALSE(text.runs().empty());
            const auto& look = text.runs().front().attributes;
            EXPECT_EQ(look.fontSize, s.P(12));
            // By UIKit's convention a negative stroke width outlines the text and still fills it;
            // a positive one would leave hollow letters.
            EXPECT_EQ(look.strokeWidth, -2);
            ASSERT_TRUE(look.strokeColor.has_value());
            EXPECT_EQ(look.strokeColor->text(), platform::ui::Color::rgb(178, 110, 70).text());
            // Turned a quarter: the label lies along the track.
            expectFrame(p.progressLabel().frame(), {0, 0, s.P(14), s.P(146)}, "text along the track");
            // The icon is centred on the track, 295 + 19 = 307 + 7 = 314, and covers its foot,
            // which ends at 105 + 146 = 251.
            expectFrame(p.centerGift().frame(), {s.P(295), s.P(230), s.P(38), s.P(38)}, "claim icon");
            EXPECT_EQ(p.bottomTips().text(), "竖屏规则");
        }
        // Takes the old page out of the window before the next screen builds its own.
        page->removeFromSuperview();
    }
    EXPECT_EQ(missingArt(images), std::vector<std::string>{});
}

TEST_F(PorSuperPageTest, AnEmptyWheelHidesTheBarAndTheClaimIconWithTheOtherParts) {
    // The counts still say 3 of 10, so it is the empty item list alone that must hide the bar and
    // the icon.
    auto& p = open(porSuperMenu(0, 3, 10));
    EXPECT_FALSE(p.nosetLabel().hidden());
    // The list type is written out because the parts are of different view classes, from which no
    // common type could be deduced.
    for (const platform::ui::View* part : std::initializer_list<const platform::ui::View*>{
             &p.turnableBg(), &p.floatImg(), &p.welfareBg(), &p.welfareNumsBg(), &p.lotteryBtnOne(),
             &p.lotteryBtnfive(), &p.progressBg(), &p.centerGift()})
        EXPECT_TRUE(part->hidden()) << part->accessibilityId();
    // Binding prizes again must bring back the two parts this page has beyond a plain wheel.
    open(porSuperMenu(8, 3, 10));
    EXPECT_FALSE(p.centerGift().hidden());
    EXPECT_FALSE(p.progressBg().hidden());
}

TEST_F(PorSuperPageTest, TheClaimIconAndADrawGoThroughThePortraitPage) {
    auto& p = open(porSuperMenu(8, 3, 10));
    fake.setReply("/getprop/superprop", {{"code", 200}, {"msg", "ok"}, {"data", nlohmann::json::object()}});
    ASSERT_TRUE(tap("gx.super.claim"));
    settleAll();
    const auto claims = requestsTo("/getprop/superprop");
    ASSERT_EQ(claims.size(), 1u) << "an unfinished bar still claims";
    // The claim names the chosen extra prize by its mid, not by its name.
    EXPECT_EQ(claims[0]["form"]["remarks"], "m-77");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].data, "13");

    // The claim's refresh is dropped here so that the count after the draw covers the draw alone.
    heard.clear();
    fake.setReply("/getprop/superwelfare", {{"code", 200}, {"msg", "ok"}, {"data", {{"list", prizes(1)}}}});
    ASSERT_TRUE(tap("gx.super.drawOne"));
    settleAll();
    ASSERT_EQ(requestsTo("/getprop/superwelfare").size(), 1u);
    int steps = 0;
    // The wheel moves on the manual clock, so the test steps it. The limit of 40 ends the loop
    // should the wheel never stop.
    while (p.wheel().spinning() && steps < 40) {
        loop.advance(0.06);
        loop.runUntilIdle();
        ++steps;
    }
    // 16 steps of 0.06 make 0.96 seconds, so a change to the spin's pace or length shows up here.
    EXPECT_EQ(steps, 16);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].data, "13");
    std::vector<std::shared_ptr<GXTurnTableGiftView>> pops;
    for (const auto& view : window->subviews())
        if (auto pop = std::dynamic_pointer_cast<GXTurnTableGiftView>(view)) pops.push_back(pop);
    ASSERT_EQ(pops.size(), 1u);
    // The pop-up's type equals the menu id.
    EXPECT_EQ(pops[0]->type(), 13);
}

TEST_F(PorSuperPageTest, TheDailyGiftTakesItsOwnFrameRightAfterAClaimAndTheSharedOneAtBinding) {
    auto& p = open(porSuperMenu(8, 0, 10, 0));
    // Plain numbers serve here because the fixture starts on the 375x667 screen, where the scale
    // is 1.
    expectFrame(p.dayGiftImage().frame(), {313, 390, 52, 55}, "available");
    fake.setReply("/getprop/daymenu", {{"code", 200}, {"msg", "ok"}, {"data", {{"list", prizes(1)}}}});
    ASSERT_TRUE(tap("gx.porpage.daygift"));
    settleAll();
    // This frame differs from the shared received one but ends at the same corner: 313 + 62 and
    // 307 + 68 are both 375, 385 + 60 and 390 + 55 both 445.
    expectFrame(p.dayGiftImage().frame(), {313, 385, 62, 60}, "right after the claim");
    EXPECT_EQ(p.dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/mall/img_float_giftgeted");
    EXPECT_FALSE(p.dayGiftImage().userInteractionEnabled());
    // A later bind with the gift received swaps in the shared frame, so the two must not be merged
    // into one.
    open(porSuperMenu(8, 0, 10, 1));
    expectFrame(p.dayGiftImage().frame(), {307, 390, 68, 55}, "bound as received");
}

}  // namespace
