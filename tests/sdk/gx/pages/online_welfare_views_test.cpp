// The online grid row and header column: slots and their marks from their own rules, the one-key
// button, rows of three after five and of seven, a row without rules in a used cell, the minutes
// texts and the claim event.
#include "sdk/gx/pages/online_welfare_views.h"

#include "sdk/gx/pages/portrait_online_page.h"
#include "tests/sdk/gx/pages/child_cells_fixture.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;

namespace {

// Rules written as "o" open, "g" open and claimed, "c" claimed but not open, "-" not reached,
// "x" a rule without an item.
std::shared_ptr<OTMenu_InfoList> owRow(const std::string& rules) {
    auto r = std::make_shared<OTMenu_InfoList>();
    r->tid = "t" + std::to_string(rules.size());
    r->online_times = "120";
    for (size_t i = 0; i < rules.size(); ++i) {
        OTPay_Rules rule;
        rule.pid = std::to_string(i);
        rule.is_open = rules[i] == 'o' || rules[i] == 'g' ? 1 : 0;
        rule.is_get = rules[i] == 'g' || rules[i] == 'c' ? 1 : 0;
        if (rules[i] != 'x') rule.items = prop("奖励" + std::to_string(i), std::to_string(i));
        r->pay_rules.push_back(rule);
    }
    return r;
}

struct OnlineWelfareViewsTest : ::testing::Test, ChildCellsFixture {
    std::shared_ptr<GXOWChildCell> cell;
    std::vector<std::pair<int, nlohmann::json>> events;

    OnlineWelfareViewsTest() { makeCell(); }
    // A new cell, landscape or portrait, in the host in place of the one before.
    void makeCell(bool portrait = false) {
        if (cell) cell->removeFromSuperview();
        if (portrait) cell = std::make_shared<GXPorOWChildCell>(kit(), "GXPorOWChildCell");
        else cell = std::make_shared<GXOWChildCell>(kit(), "GXOWChildCell");
        cell->setFrame({0, 0, 458, 78});
        cell->fitContent();
        host->addSubview(cell);
        cell->setTipHost([this] { return host.get(); });
        cell->setEventHandlerBlock([this](int type, const nlohmann::json& data) { events.emplace_back(type, data); });
    }
    // Per slot: "" hidden, else the item's mid and "*" when marked.
    std::vector<std::string> slots() const {
        std::vector<std::string> out;
        for (int i = 0; i < kOnlineSlots; ++i) {
            const auto& s = cell->slot(i);
            EXPECT_EQ(s.hidden(), cell->divider(i).hidden()) << i;
            out.push_back(s.hidden() ? "" : s.model()->mid + (s.maskingIcon().hidden() ? "" : "*"));
        }
        return out;
    }
};

TEST_F(OnlineWelfareViewsTest, SlotsButtonAndMarksFollowTheirOwnRules) {
    struct Case {
        const char* rules;
        std::vector<std::string> slots;
        bool claimable;
    };
    const std::vector<Case> cases = {
        {"ggggg", {"0*", "1*", "2*", "3*", "4*"}, false},
        {"-----", {"0", "1", "2", "3", "4"}, false},
        {"o----", {"0", "1", "2", "3", "4"}, true},
        {"go---", {"0*", "1", "2", "3", "4"}, true},
        {"ooo", {"0", "1", "2", "", ""}, true},
        {"ggggg", {"0*", "1*", "2*", "3*", "4*"}, false},
        {"-g-", {"0", "1*", "2", "", ""}, false},
        {"ooooooo", {"0", "1", "2", "3", "4"}, true},
        // A rule without an item takes no slot, and the later marks stay with their own items.
        {"xgo-g", {"1*", "2", "3", "4*", ""}, true},
        {"c-", {"0*", "1", "", "", ""}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rules);
        cell->binData(owRow(k.rules));
        EXPECT_EQ(slots(), k.slots);
        EXPECT_EQ(cell->getBtn().userInteractionEnabled(), k.claimable);
        EXPECT_EQ(cell->getBtn().currentBackgroundImageName(),
                  k.claimable ? "GXFUNSDK.bundle/gifts/time_btn_normal" : "GXFUNSDK.bundle/gifts/time_btn_disabled");
        EXPECT_EQ(cell->getBtn().currentTitle(), "一键领取");
        EXPECT_EQ(cell->getBtn().currentTitleColor().text(),
                  (k.claimable ? platform::ui::Color::white() : platform::ui::Color::hex(0x795E18)).text());
    }
}

// A row without rewards shows no slot and nothing to claim, in a new cell as in one that showed
// open, claimed or unreached rewards before; landscape and portrait.
TEST_F(OnlineWelfareViewsTest, ARowWithoutRulesShowsNoRewardsWhateverTheCellShowed) {
    for (const bool portrait : {false, true}) {
        for (const char* before : {"", "ooooo", "ggg", "-g-"}) {
            SCOPED_TRACE(std::string(portrait ? "portrait " : "landscape ") + before);
            makeCell(portrait);
            if (*before) cell->binData(owRow(before));
            auto empty = owRow("");
            empty->online_times = "30";
            cell->binData(empty);
            EXPECT_EQ(cell->titleLabel().text(), "累计在线\n30分钟");
            EXPECT_EQ(slots(), std::vector<std::string>(kOnlineSlots, ""));
            EXPECT_FALSE(cell->getBtn().userInteractionEnabled());
            EXPECT_EQ(cell->getBtn().currentBackgroundImageName(),
                      portrait ? "GXFUNSDK.bundle/portrait/online_btn_disabled" : "GXFUNSDK.bundle/gifts/time_btn_disabled");
            events.clear();
            tapOn(cell->getBtn());
            EXPECT_TRUE(events.empty()) << "a claim was sent";
        }
    }
}

TEST_F(OnlineWelfareViewsTest, TheRowTitleColoursItsMinutes) {
    cell->binData(owRow("o"));
    const auto& title = cell->titleLabel().attributedText();
    ASSERT_TRUE(title.has_value());
    EXPECT_EQ(title->utf8(), "累计在线\n120分钟");
    const auto number = title->attributesAt(5);
    ASSERT_TRUE(number.has_value());
    EXPECT_EQ(number->first.color->text(), platform::ui::Color::hex(0xFB3535).text());
    EXPECT_EQ(number->second, (platform::ui::TextRange{5, 3}));
    EXPECT_EQ(title->attributesAt(8)->first.color->text(), platform::ui::Color::hex(0x72440B).text());
}

TEST_F(OnlineWelfareViewsTest, EveryTapOnOneKeySendsTheRowsTid) {
    cell->binData(owRow("o"));
    ASSERT_TRUE(tapOn(cell->getBtn()));
    ASSERT_TRUE(tapOn(cell->getBtn()));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].first, GXSubviewEventOnlineClaim);
    EXPECT_EQ(events[1].second, (nlohmann::json{{"good_id", "t1"}}));
}

