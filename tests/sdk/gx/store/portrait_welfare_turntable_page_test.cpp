// The portrait welfare turntable against the loopback fake of the game server: its portrait places
// on three screens, the rule line in the bottom tip, the empty wheel and back, a draw through the
// portrait base cell to its pop-up and refresh, the daily gift's portrait looks and the hub's tip.
#include "sdk/gx/store/portrait_turntable_pages.h"

#include "sdk/gx/store/turntable_gift_view.h"
#include "sdk/gx/views/float_tip_view.h"

#include "tests/sdk/gx/store/portrait_store_fixture.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;

namespace {

// Builds welfare turntable replies and checks the page from its layout to a finished draw, the
// gift claim and the tip at the wheel's hub. The item count decides between the wheel and the
// notice, rare_items feeds the hub, and the draw's prizes come from the reply each test gives the
// fake. A tap on a draw button locks both buttons and sends a request; the reply starts the spin,
// and its end, reached by stepping the clock, frees the buttons, opens the pop-up and asks for a
// refresh. An empty reply ends the draw without a spin.
nlohmann::json porWelfareMenu(int items, int dayGift = 0) {
    return {{"menu_id", "12"},
            {"rule_1", "横屏规则"},
            {"rule_2", "竖屏规则"},
            {"day_gift_get", dayGift},
            {"menu_info",
             {{"title", "福利转盘"},
              {"rule_content", "每充值一次获得一次抽奖"},
              {"welfare_nums", 4},
              {"items", prizes(items)},
              {"rare_items", {{"name", "稀有"}, {"amount", 2}, {"desc", "中心大奖"}}}}}};
}

struct PorWelfarePageTest : ::testing::Test, PortraitStoreFixture {
    PortraitStorePageTable pages;
    std::shared_ptr<GXPorWelfareTurnTableCell> page;

    PorWelfarePageTest() { addPortraitStorePages(pages); }
    // The first call shows the page and later ones rebind it, so a test can move from an empty
    // wheel to a full one on the same views. Tests that loop over screens reset page before
    // calling.
    GXPorWelfareTurnTableCell& open(const nlohmann::json& data) {
        if (!page) page = show<GXPorWelfareTurnTableCell>(pages, "12");
        EXPECT_NE(page, nullptr);
        bind(*page, "12", data);
        return *page;
    }
    // Collects the prize pop-ups lying directly in the window. Returning all of them lets a test
    // prove that there is exactly one, or none.
    std::vector<std::shared_ptr<GXTurnTableGiftView>> popUps() const {
        std::vector<std::shared_ptr<GXTurnTableGiftView>> found;
        for (const auto& view : window->subviews())
            if (auto pop = std::dynamic_pointer_cast<GXTurnTableGiftView>(view)) found.push_back(pop);
        return found;
    }
};

TEST_F(PorWelfarePageTest, TheTableGivesThePortraitPageWithItsPlacesAndTheRuleInTheBottomTip) {
    EXPECT_EQ(pages.cellClassWithEvent("12"), "GXPorWelfareTurnTableCell");
    for (const PorCase& c : porCases()) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        page.reset();
        auto& p = open(porWelfareMenu(8));
        EXPECT_EQ(p.kind(), "GXPorWelfareTurnTableCell");
        EXPECT_EQ(p.bottomTips().text(), "竖屏规则");
        EXPECT_EQ(p.welfareNums().text(), "4");
        EXPECT_TRUE(p.nosetLabel().hidden());
        expectFrame(p.turnableBg().frame(), {c.P(30), c.P(5), c.P(265), c.P(285)}, "turnableBg");
        // Placed from the wheel's top right corner: the wheel spans 30 + 265 = 295 across, and the
        // image starts 80 left of that and 12 below the wheel's top at 5.
        expectFrame(p.floatImg().frame(), {c.P(295 - 80), c.P(5 + 12), c.P(58), c.P(52)}, "floatImg");
        // The y of 5 is in points and is not scaled: on 768x1024 it stays 5, where 5 design units
        // would be about 7.7.
        expectFrame(p.welfareNumsBg().frame(), {c.P(266), 5, c.P(70), c.P(27)}, "numsBg: 5 points down");
        expectFrame(p.welfareBg().frame(), {c.P(40), c.P(268), c.P(208), c.P(115)}, "welfareBg");
        EXPECT_EQ(p.welfareBg().imageName(), "GXFUNSDK.bundle/portrait/frame_welfaregift");
        // The wheel ends at 5 + 285 = 290 and this button follows 5 below it.
        expectFrame(p.lotteryBtnfive().frame(), {c.P(260), c.P(290 + 5), c.P(68), c.P(26)}, "drawFive");
        // The single draw comes under the five draw, after its height of 26 and a gap of 25: 295 +
        // 26 + 25 = 346.
        expectFrame(p.lotteryBtnOne().frame(), {c.P(260), c.P(295 + 26 + 25), c.P(68), c.P(26)}, "drawOne below");
        expectFrame(p.centerMasking().frame(), {c.P(92), c.P(90), c.P(77), c.P(77)}, "hub");
        // The title's height depends on its measured text, so only its left edge and width are
        // compared with fixed numbers.
        const auto title = p.giftTitle().frame();
        EXPECT_NEAR(title.minX(), c.P(12), 1e-6);
        EXPECT_NEAR(title.size.width, c.P(190), 1e-6);
        // Hangs from the title's real frame, 4 left of it and overlapping its foot by 4, so a
        // taller title pushes the content down.
        expectFrame(p.giftContent().frame(), {title.minX() - c.P(4), title.maxY() - c.P(4), c.P(190), c.P(100)},
                    "content under the measured title");
        expectFrame(p.dayGiftImage().frame(), {c.P(313), c.P(390), c.P(52), c.P(55)}, "dayGift");
        // The base's parts first, then the page's, bottom to top.
        const auto& views = p.contentView().subviews();
        const std::vector<const platform::ui::View*> order = {
            &p.bottomBg(),      &p.dayGiftImage(), &p.nosetLabel(),     &p.turnableBg(),   &p.floatImg(),
            &p.welfareNumsBg(), &p.welfareBg(),    &p.lotteryBtnfive(), &p.lotteryBtnOne()};
        // Checked before the loop, which indexes both lists by the same number.
        ASSERT_EQ(views.size(), order.size());
        for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(views[i].get(), order[i]) << i;
        // Each slot shows name and amount together; the amounts run one ahead of the index, so
        // slot 0 reads 奖0 * 1 and a shift by one slot would be noticed.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(p.wheel().welfarecellArray()[static_cast<std::size_t>(i)]->name().text(),
                      "奖" + std::to_string(i) + " * " + std::to_string(i + 1));
        // The page leaves the window before the next screen's page comes in, so that two are not
        // shown together.
        page->removeFromSuperview();
    }
    EXPECT_EQ(missingArt(images), std::vector<std::string>{});
}

