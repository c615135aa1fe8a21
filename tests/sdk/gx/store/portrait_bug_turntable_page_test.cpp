// The portrait bug turntable against the loopback fake of the game server: its places, the bare
// count beside the key, the notice and mail bar on the bottom panel, the rule rows in portrait
// layout, a draw with its fast spin, pop-up and mail bar, the capped prize list, and draws that
// end with nothing to show.
#include "sdk/gx/store/portrait_turntable_pages.h"

#include "sdk/gx/store/turntable_gift_view.h"
#include "sdk/gx/views/float_tip_view.h"

#include "tests/sdk/gx/store/portrait_store_fixture.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;

namespace {

// Builds the menu 15 payload the page binds. "list" comes out as a single object here, since
// nlohmann turns a brace list of string-keyed pairs into an object. The arguments vary what the
// tests care about: how many prizes the wheel gets, the draw count in "bugs_nums", and the rule
// rows.
nlohmann::json porBugMenu(int items, std::int64_t draws, nlohmann::json rules = nlohmann::json::array()) {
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

// Wraps a prize list the way the draw endpoint answers, under data.list with code 200, so a test
// decides just which prizes and amounts were won.
nlohmann::json drawReply(const nlohmann::json& list) {
    return {{"code", 200}, {"msg", "ok"}, {"data", {{"list", list}}}};
}

// One page instance is kept across open() calls in a test. Resetting the pointer is what makes the
// next open() build a new page.
struct PorBugPageTest : ::testing::Test, PortraitStoreFixture {
    PortraitStorePageTable pages;
    std::shared_ptr<GXPorBugTurnTableCell> page;

    PorBugPageTest() { addPortraitStorePages(pages); }
    // Shows the page on the first call and rebinds the same instance on later ones, so a reference
    // taken earlier stays good and a second open() exercises the reuse of a page that already
    // holds data.
    GXPorBugTurnTableCell& open(const nlohmann::json& data) {
        if (!page) page = show<GXPorBugTurnTableCell>(pages, "15");
        EXPECT_NE(page, nullptr);
        bind(*page, "15", data);
        return *page;
    }
    // The draw result is put directly on the window, not inside the page, so the search goes
    // through the window's subviews. The raw pointers are borrowed from those views and must not
    // be used once a pop-up has been closed.
    std::vector<GXTurnTableGiftView*> popUps() const {
        std::vector<GXTurnTableGiftView*> found;
        for (const auto& view : window->subviews())
            if (auto* pop = dynamic_cast<GXTurnTableGiftView*>(view.get())) found.push_back(pop);
        return found;
    }
    // Moves the manual clock in steps of 10 ms until the wheel stops and returns the number of
    // steps, so 32 stands for 0.32 s. The cap of 60 steps turns a wheel that never stops into a
    // failed count instead of an endless loop.
    int spin(GXPorBugTurnTableCell& p) {
        int steps = 0;
        while (p.wheel().spinning() && steps < 60) loop.advance(0.01), loop.runUntilIdle(), ++steps;
        return steps;
    }
};

TEST_F(PorBugPageTest, ThePortraitPlacesTheBareCountAndTheNoticeOnTheBottomPanel) {
    EXPECT_EQ(pages.cellClassWithEvent("15"), "GXPorBugTurnTableCell");
    for (const PorCase& s : porCases()) {
        SCOPED_TRACE(s.name);
        // The screen has to be set before the page is built, and the old page dropped, so that the
        // frames are laid out at the scale that s.P uses for the expected values.
        use(s.screen);
        page.reset();
        auto& p = open(porBugMenu(8, 7));
        expectFrame(p.turnableBg().frame(), {s.P(30), s.P(5), s.P(260), s.P(269)}, "ring");
        // The badge is placed from the right edge of a 375 wide design: 375 - 39 - 80 puts its
        // left side at 256. The pieces are scaled one by one, as rounding could differ otherwise,
        // and the y of 5 is not scaled at all.
        expectFrame(p.welfareNumsBg().frame(), {s.P(375) - s.P(39) - s.P(80), 5, s.P(80), s.P(27)}, "badge");
        EXPECT_EQ(p.welfareNumsBg().imageName(), "GXFUNSDK.bundle/mall/frame_welfare_key");
        // The count starts 26 into the badge, past the key, and takes the remaining 54 of its 80
        // width.
        expectFrame(p.welfareNums().frame(), {s.P(26), 0, s.P(80) - s.P(26), s.P(27)}, "count");
        EXPECT_EQ(p.welfareNums().text(), "7");
        expectFrame(p.buggiftBg().frame(), {s.P(40), s.P(268), s.P(208), s.P(115)}, "panel");
        EXPECT_EQ(p.buggiftBg().imageName(), "GXFUNSDK.bundle/portrait/frame_welfaregift");
        // The rule list begins 18 below the panel's top and is 95 high, so it ends at 113 and
        // leaves 2 of the panel's 115 free.
        expectFrame(p.scrollView().frame(), {0, s.P(18), s.P(208), s.P(115) - s.P(20)}, "rules");
        expectFrame(p.lotteryBtn().frame(), {s.P(255), s.P(340), s.P(74), s.P(40)}, "draw");
        EXPECT_EQ(p.bugGiftTitle().text(), "在线领取抽奖次数");

        EXPECT_EQ(p.bugGiftTips().superview(), &p.bottomBg());
        expectFrame(p.bugGiftTips().frame(), {s.P(32), s.P(30), s.P(270), s.P(20)}, "notice");
        EXPECT_EQ(p.bugGiftTips().text(), "每隔15秒系统将为您自动领取一次奖励 请注意查收邮件");
        EXPECT_EQ(p.bugGiftTips().style().fontName, "FZZhengHeiS-B-GB");
        EXPECT_EQ(p.bugGiftTips().style().fontSize, s.P(10));
        EXPECT_EQ(p.bugGiftTips().style().color.text(), platform::ui::Color::rgb(184, 93, 53).text());
        EXPECT_EQ(p.mailBg().superview(), &p.bottomBg());
        expectFrame(p.mailBg().frame(), {s.P(60), s.P(58), s.P(155), s.P(12)}, "mail bar");
        expectFrame(p.mailTips().frame(), {s.P(60), s.P(48), s.P(155), s.P(10)}, "mail caption");
        EXPECT_TRUE(p.mailBg().hidden());
        EXPECT_TRUE(p.mailTips().hidden());

        // No rule text in portrait: the bottom tip is hidden and the second rule line is not shown.
        EXPECT_TRUE(p.bottomTips().hidden());
        // porBugMenu does send "rule_2", so the empty text and the missing parent show that the
        // page leaves the line out, not that the data lacked it.
        EXPECT_EQ(p.topTipRuleLabel().superview(), nullptr);
        EXPECT_EQ(p.topTipRuleLabel().text(), "");
        // The bug page never offers the daily gift.
        expectFrame(p.dayGiftImage().frame(), {s.P(307), s.P(390), s.P(68), s.P(55)}, "daily gift");
        EXPECT_FALSE(p.dayGiftImage().userInteractionEnabled());
        // The reset at the top of the loop lets go of the test's own reference. The view must also
        // leave its parent, or the page of the last screen would stay in the window beside the
        // next one.
        page->removeFromSuperview();
    }
    EXPECT_EQ(missingArt(images), std::vector<std::string>{});
}

TEST_F(PorBugPageTest, RuleRowsTakeThePortraitLayoutAndAClaimRefreshesMenu15) {
    struct Case {
        nlohmann::json rule;
        std::string text;
        bool enabled;
        std::string title;
    };
    // The rows cover the flag combinations that matter. The button is enabled just for is_open 1
    // with is_get 0, while its title follows is_get alone, so the closed r3 keeps the claim title
    // but cannot be pressed. Without "online_times", r2 gets the immediate wording.
    const std::vector<Case> cases = {
        {{{"id", "r1"}, {"online_times", "30"}, {"get_nums", 2}, {"is_open", 1}, {"is_get", 0}}, "在线30分钟：抽奖2次",
         true, "领取"},
        {{{"id", "r2"}, {"get_nums", 1}, {"is_open", 1}, {"is_get", 1}}, "立即获得：抽奖1次", false, "已领取"},
        {{{"id", "r3"}, {"online_times", "60"}, {"get_nums", 3}, {"is_open", 0}, {"is_get", 0}},
         "在线60分钟：抽奖3次", false, "领取"},
    };
    nlohmann::json rules = nlohmann::json::array();
    for (const Case& c : cases) rules.push_back(c.rule);
    auto& p = open(porBugMenu(8, 0, rules));
    const auto& kit = services.kit;
    std::vector<GXBugDescView*> rows;
    for (const auto& view : p.scrollView().subviews())
        if (auto* row = dynamic_cast<GXBugDescView*>(view.get())) rows.push_back(row);
    // Stops the test on a wrong count, because the loop below indexes rows by the position of each
    // case.
    ASSERT_EQ(rows.size(), cases.size());
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(rows[k]->desc().text(), cases[k].text);
        EXPECT_EQ(rows[k]->getBtn().enabled(), cases[k].enabled);
        EXPECT_EQ(rows[k]->getBtn().currentTitle(), cases[k].title);
        // Rows stack without gaps in the order of the payload, so the third one starts at 2 * 25 =
        // 50.
        expectFrame(rows[k]->frame(), {0, kit.P(25.0 * static_cast<double>(k)), kit.P(208), kit.P(25)}, "row");
        expectFrame(rows[k]->desc().frame(), {kit.P(8), 0, kit.P(142), kit.P(25)}, "row text");
        expectFrame(rows[k]->getBtn().frame(), {kit.P(150), kit.P(3), kit.P(45), kit.P(18)}, "row button");
    }
    // Three rows of 25 plus a fixed 10 give a content height of 85 design units.
    EXPECT_NEAR(p.scrollView().contentSize().height, kit.P(10) + kit.P(25) * 3, 1e-6);

    fake.setReply("/getprop/bugsnum", {{"code", 200}, {"msg", "ok"}, {"data", nlohmann::json::object()}});
    // The id carries the row's index, not the rule's own id. Row 0 must therefore translate to
    // good_id "r1" in the request.
    ASSERT_TRUE(tap("gx.bug.rule.0.get"));
    settleAll();
    const auto sent = requestsTo("/getprop/bugsnum");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["form"]["good_id"], "r1");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[0].data, "15");

    // Rebinding without rules must take the old rows' height away and leave the fixed 10. p is
    // still the same page here.
    open(porBugMenu(8, 0));
    EXPECT_NEAR(p.scrollView().contentSize().height, kit.P(10), 1e-6);
}

