// The landscape welfare turntable on the content table against the loopback fake of the game
// server: binding with 8, 5 and no prizes, the draws with their spin, event and pop-up, the empty
// and failed draws, the daily free gift, and the centre tooltip.
#include "sdk/gx/store/welfare_turntable_page.h"

#include "sdk/gx/store/turntable_gift_view.h"
#include "sdk/gx/views/common_gift_view.h"
#include "sdk/gx/views/float_tip_view.h"

#include "tests/sdk/gx/pages/pages_fixture.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;

namespace {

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

struct WelfarePageTest : ::testing::Test, PagesFixture {
    std::unique_ptr<GXJHRightBaseController> table;
    MenuTable menus;

    WelfarePageTest() {
        GiftPageTable pages;
        addStorePages(pages);
        table = contentTable(std::move(pages));
        table->setUserInfo(sampleRole());
        listen(*table);
    }
    GXWelfareTurnTableCell& bind(const nlohmann::json& data) {
        store(menus, "12", data);
        table->bindViewWithEvent("12", menus, 0);
        loop.runUntilIdle();
        auto* page = dynamic_cast<GXWelfareTurnTableCell*>(table->currentPage());
        EXPECT_NE(page, nullptr);
        return *page;
    }
    std::vector<std::shared_ptr<GXTurnTableGiftView>> popUps() const {
        std::vector<std::shared_ptr<GXTurnTableGiftView>> found;
        for (const auto& view : window->subviews())
            if (auto pop = std::dynamic_pointer_cast<GXTurnTableGiftView>(view)) found.push_back(pop);
        return found;
    }
    // Runs the spin's ticks until it stops.
    void spinOut(GXWelfareTurnTableCell& page) {
        for (int i = 0; i < 40 && page.wheel().spinning(); ++i) {
            loop.advance(0.06);
            loop.runUntilIdle();
        }
        loop.runUntilIdle();
    }
    static nlohmann::json drawReply(int count) { return {{"code", 200}, {"msg", "ok"}, {"data", {{"list", prizes(count)}}}}; }
};

TEST_F(WelfarePageTest, APageOfEightPrizesFillsTheRingAndTheLayoutTable) {
    for (const LandCase& c : landCases()) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        GiftPageTable pages;
        addStorePages(pages);
        table = contentTable(std::move(pages));
        auto& page = bind(welfareMenu(8));
        EXPECT_EQ(page.topTipLabel().text(), "转盘规则");
        EXPECT_EQ(page.welfareNums().text(), "3");
        EXPECT_EQ(page.giftTitle().text(), "福利转盘");
        EXPECT_TRUE(page.nosetLabel().hidden());
        EXPECT_EQ(page.cellContentImage().imageName(), "GXFUNSDK.bundle/mall/bg_con_turnable");
        expectFrame(page.turnableBg().frame(), {c.L(34), c.L(80), c.L(265), c.L(285)}, "turnableBg");
        expectFrame(page.welfareNumsBg().frame(), {c.L(10) + 2, c.L(85) + 2, c.L(70), c.L(27)}, "numsBg");
        expectFrame(page.advertBg().frame(), {c.L(455 - 156), c.L(87), c.L(146), c.L(43)}, "advertBg");
        expectFrame(page.welfareBg().frame(), {c.L(299 - 21), c.L(105), c.L(186), c.L(198)}, "welfareBg");
        expectFrame(page.lotteryBtnfive().frame(), {c.L(455 - 76), c.L(300), c.L(68), c.L(26)}, "drawFive");
        expectFrame(page.lotteryBtnOne().frame(), {c.L(455 - 76 - 86), c.L(300), c.L(68), c.L(26)}, "drawOne");
        expectFrame(page.dayGiftImage().frame(), {c.L(456), c.L(305), c.L(52), c.L(55)}, "dayGift");
        // The content sits under the measured title, 4 units into it.
        const auto title = page.giftTitle().frame();
        EXPECT_NEAR(page.giftContent().frame().minY(), title.maxY() - c.L(4), 1e-6);
        EXPECT_EQ(page.giftTitle().numberOfLines(), 1);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(page.wheel().welfarecellArray()[static_cast<std::size_t>(i)]->name().text(),
                      "奖" + std::to_string(i) + " * " + std::to_string(i + 1));
        EXPECT_EQ(page.wheel().litSlots(), std::vector<int>{0});
    }
    for (const std::string& name : missingArt(images)) EXPECT_EQ(name.find("/mall/"), std::string::npos) << name;
}

