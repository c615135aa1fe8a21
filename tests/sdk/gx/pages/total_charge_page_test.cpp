// The cumulative-charge page in the content table: tabs for 0, 1 and 7 activities, a tab switch,
// countdowns that write only for the selected tab, the claim through the fake server and the tip's
// host.
#include "sdk/gx/pages/total_charge_page.h"

#include "tests/sdk/gx/pages/child_cells_fixture.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;

namespace {

nlohmann::json tcActivity(int i, int refresh) {
    const std::string n = std::to_string(i);
    nlohmann::json tiers = nlohmann::json::array();
    for (int t = 0; t <= i % 3; ++t)
        tiers.push_back({{"full_id", "full" + n + "-" + std::to_string(t)}, {"title", "档" + std::to_string(t)},
                         {"is_open", 1}, {"is_get", 0},
                         {"items", {{{"mid", "m" + n}, {"name", "道具"}, {"amount", 1}}}}});
    return {{"id", "A" + n}, {"title", "活动" + n}, {"content", "规则" + n}, {"total_money", std::to_string(100 * (i + 1))},
            {"refresh_time", refresh}, {"list", tiers}};
}

nlohmann::json tcMenu(nlohmann::json activities) {
    return {{"menu_id", "6"}, {"title", "累计充值"}, {"rule_1", "提示"}, {"day_gift_get", 0},
            {"menu_info", {{"total_money", "0"}, {"list", std::move(activities)}}}};
}

struct TotalChargePageTest : ::testing::Test, WelfarePagesFixture {};

TEST_F(TotalChargePageTest, SixTabsAtMostAndNoneWithoutActivities) {
    for (int count : {0, 1, 7}) {
        SCOPED_TRACE(count);
        nlohmann::json list = nlohmann::json::array();
        for (int i = 0; i < count; ++i) list.push_back(tcActivity(i, 0));
        auto& page = bind<GXTotalChargeCell>("6", tcMenu(list));
        if (count == 0) {
            EXPECT_FALSE(page.nosetLabel().hidden());
            for (const platform::ui::View* v : {static_cast<platform::ui::View*>(&page.scrollView()),
                                                static_cast<platform::ui::View*>(&page.moneyBg()),
                                                static_cast<platform::ui::View*>(&page.countBg()),
                                                static_cast<platform::ui::View*>(&page.tableView())})
                EXPECT_TRUE(v->hidden());
            continue;
        }
        EXPECT_FALSE(page.scrollView().hidden());
        EXPECT_EQ(page.scrollView().contentSize().width, 78.0 * count);
        for (int i = 0; i < kTotalChargeTabs; ++i) {
            EXPECT_EQ(page.tab(i).hidden(), i >= count) << i;
            if (i < count) {
                EXPECT_EQ(page.tab(i).currentTitle(), "活动" + std::to_string(i));
            }
        }
        EXPECT_TRUE(page.tab(0).selected());
        EXPECT_EQ(page.ruleLabel().text(), "规则0");
        EXPECT_EQ(page.moneyLabel().text(), "累计充值：100元");
        EXPECT_TRUE(page.countBg().hidden()) << "refresh_time 0: no count";
    }
}

TEST_F(TotalChargePageTest, ATabSwitchChangesRuleTiersAndAmountAndSurvivesABinding) {
    auto& page = bind<GXTotalChargeCell>("6", tcMenu({tcActivity(0, 0), tcActivity(1, 0), tcActivity(2, 0)}));
    ASSERT_TRUE(tapOn(page.tab(2)));
    EXPECT_TRUE(page.tab(2).selected());
    EXPECT_FALSE(page.tab(0).selected());
    EXPECT_EQ(page.ruleLabel().text(), "规则2");
    EXPECT_EQ(page.moneyLabel().text(), "累计充值：300元");
    const auto money = page.moneyLabel().attributedText();
    ASSERT_TRUE(money.has_value());
    EXPECT_EQ(money->attributesAt(5)->second, (platform::ui::TextRange{5, 4}));
    EXPECT_EQ(money->attributesAt(5)->first.color->text(), platform::ui::Color::hex(0xF24242).text());
    ASSERT_EQ(page.listArray().size(), 3u);
    EXPECT_EQ(page.listArray()[0]->sendertitle, "活动2");
    EXPECT_EQ(page.tableView().numberOfRows(0), 3);

    bind<GXTotalChargeCell>("6", tcMenu({tcActivity(0, 0), tcActivity(1, 0), tcActivity(2, 0)}));
    EXPECT_TRUE(page.tab(2).selected());
    EXPECT_EQ(page.ruleLabel().text(), "规则2");
}

TEST_F(TotalChargePageTest, OnlyTheSelectedTabsCountdownWritesAndEveryEndReloads) {
    auto& page = bind<GXTotalChargeCell>("6", tcMenu({tcActivity(0, 86400), tcActivity(1, 5)}));
    EXPECT_TRUE(countdown.checkExistTimer("6-A0活动0"));
    EXPECT_TRUE(countdown.checkExistTimer("6-A1活动1"));
    loop.runUntilIdle();
    EXPECT_EQ(page.countLabel().text(), "活动结束：1天");
    ASSERT_TRUE(tapOn(page.tab(1)));
    loop.advance(1);
    EXPECT_EQ(page.countLabel().text(), "活动结束：4秒");
    ASSERT_TRUE(tapOn(page.tab(0)));
    loop.advance(1);
    EXPECT_EQ(page.countLabel().text(), "活动结束：23时59分") << "the unselected tab's tick wrote nothing";
    loop.advance(5);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[0].data, "A1");
}