TEST_F(PorBugPageTest, ADrawListsEachUnitSpinsFastAndClosingThePopUpRunsTheMailBar) {
    auto& p = open(porBugMenu(8, 0));
    auto reply = prizes(2);
    // Amounts 3 and 0 are chosen so that the number of entries, three, differs from the number of
    // prizes, two.
    reply[0]["amount"] = 3;
    reply[1]["amount"] = 0;
    fake.setReply("/getprop/bug", drawReply(reply));
    // With no draws left the page still asks; the server decides.
    ASSERT_TRUE(tap("gx.bug.draw"));
    // Checked before settleAll lets the reply through, so it is the tap itself that has to switch
    // the button off.
    EXPECT_FALSE(p.lotteryBtn().userInteractionEnabled()) << "off while the draw runs";
    settleAll();
    ASSERT_EQ(requestsTo("/getprop/bug").size(), 1u);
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

    // Closing the pop-up is the step that gives the draw button back and starts the mail bar. Both
    // stay as they were until then.
    ASSERT_TRUE(tap("gx.turnGift.close"));
    EXPECT_TRUE(p.lotteryBtn().userInteractionEnabled());
    EXPECT_FALSE(p.mailBg().hidden());
    EXPECT_FALSE(p.mailTips().hidden());
    // Three runs of half a second on the manual clock: still up after the second, gone after the third.
    for (int i = 0; i < 28; ++i) loop.advance(0.05), loop.runUntilIdle();
    // 28 steps of 0.05 s make 1.4 s, which falls inside the third run, between 1.0 and 1.5 s.
    EXPECT_FALSE(p.mailBg().hidden());
    // The frame already reads the full width although 0.1 s of this run remains, so it holds the
    // end value of the run and not a position in step with the clock.
    EXPECT_NEAR(p.progressBg().frame().size.width, p.mailBg().bounds().size.width, 1e-6);
    // Six more steps bring the clock to 1.7 s, past the end at 1.5 s with room for rounding.
    for (int i = 0; i < 6; ++i) loop.advance(0.05), loop.runUntilIdle();
    EXPECT_TRUE(p.mailBg().hidden());
    EXPECT_TRUE(p.mailTips().hidden());
    // The width has to return to 0 so that the bar starts empty the next time it is shown.
    EXPECT_EQ(p.progressBg().frame().size.width, 0);
}

