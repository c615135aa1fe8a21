// The portrait limited-buy page on the portrait content table: its layout and rows in portrait
// design units, the rule texts, the pack times, buying and expiry, a reused row that keeps to its
// own pack's time, the level gate and the daily free gift.
#include "sdk/gx/pages/portrait_limit_buy_page.h"

#include "sdk/gx/views/common_gift_view.h"

#include "tests/sdk/gx/pages/pages_fixture.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;

namespace {

// One pack as the server lists it. lost is the time left in seconds, buy is the raw is_buy value,
// and the fixed price of 6 is what the button titles and the buy event below repeat.
nlohmann::json porPack(const std::string& id, const std::string& name, std::int64_t lost, int buy = 0, int items = 2) {
    return {{"good_id", id},   {"good_name", name}, {"money", "6"},
            {"lost_time", lost}, {"is_buy", buy},    {"items", prizes(items)}};
}

// The title is far longer than its label, to show that the text doesn't stretch the frame. rule1
// is a parameter so that a test can send it empty.
nlohmann::json porLimitBuyMenu(nlohmann::json packs, int dayGift = 0, std::string rule1 = "每日限购") {
    return {{"menu_id", "7"},
            {"title", "限购礼包的一个很长很长很长的标题"},
            {"rule_1", std::move(rule1)},
            {"rule_2", "等级礼包规则"},
            {"day_gift_get", dayGift},
            {"menu_info", {{"list", std::move(packs)}}}};
}

// Portrait screens with their GXPorScale(1).
struct PorLimitBuyCase {
    std::string name;
    Screen screen;
    // Written out as a number, so that the expected frames don't come from the scaling code under
    // test. On the 1024 high screen the factor is about 1.535, which puts a design value of 96 at
    // about 147.4 points, while the 812 high screen keeps 1.
    double f;
    double P(double x) const { return x * f; }
    Rect P(double x, double y, double w, double h) const { return {P(x), P(y), P(w), P(h)}; }
};

struct PorLimitBuyPageTest : ::testing::Test, PagesFixture {
    // Members of this struct are destroyed before those of PagesFixture, so the table goes before
    // the services, countdown and window it works with.
    std::unique_ptr<GXPorContentViewController> table;
    MenuTable menus;

