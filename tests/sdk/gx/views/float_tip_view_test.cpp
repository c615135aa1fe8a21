// The prop tooltip: its texts by type, the bubble sized from the measured texts on several
// screens (an empty description included), and the showing helper that keeps one tip per
// container, places it inside and removes it after 3 s.
#include "sdk/gx/views/float_tip_view.h"

#include "sdk/gx/views/prop_buttons.h"
#include "tests/sdk/gx/views/views_fixture.h"
#include "tests/support/ui_hooks.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;
using platform::ui::makeView;

namespace {

// The record is handed back as pointer to const, so a test cannot change it once a tip is bound to
// it.
std::shared_ptr<const Items> item(std::string name, std::int64_t amount, std::string desc) {
    auto record = std::make_shared<Items>();
    record->name = std::move(name);
    record->amount = amount;
    record->desc = std::move(desc);
    return record;
}

struct FloatTipViewTest : ::testing::Test, ViewsFixture {};

// The title joins name and amount as "name * amount". Type 15 alone among the tested types drops
// the amount and leaves the bare name; the description is the same for each type.
TEST_F(FloatTipViewTest, TheTitleShowsTheCountExceptOnTheBugTurntable) {
    use(screenCases()[0].screen);
    struct Case {
        std::int64_t type;
        const char* title;
    };
    // 13 and 16 are not far from 15 on either side, so a range check in place of an exact match on
    // 15 would fail here.
    for (const Case& c : {Case{0, "元宝 * 88"}, Case{12, "元宝 * 88"}, Case{13, "元宝 * 88"}, Case{15, "元宝"},
                          Case{16, "元宝 * 88"}}) {
        // Each type gets a new tip, so a title left over from the case before cannot pass for the
        // right one.
        auto tip = std::make_shared<GXFloatTipView>(kit());
        tip->setType(c.type);
        tip->setModel(item("元宝", 88, "可在商城使用"));
        EXPECT_EQ(tip->titleLabel().text(), c.title) << c.type;
        EXPECT_EQ(tip->descLabel().text(), "可在商城使用");
        EXPECT_EQ(platform::ui::dumpTree(*tip)["type"], c.type);
    }
}

// The expected frames are rebuilt here from the same measurements the tip has to make: each text
// is measured in its label's own font within the text width, and the bubble is then wrapped around
// both.
TEST_F(FloatTipViewTest, TheBubbleIsSizedFromTheMeasuredTexts) {
    const std::string longDesc = "一件非常稀有的道具，使用后可以获得大量的经验值与金币，并有机会获得传说中的装备。";
    for (const ScreenCase& c : screenCases()) {
        // One character stays on one line, the long sentence has to wrap within the text width,
        // and the empty string gives no text height at all.
        for (const std::string& desc : {std::string("短"), longDesc, std::string()}) {
            SCOPED_TRACE(c.name + " desc " + std::to_string(desc.size()));
            use(c.screen);
            auto tip = std::make_shared<GXFloatTipView>(kit());
            tip->setModel(item("超级经验药水", 123456, desc));
            const nlohmann::json dump = platform::ui::dumpTree(*tip);
            EXPECT_EQ(dump["subviews"][0]["image"], "GXFUNSDK.bundle/gifts/props_tool_tips");
            EXPECT_FALSE(tip->floatBg().imageMissing());
            EXPECT_EQ(tip->titleLabel().superview(), &tip->floatBg());
            EXPECT_EQ(tip->descLabel().superview(), &tip->floatBg());
            EXPECT_DOUBLE_EQ(tip->titleLabel().style().fontSize, c.S(12));
            EXPECT_DOUBLE_EQ(tip->descLabel().style().fontSize, c.S(10));
            EXPECT_EQ(tip->titleLabel().numberOfLines(), 0);
            EXPECT_EQ(tip->titleLabel().style().color.text(), platform::ui::Color::rgb(164, 70, 56).text());

            // The 5 is added to the measured height before the sum is scaled by S. Where S leaves
            // values as they are, a text 15 high gives a label 20 high.
            const double h1 = textSize(tip->titleLabel(), "超级经验药水 * 123456", c.S(137)).height + 5;
            const double h2 = textSize(tip->descLabel(), desc, c.S(137)).height + 5;
            if (desc.empty()) {
                EXPECT_EQ(h2, 5) << "an empty description still takes its margin";
            }
            expectFrame(tip->titleLabel().frame(), {c.S(10), c.S(10), c.S(137), c.S(h1)}, "title");
            // The description starts exactly where the title's frame ends, so a title that wraps
            // pushes it down.
            expectFrame(tip->descLabel().frame(), {c.S(10), c.S(10) + c.S(h1), c.S(137), c.S(h2)}, "desc");
            // The width is 10 + 137 + 10 = 157, and the 20 in the height is the 10 above the title
            // plus the 10 below the description. With h1 = 20 and an empty description, h2 = 5 and
            // the bubble is 45 high.
            expectFrame(tip->floatBg().frame(), {0, 0, c.S(157), c.S(h1 + 20 + h2)}, "bubble");
            // The tip is no larger than its bubble and sits at the origin until something places
            // it.
            expectFrame(tip->frame(), tip->floatBg().frame(), "tip");
        }
    }
}

// Time runs as follows: the first tip appears at 0 s and the second at 1 s. The clock then goes to
// 3.5 s, past the first removal, and to 4.5 s, past the second one due at 4 s.
TEST_F(FloatTipViewTest, OneTipPerContainerPlacedInsideAndGoneAfterThreeSeconds) {
    use(screenCases()[0].screen);
    auto container = makeView<platform::ui::View>({0, 0, 667, 375});
    window->addSubview(container);
    auto left = makeView<platform::ui::View>({100, 100, 50, 65});
    // This view ends at x 650 in a container 667 wide. A bubble 157 wide does not fit into the 17
    // left over, so the tip has to go to the other side.
    auto right = makeView<platform::ui::View>({600, 340, 50, 30});
    container->addSubview(left);
    container->addSubview(right);

    const auto first = showFloatTip(kit(), *container, *left, item("甲", 1, "一"));
    // The tapped view starts at 100 and is 50 wide, so the tip touches its right edge; the tops
    // are level.
    EXPECT_EQ(first->frame().minX(), 150) << "right of the tapped view";
    EXPECT_EQ(first->frame().minY(), 100);
    ASSERT_TRUE(loop.advance(1));
    // A second tap a second later: only its tip shows.
    const auto second = showFloatTip(kit(), *container, *right, item("乙", 2, "二"), 15);
    EXPECT_EQ(first->superview(), nullptr);
    // The type 15 passed to the helper reaches the tip: the title lacks the " * 2" it would
    // otherwise have.
    EXPECT_EQ(second->titleLabel().text(), "乙");
    const platform::ui::Rect at = second->frame();
    EXPECT_EQ(at.maxX(), 600) << "left of a view at the right edge";
    // Level with the tapped view, the tip would start at 340. Its margins alone take 30, so with
    // two lines of text it would pass 375 and has to move up.
    EXPECT_LE(at.maxY(), 375) << "kept inside the container";
    EXPECT_GE(at.minY(), 0);
    size_t tips = 0;
    // The comparison adds 1 for a tip and 0 for the two plain views that share the container.
    for (const auto& view : container->subviews()) tips += view->kind() == GXFloatTipView::kKind;
    EXPECT_EQ(tips, 1u);

    // The first tap's removal runs at 3 s and finds nothing of its own to remove.
    ASSERT_TRUE(loop.advance(2.5));
    EXPECT_EQ(second->superview(), container.get());
    ASSERT_TRUE(loop.advance(1));
    EXPECT_EQ(second->superview(), nullptr);
    // What remains are the left and right views; the removals took nothing but tips.
    EXPECT_EQ(container->subviews().size(), 2u);
}

// A tip shown beside its tile lies over the neighbour; the neighbour still takes the player's tap,
// which shows its own tip in place of the first.
TEST_F(FloatTipViewTest, ATileUnderATipStillTakesItsTap) {
    use(screenCases()[0].screen);
    auto container = makeView<platform::ui::View>({0, 0, 667, 375});
    window->addSubview(container);
    std::vector<std::shared_ptr<GXJHPropsButton>> tiles;
    for (int i = 0; i < 3; ++i) {
        // The tiles cover x 40 to 96, 100 to 156 and 160 to 216. A tip to the right of the first
        // one starts at 96 and, being 157 wide, lies over the second.
        auto tile = makeView<GXJHPropsButton>({40 + 60.0 * i, 40, 56, 65}, kit());
        tile->setModel(item(std::string("道具") + std::to_string(i), i + 1, "说明"));
        tile->setAccessibilityId("tile." + std::to_string(i));
        // The handler is added to these tiles only, which makes the cast valid. It captures the
        // local container by reference, so taps must come before the test returns.
        tile->addTarget(platform::ui::ControlEvent::TouchUpInside, [this, &container](platform::ui::Control& control) {
            const auto& tapped = static_cast<GXJHPropsButton&>(control);
            showFloatTip(kit(), *container, tapped, tapped.model());
        });
        container->addSubview(tile);
        tiles.push_back(tile);
    }
    // Collecting the titles lets one comparison check both that a single tip is present and whose
    // it is.
    const auto tipTitles = [&] {
        std::vector<std::string> titles;
        for (const auto& view : container->subviews())
            if (view->kind() == GXFloatTipView::kKind) titles.push_back(static_cast<GXFloatTipView&>(*view).titleLabel().text());
        return titles;
    };
    auto tapped = platform::ui::testing::tapView(app.windows(), "tile.0");
    ASSERT_TRUE(tapped) << tapped.failure;
    ASSERT_EQ(tipTitles(), std::vector<std::string>{"道具0 * 1"});
    // The first tip is still up at this point, since no time has passed. If it took the touch, the
    // title would stay that of tile 0.
    tapped = platform::ui::testing::tapView(app.windows(), "tile.1");
    ASSERT_TRUE(tapped) << tapped.failure;
    EXPECT_EQ(tipTitles(), std::vector<std::string>{"道具1 * 2"});
}

}  // namespace