TEST_F(WelfarePageTest, OtherCountsKeepTheSlotsAndAnEmptyListShowsTheNoticeUntilPrizesReturn) {
    bind(welfareMenu(8));
    auto five = welfareMenu(5, 0, 7);
    five["menu_info"]["items"][0]["name"] = "换了";
    auto& page = bind(five);
    EXPECT_EQ(page.welfareNums().text(), "7");
    EXPECT_EQ(page.wheel().welfarecellArray()[0]->name().text(), "奖0 * 1");

    bind(welfareMenu(0));
    EXPECT_FALSE(page.nosetLabel().hidden());
    for (const platform::ui::View* part :
         {static_cast<platform::ui::View*>(&page.turnableBg()), static_cast<platform::ui::View*>(&page.floatImg()),
          static_cast<platform::ui::View*>(&page.welfareBg()), static_cast<platform::ui::View*>(&page.advertBg()),
          static_cast<platform::ui::View*>(&page.welfareNumsBg()),
          static_cast<platform::ui::View*>(&page.lotteryBtnOne()),
          static_cast<platform::ui::View*>(&page.lotteryBtnfive())})
        EXPECT_TRUE(part->hidden()) << part->accessibilityId();

    bind(welfareMenu(8));
    EXPECT_TRUE(page.nosetLabel().hidden());
    EXPECT_FALSE(page.turnableBg().hidden());
    EXPECT_FALSE(page.lotteryBtnOne().hidden());
}

TEST_F(WelfarePageTest, ADrawSpinsThenEnablesTheButtonsRefreshesAndListsTheWinnings) {
    struct Case {
        std::string button;
        std::string turns;
        int steps;
    };
    for (const Case& c : std::vector<Case>{{"gx.welfare.drawOne", "1", 16}, {"gx.welfare.drawFive", "5", 24}}) {
        SCOPED_TRACE(c.button);
        heard.clear();
        auto& page = bind(welfareMenu(8));
        fake.setReply("/getprop/welfare", drawReply(c.turns == "1" ? 1 : 5));
        const auto before = requestsTo("/getprop/welfare").size();
        ASSERT_TRUE(tap(c.button));
        EXPECT_FALSE(page.lotteryBtnOne().userInteractionEnabled());
        // A second tap meanwhile reaches no button and sends nothing.
        platform::ui::testing::tapView(app.windows(), c.button);
        loop.runUntilIdle();
        settleAll();
        const auto sent = requestsTo("/getprop/welfare");
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(sent.back()["form"]["remarks"], c.turns);
        EXPECT_EQ(sent.back()["form"]["menu_id"], "12");
        EXPECT_EQ(sent.back()["sign_ok"], true);
        ASSERT_TRUE(page.wheel().spinning());
        int steps = 0;
        while (page.wheel().spinning() && steps < 40) {
            EXPECT_TRUE(popUps().empty());
            EXPECT_FALSE(page.lotteryBtnfive().userInteractionEnabled());
            loop.advance(0.06);
            loop.runUntilIdle();
            ++steps;
        }
        EXPECT_EQ(steps, c.steps);
        EXPECT_TRUE(page.lotteryBtnOne().userInteractionEnabled());
        EXPECT_TRUE(page.lotteryBtnfive().userInteractionEnabled());
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
        EXPECT_EQ(heard[0].data, "12");
        const auto pops = popUps();
        ASSERT_EQ(pops.size(), 1u);
        EXPECT_EQ(pops[0]->type(), 12);
        EXPECT_EQ(pops[0]->dataArrM().size(), c.turns == "1" ? 1u : 5u);
        ASSERT_TRUE(tap("gx.turnGift.sure"));
        EXPECT_TRUE(popUps().empty());
    }
}

