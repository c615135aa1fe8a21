// The limited-buy page of both orientations in its content table: the pack times and price buttons
// by the pack's state, countdowns and their end, the buy event, the level gate, a reused row that
// keeps to its own pack's time, and the daily free gift; each orientation's layout, the landscape
// time texts and the portrait rule texts.
#include "sdk/gx/pages/limit_buy_page.h"
#include "sdk/gx/pages/portrait_limit_buy_page.h"

#include "sdk/gx/views/prop_buttons.h"

#include "tests/sdk/gx/pages/twin_pages_fixture.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;

namespace {

// Builds one pack as the server's menu JSON carries it. The money is fixed at "6", which is where
// the "6元购买" titles and the "6" in the buy event come from. The time left is in seconds, and two
// items is the default so that the strip has a second tile to measure.
nlohmann::json pack(const std::string& id, const std::string& name, std::int64_t lost, int buy = 0, int items = 2) {
    return {{"good_id", id},   {"good_name", name}, {"money", "6"},
            {"lost_time", lost}, {"is_buy", buy},    {"items", prizes(items)}};
}

// Wraps the packs in a whole menu. The id inside is fixed at 7, matching the id the fixture binds.
// The defaults cover rule_1 and the title, while rule_2 is the same for every test, so a test that
// finds the two rule texts swapped between labels fails.
nlohmann::json limitBuyMenu(JsonList packs, int dayGift = 0, std::string rule1 = "每日限购",
                            std::string title = "限购礼包") {
    return {{"menu_id", "7"},
            {"title", std::move(title)},
            {"rule_1", std::move(rule1)},
            {"rule_2", "等级礼包规则"},
            {"day_gift_get", dayGift},
            {"menu_info", {{"list", std::move(packs)}}}};
}

struct LimitBuyPages : TwinPagesFixture {
    // Both orientations' pages are registered for either twin, so the same fixture serves the
    // parameterised tests and the two single-orientation suites.
    explicit LimitBuyPages(Twin twin) : TwinPagesFixture(std::move(twin), {addLimitBuyPages, addPortraitLimitBuyPages}) {}
    // Binds menu 7 and lays out its pack rows.
    template <class Page>
    Page& bindPage(const nlohmann::json& data) {
        auto& page = bind<Page>("7", data);
        // The tests ask for rows straight after the bind, so the layout is forced here instead of
        // being left to a later frame.
        page.tableView().layoutVisibleCells();
        return page;
    }
    // The two orientations have different page classes, so the body must be a generic lambda
    // taking auto&. It is compiled once for each class, and may use only members that both have.
    template <class Body>
    void withPage(const nlohmann::json& data, Body&& body) {
        if (landscape()) body(bindPage<GXJHLimitBuyCell>(data));
        else body(bindPage<GXPorJHLimitBuyCell>(data));
    }
    template <class Page>
    Page& bindAgain(Page& page, const nlohmann::json& data) {
        // The qualified name is needed: this two-argument bindAgain hides the fixture's
        // three-argument one, so an unqualified call would not compile.
        TwinPagesFixture::bindAgain(page, "7", data);
        page.tableView().layoutVisibleCells();
        return page;
    }
    // A pack row; the portrait row is a landscape row with the portrait layout.
    template <class Page>
    static GXLimitBuyChildCell* row(Page& page, int index) {
        // Gives null when the index has no row or the row is of another class, so a test should
        // assert on the pointer before reading through it.
        return dynamic_cast<GXLimitBuyChildCell*>(page.tableView().cellForRow({0, index}));
    }
};

using LimitBuyPageTest = OnTwins<LimitBuyPages>;
using LandLimitBuyPageTest = OnLandscape<LimitBuyPages>;
using PorLimitBuyPageTest = OnPortrait<LimitBuyPages>;

// Runs each pack state through a fresh bind and checks the five things it decides: the timer under
// the pack's key, the time text, and the button's title, art and touch state. A bought pack (1)
// loses both timer and button; a pack with no time left stays buyable and only loses the timer.
TEST_P(LimitBuyPageTest, PackTimesAndPriceButtonsFollowThePacksState) {
    struct Case {
        std::int64_t lost;
        int buy;
        bool counts;
        bool buyable;
        std::string title;
        std::string time;
    };
    // The text is the time modulo one day, so 86400 still counts although it reads 00:00:00, and
    // 90000 (25 hours) reads 01:00:00. The clamp is visible in the huge value: a 365-day year is
    // whole days and gives 00:00:00, whereas 1000000000000 taken as it is would leave 6400 seconds
    // and read 01:46:40.
    const std::vector<Case> cases = {
        {86399, 0, true, true, "6元购买", "23:59:59"},
        {86400, 0, true, true, "6元购买", "00:00:00"},
        {3661, 0, true, true, "6元购买", "01:01:01"},
        {90000, 0, true, true, "6元购买", "01:00:00"},  // whole days are dropped
        {1, 0, true, true, "6元购买", "00:00:01"},
        {0, 0, false, true, "6元购买", ""},
        {-5, 0, false, true, "6元购买", ""},
        {1000000000000, 0, true, true, "6元购买", "00:00:00"},  // clamped to a year, the server's longest
        {3725, 1, false, false, "已购买", ""},
        {3725, 2, false, true, "6元购买", ""},  // buyable, without a countdown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("lost " + std::to_string(c.lost) + " buy " + std::to_string(c.buy));
        // Clears the timers of the case before, then plants one under the key this pack will use.
        // Its callbacks are empty, so a time text seen below can only come from the pack's own
        // bind, and a key that is gone must have been cancelled by it.
        countdown.cancelAll();
        // A running key that a bought or finished pack cancels.
        countdown.time(500, [](double) {}, [](const std::string&) {}, "7-101Axg");
        // A new table each case, so that no row kept an earlier case's time.
        makeTable();
        // A failed ASSERT inside the lambda leaves only the lambda; the loop then goes on with the
        // next case, and the trace above tells which one failed.
        withPage(limitBuyMenu({pack("101", "A", c.lost, c.buy)}), [&](auto& page) {
            GXLimitBuyChildCell* first = row(page, 0);
            ASSERT_NE(first, nullptr);
            // The key is the menu id, a dash, the good id, the pack name and "xg": 7, 101 and A
            // give "7-101Axg". Two packs therefore share a timer only if both id and name agree.
            EXPECT_EQ(first->timeKey(), "7-101Axg");
            EXPECT_EQ(countdown.checkExistTimer("7-101Axg"), c.counts);
            EXPECT_EQ(first->countLabel().text(), c.time);
            EXPECT_EQ(titleOf(first->getBtn()), c.title);
            EXPECT_EQ(first->getBtn().userInteractionEnabled(), c.buyable);
            EXPECT_EQ(first->getBtn().currentBackgroundImageName(),
                      c.buyable ? "GXFUNSDK.bundle/gifts/time_btn_normal" : "GXFUNSDK.bundle/gifts/time_btn_disabled");
        });
    }
}

// Follows two packs on one page: B runs out after two ticks while A goes on, and then a rebind
// marks A as bought with its timer still running.
TEST_P(LimitBuyPageTest, ACountdownTicksEndsWithAReloadAndABoughtRebindCancelsIt) {
    withPage(limitBuyMenu({pack("101", "A", 3661), pack("102", "B", 2)}), [&](auto& page) {
        GXLimitBuyChildCell* first = row(page, 0);
        GXLimitBuyChildCell* second = row(page, 1);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->countLabel().text(), "00:00:02");
        // One second passes, then the queued work runs; the labels change only once both have
        // happened, so each step of this test pairs the two calls.
        loop.advance(1);
        loop.runUntilIdle();
        EXPECT_EQ(first->countLabel().text(), "01:01:00");
        EXPECT_EQ(second->countLabel().text(), "00:00:01");
        EXPECT_TRUE(heard.empty());
        loop.advance(1);
        loop.runUntilIdle();
        // B had 2 seconds, so the second tick is its end. The reload event carries the pack's name
        // as its data, not its good id, and the page adds the menu id.
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
        EXPECT_EQ(heard[0].data, "B");
        EXPECT_EQ(heard[0].menu, "7");
        EXPECT_EQ(second->countLabel().text(), "00:00:01") << "the end writes no text";

        // A still has most of its 3661 seconds here, so the missing timer afterwards is due to the
        // bought state and not to the time having run out. The rows are looked up again below,
        // because a rebind may put another row object at the index.
        bindAgain(page, limitBuyMenu({pack("101", "A", 3661, 1)}));
        EXPECT_FALSE(countdown.checkExistTimer("7-101Axg")) << "bought: the countdown stops";
        EXPECT_EQ(titleOf(row(page, 0)->getBtn()), "已购买");
        EXPECT_EQ(row(page, 0)->countLabel().text(), "") << "a bought pack shows no time left";
    });
}

