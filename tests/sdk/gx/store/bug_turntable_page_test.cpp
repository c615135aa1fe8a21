// The landscape bug turntable against the loopback fake of the game server: the prize list
// expanded per unit (and capped), the rule rows and their claims, a draw with its fast spin,
// pop-up and mail bar, and draws that end with nothing to show.
#include "sdk/gx/store/bug_turntable_page.h"

#include "sdk/gx/store/welfare_turntable_page.h"

#include "tests/sdk/gx/pages/pages_fixture.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;

namespace {

Items prize(const std::string& name, std::int64_t amount) {
    Items item;
    item.name = name;
    item.amount = amount;
    return item;
}

nlohmann::json bugMenu(int items, nlohmann::json rules = nlohmann::json::array()) {
    return {{"menu_id", "15"},
            {"rule_1", "虫子规则一"},
            {"rule_2", "虫子规则二"},
            {"menu_info",
             {{"list",
               {{"title", "在线领取抽奖次数"},
                {"bugs_nums", 0},
                {"items", prizes(items)},
                {"rare_items", {{"name", "虫王"}, {"amount", 1}}},
                {"rules", std::move(rules)}}}}}};
}

TEST(BugPrizesTest, EachUnitIsOneEntryAndTheListIsCappedWithTheRestOnTheLast) {
    std::vector<std::string> logged;
    const auto log = [&](std::string_view line) { logged.emplace_back(line); };

    const auto three = expandBugPrizes(std::vector<Items>{prize("a", 3), prize("zero", 0), prize("b", 1)}, 500, log);
    ASSERT_EQ(three.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(three[i].name, "a");
        EXPECT_EQ(three[i].amount, 1);
    }
    EXPECT_EQ(three[3].name, "b");
    EXPECT_TRUE(logged.empty());

    EXPECT_TRUE(expandBugPrizes(std::vector<Items>{prize("x", 0), prize("y", -4)}, 500, log).empty());

    const auto huge = expandBugPrizes(std::vector<Items>{prize("a", 2), prize("big", 1'000'000'000), prize("c", 5)},
                                      500, log);
    ASSERT_EQ(huge.size(), 500u);
    EXPECT_EQ(huge[498].amount, 1);
    EXPECT_EQ(huge[499].name, "big");
    EXPECT_EQ(huge[499].amount, 1'000'000'000 - 497) << "the last entry keeps what was left of its prize";
    ASSERT_EQ(logged.size(), 1u);

    // Exactly at the cap nothing is cut.
    logged.clear();
    const auto exact = expandBugPrizes(std::vector<Items>{prize("a", 500)}, 500, log);
    EXPECT_EQ(exact.size(), 500u);
    EXPECT_EQ(exact.back().amount, 1);
    EXPECT_TRUE(logged.empty());
}

struct BugPageTest : ::testing::Test, PagesFixture {
    std::unique_ptr<GXJHRightBaseController> table;
    MenuTable menus;

    BugPageTest() {
        GiftPageTable pages;
        addStorePages(pages);
        table = contentTable(std::move(pages));
        table->setUserInfo(sampleRole());
        listen(*table);
    }
    GXBugTurnTableCell& bind(const nlohmann::json& data) {
        store(menus, "15", data);
        table->bindViewWithEvent("15", menus, 0);
        loop.runUntilIdle();
        auto* page = dynamic_cast<GXBugTurnTableCell*>(table->currentPage());
        EXPECT_NE(page, nullptr);
        return *page;
    }
    GXTurnTableGiftView* shownPopUp() const {
        GXTurnTableGiftView* found = nullptr;
        for (const auto& view : window->subviews())
            if (auto* pop = dynamic_cast<GXTurnTableGiftView*>(view.get())) found = pop;
        return found;
    }
    int spin(GXBugTurnTableCell& page) {
        int steps = 0;
        while (page.wheel().spinning() && steps < 60) loop.advance(0.01), loop.runUntilIdle(), ++steps;
        return steps;
    }
};

TEST_F(BugPageTest, RuleRowsReadTheirRuleAndTheirButtonFollowsItsState) {
    struct Case {
        nlohmann::json rule;
        std::string text;
        bool enabled;
        std::string title;
        std::string art;
    };
    const std::vector<Case> cases = {
        {{{"id", "r1"}, {"online_times", "30"}, {"get_nums", 2}, {"is_open", 1}, {"is_get", 0}},
         "在线30分钟：抽奖2次", true, "领取", "GXFUNSDK.bundle/mall/btn_buggift_normal"},
        {{{"id", "r2"}, {"get_nums", 1}, {"is_open", 1}, {"is_get", 1}},
         "立即获得：抽奖1次", false, "已领取", "GXFUNSDK.bundle/mall/btn_buggift_disable"},
        {{{"id", "r3"}, {"online_times", "60"}, {"get_nums", 3}, {"is_open", 0}, {"is_get", 0}},
         "在线60分钟：抽奖3次", false, "领取", "GXFUNSDK.bundle/mall/btn_buggift_disable"},
    };
    nlohmann::json rules = nlohmann::json::array();
    for (const Case& c : cases) rules.push_back(c.rule);
    auto& page = bind(bugMenu(8, rules));
    EXPECT_EQ(page.welfareNums().text(), "剩余抽奖次数: 0");
    EXPECT_EQ(page.topTipRuleLabel().text(), "虫子规则二");
    std::vector<GXBugDescView*> rows;
    for (const auto& view : page.scrollView().subviews())
        if (auto* row = dynamic_cast<GXBugDescView*>(view.get())) rows.push_back(row);
    ASSERT_EQ(rows.size(), cases.size());
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(rows[k]->desc().text(), cases[k].text);
        EXPECT_EQ(rows[k]->getBtn().enabled(), cases[k].enabled);
        EXPECT_EQ(rows[k]->getBtn().currentTitle(), cases[k].title);
        EXPECT_EQ(rows[k]->getBtn().currentBackgroundImageName(), cases[k].art);
        EXPECT_NEAR(rows[k]->frame().minY(), services.kit.L(25.0 * static_cast<double>(k)), 1e-6);
    }
    EXPECT_NEAR(page.scrollView().contentSize().height, services.kit.L(10) + services.kit.L(25) * 3, 1e-6);

    // A claim refreshes menu 15; the page is rebuilt with fresh rows.
    fake.setReply("/getprop/bugsnum", {{"code", 200}, {"msg", "ok"}, {"data", nlohmann::json::object()}});
    rows[0]->getBtnClick();
    rows[0]->getBtnClick();
    settleAll();
    const auto sent = requestsTo("/getprop/bugsnum");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["form"]["good_id"], "r1");
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].data, "15");

