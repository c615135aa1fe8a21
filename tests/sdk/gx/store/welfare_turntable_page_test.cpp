// The welfare turntable in both orientations against the loopback fake of the game server:
// binding with 8, 5 and no prizes, the draws with their spin, event and pop-up, the empty and failed
// draws, the daily free gift, and the centre tooltip; landscape on the content table, portrait with
// its places on three screens and the rule line in the bottom tip.
#include "sdk/gx/store/portrait_turntable_pages.h"
#include "sdk/gx/store/turntable_gift_view.h"
#include "sdk/gx/store/welfare_turntable_page.h"
#include "sdk/gx/views/common_gift_view.h"
#include "sdk/gx/views/float_tip_view.h"

#include "tests/sdk/gx/store/store_pages_fixture.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;

namespace {

// Drives the wheel page through the shared store fixture and checks it from outside, by frames,
// requests, events and pop-ups. welfareMenu() builds the JSON that is bound, and drawReply()
// builds the answer the fake server holds for the next tap. A test binds a menu, sets the reply,
// taps a button by its accessibility id and lets the loop settle, after which the request has been
// answered. The reply only starts the spin: the clock must then be advanced by hand until the
// wheel stops, and only then do the refresh event and the pop-up appear.
nlohmann::json welfareMenu(int items, int dayGift = 0, int nums = 3) {
    return {{"menu_id", "12"},
            {"rule_1", "转盘规则"},
            {"rule_2", "竖屏规则"},
            {"day_gift_get", dayGift},
            {"menu_info",
             {{"title", "福利转盘"},
              {"rule_content", "每充值一次获得一次抽奖"},
              {"welfare_nums", nums},
              {"items", prizes(items)},
              {"rare_items", {{"name", "稀有"}, {"amount", 2}, {"desc", "中心大奖"}}}}}};
}

// A successful answer whose prizes lie under data.list. The daily gift test uses it as well, since
// its endpoint is answered in the same shape.
nlohmann::json drawReply(int count) { return {{"code", 200}, {"msg", "ok"}, {"data", {{"list", prizes(count)}}}}; }

// The "12" given to the base matches welfareMenu()'s menu_id, and the tests expect it again in the
// draw's form and as the data of each refresh event. A menu bound under another id would need
// those expectations changed too.
struct WelfareFixture : StorePagesFixture<GXWelfareTurnTableCell, GXPorWelfareTurnTableCell> {
    explicit WelfareFixture(const StoreSide& s) : StorePagesFixture(s, "12") {}
    std::vector<std::shared_ptr<GXTurnTableGiftView>> popUps() const {
        std::vector<std::shared_ptr<GXTurnTableGiftView>> found;
        // Looks at the window's direct children only, so a pop-up counts when it lies on the
        // window itself and not inside the page. The shared pointers keep a found pop-up alive
        // even after it has been removed.
        for (const auto& view : window->subviews())
            if (auto pop = std::dynamic_pointer_cast<GXTurnTableGiftView>(view)) found.push_back(pop);
        return found;
    }
};

using WelfarePageTest = OnBothSides<WelfareFixture>;
using LandscapeWelfareTest = OnLandscape<WelfareFixture>;
using PortraitWelfareTest = OnPortrait<WelfareFixture>;

INSTANTIATE_TEST_SUITE_P(Orientations, WelfarePageTest, ::testing::Values(kLandscapeStore, kPortraitStore), storeSideName);

TEST_F(LandscapeWelfareTest, APageOfEightPrizesFillsTheRingAndTheLayoutTable) {
    // The screen is chosen before reset() and the binding, so the frames read below belong to that
    // screen. c.U() turns layout units into its points.
    for (const SideScreen& c : screens()) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        reset();
        bindMenu(welfareMenu(8));
        auto& page = land();
        EXPECT_EQ(page.topTipLabel().text(), "转盘规则");
        EXPECT_EQ(page.welfareNums().text(), "3");
        EXPECT_EQ(page.giftTitle().text(), "福利转盘");
        EXPECT_TRUE(page.nosetLabel().hidden());
        EXPECT_EQ(page.cellContentImage().imageName(), "GXFUNSDK.bundle/mall/bg_con_turnable");
        expectFrame(page.turnableBg().frame(), {c.U(34), c.U(80), c.U(265), c.U(285)}, "turnableBg");
        // The 2 is added outside c.U(), so this badge is shifted by two points on every screen
        // while its place and size scale.
        expectFrame(page.welfareNumsBg().frame(), {c.U(10) + 2, c.U(85) + 2, c.U(70), c.U(27)}, "numsBg");
        expectFrame(page.advertBg().frame(), {c.U(455 - 156), c.U(87), c.U(146), c.U(43)}, "advertBg");
        expectFrame(page.welfareBg().frame(), {c.U(299 - 21), c.U(105), c.U(186), c.U(198)}, "welfareBg");
        // In units the five-draw button starts at 455 - 76 = 379. The single one stands 86 further
        // left, at 293, and ends at 361, which leaves a gap of 18 between them.
        expectFrame(page.lotteryBtnfive().frame(), {c.U(455 - 76), c.U(300), c.U(68), c.U(26)}, "drawFive");
        expectFrame(page.lotteryBtnOne().frame(), {c.U(455 - 76 - 86), c.U(300), c.U(68), c.U(26)}, "drawOne");
        expectFrame(page.dayGiftImage().frame(), {c.U(456), c.U(305), c.U(52), c.U(55)}, "dayGift");
        // The content sits under the measured title, 4 units into it.
        const auto title = page.giftTitle().frame();
        EXPECT_NEAR(page.giftContent().frame().minY(), title.maxY() - c.U(4), 1e-6);
        EXPECT_EQ(page.giftTitle().numberOfLines(), 1);
        // The label joins name and amount, and prize i has the amount i + 1: slot 0 reads "奖0 * 1"
        // and slot 7 "奖7 * 8".
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(page.wheel().welfarecellArray()[static_cast<std::size_t>(i)]->name().text(),
                      "奖" + std::to_string(i) + " * " + std::to_string(i + 1));
        // A wheel at rest lights slot 0 alone; the draw test expects the same slot after a spin.
        EXPECT_EQ(page.wheel().litSlots(), std::vector<int>{0});
    }
    // Pictures from other folders may be missing here, but none from the mall folder. The portrait
    // test is stricter and accepts no missing picture.
    for (const std::string& name : missingArt(images)) EXPECT_EQ(name.find("/mall/"), std::string::npos) << name;
}

