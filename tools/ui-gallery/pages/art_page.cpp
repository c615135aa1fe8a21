// The gallery's own "@2x"/"@3x" art in controls: nine-slice buttons of several sizes, buttons with
// the image above the title, an art progress bar, and emoji in text.
#include "tools/ui-gallery/gallery_pages.h"

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/progress_view.h"
#include "platform/ui/text_layout.h"

#include <algorithm>
#include <tuple>

using namespace platform::ui;

namespace gallery {
namespace {

// Lays out one page from the top of the safe area down: a wrapping row of nine-slice buttons, a
// row of image-over-title buttons, two progress bars and a line of emoji. The two helpers build
// the buttons and leave adding them to the page function, whose running y carries each section's
// height to the next.
constexpr Insets kPlateCaps{14, 14, 14, 14};

std::shared_ptr<Button> plateButton(GalleryContext& context, const Rect& frame, const std::string& title) {
    auto button = makeView<Button>(frame);
    // The caps keep 14 points at each edge from stretching, so the corners hold their shape at
    // every size. The smallest plate, 32 high, still has 32 - 28 = 4 points of middle.
    button->setBackgroundImage(context.images, "gallery/button_plate", kControlNormal, kPlateCaps);
    button->setTitle(title);
    button->setFont("FZLanTingHeiS-H-GB", 15);
    button->setTitleColor(Color::white());
    return button;
}

// The image above the title, both centred: each is moved by half of the other's height.
std::shared_ptr<Button> stackedButton(GalleryContext& context, const Rect& frame, const std::string& title) {
    auto button = makeView<Button>(frame);
    button->setImage(context.images, "gallery/coin");
    button->setTitle(title);
    button->setFont("FZLanTingKanHei-R-GBK", 13);
    button->setTitleColor(Color::hex(0x5A3A00));
    button->setBackgroundColor(Color::hex(0xFFF4D6));
    button->setCornerRadius(10);
    constexpr double gap = 4;
    // Without the picture the size is zero, so the title's insets shrink to the gap alone.
    const Size image = context.images.image("gallery/coin") ? context.images.image("gallery/coin")->size() : Size{};
    // Measured after setFont, since the title's style has to carry the font that will be drawn.
    const Size text = measureText(context.fonts, title, button->titleStyle(), {});
    // With a 24 x 24 image and a 26 x 16 title, the image goes up by (16 + 4) / 2 = 10 and the
    // title down by (24 + 4) / 2 = 14. Their centres are then 24 apart, which is 12 + 8 plus the
    // gap of 4. The widths cancel the side-by-side offset in the same way.
    button->setImageEdgeInsets({-(text.height + gap), 0, 0, -text.width});
    button->setTitleEdgeInsets({0, -image.width, -(image.height + gap), 0});
    return button;
}

}  // namespace

GalleryPage artPage() {
    return {"art", [](Window& window, GalleryContext& context) {
                const Rect area = safeArea(context, window);
                const double left = area.minX() + 16;
                double y = area.minY() + 12;

                window.addSubview(galleryCaption({left, y, 300, 16}, "九宫格按钮 nine-slice (14 pt caps)"));
                y += 20;
                double x = left, rowHeight = 0;
                for (const auto& [w, h, title] : {std::tuple{72.0, 32.0, "领取"}, std::tuple{120.0, 44.0, "立即购买"},
                                                  std::tuple{170.0, 56.0, "Buy 购买 ×10"}}) {
                    // All three assignments belong to the if. In an area from 0 to 320 the third
                    // button would end at 232 + 170 = 402, past 304, so it opens a new row 44 + 12
                    // lower. The test x > left keeps a button wider than the area from leaving an
                    // empty row.
                    if (x > left && x + w > area.maxX() - 16) x = left, y += rowHeight + 12, rowHeight = 0;
                    window.addSubview(plateButton(context, {x, y, w, h}, title));
                    x += w + 12;
                    rowHeight = std::max(rowHeight, h);
                }
                // rowHeight was reset at each wrap, so this adds the last row's height only.
                y += rowHeight + 12;

                window.addSubview(galleryCaption({left, y, 300, 16}, "图上字下 image above title"));
                y += 20;
                x = left;
                for (const char* title : {"金币", "签到", "Gift"}) {
                    window.addSubview(stackedButton(context, {x, y, 76, 72}, title));
                    x += 88;
                }
                // 72 points of button and 12 of space.
                y += 84;

                window.addSubview(galleryCaption({left, y, 300, 16}, "进度条 art progress bar"));
                y += 20;
                const double barWidth = std::min(260.0, area.size.width - 32);
                for (const float progress : {0.3f, 0.75f}) {
                    auto bar = makeView<ProgressView>({left, y, barWidth, 12});
                    bar->setTrackImage(context.images, "gallery/progress_track");
                    bar->setProgressImage(context.images, "gallery/progress_fill");
                    bar->setProgress(progress);
                    window.addSubview(bar);
                    y += 20;
                }
                y += 6;

                auto emoji = makeView<Label>({left, y, area.size.width - 32, 34});
                emoji->setText("🎁 礼包 🎉 😀👍🔥 Emoji ✨");
                emoji->setFont("DejaVu Sans", 24);
                emoji->setTextColor(Color::hex(0x222222));
                window.addSubview(emoji);
            }};
}

}  // namespace gallery
