// The bench window: over a stand-in for the game's frame, a cover and the letterboxed art panel of
// a shop with twelve tiles, each with its coin, name, countdown and nine-slice buy button.
#include "tools/sdk-gallery/sdk_gallery_pages.h"

#include "platform/ui/blur_view.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

#include <cstdio>
#include <string>

using namespace platform::ui;

namespace gallery {
namespace {

constexpr int kTiles = 12;

std::shared_ptr<Label> tileLabel(const Rect& frame, const std::string& text, double size, const Color& color) {
    auto label = makeView<Label>(frame);
    label->setText(text);
    label->setFont("FZLanTingKanHei-R-GBK", size);
    label->setTextColor(color);
    label->setAlignment(TextAlignment::Center);
    return label;
}

std::shared_ptr<View> tile(GalleryContext& context, const Rect& frame, int index, double k) {
    auto tile = makeView<View>(frame);
    auto plate = makeView<ImageView>({0, 0, frame.size.width, frame.size.height});
    plate->setImage(context.images, "gallery/panel_frame", {24 * k, 24 * k, 24 * k, 24 * k});
    tile->addSubview(plate);
    const double w = frame.size.width;
    auto coin = makeView<ImageView>({(w - 28 * k) / 2, 8 * k, 28 * k, 28 * k});
    coin->setImage(context.images, "gallery/coin");
    tile->addSubview(coin);
    tile->addSubview(tileLabel({4, 38 * k, w - 8, 14 * k}, "金币 ×" + std::to_string((index + 1) * 60), 11 * k, Color::white()));
    // Each tile counts down from its own time; the picture shows one moment of it.
    const int left = 3600 - index * 277;
    char countdown[16];
    std::snprintf(countdown, sizeof countdown, "%02d:%02d:%02d", left / 3600, left / 60 % 60, left % 60);
    tile->addSubview(tileLabel({4, 53 * k, w - 8, 12 * k}, countdown, 10 * k, Color::hex(0xE8C060)));
    auto buy = makeView<Button>({8 * k, frame.size.height - 30 * k, w - 16 * k, 24 * k});
    buy->setBackgroundImage(context.images, "gallery/button_plate", kControlNormal, {10 * k, 14 * k, 10 * k, 14 * k});
    buy->setTitle("¥" + std::to_string(6 * (index + 1)));
    buy->setFont("DejaVu Sans", 12 * k);
    tile->addSubview(buy);
    return tile;
}

}  // namespace

GalleryPage benchPage() {
    return {"bench", [](Window& window, GalleryContext& context) {
                const Rect bounds = window.bounds();
                // The game's frame: a sky over a ground, as the overlay would find it.
                auto sky = makeView<View>({0, 0, bounds.size.width, bounds.size.height * 0.6});
                sky->setBackgroundColor(Color::hex(0x3D8BFF));
                window.addSubview(sky);
                auto ground = makeView<View>({0, bounds.size.height * 0.6, bounds.size.width, bounds.size.height * 0.4});
                ground->setBackgroundColor(Color::hex(0x2E7D32));
                window.addSubview(ground);

                window.addSubview(makeCover(bounds, Color::rgb(0, 0, 0, 0.5), 0.4));

                const bool landscape = bounds.size.width > bounds.size.height;
                const Size canvas = landscape ? Size{667, 375} : Size{375, 667};
                const Rect frame = fittedRect(bounds, canvas, ContentMode::AspectFit);
                const double k = frame.size.width / canvas.width;
                auto panel = makeView<View>(frame);
                auto plate = makeView<ImageView>({0, 0, frame.size.width, frame.size.height});
                plate->setImage(context.images, "gallery/panel_frame", {24, 24, 24, 24});
                panel->addSubview(plate);
                auto title = tileLabel({0, 12 * k, frame.size.width, 28 * k}, "道具商城", 20 * k, Color::hex(0xE8C060));
                title->setFont("FZLanTingHeiS-H-GB", 20 * k);
                panel->addSubview(title);

                const int columns = landscape ? 6 : 3;
                const int rows = kTiles / columns;
                const double top = 48 * k, margin = 16 * k, gap = 8 * k;
                const double tileWidth = (frame.size.width - 2 * margin - (columns - 1) * gap) / columns;
                const double tileHeight = (frame.size.height - top - margin - (rows - 1) * gap) / rows;
                for (int i = 0; i < kTiles; i++) {
                    const Rect at{margin + (i % columns) * (tileWidth + gap), top + (i / columns) * (tileHeight + gap),
                                  tileWidth, tileHeight};
                    panel->addSubview(tile(context, at, i, k));
                }
                window.addSubview(panel);
            }};
}

}  // namespace gallery