TEST_F(PortraitWelfareTest, TheTableGivesThePortraitPageWithItsPlacesAndTheRuleInTheBottomTip) {
    // The table answers with a class name for the menu id; kind() below confirms that the page
    // built is of that class.
    EXPECT_EQ(pages.cellClassWithEvent("12"), "GXPorWelfareTurnTableCell");
    for (const SideScreen& c : screens()) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        reset();
        bindMenu(welfareMenu(8, 0, 4));
        auto& p = por();
        EXPECT_EQ(p.kind(), "GXPorWelfareTurnTableCell");
        EXPECT_EQ(p.bottomTips().text(), "竖屏规则");
        EXPECT_EQ(p.welfareNums().text(), "4");
        EXPECT_TRUE(p.nosetLabel().hidden());
        expectFrame(p.turnableBg().frame(), {c.U(30), c.U(5), c.U(265), c.U(285)}, "turnableBg");
        expectFrame(p.floatImg().frame(), {c.U(295 - 80), c.U(5 + 12), c.U(58), c.U(52)}, "floatImg");
        // The top is a plain 5 and not c.U(5), so it stays at five points however large the screen
        // is.
        expectFrame(p.welfareNumsBg().frame(), {c.U(266), 5, c.U(70), c.U(27)}, "numsBg: 5 points down");
        expectFrame(p.welfareBg().frame(), {c.U(40), c.U(268), c.U(208), c.U(115)}, "welfareBg");
        EXPECT_EQ(p.welfareBg().imageName(), "GXFUNSDK.bundle/portrait/frame_welfaregift");
        expectFrame(p.lotteryBtnfive().frame(), {c.U(260), c.U(290 + 5), c.U(68), c.U(26)}, "drawFive");
        // Both buttons share a left edge. The five-draw one starts at 290 + 5 = 295 and is 26
        // high, and after a gap of 6 the single one starts at 327 and ends at 353 units.
        expectFrame(p.lotteryBtnOne().frame(), {c.U(260), c.U(295 + 26 + 6), c.U(68), c.U(26)}, "drawOne below");
        EXPECT_LE(p.lotteryBtnOne().frame().maxY(), p.bottomBg().frame().minY()) << "above the bottom panel";
        expectFrame(p.centerMasking().frame(), {c.U(92), c.U(90), c.U(77), c.U(77)}, "hub");
        const auto title = p.giftTitle().frame();
        EXPECT_NEAR(title.minX(), c.U(12), 1e-6);
        EXPECT_NEAR(title.size.width, c.U(190), 1e-6);
        // Checked against the title's measured frame because the title's height depends on its
        // text. Only the left edge has a fixed value, 12 - 4 = 8 units.
        expectFrame(p.giftContent().frame(), {title.minX() - c.U(4), title.maxY() - c.U(4), c.U(190), c.U(100)},
                    "content under the measured title");
        expectFrame(p.dayGiftImage().frame(), {c.U(313), c.U(390), c.U(52), c.U(55)}, "dayGift");
        // The base's parts first, then the page's, bottom to top.
        const auto& views = p.contentView().subviews();
        // Compares addresses, so it checks both which views are direct children and their
        // stacking. A part added to the page, or moved into another view, changes the count and
        // has to be entered here at its place.
        const std::vector<const platform::ui::View*> order = {
            &p.bottomBg(),      &p.dayGiftImage(), &p.nosetLabel(),     &p.turnableBg(),   &p.floatImg(),
            &p.welfareNumsBg(), &p.welfareBg(),    &p.lotteryBtnfive(), &p.lotteryBtnOne()};
        ASSERT_EQ(views.size(), order.size());
        for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(views[i].get(), order[i]) << i;
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(p.wheel().welfarecellArray()[static_cast<std::size_t>(i)]->name().text(),
                      "奖" + std::to_string(i) + " * " + std::to_string(i + 1));
        // Takes this screen's page off before the next round builds another, so that taps and
        // lookups do not meet the old one.
        porPage->removeFromSuperview();
    }
    EXPECT_EQ(missingArt(images), std::vector<std::string>{});
}