    // The base constructor leaves a landscape screen, so a portrait one and its table are set
    // before a test body runs.
    PorLimitBuyPageTest() { use(cases().front()); }
    static std::vector<PorLimitBuyCase> cases() {
        return {
            {"375x667", {{0, 0, 375, 667}, 2, Orientation::Portrait, {}}, 1},
            {"375x812", {{0, 0, 375, 812}, 3, Orientation::Portrait, {}}, 1},
            {"768x1024", {{0, 0, 768, 1024}, 2, Orientation::Portrait, {}}, 1024.0 / 667},
        };
    }
    // Hides the base's use(), which is why that one is called by its qualified name. Each call
    // replaces the table, so a page or row obtained earlier must not be used afterwards. The menus
    // and heard events are kept.
    void use(const PorLimitBuyCase& c) {
        PagesFixture::use(c.screen);
        // The window holds its subviews itself, so replacing the controller would not take the old
        // table off the screen. It has to be removed while the old controller can still name it.
        if (table) table->tableView()->removeFromSuperview();
        PortraitPageTable pages;
        addPortraitLimitBuyPages(pages);
        table = std::make_unique<GXPorContentViewController>(services, std::move(pages), "gx.porcontent");
        table->tableView()->setFrame(c.P(0, 77, 375, 525));
        table->setUserInfo(sampleRole());
        table->setEventHandlerBlock([this](int type, const nlohmann::json& data, const std::string& menu) {
            heard.push_back({type, data, menu});
        });
        window->addSubview(table->tableView());
    }
    // Stores the reply under menu "7", replacing the one before, and takes it through the table as
    // a window would. Layout and queued work come before the page is looked up, and the visible
    // rows are laid out last, so that row() finds its cells.
    GXPorJHLimitBuyCell& bind(const nlohmann::json& data) {
        store(menus, "7", data);
        table->bindViewWithEvent("7", menus, 0);
        table->tableView()->layoutIfNeeded();
        loop.runUntilIdle();
        auto* page = dynamic_cast<GXPorJHLimitBuyCell*>(table->currentPage());
        EXPECT_NE(page, nullptr);
        if (page) page->tableView().layoutVisibleCells();
        return *page;
    }
    // Gives null for a row that has no cell or a cell of another type, so callers assert before
    // they use it.
    static GXPorLimitBuyChildCell* row(GXPorJHLimitBuyCell& page, int index) {
        return dynamic_cast<GXPorLimitBuyChildCell*>(page.tableView().cellForRow({0, index}));
    }
    // A button without an attributed title reads as an empty string, which lets a test compare the
    // text without a null check.
    static std::string titleOf(const platform::ui::Button& button) {
        const auto* title = button.currentAttributedTitle();
        return title ? title->utf8() : "";
    }
};

TEST_F(PorLimitBuyPageTest, ThePageAndItsRowsFollowThePortraitLayout) {
    for (const PorLimitBuyCase& c : cases()) {
        SCOPED_TRACE(c.name);
        use(c);
        auto& page = bind(porLimitBuyMenu({porPack("101", "A", 3661), porPack("102", "B", 60, 0, 3)}));
        EXPECT_EQ(page.kind(), "GXPorJHLimitBuyCell");
        expectFrame(page.titleLabel().frame(), c.P(30, 15, 150, 30), "title keeps the base frame");
        EXPECT_EQ(page.titleLabel().text(), "限购礼包的一个很长很长很长的标题");
        expectFrame(page.bottomTipLabel().frame(), c.P(22, 482, 320, 22), "bottomTipLabel");
        expectFrame(page.ruleLabel().frame(), c.P(30, 57, 320, 40), "ruleLabel");
        expectFrame(page.tableView().frame(), c.P(25, 95, 335, 360), "tableView");
        expectFrame(page.bottomTipBg().frame(), c.P(75, 460, 217, 8), "bottomTipBg");
        EXPECT_EQ(page.bottomTipBg().imageName(), "GXFUNSDK.bundle/portrait/limitbuy_bottombg");
        expectFrame(page.nolistLabel().frame(), c.P(80, 220, 260, 46), "nolistLabel");
        EXPECT_EQ(page.tableView().separatorStyle(), platform::ui::SeparatorStyle::None);
        EXPECT_EQ(page.tableView().numberOfRows(0), 2);
        // Rows are 96 apart, two units less than the 98 of the row picture checked below.
        EXPECT_NEAR(page.tableView().frameFor({0, 1}).minY(), c.P(96), 1e-9);
        EXPECT_TRUE(page.nolistLabel().hidden());

        GXPorLimitBuyChildCell* first = row(page, 0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->kind(), "GXPorLimitBuyChildCell");
        EXPECT_EQ(first->contentBg().imageName(), "GXFUNSDK.bundle/portrait/bg_timebuy");
        expectFrame(first->contentBg().frame(), c.P(0, 0, 330, 98), "contentBg");
        expectFrame(first->titleLabel().frame(), c.P(0, 6, 305, 20), "titleLabel");
        expectFrame(first->countLabel().frame(), c.P(245, 28, 70, 25), "countLabel");
        EXPECT_EQ(first->countLabel().style().alignment, platform::ui::TextAlignment::Right);
        expectFrame(first->scrollView().frame(), c.P(5, 30, 245, 65), "scrollView");
        expectFrame(first->getBtn().frame(), c.P(250, 50, 70, 25), "getBtn");
        // 3661 seconds are 1 hour, 1 minute and 1 second. The manual clock hasn't moved, so the
        // label is filled by the bind and not by a first tick.
        EXPECT_EQ(first->countLabel().text(), "01:01:01");
        GXPorLimitBuyChildCell* second = row(page, 1);
        ASSERT_NE(second, nullptr);
        ASSERT_EQ(second->scrollView().subviews().size(), 3u);
        // Tiles are 48 apart and 45 wide, so the third starts at 2 x 48 = 96. The content is 3 x
        // 48 wide plus 5 points that are not scaled.
        expectFrame(second->scrollView().subviews()[2]->frame(), c.P(96, 0, 45, 65), "third tile");
        EXPECT_FALSE(second->scrollView().subviews()[2]->userInteractionEnabled());
        EXPECT_NEAR(second->scrollView().contentSize().width, c.P(48) * 3 + 5, 1e-9);
        EXPECT_NEAR(second->scrollView().contentSize().height, c.P(65), 1e-9);
        // The countdown service outlives the table, and the next screen binds packs with the same
        // ids and names. Without this their timers would still be running then.
        countdown.cancelAll();
    }
    EXPECT_EQ(missingArt(images), std::vector<std::string>{});
}

TEST_F(PorLimitBuyPageTest, TheRuleTextsTakeTheirStyles) {
    auto& page = bind(porLimitBuyMenu({porPack("101", "A", 100)}));
    const auto& tip = page.bottomTipLabel().attributedText();
    ASSERT_TRUE(tip.has_value());
    EXPECT_EQ(tip->plainText(), "每日限购");
    ASSERT_FALSE(tip->runs().empty());
    const auto& tipStyle = tip->runs().front().attributes;
    ASSERT_TRUE(tipStyle.color.has_value());
    EXPECT_EQ(*tipStyle.color, platform::ui::Color::rgb(0x72, 0x44, 0x0B));
    EXPECT_EQ(tipStyle.fontSize.value_or(0), 10.0);
    ASSERT_TRUE(tipStyle.shadow.has_value());
    EXPECT_EQ(tipStyle.shadow->color, platform::ui::Color::rgb(0xF4, 0xF1, 0xE9));
    EXPECT_EQ(tipStyle.shadow->offset, (platform::ui::Size{0, 1}));
    const auto& rule = page.ruleLabel().attributedText();
    ASSERT_TRUE(rule.has_value());
    EXPECT_EQ(rule->plainText(), "等级礼包规则");
    ASSERT_TRUE(rule->runs().front().attributes.paragraph.has_value());
    // The paragraph values, like the font size of 10 above, are plain points, since the first
    // screen has a factor of 1.
    EXPECT_EQ(rule->runs().front().attributes.paragraph->lineSpacing, 2);
    EXPECT_EQ(rule->runs().front().attributes.paragraph->firstLineHeadIndent, 15);

    // An empty first rule empties the tip; nothing reads "(null)".
    bind(porLimitBuyMenu({porPack("101", "A", 100)}, 0, ""));
    // A label without attributed text and one with an empty string both count as empty here.
    EXPECT_EQ(page.bottomTipLabel().attributedText().value_or(platform::ui::AttributedString{}).plainText(), "");
}

TEST_F(PorLimitBuyPageTest, PackTimesAndButtonsFollowThePacksState) {
    // counts tells whether a timer runs under the pack's key after the bind, and buyable whether
    // the button takes touches. They are separate because a pack can be on sale without a
    // countdown.
    struct Case {
        std::int64_t lost;
        int buy;
        bool counts;
        bool buyable;
        std::string title;
        std::string time;
    };
    // The label shows what is left after whole days: 90000 seconds are 25 hours, so one day goes
    // and 01:00:00 stays. A time clamped to a year is whole days throughout and reads 00:00:00,
    // yet its timer runs. A negative time starts no timer and leaves the pack on sale.
    const std::vector<Case> cases = {
        {3661, 0, true, true, "6元购买", "01:01:01"},
        {90000, 0, true, true, "6元购买", "01:00:00"},  // whole days are dropped
        {1, 0, true, true, "6元购买", "00:00:01"},
        {-5, 0, false, true, "6元购买", ""},
        {1000000000000, 0, true, true, "6元购买", "00:00:00"},  // clamped to a year
        {3661, 1, false, false, "已购买", ""},
        {3661, 2, false, true, "6元购买", ""},  // buyable, without a countdown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("lost " + std::to_string(c.lost) + " buy " + std::to_string(c.buy));
        countdown.cancelAll();
        // A timer is planted under the pack's own key before the bind. Where counts is false, the
        // bind must therefore stop a running countdown and not merely refrain from starting one.
        countdown.time(500, [](double) {}, [](const std::string&) {}, "7-101Axg");
        // The local vector hides the static function of the same name, hence the qualified call.
        // The new table gives every case a fresh row.
        use(PorLimitBuyPageTest::cases().front());
        auto& page = bind(porLimitBuyMenu({porPack("101", "A", c.lost, c.buy)}));
        GXPorLimitBuyChildCell* first = row(page, 0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->timeKey(), "7-101Axg");
        EXPECT_EQ(countdown.checkExistTimer("7-101Axg"), c.counts);
        EXPECT_EQ(first->countLabel().text(), c.time);
        EXPECT_EQ(titleOf(first->getBtn()), c.title);
        EXPECT_EQ(first->getBtn().userInteractionEnabled(), c.buyable);
        EXPECT_EQ(first->getBtn().currentBackgroundImageName(),
                  c.buyable ? "GXFUNSDK.bundle/gifts/time_btn_normal" : "GXFUNSDK.bundle/gifts/time_btn_disabled");
    }
}

TEST_F(PorLimitBuyPageTest, ACountdownTicksEndsWithARefreshAndABoughtRebindCancelsIt) {
    // One pack outlasts the test and the other has a single second left, so the two ticks below
    // show a running countdown and an ended one side by side.
    auto& page = bind(porLimitBuyMenu({porPack("101", "A", 3661), porPack("102", "B", 1)}));
    GXPorLimitBuyChildCell* first = row(page, 0);
    ASSERT_NE(first, nullptr);
    loop.advance(1);
    loop.runUntilIdle();
    EXPECT_EQ(first->countLabel().text(), "01:01:00");
    loop.advance(1);
    loop.runUntilIdle();
    // After two seconds pack A still has 3659 left, so the one event can come from B alone.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    // An ended pack reports its name as the data, not its id. The menu id is added on the way up
    // through the table.
    EXPECT_EQ(heard[0].data, "B");
    EXPECT_EQ(heard[0].menu, "7");

    bind(porLimitBuyMenu({porPack("101", "A", 3661, 1)}));
    EXPECT_FALSE(countdown.checkExistTimer("7-101Axg")) << "bought: the countdown stops";
    // The row is looked up again, because the new bind may have given the pack another cell.
    EXPECT_EQ(titleOf(row(page, 0)->getBtn()), "已购买");
}

TEST_F(PorLimitBuyPageTest, ThePriceButtonSendsThePack) {
    bind(porLimitBuyMenu({porPack("101", "A", 100)}));
    // The list has one pack, so this id stands for a single button.
    ASSERT_TRUE(tap("gx.porlimitbuy.pack.buy"));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventBuy);
    EXPECT_EQ(heard[0].menu, "7");
    // The pack's id goes out twice, as remarks and as good_id, and the price stays the string the
    // server sent.
    EXPECT_EQ(heard[0].data, (nlohmann::json{{"remarks", "101"}, {"good_id", "101"}, {"money", "6"}, {"title", "A"}}));
}