TEST_F(OnlineWelfareViewsTest, ASlotTapShowsItsItemInTheHost) {
    cell->binData(owRow("oo"));
    ASSERT_TRUE(tapOn(cell->slot(1)));
    const auto tips = tipsIn(*host);
    ASSERT_EQ(tips.size(), 1u);
    const platform::ui::Rect at = cell->slot(1).convertRect(cell->slot(1).bounds(), host.get());
    EXPECT_NEAR(tips[0]->frame().minX(), at.minX() + 55, 1e-9);
    ASSERT_TRUE(tapOn(cell->slot(0)));
    EXPECT_EQ(tipsIn(*host).size(), 1u);
}

TEST(OnlineMinutes, SecondsBecomeWholeMinutes) {
    struct Case {
        const char* seconds;
        const char* minutes;
    };
    for (const Case& k : {Case{"5400", "90"}, Case{"59", "0"}, Case{"", "0"}, Case{"abc", "0"}, Case{"-600", "0"},
                          Case{"99999999999", "525600"}})
        EXPECT_EQ(onlineMinutesText(k.seconds), k.minutes) << k.seconds;
}

TEST_F(OnlineWelfareViewsTest, AHeaderColumnSetsItsFontByTheOrientation) {
    for (const CellCase& c : {cellCases()[0], cellCases()[1], cellCases()[3]}) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        auto column = platform::ui::makeView<GXOWMenuView>(platform::ui::Rect{0, 0, 64, 32}, kit());
        column->layoutIfNeeded();
        EXPECT_DOUBLE_EQ(column->menuLabel().style().fontSize, c.landscape() ? c.L(11) : c.P(10));
        expectFrame(column->marginBg().frame(), {0, 0, 2, 32}, "divider");
        expectFrame(column->menuLabel().frame(), {2, 0, 62, 30}, "label");
    }
}

}  // namespace
