// The bug turntable in both orientations against the loopback fake of the game server: the prize
// list expanded per unit (and capped), the rule rows and their claims, a draw with its fast spin,
// pop-up and mail bar, and draws that end with nothing to show; portrait, its places, the bare count
// beside the key and the notice and mail bar on the bottom panel.
#include "sdk/gx/store/bug_turntable_page.h"
#include "sdk/gx/store/portrait_turntable_pages.h"
#include "sdk/gx/store/turntable_gift_view.h"
#include "sdk/gx/views/float_tip_view.h"

#include "tests/sdk/gx/store/store_pages_fixture.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;

namespace {

// Sets just the two values the expansion looks at here; the rest of the item keeps its defaults.
Items prize(const std::string& name, std::int64_t amount) {
    Items item;
    item.name = name;
    item.amount = amount;
    return item;
}

// Menu data as the server would send it: items becomes that many sample prizes on the wheel, draws
// the count left, and rules the claim rows. The rare prize is a single object, not a list, and is
// what the tip at the centre names.
nlohmann::json bugMenu(int items, std::int64_t draws, nlohmann::json rules = nlohmann::json::array()) {
    return {{"menu_id", "15"},
            {"rule_1", "虫子规则一"},
            {"rule_2", "虫子规则二"},
            {"menu_info",
             {{"list",
               {{"title", "在线领取抽奖次数"},
                {"bugs_nums", draws},
                {"items", prizes(items)},
                {"rare_items", {{"name", "虫王"}, {"amount", 1}}},
                {"rules", std::move(rules)}}}}}};
}

// The msg matters as well: when the list is empty, its ok is the text shown to the player.
nlohmann::json drawReply(const nlohmann::json& list) {
    return {{"code", 200}, {"msg", "ok"}, {"data", {{"list", list}}}};
}

TEST(BugPrizesTest, EachUnitIsOneEntryAndTheListIsCappedWithTheRestOnTheLast) {
    std::vector<std::string> logged;
    const auto log = [&](std::string_view line) { logged.emplace_back(line); };

    // 3 + 0 + 1 units make four entries of amount 1, in the order of the prizes; the zero one
    // leaves no gap.
    const auto three = expandBugPrizes(std::vector<Items>{prize("a", 3), prize("zero", 0), prize("b", 1)}, 500, log);
    ASSERT_EQ(three.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(three[i].name, "a");
        EXPECT_EQ(three[i].amount, 1);
    }
    EXPECT_EQ(three[3].name, "b");
    EXPECT_TRUE(logged.empty());

    EXPECT_TRUE(expandBugPrizes(std::vector<Items>{prize("x", 0), prize("y", -4)}, 500, log).empty());

    // The two units of a fill places 0 and 1, and big gets the other 498. Of these, 497 hold one
    // unit each and the last holds 1,000,000,000 - 497. Nothing is left for c, and the cut is
    // logged once, not per prize.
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

// Binds the shared store fixture to the landscape and portrait classes of this page and to menu
// 15, so one test body can run on both.
struct BugFixture : StorePagesFixture<GXBugTurnTableCell, GXPorBugTurnTableCell> {
    explicit BugFixture(const StoreSide& s) : StorePagesFixture(s, "15") {}
    // The pop-ups are looked for on the window, not on the page. The pointers are borrowed from
    // the window's list and hold only while the views stay in it.
    std::vector<GXTurnTableGiftView*> popUps() const {
        std::vector<GXTurnTableGiftView*> found;
        for (const auto& view : window->subviews())
            if (auto* pop = dynamic_cast<GXTurnTableGiftView*>(view.get())) found.push_back(pop);
        return found;
    }
    // Moves the manual clock in steps of 10 ms until the wheel stops and returns the number of
    // steps, 0 if it was not turning. The limit of 60 keeps a wheel that does not stop from
    // hanging the test; the fast spin takes 32 steps, about a third of a second.
    template <class Page>
    int spin(Page& p) {
        int steps = 0;
        while (p.wheel().spinning() && steps < 60) loop.advance(0.01), loop.runUntilIdle(), ++steps;
        return steps;
    }
    GXPorBugTurnTableCell& openPor(const nlohmann::json& data) {
        bindMenu(data);
        return por();
    }
    // The draws left: a sentence landscape, the bare count beside the key portrait.
    std::string drawsLeft(int n) const { return side.portrait ? std::to_string(n) : "剩余抽奖次数: " + std::to_string(n); }
};

using BugPageTest = OnBothSides<BugFixture>;
using LandscapeBugTest = OnLandscape<BugFixture>;
using PortraitBugTest = OnPortrait<BugFixture>;

INSTANTIATE_TEST_SUITE_P(Orientations, BugPageTest, ::testing::Values(kLandscapeStore, kPortraitStore), storeSideName);

TEST_P(BugPageTest, RuleRowsReadTheirRuleAndTheirButtonFollowsItsStateAndAClaimRefreshesMenu15) {
    struct Case {
        nlohmann::json rule;
        std::string text;
        bool enabled;
        std::string title;
        std::string art;
    };
    // A button is enabled only when its rule is open and not yet taken. A taken one also changes
    // its title, while a closed one keeps the claim title but gets the disabled picture. Without
    // online_times, as in the second rule, the text says the draws come at once.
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
    bindMenu(bugMenu(8, 0, rules));
    // The two orientations have different page classes, so the body is a generic lambda that is
    // compiled for both.
    withPage([&](auto& page) {
        EXPECT_EQ(page.welfareNums().text(), drawsLeft(0));
        // Portrait shows no rule text.
        EXPECT_EQ(page.topTipRuleLabel().text(), side.portrait ? "" : "虫子规则二");
        std::vector<GXBugDescView*> rows;
        // Other subviews of the list are skipped by the cast; the rows come out in the order in
        // which they were added, which the index k relies on.
        for (const auto& view : page.scrollView().subviews())
            if (auto* row = dynamic_cast<GXBugDescView*>(view.get())) rows.push_back(row);
        ASSERT_EQ(rows.size(), cases.size());
        for (std::size_t k = 0; k < cases.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(rows[k]->desc().text(), cases[k].text);
            EXPECT_EQ(rows[k]->getBtn().enabled(), cases[k].enabled);
            EXPECT_EQ(rows[k]->getBtn().currentTitle(), cases[k].title);
            EXPECT_EQ(rows[k]->getBtn().currentBackgroundImageName(), cases[k].art);
            EXPECT_NEAR(rows[k]->frame().minY(), U(25.0 * static_cast<double>(k)), 1e-6);
            if (side.portrait) {
                expectFrame(rows[k]->frame(), {0, U(25.0 * static_cast<double>(k)), U(208), U(25)}, "row");
                expectFrame(rows[k]->desc().frame(), {U(8), 0, U(142), U(25)}, "row text");
                expectFrame(rows[k]->getBtn().frame(), {U(150), U(3), U(45), U(18)}, "row button");
            }
        }
        // Three rows of 25 and a margin of 10, so 85 units in all.
        EXPECT_NEAR(page.scrollView().contentSize().height, U(10) + U(25) * 3, 1e-6);
    });

    // Each claim refreshes menu 15; the page is rebuilt with fresh rows.
    fake.setReply("/getprop/bugsnum", {{"code", 200}, {"msg", "ok"}, {"data", nlohmann::json::object()}});
    // Both taps land before the loop runs, so the button is not locked by the first claim and two
    // requests go out.
    ASSERT_TRUE(tap("gx.bug.rule.0.get"));
    ASSERT_TRUE(tap("gx.bug.rule.0.get"));
    settleAll();
    const auto sent = requestsTo("/getprop/bugsnum");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["form"]["good_id"], "r1");
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[0].data, "15");

