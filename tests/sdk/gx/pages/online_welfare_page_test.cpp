// The online-welfare page of both orientations in its content table: amounts and minutes, the
// header columns after five and three titles, the ended notice, the one-key claim and where a tip
// goes; the landscape layout and rows kept by an empty title list, the portrait strip, grid, button
// looks and daily gift.
#include "sdk/gx/pages/online_welfare_page.h"
#include "sdk/gx/pages/portrait_online_page.h"

#include "tests/sdk/gx/pages/twin_pages_fixture.h"
#include "tests/support/screen_check.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;

namespace {

// Binds generated title and row lists to the online-welfare page of one orientation and checks
// what the page shows and sends. Column titles and grid rows come from separate lists, and the
// tests empty one at a time because each has its own effect on the page. A claim goes from a row's
// button to a request carrying the row's tid, then comes back as a refresh event in `heard` and a
// message in `shown`. Tests for one orientation bind its concrete page type to check frames,
// button looks and the daily gift.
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
        // The first `open` rules are reached and the first `got` claimed, so `got` should not
        // exceed `open`. With open 2 and got 1, rule 0 is claimed, rule 1 is ready to claim and
        // rules 2 to 4 are not reached.
        for (int i = 0; i < 5; ++i)
            rules.push_back({{"pid", i}, {"is_open", i < open ? 1 : 0}, {"is_get", i < got ? 1 : 0},
                             {"items", {{"mid", std::to_string(i)}, {"name", "奖励"}, {"amount", 1}}}});
        // A row's online_times is in minutes and grows by 30, so row 1 has tid "T1" and 60
        // minutes.
        rows.push_back({{"tid", "T" + std::to_string(r)}, {"online_times", std::to_string(30 * (r + 1))}, {"pay_rules", rules}});
    }
    return rows;
}

// The menu's own online_times is in seconds, unlike the field of the same name in the rows: the
// default 5400 shows as 90 minutes.
nlohmann::json owMenu(JsonList titles, JsonList rows, const std::string& seconds = "5400", int dayGift = 0) {
    return {{"menu_id", "8"}, {"title", "在线福利"}, {"rule_1", "提示"}, {"rule_2", "规则"}, {"day_gift_get", dayGift},
            {"menu_info", {{"total_money", "66"}, {"online_times", seconds}, {"horizontal_title", std::move(titles)},
                           {"list", std::move(rows)}}}};
}

using OnlineWelfarePages = WelfareTwins<GXOnlineWelfareCell, GXPorOnlineWelfareCell>;

using OnlineWelfarePageTest = OnTwins<OnlineWelfarePages>;
using LandOnlineWelfarePageTest = OnLandscape<OnlineWelfarePages>;
using PorOnlinePageTest = OnPortrait<OnlineWelfarePages>;

TEST_P(OnlineWelfarePageTest, AmountsMinutesAndColumnsOnEveryScreen) {
    onEveryScreen([&](const TwinScreen&) {
        withPage("8", owMenu(owTitles(3), owRows(2)), [&](auto& page) {
            EXPECT_EQ(page.moneyLabel().text(), "累计充值：66元");
            EXPECT_EQ(page.countLabel().text(), "累计在线：90分钟");
            for (int i = 0; i < kOnlineSlots; ++i) EXPECT_EQ(page.column(i).hidden(), i >= 3) << i;
            // Titles are multiples of six, so the third column reads 6 * 3 = 18.
            EXPECT_EQ(page.column(2).menuLabel().text(), "18元");
            EXPECT_EQ(page.tableView().numberOfRows(0), 2);
            EXPECT_EQ(page.ruleLabel().text(), "规则");
            EXPECT_EQ(missingArt(images), std::vector<std::string>{});

            // Going from three titles to five on a bound page shows that hidden columns come back.
            // The 59 seconds check that minutes are cut to whole ones and not rounded: 59 gives 0.
            bindAgain(page, "8", owMenu(owTitles(5), owRows(1), "59"));
            for (int i = 0; i < kOnlineSlots; ++i) EXPECT_FALSE(page.column(i).hidden()) << i;
            EXPECT_EQ(page.countLabel().text(), "累计在线：0分钟");
        });
    });
}

