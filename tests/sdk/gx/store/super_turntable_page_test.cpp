// The landscape super turntable against the loopback fake of the game server: the progress bar
// towards the extra item (with and without a goal), its claim, an empty wheel and the draws.
#include "sdk/gx/store/super_turntable_page.h"

#include "sdk/gx/store/turntable_gift_view.h"
#include "sdk/gx/store/welfare_turntable_page.h"

#include "tests/sdk/gx/pages/pages_fixture.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;

namespace {

nlohmann::json superMenu(int items, std::int64_t used, std::int64_t extra) {
    return {{"menu_id", "13"},
            {"rule_1", "超级规则"},
            {"day_gift_get", 0},
            {"menu_info",
             {{"title", "超级转盘"},
              {"rule_content", "抽满可领取"},
              {"super_welfare_nums", 4},
              {"extra_items_nums", extra},
              {"super_welfare_nums_use", used},
              {"select_extra_items", {{"mid", "m-77"}, {"name", "神兵"}, {"amount", 1}, {"desc", "额外奖励"}}},
              {"items", prizes(items)}}}};
}

struct SuperPageTest : ::testing::Test, PagesFixture {
    std::unique_ptr<GXJHRightBaseController> table;
    MenuTable menus;

    SuperPageTest() {
        GiftPageTable pages;
        addStorePages(pages);
        table = contentTable(std::move(pages));
        table->setUserInfo(sampleRole());
        listen(*table);
    }
    GXSuperTurnTableCell& bind(const nlohmann::json& data) {
        store(menus, "13", data);
        table->bindViewWithEvent("13", menus, 0);
        loop.runUntilIdle();
        auto* page = dynamic_cast<GXSuperTurnTableCell*>(table->currentPage());
        EXPECT_NE(page, nullptr);
        return *page;
    }
};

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

TEST_F(SuperPageTest, TheBarAndTheSlotsFollowTheModel) {
    for (const LandCase& c : landCases()) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        GiftPageTable pages;
        addStorePages(pages);
        table = contentTable(std::move(pages));
        auto& page = bind(superMenu(8, 3, 10));
        EXPECT_EQ(page.welfareNums().text(), "4");
        EXPECT_EQ(page.progressLabel().text(), "3/10");
        EXPECT_NEAR(page.progress().frame().size.width, c.L(146) * 0.3, 1e-4);
        const auto panel = page.welfareBg().frame();
        expectFrame(panel, {c.L(299 - 17), c.L(105), c.L(186), c.L(198)}, "panel");
        expectFrame(page.progressBg().frame(), {panel.minX() + c.L(18), c.L(108), c.L(146), c.L(14)}, "track");
        expectFrame(page.centerGift().frame(), {panel.minX(), c.L(95), c.L(38), c.L(38)}, "claim");
        expectFrame(page.centerMasking().frame(), {c.L(94), c.L(88), c.L(77), c.L(77)}, "hub");
        EXPECT_EQ(page.wheel().welfarecellArray()[7]->name().text(), "奖7 * 8");

        auto& full = bind(superMenu(8, 5, 0));
        EXPECT_NEAR(full.progress().frame().size.width, c.L(146), 1e-6);
        EXPECT_EQ(full.progressLabel().text(), "0/0");
    }
    for (const std::string& name : missingArt(images)) EXPECT_EQ(name.find("/mall/"), std::string::npos) << name;
}

TEST_F(SuperPageTest, AnEmptyWheelHidesTheClaimIconWithTheRest) {
    auto& page = bind(superMenu(0, 3, 10));
    EXPECT_FALSE(page.nosetLabel().hidden());
    EXPECT_TRUE(page.centerGift().hidden());
    EXPECT_TRUE(page.progressBg().hidden());
    EXPECT_TRUE(page.turnableBg().hidden());
    bind(superMenu(8, 3, 10));
    EXPECT_FALSE(page.centerGift().hidden());
}

TEST_F(SuperPageTest, EveryTapOnTheClaimIconClaimsTheExtraItemAndRefreshes) {
    bind(superMenu(8, 3, 10));
    fake.setReply("/getprop/superprop", {{"code", 200}, {"msg", "ok"}, {"data", nlohmann::json::object()}});
    ASSERT_TRUE(tap("gx.super.claim"));
    ASSERT_TRUE(tap("gx.super.claim"));
    settleAll();
    const auto sent = requestsTo("/getprop/superprop");
    ASSERT_EQ(sent.size(), 2u) << "an unfinished bar still claims, each tap once";
    EXPECT_EQ(sent[0]["form"]["remarks"], "m-77");
    EXPECT_EQ(sent[0]["form"]["menu_id"], "13");
    EXPECT_EQ(shown, (std::vector<std::string>{"领取成功", "领取成功"}));
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[0].data, "13");
}

TEST_F(SuperPageTest, ADrawGoesToTheSuperPathAndShowsAPopUpOfItsType) {
    auto& page = bind(superMenu(7, 0, 10));
    fake.setReply("/getprop/superwelfare", {{"code", 200}, {"msg", "ok"}, {"data", {{"list", prizes(5)}}}});
    ASSERT_TRUE(tap("gx.super.drawFive"));
    settleAll();
    const auto sent = requestsTo("/getprop/superwelfare");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["form"]["remarks"], "5");
    int steps = 0;
    while (page.wheel().spinning() && steps < 40) loop.advance(0.06), loop.runUntilIdle(), ++steps;
    EXPECT_EQ(steps, 24);
    GXTurnTableGiftView* pop = nullptr;
    for (const auto& view : window->subviews())
        if (auto* found = dynamic_cast<GXTurnTableGiftView*>(view.get())) pop = found;
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->type(), 13);
    EXPECT_EQ(pop->dataArrM().size(), 5u) << "a wheel of seven still lists every item won";
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].data, "13");
}

}  // namespace