TEST_F(TotalChargePageTest, AClaimSendsTheTiersFullIdAndTheSelectedActivity) {
    auto& page = bind<GXTotalChargeCell>("6", tcMenu({tcActivity(0, 0), tcActivity(1, 0)}));
    ASSERT_TRUE(tapOn(page.tab(1)));
    page.tableView().layoutVisibleCells();
    auto* row = dynamic_cast<GXTCChildCell*>(page.tableView().cellForRow({0, 1}));
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(tapOn(row->getBtn()));
    ASSERT_TRUE(tapOn(row->getBtn()));
    settleAll();
    loop.runUntilIdle();
    const auto claims = requestsTo("/getprop/cumulative");
    ASSERT_EQ(claims.size(), 2u) << "taps are not locked";
    EXPECT_EQ(claims[0]["form"]["good_id"], "full1-1");
    EXPECT_EQ(claims[0]["form"]["remarks"], "A1");
    EXPECT_EQ(claims[0]["form"]["menu_id"], "6");
    EXPECT_EQ(claims[0]["sign_ok"], true);
    EXPECT_EQ(shown, (std::vector<std::string>{"领取成功", "领取成功"}));
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[0].data, "6");

    ASSERT_TRUE(tapOn(*row->scrollView().subviews()[0]));
    EXPECT_EQ(tipsIn(*table->tableView()).size(), 1u) << "the content table hosts the tip";
    EXPECT_TRUE(tipsIn(page.contentView()).empty());
}

TEST_F(TotalChargePageTest, ARefusedClaimChangesNothing) {
    fake.setCode("/getprop/cumulative", "500", "不可领取");
    auto& page = bind<GXTotalChargeCell>("6", tcMenu({tcActivity(0, 0)}));
    page.tableView().layoutVisibleCells();
    auto* row = dynamic_cast<GXTCChildCell*>(page.tableView().cellForRow({0, 0}));
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(tapOn(row->getBtn()));
    settleAll();
    loop.runUntilIdle();
    EXPECT_EQ(requestsTo("/getprop/cumulative").size(), 1u);
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(std::find(shown.begin(), shown.end(), "领取成功") == shown.end());
}

}  // namespace

namespace {

TEST_F(TotalChargePageTest, AFinishedActivityShowsNoCountPlate) {
    struct Case {
        int refresh;
        bool plate;
    };
    for (const Case& c : {Case{5, true}, Case{0, false}, Case{-1, false}, Case{-86400, false}}) {
        SCOPED_TRACE(c.refresh);
        auto& page = bind<GXTotalChargeCell>("6", tcMenu({tcActivity(0, c.refresh)}));
        loop.runUntilIdle();
        EXPECT_EQ(!page.countBg().hidden(), c.plate);
        EXPECT_EQ(!page.countLabel().hidden(), c.plate);
        countdown.cancelWithPrefix("6-");
    }
}

TEST_F(TotalChargePageTest, AReloadWithoutTheSelectedActivityShowsTheFirstAndClaimsUnderIt) {
    auto& page = bind<GXTotalChargeCell>("6", tcMenu({tcActivity(0, 0), tcActivity(1, 0), tcActivity(2, 0)}));
    ASSERT_TRUE(tapOn(page.tab(2)));
    ASSERT_EQ(page.selectList()->ID, "A2");

    bind<GXTotalChargeCell>("6", tcMenu({tcActivity(0, 0)}));
    EXPECT_TRUE(page.tab(0).selected());
    EXPECT_FALSE(page.tab(2).selected());
    EXPECT_EQ(page.ruleLabel().text(), "规则0");
    ASSERT_EQ(page.listArray().size(), 1u);
    EXPECT_EQ(page.listArray()[0]->sendertitle, "活动0");
    page.tableView().layoutVisibleCells();
    auto* row = dynamic_cast<GXTCChildCell*>(page.tableView().cellForRow({0, 0}));
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(tapOn(row->getBtn()));
    settleAll();
    loop.runUntilIdle();
    const auto claims = requestsTo("/getprop/cumulative");
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0]["form"]["good_id"], "full0-0");
    EXPECT_EQ(claims[0]["form"]["remarks"], "A0");

    bind<GXTotalChargeCell>("6", tcMenu(nlohmann::json::array()));
    EXPECT_EQ(page.selectList(), nullptr) << "no activity is left to claim under";
    EXPECT_TRUE(page.listArray().empty());
    EXPECT_FALSE(page.nosetLabel().hidden());
}

}  // namespace