    auto& none = bind(bugMenu(8));
    EXPECT_NEAR(none.scrollView().contentSize().height, services.kit.L(10), 1e-6);
}

TEST_F(BugPageTest, ADrawListsEachUnitSpinsFastAndClosingThePopUpRunsTheMailBar) {
    auto& page = bind(bugMenu(8));
    EXPECT_FALSE(page.dayGiftImage().userInteractionEnabled());
    auto reply = prizes(2);
    reply[0]["amount"] = 3;
    reply[1]["amount"] = 0;
    fake.setReply("/getprop/bug", {{"code", 200}, {"msg", "ok"}, {"data", {{"list", reply}}}});
    ASSERT_TRUE(tap("gx.bug.draw"));
    settleAll();
    EXPECT_EQ(spin(page), 32);
    EXPECT_EQ(page.wheel().litSlots(), std::vector<int>{0});
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].data, "15");
    auto* pop = shownPopUp();
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->type(), 15);
    ASSERT_EQ(pop->dataArrM().size(), 3u);
    for (const Items& entry : pop->dataArrM()) EXPECT_EQ(entry.amount, 1);
    EXPECT_FALSE(page.lotteryBtn().userInteractionEnabled()) << "off while the pop-up is up";

    for (const std::string& name : missingArt(images)) EXPECT_EQ(name.find("/mall/"), std::string::npos) << name;
    for (const std::string& name : missingArt(images)) EXPECT_EQ(name.find("tablebuggift"), std::string::npos) << name;
    ASSERT_TRUE(tap("gx.turnGift.close"));
    EXPECT_TRUE(page.lotteryBtn().userInteractionEnabled());
    EXPECT_FALSE(page.mailBg().hidden());
    EXPECT_FALSE(page.mailTips().hidden());
    // Three runs of half a second on the manual clock: still up after the second, gone after the third.
    for (int i = 0; i < 28; ++i) loop.advance(0.05), loop.runUntilIdle();
    EXPECT_FALSE(page.mailBg().hidden());
    EXPECT_NEAR(page.progressBg().frame().size.width, page.mailBg().bounds().size.width, 1e-6);
    for (int i = 0; i < 6; ++i) loop.advance(0.05), loop.runUntilIdle();
    EXPECT_TRUE(page.mailBg().hidden());
    EXPECT_TRUE(page.mailTips().hidden());
    EXPECT_EQ(page.progressBg().frame().size.width, 0);
}

TEST_F(BugPageTest, DrawsWithNothingToShowFreeTheDrawButton) {
    for (const nlohmann::json& list : {nlohmann::json::array(), nlohmann::json::parse(R"([{"name":"x","amount":0}])")}) {
        SCOPED_TRACE(list.dump());
        heard.clear();
        auto& page = bind(bugMenu(8));
        fake.setReply("/getprop/bug", {{"code", 200}, {"msg", "ok"}, {"data", {{"list", list}}}});
        ASSERT_TRUE(tap("gx.bug.draw"));
        settleAll();
        EXPECT_FALSE(page.wheel().spinning());
        EXPECT_TRUE(page.lotteryBtn().userInteractionEnabled());
        EXPECT_EQ(shownPopUp(), nullptr);
        EXPECT_TRUE(heard.empty());
    }
}

TEST_F(BugPageTest, AnotherMenuChangesOnlyTheDailyGiftAndAnEmptyWheelShowsTheNotice) {
    auto& page = bind(bugMenu(8));
    EXPECT_EQ(page.welfareNums().text(), "剩余抽奖次数: 0");
    page.binDataWithEvent("12", menus, 0);
    EXPECT_EQ(page.welfareNums().text(), "剩余抽奖次数: 0");
    expectFrame(page.dayGiftImage().frame(),
                {services.kit.L(440), services.kit.L(305), services.kit.L(68), services.kit.L(55)}, "dayGift");
    bind(bugMenu(0));
    EXPECT_FALSE(page.nosetLabel().hidden());
    EXPECT_TRUE(page.turnableBg().hidden());
    EXPECT_TRUE(page.lotteryBtn().hidden());
    bind(bugMenu(8));
    EXPECT_TRUE(page.nosetLabel().hidden());
    EXPECT_FALSE(page.buggiftBg().hidden());
}

}  // namespace