// Nothing holds back a second tap: each one sends a complete buy event of its own, and the button
// needs no rebind in between.
TEST_P(LimitBuyPageTest, ThePriceButtonSendsThePackOnEveryTap) {
    // The orientations register their button under different tap ids, so a shared test must pick
    // the id by twin.
    const char* buy = landscape() ? "gx.limitbuy.pack.buy" : "gx.porlimitbuy.pack.buy";
    withPage(limitBuyMenu({pack("101", "A", 100)}), [&](auto&) {
        ASSERT_TRUE(tap(buy));
        ASSERT_TRUE(tap(buy));
        ASSERT_EQ(heard.size(), 2u);
        for (const auto& event : heard) {
            EXPECT_EQ(event.type, GXSubviewEventBuy);
            EXPECT_EQ(event.menu, "7");
            // For these packs the remarks are simply the good id again, as there are no choices to
            // add to it.
            EXPECT_EQ(event.data, (nlohmann::json{{"remarks", "101"}, {"good_id", "101"}, {"money", "6"}, {"title", "A"}}));
        }
    });
}

// Takes the page from an empty list to a filled one, and then offers it a table holding only
// another menu, which it must ignore.
TEST_P(LimitBuyPageTest, AnEmptyListShowsTheLevelGateAndAnotherMenuChangesNothing) {
    withPage(limitBuyMenu(nlohmann::json::array()), [&](auto& page) {
        EXPECT_FALSE(page.nolistLabel().hidden());
        EXPECT_EQ(page.tableView().numberOfRows(0), 0);
        const auto& gate = page.nolistLabel().attributedText();
        ASSERT_TRUE(gate.has_value());
        // The three bytes are U+FFFC in UTF-8, the object replacement character that holds the
        // place of an inline attachment. The icon is therefore the attribute at index 0, ahead of
        // the gate text.
        EXPECT_EQ(gate->plainText(), std::string("\xEF\xBF\xBC") + GXJHLimitBuyCell::kLevelGate);
        // The icon is in the page's own design units, as the ended notice's is.
        const auto icon = gate->attributesAt(0);
        ASSERT_TRUE(icon && icon->first.attachment);
        EXPECT_EQ(icon->first.attachment->bounds, twin.screens.front().D(Rect{0, -20, 46, 46}));
        EXPECT_EQ(page.nolistLabel().style().color, platform::ui::Color::rgb(0x88, 0x62, 0x45));
        // The same page must take the gate away again once packs arrive, or the text would lie
        // over the rows.
        bindAgain(page, limitBuyMenu({pack("101", "A", 100)}));
        EXPECT_TRUE(page.nolistLabel().hidden());
        EXPECT_EQ(page.tableView().numberOfRows(0), 1);

        // Another menu id leaves the page as it was.
        MenuTable other;
        // This menu differs in both list and title, so if the page took it, the gate would come
        // back, the list would be empty and the title would change. Each of the checks below
        // catches one of these.
        store(other, "3", limitBuyMenu(nlohmann::json::array(), 0, "每日限购", "别的"));
        page.binDataWithEvent("3", other, 0);
        EXPECT_TRUE(page.nolistLabel().hidden());
        EXPECT_EQ(page.listArray().size(), 1u);
        EXPECT_EQ(page.titleLabel().text(), "限购礼包");
    });
}

