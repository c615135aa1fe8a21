// The portrait base page cell: its five views in order with their frames and looks on two
// portrait screens, shown unbound for a menu without a page, and blocks read when they fire.
#include "sdk/gx/pages/portrait_base_page_cell.h"

#include "tests/sdk/gx/vouchers/voucher_fixture.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;
using platform::ui::Rect;

namespace {

// Exercises the base cell without a table around it: make() builds its views for the current
// screen, binDataWithEvent() binds it, and a tap or a sent control event fires its gift button.
// Expected frames are design numbers times a factor f worked out from the screen, which use() must
// set before the cell is made. The last test derives its own page from the cell to show that a
// click looks up the blocks at that moment.
struct PortraitBaseCellTest : ::testing::Test, VoucherFixture {};

TEST_F(PortraitBaseCellTest, TheViewsFollowTheLayoutOnBothPortraitScreens) {
    for (const double height : {667.0, 812.0}) {
        SCOPED_TRACE(height);
        use(portraitScreen(height));
        // 375 x 812: H / W above 1.7, so f = W / 375 = 1; 375 x 667: f = H / 667 = 1.
        const double f = 1;
        auto cell = GXPorContentGiftCell::make(services);
        // The order is checked by address, since it decides which view lies over which where they
        // overlap.
        const auto& views = cell->contentView().subviews();
        ASSERT_EQ(views.size(), 5u);
        EXPECT_EQ(views[0].get(), &cell->dayGiftImage());
        EXPECT_EQ(views[1].get(), &cell->bottomTipLabel());
        EXPECT_EQ(views[2].get(), &cell->titleLabel());
        EXPECT_EQ(views[3].get(), &cell->ruleLabel());
        EXPECT_EQ(views[4].get(), &cell->nosetLabel());
        // The default cell size when the views are made.
        expectFrame(cell->dayGiftImage().frame(), {(320 - 62) * f, (44 - 60) * f, 62, 60}, "dayGiftImage");
        expectFrame(cell->bottomTipLabel().frame(), {22 * f, 484 * f, 320 * f, 22 * f}, "bottomTip");
        expectFrame(cell->titleLabel().frame(), {30 * f, 15 * f, 150 * f, 30 * f}, "title");
        expectFrame(cell->ruleLabel().frame(), {30 * f, 57 * f, 220 * f, 40 * f}, "rule");
        expectFrame(cell->nosetLabel().frame(), {80 * f, 220 * f, 260 * f, 46 * f}, "noset");
        EXPECT_EQ(cell->titleLabel().style().fontName, "YouSheBiaoTiHei");
        EXPECT_DOUBLE_EQ(cell->titleLabel().style().fontSize, 20 * f);
        EXPECT_EQ(cell->ruleLabel().numberOfLines(), 0);
        EXPECT_EQ(cell->bottomTipLabel().style().alignment, platform::ui::TextAlignment::Center);
        EXPECT_EQ(cell->nosetLabel().style().color.text(), platform::ui::Color::rgb(136, 98, 69).text());
        ASSERT_TRUE(cell->nosetLabel().attributedText().has_value());
        EXPECT_NE(cell->nosetLabel().attributedText()->utf8().find("此活动为限时活动，活动时间已结束。"), std::string::npos);
    }
    // A scale other than 1: 768 x 1024 takes H / 667.
    use({{0, 0, 768, 1024}, 2, platform::ui::Orientation::Portrait, {}});
    // 1024 / 768 is about 1.33, below 1.7, so the height decides: f is about 1.535. The width rule
    // would have given 768 / 375 = 2.048.
    const double f = 1024.0 / 667;
    auto cell = GXPorContentGiftCell::make(services);
    expectFrame(cell->ruleLabel().frame(), {30 * f, 57 * f, 220 * f, 40 * f}, "rule below the title");
    // Only the origin is scaled: about (396.1, -24.6) here against (258, -16) at f = 1. The size
    // stays 62 x 60, and the negative y puts the button's top above the cell.
    expectFrame(cell->dayGiftImage().frame(), {(320 - 62) * f, (44 - 60) * f, 62, 60}, "62 x 60 points");
}

TEST_F(PortraitBaseCellTest, AMenuWithoutAPageShowsTheCellUnbound) {
    auto cell = GXPorContentGiftCell::make(services);
    int events = 0;
    // Set before the binding, so that an event sent during the binding would be counted too.
    cell->eventHandlerBlock = [&](int, const nlohmann::json&) { ++events; };
    cell->binDataWithEvent("12", {}, 0);
    EXPECT_EQ(cell->titleLabel().text(), "");
    EXPECT_EQ(cell->ruleLabel().text(), "");
    EXPECT_EQ(cell->bottomTipLabel().text(), "");
    EXPECT_TRUE(cell->nosetLabel().hidden());
    EXPECT_EQ(cell->dayGiftImage().currentBackgroundImageName(), "") << "no art of its own";
    cell->setFrame({0, 0, 375, 540});
    cell->fitContent();
    window->addSubview(cell);
    // Moves the button to a known place inside the cell, whose origin is the window's, so the tap
    // lands at (41, 40).
    cell->dayGiftImage().setFrame({10, 10, 62, 60});
    // The button takes the tap, but the base cell answers it with neither an event nor a request,
    // as the checks below show.
    EXPECT_TRUE(tapOn(cell->dayGiftImage()));
    settle();
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(fake.requests().empty());
}

// A page that reports from its gift button: the blocks set after the first binding reach it.
struct ReportingPage : GXPorContentGiftCell {
    using GXPorContentGiftCell::GXPorContentGiftCell;
    // selectBlock is tested first because calling an empty std::function throws. sendEvent is
    // called without a test, so it has to cope with a missing handler itself, as the first click
    // below requires.
    void dayGiftImageClick() override {
        sendEvent(GXSubviewEventRefresh, "x");
        if (selectBlock) selectBlock(2);
    }
    using GXPorContentGiftCell::drawIt;
};

TEST_F(PortraitBaseCellTest, BlocksAreReadWhenTheyFireNotAtBinding) {
    // Made directly, because make() is called on the base type elsewhere and this test needs the
    // derived click. drawIt() must then be called by hand before the binding and before the button
    // is used.
    auto cell = std::make_shared<ReportingPage>(services, "ReportingPage");
    cell->drawIt();
    cell->userInfo = sampleRole();
    cell->binDataWithEvent("1", {}, 0);
    cell->dayGiftImage().sendActions(platform::ui::ControlEvent::TouchUpInside);  // no block yet: nothing
    std::vector<int> got;
    cell->eventHandlerBlock = [&](int type, const nlohmann::json&) { got.push_back(type); };
    // The offset of 100 keeps a selection apart from an event type: index 2 is recorded as 102.
    cell->selectBlock = [&](int index) { got.push_back(100 + index); };
    cell->dayGiftImage().sendActions(platform::ui::ControlEvent::TouchUpInside);
    // Both blocks were set after the binding and still ran, in the order in which the click calls
    // them.
    EXPECT_EQ(got, (std::vector<int>{GXSubviewEventRefresh, 102}));
    EXPECT_EQ(&cell->viewModel(), &cell->viewModel()) << "one view model for the cell's life";
}

}  // namespace