    // Binding a menu without rules must take the old rows away; the height falls back to the bare
    // margin.
    bindMenu(bugMenu(8, 0));
    withPage([&](auto& page) { EXPECT_NEAR(page.scrollView().contentSize().height, U(10), 1e-6); });
}

// Held landscape, the rule list takes the panel less its top 18 and its foot of 65, on every
// screen; the notice stands 10 under it, and rows past the list's room scroll into view.
TEST_F(LandscapeBugTest, TheRuleListTakesThePanelLessItsFootAndScrollsToItsLastRow) {
    nlohmann::json rules = nlohmann::json::array();
    for (int k = 0; k < 4; ++k) rules.push_back({{"id", "r" + std::to_string(k)}, {"get_nums", 1}, {"is_open", 1}, {"is_get", 0}});
    for (const SideScreen& s : screens()) {
        SCOPED_TRACE(s.name);
        use(s.screen);
        reset();
        bindMenu(bugMenu(8, 3, rules));
        auto& page = land();
        platform::ui::ScrollView& list = page.scrollView();
        // The list is 152 - 65 - 18 = 69 units high, while four rows and the margin need 110, so
        // the last row is reached only by scrolling 41 units.
        expectFrame(list.frame(), {0, s.U(18), s.U(180), s.U(152) - s.U(65) - s.U(18)}, "rules");
        platform::ui::View* tips = page.contentView().viewWithAccessibilityId("gx.bug.tips");
        ASSERT_NE(tips, nullptr);
        EXPECT_NEAR(tips->frame().minY(), list.frame().maxY() + s.U(10), 1e-6);
        list.setContentOffset(list.maxOffset());
        platform::ui::View* last = list.viewWithAccessibilityId("gx.bug.rule.3.get");
        ASSERT_NE(last, nullptr);
        // The button is converted into the list's own coordinates, the same ones bounds() uses, so
        // the two edges can be compared after the scroll.
        const Rect in = last->convertRect(last->bounds(), &list);
        EXPECT_LE(in.maxY(), list.bounds().maxY() + 1e-6) << "the last rule's button stays out of reach";
    }
}

