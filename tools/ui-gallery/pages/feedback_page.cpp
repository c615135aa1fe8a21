// Progress bars, activity indicators, a loading HUD, a blurred cover over a busy picture and the
// status HUD's error message in its own window above the page.
#include "tools/ui-gallery/gallery_pages.h"

#include "platform/runloop/run_loop.h"
#include "platform/ui/blur_view.h"
#include "platform/ui/hud.h"
#include "platform/ui/label.h"
#include "platform/ui/progress_view.h"

#include <string>

using namespace platform::ui;

namespace gallery {
namespace {

std::shared_ptr<Label> feedbackLabel(const Rect& frame, std::string text, double size, const Color& color) {
    auto label = makeView<Label>(frame);
    label->setText(std::move(text));
    label->setFont("FZLanTingKanHei-R-GBK", size);
    label->setTextColor(color);
    return label;
}

// Stripes and words for the cover to blur.
std::shared_ptr<View> busyPicture(const Rect& frame) {
    auto picture = makeView<View>(frame);
    picture->setClipsToBounds(true);
    picture->setCornerRadius(8);
    const unsigned colors[] = {0xF24242, 0xF5C022, 0x2BB673, 0x3478F6, 0x6137E7};
    const double stripe = frame.size.width / 10;
    for (int i = 0; i < 10; i++) {
        auto band = makeView<View>({i * stripe, 0, stripe, frame.size.height});
        band->setBackgroundColor(Color::hex(colors[i % 5]));
        picture->addSubview(band);
    }
    picture->addSubview(feedbackLabel({12, 8, frame.size.width - 24, 30}, "游戏画面 · 被遮罩模糊", 20, Color::white()));
    return picture;
}

}  // namespace

GalleryPage feedbackPage() {
    return {"feedback", [](Window& window, GalleryContext& context) {
                const Insets safe = context.windows.safeInsets(window);
                const double left = safe.left + 16, top = safe.top + 8;
                const double width = window.bounds().size.width - safe.left - safe.right - 32;
                const double bottom = window.bounds().size.height - safe.bottom - 8;
                const bool landscape = window.bounds().size.width > window.bounds().size.height;
                window.addSubview(feedbackLabel({left, top, width, 26}, "反馈 Feedback", 20, Color::hex(0x222222)));

                // The loading bar of the splash screen and a plain one.
                const double column = landscape ? (width - 16) / 2 : width;
                window.addSubview(feedbackLabel({left, top + 34, column, 20}, "正在加载，请稍候…", 14, Color::hex(0x555555)));
                auto loading = makeView<ProgressView>({left, top + 58, column, 8});
                loading->setProgressTintColor(Color::rgb(245, 192, 34));
                loading->setTrackTintColor(Color::white());
                loading->setCornerRadius(4);
                loading->setBorderWidth(2);
                loading->setBorderColor(Color::hex(0xDDDDDD));
                loading->setClipsToBounds(true);
                loading->setProgress(0.62f);
                window.addSubview(loading);
                auto plain = makeView<ProgressView>({left, top + 76, column, 5});
                plain->setProgressTintColor(Color::rgb(0, 200, 0));
                plain->setTrackTintColor(Color::rgb(128, 128, 128));
                plain->setProgress(0.3f);
                window.addSubview(plain);

                // Spinners: the red one of the payment page and a white one on a dark chip.
                auto red = makeView<ActivityIndicatorView>({left, top + 92, 44, 44});
                red->setColor(Color::rgb(255, 0, 0));
                red->startAnimating();
                window.addSubview(red);
                auto chip = makeView<View>({left + 56, top + 92, 44, 44});
                chip->setBackgroundColor(Color::rgb(40, 40, 40));
                chip->setCornerRadius(8);
                auto white = makeView<ActivityIndicatorView>({4, 4, 36, 36});
                white->setColor(Color::white());
                white->startAnimating();
                chip->addSubview(white);
                window.addSubview(chip);

                // A loading HUD over a card.
                const Rect cardFrame = landscape ? Rect{left + column + 16, top + 34, column, 110}
                                                 : Rect{left + 112, top + 92, width - 112, 110};
                auto card = makeView<View>(cardFrame);
                card->setBackgroundColor(Color::white());
                card->setCornerRadius(8);
                card->addSubview(feedbackLabel({12, 8, cardFrame.size.width - 24, 20}, "登录中的卡片", 14, Color::hex(0x6137E7)));
                window.addSubview(card);
                LoadingHud::show(*card, nullptr, "登录中");

                // The cover: a clear button holding the dark blur at alpha 0.5, over part of a busy picture.
                const double pictureTop = landscape ? top + 156 : top + 216;
                const Rect pictureFrame{left, pictureTop, width, bottom - pictureTop};
                window.addSubview(busyPicture(pictureFrame));
                auto cover = makeCover({left + width * 0.35, pictureTop, width * 0.65, pictureFrame.size.height},
                                       Color::rgb(0, 0, 0, 0.3), 0.9);
                window.addSubview(cover);
                cover->addSubview(feedbackLabel({12, pictureFrame.size.height - 34, width * 0.65 - 24, 24}, "遮罩：深色模糊",
                                                14, Color::white()));

                // The status HUD's error message, in its own window above the page. The HUD goes
                // with this function; its window stays in the gallery's stack to be drawn.
                platform::RunLoop loop(platform::RunLoop::Clock::Manual);
                std::shared_ptr<Window> hudWindow;
                {
                    StatusHud hud(loop, context.windows, context.fonts, context.images);
                    hud.showError("网络连接失败，请稍后重试");
                    loop.runUntilIdle();
                    hudWindow = hud.window();
                }
                context.windows.add(hudWindow);
            }};
}

}  // namespace gallery