TEST_F(PorWelfarePageTest, AnEmptyListShowsTheNoticeUntilPrizesReturn) {
    auto& p = open(porWelfareMenu(0));
    EXPECT_FALSE(p.nosetLabel().hidden());
    // Each part has to be hidden one by one, since they are separate subviews of the page.
    for (const platform::ui::View* part :
         std::initializer_list<const platform::ui::View*>{&p.turnableBg(), &p.floatImg(), &p.welfareBg(),
                                                          &p.welfareNumsBg(), &p.lotteryBtnOne(), &p.lotteryBtnfive()})
        EXPECT_TRUE(part->hidden()) << part->accessibilityId();
    EXPECT_EQ(p.bottomTips().text(), "竖屏规则") << "the rule line stays";
    // The return matters as much as the hiding: a page that only ever hides its parts would stay
    // blank after the next refresh.
    open(porWelfareMenu(8));
    EXPECT_TRUE(p.nosetLabel().hidden());
    EXPECT_FALSE(p.turnableBg().hidden());
    EXPECT_FALSE(p.lotteryBtnOne().hidden());
}

TEST_F(PorWelfarePageTest, ADrawSignsWithTheRoleSpinsAndEndsWithItsPopUpAndARefresh) {
    auto& p = open(porWelfareMenu(8));
    // Must be set before the tap, as the draw posts its request and gets this reply while
    // settling.
    fake.setReply("/getprop/welfare", {{"code", 200}, {"msg", "ok"}, {"data", {{"list", prizes(5)}}}});
    ASSERT_TRUE(tap("gx.welfare.drawFive"));
    // Read before the loop settles: the buttons must be locked from the tap itself and not from
    // the reply.
    EXPECT_FALSE(p.lotteryBtnOne().userInteractionEnabled());
    // Tapped without checking the result, since the locked button should take no touch. That just
    // one request is found below proves that it sent nothing.
    platform::ui::testing::tapView(app.windows(), "gx.welfare.drawOne");
    settleAll();
    const auto sent = requestsTo("/getprop/welfare");
    ASSERT_EQ(sent.size(), 1u);
    // The number of draws travels in remarks, here 5 for the five draw.
    EXPECT_EQ(sent[0]["form"]["remarks"], "5");
    EXPECT_EQ(sent[0]["form"]["menu_id"], "12");
    EXPECT_EQ(sent[0]["form"]["role_id"], sampleRole().superrole_id);
    // The fake reports whether the request's signature holds.
    EXPECT_EQ(sent[0]["sign_ok"], true);
    int steps = 0;
    // Steps the spin by hand, with a limit so that a wheel that never stops fails the count below
    // instead of hanging the test.
    while (p.wheel().spinning() && steps < 40) {
        loop.advance(0.06);
        loop.runUntilIdle();
        ++steps;
    }
    // 24 steps of 0.06 make 1.44 seconds, and the wheel ends with slot 0 alone lit.
    EXPECT_EQ(steps, 24);
    EXPECT_EQ(p.wheel().litSlots(), std::vector<int>{0});
    EXPECT_TRUE(p.lotteryBtnOne().userInteractionEnabled());
    // One refresh for the whole draw, not one per prize; the five prizes likewise share a single
    // pop-up.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[0].data, "12");
    const auto pops = popUps();
    ASSERT_EQ(pops.size(), 1u);
    EXPECT_EQ(pops[0]->dataArrM().size(), 5u);
}

