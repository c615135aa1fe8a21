// The limited-time pack row: its tile table in both layouts, the refresh countdown's start and text,
// and the choices of a pack kept with the pack, through the real chooser.
#include "sdk/gx/pages/limit_time_child_cell.h"

#include "tests/sdk/gx/pages/child_cells_fixture.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;

namespace {

// Builds a pack whose gifts are known by their mids: f0, f1 and so on for the fixed ones, o0, o1
// for the optional ones. With allFixed at 1 the pack is a choice pack: its optional gifts form a
// pool, and "choices" empty slots are shown. With 0 the optional gifts are plain tiles and
// "choices" has no effect.
TLList ltList(std::string goodId, int fixedCount, int optionalCount, std::int64_t allFixed, std::int64_t choices) {
    TLList list;
    list.good_id = std::move(goodId);
    list.gift_name = "礼包" + list.good_id;
    list.gift_money = "30";
    list.is_all_fixed = allFixed;
    list.optional_num = choices;
    for (int i = 0; i < fixedCount; ++i) list.fixed_gift.push_back(tile("固定" + std::to_string(i), "f" + std::to_string(i)));
    for (int i = 0; i < optionalCount; ++i)
        list.optional_gift.push_back(tile("自选" + std::to_string(i), "o" + std::to_string(i)));
    return list;
}

struct LimitTimeChildCellTest : ::testing::Test, ChildCellsFixture {
    std::shared_ptr<GXTimeLimitChildCell> cell;
    std::vector<std::pair<int, nlohmann::json>> events;

