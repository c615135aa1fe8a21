// The portrait online-welfare page in the portrait content table: the header strip and grid in
// portrait units, amounts, the portrait rows and their button looks, the ended notice alone, the
// one-key claim, the daily gift's places and no tooltip without a portrait window.
#include "sdk/gx/pages/portrait_online_page.h"

#include "tests/sdk/gx/pages/portrait_pages_fixture.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;

namespace {

// Titles grow in steps of six, so index 0 gives "6元" and index 2 gives "18元". The count decides
// how many header columns have a title.
nlohmann::json owTitles(int count) {
    nlohmann::json titles = nlohmann::json::array();
    for (int i = 0; i < count; ++i) titles.push_back({{"id", i}, {"title", std::to_string(6 * (i + 1)) + "元"}});
    return titles;
}

// Rows of five rules; `open` of them reached, `got` of those claimed.
nlohmann::json owRows(int count, int open = 1, int got = 0) {
    nlohmann::json rows = nlohmann::json::array();
    for (int r = 0; r < count; ++r) {
        nlohmann::json rules = nlohmann::json::array();
        // The first `open` rules are reached and the first `got` are claimed, both counted from
        // index 0. Callers keep `got` no larger than `open`, so no rule is claimed before it is
        // reached.
        for (int i = 0; i < 5; ++i)
            rules.push_back({{"pid", i}, {"is_open", i < open ? 1 : 0}, {"is_get", i < got ? 1 : 0},
                             {"items", {{"mid", std::to_string(i)}, {"name", "奖励"}, {"amount", 1}}}});
        // Row r has the id "T" plus r and a time of 30 * (r + 1), so row 1 is "T1" with "60". This
        // time is shown as minutes.
        rows.push_back({{"tid", "T" + std::to_string(r)}, {"online_times", std::to_string(30 * (r + 1))}, {"pay_rules", rules}});
    }
    return rows;
}

// The menu's own online_times is in seconds, unlike the rows' times: "5400" is shown as 90
// minutes.
nlohmann::json owMenu(nlohmann::json titles, nlohmann::json rows, int dayGift = 0) {
    return {{"menu_id", "8"}, {"title", "在线福利"}, {"rule_1", "提示"}, {"rule_2", "规则"}, {"day_gift_get", dayGift},
            {"menu_info", {{"total_money", "66"}, {"online_times", "5400"}, {"horizontal_title", std::move(titles)},
                           {"list", std::move(rows)}}}};
}

// Each test starts with a fresh table on the 375x667 screen and an empty list of heard events.
struct PorOnlinePageTest : ::testing::Test, PortraitPagesFixture {};

// Repeats all checks on both portrait screens with a new table each time. Frames and font sizes
// scale with the factor; the strip's content size is the exception.
TEST_F(PorOnlinePageTest, StripGridAmountsAndRowsInPortraitUnits) {
    for (const PorCase& c : porCases()) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        makeTable();
        auto& page = bind<GXPorOnlineWelfareCell>("8", owMenu(owTitles(3), owRows(2)));
        expectFrame(page.scrollView().frame(), c.P({22, 95, 325, 20}), "strip");
        // The content size stays at 320 by 25 while the frame scales, so on the larger screen the
        // frame, about 499 wide, is wider than its content.
        EXPECT_EQ(page.scrollView().contentSize().width, 320) << "points on every screen";
        EXPECT_EQ(page.scrollView().contentSize().height, 25);
        for (int i = 0; i < kOnlineSlots; ++i) {
            // Columns stand 50 units apart from 38, which puts column 2 at 138. The frames of
            // hidden columns are checked as well.
            expectFrame(page.column(i).frame(), c.P({38 + 50.0 * i, 0, 50, 20}), "column");
            // Only three titles were bound, so the slots from index 3 on must be hidden.
            EXPECT_EQ(page.column(i).hidden(), i >= 3);
        }
        EXPECT_EQ(page.column(2).menuLabel().text(), "18元");
        expectFrame(page.moneyBg().frame(), c.P({185, 30, 159, 16}), "money plate");
        expectFrame(page.countBg().frame(), c.P({185, 48, 159, 16}), "count plate");
        expectFrame(page.tableView().frame(), c.P({22, 117, 325, 348}), "grid");
        EXPECT_NEAR(page.tableView().rowHeight(), c.P(78), 1e-9);
        EXPECT_EQ(page.moneyLabel().text(), "累计充值：66元");
        // The font size is read from the first text run and must grow with the screen: 11 units
        // become about 16.9 on the larger one.
        EXPECT_NEAR(*page.moneyLabel().attributedText()->runs().at(0).attributes.fontSize, c.P(11), 1e-9);
        EXPECT_EQ(page.countLabel().text(), "累计在线：90分钟");
        EXPECT_NEAR(*page.countLabel().attributedText()->runs().at(0).attributes.fontSize, c.P(12), 1e-9);
        expectPortraitBottomTip(page.bottomTipLabel(), "提示", c.f);
        EXPECT_EQ(page.ruleLabel().text(), "规则");

        // The second row is used so that its texts and places can't be confused with those of row
        // 0.
        auto* row = dynamic_cast<GXPorOWChildCell*>(page.tableView().cellForRow({0, 1}));
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->portrait());
        expectFrame(row->getBtn().frame(), c.P({287, 14, 36, 48}), "one key");
        EXPECT_EQ(row->getBtn().currentTitle(), "一键\n领取");
        for (int i = 0; i < kOnlineSlots; ++i) {
            // Slots start at 36 and dividers at 38, both in steps of 50, so each divider stands
            // two units inside its slot's left edge.
            expectFrame(row->slot(i).frame(), c.P({36 + 50.0 * i, 12, 50, 66}), "slot");
            expectFrame(row->divider(i).frame(), c.P({38 + 50.0 * i, 0, 2, 76}), "divider");
        }
        EXPECT_EQ(row->titleLabel().text(), "累计在线\n60分钟");
        EXPECT_EQ(missingArt(images), std::vector<std::string>{});
    }
}