TEST_P(WelfarePageTest, OtherCountsKeepTheSlotsAndAnEmptyListShowsTheNoticeUntilPrizesReturn) {
    bindMenu(welfareMenu(8));
    auto five = welfareMenu(5, 0, 7);
    // Without the new name, slot 0 would read the same whether or not the second binding rewrote
    // it. The rename shows that the slots keep the first binding's prizes, while the count label
    // does follow, from 3 to 7.
    five["menu_info"]["items"][0]["name"] = "换了";
    bindMenu(five);
    withPage([&](auto& page) {
        EXPECT_EQ(page.welfareNums().text(), "7");
        EXPECT_EQ(page.wheel().welfarecellArray()[0]->name().text(), "奖0 * 1");

        // No prizes means the notice label replaces the wheel, the prize panel, the count badge
        // and both buttons. The parts are hidden and not removed, so the references held here stay
        // good.
        bindMenu(welfareMenu(0));
        EXPECT_FALSE(page.nosetLabel().hidden());
        for (const platform::ui::View* part : std::initializer_list<const platform::ui::View*>{
                 &page.turnableBg(), &page.floatImg(), &page.welfareBg(), &page.welfareNumsBg(), &page.lotteryBtnOne(),
                 &page.lotteryBtnfive()})
            EXPECT_TRUE(part->hidden()) << part->accessibilityId();
        if (side.portrait) {
            EXPECT_EQ(por().bottomTips().text(), "竖屏规则") << "the rule line stays";
        } else {
            EXPECT_TRUE(land().advertBg().hidden());
        }

        // The same page object is bound again, so every part hidden for the empty list has to be
        // shown explicitly by the binding.
        bindMenu(welfareMenu(8));
        EXPECT_TRUE(page.nosetLabel().hidden());
        EXPECT_FALSE(page.turnableBg().hidden());
        EXPECT_FALSE(page.lotteryBtnOne().hidden());
    });
}

