// A window letterboxed to its design canvas (667 x 375, or 375 x 667 upright) and centred in the
// screen's safe area, over its cover (a dim button holding a dark blur) that lies over the whole
// screen's content.
#include "tools/ui-gallery/gallery_pages.h"

#include "platform/ui/blur_view.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

using namespace platform::ui;

namespace gallery {

GalleryPage letterboxPage() {
    return {"letterbox", [](Window& window, GalleryContext& context) {
                const Rect bounds = window.bounds();
                // What the cover dims and blurs: coloured bands and a line of text.
                constexpr uint32_t bands[] = {0xF24242, 0xF5C022, 0x4CAF50, 0x3478F6, 0x6137E7};
                const double band = bounds.size.width / 5;
                for (int i = 0; i < 5; i++) {
                    auto stripe = makeView<View>({i * band, 0, band, bounds.size.height});
                    stripe->setBackgroundColor(Color::hex(bands[i]));
                    window.addSubview(stripe);
                }
                const Rect safe = safeArea(context, window);
                auto behind = makeView<Label>({safe.minX() + 16, safe.minY() + 40, safe.size.width - 32, 40});
                behind->setText("游戏画面 the game lies here");
                behind->setFont("FZLanTingHeiS-H-GB", 24);
                behind->setTextColor(Color::white());
                window.addSubview(behind);

                window.addSubview(makeCover(bounds, Color::rgb(0, 0, 0, 0.5), 0.4));

                const bool landscape = bounds.size.width > bounds.size.height;
                const Size canvas = landscape ? Size{667, 375} : Size{375, 667};
                // Inside the safe area, as the SDK's windows are: nothing of it in the strips beside
                // a cutout or over the home indicator.
                const Rect frame = fittedRect(safe, canvas, ContentMode::AspectFit);
                const double k = frame.size.width / canvas.width;
                auto panel = makeView<View>(frame);
                panel->setAccessibilityId("gallery.letterbox");
                auto plate = makeView<ImageView>({0, 0, frame.size.width, frame.size.height});
                plate->setImage(context.images, "gallery/panel_frame", {24, 24, 24, 24});
                panel->addSubview(plate);

                auto title = makeView<Label>({0, 18 * k, frame.size.width, 30 * k});
                title->setText("礼包中心");
                title->setFont("FZLanTingHeiS-H-GB", 22 * k);
                title->setTextColor(Color::hex(0xE8C060));
                title->setAlignment(TextAlignment::Center);
                panel->addSubview(title);

                auto body = makeView<Label>({40 * k, 70 * k, frame.size.width - 80 * k, 80 * k});
                body->setText("The window keeps its design canvas and is centred; the cover fills the screen.");
                body->setNumberOfLines(0);
                body->setFont("DejaVu Sans", 15 * k);
                body->setTextColor(Color::white());
                body->setAlignment(TextAlignment::Center);
                panel->addSubview(body);

                auto ok = makeView<Button>({(frame.size.width - 160 * k) / 2, frame.size.height - 90 * k, 160 * k, 48 * k});
                ok->setBackgroundImage(context.images, "gallery/button_plate", kControlNormal, {14, 14, 14, 14});
                ok->setTitle("确定");
                ok->setFont("FZLanTingHeiS-H-GB", 17 * k);
                panel->addSubview(ok);

                auto version = makeView<Label>({10 * k, frame.size.height - 15 * k - 8, 60 * k, 15 * k});
                version->setText("V1.5.0");
                version->setAccessibilityId("gallery.letterbox.version");
                version->setFont("DejaVu Sans", 10 * k);
                version->setTextColor(Color::hex(0xAAAAAA));
                panel->addSubview(version);
                window.addSubview(panel);
            }};
}

}  // namespace gallery
