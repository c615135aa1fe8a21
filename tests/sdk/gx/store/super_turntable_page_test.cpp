// The super turntable in both orientations against the loopback fake of the game server: the
// progress bar towards the extra item (landscape along the panel; portrait upright right of the
// wheel, filling upward, a goal of 0 leaving it empty), its claim, an empty wheel, the draws, and
// the portrait daily gift's frame after a claim.
#include "sdk/gx/store/portrait_turntable_pages.h"
#include "sdk/gx/store/super_turntable_page.h"
#include "sdk/gx/store/turntable_gift_view.h"

#include "tests/sdk/gx/store/store_pages_fixture.h"
#include "tests/support/ui_hooks.h"

#include "platform/ui/renderer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace gx;
using namespace gx::testing;

namespace {

// Drives the super turntable page in landscape and portrait with made-up menu replies and checks
// layout, requests, notices and events. A reply goes through bindMenu into the side's page, a tap
// sends a form to the loopback server, and settleAll works off the answer, so the reply for a path
// is set before the tap. Results are read from requestsTo, shown and heard, which add up during a
// test; a test that looks again clears them or compares with an earlier count. The progress
// arithmetic is tested without a page.
nlohmann::json superMenu(int items, std::int64_t used, std::int64_t extra, int dayGift = 0) {
    return {{"menu_id", "13"},
            {"rule_1", "超级规则"},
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

// The menu id must match the one superMenu writes: the fixture stores and binds the reply under
// it, and the requests and refresh events are checked for it. The side is a parameter because
// OnBothSides, OnLandscape and OnPortrait pass in different ones.
struct SuperFixture : StorePagesFixture<GXSuperTurnTableCell, GXPorSuperTurnTableCell> {
    explicit SuperFixture(const StoreSide& s) : StorePagesFixture(s, "13") {}
};

using SuperPageTest = OnBothSides<SuperFixture>;
using LandscapeSuperTest = OnLandscape<SuperFixture>;
using PortraitSuperTest = OnPortrait<SuperFixture>;

// The TEST_P bodies run through this line: once with the landscape side and once with the portrait
// side, the last argument giving the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(Orientations, SuperPageTest, ::testing::Values(kLandscapeStore, kPortraitStore), storeSideName);

// The fill is used / extra of the 146 track, held between 0 and 146: 3 of 10 gives 43.8, 12 of 10
// stops at 146 and -2 of 10 at 0. With a goal of 0 the flag decides, and only once something was
// used: 5 of 0 is full with it and empty without. The text caps the used count at the goal, so 12
// of 10 reads "10/10", but has no lower limit and keeps "-2/10".
TEST(SuperProgressTest, TheFillFollowsTheShareUsedAndAGoalOfZeroNeverDivides) {
    struct Case {
        std::int64_t used, extra;
        bool fullWithoutGoal;
        double fill;
        std::string text;
    };
    for (const Case& c : std::vector<Case>{
             {3, 10, true, 43.8, "3/10"},
             {12, 10, true, 146, "10/10"},
             {10, 10, false, 146, "10/10"},
             {0, 0, true, 0, "0/0"},
             {0, 0, false, 0, "0/0"},
             {5, 0, true, 146, "0/0"},
             {5, 0, false, 0, "0/0"},
             {-2, 10, true, 0, "-2/10"},
         }) {
        SCOPED_TRACE(c.text + (c.fullWithoutGoal ? " landscape" : " portrait"));
        const double fill = superProgressLength(c.used, c.extra, 146, c.fullWithoutGoal);
        EXPECT_TRUE(std::isfinite(fill));
        EXPECT_NEAR(fill, c.fill, 1e-4);
        EXPECT_EQ(superProgressText(c.used, c.extra), c.text);
    }
}

TEST_F(LandscapeSuperTest, TheBarAndTheSlotsFollowTheModel) {
    for (const SideScreen& c : screens()) {
        SCOPED_TRACE(c.name);
        // The screen is switched before the reset, because a page takes its layout from the screen
        // in use at its first bind. In the other order the frames below would be those of the
        // previous screen.
        use(c.screen);
        reset();
        bindMenu(superMenu(8, 3, 10));
        auto& page = land();
        EXPECT_EQ(page.welfareNums().text(), "4");
        EXPECT_EQ(page.progressLabel().text(), "3/10");
        EXPECT_NEAR(page.progress().frame().size.width, c.U(146) * 0.3, 1e-4);
        const auto panel = page.welfareBg().frame();
        // The parts are placed relative to the panel, whose left edge is 299 - 17 = 282 design
        // units: the track starts 18 further right at 300, and the claim icon starts on the edge
        // itself, 10 above the panel's top.
        expectFrame(panel, {c.U(299 - 17), c.U(105), c.U(186), c.U(198)}, "panel");
        expectFrame(page.progressBg().frame(), {panel.minX() + c.U(18), c.U(108), c.U(146), c.U(14)}, "track");
        expectFrame(page.centerGift().frame(), {panel.minX(), c.U(95), c.U(38), c.U(38)}, "claim");
        expectFrame(page.centerMasking().frame(), {c.U(94), c.U(88), c.U(77), c.U(77)}, "hub");
        EXPECT_EQ(page.wheel().welfarecellArray()[7]->name().text(), "奖7 * 8");

        // Binding again without a reset checks that the bar moves from a share to full: 5 used
        // towards a goal of 0 counts as reached in landscape, though the text reads "0/0".
        bindMenu(superMenu(8, 5, 0));
        auto& full = land();
        EXPECT_NEAR(full.progress().frame().size.width, c.U(146), 1e-6);
        EXPECT_EQ(full.progressLabel().text(), "0/0");
    }
    // Missing images are gathered over all the screens above. Only names under /mall/ fail the
    // test here, while the portrait test accepts no missing image at all.
    for (const std::string& name : missingArt(images)) EXPECT_EQ(name.find("/mall/"), std::string::npos) << name;
}

TEST_F(PortraitSuperTest, TheBarStandsRightOfTheWheelAndFillsUpwardWithoutDividingByZero) {
    EXPECT_EQ(pages.cellClassWithEvent("13"), "GXPorSuperTurnTableCell");
    struct Case {
        std::int64_t used, extra;
        double fill;  // design units
        std::string text;
    };
    const std::vector<Case> cases = {{3, 10, 43.8, "3/10"}, {12, 10, 146, "10/10"}, {0, 0, 0, "0/0"}, {5, 0, 0, "0/0"}};
    for (const SideScreen& s : screens()) {
        SCOPED_TRACE(s.name);
        use(s.screen);
        reset();
        // One page takes the four replies in turn, so the fill has to shrink back from 146 to 0 as
        // well as grow.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text + " of " + std::to_string(c.used) + "/" + std::to_string(c.extra));
            bindMenu(superMenu(8, c.used, c.extra));
            auto& p = por();
            expectFrame(p.progressBg().frame(), {s.U(307), s.U(105), s.U(14), s.U(146)}, "track");
            EXPECT_EQ(p.progressBg().imageName(), "GXFUNSDK.bundle/portrait/progress_super_bg");
            EXPECT_EQ(p.progress().imageName(), "GXFUNSDK.bundle/portrait/progress_super");
            const auto fill = p.progress().frame();
            EXPECT_TRUE(std::isfinite(fill.size.height));
            EXPECT_NEAR(fill.size.height, s.U(c.fill), 1e-4);
            // The fill's frame is in the track's own coordinates, where 146 is the lower end. At 3
            // of 10 it is 43.8 high and starts at 102.2; a fill that grew downward would start at
            // 0 and end at 43.8.
            EXPECT_NEAR(fill.maxY(), s.U(146), 1e-4) << "grows from the bottom";
            EXPECT_NEAR(fill.size.width, s.U(14), 1e-6);
            ASSERT_TRUE(p.progressLabel().attributedText().has_value());
            const auto& text = *p.progressLabel().attributedText();
            EXPECT_EQ(text.utf8(), c.text);
            ASSERT_FALSE(text.runs().empty());
            const auto& look = text.runs().front().attributes;
            EXPECT_EQ(look.fontSize, s.U(12));
            EXPECT_EQ(look.strokeWidth, -2);
            ASSERT_TRUE(look.strokeColor.has_value());
            EXPECT_EQ(look.strokeColor->text(), platform::ui::Color::rgb(178, 110, 70).text());
            // Turned a quarter: the label lies along the track.
            expectFrame(p.progressLabel().frame(), {0, 0, s.U(14), s.U(146)}, "text along the track");
            // The icon is centred on the track, 295 + 19 = 307 + 7 = 314, and covers its lower
            // end: the track stops at 251 and the icon reaches from 230 to 268.
            expectFrame(p.centerGift().frame(), {s.U(295), s.U(230), s.U(38), s.U(38)}, "claim icon");
            EXPECT_EQ(p.bottomTips().text(), "竖屏规则");
        }
        porPage->removeFromSuperview();
    }
    EXPECT_EQ(missingArt(images), std::vector<std::string>{});
}

// Relative luminance of an 8-bit sRGB pixel, and the contrast ratio of two.
double luminance(const uint8_t* px) {
    // Undoes the sRGB curve, which is linear near black and a power above that. A channel of 255
    // becomes 1, and the weights below add up to 1, so white has luminance 1.
    const auto lin = [](uint8_t c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(px[0]) + 0.7152 * lin(px[1]) + 0.0722 * lin(px[2]);
}

// The order of the arguments does not matter. The 0.05 keeps black from dividing by zero and
// limits the ratio to 1.05 / 0.05 = 21, black against white.
double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// The progress text, near-white, stands out from the track it is written on, over its empty part
// (3/10) and over its fill (9/10): every pixel of the track under the middle of the text differs
// from the text's colour by a contrast of 3 at least.
TEST_P(SuperPageTest, TheProgressTextStandsOutFromItsTrack) {
    const uint8_t text[3] = {255, 253, 251};
    for (const auto& [used, extra] : {std::pair{3, 10}, std::pair{9, 10}}) {
        SCOPED_TRACE(std::to_string(used) + "/" + std::to_string(extra));
        bindMenu(superMenu(8, used, extra));
        platform::ui::View* label = platform::ui::testing::findShownView(app.windows(), "gx.super.progress");
        ASSERT_NE(label, nullptr);
        const Rect box = label->convertRect(label->bounds(), nullptr);
        // The label is hidden while the screen is drawn, so that the pixels show the track alone.
        // With the text left in, its own pixels would be compared with its own colour, a contrast
        // near 1. It is shown again for the next round.
        label->setHidden(true);
        const platform::ui::RgbaPixels under = platform::ui::Renderer(*kit.fonts, images).renderScreen(app.windows());
        label->setHidden(false);
        const double scale = app.windows().screen().scale;
        // The middle half of the box each way: the text's own part of the track, clear of its ends.
        const int x0 = static_cast<int>((box.minX() + box.size.width / 4) * scale);
        const int x1 = static_cast<int>((box.maxX() - box.size.width / 4) * scale);
        const int y0 = static_cast<int>((box.minY() + box.size.height / 4) * scale);
        const int y1 = static_cast<int>((box.maxY() - box.size.height / 4) * scale);
        // An empty range would leave the minimum at its starting value and pass without looking at
        // a pixel, and a range beyond the picture would read outside the buffer.
        ASSERT_TRUE(x0 < x1 && y0 < y1 && x1 <= under.width && y1 <= under.height);
        // Above the highest possible ratio of 21, so the first pixel replaces it.
        double least = 99;
        // Pixels lie row by row with four bytes apiece: in a picture 100 wide, x 2 of row 1 starts
        // at byte (100 + 2) * 4 = 408.
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                least = std::min(least, contrast(luminance(text), luminance(&under.pixels[(static_cast<size_t>(y) * under.width + x) * 4])));
        EXPECT_GE(least, 3.0);
    }
}

TEST_P(SuperPageTest, AnEmptyWheelHidesTheBarAndTheClaimIconWithTheOtherParts) {
    bindMenu(superMenu(0, 3, 10));
    // The generic body is compiled for both page classes, so an accessor used here must exist
    // under the same name in each.
    withPage([&](auto& p) {
        EXPECT_FALSE(p.nosetLabel().hidden());
        for (const platform::ui::View* part : std::initializer_list<const platform::ui::View*>{
                 &p.turnableBg(), &p.floatImg(), &p.welfareBg(), &p.welfareNumsBg(), &p.lotteryBtnOne(),
                 &p.lotteryBtnfive(), &p.progressBg(), &p.centerGift()})
            EXPECT_TRUE(part->hidden()) << part->accessibilityId();
        // Prizes coming back must undo the hiding. The reference p is used after this bind, so the
        // check counts on the bind keeping the page object.
        bindMenu(superMenu(8, 3, 10));
        EXPECT_FALSE(p.centerGift().hidden());
        EXPECT_FALSE(p.progressBg().hidden());
    });
}

TEST_P(SuperPageTest, EveryTapOnTheClaimIconClaimsTheExtraItemAndRefreshes) {
    bindMenu(superMenu(8, 3, 10));
    fake.setReply("/getprop/superprop", {{"code", 200}, {"msg", "ok"}, {"data", nlohmann::json::object()}});
    // Both taps come before settleAll handles a reply, so the icon must not lock itself while a
    // claim is under way.
    ASSERT_TRUE(tap("gx.super.claim"));
    ASSERT_TRUE(tap("gx.super.claim"));
    settleAll();
    const auto sent = requestsTo("/getprop/superprop");
    ASSERT_EQ(sent.size(), 2u) << "an unfinished bar still claims, each tap once";
    EXPECT_EQ(sent[0]["form"]["remarks"], "m-77");
    EXPECT_EQ(sent[0]["form"]["menu_id"], "13");
    // The notice is the page's own text, as the server's message was "ok".
    EXPECT_EQ(shown, (std::vector<std::string>{"领取成功", "领取成功"}));
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[0].data, "13");
}

// The highlight goes round in whole turns of eight slots: 16 steps for one draw, 24 for five. The
// five-draw button sends "5" as its remarks.
TEST_P(SuperPageTest, ADrawGoesToTheSuperPathAndShowsAPopUpOfItsType) {
    struct Case {
        std::string button;
        std::string turns;
        int won;
        int steps;
    };
    for (const Case& c : std::vector<Case>{{"gx.super.drawOne", "1", 1, 16}, {"gx.super.drawFive", "5", 5, 24}}) {
        SCOPED_TRACE(c.button);
        heard.clear();
        // A wheel of seven still lists every item won.
        bindMenu(superMenu(7, 0, 10));
        fake.setReply("/getprop/superwelfare", {{"code", 200}, {"msg", "ok"}, {"data", {{"list", prizes(c.won)}}}});
        // Requests of the earlier round are still listed, so the count is taken relative to this
        // one.
        const auto before = requestsTo("/getprop/superwelfare").size();
        ASSERT_TRUE(tap(c.button));
        settleAll();
        const auto sent = requestsTo("/getprop/superwelfare");
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(sent.back()["form"]["remarks"], c.turns);
        // Each step moves the clock by one tick of 0.06 s, so the count is the spin's length in
        // ticks. The limit of 40 ends the loop if the wheel does not stop.
        int steps = 0;
        withPage([&](auto& page) {
            while (page.wheel().spinning() && steps < 40) loop.advance(0.06), loop.runUntilIdle(), ++steps;
        });
        EXPECT_EQ(steps, c.steps);
        std::vector<GXTurnTableGiftView*> pops;
        for (const auto& view : window->subviews())
            if (auto* found = dynamic_cast<GXTurnTableGiftView*>(view.get())) pops.push_back(found);
        ASSERT_EQ(pops.size(), 1u);
        EXPECT_EQ(pops[0]->type(), 13);
        EXPECT_EQ(pops[0]->dataArrM().size(), static_cast<std::size_t>(c.won));
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].data, "13");
        // Closes the pop-up, or the next round would find two in the window.
        ASSERT_TRUE(tap("gx.turnGift.sure"));
    }
}

