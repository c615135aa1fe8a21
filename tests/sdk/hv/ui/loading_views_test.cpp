// The ring of dots, the one-line label, the web loading bar and image-title buttons.
#include "sdk/hv/ui/image_title_spacing.h"
#include "sdk/hv/ui/progress_ring.h"
#include "sdk/hv/ui/show_label.h"
#include "sdk/hv/ui/web_progress_bar.h"

#include "hv_ui_kit.h"

#include "platform/ui/button.h"
#include "platform/ui/image_library.h"
#include "platform/ui/renderer.h"
#include "platform/ui/text_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

namespace ui = platform::ui;

// Checks the SDK's waiting views and its image-over-title button by their geometry and their
// behaviour over time. Each test builds its own UiServices kit, so no timer or view carries over
// to the next. The timed tests put the view into the kit's window, start it, advance the manual
// clock by chosen amounts and read the state after each advance, which makes the moments exact
// without real waiting.
TEST(ProgressRing, NineDotsRoundTheCentreStartingAtTheTop) {
    hv::testing::UiServices kit;
    auto ring = std::make_shared<hv::HVProgressDP>(*kit.services, ui::Rect{{100, 100}, {80, 80}});
    kit.window().addSubview(ring);
    ASSERT_TRUE(ring->ring());
    const auto& dots = ring->ring()->subviews();
    ASSERT_EQ(dots.size(), 9u);
    EXPECT_NEAR(dots[0]->center().x, 40, 1e-9);
    // The ring is 80 wide, so its centre is at 40, and the dots sit 30 away from it: 40 - 30 = 10.
    EXPECT_NEAR(dots[0]->center().y, 10, 1e-9);
    for (const auto& dot : dots) {
        // The distance alone holds for any angle; the checks on the first two dots fix the start
        // and the direction.
        EXPECT_NEAR(std::hypot(dot->center().x - 40, dot->center().y - 40), 30, 1e-9);
        EXPECT_EQ(dot->bounds().size.width, 13);
        EXPECT_EQ(dot->cornerRadius(), 6.5);
    }
    // Turned 40 degrees each, clockwise on the screen.
    EXPECT_GT(dots[1]->center().x, 40);
    EXPECT_FALSE(kit.f.app.animator().isAnimating(*dots[0]));
    ring->show();
    EXPECT_TRUE(kit.f.app.animator().isAnimating(*dots[0]));
    EXPECT_TRUE(kit.f.app.animator().isAnimating(*dots[8]));
}

TEST(ProgressRing, TitleDotsCycleThreeTwoOne) {
    hv::testing::UiServices kit;
    auto ring = std::make_shared<hv::HVProgressDP>(*kit.services, ui::Rect{{100, 100}, {80, 80}});
    kit.window().addSubview(ring);
    ring->showWithTitle("加载中");
    ASSERT_TRUE(ring->label());
    EXPECT_EQ(ring->label()->text(), "加载中...");
    // 8 points below the 80-point ring, in the ring's own coordinates.
    EXPECT_EQ(ring->label()->frame().origin.y, 88);
    EXPECT_NEAR(ring->label()->center().x, 40, 0.5);
    // The first tick writes three dots again, so the title stays as it is at 0.2 s, drops to two
    // at 0.4 and one at 0.6, and is back to three at 0.8.
    const char* expected[] = {"加载中...", "加载中..", "加载中.", "加载中...", "加载中.."};
    for (const char* text : expected) {
        kit.loop().advance(0.2);
        EXPECT_EQ(ring->label()->text(), text);
    }
}

TEST(ProgressRing, AfterDismissNothingShows) {
    hv::testing::UiServices kit;
    auto ring = std::make_shared<hv::HVProgressDP>(*kit.services, ui::Rect{{0, 0}, {80, 80}});
    kit.window().addSubview(ring);
    ring->showWithTitle("请稍候");
    ring->dismiss();
    EXPECT_EQ(ring->ring(), nullptr);
    EXPECT_EQ(ring->label(), nullptr);
    EXPECT_TRUE(ring->subviews().empty());
    // Dismissing is final: a later show on the same object must not bring the ring back.
    ring->show();
    EXPECT_TRUE(ring->subviews().empty());
    EXPECT_FALSE(kit.f.app.animator().hasAnimations());
    // The title timer stopped with it: time passing changes nothing.
    kit.loop().advance(1);
    EXPECT_TRUE(ring->subviews().empty());
}

