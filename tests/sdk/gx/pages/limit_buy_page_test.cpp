// The limited-buy page on the content table: its layout, the pack rows with their price buttons,
// countdown texts and keys, the level-gate line, the buy and expiry events, a reused row that keeps
// to its own pack's time, and the daily free gift.
#include "sdk/gx/pages/limit_buy_page.h"

#include "sdk/gx/views/common_gift_view.h"
#include "sdk/gx/views/prop_buttons.h"

#include "tests/sdk/gx/pages/pages_fixture.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;

namespace {

nlohmann::json pack(const std::string& id, const std::string& name, std::int64_t lost, int buy = 0, int items = 2) {
    return {{"good_id", id},   {"good_name", name}, {"money", "6"},
            {"lost_time", lost}, {"is_buy", buy},    {"items", prizes(items)}};
}

nlohmann::json limitBuyMenu(nlohmann::json packs, int dayGift = 0) {
    return {{"menu_id", "7"},
            {"title", "限购礼包"},
            {"rule_1", "每日限购"},
            {"rule_2", "等级礼包规则"},
            {"day_gift_get", dayGift},
            {"menu_info", {{"list", std::move(packs)}}}};
}

struct LimitBuyPageTest : ::testing::Test, PagesFixture {
    std::unique_ptr<GXJHRightBaseController> table;
    MenuTable menus;

    LimitBuyPageTest() {
        GiftPageTable pages;
        addLimitBuyPages(pages);
        table = contentTable(std::move(pages));
        table->setUserInfo(sampleRole());
        listen(*table);
    }
    GXJHLimitBuyCell& bind(const nlohmann::json& data) {
        store(menus, "7", data);
        table->bindViewWithEvent("7", menus, 0);
        loop.runUntilIdle();
        auto* page = dynamic_cast<GXJHLimitBuyCell*>(table->currentPage());
        EXPECT_NE(page, nullptr);
        page->tableView().layoutVisibleCells();
        return *page;
    }
    static GXLimitBuyChildCell* row(GXJHLimitBuyCell& page, int index) {
        return dynamic_cast<GXLimitBuyChildCell*>(page.tableView().cellForRow({0, index}));
    }
    static std::string titleOf(const platform::ui::Button& button) {
        const auto* title = button.currentAttributedTitle();
        return title ? title->utf8() : "";
    }
};

TEST_F(LimitBuyPageTest, ThePageAndItsRowsFollowTheLayoutTable) {
    for (const LandCase& c : landCases()) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        GiftPageTable pages;
        addLimitBuyPages(pages);
        table = contentTable(std::move(pages));
        auto& page = bind(limitBuyMenu({pack("101", "A", 3725), pack("102", "B", 60)}));
        EXPECT_EQ(page.titleLabel().text(), "限购礼包");
        EXPECT_NEAR(page.titleLabel().frame().minX(), c.L(30), 1e-9);
        EXPECT_NEAR(page.titleLabel().frame().minY(), c.L(62), 1e-9);
        EXPECT_GT(page.titleLabel().frame().size.width, 0);
        EXPECT_EQ(page.topTipLabel().text(), "每日限购");
        EXPECT_EQ(page.ruleLabel().text(), "等级礼包规则");
        expectFrame(page.tableView().frame(), {c.L(20), c.L(130), c.L(465), c.L(207)}, "tableView");
        expectFrame(page.bottomTipBg().frame(), {c.L(150), c.L(341), c.L(217), c.L(8)}, "bottomTipBg");
        expectFrame(page.nolistLabel().frame(), {c.L(150), c.L(180), c.L(480), c.L(46)}, "nolistLabel");
        EXPECT_EQ(page.tableView().separatorStyle(), platform::ui::SeparatorStyle::None);
        EXPECT_EQ(page.tableView().numberOfRows(0), 2);
        EXPECT_NEAR(page.tableView().frameFor({0, 1}).minY(), c.L(105), 1e-9);
        EXPECT_TRUE(page.nolistLabel().hidden());
        EXPECT_TRUE(page.nosetLabel().hidden());

        GXLimitBuyChildCell* first = row(page, 0);
        ASSERT_NE(first, nullptr);
        expectFrame(first->contentBg().frame(), {0, 0, c.L(465), c.L(105)}, "contentBg");
        expectFrame(first->titleLabel().frame(), {c.L(10), c.L(20), c.L(80), c.L(40)}, "titleLabel");
        expectFrame(first->countLabel().frame(), {c.L(10), c.L(60), c.L(80), c.L(20)}, "countLabel");
        expectFrame(first->scrollView().frame(), {c.L(90), c.L(25), c.L(270), c.L(65)}, "scrollView");
        expectFrame(first->getBtn().frame(), {c.L(375), c.L(40), c.L(75), c.L(26)}, "getBtn");
        EXPECT_EQ(first->titleLabel().text(), "A");
        EXPECT_EQ(first->countLabel().text(), "01:02:05");
        ASSERT_EQ(first->scrollView().subviews().size(), 2u);
        expectFrame(first->scrollView().subviews()[1]->frame(), {c.L(60), 0, c.L(56), c.L(65)}, "second tile");
        EXPECT_FALSE(first->scrollView().subviews()[1]->userInteractionEnabled());
        EXPECT_NEAR(first->scrollView().contentSize().width, c.L(120), 1e-9);
        table->tableView()->removeFromSuperview();
        countdown.cancelAll();
    }
    EXPECT_EQ(missingArt(images), std::vector<std::string>{});
}