    // Makes a new cell for the given screen, so nothing of an earlier cell carries over. The
    // events are not cleared, and a test that calls this more than once would see them add up.
    void make(const CellCase& c) {
        use(c.screen);
        cell = std::make_shared<GXTimeLimitChildCell>(kit(), showMessage(), "GXTimeLimitChildCell");
        cell->setFrame({0, 0, 460, 100});
        cell->fitContent();
        host->addSubview(cell);
        // The cell asks for its tip host through this function, and tips are then found in the
        // host, not inside the cell.
        cell->setTipHost([this] { return host.get(); });
        cell->setEventHandlerBlock([this](int type, const nlohmann::json& data) { events.emplace_back(type, data); });
    }
    // The index counts all subviews, the plus sign included. The plus is not a tile button, so an
    // index that lands on it makes the reference cast throw std::bad_cast.
    GXJHFixButton& tileAt(size_t i) {
        return dynamic_cast<GXJHFixButton&>(*cell->fixView().subviews().at(i));
    }
    // Slots are found by tag, which starts at 100 for the first slot however many fixed tiles
    // stand before it.
    GXJHFixButton& slot(int tag) { return dynamic_cast<GXJHFixButton&>(*cell->fixView().viewWithTag(tag)); }
    // Taps the slot, then the chooser's tile of the pool item with this mid.
    void chooseFor(int tag, const std::string& mid) {
        // An ASSERT that fails in this helper ends only the helper; the calling test goes on and
        // fails at its next check.
        ASSERT_TRUE(tapOn(slot(tag)));
        GXJHOptionalGiftView* chooser = cell->propsView();
        ASSERT_NE(chooser, nullptr);
        ASSERT_EQ(chooser->superview(), window.get());
        for (const auto& view : chooser->scrollView().subviews()) {
            auto& offered = dynamic_cast<GXJHFixButton&>(*view);
            if (offered.model()->mid == mid) {
                // Returns right after the click, since making a choice may change the very list of
                // tiles this loop walks through.
                chooser->ClickFixView(offered);
                return;
            }
        }
        FAIL() << "not offered: " << mid;
    }
    // Keeps the pool's own order, because the tests also check where a returned gift is put.
    std::vector<std::string> poolMids() const {
        std::vector<std::string> mids;
        for (const auto& item : cell->listModel()->pool) mids.push_back(item->mid);
        return mids;
    }
};

TEST_F(LimitTimeChildCellTest, TilesFollowTheFixedCountTheChoiceAndTheLayout) {
    struct Case {
        int fixed;
        int optional;
        std::int64_t allFixed;
        std::int64_t choices;
        int tiles;
    };
    for (const CellCase& c : {cellCases()[0], cellCases()[1], cellCases()[3]}) {
        // A plain pack shows fixed plus optional tiles, 2 + 3 = 5. A choice pack shows fixed tiles
        // plus slots, 2 + 2 = 4, although three gifts are on offer.
        for (const Case& k : {Case{0, 3, 0, 0, 3}, Case{0, 3, 1, 2, 2}, Case{2, 3, 0, 0, 5}, Case{2, 3, 1, 2, 4}}) {
            SCOPED_TRACE(c.name + " fixed " + std::to_string(k.fixed) + " choice " + std::to_string(k.allFixed));
            make(c);
            cell->binData(std::make_shared<TimeLimitPack>(ltList("88", k.fixed, k.optional, k.allFixed, k.choices)));
            const bool land = c.landscape();
            std::vector<GXJHFixButton*> tiles;
            platform::ui::View* plus = nullptr;
            for (const auto& view : cell->fixView().subviews()) {
                if (auto* t = dynamic_cast<GXJHFixButton*>(view.get())) tiles.push_back(t);
                else plus = view.get();
            }
            ASSERT_EQ(static_cast<int>(tiles.size()), k.tiles);
            for (int i = 0; i < k.tiles; ++i) {
                // Tiles after the fixed ones move past the plus sign: 55 units wide, or 20 in portrait.
                const double shift = k.fixed > 0 && i >= k.fixed ? (land ? 55 : 20) : 0;
                // With two fixed gifts the third tile starts at 56 * 2 + 55 = 167 units in
                // landscape and at 45 * 2 + 20 = 110 in portrait.
                const platform::ui::Rect expected =
                    land ? platform::ui::Rect{c.L(56.0 * i + shift), 0, c.L(50), c.L(65)}
                         : platform::ui::Rect{c.P(45.0 * i + shift), c.P(5), c.P(40), c.P(65)};
                expectFrame(tiles[static_cast<size_t>(i)]->frame(), expected, "tile " + std::to_string(i));
                const std::int64_t state = tiles[static_cast<size_t>(i)]->model()->state;
                // State 1 is a tile that only shows a gift, and 3 is a slot still waiting for a
                // choice; a filled slot has state 2, as a later test checks.
                EXPECT_EQ(state, i < k.fixed || k.allFixed != 1 ? 1 : 3) << i;
                if (i >= k.fixed && k.allFixed == 1) {
                    EXPECT_EQ(tiles[static_cast<size_t>(i)]->tag(), 100 + i - k.fixed);
                }
            }
            // The plus sign separates fixed gifts from the rest, so a pack without fixed gifts has
            // none.
            if (k.fixed == 0) {
                EXPECT_EQ(plus, nullptr);
            } else {
                ASSERT_NE(plus, nullptr);
                // The plus is placed from the last fixed tile. In portrait with two fixed gifts
                // that tile ends at 85, the plus covers 90 to 104, and the next tile starts at
                // 110.
                const platform::ui::Rect last = tiles[static_cast<size_t>(k.fixed - 1)]->frame();
                expectFrame(plus->frame(),
                            land ? platform::ui::Rect{last.maxX() + c.L(21), last.minY() + c.L(16), c.L(14), c.L(14)}
                                 : platform::ui::Rect{last.maxX() + c.P(5), last.minY() + c.P(12), c.P(14), c.P(14)},
                            "plus");
                EXPECT_EQ(platform::ui::dumpTree(*plus)["image"], "GXFUNSDK.bundle/gifts/time_addimg");
            }
            EXPECT_EQ(cell->bgPorView().hidden(), land);
            expectFrame(cell->buyBtn().frame(),
                        land ? platform::ui::Rect{c.L(378), c.L(36), c.L(78), c.L(30)}
                             : platform::ui::Rect{c.P(262), c.P(36), c.P(58), c.P(26)},
                        "buy");
        }
    }
}

// Binds a bought pack and then an unbought one to the same cell, so the second bind has to undo
// the disabled look and the blocked touches of the first.
TEST_F(LimitTimeChildCellTest, TheBuyButtonShowsWhetherThePackWasBought) {
    make(cellCases()[0]);
    TLList bought = ltList("1", 1, 0, 0, 0);
    bought.is_buy = 1;
    cell->binData(std::make_shared<TimeLimitPack>(bought));
    EXPECT_FALSE(cell->buyBtn().userInteractionEnabled());
    EXPECT_EQ(cell->buyBtn().currentBackgroundImageName(), "GXFUNSDK.bundle/gifts/time_btn_disabled");
    EXPECT_EQ(cell->buyBtn().currentAttributedTitle()->utf8(), "已购买");
    EXPECT_EQ(cell->giftNameLabel().text(), "礼包1");

    cell->binData(std::make_shared<TimeLimitPack>(ltList("2", 1, 0, 0, 0)));
    EXPECT_TRUE(cell->buyBtn().userInteractionEnabled());
    EXPECT_EQ(cell->buyBtn().currentBackgroundImageName(), "GXFUNSDK.bundle/gifts/time_btn_normal");
    const auto* title = cell->buyBtn().currentAttributedTitle();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->utf8(), "购 买");
    // In UIKit's convention a negative stroke width draws the outline and still fills the letters;
    // a positive one would leave them hollow.
    EXPECT_EQ(title->runs()[0].attributes.strokeWidth, -2);
    EXPECT_EQ(title->runs()[0].attributes.strokeColor->text(), platform::ui::Color::rgb(121, 94, 24).text());
}