TEST_F(PorBugPageTest, TheDrawButtonAlsoFiresWhenTheFingerLiftsOutside) {
    auto& p = open(porBugMenu(8, 1));
    fake.setReply("/getprop/bug", drawReply(prizes(1)));
    // Sends the control event directly, so the test covers the button's registration for
    // TouchUpOutside without depending on how touches are tracked.
    p.lotteryBtn().sendActions(platform::ui::ControlEvent::TouchUpOutside);
    settleAll();
    EXPECT_EQ(requestsTo("/getprop/bug").size(), 1u);
    EXPECT_TRUE(p.wheel().spinning());
    // A spin holds its page to its end.
    EXPECT_EQ(spin(p), 32);
}

TEST_F(PorBugPageTest, DrawsWithNothingToShowFreeTheDrawButton) {
    // An empty list and a list whose amounts are 0 and -2 must end alike, since neither yields an
    // entry to show.
    const std::vector<nlohmann::json> lists = {nlohmann::json::array(),
                                               nlohmann::json::parse(R"([{"name":"x","amount":0},{"name":"y","amount":-2}])")};
    for (const nlohmann::json& list : lists) {
        SCOPED_TRACE(list.dump());
        heard.clear();
        auto& p = open(porBugMenu(8, 3));
        fake.setReply("/getprop/bug", drawReply(list));
        ASSERT_TRUE(tap("gx.bug.draw"));
        settleAll();
        EXPECT_FALSE(p.wheel().spinning());
        // With no entries there is no pop-up whose closing could free the button, so the draw
        // itself has to do it. The second list is drawn on the same page, which needs the button
        // working again.
        EXPECT_TRUE(p.lotteryBtn().userInteractionEnabled());
        EXPECT_TRUE(popUps().empty());
        EXPECT_TRUE(heard.empty());
    }
}