TEST_F(PorLimitBuyPageTest, AnEmptyListShowsTheLevelGateAndAnotherMenuChangesNothing) {
    auto& page = bind(porLimitBuyMenu(nlohmann::json::array()));
    EXPECT_FALSE(page.nolistLabel().hidden());
    EXPECT_EQ(page.tableView().numberOfRows(0), 0);
    const auto& gate = page.nolistLabel().attributedText();
    ASSERT_TRUE(gate.has_value());
    // The three bytes are U+FFFC in UTF-8, the character that holds the place of an attachment in
    // attributed text, so the notice opens with a picture.
    EXPECT_EQ(gate->plainText(), std::string("\xEF\xBF\xBC") + GXJHLimitBuyCell::kLevelGate);
    bind(porLimitBuyMenu({porPack("101", "A", 100)}));
    EXPECT_TRUE(page.nolistLabel().hidden());
    EXPECT_EQ(page.tableView().numberOfRows(0), 1);

    MenuTable other;
    // This menu has an empty list, which would bring the level gate back if the page took it. The
    // hidden notice and the one pack still listed show that it was ignored.
    store(other, "3", porLimitBuyMenu(nlohmann::json::array()));
    page.binDataWithEvent("3", other, 0);
    EXPECT_TRUE(page.nolistLabel().hidden());
    EXPECT_EQ(page.listArray().size(), 1u);
}