TEST_P(WelfarePageTest, ADrawSpinsThenEnablesTheButtonsRefreshesAndListsTheWinnings) {
    struct Case {
        std::string button;
        std::string turns;
        int steps;
    };
    // The wheel has eight slots, so 16 steps are two full rounds and 24 are three. At 0.06 seconds
    // a step the spins last 0.96 and 1.44 seconds.
    for (const Case& c : std::vector<Case>{{"gx.welfare.drawOne", "1", 16}, {"gx.welfare.drawFive", "5", 24}}) {
        SCOPED_TRACE(c.button);
        heard.clear();
        bindMenu(welfareMenu(8));
        withPage([&](auto& page) {
            fake.setReply("/getprop/welfare", drawReply(c.turns == "1" ? 1 : 5));
            // Requests pile up over both cases, so the test compares with the number before the
            // tap and not with a fixed one.
            const auto before = requestsTo("/getprop/welfare").size();
            ASSERT_TRUE(tap(c.button));
            // Checked before the loop has run: the tap itself turns the buttons off, without
            // waiting for the answer. Otherwise a quick second tap could pay for another draw.
            EXPECT_FALSE(page.lotteryBtnOne().userInteractionEnabled());
            // A second tap meanwhile reaches no button and sends nothing.
            platform::ui::testing::tapView(app.windows(), c.button);
            loop.runUntilIdle();
            settleAll();
            const auto sent = requestsTo("/getprop/welfare");
            ASSERT_EQ(sent.size(), before + 1);
            EXPECT_EQ(sent.back()["form"]["remarks"], c.turns);
            EXPECT_EQ(sent.back()["form"]["menu_id"], "12");
            EXPECT_EQ(sent.back()["form"]["role_id"], sampleRole().superrole_id);
            EXPECT_EQ(sent.back()["sign_ok"], true);
            ASSERT_TRUE(page.wheel().spinning());
            int steps = 0;
            // The limit of 40 keeps a wheel that never stops from hanging the test; the step count
            // below then fails instead. Each pass also checks that nothing pops up and the buttons
            // stay off while the wheel turns.
            while (page.wheel().spinning() && steps < 40) {
                EXPECT_TRUE(popUps().empty());
                EXPECT_FALSE(page.lotteryBtnfive().userInteractionEnabled());
                loop.advance(0.06);
                loop.runUntilIdle();
                ++steps;
            }
            EXPECT_EQ(steps, c.steps);
            // Whole rounds bring the light back to where it began, so the prize is told by the
            // pop-up and not by the slot.
            EXPECT_EQ(page.wheel().litSlots(), std::vector<int>{0});
            EXPECT_TRUE(page.lotteryBtnOne().userInteractionEnabled());
            EXPECT_TRUE(page.lotteryBtnfive().userInteractionEnabled());
            // Cleared at the start of the case, so this also shows that binding the menu raised no
            // event and the draw raised exactly one.
            ASSERT_EQ(heard.size(), 1u);
            EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
            EXPECT_EQ(heard[0].data, "12");
            const auto pops = popUps();
            ASSERT_EQ(pops.size(), 1u);
            EXPECT_EQ(pops[0]->type(), 12);
            EXPECT_EQ(pops[0]->dataArrM().size(), c.turns == "1" ? 1u : 5u);
            // The pop-up has to go before the next case, whose spin expects none on the window
            // from its first step.
            ASSERT_TRUE(tap("gx.turnGift.sure"));
            EXPECT_TRUE(popUps().empty());
        });
    }
}

TEST_P(WelfarePageTest, EmptyAndFailedDrawsSpinNothingShowTheMessageAndFreeTheButtons) {
    struct Case {
        std::string name;
        nlohmann::json reply;
        std::string shown;
        // Taken without a prize: the page is reloaded for the server's count.
        bool reloads;
    };
    // The two cases differ in whether a draw was used up. Code 300 refuses it, so the page only
    // shows the message. Code 200 with an empty list took the draw, so the page asks for a refresh
    // as well, because its count of draws left is out of date.
    for (const Case& c : std::vector<Case>{
             {"refused", {{"code", 300}, {"msg", "次数不足"}}, "次数不足", false},
             {"empty list", {{"code", 200}, {"msg", "未中奖"}, {"data", {{"list", nlohmann::json::array()}}}}, "未中奖",
              true}}) {
        for (const std::string button : {"gx.welfare.drawOne", "gx.welfare.drawFive"}) {
            SCOPED_TRACE(c.name + " " + button);
            heard.clear();
            shown.clear();
            bindMenu(welfareMenu(8));
            fake.setReply("/getprop/welfare", c.reply);
            const auto before = requestsTo("/getprop/welfare").size();
            // The second tap draws again at once.
            for (int draw = 1; draw <= 2; ++draw) {
                ASSERT_TRUE(tap(button)) << "draw " << draw;
                settleAll();
                // The second request is the real proof that the buttons were freed, as a tap on a
                // disabled button would send nothing.
                ASSERT_EQ(requestsTo("/getprop/welfare").size(), before + draw);
                withPage([&](auto& page) {
                    EXPECT_FALSE(page.wheel().spinning());
                    EXPECT_TRUE(page.lotteryBtnOne().userInteractionEnabled());
                    EXPECT_TRUE(page.lotteryBtnfive().userInteractionEnabled());
                });
            }
            // Both draws are counted together: two refreshes when each was taken, none when each
            // was refused.
            EXPECT_EQ(heard.size(), c.reloads ? 2u : 0u);
            for (const auto& event : heard) {
                EXPECT_EQ(event.type, GXSubviewEventRefresh);
                EXPECT_EQ(event.data, "12");
            }
            EXPECT_TRUE(popUps().empty());
            // One message for each draw, hence the same text twice.
            EXPECT_EQ(shown, (std::vector<std::string>{c.shown, c.shown}));
        }
    }
}

