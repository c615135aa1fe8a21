// The overlay's picture (rendered only when the windows change, none while none is shown) and
// the routing of touches by id between the overlay and what lies below it.
#include "platform/ui/button.h"
#include "platform/ui/animation.h"
#include "platform/ui/overlay.h"
#include "platform/runloop/run_loop.h"

#include "tests/support/ui_test_kit.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// The window covers x 10 to 50 and y 10 to 30 of the screen and the button its left half, so (15,
// 15) hits the button and (40, 15) the bare window. The kit brings the fonts and images that the
// compositor needs.
class OverlayTest : public ::testing::Test, public platform::ui::testing::UiKit {
protected:
    OverlayTest() : UiKit("ui-overlay") {}
    void SetUp() override {
        // A fatal failure here keeps the test body from running, and the bodies dereference the
        // fonts.
        ASSERT_TRUE(fonts);
        window = makeView<Window>({10, 10, 40, 20});
        window->setBackgroundColor({1, 0, 0, 1});
        button = makeView<Button>({0, 0, 20, 20});
        button->addTarget(ControlEvent::TouchUpInside, [this](Control&) { ++taps; });
        window->addSubview(button);
    }

    WindowStack windows{Screen{Rect{0, 0, 100, 50}, 2, Orientation::LandscapeRight, {}}};
    std::shared_ptr<Window> window;
    std::shared_ptr<Button> button;
    int taps = 0;
};

TEST_F(OverlayTest, ThePictureIsRenderedOnlyWhenTheWindowsChange) {
    OverlayCompositor compositor(windows, *fonts, images);
    EXPECT_FALSE(compositor.visible());
    EXPECT_EQ(compositor.picture(), nullptr);
    EXPECT_EQ(compositor.version(), 0u);

    windows.add(window);
    // Asking for the picture is what renders it, so a change counts in the version once picture()
    // is called after it.
    const OverlayPicture* picture = compositor.picture();
    ASSERT_NE(picture, nullptr);
    // Only the painted box: the window, at two pixels per point.
    EXPECT_EQ(picture->area, (Rect{10, 10, 40, 20}));
    EXPECT_EQ(picture->pixels.width, 80);
    EXPECT_EQ(picture->pixels.height, 40);
    // The 80 is this picture's width, so the helper fits no other size. The last pixel (79, 39)
    // starts at byte (39 * 80 + 79) * 4 = 12796 of 12800.
    const auto at = [&](int x, int y) {
        return &picture->pixels.pixels[(static_cast<size_t>(y) * 80 + static_cast<size_t>(x)) * 4];
    };
    EXPECT_EQ(at(79, 39)[0], 255);
    EXPECT_EQ(at(79, 39)[3], 255);
    // Every row is opaque; rounded corners leave their rows out of the band.
    EXPECT_EQ(picture->opaqueTop, 0);
    EXPECT_EQ(picture->opaqueRows, 40);
    // Five points are ten pixels at scale 2, so the opaque band may start at row 5 to 10. It loses
    // as many rows at the bottom, which leaves 20 to 30 of the 40.
    window->setCornerRadius(5);
    picture = compositor.picture();
    EXPECT_GE(picture->opaqueTop, 5);
    EXPECT_LE(picture->opaqueTop, 10);
    EXPECT_EQ(picture->opaqueRows, 40 - 2 * picture->opaqueTop);
    window->setCornerRadius(0);
    compositor.picture();
    EXPECT_EQ(compositor.version(), 3u);
    compositor.picture();
    EXPECT_EQ(compositor.version(), 3u);

    // A change deep in the tree, a new screen size, a hidden window.
    button->setBackgroundColor({0, 0, 1, 1});
    compositor.picture();
    EXPECT_EQ(compositor.version(), 4u);
    windows.setScreen(Screen{Rect{0, 0, 100, 60}, 3, Orientation::LandscapeRight, {}});
    EXPECT_EQ(compositor.picture()->pixels.height, 60);
    EXPECT_EQ(compositor.version(), 5u);
    // A window that paints nothing shows nothing.
    window->setBackgroundColor({});
    // The button covers half the window, so both must be clear before nothing is painted. Finding
    // that out takes a render: the version moves to 6 although the picture is null.
    button->setBackgroundColor({});
    EXPECT_EQ(compositor.picture(), nullptr);
    EXPECT_EQ(compositor.version(), 6u);
    window->setBackgroundColor({1, 0, 0, 1});
    // A hidden window is not rendered, so the new red background adds no version until the window
    // shows again.
    window->setHidden(true);
    EXPECT_EQ(compositor.picture(), nullptr);
    EXPECT_EQ(compositor.version(), 6u);
    window->setHidden(false);
    ASSERT_NE(compositor.picture(), nullptr);
    EXPECT_EQ(compositor.version(), 7u);
}