// Rebinds a row from three items to none. Tiles of the earlier bind must be removed even when
// there are no new ones to replace them.
TEST_P(LimitBuyPageTest, APackWithoutItemsShowsAnEmptyStrip) {
    withPage(limitBuyMenu({pack("101", "A", 100, 0, 3)}), [&](auto& page) {
        EXPECT_EQ(row(page, 0)->scrollView().subviews().size(), 3u);
        bindAgain(page, limitBuyMenu({pack("101", "A", 100, 0, 0)}));
        EXPECT_TRUE(row(page, 0)->scrollView().subviews().empty()) << "the old tiles go";
        // The content width is 60 design units for each tile in landscape, and 48 for each plus a
        // trailing 5 in portrait, so with no tiles 0 and 5 remain.
        EXPECT_EQ(row(page, 0)->scrollView().contentSize().width, landscape() ? 0 : 5) << "the portrait strip's trailing points";
    });
}

// A vertical drag that starts on a pack's prop strip, on a tile or between tiles, scrolls the
// pack list as one started on the pack's name does; a sideways one on a strip wider than its
// frame scrolls the strip.
TEST_P(LimitBuyPageTest, AVerticalDragFromAPropStripScrollsThePackList) {
    // Both directions need room to scroll. Eight rows of 105 units make 840 against a landscape
    // table of 207, and eight of 96 make 768 against 360 in portrait. Six tiles make 360 against a
    // strip of 270, and 293 against 245.
    JsonList packs;
    for (int i = 0; i < 8; ++i) packs.push_back(pack(std::to_string(101 + i), "礼包" + std::to_string(i), 100, 0, 6));
    withPage(limitBuyMenu(packs), [&](auto& page) {
        auto& list = page.tableView();
        // Without this the vertical drags could not move the list at all, and a failure further
        // down would say nothing about the strip.
        ASSERT_GT(list.maxOffset().y, list.minOffset().y);
        auto* first = row(page, 0);
        ASSERT_NE(first, nullptr);
        platform::ui::ScrollView& strip = first->scrollView();
        const auto& tile = *strip.subviews().at(0);
        // Converting to a null view gives window coordinates, which the drags below are expressed
        // in.
        const Rect onTile = tile.convertRect(tile.bounds(), nullptr);
        const Rect onStrip = strip.convertRect(strip.bounds(), nullptr);
        const double y = onStrip.minY() + onStrip.size.height / 2;
        struct Case {
            const char* what;
            platform::ui::Point from;
        } cases[] = {{"from a tile", {onTile.minX() + onTile.size.width / 2, y}},
                     {"from between tiles", {onTile.maxX() + 1, y}}};
        for (const Case& c : cases) {
            // Both offsets go back to their start, so that movement left by the case before cannot
            // pass for movement of this one.
            list.setContentOffset(list.minOffset());
            strip.setContentOffset(strip.minOffset());
            // The finger moves up by 40 points, which raises the list's offset; the strip under
            // the finger must stay where it was.
            ASSERT_TRUE(app.windows().drag(c.from, {c.from.x, c.from.y - 40}, 4)) << c.what;
            loop.advance(1);
            EXPECT_GT(list.contentOffset().y, list.minOffset().y) << c.what;
            EXPECT_EQ(strip.contentOffset(), strip.minOffset()) << c.what;
        }
        if (strip.contentSize().width > strip.bounds().size.width) {
            list.setContentOffset(list.minOffset());
            // The drag begins 40 points right of the first tile's middle and ends on it. Moving
            // the finger left raises the strip's x offset, and the list must not follow.
            ASSERT_TRUE(app.windows().drag({onTile.minX() + onTile.size.width / 2 + 40, y},
                                           {onTile.minX() + onTile.size.width / 2, y}, 4));
            loop.advance(1);
            EXPECT_GT(strip.contentOffset().x, strip.minOffset().x);
            EXPECT_EQ(list.contentOffset().y, list.minOffset().y);
        }
    });
}