TEST_P(BugPageTest, ADrawListsEachUnitSpinsFastAndClosingThePopUpRunsTheMailBar) {
    bindMenu(bugMenu(8, 0));
    withPage([&](auto& p) {
        EXPECT_FALSE(p.dayGiftImage().userInteractionEnabled());
        auto reply = prizes(2);
        // Three units of the first prize and none of the second: the pop-up should list the first
        // one three times and leave the second out.
        reply[0]["amount"] = 3;
        reply[1]["amount"] = 0;
        fake.setReply("/getprop/bug", drawReply(reply));
        // With no draws left the page still asks; the server decides.
        ASSERT_TRUE(tap("gx.bug.draw"));
        // Read before the loop has run, so this is the state between the tap and the reply.
        EXPECT_FALSE(p.lotteryBtn().userInteractionEnabled()) << "off while the draw runs";
        settleAll();
        ASSERT_EQ(requestsTo("/getprop/bug").size(), 1u);
        // The spin is run to its end first, because the pop-up is looked for after the wheel has
        // stopped.
        EXPECT_EQ(spin(p), 32);
        EXPECT_EQ(p.wheel().litSlots(), std::vector<int>{0});
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].data, "15");
        auto pops = popUps();
        ASSERT_EQ(pops.size(), 1u);
        EXPECT_EQ(pops[0]->type(), 15);
        ASSERT_EQ(pops[0]->dataArrM().size(), 3u) << "amount 3 lists three entries, amount 0 none";
        for (const Items& entry : pops[0]->dataArrM()) {
            EXPECT_EQ(entry.name, reply[0]["name"]);
            EXPECT_EQ(entry.amount, 1);
        }
        EXPECT_FALSE(p.lotteryBtn().userInteractionEnabled()) << "off while the pop-up is up";

        // Art that cannot be found is tolerated as long as it is not from the mall folder or one
        // of this page's own table pictures.
        for (const std::string& name : missingArt(images)) EXPECT_EQ(name.find("/mall/"), std::string::npos) << name;
        for (const std::string& name : missingArt(images)) EXPECT_EQ(name.find("tablebuggift"), std::string::npos) << name;
        // Closing the pop-up does two things at once: it frees the draw button and starts the mail
        // bar.
        ASSERT_TRUE(tap("gx.turnGift.close"));
        EXPECT_TRUE(p.lotteryBtn().userInteractionEnabled());
        EXPECT_FALSE(p.mailBg().hidden());
        EXPECT_FALSE(p.mailTips().hidden());
        // Three runs of half a second on the manual clock: still up after the second, gone after the third.
        for (int i = 0; i < 28; ++i) loop.advance(0.05), loop.runUntilIdle();
        EXPECT_FALSE(p.mailBg().hidden());
        EXPECT_NEAR(p.progressBg().frame().size.width, p.mailBg().bounds().size.width, 1e-6);
        for (int i = 0; i < 6; ++i) loop.advance(0.05), loop.runUntilIdle();
        EXPECT_TRUE(p.mailBg().hidden());
        EXPECT_TRUE(p.mailTips().hidden());
        // The width goes back to zero along with the hiding, so a later run starts from an empty
        // bar.
        EXPECT_EQ(p.progressBg().frame().size.width, 0);
    });
}