TEST_F(PorBugPageTest, AHugeAmountIsCutAt500EntriesWithTheRestOnTheLastAndTheCutLogged) {
    std::vector<std::string> logged;
    // A client of its own whose last callback collects log lines, so the test can see the message
    // about the cut.
    const MallClient logging{net, settings(), [](std::string) {}, [&](std::string_view line) { logged.emplace_back(line); }};
    PortraitStorePageTable loggingPages;
    // Registers the page with a maker that replaces just the client. The kit and the countdown
    // still come from the services handed in, so layout and timers stay those of the fixture.
    loggingPages.add(15, GXPorBugTurnTableCell::kKind, [&](const GXPageServices& base) {
        return std::make_shared<GXPorBugTurnTableCell>(GXPageServices{base.kit, logging, base.countdown});
    });
    auto p = show<GXPorBugTurnTableCell>(loggingPages, "15");
    ASSERT_NE(p, nullptr);
    bind(*p, "15", porBugMenu(8, 1));
    auto reply = prizes(2);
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
    // The first prize takes indexes 0 and 1, and the second fills 2 to 498 with 497 single units.
    // Index 499 is the last place and carries the other 999,999,503.
    EXPECT_EQ(entries[498].amount, 1);
    EXPECT_EQ(entries.back().name, reply[1]["name"]);
    EXPECT_EQ(entries.back().amount, 1'000'000'000 - 497) << "the last entry keeps what was left of its prize";
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("500"), std::string::npos) << logged[0];
}

TEST_F(PorBugPageTest, AnotherMenuChangesOnlyTheDailyGiftAndAnEmptyWheelShowsTheNotice) {
    auto& p = open(porBugMenu(8, 4));
    // The page is told about menu 12 while it shows menu 15, so the count from its own menu has to
    // stay at 4.
    p.binDataWithEvent("12", menus, 0);
    EXPECT_EQ(p.welfareNums().text(), "4");
    // A menu without prizes swaps the wheel, badge, draw button and panel for the notice. The bind
    // after it checks that the same page can come back from that state.
    open(porBugMenu(0, 4));
    EXPECT_FALSE(p.nosetLabel().hidden());
    for (const platform::ui::View* part : std::initializer_list<const platform::ui::View*>{
             &p.turnableBg(), &p.welfareNumsBg(), &p.lotteryBtn(), &p.buggiftBg()})
        EXPECT_TRUE(part->hidden()) << part->accessibilityId();
    open(porBugMenu(8, 4));
    EXPECT_TRUE(p.nosetLabel().hidden());
    EXPECT_FALSE(p.buggiftBg().hidden());
}

TEST_F(PorBugPageTest, TheRarePrizeTipOpensBesideTheCentreOnceAndGoes) {
    for (const PorCase& s : porCases()) {
        SCOPED_TRACE(s.name);
        use(s.screen);
        page.reset();
        auto& p = open(porBugMenu(8, 1));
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
        // The tip is a subview of the page, so the centre image's bounds are converted to page
        // coordinates before the two are compared.
        const auto centre = p.centerImg().convertRect(p.centerImg().bounds(), &p);
        EXPECT_NEAR(tip.frame().minX(), centre.minX() + s.P(55), 1e-6);
        // The tip lines up with the centre's top unless its bottom would pass 367. A tip 100 high,
        // for instance, could start no lower than 267.
        const double top = std::min(centre.minY(), s.P(367) - tip.frame().size.height);
        EXPECT_NEAR(tip.frame().minY(), top, 1e-6);
        // Just over three seconds on the manual clock is enough for the tip to remove itself.
        loop.advance(3.01);
        loop.runUntilIdle();
        EXPECT_TRUE(tips().empty());
        page->removeFromSuperview();
    }
}

}  // namespace
