// The holiday tier card: the name written downwards, tile positions and content heights up to the
// cap, the claim button's looks in both layouts and the claim event.
#include "sdk/gx/pages/holiday_child_cell.h"

#include "tests/sdk/gx/pages/child_cells_fixture.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;

namespace {

// The defaults describe a tier that is reached and not yet claimed, the one state in which the
// button can be tapped. Prop ids count from "0", and the two-character title gives the vertical
// text something to split.
std::shared_ptr<HGProp_List> hgTier(size_t items, std::int64_t open = 1, std::int64_t got = 0) {
    auto t = std::make_shared<HGProp_List>();
    t->ID = "tier-" + std::to_string(items);
    t->title = "一档";
    t->total_money = "648";
    t->is_open = open;
    t->is_get = got;
    for (size_t i = 0; i < items; ++i) t->items.push_back(prop("道具" + std::to_string(i), std::to_string(i)));
    return t;
}

struct HolidayChildCellTest : ::testing::Test, ChildCellsFixture {
    std::shared_ptr<GXHolidayChildCell> cell;
    std::vector<std::pair<int, nlohmann::json>> events;

    // The screen is set first, because the frames and the cell's own layout depend on its scale.
    // The host is sized in landscape units even in portrait, while the card follows its own
    // orientation: on 375x667 the card is 155 wide and the host 545 * 375 / 667, about 306.
    void make(const CellCase& c) {
        use(c.screen);
        host->setFrame({0, 0, c.L(545), c.L(367)});
        cell = std::make_shared<GXHolidayChildCell>(kit(), "GXHolidayChildCell");
        cell->setFrame({0, 0, c.S(155), c.S(230)});
        cell->fitContent();
        host->addSubview(cell);
        // The cell asks for its tip host through a callback, so the tip can be placed in a view
        // larger than the card.
        cell->setTipHost([this] { return host.get(); });
        cell->setEventHandlerBlock([this](int type, const nlohmann::json& data) { events.emplace_back(type, data); });
    }
};

// Splitting goes by character and not by byte, since each Chinese character here takes three bytes
// in UTF-8. Breaks stand between characters with none at the end, so "A" and the empty text come
// back unchanged.
TEST(HolidayText, EveryCharacterStandsOnItsOwnLine) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& k : {Case{"ABC", "A\nB\nC"}, Case{"A", "A"}, Case{"", ""}, Case{"春节礼", "春\n节\n礼"},
                          Case{"a春", "a\n春"}})
        EXPECT_EQ(setVerticalText(k.in), k.out) << k.in;
}

// The strip stands at (0, 90, 155 x 100) with rows of 70: a card of three props or more shows the
// top 30 of its next row at rest, so the player sees there is more, and a drag on the strip
// brings it in whole.
TEST_F(HolidayChildCellTest, TilesStandTwoToARowAndTheNextRowShowsBelowTheFirst) {
    // The 812x375 screen is left out, as its two scales equal those of 667x375.
    for (const CellCase& c : {cellCases()[0], cellCases()[1], cellCases()[3]}) {
        struct Case {
            size_t items;
            size_t shown;
            double height;
        };
        // Heights follow 70 * (n / 2 + 1) with integer division, so an even count has a spare row:
        // 2 props give 140 and 4 give 210, the same as 5. Sixty props are cut to 50, which gives
        // 70 * 26 = 1820.
        for (const Case& k : {Case{0, 0, 70}, Case{1, 1, 70}, Case{2, 2, 140}, Case{3, 3, 140}, Case{4, 4, 210},
                              Case{5, 5, 210}, Case{60, 50, 1820}}) {
            SCOPED_TRACE(c.name + " items " + std::to_string(k.items));
            make(c);
            cell->binData(hgTier(k.items));
            platform::ui::ScrollView& strip = cell->scrollView();
            const auto& tiles = strip.subviews();
            ASSERT_EQ(tiles.size(), k.shown);
            for (size_t i = 0; i < k.shown; ++i) {
                // Column and row come from i % 2 and i / 2. Tile 4 is in column 0 of row 2, at
                // (20, 140) before scaling.
                expectFrame(tiles[i]->frame(),
                            {c.S(20 + 56.0 * (i % 2)), c.S(70.0 * (i / 2)), c.S(50), c.S(65)}, "tile " + std::to_string(i));
            }
            EXPECT_NEAR(strip.contentSize().height, c.S(k.height), 1e-9);
            EXPECT_NEAR(strip.contentSize().width, c.S(155), 1e-9);
            expectFrame(strip.frame(), {c.S(0), c.S(90), c.S(155), c.S(100)}, "strip");
            EXPECT_FALSE(strip.pagingEnabled());
            expectFrame(cell->getBtn().frame(), {c.S(42), c.S(c.landscape() ? 200 : 195), c.S(70), c.S(25)}, "claim");
            // At rest: the first row whole, the top 30 of the second.
            for (size_t i = 0; i < k.shown; ++i) {
                // A tile with no part in view has no intersection and counts as 0. Row two spans
                // 70 to 135 and is cut at the strip's 100, leaving 30; row three starts at 140 and
                // is out of sight.
                const auto seen = tiles[i]->frame().intersection(strip.bounds());
                const double shownHeight = seen ? seen->size.height : 0;
                const double expected = i < 2 ? c.S(65) : i < 4 ? c.S(30) : 0;
                EXPECT_NEAR(shownHeight, expected, 1e-6) << "tile " << i;
            }
            EXPECT_EQ(cell->ruleLabel().text(), "累计充值648元");
            EXPECT_EQ(cell->titleLabel().text(), "一\n档");
            EXPECT_DOUBLE_EQ(cell->getBtn().currentAttributedTitle()->runs()[0].attributes.fontSize.value(),
                             c.landscape() ? c.L(14) : c.P(13));
        }
    }
    // The five-item card of the examples, in design units.
    const std::vector<platform::ui::Rect> five = {{20, 0, 50, 65}, {76, 0, 50, 65}, {20, 70, 50, 65}, {76, 70, 50, 65},
                                                  {20, 140, 50, 65}};
    // These helpers work in unscaled design units, so the values are whole numbers and can be
    // compared exactly.
    for (size_t i = 0; i < five.size(); ++i) EXPECT_EQ(holidayTileFrame(i), five[i]);
    EXPECT_EQ(holidayContentHeight(5), 210);
    EXPECT_EQ(holidayContentHeight(4), 210);
}