TEST_F(PorLimitBuyPageTest, AReusedRowShowsOnlyItsOwnPacksTime) {
    std::vector<std::string> ended;
    // A row made without a table is bound twice by hand, which forces the reuse that a scrolling
    // list would cause only at times.
    auto row = std::make_shared<GXPorLimitBuyChildCell>(services);
    EXPECT_NEAR(row->scrollView().contentSize().width, 252, 1e-9) << "until the first bind";
    // At row level the handler gets no menu id. It is set before the first bind and collects the
    // names of ended packs in the order they end.
    row->setEventHandlerBlock([&](int type, const nlohmann::json& data) {
        if (type == GXSubviewEventRefresh) ended.push_back(data.get<std::string>());
    });
    row->binData(modelFrom<List>(porPack("101", "A", 100)));
    loop.runUntilIdle();
    EXPECT_EQ(row->countLabel().text(), "00:01:40");
    // A's countdown isn't cancelled by this bind. Two timers now run for one row, and the label
    // must follow C's alone.
    row->binData(modelFrom<List>(porPack("103", "C", 30)));
    loop.runUntilIdle();
    for (int i = 0; i < 3; ++i) {
        loop.advance(1);
        loop.runUntilIdle();
        // The first pass expects 29 seconds, then 28 and 27. A stray tick from A would show a time
        // above a minute and a half.
        EXPECT_EQ(row->countLabel().text(), limitBuyTimeText(30 - 1 - i)) << "A's ticks leave C's label";
    }
    loop.advance(100);
    loop.runUntilIdle();
    // 103 seconds have passed in all. C ended at 30 and A at 100, so A still reports its end
    // although the row has long shown C.
    EXPECT_EQ(ended, (std::vector<std::string>{"C", "A"}));
}

