// The holiday tier card: the name written downwards, tile positions and content heights up to the
// cap, the claim button's looks in both layouts and the claim event.
#include "sdk/gx/pages/holiday_child_cell.h"

#include "tests/sdk/gx/pages/child_cells_fixture.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;

namespace {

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

    void make(const CellCase& c) {
        use(c.screen);
        host->setFrame({0, 0, c.L(545), c.L(367)});
        cell = std::make_shared<GXHolidayChildCell>(kit(), "GXHolidayChildCell");
        cell->setFrame({0, 0, c.S(155), c.S(230)});
        cell->fitContent();
        host->addSubview(cell);
        cell->setTipHost([this] { return host.get(); });
        cell->setEventHandlerBlock([this](int type, const nlohmann::json& data) { events.emplace_back(type, data); });
    }
};

TEST(HolidayText, EveryCharacterStandsOnItsOwnLine) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& k : {Case{"ABC", "A\nB\nC"}, Case{"A", "A"}, Case{"", ""}, Case{"春节礼", "春\n节\n礼"},
                          Case{"a春", "a\n春"}})
        EXPECT_EQ(setVerticalText(k.in), k.out) << k.in;
}

// The strip shows whole rows of tiles, a row to a page: at rest no tile is cut at its edge.
TEST_F(HolidayChildCellTest, TilesStandTwoToARowAndTheStripShowsWholeRowsAPageAtATime) {
    for (const CellCase& c : {cellCases()[0], cellCases()[1], cellCases()[3]}) {
        struct Case {
            size_t items;
            size_t shown;
            double height;
        };
        for (const Case& k : {Case{0, 0, 70}, Case{1, 1, 70}, Case{2, 2, 70}, Case{3, 3, 140}, Case{4, 4, 140},
                              Case{5, 5, 210}, Case{60, 50, 1750}}) {
            SCOPED_TRACE(c.name + " items " + std::to_string(k.items));
            make(c);
            cell->binData(hgTier(k.items));
            platform::ui::ScrollView& strip = cell->scrollView();
            const auto& tiles = strip.subviews();
            ASSERT_EQ(tiles.size(), k.shown);
            for (size_t i = 0; i < k.shown; ++i) {
                expectFrame(tiles[i]->frame(),
                            {c.S(20 + 56.0 * (i % 2)), c.S(70.0 * (i / 2)), c.S(50), c.S(65)}, "tile " + std::to_string(i));
            }
            EXPECT_NEAR(strip.contentSize().height, c.S(k.height), 1e-9);
            EXPECT_NEAR(strip.contentSize().width, c.S(155), 1e-9);
            EXPECT_NEAR(strip.frame().size.height, c.S(70), 1e-9) << "one row a page";
            EXPECT_TRUE(strip.pagingEnabled());
            expectFrame(cell->getBtn().frame(), {c.S(42), c.S(c.landscape() ? 200 : 195), c.S(70), c.S(25)}, "claim");
            EXPECT_LE(strip.frame().maxY(), cell->getBtn().frame().minY() + 1e-9);
            EXPECT_GE(strip.frame().minY(), cell->ruleBg().frame().maxY() - 1e-9);
            // On every page each tile is wholly shown or wholly out of sight.
            for (double page = 0; page < strip.contentSize().height; page += strip.bounds().size.height) {
                strip.setContentOffset({0, page});
                for (const auto& tile : tiles) {
                    const auto seen = tile->frame().intersection(strip.bounds());
                    if (seen && seen->size.height > 1e-6)
                        EXPECT_NEAR(seen->size.height, tile->frame().size.height, 1e-6) << "a tile cut at the strip's edge on page " << page;
                }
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
    for (size_t i = 0; i < five.size(); ++i) EXPECT_EQ(holidayTileFrame(i), five[i]);
    EXPECT_EQ(holidayContentHeight(5), 210);
    EXPECT_EQ(holidayContentHeight(4), 140) << "no empty row to page to";
}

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
        tapOn(cell->getBtn());
        ASSERT_EQ(events.size(), k.tappable ? 1u : 0u);
        if (k.tappable) {
            EXPECT_EQ(events[0].first, GXSubviewEventHolidayClaim);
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
    EXPECT_NEAR(tips[0]->frame().minX(), at.minX() + 55, 1e-9);
    EXPECT_NEAR(tips[0]->frame().minY(), std::min(at.minY(), 367 - tips[0]->frame().size.height), 1e-9);
}

}  // namespace
