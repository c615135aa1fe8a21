// The portrait sponsor row and the portrait cabinet's reward tile on a portrait screen: the row's
// layout and its own countdown when reused, the tile's badge width.
#include "sdk/gx/store/sponsor_portrait_row.h"
#include "sdk/gx/store/sponsor_props_button.h"

#include "tests/sdk/gx/pages/pages_fixture.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;

namespace {

Items item(std::int64_t amount, std::string name) {
    Items made;
    made.amount = amount;
    made.name = std::move(name);
    return made;
}

// Selects the portrait screen before a test builds its views, since the frames below are computed
// from services.kit.
struct PortraitPartsTest : ::testing::Test, PagesFixture {
    PortraitPartsTest() { use({{0, 0, 375, 812}, 3, Orientation::Portrait, {}}); }
    // An entry still waiting for its free activation. ID and title together make its countdown
    // key: id "1" gives "14-1行1", so two ids never share a timer here.
    RPList waiting(const std::string& id, std::int64_t seconds) {
        RPList entry;
        entry.ID = id;
        entry.title = "行" + id;
        entry.money = "12";
        entry.free_times = seconds;
        entry.free_items = {item(2, "A")};
        return entry;
    }
};

TEST_F(PortraitPartsTest, ARowLaysOutAtTheRightEdgeAndShowsOnlyItsOwnEntrysCountdown) {
    auto row = std::make_shared<GXPorSponsorItemsCell>(services);
    row->setFrame({0, 0, services.kit.P(300), services.kit.P(120)});
    window->addSubview(row);
    const auto& kit = services.kit;
    // Taken once and read again after the second bind, so the row has to keep the same parts when
    // it is reused.
    auto& parts = row->parts();
    row->bindWithModel(waiting("1", 2 * 86400));
    loop.runUntilIdle();
    expectFrame(parts.descBg().frame(), {0, 0, kit.P(296), kit.P(120)}, "bg");
    // Offsets count from the background's right edge (296), not the row's (300): the buttons start
    // at 296 - 80 = 216 and end at 284. From the top come the count at 25 to 37, free at 40 to 66,
    // pay at 75 to 101.
    const double w = kit.P(296), h = kit.P(120);
    expectFrame(parts.stateBtn().frame(), {w - kit.P(80), h - kit.P(45), kit.P(68), kit.P(26)}, "pay");
    expectFrame(parts.disableBtn().frame(), {w - kit.P(80), h - kit.P(80), kit.P(68), kit.P(26)}, "free");
    expectFrame(parts.countLabel().frame(), {w - kit.P(80), kit.P(25), kit.P(68), kit.P(12)}, "count");
    ASSERT_NE(parts.propsNameBg(), nullptr);
    EXPECT_EQ(parts.propsNameBg()->imageName(), "GXFUNSDK.bundle/portrait/bg_propsname");
    EXPECT_EQ(parts.countLabel().text(), "2天0时0分");

    // Reused for another entry while the first one's countdown runs on.
    row->bindWithModel(waiting("2", 3 * 3600));
    // Three seconds in half-second steps. A tick leaking from entry 1 would read "2天" or "1天",
    // while three hours can only start with "0天".
    for (int step = 0; step < 6; ++step) {
        loop.advance(0.5);
        loop.runUntilIdle();
        EXPECT_EQ(parts.countLabel().text().rfind("0天", 0), 0u) << parts.countLabel().text();
    }
    EXPECT_TRUE(countdown.checkExistTimer("14-1行1"));
    EXPECT_EQ(row->parts().timeKey(), "14-2行2");
}

TEST_F(PortraitPartsTest, TheRewardTilesBadgeIsSixUnitsWiderThanItsCountAndAtMostFiftyTwo) {
    const auto& kit = services.kit;
    struct Case {
        std::int64_t amount;
    };
    for (const Case& c : std::vector<Case>{{5}, {123456789012}}) {
        SCOPED_TRACE(c.amount);
        auto tile = platform::ui::makeView<GXPorPropsBtn>({0, 0, kit.P(52), kit.P(65)}, kit);
        tile->setModel(item(c.amount, "金币"));
        // The limit of 44 is passed unscaled, unlike the margin and the cap.
        const double text = kit.measure(tile->num(), std::to_string(c.amount), 44).width;
        const double expected = std::min(text + kit.P(6), kit.P(52));
        EXPECT_NEAR(tile->num().frame().size.width, expected, 1e-6);
        // The right edge stays at 45, so a wider badge grows leftwards; at the full 52 it starts
        // at -7, outside the tile.
        EXPECT_NEAR(tile->num().frame().maxX(), kit.P(45), 1e-6);
        EXPECT_LE(tile->num().frame().size.width, kit.P(52) + 1e-9);
        EXPECT_EQ(tile->name().text(), "金币");
        EXPECT_EQ(tile->iconBg().imageName(), "GXFUNSDK.bundle/portrait/bg_propsicon");
    }
}

}  // namespace
