// Toasts that fade out and remove themselves.
#include "sdk/hv/ui/toast.h"

#include "sdk/hv/ui/top_window.h"

#include "platform/ui/application.h"
#include "platform/ui/attributed_text.h"
#include "platform/ui/label.h"
#include "platform/ui/text_layout.h"

#include <algorithm>
#include <limits>

namespace hv {

namespace ui = platform::ui;

// A toast is built in one go: the text is measured, a label is fitted to it, the box is framed
// around the label, and a delayed call is stored in the toast to start the fade. From then on the
// container's view tree keeps the toast alive, while the pending callbacks hold it weakly and end
// by removing it from that tree. The overload without a container picks the top window and follows
// the same path.
double CXRMessage::getWidthWithText(ui::AppServices& services, std::string_view text, double height, double fontSize) {
    ui::TextStyle style;
    style.fontName = services.systemFontName();
    style.fontSize = fontSize > 0 ? fontSize : 13;
    const ui::AttributedString shown(text.empty() ? std::string_view("无") : text);
    // A practically endless width keeps the text from wrapping, so the result is its full one-line
    // width.
    const ui::Size box{std::numeric_limits<float>::max(), std::max(height, 0.0)};
    return ui::boundingRect(services.fonts(), shown, style, box, ui::kUsesLineFragmentOrigin).size.width;
}

std::shared_ptr<ToastView> CXRMessage::showMessage(ui::AppServices& services, const std::optional<std::string>& message,
                                                   ui::View& container) {
    if (!message) return nullptr;
    const double W = container.bounds().size.width, H = container.bounds().size.height;

    auto toast = std::make_shared<ToastView>();
    toast->setAccessibilityId(std::string(ToastView::kId));
    toast->setBackgroundColor(ui::Color::black());
    toast->setCornerRadius(5);
    toast->setClipsToBounds(true);
    // The message only tells: the form under it stays usable while it fades.
    toast->setUserInteractionEnabled(false);
    container.addSubview(toast);

    ui::TextStyle style;
    style.fontName = services.systemFontName();
    style.fontSize = kFontSize;
    style.bold = true;
    style.color = ui::Color::white();
    style.alignment = ui::TextAlignment::Center;
    auto label = std::make_shared<ui::Label>();
    label->setStyle(style);
    label->setText(*message);
    label->setAccessibilityId("hv.toast.text");
    const double measured = getWidthWithText(services, *message, ui::lineHeight(services.fonts(), style), kFontSize);
    double width = measured;
    // The 40 covers 10 points of padding inside the box and 10 outside it on each side. In a
    // container 320 wide the label stops at 280; if fitting keeps that width, the box is 300 wide
    // and starts at x = 10.
    if (measured > W - 40) {
        width = W - 40;
        label->setNumberOfLines(0);
    }
    label->setFrame({{10, 10}, {width, 0}});
    label->sizeToFit(services.fonts());
    // An empty message keeps the box around an empty label.
    if (message->empty()) label->setFrame({{10, 10}, {0, 0}});
    toast->addSubview(label);

    const ui::Size l = label->bounds().size;
    // Two thirds of the free height go above the box: with H = 480 and a label 20 high, 440 is
    // free and the top lies at about 293.
    toast->setFrame({{(W - l.width - 20) / 2, (H - l.height - 20) / 3 * 2}, {l.width + 20, l.height + 20}});

    // The toast owns the delayed call, so a strong capture would make the toast keep itself alive.
    std::weak_ptr<ToastView> weak = toast;
    ui::Animator& animator = services.application().animator();
    toast->fade = platform::DelayedCall(services.application().loop(), kFadeDelay, [weak, &animator] {
        auto shown = weak.lock();
        if (!shown) return;
        animator.animate(
            kFadeSeconds, [&] { shown->setAlpha(0); },
            [weak](bool) {
                // The completion flag is ignored, so the toast is removed even if the animation
                // reports that it did not finish.
                if (auto faded = weak.lock()) faded->removeFromSuperview();
            });
    });
    return toast;
}

std::shared_ptr<ToastView> CXRMessage::showMessage(ui::AppServices& services, const std::optional<std::string>& message) {
    ui::Window* window = CXRWindowManager::topWindow(services.application());
    if (!window) return nullptr;
    return showMessage(services, message, *window);
}

}  // namespace hv