TEST_F(PorLimitBuyPageTest, TheDailyFreeGiftComesToTheFrontInBothLooks) {
    auto& page = bind(porLimitBuyMenu({porPack("101", "A", 100)}, 1));
    // The last subview is drawn on top. The order is read afresh on each call, since a bind or a
    // claim may rearrange the views.
    const auto front = [&] { return page.dayGiftImage().superview()->subviews().back().get() == &page.dayGiftImage(); };
    EXPECT_EQ(page.dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/mall/img_float_giftgeted");
    EXPECT_FALSE(page.dayGiftImage().userInteractionEnabled());
    expectFrame(page.dayGiftImage().frame(), {305, 470, 68, 55}, "taken");
    EXPECT_TRUE(front());
    bind(porLimitBuyMenu({porPack("101", "A", 100)}, 0));
    EXPECT_EQ(page.dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/gifts/img_float_gift");
    expectFrame(page.dayGiftImage().frame(), {313, 465, 62, 60}, "not taken");
    EXPECT_TRUE(front());
    ASSERT_TRUE(tap("gx.porpage.daygift"));
    // The checks below need the claim's reply: the taken look and the pop-up appear without
    // another bind.
    settleAll();
    const auto posts = requestsTo("/getprop/daymenu");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0]["form"]["menu_id"], "7");
    EXPECT_EQ(page.dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/mall/img_float_giftgeted");
    EXPECT_TRUE(front());
    bool popUp = false;
    for (const auto& v : window->subviews()) popUp |= v->kind() == GXCommonGiftView::kKind;
    EXPECT_TRUE(popUp);
    std::vector<nlohmann::json> refreshes;
    for (const auto& e : heard)
        if (e.type == GXSubviewEventRefresh) refreshes.push_back(e.data);
    // The gift's refresh carries the menu id, unlike an ended pack's, which carries the pack's
    // name. Comparing the whole list also rules out a second refresh.
    EXPECT_EQ(refreshes, std::vector<nlohmann::json>{"7"});
}

}  // namespace