TEST_P(OnlineWelfarePageTest, AnEmptyListShowsTheNoticeInsteadOfTheGrid) {
    // Titles are supplied, so the notice can only come from the empty row list.
    withPage("8", owMenu(owTitles(3), nlohmann::json::array()), [&](auto& page) {
        EXPECT_FALSE(page.nosetLabel().hidden());
        EXPECT_TRUE(page.tableView().hidden());
        EXPECT_EQ(page.tableView().numberOfRows(0), 0);
    });
}

TEST_P(OnlineWelfarePageTest, OneKeySendsTheRowsTidAsGoodIdAndRemarkAndOnlyALandscapePageHostsATip) {
    withPage("8", owMenu(owTitles(5), owRows(2)), [&](auto& page) {
        // The second row is used so that its tid, "T1", cannot be mistaken for that of the first.
        // By default one rule is reached and unclaimed, which is what keeps the button enabled.
        auto* row = dynamic_cast<GXOWChildCell*>(page.tableView().cellForRow({0, 1}));
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->getBtn().userInteractionEnabled());
        ASSERT_TRUE(tapOn(row->getBtn()));
        // The second tap comes before the first claim is settled, so two requests show that a
        // claim in progress does not block the button.
        ASSERT_TRUE(tapOn(row->getBtn()));
        settleAll();
        loop.runUntilIdle();
        const auto claims = requestsTo("/getprop/online");
        ASSERT_EQ(claims.size(), 2u) << "taps are not locked";
        EXPECT_EQ(claims[0]["form"]["good_id"], "T1");
        EXPECT_EQ(claims[0]["form"]["remarks"], "T1");
        EXPECT_EQ(claims[0]["form"]["menu_id"], "8");
        // Each of the two claims asks for its own reload; they are not merged into one event.
        ASSERT_EQ(heard.size(), 2u);
        EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
        EXPECT_EQ(heard[0].data, "8");
        EXPECT_EQ(heard[1].type, GXSubviewEventRefresh);
        EXPECT_EQ(heard[1].data, "8");
        EXPECT_EQ(shown.back(), "领取成功");

        ASSERT_TRUE(tapOn(row->slot(2)));
        if (landscape()) {
            // The tip goes one level above the content table and not into it, unlike on the
            // limited-time page, where the page's own content view hosts it.
            EXPECT_EQ(tipsIn(*table().superview()).size(), 1u) << "the view holding the content table";
            EXPECT_TRUE(tipsIn(table()).empty());
        } else {
            EXPECT_EQ(tipsOnScreen(), 0u) << "a page outside the portrait windows shows no tooltip";
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Orientations, OnlineWelfarePageTest, twins(), twinName);

TEST_F(LandOnlineWelfarePageTest, TheMinutesHighlightAndTheLayoutInLandscapeUnits) {
    onEveryScreen([&](const TwinScreen& c) {
        auto& page = bind<GXOnlineWelfareCell>("8", owMenu(owTitles(5), owRows(2)));
        const auto minutes = page.countLabel().attributedText();
        ASSERT_TRUE(minutes.has_value());
        // The highlight starts at character 5, after the four characters of the label and the
        // colon, and covers 4 characters: the two digits of 90 and the two-character unit. A
        // different number of digits would change the length.
        EXPECT_EQ(minutes->attributesAt(5)->second, (platform::ui::TextRange{5, 4}));
        expectFrame(page.ruleLabel().frame(), {c.D(30), c.D(92), c.D(280), c.D(40)}, "rule");
        expectFrame(page.menuBgView().frame(), {c.D(20), c.D(136), c.D(460), c.D(32)}, "header");
        expectFrame(page.tableView().frame(), {c.D(20), c.D(170), c.D(460), c.D(199)}, "grid");
    });
}

TEST_F(LandOnlineWelfarePageTest, AnEmptyTitleListKeepsTheRowsAndAnEmptyListHidesTheHeader) {
    auto& page = bind<GXOnlineWelfareCell>("8", owMenu(owTitles(3), owRows(2)));
    // Four new rows arrive with no titles, and the bind leaves titles and rows alike untouched:
    // the grid keeps its 2 rows and the first column its old text.
    bind<GXOnlineWelfareCell>("8", owMenu(nlohmann::json::array(), owRows(4)));
    EXPECT_EQ(page.tableView().numberOfRows(0), 2) << "the previous rows stay";
    EXPECT_EQ(page.listArray().size(), 2u);
    EXPECT_EQ(page.column(0).menuLabel().text(), "6元");

    // The opposite case: titles without rows are accepted, and the notice replaces both the header
    // and the grid.
    bind<GXOnlineWelfareCell>("8", owMenu(owTitles(3), nlohmann::json::array()));
    EXPECT_FALSE(page.nosetLabel().hidden());
    EXPECT_TRUE(page.menuBgView().hidden());
    EXPECT_TRUE(page.tableView().hidden());
}

TEST_F(PorOnlinePageTest, StripGridAmountsAndRowsInPortraitUnits) {
    onEveryScreen([&](const TwinScreen& c) {
        auto& page = bind<GXPorOnlineWelfareCell>("8", owMenu(owTitles(3), owRows(2)));
        expectFrame(page.scrollView().frame(), c.D({22, 95, 325, 20}), "strip");
        // The content size is not scaled, while the strip's frame is, so these two values are
        // compared without c.D.
        EXPECT_EQ(page.scrollView().contentSize().width, 320) << "points on every screen";
        EXPECT_EQ(page.scrollView().contentSize().height, 25);
        // Columns start at 38 and step by 50, so the fifth runs from 238 to 288, inside the
        // strip's width of 325.
        for (int i = 0; i < kOnlineSlots; ++i) expectFrame(page.column(i).frame(), c.D({38 + 50.0 * i, 0, 50, 20}), "column");
        expectFrame(page.moneyBg().frame(), c.D({185, 30, 159, 16}), "money plate");
        expectFrame(page.countBg().frame(), c.D({185, 48, 159, 16}), "count plate");
        // The strip ends at 95 + 20 = 115, which leaves a gap of two points above the grid.
        expectFrame(page.tableView().frame(), c.D({22, 117, 325, 348}), "grid");
        EXPECT_NEAR(page.tableView().rowHeight(), c.D(78), 1e-9);
        EXPECT_NEAR(*page.moneyLabel().attributedText()->runs().at(0).attributes.fontSize, c.D(11), 1e-9);
        EXPECT_NEAR(*page.countLabel().attributedText()->runs().at(0).attributes.fontSize, c.D(12), 1e-9);
        expectPortraitBottomTip(page.bottomTipLabel(), "提示", c.f);

        auto* row = dynamic_cast<GXPorOWChildCell*>(page.tableView().cellForRow({0, 1}));
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->portrait());
        expectFrame(row->getBtn().frame(), c.D({287, 14, 36, 48}), "one key");
        EXPECT_EQ(row->getBtn().currentTitle(), "一键\n领取");
        for (int i = 0; i < kOnlineSlots; ++i) {
            // Slots start two points left of the header columns, while the dividers share the
            // columns' x. The last slot ends at 36 + 200 + 50 = 286, just short of the claim
            // button at 287.
            expectFrame(row->slot(i).frame(), c.D({36 + 50.0 * i, 12, 50, 66}), "slot");
            expectFrame(row->divider(i).frame(), c.D({38 + 50.0 * i, 0, 2, 76}), "divider");
        }
        // Row 1 carries 60 minutes, and the title breaks before the number.
        EXPECT_EQ(row->titleLabel().text(), "累计在线\n60分钟");
    });
}

TEST_F(PorOnlinePageTest, TheButtonLooksByWhatIsLeftToClaim) {
    struct Case {
        int open, got;
        const char* art;
        std::uint32_t color;
        bool taps;
    };
    // One reward is left to claim in the first case, none in the second because both are claimed,
    // and none in the third because nothing is reached. The last two share the disabled look.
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
        // The mask on the first slot tells the two disabled cases apart: it shows once rule 0 is
        // claimed and stays hidden when nothing is reached.
        EXPECT_EQ(row->slot(0).maskingIcon().hidden(), c.got == 0);
    }
}