TEST_P(WelfarePageTest, ADrawTakenWithoutPrizeOrMessageShowsNothingButFreesTheButtons) {
    bindMenu(welfareMenu(8));
    // The data object has no list and the reply has no msg, so the page must cope with both being
    // absent. It is handled as a draw without a prize, and no blank message is shown.
    fake.setReply("/getprop/welfare", {{"code", 200}, {"data", nlohmann::json::object()}});
    ASSERT_TRUE(tap("gx.welfare.drawOne"));
    settleAll();
    EXPECT_TRUE(shown.empty());
    ASSERT_TRUE(tap("gx.welfare.drawOne"));
    settleAll();
    // The fixture is new for this test, so the total can be checked directly: the second tap got
    // through.
    EXPECT_EQ(requestsTo("/getprop/welfare").size(), 2u);
}

TEST_P(WelfarePageTest, BindingDuringASpinLeavesTheButtonsOff) {
    bindMenu(welfareMenu(8));
    fake.setReply("/getprop/welfare", {{"code", 200}, {"msg", "ok"}, {"data", {{"list", prizes(1)}}}});
    ASSERT_TRUE(tap("gx.welfare.drawOne"));
    settleAll();
    // The reply has arrived and the wheel is turning when the menu is bound again. If binding
    // switched the buttons on, a second draw could start in the middle of the first one's spin.
    bindMenu(welfareMenu(8));
    withPage([&](auto& page) {
        ASSERT_TRUE(page.wheel().spinning());
        EXPECT_FALSE(page.lotteryBtnOne().userInteractionEnabled());
        EXPECT_FALSE(page.lotteryBtnfive().userInteractionEnabled());
    });
}

TEST_P(WelfarePageTest, TheDailyGiftIsClaimedOnceAndThenShowsTheReceivedLook) {
    bindMenu(welfareMenu(8));
    withPage([&](auto& page) {
        // The received look is reached in two ways: the claim changes the page at once, and a menu
        // with day_gift_get set to 1 binds it that way from the start.
        EXPECT_EQ(page.dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/mall/img_float_gift");
        fake.setReply("/getprop/daymenu", drawReply(2));
        ASSERT_TRUE(tap(side.portrait ? "gx.porpage.daygift" : "gx.page.dayGift"));
        settleAll();
        ASSERT_EQ(requestsTo("/getprop/daymenu").size(), 1u);
        // The received picture is wider, 68 units instead of 52. In landscape it grows to the
        // left, as 456 + 52 and 440 + 68 both end at 508. In portrait it moves from 313 to 307 and
        // ends at 375 instead of 365.
        const Rect received = side.portrait ? Rect{U(307), U(390), U(68), U(55)} : Rect{U(440), U(305), U(68), U(55)};
        expectFrame(page.dayGiftImage().frame(), received, "received after the claim");
        // With touches off the gift cannot be claimed a second time from this page.
        EXPECT_FALSE(page.dayGiftImage().userInteractionEnabled());
        EXPECT_NE(window->viewWithAccessibilityId("gx.reward"), nullptr);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].data, "12");

        bindMenu(welfareMenu(8, 1));
        EXPECT_EQ(page.dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/mall/img_float_giftgeted");
        EXPECT_FALSE(page.dayGiftImage().userInteractionEnabled());
        if (side.portrait) expectFrame(page.dayGiftImage().frame(), received, "bound as received");
    });
}

