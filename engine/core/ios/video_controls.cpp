// The presented video's cover and buttons, kept in step with the presented controller.
#include "engine/core/ios/video_controls.h"

#include "engine/services/video/video_presentation.h"
#include "engine/services/video/video_view_holder.h"

#include <algorithm>

namespace larch {
namespace {

namespace ui = platform::ui;

// The system font's family, as the root view's other views use.
constexpr const char* kControlFont = "PingFang SC";
constexpr double kTitleSize = 17;
constexpr double kMargin = 16;
constexpr double kBottomMargin = 24;
constexpr ui::Size kSmallest{88, 44};

}  // namespace

// The cover is made before the body runs because makeButton() adds each button to it. The button
// actions hold `this`, so the object must stay at one address for as long as the buttons can fire.
VideoControls::VideoControls(platform::FontLibrary* fonts, Localize localize)
    : fonts_(fonts), localize_(std::move(localize)), cover_(std::make_shared<ui::View>()) {
    cover_->setAccessibilityId("larch.video");
    cover_->setHidden(true);
    close_ = makeButton("larch.video.close");
    playPause_ = makeButton("larch.video.playPause");
    // Each action ends with a sync: the video may be gone or changed by what its listeners did.
    close_->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) {
        // The controller is looked up at the tap, not remembered from the last sync, so a video
        // that has gone in the meantime leaves nothing to dismiss.
        if (LarchAVPlayerViewController* controller = topVideoController()) controller->dismiss();
        sync(bounds_);
    });
    playPause_->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) {
        if (LarchAVPlayerViewController* controller = topVideoController()) controller->togglePlayback();
        sync(bounds_);
    });
}

std::shared_ptr<ui::Button> VideoControls::makeButton(std::string id) {
    auto button = std::make_shared<ui::Button>();
    button->setAccessibilityId(std::move(id));
    button->setBackgroundColor(ui::Color::rgb(0, 0, 0, 0.6));
    button->setCornerRadius(8);
    button->setTitleColor(ui::Color::white());
    button->setFont(kControlFont, kTitleSize);
    button->setContentEdgeInsets({8, 20, 8, 20});
    cover_->addSubview(button);
    return button;
}

std::string VideoControls::title(std::string_view key) const { return localize_ ? localize_(key) : std::string(key); }

void VideoControls::setTitle(ui::Button& button, std::string_view key) {
    const std::string text = title(key);
    if (button.currentTitle() == text) return;
    button.setTitle(text);
}

bool VideoControls::sync(const ui::Rect& bounds) {
    // Kept even when no video shows, since the button actions have no rectangle of their own and
    // sync again with this one.
    bounds_ = bounds;
    const LarchAVPlayerViewController* controller = topVideoController();
    const bool shown = controller != nullptr;
    // The two flags are opposites when in step, so equal values mean the cover has to change.
    if (cover_->hidden() == shown) cover_->setHidden(!shown);
    if (!shown) return false;
    // Titles are set before the frames are worked out, because the fitted sizes below depend on
    // them.
    setTitle(*close_, "Close");
    setTitle(*playPause_, controller->playing() ? "Pause" : "Play");

    // Only the size of `bounds` is used: the cover starts at 0, 0, and the buttons are placed in
    // the cover's own coordinates.
    const ui::Rect coverFrame{0, 0, bounds.size.width, bounds.size.height};
    if (!(cover_->frame() == coverFrame)) cover_->setFrame(coverFrame);
    const auto fitted = [this](const ui::Button& button) {
        // The smallest size serves as the fixed size without fonts and as a floor for each side
        // with them: a fit of 120 × 36 becomes 120 × 44.
        const ui::Size size = fonts_ ? button.sizeThatFits(*fonts_) : kSmallest;
        return ui::Size{std::max(size.width, kSmallest.width), std::max(size.height, kSmallest.height)};
    };
    const ui::Size closeSize = fitted(*close_);
    const ui::Size playSize = fitted(*playPause_);
    const ui::Rect closeFrame{kMargin, kMargin, closeSize.width, closeSize.height};
    // Centred across and measured up from the bottom edge: in 800 × 400, a button of 88 × 44 lands
    // at x 356, y 332.
    const ui::Rect playFrame{(bounds.size.width - playSize.width) / 2, bounds.size.height - kBottomMargin - playSize.height,
                             playSize.width, playSize.height};
    if (!(close_->frame() == closeFrame)) close_->setFrame(closeFrame);
    if (!(playPause_->frame() == playFrame)) playPause_->setFrame(playFrame);
    return true;
}

}  // namespace larch