TEST(ShowLabel, ShowsOneLineAndReportsTheLinesOfTheWholeText) {
    hv::testing::UiServices kit;
    auto label = std::make_shared<hv::HVShowLabel>();
    label->setFont(kit.services->systemFontName(), 14);
    label->place({{12, 30}, {200, 100}});
    label->w = 200;
    label->setShownText("第一行\n第二行\n第三行", kit.services->fonts());
    // Measured from the same fonts and style as the label, so the expected heights follow the font
    // and are no fixed numbers.
    const double line = ui::lineHeight(kit.services->fonts(), label->style());
    EXPECT_EQ(label->rows(), 3);
    EXPECT_EQ(label->frame().origin.x, 12);
    EXPECT_EQ(label->frame().origin.y, 30);
    EXPECT_EQ(label->frame().size.width, 200);
    EXPECT_DOUBLE_EQ(label->frame().size.height, line);
    // A range of three to under four lines, as the height may be rounded to whole points.
    EXPECT_GE(label->maxHeight(), static_cast<int>(3 * line));
    EXPECT_LT(label->maxHeight(), 4 * line);

    label->setShownText("短", kit.services->fonts());
    // The count is taken afresh for the new text and not added to the earlier three.
    EXPECT_EQ(label->rows(), 1);
}

TEST(WebProgressBar, CreepsToNinetySevenPercentAndStops) {
    hv::testing::UiServices kit;
    auto bar = std::make_shared<hv::HVWebProgressLayer>(kit.loop(), ui::Rect{{0, 64}, {667, 2}}, 667);
    kit.window().addSubview(bar);
    kit.loop().advance(1);
    EXPECT_EQ(bar->strokeEnd(), 0);  // made paused
    bar->startLoad();
    kit.loop().advance(0.3);
    EXPECT_NEAR(bar->strokeEnd(), 0.1, 1e-9);
    kit.loop().advance(30);
    EXPECT_GE(bar->strokeEnd(), 0.97);
    // The bar stops at the first step that reaches 0.97, which may land slightly past it.
    EXPECT_LT(bar->strokeEnd(), 0.972);
    EXPECT_FALSE(bar->timerRunning());
    const double stalled = bar->strokeEnd();
    kit.loop().advance(5);
    // Exact equality is right here: with the timer stopped nothing writes the value again.
    EXPECT_EQ(bar->strokeEnd(), stalled);
}

TEST(WebProgressBar, FinishFillsThenGoesAQuarterSecondLater) {
    hv::testing::UiServices kit;
    auto bar = std::make_shared<hv::HVWebProgressLayer>(kit.loop(), ui::Rect{{0, 64}, {667, 2}}, 667);
    kit.window().addSubview(bar);
    // Watches the bar without keeping it alive, so that its end can be seen once the view tree
    // lets go.
    std::weak_ptr<hv::HVWebProgressLayer> weak = bar;
    bar->startLoad();
    kit.loop().advance(0.5);
    bar->finishedLoad();
    EXPECT_EQ(bar->strokeEnd(), 1);
    EXPECT_EQ(bar->subviews()[0]->frame().size.width, 667);
    bar.reset();  // the page holds it only through the view tree
    kit.loop().advance(0.2);
    // 0.2 s is short of the quarter second, so the bar must still be there. The check comes before
    // lock() is dereferenced, which would be null for an expired bar.
    ASSERT_FALSE(weak.expired());
    EXPECT_FALSE(weak.lock()->hidden());
    kit.loop().advance(0.1);
    // 0.3 s have now passed since finishing. Expiry means that no timer or callback still owns the
    // bar either.
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(kit.window().subviews().empty());
}

TEST(ImageTitleButton, ImageStandsAboveTheTitle) {
    hv::testing::UiServices kit;
    auto button = ui::makeView<ui::Button>(ui::Rect{{0, 0}, {80, 80}});
    const auto root = kit.folder.path() / "art";
    std::filesystem::create_directories(root);
    // A solid white square of 24 by 24 pixels, four bytes each; its side is the 24 in the insets
    // below.
    ui::RgbaPixels pixels{24, 24, std::vector<uint8_t>(24 * 24 * 4, 255)};
    ASSERT_TRUE(ui::Renderer::writePng(pixels, root / "gift.png"));
    ui::ImageLibrary images(root);
    button->setImage(images, "gift");
    button->setTitle("礼包");
    // Called after the image and title are set, because the insets are computed from the sizes of
    // both.
    hv::placeImageAboveTitle(*button, kit.services->fonts());
    const ui::Size title = ui::measureText(kit.services->fonts(), "礼包", button->titleStyle(), {});
    // The title moves left by the image's width and down by its height plus the gap of 5, so the
    // bottom inset is -29.
    EXPECT_EQ(button->titleEdgeInsets(), (ui::Insets{0, -24, -(5 + 24), 0}));
    EXPECT_EQ(button->imageEdgeInsets(), (ui::Insets{-(5 + title.height), 0, 0, -title.width}));
    const auto rects = button->contentRects(title);
    // The image's lower edge may touch the title's top; the small term only absorbs rounding.
    EXPECT_LT(rects.image.origin.y + rects.image.size.height, rects.title.origin.y + 1e-9);
}

}  // namespace