// Uses a single row without a table and binds packs A, B and C to it in turn, as reuse does.
// Timers belong to packs and outlive the row's binding, so a tick may write to the label only
// while the row still shows the pack it belongs to.
TEST_P(LimitBuyPageTest, ARowBoundToAnotherPackShowsOnlyThatPacksTime) {
    // Declared before the row because the row's handler holds it by reference; locals are
    // destroyed in reverse order, so the list outlives the row.
    std::vector<HeardEvent> rowEvents;
    const auto packFrom = [](const nlohmann::json& json) { return modelFrom<List>(json); };
    // Hold the row in a shared pointer, as the table does: the countdowns reach it weakly.
    std::shared_ptr<GXLimitBuyChildCell> row;
    if (landscape()) row = std::make_shared<GXLimitBuyChildCell>(services);
    else row = std::make_shared<GXPorLimitBuyChildCell>(services);
    if (!landscape()) {
        EXPECT_NEAR(row->scrollView().contentSize().width, 252, 1e-9) << "until the first bind";
    }
    row->setEventHandlerBlock([&](int type, const nlohmann::json& data) { rowEvents.push_back({type, data, ""}); });
    // 100 seconds read 00:01:40. A's timer is never cancelled in this test, and its later ticks
    // are what the following binds are checked against.
    row->binData(packFrom(pack("101", "A", 100)));
    loop.runUntilIdle();
    EXPECT_EQ(row->countLabel().text(), "00:01:40");

    // Reused for a pack that does not count: A's ticks leave its label.
    row->binData(packFrom(pack("102", "B", 0)));
    // The row was given only the pack, with no page and no menu id, and its key still begins with
    // "7-".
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
        // After the first pass C has 29 seconds left, after the fifth 25. A is running beside it
        // at 98 down to 94, so one leaked tick would show as 00:01:38 or the like.
        EXPECT_EQ(row->countLabel().text(), limitBuyTimeText(30 - 1 - i)) << "A's ticks leave C's label";
    }

    // A's end still asks for a reload.
    loop.advance(100);
    loop.runUntilIdle();
    std::vector<std::string> ended;
    for (const auto& e : rowEvents)
        if (e.type == GXSubviewEventRefresh) ended.push_back(e.data.get<std::string>());
    // A's reload arrives through the row although the row has long shown C: the check on the shown
    // pack applies to the label, not to the end event.
    EXPECT_EQ(ended, (std::vector<std::string>{"C", "A"}));
}