TEST_F(OverlayTest, ATouchStaysWhereItBegan) {
    windows.add(window);
    OverlayTouchRouter router(windows);
    struct Case {
        const char* what;
        Point began;
        Point ended;
        bool overlay;
        int taps;
    };
    // Where the touch began decides who owns it, and a tap needs both ends on the button: the last
    // case ends on it, yet belongs below and fires nothing.
    const Case cases[] = {
        {"on the button", {15, 15}, {15, 15}, true, 1},
        {"from the button out", {15, 15}, {90, 45}, true, 0},
        {"on the window beside the button", {40, 15}, {40, 15}, true, 0},
        {"beside the window", {80, 40}, {15, 15}, false, 0},
    };
    for (const Case& c : cases) {
        taps = 0;
        EXPECT_EQ(router.began(1, c.began), c.overlay) << c.what;
        EXPECT_EQ(router.moved(1, c.ended), c.overlay) << c.what;
        EXPECT_EQ(router.ended(1, c.ended), c.overlay) << c.what;
        EXPECT_EQ(taps, c.taps) << c.what;
        EXPECT_FALSE(router.holding()) << c.what;
    }
    // A second touch while the overlay holds one belongs below, even on the button.
    EXPECT_TRUE(router.began(1, {15, 15}));
    // Touch 2 is refused without disturbing touch 1, whose end still taps the button.
    EXPECT_FALSE(router.began(2, {15, 15}));
    EXPECT_FALSE(router.ended(2, {15, 15}));
    EXPECT_TRUE(router.ended(1, {15, 15}));
    EXPECT_EQ(taps, 1);

    // A cancelled touch ends the overlay's hold and fires nothing.
    EXPECT_TRUE(router.began(1, {15, 15}));
    EXPECT_TRUE(button->highlighted());
    EXPECT_FALSE(router.cancelled(2, {15, 15}));
    EXPECT_TRUE(router.cancelled(1, {15, 15}));
    EXPECT_FALSE(router.holding());
    EXPECT_FALSE(button->highlighted());
    EXPECT_EQ(taps, 1);
}

}  // namespace

namespace {

TEST_F(OverlayTest, AnimatedViewsAreDrawnWhereTheAnimatorShowsThem) {
    // With the manual clock time moves by advance() alone, so the half-way point is exact.
    platform::RunLoop loop(platform::RunLoop::Clock::Manual);
    Animator animator(loop, windows);
    windows.add(window);
    OverlayCompositor compositor(windows, *fonts, images);
    compositor.setPresentation(&animator);
    ASSERT_NE(compositor.picture(), nullptr);
    AnimationOptions options;
    options.duration = 1;
    options.curve = AnimationCurve::Linear;
    animator.animate(options, [&] { window->setAlpha(0); });
    loop.advance(0.5);
    const OverlayPicture* picture = compositor.picture();
    ASSERT_NE(picture, nullptr) << "half way the window still shows";
    // Linear from 1 to 0, seen at 0.5 of 1 second: the alpha is 0.5 * 255 = 127.5, read from the
    // fourth byte of the first pixel.
    EXPECT_NEAR(picture->pixels.pixels[3], 128, 2);
    loop.advance(1);
    EXPECT_EQ(compositor.picture(), nullptr) << "at the end it is fully transparent";
}

}  // namespace
