// The bench window's views, laid out in design points scaled to the letterboxed panel.
#include "tools/gallery-runner/bench_window.h"

#include "platform/ui/blur_view.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"

#include <algorithm>
#include <cstdio>

using namespace platform::ui;

namespace gallery {
namespace {

// A shop page is built here as a tree of views: a half-transparent cover, then a panel with its
// plate, title and grid of tiles. The layout is worked out in design points and multiplied by `k`,
// the ratio of the fitted panel to its canvas, apart from a few fixed insets. The tile builder
// records its tile and countdown label as it goes, so the same index in both returned lists means
// the same tile. Plates are added before what lies on them, since later subviews are drawn on top.
std::shared_ptr<Label> benchLabel(const Rect& frame, const std::string& text, double size, const Color& color) {
    auto label = makeView<Label>(frame);
    label->setText(text);
    label->setFont("FZLanTingKanHei-R-GBK", size);
    label->setTextColor(color);
    label->setAlignment(TextAlignment::Center);
    return label;
}

// `k`: points per design point.
std::shared_ptr<View> benchTile(ImageLibrary& images, const Rect& frame, int index, double k, BenchWindow& parts) {
    auto tile = makeView<View>(frame);
    auto plate = makeView<ImageView>({0, 0, frame.size.width, frame.size.height});
    plate->setImage(images, "gallery/panel_frame", {24 * k, 24 * k, 24 * k, 24 * k});
    tile->addSubview(plate);
    const double w = frame.size.width;
    // Half of the width the coin leaves free goes on its left, which centres it at any tile width.
    auto coin = makeView<ImageView>({(w - 28 * k) / 2, 8 * k, 28 * k, 28 * k});
    coin->setImage(images, "gallery/coin");
    tile->addSubview(coin);
    tile->addSubview(benchLabel({4, 38 * k, w - 8, 14 * k}, "金币 ×" + std::to_string((index + 1) * 60), 11 * k, Color::white()));
    // Each tile counts down from its own time.
    auto countdown = benchLabel({4, 53 * k, w - 8, 12 * k}, countdownText(3600 - index * 277), 10 * k, Color::hex(0xE8C060));
    tile->addSubview(countdown);
    // Placed from the tile's bottom edge, leaving 6 design points below the button, so it follows
    // the edge when the tile height changes with the screen.
    auto buy = makeView<Button>({8 * k, frame.size.height - 30 * k, w - 16 * k, 24 * k});
    buy->setBackgroundImage(images, "gallery/button_plate", kControlNormal, {10 * k, 14 * k, 10 * k, 14 * k});
    buy->setTitle("¥" + std::to_string(6 * (index + 1)));
    buy->setFont("DejaVu Sans", 12 * k);
    tile->addSubview(buy);
    parts.tiles.push_back(tile);
    parts.countdowns.push_back(countdown);
    return tile;
}

}  // namespace

std::string countdownText(int seconds) {
    seconds = std::max(0, seconds);
    char text[24];
    // Hours do not wrap at 24: 360000 seconds give "100:00:00". The largest int has six digits of
    // hours, which the buffer holds with room to spare.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

BenchWindow fillBenchWindow(Window& window, ImageLibrary& images, const Rect& area) {
    BenchWindow parts;
    const Rect bounds = window.bounds();
    // The cover takes the whole window, while the panel keeps to `area`; it goes in first so that
    // the panel lies over it.
    window.addSubview(makeCover(bounds, Color::rgb(0, 0, 0, 0.5), 0.4));

    // A square window counts as upright.
    const bool landscape = bounds.size.width > bounds.size.height;
    const Size canvas = landscape ? Size{667, 375} : Size{375, 667};
    const Rect frame = fittedRect(area, canvas, ContentMode::AspectFit);
    // The fit keeps the canvas's proportions, so the width alone gives the scale. An area of 724 x
    // 354 in landscape is limited by its height: 354 / 375 makes `k` 0.944.
    const double k = frame.size.width / canvas.width;
    auto panel = makeView<View>(frame);
    auto plate = makeView<ImageView>({0, 0, frame.size.width, frame.size.height});
    plate->setImage(images, "gallery/panel_frame", {24, 24, 24, 24});
    panel->addSubview(plate);
    auto title = benchLabel({0, 12 * k, frame.size.width, 28 * k}, "道具商城", 20 * k, Color::hex(0xE8C060));
    title->setFont("FZLanTingHeiS-H-GB", 20 * k);
    panel->addSubview(title);

    const int columns = landscape ? 6 : 3;
    // Two rows of six or four rows of three. The tile count must divide evenly by both column
    // counts, or the last tiles would fall below the height shared out here.
    const int rows = kBenchTiles / columns;
    const double top = 48 * k, margin = 16 * k, gap = 8 * k;
    // At a `k` of 1 a landscape tile is (667 - 32 - 40) / 6, about 99.2 wide, and (375 - 48 - 16 -
    // 8) / 2 = 151.5 high; upright it is 109 by 144.75.
    const double tileWidth = (frame.size.width - 2 * margin - (columns - 1) * gap) / columns;
    const double tileHeight = (frame.size.height - top - margin - (rows - 1) * gap) / rows;
    for (int i = 0; i < kBenchTiles; i++) {
        // The remainder picks the column and the quotient the row: in landscape tile 7 is in the
        // second column of the second row.
        const Rect at{margin + (i % columns) * (tileWidth + gap), top + (i / columns) * (tileHeight + gap), tileWidth,
                      tileHeight};
        panel->addSubview(benchTile(images, at, i, k, parts));
    }
    window.addSubview(panel);
    return parts;
}

}  // namespace gallery