TEST_P(BugPageTest, DrawsWithNothingToShowSpinNothingAndFreeTheButton) {
    struct Case {
        nlohmann::json list;
        // Taken without a prize: the server's message and a reload of the page.
        bool answered;
    };
    // The first list has prizes but no units, so the expansion leaves nothing: no message and no
    // refresh. The second is empty from the start and is treated as an answer in its own right,
    // with the server's text shown and menu 15 refreshed.
    const Case cases[] = {{nlohmann::json::parse(R"([{"name":"x","amount":0},{"name":"y","amount":-2}])"), false},
                          {nlohmann::json::array(), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list.dump());
        heard.clear();
        shown.clear();
        bindMenu(bugMenu(8, 3));
        fake.setReply("/getprop/bug", drawReply(c.list));
        // The fake's log runs on across the cases, so the draws are counted from where it stood.
        const auto before = requestsTo("/getprop/bug").size();
        // The second tap draws again at once.
        for (int draw = 1; draw <= 2; ++draw) {
            // That the second tap is accepted proves the button was freed, since it is locked
            // while a draw runs.
            ASSERT_TRUE(tap("gx.bug.draw")) << "draw " << draw;
            settleAll();
            ASSERT_EQ(requestsTo("/getprop/bug").size(), before + draw);
            withPage([&](auto& p) {
                EXPECT_FALSE(p.wheel().spinning());
                EXPECT_TRUE(p.lotteryBtn().userInteractionEnabled());
            });
        }
        EXPECT_TRUE(popUps().empty());
        // One refresh for each of the two draws.
        EXPECT_EQ(heard.size(), c.answered ? 2u : 0u);
        for (const auto& event : heard) EXPECT_EQ(event.data, "15");
        EXPECT_EQ(shown, (c.answered ? std::vector<std::string>{"ok", "ok"} : std::vector<std::string>{}));
    }
}

TEST_P(BugPageTest, AnotherMenuChangesOnlyTheDailyGiftAndAnEmptyWheelShowsTheNotice) {
    bindMenu(bugMenu(8, 4));
    withPage([&](auto& page) {
        EXPECT_EQ(page.welfareNums().text(), drawsLeft(4));
        // The page is handed menu 12 though it belongs to 15; the draw count must stay as it was
        // bound before.
        page.binDataWithEvent("12", menus, 0);
        EXPECT_EQ(page.welfareNums().text(), drawsLeft(4));
        const Rect gift = side.portrait ? Rect{U(307), U(390), U(68), U(55)} : Rect{U(440), U(305), U(68), U(55)};
        expectFrame(page.dayGiftImage().frame(), gift, "dayGift");
        // Without prizes there is nothing to turn, so the wheel, the count, the draw button and
        // the rule panel all give way to the notice, even though four draws are left.
        bindMenu(bugMenu(0, 4));
        EXPECT_FALSE(page.nosetLabel().hidden());
        for (const platform::ui::View* part : std::initializer_list<const platform::ui::View*>{
                 &page.turnableBg(), &page.welfareNumsBg(), &page.lotteryBtn(), &page.buggiftBg()})
            EXPECT_TRUE(part->hidden()) << part->accessibilityId();
        // The same page object is bound again, so what the empty menu hid has to be shown again
        // explicitly.
        bindMenu(bugMenu(8, 4));
        EXPECT_TRUE(page.nosetLabel().hidden());
        EXPECT_FALSE(page.buggiftBg().hidden());
    });
}

