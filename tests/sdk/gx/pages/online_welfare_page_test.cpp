// The online-welfare page in the content table: amounts and minutes, header columns after five and
// three titles, rows kept by an empty title list, the one-key claim and the tip's host.
#include "sdk/gx/pages/online_welfare_page.h"

#include "tests/sdk/gx/pages/child_cells_fixture.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;

namespace {

nlohmann::json owTitles(int count) {
    nlohmann::json titles = nlohmann::json::array();
    for (int i = 0; i < count; ++i) titles.push_back({{"id", i}, {"title", std::to_string(6 * (i + 1)) + "元"}});
    return titles;
}

nlohmann::json owRows(int count) {
    nlohmann::json rows = nlohmann::json::array();
    for (int r = 0; r < count; ++r) {
        nlohmann::json rules = nlohmann::json::array();
        for (int i = 0; i < 5; ++i)
            rules.push_back({{"pid", i}, {"is_open", i == 0 ? 1 : 0}, {"is_get", 0},
                             {"items", {{"mid", std::to_string(i)}, {"name", "奖励"}, {"amount", 1}}}});
        rows.push_back({{"tid", "T" + std::to_string(r)}, {"online_times", std::to_string(30 * (r + 1))}, {"pay_rules", rules}});
    }
    return rows;
}

nlohmann::json owMenu(nlohmann::json titles, nlohmann::json rows, const std::string& seconds = "5400") {
    return {{"menu_id", "8"}, {"title", "在线福利"}, {"rule_1", "提示"}, {"rule_2", "规则"}, {"day_gift_get", 0},
            {"menu_info", {{"total_money", "66"}, {"online_times", seconds}, {"horizontal_title", std::move(titles)},
                           {"list", std::move(rows)}}}};
}

struct OnlineWelfarePageTest : ::testing::Test, WelfarePagesFixture {};

TEST_F(OnlineWelfarePageTest, AmountsMinutesAndTheLayout) {
    for (const LandCase& c : landCases()) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        makeTable();
        auto& page = bind<GXOnlineWelfareCell>("8", owMenu(owTitles(5), owRows(2)));
        EXPECT_EQ(page.moneyLabel().text(), "累计充值：66元");
        EXPECT_EQ(page.countLabel().text(), "累计在线：90分钟");
        const auto minutes = page.countLabel().attributedText();
        ASSERT_TRUE(minutes.has_value());
        EXPECT_EQ(minutes->attributesAt(5)->second, (platform::ui::TextRange{5, 4}));
        expectFrame(page.ruleLabel().frame(), {c.L(30), c.L(92), c.L(280), c.L(40)}, "rule");
        expectFrame(page.menuBgView().frame(), {c.L(20), c.L(136), c.L(460), c.L(32)}, "header");
        expectFrame(page.tableView().frame(), {c.L(20), c.L(170), c.L(460), c.L(199)}, "grid");
        EXPECT_EQ(page.tableView().numberOfRows(0), 2);
        EXPECT_EQ(missingArt(images), std::vector<std::string>{});
    }
    auto& page = bind<GXOnlineWelfareCell>("8", owMenu(owTitles(5), owRows(1), "59"));
    EXPECT_EQ(page.countLabel().text(), "累计在线：0分钟");
}

TEST_F(OnlineWelfarePageTest, ThreeTitlesHideTwoColumnsAndAnEmptyTitleListKeepsTheRows) {
    auto& page = bind<GXOnlineWelfareCell>("8", owMenu(owTitles(5), owRows(3)));
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(page.column(i).hidden()) << i;
    bind<GXOnlineWelfareCell>("8", owMenu(owTitles(3), owRows(2)));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(page.column(i).hidden(), i >= 3) << i;
    EXPECT_EQ(page.column(2).menuLabel().text(), "18元");
    EXPECT_EQ(page.tableView().numberOfRows(0), 2);

    bind<GXOnlineWelfareCell>("8", owMenu(nlohmann::json::array(), owRows(4)));
    EXPECT_EQ(page.tableView().numberOfRows(0), 2) << "the previous rows stay";
    EXPECT_EQ(page.listArray().size(), 2u);
    EXPECT_EQ(page.column(0).menuLabel().text(), "6元");

    bind<GXOnlineWelfareCell>("8", owMenu(owTitles(3), nlohmann::json::array()));
    EXPECT_FALSE(page.nosetLabel().hidden());
    EXPECT_TRUE(page.menuBgView().hidden());
    EXPECT_TRUE(page.tableView().hidden());
}

TEST_F(OnlineWelfarePageTest, OneKeySendsTheRowsTidAsGoodIdAndRemarkAndATipGoesBesideTheTable) {
    auto& page = bind<GXOnlineWelfareCell>("8", owMenu(owTitles(5), owRows(2)));
    auto* row = dynamic_cast<GXOWChildCell*>(page.tableView().cellForRow({0, 1}));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->getBtn().userInteractionEnabled());
    ASSERT_TRUE(tapOn(row->getBtn()));
    ASSERT_TRUE(tapOn(row->getBtn()));
    settleAll();
    loop.runUntilIdle();
    const auto claims = requestsTo("/getprop/online");
    ASSERT_EQ(claims.size(), 2u);
    EXPECT_EQ(claims[0]["form"]["good_id"], "T1");
    EXPECT_EQ(claims[0]["form"]["remarks"], "T1");
    EXPECT_EQ(claims[0]["form"]["menu_id"], "8");
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[1].data, "8");
    EXPECT_EQ(shown.back(), "领取成功");

    ASSERT_TRUE(tapOn(row->slot(2)));
    EXPECT_EQ(tipsIn(*table->tableView()->superview()).size(), 1u) << "the view holding the content table";
    EXPECT_TRUE(tipsIn(*table->tableView()).empty());
}

}  // namespace
