// The cumulative-charge tier row and tab: the end countdown's text, the claim button's three looks,
// the tier's tiles in both layouts, the claim event and the tooltip beside a tile.
#include "sdk/gx/pages/total_charge_child_cell.h"

#include "tests/sdk/gx/pages/child_cells_fixture.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;

namespace {

// The button's look comes from `open` and `got`, while `items` sets both the number of tiles and
// the id, so a two-item tier is "full-2" and a claim can be traced to it.
std::shared_ptr<TCSBList> tcTier(int items, std::int64_t open, std::int64_t got) {
    auto t = std::make_shared<TCSBList>();
    t->full_id = "full-" + std::to_string(items);
    t->title = "充值100元";
    t->total_money = "100";
    t->sendertitle = "国庆活动";
    t->is_open = open;
    t->is_get = got;
    for (int i = 0; i < items; ++i) t->items.push_back(tile("道具" + std::to_string(i), std::to_string(i)));
    return t;
}

// A test calls make() before it touches `cell`, and may call it again for another screen. make()
// replaces the cell but leaves `events` as it was, so a test that counts events clears the list
// itself or starts from an empty one.
struct TotalChargeChildCellTest : ::testing::Test, ChildCellsFixture {
    std::shared_ptr<GXTCChildCell> cell;
    std::vector<std::pair<int, nlohmann::json>> events;

    void make(const CellCase& c) {
        use(c.screen);
        host->setFrame({0, 0, c.L(545), c.L(367)});
        cell = std::make_shared<GXTCChildCell>(kit(), "GXTCChildCell");
        cell->setFrame({0, 0, c.S(458), c.S(94)});
        // The content is fitted after the frame is set, and the tip test repeats the pair in this
        // order whenever it moves the cell.
        cell->fitContent();
        host->addSubview(cell);
        cell->setTipHost([this] { return host.get(); });
        // Events are kept in the order they were raised, with type and payload, so a test can
        // check the number of taps that got through as well as what they carried.
        cell->setEventHandlerBlock([this](int type, const nlohmann::json& data) { events.emplace_back(type, data); });
    }
};

// Units that are zero are left out, and seconds appear only when days, hours and minutes are all
// zero. With nothing remaining, just the prefix is left.
TEST(TotalChargeCountdown, DaysHoursAndMinutesHideTheSeconds) {
    struct Case {
        double remaining;
        const char* text;
    };
    // 90061 is 86400 + 3600 + 60 + 1 and reads one day, one hour, one minute. 86401 loses its one
    // second because a day is already shown, and 5.9 is cut to 5, not rounded to 6.
    for (const Case& k : {Case{86400, "活动结束：1天"}, Case{3661, "活动结束：1时1分"}, Case{61, "活动结束：1分"},
                          Case{59, "活动结束：59秒"}, Case{5, "活动结束：5秒"}, Case{0, "活动结束："},
                          Case{90061, "活动结束：1天1时1分"}, Case{86401, "活动结束：1天"}, Case{5.9, "活动结束：5秒"}})
        EXPECT_EQ(totalChargeCountdownText(k.remaining), k.text) << k.remaining;
}

// A tier is claimable when is_open is 1 and is_get is not 1, so 1/2 still looks like 1/0. It reads
// as claimed only at 1/1. With any other is_open tried here the plain title returns on the
// disabled art, even at 2/1, so is_open outranks is_get.
TEST_F(TotalChargeChildCellTest, TheClaimButtonHasThreeLooks) {
    make(cellCases()[0]);
    struct Case {
        std::int64_t open;
        std::int64_t got;
        bool tappable;
        const char* art;
        const char* title;
        bool outlined;
    };
    for (const Case& k : {Case{1, 0, true, "time_btn_normal", "领 取", true}, Case{1, 2, true, "time_btn_normal", "领 取", true},
                          Case{1, 1, false, "time_btn_disabled", "已领取", false},
                          Case{0, 0, false, "time_btn_disabled", "领 取", false},
                          Case{2, 1, false, "time_btn_disabled", "领 取", false}}) {
        SCOPED_TRACE(std::to_string(k.open) + "/" + std::to_string(k.got));
        cell->binData(tcTier(1, k.open, k.got));
        EXPECT_EQ(cell->getBtn().userInteractionEnabled(), k.tappable);
        // The button stays enabled in all three looks. Taps are stopped through
        // userInteractionEnabled alone, so code that asks enabled() can't tell whether a tier is
        // claimable.
        EXPECT_TRUE(cell->getBtn().enabled());
        EXPECT_EQ(cell->getBtn().currentBackgroundImageName(), std::string("GXFUNSDK.bundle/gifts/") + k.art);
        const auto* title = cell->getBtn().currentAttributedTitle();
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->utf8(), k.title);
        const auto& a = title->runs()[0].attributes;
        EXPECT_EQ(a.strokeWidth.has_value(), k.outlined);
        EXPECT_EQ(a.color->text(), (k.outlined ? platform::ui::Color::white() : platform::ui::Color::hex(0x795E18)).text());
        // One cell and one recorder serve all five cases, so events of an earlier tap have to go
        // before this case is counted.
        events.clear();
        tapOn(cell->getBtn());
        EXPECT_EQ(events.size(), k.tappable ? 1u : 0u);
    }
}