TEST_F(WelfarePageTest, EmptyAndFailedDrawsSpinNothingAndFreeTheButtons) {
    struct Case {
        std::string name;
        nlohmann::json reply;
        std::string shown;
    };
    for (const Case& c : std::vector<Case>{
             {"empty list", {{"code", 200}, {"msg", "ok"}, {"data", {{"list", nlohmann::json::array()}}}}, ""},
             {"refused", {{"code", 300}, {"msg", "次数不足"}}, "次数不足"}}) {
        SCOPED_TRACE(c.name);
        heard.clear();
        shown.clear();
        auto& page = bind(welfareMenu(8));
        fake.setReply("/getprop/welfare", c.reply);
        ASSERT_TRUE(tap("gx.welfare.drawOne"));
        settleAll();
        EXPECT_FALSE(page.wheel().spinning());
        EXPECT_TRUE(page.lotteryBtnOne().userInteractionEnabled());
        EXPECT_TRUE(page.lotteryBtnfive().userInteractionEnabled());
        EXPECT_TRUE(heard.empty());
        EXPECT_TRUE(popUps().empty());
        if (c.shown.empty())
            EXPECT_TRUE(shown.empty());
        else
            EXPECT_EQ(shown, std::vector<std::string>{c.shown});
    }
}

TEST_F(WelfarePageTest, ASpinRunsToItsPopUpAfterThePageLeftTheTable) {
    auto& page = bind(welfareMenu(8));
    fake.setReply("/getprop/welfare", drawReply(2));
    ASSERT_TRUE(tap("gx.welfare.drawOne"));
    settleAll();
    ASSERT_TRUE(page.wheel().spinning());
    std::weak_ptr<platform::ui::View> weak = page.weak_from_this();
    table->tableView()->removeFromSuperview();
    table.reset();
    for (int i = 0; i < 16; ++i) loop.advance(0.06), loop.runUntilIdle();
    EXPECT_EQ(popUps().size(), 1u);
    EXPECT_TRUE(weak.expired());
}

TEST_F(WelfarePageTest, TheDailyGiftIsClaimedOnceAndThenShowsTheReceivedLook) {
    auto& page = bind(welfareMenu(8));
    EXPECT_EQ(page.dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/mall/img_float_gift");
    fake.setReply("/getprop/daymenu", drawReply(2));
    ASSERT_TRUE(tap("gx.page.dayGift"));
    settleAll();
    expectFrame(page.dayGiftImage().frame(), {services.kit.L(440), services.kit.L(305), services.kit.L(68), services.kit.L(55)}, "received");
    EXPECT_FALSE(page.dayGiftImage().userInteractionEnabled());
    EXPECT_NE(window->viewWithAccessibilityId("gx.reward"), nullptr);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].data, "12");

    auto& again = bind(welfareMenu(8, 1));
    EXPECT_EQ(again.dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/mall/img_float_giftgeted");
}

TEST_F(WelfarePageTest, EverySlotsPrizeButtonOpensItsTooltipThoughTheSlotsOverlap) {
    for (const LandCase& c : landCases()) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        GiftPageTable pages;
        addStorePages(pages);
        table = contentTable(std::move(pages));
        auto& page = bind(welfareMenu(8));
        for (int i = 0; i < 8; ++i) {
            const std::string id = "gx.wheel.slot." + std::to_string(i) + ".tips";
            const auto* button = page.viewWithAccessibilityId(id);
            ASSERT_NE(button, nullptr) << id;
            // Not only its centre: the slots are turned round the ring and lie over each other.
            const platform::ui::Size size = button->bounds().size;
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
                    EXPECT_EQ(tip->titleLabel().text(), "奖" + std::to_string(i) + " * " + std::to_string(i + 1));
                    // Out of the way of the next tap.
                    tip->removeFromSuperview();
                }
            }
        }
        table->tableView()->removeFromSuperview();
    }
}

TEST_F(WelfarePageTest, TheCentreImageOpensTheRarePrizeTooltip) {
    auto& page = bind(welfareMenu(8));
    ASSERT_TRUE(tap("gx.welfare.center"));
    const GXFloatTipView* tip = nullptr;
    for (const auto& view : page.subviews())
        if (const auto* found = dynamic_cast<const GXFloatTipView*>(view.get())) tip = found;
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->titleLabel().text(), "稀有 * 2");
}

}  // namespace
