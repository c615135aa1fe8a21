// Layout passes (run before drawing, hit testing and dumps, parents before children) and drop
// shadows drawn beneath a view's pixels.
#include "platform/ui/renderer.h"
#include "platform/ui/tree_dump.h"
#include "platform/ui/window.h"

#include "tests/support/ui_test_kit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::ui;

namespace {

// Splits its width between its subviews; logs each layout by its tag.
class SplitRow : public View {
public:
    explicit SplitRow(std::vector<int>& log) : log_(log) {}
    // Giving a child a new size makes that child need layout too, so a parent must be laid out
    // before its children. The children tile the width at full height: 200 shared by two gives
    // frames at 0 and 100, each 100 wide.
    void layoutSubviews() override {
        log_.push_back(tag());
        const auto& children = subviews();
        const double w = children.empty() ? 0 : bounds().size.width / static_cast<double>(children.size());
        for (size_t i = 0; i < children.size(); i++)
            children[i]->setFrame({w * static_cast<double>(i), 0, w, bounds().size.height});
    }

private:
    // Held by reference, so the vector has to outlive the rows; the test declares it before them.
    std::vector<int>& log_;
};

// Rows are packed, four bytes a pixel with alpha last: in an image 120 wide, (84, 84) is byte (84
// * 120 + 84) * 4 + 3 = 40659. Coordinates are not checked and must lie inside the image.
uint8_t alphaAt(const RgbaPixels& image, int x, int y) {
    return image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4 + 3];
}

}  // namespace

TEST(ViewLayout, RunsBeforeDumpsDrawingAndHitTestingOnlyWhenNeeded) {
    platform::ui::testing::UiKit kit("ui-layout");
    std::vector<int> log;
    WindowStack windows{Screen{{0, 0, 200, 100}, 1, Orientation::LandscapeRight, {}}};
    auto window = makeView<Window>({0, 0, 200, 100});
    auto row = makeView<SplitRow>({0, 0, 200, 50}, log);
    row->setTag(1);
    auto inner = makeView<SplitRow>({0, 0, 1, 1}, log);
    inner->setTag(2);
    auto leaf = std::make_shared<View>();
    inner->addSubview(leaf);
    row->addSubview(inner);
    row->addSubview(std::make_shared<View>());
    window->addSubview(row);
    windows.add(window);

    // The first dump lays out the row, then the inner row it sized.
    const auto dump = dumpTree(*window);
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    EXPECT_EQ(dump["subviews"][0]["subviews"][0]["frame"], nlohmann::json::parse("[0, 0, 100, 50]"));
    EXPECT_EQ(dump["subviews"][0]["subviews"][0]["subviews"][0]["frame"], nlohmann::json::parse("[0, 0, 100, 50]"));
    EXPECT_FALSE(row->needsLayout());
    dumpTree(*window);
    kit.renderer.renderScreen(windows);
    EXPECT_EQ(log.size(), 2u) << "nothing changed";

    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void()> pass;
        std::vector<int> expected;
    };
    // The cases share one tree and run in order, each starting from what the last one left. The
    // second narrows the row to 100, so the inner row becomes 50 wide; the fourth splits that into
    // two of 25, and the fifth gives the remaining view all 50 again.
    const Case cases[] = {
        {"a move keeps the size", [&] { row->setFrame({0, 10, 200, 50}); }, [&] { kit.renderer.renderScreen(windows); }, {}},
        {"a new size, then a hit test", [&] { row->setFrame({0, 0, 100, 50}); }, [&] { windows.hitTest({10, 10}); }, {1, 2}},
        {"asked for, then drawing", [&] { inner->setNeedsLayout(); }, [&] { kit.renderer.render(*window, 1); }, {2}},
        {"a subview added", [&] { inner->addSubview(std::make_shared<View>()); }, [&] { dumpTree(*row); }, {2}},
        {"a subview removed", [&] { leaf->removeFromSuperview(); }, [&] { windows.hitTest({10, 10}); }, {2}},
    };
    for (const Case& c : cases) {
        log.clear();
        window->clearNeedsDisplay();
        c.change();
        // The move expects no layout, so its effect on the display flag is not checked.
        if (!c.expected.empty()) {
            EXPECT_TRUE(window->needsDisplay()) << c.what;
        }
        c.pass();
        EXPECT_EQ(log, c.expected) << c.what;
    }
    EXPECT_EQ(inner->frame(), (Rect{0, 0, 50, 50}));
    // The leaf is gone by now, so index 0 is the view added in the fourth case.
    EXPECT_EQ(inner->subviews().at(0)->frame(), (Rect{0, 0, 50, 50}));
}