TEST_F(LimitTimeChildCellTest, TheRefreshCountdownStartsAboveOneAndDropsHours) {
    struct Case {
        const char* refresh;
        std::optional<double> start;
    };
    // A countdown needs more than one second, so "1" gives none, and neither does text without a
    // leading number. Leading space and trailing letters are skipped, so " 90s" gives 90, and a
    // number too large is held at 31536000, which is 365 days.
    for (const Case& k : {Case{"1", std::nullopt}, Case{"0", std::nullopt}, Case{"", std::nullopt},
                          Case{"abc", std::nullopt}, Case{"-40", std::nullopt}, Case{"2", 2.0}, Case{"3700", 3700.0},
                          Case{" 90s", 90.0}, Case{"99999999999999999999", 31536000.0}})
        EXPECT_EQ(limitTimeRefreshSeconds(k.refresh), k.start) << '"' << k.refresh << '"';
    // Whole hours are dropped: 3700 leaves 100 seconds, which is 1 minute 40, and 3600 leaves
    // nothing. Fractions are cut off, so 61.9 reads as 1 minute 1 second.
    EXPECT_EQ(limitTimeCountdownText(3700), "倒计时：1分钟40秒");
    EXPECT_EQ(limitTimeCountdownText(59), "倒计时：0分钟59秒");
    EXPECT_EQ(limitTimeCountdownText(3600), "倒计时：0分钟0秒");
    EXPECT_EQ(limitTimeCountdownText(61.9), "倒计时：1分钟1秒");
}

// Fills the only slot twice. The first gift must become available again, and the order must name
// just the second.
TEST_F(LimitTimeChildCellTest, AReplacedChoiceGoesBackToThePoolAndLeavesTheRemarks) {
    make(cellCases()[0]);
    auto packA = std::make_shared<TimeLimitPack>(ltList("88", 1, 3, 1, 1));
    cell->binData(packA);
    chooseFor(100, "o0");
    EXPECT_EQ(slot(100).model()->mid, "o0");
    EXPECT_EQ(slot(100).model()->state, 2);
    chooseFor(100, "o2");
    EXPECT_EQ(slot(100).model()->mid, "o2");
    // Taking o0 left o1 and o2. Taking o2 then removed it and put o0 back at the end, hence o1
    // before o0.
    EXPECT_EQ(poolMids(), (std::vector<std::string>{"o1", "o0"}));
    // The remarks are the good id followed by each chosen mid, joined with "|". They are read from
    // the pack itself, which is where the cell keeps the choices.
    EXPECT_EQ(packA->remarks(), "88|o2");

    ASSERT_TRUE(tapOn(cell->buyBtn()));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, GXSubviewEventBuy);
    EXPECT_EQ(events[0].second,
              (nlohmann::json{{"good_id", "88"}, {"remarks", "88|o2"}, {"money", "30"}, {"title", "礼包88"}}));
}

// Fills the second slot before the first, and tries to buy with none, one and both of the slots
// filled. Only the last attempt may send an event.
TEST_F(LimitTimeChildCellTest, SlotsGoOutInTagOrderAndASecondBuyAsksAgain) {
    make(cellCases()[0]);
    auto packA = std::make_shared<TimeLimitPack>(ltList("7", 2, 4, 1, 2));
    cell->binData(packA);
    // Nothing chosen, then only one of two.
    ASSERT_TRUE(tapOn(cell->buyBtn()));
    chooseFor(101, "o3");
    ASSERT_TRUE(tapOn(cell->buyBtn()));
    EXPECT_EQ(shown, (std::vector<std::string>{"请先选择自选道具", "请先选择自选道具"}));
    EXPECT_TRUE(events.empty());

    chooseFor(100, "o1");
    ASSERT_TRUE(tapOn(cell->buyBtn()));
    ASSERT_EQ(events.size(), 1u);
    // o3 was chosen first but sits in slot 101, so it comes after o1 of slot 100: the remarks
    // follow the slots, not the order of choosing.
    EXPECT_EQ(events[0].second["remarks"], "7|o1|o3");
    // The order took the choices: the slots show empty and the whole pool is offered again.
    EXPECT_EQ(slot(100).model()->state, 3);
    EXPECT_EQ(slot(101).model()->state, 3);
    // After an order the pool is back in its original order, unlike after a replaced choice, which
    // goes to the end.
    EXPECT_EQ(poolMids(), (std::vector<std::string>{"o0", "o1", "o2", "o3"}));
    ASSERT_TRUE(tapOn(cell->buyBtn()));
    EXPECT_EQ(shown.back(), "请先选择自选道具");
    EXPECT_EQ(events.size(), 1u);
}