// Goes through the gift's three ways of changing: bound as taken, rebound as not taken, and
// claimed by a tap. After each the art, the frame and the stacking must agree.
TEST_P(LimitBuyPageTest, TheDailyFreeGiftOfMenuSevenComesToTheFrontInBothLooks) {
    // The two pictures differ in size, 68 by 55 against 62 by 60, and in position, so a change of
    // state has to set the frame along with the image.
    const Rect taken = landscape() ? Rect{478, 305, 68, 55} : Rect{305, 470, 68, 55};
    const Rect untaken = landscape() ? Rect{483, 307, 62, 60} : Rect{313, 465, 62, 60};
    withPage(limitBuyMenu({pack("101", "A", 100)}, 1), [&](auto& page) {
        // The last subview is drawn over its siblings, so being last in the list is what "front"
        // means here.
        const auto front = [&] { return page.dayGiftImage().superview()->subviews().back().get() == &page.dayGiftImage(); };
        EXPECT_EQ(page.dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/mall/img_float_giftgeted");
        EXPECT_FALSE(page.dayGiftImage().userInteractionEnabled());
        expectFrame(page.dayGiftImage().frame(), taken, "taken");
        EXPECT_TRUE(front());
        bindAgain(page, limitBuyMenu({pack("101", "A", 100)}, 0));
        EXPECT_TRUE(page.dayGiftImage().userInteractionEnabled());
        EXPECT_EQ(page.dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/gifts/img_float_gift");
        expectFrame(page.dayGiftImage().frame(), untaken, "not taken");
        EXPECT_TRUE(front());
        ASSERT_TRUE(tap(landscape() ? "gx.page.dayGift" : "gx.porpage.daygift"));
        // The claim is a network request; its answer has to be handled before the picture, the
        // rewards and the reload can be checked.
        settleAll();
        const auto posts = requestsTo("/getprop/daymenu");
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(posts[0]["form"]["menu_id"], "7");
        // The button turns to its taken look from the claim's answer alone, with no new bind of
        // the menu.
        EXPECT_EQ(page.dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/mall/img_float_giftgeted");
        expectFrame(page.dayGiftImage().frame(), taken, "taken after the claim");
        EXPECT_TRUE(front());
        EXPECT_TRUE(rewardsShown());
        JsonList refreshes;
        for (const auto& e : heard)
            if (e.type == GXSubviewEventRefresh) refreshes.push_back(e.data);
        // The claim asks for exactly one reload, and its data is the menu id, whereas the reload
        // at a countdown's end carries the pack's name.
        EXPECT_EQ(refreshes, JsonList{"7"});
    });
}

INSTANTIATE_TEST_SUITE_P(Orientations, LimitBuyPageTest, twins(), twinName);

// Checks the landscape layout on each screen. The expected numbers are design units, and D turns
// them into that screen's points.
TEST_F(LandLimitBuyPageTest, ThePageAndItsRowsFollowTheLayoutTable) {
    onEveryScreen([&](const TwinScreen& c) {
        auto& page = bindPage<GXJHLimitBuyCell>(limitBuyMenu({pack("101", "A", 3725), pack("102", "B", 60)}));
        EXPECT_EQ(page.titleLabel().text(), "限购礼包");
        EXPECT_NEAR(page.titleLabel().frame().minX(), c.D(30), 1e-9);
        EXPECT_NEAR(page.titleLabel().frame().minY(), c.D(62), 1e-9);
        // Only the title's origin is fixed. Its width is merely required to be above zero, so the
        // test does not depend on font metrics.
        EXPECT_GT(page.titleLabel().frame().size.width, 0);
        EXPECT_EQ(page.topTipLabel().text(), "每日限购");
        EXPECT_EQ(page.ruleLabel().text(), "等级礼包规则");
        expectFrame(page.tableView().frame(), {c.D(20), c.D(130), c.D(465), c.D(207)}, "tableView");
        expectFrame(page.bottomTipBg().frame(), {c.D(150), c.D(341), c.D(217), c.D(8)}, "bottomTipBg");
        expectFrame(page.nolistLabel().frame(), {c.D(150), c.D(180), c.D(480), c.D(46)}, "nolistLabel");
        EXPECT_EQ(page.tableView().separatorStyle(), platform::ui::SeparatorStyle::None);
        EXPECT_EQ(page.tableView().numberOfRows(0), 2);
        // The second row's top gives the row height: 105 units, the same as the row background
        // below.
        EXPECT_NEAR(page.tableView().frameFor({0, 1}).minY(), c.D(105), 1e-9);
        EXPECT_TRUE(page.nolistLabel().hidden());
        EXPECT_TRUE(page.nosetLabel().hidden());

        GXLimitBuyChildCell* first = row(page, 0);
        ASSERT_NE(first, nullptr);
        expectFrame(first->contentBg().frame(), {0, 0, c.D(465), c.D(105)}, "contentBg");
        expectFrame(first->titleLabel().frame(), {c.D(10), c.D(20), c.D(80), c.D(40)}, "titleLabel");
        expectFrame(first->countLabel().frame(), {c.D(10), c.D(60), c.D(80), c.D(20)}, "countLabel");
        expectFrame(first->scrollView().frame(), {c.D(90), c.D(25), c.D(270), c.D(65)}, "scrollView");
        expectFrame(first->getBtn().frame(), {c.D(375), c.D(40), c.D(75), c.D(26)}, "getBtn");
        EXPECT_EQ(first->titleLabel().text(), "A");
        EXPECT_EQ(first->countLabel().text(), "01:02:05");
        ASSERT_EQ(first->scrollView().subviews().size(), 2u);
        // Tiles are 56 wide and start every 60 units, leaving gaps of 4. Two of them make the
        // content width of 120 checked below.
        expectFrame(first->scrollView().subviews()[1]->frame(), {c.D(60), 0, c.D(56), c.D(65)}, "second tile");
        // A tile without interaction is passed over when a touch is resolved, so the strip beneath
        // receives it.
        EXPECT_FALSE(first->scrollView().subviews()[1]->userInteractionEnabled());
        EXPECT_NEAR(first->scrollView().contentSize().width, c.D(120), 1e-9);
        // Ends this screen's countdowns, so that they do not run on into the rows of the next
        // screen.
        countdown.cancelAll();
    });
    EXPECT_EQ(missingArt(images), std::vector<std::string>{});
}

// Calls the text function directly. 90061 is one day plus 3661 seconds and loses the day, giving
// 01:01:01; 9.7 is cut to 9 seconds, not rounded to 10.
TEST_F(LandLimitBuyPageTest, TimeTextsShowHoursMinutesAndSecondsOfTheDay) {
    const std::vector<std::pair<double, std::string>> cases = {
        {3725, "01:02:05"}, {90061, "01:01:01"}, {86399, "23:59:59"}, {86400, "00:00:00"}, {9.7, "00:00:09"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(limitBuyTimeText(seconds), text) << seconds;
}

// Checks the portrait layout on each screen, with a title too long for its label and a second pack
// of three items, so that the strip's step can be measured at the third tile.
TEST_F(PorLimitBuyPageTest, ThePageAndItsRowsFollowThePortraitLayout) {
    onEveryScreen([&](const TwinScreen& c) {
        const auto menu = limitBuyMenu({pack("101", "A", 3661), pack("102", "B", 60, 0, 3)}, 0, "每日限购",
                                       "限购礼包的一个很长很长很长的标题");
        auto& page = bindPage<GXPorJHLimitBuyCell>(menu);
        EXPECT_EQ(page.kind(), "GXPorJHLimitBuyCell");
        expectFrame(page.titleLabel().frame(), c.D({30, 15, 150, 30}), "title keeps the base frame");
        EXPECT_EQ(page.titleLabel().text(), "限购礼包的一个很长很长很长的标题");
        expectFrame(page.bottomTipLabel().frame(), c.D({22, 482, 320, 22}), "bottomTipLabel");
        expectFrame(page.ruleLabel().frame(), c.D({30, 57, 320, 40}), "ruleLabel");
        expectFrame(page.tableView().frame(), c.D({25, 95, 335, 360}), "tableView");
        expectFrame(page.bottomTipBg().frame(), c.D({75, 460, 217, 8}), "bottomTipBg");
        EXPECT_EQ(page.bottomTipBg().imageName(), "GXFUNSDK.bundle/portrait/limitbuy_bottombg");
        expectFrame(page.nolistLabel().frame(), c.D({80, 220, 260, 46}), "nolistLabel");
        EXPECT_EQ(page.tableView().separatorStyle(), platform::ui::SeparatorStyle::None);
        EXPECT_EQ(page.tableView().numberOfRows(0), 2);
        // Rows follow each other every 96 units while the row background is 98 high, so a
        // background reaches 2 units past its own row.
        EXPECT_NEAR(page.tableView().frameFor({0, 1}).minY(), c.D(96), 1e-9);
        EXPECT_TRUE(page.nolistLabel().hidden());

        // The cast is part of the check: a plain landscape row would give null here.
        auto* first = dynamic_cast<GXPorLimitBuyChildCell*>(row(page, 0));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->kind(), "GXPorLimitBuyChildCell");
        EXPECT_EQ(first->contentBg().imageName(), "GXFUNSDK.bundle/portrait/bg_timebuy");
        expectFrame(first->contentBg().frame(), c.D({0, 0, 330, 98}), "contentBg");
        expectFrame(first->titleLabel().frame(), c.D({0, 6, 305, 20}), "titleLabel");
        expectFrame(first->countLabel().frame(), c.D({245, 28, 70, 25}), "countLabel");
        EXPECT_EQ(first->countLabel().style().alignment, platform::ui::TextAlignment::Right);
        expectFrame(first->scrollView().frame(), c.D({5, 30, 245, 65}), "scrollView");
        expectFrame(first->getBtn().frame(), c.D({250, 50, 70, 25}), "getBtn");
        EXPECT_EQ(first->countLabel().text(), "01:01:01");
        auto* second = dynamic_cast<GXPorLimitBuyChildCell*>(row(page, 1));
        ASSERT_NE(second, nullptr);
        ASSERT_EQ(second->scrollView().subviews().size(), 3u);
        expectFrame(second->scrollView().subviews()[2]->frame(), c.D({96, 0, 45, 65}), "third tile");
        EXPECT_FALSE(second->scrollView().subviews()[2]->userInteractionEnabled());
        // The trailing 5 is added after scaling, so it stays 5 points on every screen, while the
        // 48 for each tile scales.
        EXPECT_NEAR(second->scrollView().contentSize().width, c.D(48) * 3 + 5, 1e-9);
        EXPECT_NEAR(second->scrollView().contentSize().height, c.D(65), 1e-9);
        countdown.cancelAll();
    });
    EXPECT_EQ(missingArt(images), std::vector<std::string>{});
}

// In portrait the first rule goes to the bottom tip and the second to the rule label, each as
// styled text. The styles are read from the first run only.
TEST_F(PorLimitBuyPageTest, TheRuleTextsTakeTheirStyles) {
    auto& page = bindPage<GXPorJHLimitBuyCell>(limitBuyMenu({pack("101", "A", 100)}));
    const auto& tip = page.bottomTipLabel().attributedText();
    ASSERT_TRUE(tip.has_value());
    EXPECT_EQ(tip->plainText(), "每日限购");
    // front() on an empty list of runs is undefined, so the test stops here if the text carries
    // none.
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
    EXPECT_EQ(rule->runs().front().attributes.paragraph->lineSpacing, 2);
    EXPECT_EQ(rule->runs().front().attributes.paragraph->firstLineHeadIndent, 15);

    // An empty first rule empties the tip; nothing reads "(null)".
    bindPage<GXPorJHLimitBuyCell>(limitBuyMenu({pack("101", "A", 100)}, 0, ""));
    // A label with no attributed text at all counts as empty too; value_or keeps the check from
    // reading an absent value.
    EXPECT_EQ(page.bottomTipLabel().attributedText().value_or(platform::ui::AttributedString{}).plainText(), "");
}

}  // namespace