// A draw without a prize is a reply with code 200 whose data holds no list. The server's message
// is shown, a refresh is raised and the wheel stays still; the second button then shows that such
// a draw leaves the page ready for another.
TEST_P(SuperPageTest, ADrawTakenWithoutPrizeShowsTheMessageReloadsAndDrawsAgain) {
    bindMenu(superMenu(8, 0, 10));
    heard.clear();
    shown.clear();
    fake.setReply("/getprop/superwelfare", {{"code", 200}, {"msg", "未中奖"}, {"data", nlohmann::json::object()}});
    const auto before = requestsTo("/getprop/superwelfare").size();
    int draws = 0;
    for (const char* button : {"gx.super.drawFive", "gx.super.drawOne"}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(tap(button));
        settleAll();
        EXPECT_EQ(requestsTo("/getprop/superwelfare").size(), before + ++draws);
        withPage([&](auto& p) { EXPECT_FALSE(p.wheel().spinning()); });
    }
    ASSERT_EQ(heard.size(), 2u);
    for (const auto& event : heard) {
        EXPECT_EQ(event.type, GXSubviewEventRefresh);
        EXPECT_EQ(event.data, "13");
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"未中奖", "未中奖"}));
}

// The icon has three frames: one while the gift is open, one set by the claim itself, and one when
// a reply already marks it as taken. The numbers carry no U() and belong to the fixture's starting
// portrait screen, so the test must not switch screens first.
TEST_F(PortraitSuperTest, TheDailyGiftTakesItsOwnFrameRightAfterAClaimAndTheSharedOneAtBinding) {
    bindMenu(superMenu(8, 0, 10, 0));
    auto& p = por();
    expectFrame(p.dayGiftImage().frame(), {313, 390, 52, 55}, "available");
    fake.setReply("/getprop/daymenu", {{"code", 200}, {"msg", "ok"}, {"data", {{"list", prizes(1)}}}});
    ASSERT_TRUE(tap("gx.porpage.daygift"));
    settleAll();
    expectFrame(p.dayGiftImage().frame(), {313, 385, 62, 60}, "right after the claim");
    EXPECT_EQ(p.dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/mall/img_float_giftgeted");
    // A taken gift accepts no further taps.
    EXPECT_FALSE(p.dayGiftImage().userInteractionEnabled());
    bindMenu(superMenu(8, 0, 10, 1));
    expectFrame(p.dayGiftImage().frame(), {307, 390, 68, 55}, "bound as received");
}

}  // namespace