// Dragged up through the window stack from a tile, a card of three props shows its third whole.
TEST_F(HolidayChildCellTest, ADragOnTheStripBringsTheThirdPropIntoView) {
    for (const CellCase& c : {cellCases()[0], cellCases()[1]}) {
        SCOPED_TRACE(c.name);
        make(c);
        cell->binData(hgTier(3));
        platform::ui::ScrollView& strip = cell->scrollView();
        const auto& third = *strip.subviews().at(2);
        // The drag is given in screen coordinates, so the tile's rectangle is converted out of the
        // strip first.
        const platform::ui::Rect first = strip.subviews().at(0)->convertRect(strip.subviews().at(0)->bounds(), nullptr);
        const double x = first.minX() + first.size.width / 2;
        // Three props make 140 of content in a strip of 100, so it can scroll by 40. The third
        // tile ends at 135 and needs 35 of that, and a drag of 60 is more than enough.
        ASSERT_TRUE(app.windows().drag({x, first.maxY() - 5}, {x, first.maxY() - 5 - c.S(60)}, 4));
        loop.advance(1);
        const auto seen = third.frame().intersection(strip.bounds());
        ASSERT_TRUE(seen);
        EXPECT_NEAR(seen->size.height, c.S(65), 1e-6);
    }
}

// One cell is bound again for all four states, so each binding must set the title and the touch
// state afresh. Being reached is decided first: a tier with open 0 and got 1 still reads as
// unclaimed and can't be tapped.
TEST_F(HolidayChildCellTest, OnlyAReachedUnclaimedTierClaimsAndItSendsOne) {
    make(cellCases()[0]);
    struct Case {
        std::int64_t open;
        std::int64_t got;
        bool tappable;
        const char* title;
    };
    for (const Case& k : {Case{1, 0, true, "领 取"}, Case{1, 1, false, "已领取"}, Case{0, 0, false, "领 取"},
                          Case{0, 1, false, "领 取"}}) {
        SCOPED_TRACE(std::to_string(k.open) + "/" + std::to_string(k.got));
        events.clear();
        cell->binData(hgTier(2, k.open, k.got));
        EXPECT_EQ(cell->getBtn().userInteractionEnabled(), k.tappable);
        EXPECT_EQ(cell->getBtn().currentAttributedTitle()->utf8(), k.title);
        // The result of the tap is ignored, because a disabled button need not take it. The number
        // of events decides the case.
        tapOn(cell->getBtn());
        ASSERT_EQ(events.size(), k.tappable ? 1u : 0u);
        if (k.tappable) {
            EXPECT_EQ(events[0].first, GXSubviewEventHolidayClaim);
            // The event carries a plain "1" and not the tier's id, which is "tier-2" here. The
            // page that holds the card has to supply the ids for the claim.
            EXPECT_EQ(events[0].second, "1");
        }
    }
}

TEST_F(HolidayChildCellTest, ATileTipGoesIntoTheHostBesideTheTile) {
    const CellCase c = cellCases()[0];
    make(c);
    cell->binData(hgTier(3));
    const auto& tileView = *cell->scrollView().subviews()[1];
    ASSERT_TRUE(tapOn(tileView));
    const auto tips = tipsIn(*host);
    ASSERT_EQ(tips.size(), 1u);
    const platform::ui::Rect at = tileView.convertRect(tileView.bounds(), host.get());
    // Tiles are 50 wide, so an offset of 55 leaves a gap of 5. Tile 1 is at x = 76, which puts the
    // tip at 131.
    EXPECT_NEAR(tips[0]->frame().minX(), at.minX() + 55, 1e-9);
    // The tip lines up with the tile's top unless it would run past the bottom of the 367 high
    // host; then it is moved up until its lower edge meets the host's.
    EXPECT_NEAR(tips[0]->frame().minY(), std::min(at.minY(), 367 - tips[0]->frame().size.height), 1e-9);
}

}  // namespace