TEST_F(PortraitBugTest, ThePortraitPlacesTheBareCountAndTheNoticeOnTheBottomPanel) {
    // The class is found by the menu id, as text; the name must match what the page table
    // registers.
    EXPECT_EQ(pages.cellClassWithEvent("15"), "GXPorBugTurnTableCell");
    for (const SideScreen& s : screens()) {
        SCOPED_TRACE(s.name);
        use(s.screen);
        reset();
        auto& p = openPor(bugMenu(8, 7));
        expectFrame(p.turnableBg().frame(), {s.U(30), s.U(5), s.U(260), s.U(269)}, "ring");
        // The left edge is reckoned from the right side of a 375 wide design: 375 - 39 - 80 = 256
        // units. The top is a plain 5 that does not scale with the screen.
        expectFrame(p.welfareNumsBg().frame(), {s.U(375) - s.U(39) - s.U(80), 5, s.U(80), s.U(27)}, "badge");
        EXPECT_EQ(p.welfareNumsBg().imageName(), "GXFUNSDK.bundle/mall/frame_welfare_key");
        // The badge is a picture with the key at its left, so the number starts 26 units in and
        // gets the remaining 54.
        expectFrame(p.welfareNums().frame(), {s.U(26), 0, s.U(80) - s.U(26), s.U(27)}, "count");
        EXPECT_EQ(p.welfareNums().text(), "7");
        expectFrame(p.buggiftBg().frame(), {s.U(40), s.U(268), s.U(208), s.U(115)}, "panel");
        EXPECT_EQ(p.buggiftBg().imageName(), "GXFUNSDK.bundle/portrait/frame_welfaregift");
        expectFrame(p.scrollView().frame(), {0, s.U(18), s.U(208), s.U(115) - s.U(20)}, "rules");
        expectFrame(p.lotteryBtn().frame(), {s.U(255), s.U(340), s.U(74), s.U(40)}, "draw");
        EXPECT_EQ(p.bugGiftTitle().text(), "在线领取抽奖次数");

        // The notice and the mail bar hang on the bottom panel, so their frames are measured from
        // that panel and not from the page.
        EXPECT_EQ(p.bugGiftTips().superview(), &p.bottomBg());
        expectFrame(p.bugGiftTips().frame(), {s.U(32), s.U(30), s.U(270), s.U(20)}, "notice");
        EXPECT_EQ(p.bugGiftTips().text(), "每隔15秒系统将为您自动领取一次奖励 请注意查收邮件");
        EXPECT_EQ(p.bugGiftTips().style().fontName, "FZZhengHeiS-B-GB");
        EXPECT_EQ(p.bugGiftTips().style().fontSize, s.U(10));
        EXPECT_EQ(p.bugGiftTips().style().color.text(), platform::ui::Color::rgb(184, 93, 53).text());
        EXPECT_EQ(p.mailBg().superview(), &p.bottomBg());
        expectFrame(p.mailBg().frame(), {s.U(60), s.U(58), s.U(155), s.U(12)}, "mail bar");
        // The caption ends at 48 + 10 = 58, exactly where the bar begins.
        expectFrame(p.mailTips().frame(), {s.U(60), s.U(48), s.U(155), s.U(10)}, "mail caption");
        EXPECT_TRUE(p.mailBg().hidden());
        EXPECT_TRUE(p.mailTips().hidden());

        // No rule text in portrait: the bottom tip is hidden and the second rule line is not shown.
        EXPECT_TRUE(p.bottomTips().hidden());
        // The label exists in portrait too, since both orientations offer it, but it is not
        // attached to a view and stays empty.
        EXPECT_EQ(p.topTipRuleLabel().superview(), nullptr);
        EXPECT_EQ(p.topTipRuleLabel().text(), "");
        // The bug page never offers the daily gift.
        expectFrame(p.dayGiftImage().frame(), {s.U(307), s.U(390), s.U(68), s.U(55)}, "daily gift");
        EXPECT_FALSE(p.dayGiftImage().userInteractionEnabled());
        // The page is taken off before the next screen size, so that the following round does not
        // find the old one.
        porPage->removeFromSuperview();
    }
    EXPECT_EQ(missingArt(images), std::vector<std::string>{});
}

TEST_F(PortraitBugTest, TheDrawButtonAlsoFiresWhenTheFingerLiftsOutside) {
    auto& p = openPor(bugMenu(8, 1));
    fake.setReply("/getprop/bug", drawReply(prizes(1)));
    // Sent straight to the button, because a plain tap would not show that a lift outside its edge
    // counts as well.
    p.lotteryBtn().sendActions(platform::ui::ControlEvent::TouchUpOutside);
    settleAll();
    EXPECT_EQ(requestsTo("/getprop/bug").size(), 1u);
    EXPECT_TRUE(p.wheel().spinning());
    // A spin holds its page to its end.
    EXPECT_EQ(spin(p), 32);
}

