// The loading screen's layout: proportions of the container frame.
#include "app/loading_screen.h"

#include "platform/ui/image_view.h"

namespace app {

using namespace platform::ui;

// The positions are worked out once, from the frame's size at construction. The bar and the text
// are kept as members so that the owner can reach them later, while the picture is held only
// through `bgView_`.
DUZaderuzUdez::DUZaderuzUdez(const Rect& frame, ImageLibrary& images, const platform::LocalizedStrings& strings,
                             std::string systemFont) {
    const double w = frame.size.width, h = frame.size.height;
    bgView_ = makeView<View>(frame);
    bgView_->setBackgroundColor(Color::clear());
    bgView_->setAccessibilityId("loadingScreen");

    auto picture = makeView<ImageView>(frame);
    picture->setBackgroundColor(Color::black());
    picture->setImage(images, "Launcher");
    picture->setContentMode(ContentMode::AspectFill);
    // Goes in before the bar and the text, so that they lie over the picture.
    bgView_->addSubview(picture);

    // The left margin is half of what the bar's width leaves (1 - 0.8135 = 0.1865), which centres
    // it: 375 wide gives x of about 35 and a width of about 305.
    progressView_ = makeView<ProgressView>(Rect{{w * 0.1865 * 0.5, h * 0.8135}, {w * 0.8135, 5}});
    progressView_->setProgress(0);
    progressView_->setTrackTintColor(Color{0.5, 0.5, 0.5, 1});
    progressView_->setProgressTintColor(Color{0, 1, 0, 1});
    progressView_->setAccessibilityId("loadingScreen.progress");
    bgView_->addSubview(progressView_);

    // Starts 2 points below the bar's top, so it overlaps the 5-point bar; the clear background
    // keeps the bar visible beneath.
    textView_ = makeView<TextView>(Rect{{0, h * 0.8135 + 2}, {w, 30}});
    textView_->setText(strings.localizedString("Loading"));
    textView_->setAlignment(TextAlignment::Center);
    textView_->setTextColor(Color{0.95, 0.95, 0.95, 1});
    textView_->setBackgroundColor(Color::clear());
    textView_->setFont(std::move(systemFont), 15);
    textView_->setAccessibilityId("loadingScreen.text");
    bgView_->addSubview(textView_);
}

}  // namespace app