TEST_F(TotalChargeChildCellTest, TheTierShowsItsTilesInEitherLayout) {
    // The loop covers both layouts, and each screen is tried with no tile, one tile and a row of
    // eight.
    for (const CellCase& c : {cellCases()[0], cellCases()[1], cellCases()[3]}) {
        for (int items : {0, 1, 8}) {
            SCOPED_TRACE(c.name + " items " + std::to_string(items));
            make(c);
            cell->binData(tcTier(items, 1, 0));
            // Landscape joins the activity title with the tier's own title, while portrait joins
            // it with total_money and the yuan sign and doesn't show the tier's title.
            EXPECT_EQ(cell->titleLabel().text(), c.landscape() ? "国庆活动 充值100元" : "国庆活动 100元");
            expectFrame(cell->contentBg().frame(), {0, 0, c.S(c.landscape() ? 458 : 275), c.S(94)}, "background");
            expectFrame(cell->getBtn().frame(),
                        c.landscape() ? platform::ui::Rect{c.L(373), c.L(35), c.L(75), c.L(26)}
                                      : platform::ui::Rect{c.P(225), c.P(35), c.P(45), c.P(26)},
                        "claim");
            const auto& tiles = cell->scrollView().subviews();
            // This has to be an ASSERT, since the loop below indexes the tiles by position.
            ASSERT_EQ(tiles.size(), static_cast<size_t>(items));
            for (int i = 0; i < items; ++i) {
                // Tiles are 50 wide at a pitch of 56, which leaves a gap of 6. The eighth starts
                // at 392 and ends at 442, inside a content width of 448 that includes a gap after
                // the last tile.
                expectFrame(tiles[static_cast<size_t>(i)]->frame(), {c.S(56.0 * i), 0, c.S(50), c.S(65)},
                            "tile " + std::to_string(i));
            }
            EXPECT_DOUBLE_EQ(cell->scrollView().contentSize().width, c.S(56.0 * items));
            // The last tile can be scrolled into view on every screen.
            if (items > 0) {
                EXPECT_LE(tiles.back()->frame().maxX(), cell->scrollView().contentSize().width);
            }
            EXPECT_DOUBLE_EQ(cell->getBtn().currentAttributedTitle()->runs()[0].attributes.fontSize.value(),
                             c.landscape() ? c.L(14) : c.P(13));
        }
    }
}

// Two taps in a row give two events, because the cell neither locks nor changes its look after a
// claim. The tier's full_id travels under the key good_id.
TEST_F(TotalChargeChildCellTest, AClaimSendsTheTiersFullId) {
    make(cellCases()[0]);
    cell->binData(tcTier(2, 1, 0));
    ASSERT_TRUE(tapOn(cell->getBtn()));
    ASSERT_TRUE(tapOn(cell->getBtn()));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].first, GXSubviewEventTierClaim);
    EXPECT_EQ(events[0].second, (nlohmann::json{{"good_id", "full-2"}}));
}

TEST_F(TotalChargeChildCellTest, ATipSitsBesideItsTileInTheHostAndAnotherReplacesIt) {
    const CellCase c = cellCases()[0];
    make(c);
    cell->binData(tcTier(3, 1, 0));
    // The tip of the first pass is still up when the second pass taps, so finding exactly one tip
    // then shows that the new one replaced it.
    for (double top : {10.0, 295.0}) {
        SCOPED_TRACE(top);
        cell->setFrame({c.L(20), top, c.L(458), c.L(94)});
        cell->fitContent();
        ASSERT_TRUE(tapOn(*cell->scrollView().subviews()[1]));
        const auto tips = tipsIn(*host);
        ASSERT_EQ(tips.size(), 1u);
        const auto& tileView = *cell->scrollView().subviews()[1];
        // The tip is a view of the host, so the tile's bounds are converted to host coordinates
        // before the two are compared.
        const platform::ui::Rect at = tileView.convertRect(tileView.bounds(), host.get());
        EXPECT_NEAR(tips[0]->frame().minX(), at.minX() + c.L(55), 1e-9);
        // The tip's top lines up with the tile's top unless the tip would run past the host's
        // lower edge at 367. In that case its top is 367 minus its own height.
        EXPECT_NEAR(tips[0]->frame().minY(), std::min(at.minY(), c.L(367) - tips[0]->frame().size.height), 1e-9);
        EXPECT_LE(tips[0]->frame().maxY(), c.L(367) + 1e-9);
        // Near the bottom the tip is lifted above its tile's top.
        if (top > 100) {
            EXPECT_LT(tips[0]->frame().minY(), at.minY());
        }
    }
}

// setModel supplies the title and the tab starts in its unselected look. Selecting it swaps the
// background art and the title colour together.
TEST_F(TotalChargeChildCellTest, TheTabShowsItsActivitysTitleAndItsSelection) {
    make(cellCases()[0]);
    GXTCMenuBtn tab(kit());
    auto activity = std::make_shared<TCList>();
    activity->title = "首充";
    tab.setModel(activity);
    EXPECT_EQ(tab.currentTitle(), "首充");
    EXPECT_EQ(tab.currentBackgroundImageName(), "GXFUNSDK.bundle/gifts/btn_tc_unselected");
    EXPECT_EQ(tab.currentTitleColor().text(), platform::ui::Color::hex(0x675130).text());
    tab.setSelected(true);
    EXPECT_EQ(tab.currentBackgroundImageName(), "GXFUNSDK.bundle/gifts/btn_tc_selected");
    EXPECT_EQ(tab.currentTitleColor().text(), platform::ui::Color::hex(0x55353D).text());
}

}  // namespace