TEST_F(LimitBuyPageTest, TimeTextsShowHoursMinutesAndSecondsOfTheDay) {
    const std::vector<std::pair<double, std::string>> cases = {
        {3725, "01:02:05"}, {90061, "01:01:01"}, {86399, "23:59:59"}, {86400, "00:00:00"}, {9.7, "00:00:09"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(limitBuyTimeText(seconds), text) << seconds;
}

TEST_F(LimitBuyPageTest, PriceButtonsAndCountdownsFollowThePacksState) {
    struct Case {
        std::int64_t lost;
        int buy;
        bool counts;
        bool buyable;
        std::string title;
        std::string time;
    };
    const std::vector<Case> cases = {
        {86399, 0, true, true, "6元购买", "23:59:59"},
        {86400, 0, true, true, "6元购买", "00:00:00"},
        {0, 0, false, true, "6元购买", ""},
        {-5, 0, false, true, "6元购买", ""},
        {1000000000000, 0, true, true, "6元购买", "00:00:00"},  // a year, the server's longest
        {3725, 1, false, false, "已购买", ""},
        {3725, 2, false, true, "6元购买", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("lost " + std::to_string(c.lost) + " buy " + std::to_string(c.buy));
        countdown.cancelAll();
        // A running key that a bought or finished pack cancels.
        countdown.time(500, [](double) {}, [](const std::string&) {}, "7-101Axg");
        // A new table each case, so that no row kept an earlier case's time.
        GiftPageTable pages;
        addLimitBuyPages(pages);
        table = contentTable(std::move(pages));
        auto& page = bind(limitBuyMenu({pack("101", "A", c.lost, c.buy)}));
        GXLimitBuyChildCell* first = row(page, 0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->timeKey(), "7-101Axg");
        EXPECT_EQ(countdown.checkExistTimer("7-101Axg"), c.counts);
        EXPECT_EQ(first->countLabel().text(), c.time);
        EXPECT_EQ(titleOf(first->getBtn()), c.title);
        EXPECT_EQ(first->getBtn().userInteractionEnabled(), c.buyable);
        EXPECT_EQ(first->getBtn().currentBackgroundImageName(),
                  c.buyable ? "GXFUNSDK.bundle/gifts/time_btn_normal" : "GXFUNSDK.bundle/gifts/time_btn_disabled");
        table->tableView()->removeFromSuperview();
    }
}

TEST_F(LimitBuyPageTest, TheCountdownTicksAndItsEndAsksForAReload) {
    auto& page = bind(limitBuyMenu({pack("101", "A", 2)}));
    GXLimitBuyChildCell* first = row(page, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->countLabel().text(), "00:00:02");
    loop.advance(1);
    loop.runUntilIdle();
    EXPECT_EQ(first->countLabel().text(), "00:00:01");
    EXPECT_TRUE(heard.empty());
    loop.advance(1);
    loop.runUntilIdle();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[0].data, "A");
    EXPECT_EQ(heard[0].menu, "7");
    EXPECT_EQ(first->countLabel().text(), "00:00:01") << "the end writes no text";
}

TEST_F(LimitBuyPageTest, ThePriceButtonSendsThePackOnEveryTap) {
    bind(limitBuyMenu({pack("101", "A", 100)}));
    ASSERT_TRUE(tap("gx.limitbuy.pack.buy"));
    ASSERT_TRUE(tap("gx.limitbuy.pack.buy"));
    ASSERT_EQ(heard.size(), 2u);
    for (const auto& event : heard) {
        EXPECT_EQ(event.type, GXSubviewEventBuy);
        EXPECT_EQ(event.menu, "7");
        EXPECT_EQ(event.data, (nlohmann::json{{"remarks", "101"}, {"good_id", "101"}, {"money", "6"}, {"title", "A"}}));
    }
}

TEST_F(LimitBuyPageTest, AnEmptyListShowsTheLevelGateAndPacksHideItAgain) {
    auto& page = bind(limitBuyMenu(nlohmann::json::array()));
    EXPECT_FALSE(page.nolistLabel().hidden());
    EXPECT_EQ(page.tableView().numberOfRows(0), 0);
    const auto& gate = page.nolistLabel().attributedText();
    ASSERT_TRUE(gate.has_value());
    EXPECT_EQ(gate->plainText(), std::string("\xEF\xBF\xBC") + GXJHLimitBuyCell::kLevelGate);
    EXPECT_EQ(page.nolistLabel().style().color, platform::ui::Color::rgb(0x88, 0x62, 0x45));
    bind(limitBuyMenu({pack("101", "A", 100)}));
    EXPECT_TRUE(page.nolistLabel().hidden());
    EXPECT_EQ(page.tableView().numberOfRows(0), 1);

    // Another menu id leaves the page as it was.
    MenuTable other;
    store(other, "3", limitBuyMenu(nlohmann::json::array()));
    page.binDataWithEvent("3", other, 0);
    EXPECT_TRUE(page.nolistLabel().hidden());
    EXPECT_EQ(page.listArray().size(), 1u);
    EXPECT_EQ(page.titleLabel().text(), "限购礼包");
}

TEST_F(LimitBuyPageTest, APackWithoutItemsShowsAnEmptyStrip) {
    auto& page = bind(limitBuyMenu({pack("101", "A", 100, 0, 3)}));
    EXPECT_EQ(row(page, 0)->scrollView().subviews().size(), 3u);
    bind(limitBuyMenu({pack("101", "A", 100, 0, 0)}));
    EXPECT_TRUE(row(page, 0)->scrollView().subviews().empty()) << "the old tiles go";
    EXPECT_EQ(row(page, 0)->scrollView().contentSize().width, 0);
}

TEST_F(LimitBuyPageTest, ARowBoundToAnotherPackShowsOnlyThatPacksTime) {
    std::vector<HeardEvent> rowEvents;
    const auto packFrom = [](const nlohmann::json& json) { return modelFrom<List>(json); };
    // Hold the row in a shared pointer, as the table does: the countdowns reach it weakly.
    auto row = std::make_shared<GXLimitBuyChildCell>(services);
    row->setEventHandlerBlock([&](int type, const nlohmann::json& data) { rowEvents.push_back({type, data, ""}); });
    row->binData(packFrom(pack("101", "A", 100)));
    loop.runUntilIdle();
    EXPECT_EQ(row->countLabel().text(), "00:01:40");

    // Reused for a pack that does not count: A's ticks leave its label.
    row->binData(packFrom(pack("102", "B", 0)));
    EXPECT_EQ(row->timeKey(), "7-102Bxg");
    EXPECT_EQ(row->countLabel().text(), "") << "A's time is not B's";
    loop.advance(1);
    loop.runUntilIdle();
    EXPECT_EQ(row->countLabel().text(), "");
    EXPECT_TRUE(countdown.checkExistTimer("7-101Axg")) << "A still counts";

    // Reused for a counting pack: only its own ticks show.
    row->binData(packFrom(pack("103", "C", 30)));
    loop.runUntilIdle();
    for (int i = 0; i < 5; ++i) {
        loop.advance(1);
        loop.runUntilIdle();
        EXPECT_EQ(row->countLabel().text(), limitBuyTimeText(30 - 1 - i));
    }

    // A's end still asks for a reload.
    loop.advance(100);
    loop.runUntilIdle();
    std::vector<std::string> ended;
    for (const auto& e : rowEvents)
        if (e.type == GXSubviewEventRefresh) ended.push_back(e.data.get<std::string>());
    EXPECT_EQ(ended, (std::vector<std::string>{"C", "A"}));
}

TEST_F(LimitBuyPageTest, TheDailyFreeGiftOfMenuSeven) {
    auto& page = bind(limitBuyMenu({pack("101", "A", 100)}, 1));
    EXPECT_EQ(page.dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/mall/img_float_giftgeted");
    expectFrame(page.dayGiftImage().frame(), {478, 305, 68, 55}, "taken");
    bind(limitBuyMenu({pack("101", "A", 100)}, 0));
    EXPECT_TRUE(page.dayGiftImage().userInteractionEnabled());
    ASSERT_TRUE(tap("gx.page.dayGift"));
    settleAll();
    const auto posts = requestsTo("/getprop/daymenu");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0]["form"]["menu_id"], "7");
    EXPECT_EQ(page.dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/mall/img_float_giftgeted");
    expectFrame(page.dayGiftImage().frame(), {478, 305, 68, 55}, "taken after the claim");
    bool popUp = false;
    for (const auto& v : window->subviews()) popUp |= v->kind() == GXCommonGiftView::kKind;
    EXPECT_TRUE(popUp);
    std::vector<nlohmann::json> refreshes;
    for (const auto& e : heard)
        if (e.type == GXSubviewEventRefresh) refreshes.push_back(e.data);
    EXPECT_EQ(refreshes, std::vector<nlohmann::json>{"7"});
}

}  // namespace