// The button is live only while a reached rule is unclaimed: 2 open with 1 claimed leaves one, 2
// with 2 leaves none, and 0 with 0 has nothing reached. The last two share one look.
TEST_F(PorOnlinePageTest, TheButtonLooksByWhatIsLeftToClaim) {
    struct Case {
        int open, got;
        const char* art;
        std::uint32_t color;
        bool taps;
    };
    for (const Case& c : {Case{2, 1, "GXFUNSDK.bundle/portrait/online_btn_normal", 0xFFFFFF, true},
                          Case{2, 2, "GXFUNSDK.bundle/portrait/online_btn_disabled", 0x555454, false},
                          Case{0, 0, "GXFUNSDK.bundle/portrait/online_btn_disabled", 0x555454, false}}) {
        SCOPED_TRACE(std::to_string(c.open) + " open, " + std::to_string(c.got) + " claimed");
        auto& page = bind<GXPorOnlineWelfareCell>("8", owMenu(owTitles(5), owRows(1, c.open, c.got)));
        auto* row = dynamic_cast<GXPorOWChildCell*>(page.tableView().cellForRow({0, 0}));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->getBtn().currentBackgroundImageName(), c.art);
        EXPECT_EQ(row->getBtn().currentTitleColor().text(), platform::ui::Color::hex(c.color).text());
        EXPECT_EQ(row->getBtn().userInteractionEnabled(), c.taps);
        // Rule 0 is the first to be claimed, so slot 0 shows its mask as soon as the claimed count
        // is above zero.
        EXPECT_EQ(row->slot(0).maskingIcon().hidden(), c.got == 0);
    }
}

TEST_F(PorOnlinePageTest, AnEmptyListShowsOnlyTheNoticeAndAnotherMenuChangesNothing) {
    auto& page = bind<GXPorOnlineWelfareCell>("8", owMenu(owTitles(5), nlohmann::json::array()));
    EXPECT_FALSE(page.nosetLabel().hidden());
    // The four views have different types, and a braced list in a range-for needs one common type,
    // hence the casts to the base view.
    for (const platform::ui::View* v : {static_cast<const platform::ui::View*>(&page.scrollView()),
                                        static_cast<const platform::ui::View*>(&page.moneyBg()),
                                        static_cast<const platform::ui::View*>(&page.countBg()),
                                        static_cast<const platform::ui::View*>(&page.tableView())})
        EXPECT_TRUE(v->hidden());
    // Menu "9" has two rows. If the page, bound for "8", took it over, the table would appear and
    // count them.
    store(menus, "9", owMenu(owTitles(5), owRows(2)));
    page.binDataWithEvent("9", menus, 0);
    EXPECT_TRUE(page.tableView().hidden());
    EXPECT_EQ(page.tableView().numberOfRows(0), 0);
}

TEST_F(PorOnlinePageTest, OneKeyClaimsTheRowAndNoTipWithoutAPortraitWindow) {
    auto& page = bind<GXPorOnlineWelfareCell>("8", owMenu(owTitles(5), owRows(2)));
    // owRows leaves rule 0 reached and unclaimed by default, so this row's button accepts the tap.
    auto* row = dynamic_cast<GXPorOWChildCell*>(page.tableView().cellForRow({0, 1}));
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(tapOn(row->getBtn()));
    settleAll();
    loop.runUntilIdle();
    const auto claims = requestsTo("/getprop/online");
    ASSERT_EQ(claims.size(), 1u);
    // The row's tid is sent as both good_id and remarks; "T1" shows that the tapped row was
    // claimed and not the first.
    EXPECT_EQ(claims[0]["form"]["good_id"], "T1");
    EXPECT_EQ(claims[0]["form"]["remarks"], "T1");
    EXPECT_EQ(claims[0]["form"]["menu_id"], "8");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[0].data, "8");
    EXPECT_EQ(shown.back(), "领取成功");

    // The fixture only records the refresh and binds nothing new, so the row found before the
    // claim is tapped again here.
    ASSERT_TRUE(tapOn(row->slot(2)));
    EXPECT_EQ(tipsOnScreen(), 0u);
}

// The taken button has two places: x is 305 when the data already says taken, and 307 when a claim
// has just turned it. Merging the two into one frame would break this test.
TEST_F(PorOnlinePageTest, TheDailyGiftIsAt305WhenBoundTakenAnd307RightAfterAClaim) {
    auto& taken = bind<GXPorOnlineWelfareCell>("8", owMenu(owTitles(5), owRows(1), 1));
    expectFrame(taken.dayGiftImage().frame(), {305, 470, 68, 55}, "bound taken");
    dailyGiftIsTaken(taken);

    auto& page = bind<GXPorOnlineWelfareCell>("8", owMenu(owTitles(5), owRows(1), 0));
    // This binding follows a taken one, so the button must also return to its claimable place and
    // accept taps again.
    expectFrame(page.dayGiftImage().frame(), {313, 465, 62, 60}, "claimable");
    ASSERT_TRUE(tapOn(page.dayGiftImage()));
    settleAll();
    loop.runUntilIdle();
    ASSERT_EQ(requestsTo("/getprop/daymenu").size(), 1u);
    expectFrame(page.dayGiftImage().frame(), {307, 470, 68, 55}, "right after the claim");
    dailyGiftIsTaken(page);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].data, "8");
}

}  // namespace