TEST_F(PorOnlinePageTest, AnEmptyListShowsOnlyTheNoticeAndAnotherMenuChangesNothing) {
    auto& page = bind<GXPorOnlineWelfareCell>("8", owMenu(owTitles(5), nlohmann::json::array()));
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (const platform::ui::View* v : {static_cast<const platform::ui::View*>(&page.scrollView()),
                                        static_cast<const platform::ui::View*>(&page.moneyBg()),
                                        static_cast<const platform::ui::View*>(&page.countBg())})
        EXPECT_TRUE(v->hidden());
    // Menu "9" has full titles and rows, so the grid would appear if the page accepted a menu it
    // is not bound to.
    store(menus, "9", owMenu(owTitles(5), owRows(2)));
    page.binDataWithEvent("9", menus, 0);
    EXPECT_TRUE(page.tableView().hidden());
    EXPECT_EQ(page.tableView().numberOfRows(0), 0);
}

// The portrait window on a notched landscape screen is the smallest the page gets (its canvas
// scaled to the safe area's 354 points); there the demo's rule breaks on two lines.
TEST_F(PorOnlinePageTest, ARuleOnTwoLinesStaysClearOfTheCountPlateAndTheStrip) {
    // The bottom inset of 21 leaves 375 - 21 = 354 points of height, and dividing by the canvas
    // height of 667 gives a scale of about 0.53.
    useScreen({"812x375", {{0, 0, 812, 375}, 3, Orientation::Portrait, {0, 44, 21, 44}}, 354.0 / 667});
    nlohmann::json menu = owMenu(owTitles(4), owRows(3));
    menu["rule_2"] = "累计在线并充值达到条件即可一键领取。";
    auto& page = bind<GXPorOnlineWelfareCell>("8", menu);
    const platform::ui::Label& rule = page.ruleLabel();
    // The height at the label's real width is compared with the height at a width of 1000, where
    // the text fits on one line. Without this guard, the overlap check below could pass on a rule
    // that never wrapped.
    ASSERT_GT(rule.sizeThatFits(*kit.fonts, rule.bounds().size.width).height,
              1.5 * rule.sizeThatFits(*kit.fonts, 1000).height) << "the rule breaks";
    const auto findings = platform::ui::testing::checkShownScreen(app.windows(), *kit.fonts, images);
    // Only findings about the rule label count here; those about other views do not fail this
    // test.
    EXPECT_EQ(platform::ui::testing::findingsAbout(findings, {"gx.porpage.rule"}), std::vector<std::string>{});
}