TEST_P(WelfarePageTest, TheCentreImageOpensTheRarePrizeTooltip) {
    for (const SideScreen& c : screens()) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        reset();
        bindMenu(welfareMenu(8));
        withPage([&](auto& p) {
            ASSERT_TRUE(tap("gx.welfare.center"));
            // The tip is looked for among the page's own children, and the last match wins, which
            // is the one in front.
            const GXFloatTipView* tip = nullptr;
            for (const auto& view : p.subviews())
                if (const auto* found = dynamic_cast<const GXFloatTipView*>(view.get())) tip = found;
            ASSERT_NE(tip, nullptr);
            EXPECT_EQ(tip->titleLabel().text(), "稀有 * 2");
            if (side.portrait) {
                // Right of the hub, which sits high on a portrait page: the tip keeps its top.
                const auto hub = p.centerImg().convertRect(p.centerImg().bounds(), &p);
                // The hub lies deeper in the view tree, so its bounds are first converted into the
                // page's coordinates, the ones the tip's frame uses.
                EXPECT_NEAR(tip->frame().minX(), hub.minX() + c.U(55), 1e-6);
                // A precondition for the next check: the tip's top is expected level with the
                // hub's only if the tip, hung from there, ends within 367 units.
                ASSERT_LE(hub.minY() + tip->frame().size.height, c.U(367));
                EXPECT_NEAR(tip->frame().minY(), hub.minY(), 1e-6);
            }
            p.removeFromSuperview();
        });
        // In landscape the page sits inside the table, so the table's view has to leave the window
        // too.
        if (!side.portrait) table->tableView()->removeFromSuperview();
    }
}

TEST_F(LandscapeWelfareTest, ASpinRunsToItsPopUpAfterThePageLeftTheTable) {
    bindMenu(welfareMenu(8));
    auto& page = land();
    fake.setReply("/getprop/welfare", drawReply(2));
    ASSERT_TRUE(tap("gx.welfare.drawOne"));
    settleAll();
    ASSERT_TRUE(page.wheel().spinning());
    // Watches the page without owning it. After the table is dropped only this pointer may be
    // used, as the page reference can dangle once the spin is over.
    std::weak_ptr<platform::ui::View> weak = page.weak_from_this();
    table->tableView()->removeFromSuperview();
    table.reset();
    // Sixteen steps are exactly the length of a single draw's spin. The pop-up must come even
    // though nobody shows the page any longer.
    for (int i = 0; i < 16; ++i) loop.advance(0.06), loop.runUntilIdle();
    EXPECT_EQ(popUps().size(), 1u);
    // Whatever kept the page alive during the spin has let go of it, so an abandoned page does not
    // leak.
    EXPECT_TRUE(weak.expired());
}

TEST_F(LandscapeWelfareTest, EverySlotsPrizeButtonOpensItsTooltipThoughTheSlotsOverlap) {
    for (const SideScreen& c : screens()) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        reset();
        bindMenu(welfareMenu(8));
        auto& page = land();
        for (int i = 0; i < 8; ++i) {
            const std::string id = "gx.wheel.slot." + std::to_string(i) + ".tips";
            const auto* button = page.viewWithAccessibilityId(id);
            ASSERT_NE(button, nullptr) << id;
            // Not only its centre: the slots are turned round the ring and lie over each other.
            const platform::ui::Size size = button->bounds().size;
            // Four points at the quarters of the button: for one of 60 by 20 they would be (15,
            // 5), (15, 15), (45, 5) and (45, 15). They are taken in its own coordinates and
            // converted afterwards, so the slot's rotation is accounted for.
            for (const double fx : {0.25, 0.75}) {
                for (const double fy : {0.25, 0.75}) {
                    const platform::ui::Point at = button->convertPoint({size.width * fx, size.height * fy}, nullptr);
                    SCOPED_TRACE(id + " at " + std::to_string(at.x) + ", " + std::to_string(at.y));
                    app.windows().tap(at);
                    loop.runUntilIdle();
                    std::shared_ptr<GXFloatTipView> tip;
                    for (const auto& view : page.subviews())
                        if (auto found = std::dynamic_pointer_cast<GXFloatTipView>(view)) tip = found;
                    ASSERT_NE(tip, nullptr);
                    // The title tells which slot took the tap: slot 3 must give "奖3 * 4", and a
                    // neighbour lying over it would show its own prize.
                    EXPECT_EQ(tip->titleLabel().text(), "奖" + std::to_string(i) + " * " + std::to_string(i + 1));
                    // Out of the way of the next tap.
                    tip->removeFromSuperview();
                }
            }
        }
        table->tableView()->removeFromSuperview();
    }
}

}  // namespace