TEST(ViewShadow, DrawnBeneathTheViewOffsetBlurredAndInTheDump) {
    platform::ui::testing::UiKit kit("ui-shadow");
    ASSERT_TRUE(kit.fonts);
    auto stage = makeView<View>({0, 0, 60, 60});
    auto card = makeView<View>({20, 20, 20, 20});
    card->setBackgroundColor(Color::white());
    stage->addSubview(card);

    // No opacity, no shadow.
    RgbaPixels plain = kit.renderer.render(*stage, 1);
    // The card ends at 40; this point lies where a copy offset by 5 would show.
    EXPECT_EQ(alphaAt(plain, 42, 42), 0);
    EXPECT_FALSE(dumpTree(*card).contains("shadow"));

    card->setShadowColor({0, 0, 1, 1});
    card->setShadowOffset({5, 5});
    card->setShadowRadius(0);
    card->setShadowOpacity(0.5);
    // At scale 2 the card covers pixels 40 to 80 and its offset copy 50 to 90.
    RgbaPixels sharp = kit.renderer.render(*stage, 2);
    // Beside the card, inside its offset copy: the shadow's blue at half opacity.
    EXPECT_NEAR(alphaAt(sharp, 84, 84), 128, 2);
    // Full blue beside an alpha near 128 shows that colours are not multiplied by alpha.
    EXPECT_EQ(sharp.pixels[(84 * 120 + 84) * 4 + 2], 255);
    // The card itself covers its shadow; beyond the offset copy nothing is drawn.
    EXPECT_EQ(alphaAt(sharp, 60, 60), 255);
    // Red tells the white card from the blue shadow, which has none.
    EXPECT_EQ(sharp.pixels[(60 * 120 + 60) * 4 + 0], 255);
    EXPECT_EQ(alphaAt(sharp, 92, 92), 0);
    EXPECT_EQ(alphaAt(sharp, 30, 30), 0);

    // A radius spreads it past the copy's edge and softens it inside.
    card->setShadowRadius(4);
    // At full opacity, an alpha below 255 inside the copy can only come from the blur.
    card->setShadowOpacity(1);
    RgbaPixels soft = kit.renderer.render(*stage, 2);
    EXPECT_GT(alphaAt(soft, 92, 92), 0) << "past the corner";
    EXPECT_LT(alphaAt(soft, 88, 88), 255) << "softened inside";
    EXPECT_EQ(alphaAt(soft, 118, 118), 0) << "beyond the blur's reach";
    // Both points are below the card's edge at 80, so only shadow is measured: the first is 6
    // pixels from the copy's nearest edge, the second 2 from both.
    EXPECT_GT(alphaAt(soft, 70, 84), alphaAt(soft, 88, 88)) << "deeper inside is darker";

    const auto dump = dumpTree(*card);
    EXPECT_EQ(dump["shadow"], nlohmann::json::parse(R"({"color": "#0000FFFF", "offset": [5, 5], "radius": 4, "opacity": 1})"));

    // Odd values are made sane.
    card->setShadowRadius(-3);
    card->setShadowOpacity(7);
    // Only the NaN component becomes 0; the valid 2 is kept.
    card->setShadowOffset({NAN, 2});
    EXPECT_EQ(card->shadow().radius, 0);
    EXPECT_EQ(card->shadow().opacity, 1);
    EXPECT_EQ(card->shadow().offset, (Size{0, 2}));
}