TEST_F(PorOnlinePageTest, TheDailyGiftIsAt305WhenBoundTakenAnd307RightAfterAClaim) {
    auto& taken = bind<GXPorOnlineWelfareCell>("8", owMenu(owTitles(5), owRows(1), "5400", 1));
    expectFrame(taken.dayGiftImage().frame(), {305, 470, 68, 55}, "bound taken");
    dailyGiftIsTaken(taken);

    // Binding an unclaimed gift after a taken one must bring back the claimable frame, so the
    // taken state does not carry over between binds.
    auto& page = bind<GXPorOnlineWelfareCell>("8", owMenu(owTitles(5), owRows(1), "5400", 0));
    expectFrame(page.dayGiftImage().frame(), {313, 465, 62, 60}, "claimable");
    ASSERT_TRUE(tapOn(page.dayGiftImage()));
    settleAll();
    loop.runUntilIdle();
    ASSERT_EQ(requestsTo("/getprop/daymenu").size(), 1u);
    // The x differs by two points from the 305 of a gift bound as taken, though size and y agree.
    // Both values are pinned, so the two paths cannot share one frame without changing this test.
    expectFrame(page.dayGiftImage().frame(), {307, 470, 68, 55}, "right after the claim");
    dailyGiftIsTaken(page);
    // The single event belongs to the claim; binding the page twice adds none.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].data, "8");
}

}  // namespace