TEST_F(PorWelfarePageTest, AnEmptyDrawFreesTheButtonsAndSpinsNothing) {
    auto& p = open(porWelfareMenu(8));
    // The draw succeeds but brings no prize. Nothing will spin, so the buttons cannot wait for a
    // spin's end and must be freed by the reply itself.
    fake.setReply("/getprop/welfare", {{"code", 200}, {"msg", "ok"}, {"data", {{"list", nlohmann::json::array()}}}});
    ASSERT_TRUE(tap("gx.welfare.drawOne"));
    settleAll();
    EXPECT_FALSE(p.wheel().spinning());
    EXPECT_TRUE(p.lotteryBtnOne().userInteractionEnabled());
    EXPECT_TRUE(p.lotteryBtnfive().userInteractionEnabled());
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(popUps().empty());
}

TEST_F(PorWelfarePageTest, TheDailyGiftTakesThePortraitReceivedLook) {
    // Starts as received, so the bind with 0 further down must also make the gift tappable again,
    // or the claim's tap would have no effect.
    auto& p = open(porWelfareMenu(8, 1));
    EXPECT_EQ(p.dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/mall/img_float_giftgeted");
    expectFrame(p.dayGiftImage().frame(), {307, 390, 68, 55}, "received");
    EXPECT_FALSE(p.dayGiftImage().userInteractionEnabled());
    open(porWelfareMenu(8, 0));
    fake.setReply("/getprop/daymenu", {{"code", 200}, {"msg", "ok"}, {"data", {{"list", prizes(1)}}}});
    ASSERT_TRUE(tap("gx.porpage.daygift"));
    settleAll();
    ASSERT_EQ(requestsTo("/getprop/daymenu").size(), 1u);
    // Unlike the super turntable, this page takes the shared received frame right after the claim.
    expectFrame(p.dayGiftImage().frame(), {307, 390, 68, 55}, "received after the claim");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].data, "12");
}

TEST_F(PorWelfarePageTest, TheHubTipOpensOnThePageRightOfTheHubAndAboveTheLimit) {
    for (const PorCase& c : porCases()) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        page.reset();
        auto& p = open(porWelfareMenu(8));
        ASSERT_TRUE(tap("gx.welfare.center"));
        const GXFloatTipView* tip = nullptr;
        // Looks among the page's own subviews, so a tip added to the content view or the window
        // would not be found.
        for (const auto& view : p.subviews())
            if (const auto* found = dynamic_cast<const GXFloatTipView*>(view.get())) tip = found;
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->titleLabel().text(), "稀有 * 2");
        // The hub lies several views deep in the wheel, so its bounds are converted into the
        // page's coordinates, in which the tip's frame is given.
        const auto hub = p.centerImg().convertRect(p.centerImg().bounds(), &p);
        EXPECT_NEAR(tip->frame().minX(), hub.minX() + c.P(55), 1e-6);
        // The hub sits high on a portrait page: the tip keeps its top.
        ASSERT_LE(hub.minY() + tip->frame().size.height, c.P(367));
        // The check above makes sure the tip fits over the limit of 367 design units from the
        // hub's top, so here it must not be moved up.
        EXPECT_NEAR(tip->frame().minY(), hub.minY(), 1e-6);
        // Removing the page takes its tip along, so the next screen starts with neither.
        page->removeFromSuperview();
    }
}

}  // namespace
