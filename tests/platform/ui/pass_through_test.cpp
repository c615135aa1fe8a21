// Views that pass touches: clear space of a pass-through window and view goes to the window
// below (or, with none, below the overlay), their subviews still take touches, and a cover takes
// every touch in its frame though it lies in a pass-through host.
#include "platform/ui/blur_view.h"
#include "platform/ui/button.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

namespace platform::ui {
namespace {

TEST(PassThrough, ClearSpaceGoesBelowAndSubviewsAndCoversTakeTouches) {
    WindowStack windows(Screen{{0, 0, 200, 100}, 1, Orientation::LandscapeRight, {}});
    auto front = makeView<Window>({0, 0, 200, 100});
    front->setTouchesPassThrough(true);
    auto root = makeView<View>({0, 0, 200, 100});
    root->setTouchesPassThrough(true);
    front->addSubview(root);
    auto button = makeView<Button>({10, 10, 40, 20});
    int taps = 0;
    button->addTarget(ControlEvent::TouchUpInside, [&](Control&) { ++taps; });
    root->addSubview(button);
    auto cover = makeCover({120, 0, 80, 100}, {0, 0, 0, 0.4}, 1);
    root->addSubview(cover);
    windows.add(front);

    EXPECT_TRUE(windows.tap({30, 20}));
    EXPECT_EQ(taps, 1);
    // Clear space with nothing below: the touch belongs below the overlay.
    EXPECT_EQ(windows.hitTest({80, 50}), nullptr);
    EXPECT_FALSE(windows.tap({80, 50}));
    // The cover and its blur take what falls on them.
    EXPECT_TRUE(windows.tap({160, 50}));
    EXPECT_TRUE(windows.hitTest({160, 50})->isDescendantOf(*cover));

    // A window behind gets the clear space of the one in front.
    auto back = makeView<Window>({0, 0, 200, 100});
    windows.add(back);
    windows.add(front);
    EXPECT_EQ(windows.hitTest({80, 50}), back.get());

    // Without passing, the front window's root view keeps the touch.
    root->setTouchesPassThrough(false);
    EXPECT_EQ(windows.hitTest({80, 50}), root.get());
}

}  // namespace
}  // namespace platform::ui