TEST_F(PortraitBugTest, AHugeAmountIsCutAt500EntriesWithTheRestOnTheLastAndTheCutLogged) {
    std::vector<std::string> logged;
    // A client of its own, since this test needs to read the log. It is declared before the page
    // table and the page, which are given references or copies of it, and so outlives them.
    const MallClient logging{net, settings(), [](std::string) {}, [&](std::string_view line) { logged.emplace_back(line); }};
    PortraitStorePageTable loggingPages;
    // Registers a factory for menu 15 that keeps the fixture's kit and countdown and swaps in the
    // logging client.
    loggingPages.add(15, GXPorBugTurnTableCell::kKind, [&](const GXPageServices& base) {
        return std::make_shared<GXPorBugTurnTableCell>(GXPageServices{base.kit, logging, base.countdown});
    });
    auto p = show<GXPorBugTurnTableCell>(loggingPages, "15");
    ASSERT_NE(p, nullptr);
    bind(*p, "15", bugMenu(8, 1));
    auto reply = prizes(2);
    // The same numbers as in the test of the expansion alone, now taken through the request, the
    // spin and the pop-up: two entries for the first prize, then 498 for the second.
    reply[0]["amount"] = 2;
    reply[1]["amount"] = 1'000'000'000;
    fake.setReply("/getprop/bug", drawReply(reply));
    ASSERT_TRUE(tap("gx.bug.draw"));
    settleAll();
    EXPECT_EQ(spin(*p), 32);
    const auto pops = popUps();
    ASSERT_EQ(pops.size(), 1u);
    const auto& entries = pops[0]->dataArrM();
    ASSERT_EQ(entries.size(), kMaxBugEntries);
    EXPECT_EQ(entries[498].amount, 1);
    EXPECT_EQ(entries.back().name, reply[1]["name"]);
    EXPECT_EQ(entries.back().amount, 1'000'000'000 - 497) << "the last entry keeps what was left of its prize";
    // A single line for the whole draw, and it has to name the limit.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("500"), std::string::npos) << logged[0];
}

TEST_F(PortraitBugTest, TheRarePrizeTipOpensBesideTheCentreOnceAndGoes) {
    for (const SideScreen& s : screens()) {
        SCOPED_TRACE(s.name);
        use(s.screen);
        reset();
        auto& p = openPor(bugMenu(8, 1));
        // Collects the tips lying directly on the page, afresh at each call, so it serves both for
        // the count after two taps and for the check that the tip is gone.
        const auto tips = [&p] {
            std::vector<const GXFloatTipView*> found;
            for (const auto& view : p.subviews())
                if (const auto* tip = dynamic_cast<const GXFloatTipView*>(view.get())) found.push_back(tip);
            return found;
        };
        ASSERT_TRUE(tap("gx.bug.center"));
        ASSERT_TRUE(tap("gx.bug.center"));
        ASSERT_EQ(tips().size(), 1u) << "a second tap replaces the tip";
        const GXFloatTipView& tip = *tips().front();
        EXPECT_NE(tip.titleLabel().text().find("虫王"), std::string::npos) << tip.titleLabel().text();
        // The tip is a child of the page, so the centre picture is converted into page coordinates
        // before the two are compared.
        const auto centre = p.centerImg().convertRect(p.centerImg().bounds(), &p);
        EXPECT_NEAR(tip.frame().minX(), centre.minX() + s.U(55), 1e-6);
        // The tip lines up with the top of the centre picture unless it would then reach below 367
        // units; in that case it moves up until its lower edge rests on that line.
        const double top = std::min(centre.minY(), s.U(367) - tip.frame().size.height);
        EXPECT_NEAR(tip.frame().minY(), top, 1e-6);
        // Just past three seconds on the manual clock, after which the tip must have removed
        // itself.
        loop.advance(3.01);
        loop.runUntilIdle();
        EXPECT_TRUE(tips().empty());
        porPage->removeFromSuperview();
    }
}

}  // namespace