// One cell shows two choice packs in turn. The choice is held by the pack object, so it must
// neither leak into the second pack nor be lost when the first is bound again.
TEST_F(LimitTimeChildCellTest, AnotherPackInTheSameCellStartsWithoutTheFirstPacksChoices) {
    make(cellCases()[0]);
    auto first = std::make_shared<TimeLimitPack>(ltList("1", 0, 3, 1, 1));
    auto second = std::make_shared<TimeLimitPack>(ltList("2", 0, 3, 1, 1));
    cell->binData(first);
    chooseFor(100, "o1");
    cell->binData(second);
    EXPECT_EQ(slot(100).model()->state, 3);
    EXPECT_EQ(poolMids(), (std::vector<std::string>{"o0", "o1", "o2"}));
    ASSERT_TRUE(tapOn(cell->buyBtn()));
    EXPECT_EQ(shown, std::vector<std::string>{"请先选择自选道具"});
    // Back to the first pack: its choice is still there.
    cell->binData(first);
    EXPECT_EQ(slot(100).model()->mid, "o1");
    ASSERT_TRUE(tapOn(cell->buyBtn()));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].second["remarks"], "1|o1");
}

// The pack asks for two choices but is not a choice pack, so the number is ignored: tapping an
// optional tile opens a tip, no chooser is ever made, and buying works at once with the good id as
// the whole remarks.
TEST_F(LimitTimeChildCellTest, APackThatIsNotAChoiceSendsItsGoodIdAloneAndShowsTips) {
    make(cellCases()[0]);
    cell->binData(std::make_shared<TimeLimitPack>(ltList("55", 1, 2, 0, 2)));
    ASSERT_TRUE(tapOn(tileAt(2)));
    EXPECT_EQ(cell->propsView(), nullptr);
    ASSERT_EQ(tipsIn(*host).size(), 1u);
    ASSERT_TRUE(tapOn(cell->buyBtn()));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].second["remarks"], "55");
}

// The pool's only gift goes into the slot, which leaves nothing to offer. From then on even the
// fixed tile, which would otherwise show a tip, answers with the message.
TEST_F(LimitTimeChildCellTest, AnEmptyPoolStopsEveryTileOfAChoicePack) {
    make(cellCases()[0]);
    auto packA = std::make_shared<TimeLimitPack>(ltList("3", 1, 1, 1, 1));
    cell->binData(packA);
    chooseFor(100, "o0");
    EXPECT_TRUE(packA->pool.empty());
    ASSERT_TRUE(tapOn(tileAt(0)));
    ASSERT_TRUE(tapOn(slot(100)));
    EXPECT_EQ(shown, (std::vector<std::string>{"暂无多余的自选道具可选", "暂无多余的自选道具可选"}));
    EXPECT_TRUE(tipsIn(*host).empty());
    // The chooser object still exists from the choice made above, so it is its missing superview
    // that shows it was not opened again.
    EXPECT_EQ(cell->propsView()->superview(), nullptr);
}

TEST_F(LimitTimeChildCellTest, ALandscapeTipSitsRightOfItsTileAndNeverBelow367) {
    const CellCase c = cellCases()[3];
    make(c);
    host->setFrame({0, 0, c.L(545), c.L(367)});
    cell->binData(std::make_shared<TimeLimitPack>(ltList("9", 2, 0, 0, 0)));
    // At the top the tip lines up with its tile. At 300 it would reach past the bottom of the
    // 367-unit host, so it is moved up until its lower edge meets that limit.
    for (double top : {0.0, 300.0}) {
        SCOPED_TRACE(top);
        cell->setFrame({c.L(20), top, c.L(460), c.L(100)});
        cell->fitContent();
        ASSERT_TRUE(tapOn(tileAt(0)));
        const auto tips = tipsIn(*host);
        // The second pass taps again while the first tip may still be up, and exactly one must
        // remain.
        ASSERT_EQ(tips.size(), 1u);
        const platform::ui::Rect at = tileAt(0).convertRect(tileAt(0).bounds(), host.get());
        const platform::ui::Rect tip = tips[0]->frame();
        // The tile is 50 units wide, so an offset of 55 from its left edge leaves a gap of 5
        // beside it.
        EXPECT_NEAR(tip.minX(), at.minX() + c.L(55), 1e-9);
        EXPECT_NEAR(tip.minY(), std::min(at.minY(), c.L(367) - tip.size.height), 1e-9);
    }
    // The tip takes itself away: three seconds later it is gone without another tap.
    loop.advance(3);
    loop.runUntilIdle();
    EXPECT_TRUE(tipsIn(*host).empty());
}

}  // namespace
