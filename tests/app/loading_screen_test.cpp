// The ready-made loading screen: its views laid out over the container frame, the app's own
// "Launcher" art found, the "Loading" text localized (the key itself when a bundle lacks it), and
// nothing shown until its owner adds the background view.
#include "app/loading_screen.h"

#include "platform/ui/image_view.h"

#include "tests/support/source_root.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;
using namespace platform::ui;

namespace {

// Expected values such as w * 0.8135 are products of doubles, so edges are compared within 1e-9
// instead of exactly.
void expectFrame(const Rect& frame, double x, double y, double w, double h) {
    EXPECT_NEAR(frame.origin.x, x, 1e-9);
    EXPECT_NEAR(frame.origin.y, y, 1e-9);
    EXPECT_NEAR(frame.size.width, w, 1e-9);
    EXPECT_NEAR(frame.size.height, h, 1e-9);
}

}  // namespace

TEST(LoadingScreen, LayoutFollowsTheContainerFrame) {
    const auto bundle = larch::testing::sourceRoot() / "samples/app";
    ImageLibrary images(bundle, 2);
    // The second frame starts at (10, 20), which tells the two coordinate systems apart: only the
    // background view carries that origin, while the views inside it are placed from zero.
    for (const Rect& frame : {Rect{0, 0, 375, 667}, Rect{10, 20, 812, 375}}) {
        LocalizedStrings strings(bundle.string(), {"en"});
        app::DUZaderuzUdez screen(frame, images, strings, "PingFang SC");
        const double w = frame.size.width, h = frame.size.height;
        expectFrame(screen.bgView()->frame(), frame.origin.x, frame.origin.y, w, h);
        EXPECT_TRUE(screen.bgView()->backgroundColor().isClear());
        EXPECT_EQ(screen.bgView()->superview(), nullptr);

        ASSERT_EQ(screen.bgView()->subviews().size(), 3u);
        // Position 0 is the bottom of the stack, so the picture has to be the first subview or it
        // would cover the bar and the text. The size check above makes the index valid.
        auto picture = std::dynamic_pointer_cast<ImageView>(screen.bgView()->subviews()[0]);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->imageName(), "Launcher");
        EXPECT_FALSE(picture->imageMissing());
        EXPECT_EQ(picture->contentMode(), ContentMode::AspectFill);

        // The bar is centred because 0.1865 + 0.8135 = 1. At width 375 the left margin is 375 *
        // 0.1865 * 0.5 = 34.96875 and the bar is 305.0625 wide, leaving the same margin on the
        // right. At height 667 its top is 542.6045.
        expectFrame(screen.progressView()->frame(), w * 0.1865 * 0.5, h * 0.8135, w * 0.8135, 5);
        EXPECT_EQ(screen.progressView()->progress(), 0);
        EXPECT_EQ(screen.progressView()->progressTintColor().text(), "#00FF00FF");
        EXPECT_EQ(screen.progressView()->trackTintColor().text(), "#808080FF");

        // The text begins 2 below the top of the bar, not below its bottom edge, so its box
        // overlaps the 5 high bar by 3.
        expectFrame(screen.textView()->frame(), 0, h * 0.8135 + 2, w, 30);
        EXPECT_EQ(screen.textView()->text(), "Loading");
        EXPECT_EQ(screen.textView()->style().color.text(), "#F2F2F2FF");
        EXPECT_TRUE(screen.textView()->backgroundColor().isClear());
    }
}

TEST(LoadingScreen, TextFollowsTheLanguageOrFallsBackToTheKey) {
    const auto bundle = larch::testing::sourceRoot() / "samples/app";
    ImageLibrary images(bundle, 2);
    LocalizedStrings chinese(bundle.string(), {"zh-Hans-CN"});
    EXPECT_EQ(app::DUZaderuzUdez({0, 0, 375, 667}, images, chinese, "PingFang SC").textView()->text(), "加载中");

    larch::testing::TempFolder empty;
    ImageLibrary noArt(empty.path());
    LocalizedStrings none(empty.path().string(), {"en"});
    app::DUZaderuzUdez bare({0, 0, 375, 667}, noArt, none, "PingFang SC");
    EXPECT_EQ(bare.textView()->text(), "Loading");
    // The picture view is still created when its art cannot be found. It keeps position 0 and only
    // reports the image as missing.
    auto picture = std::dynamic_pointer_cast<ImageView>(bare.bgView()->subviews()[0]);
    EXPECT_TRUE(picture->imageMissing());
}
