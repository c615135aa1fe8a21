// Labels, buttons and image views, with Chinese text and a missing picture drawn as a placeholder.
#include "tools/ui-gallery/gallery_pages.h"

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

using namespace platform::ui;

namespace gallery {

// Places its controls at fixed positions in one container view that fills the safe area, so
// offsets such as 16 count from the safe area's corner and not from the window's. Widths that
// should follow the screen are worked out from the container's width. Nothing is loaded later, so
// the page sets no ready check.
GalleryPage basicsPage() {
    return {"basics", [](Window& window, GalleryContext& context) {
                // The page keeps to the screen's safe area, clear of a notch and a cutout.
                auto page = makeView<View>(safeArea(context, window));
                window.addSubview(page);
                const double width = page->bounds().size.width;
                auto title = makeView<Label>({16, 24, width - 32, 30});
                title->setText("道具商城 Props mall");
                title->setFont("FZLanTingHeiS-H-GB", 22);
                title->setTextColor(Color::hex(0x222222));
                page->addSubview(title);

                auto body = makeView<Label>({16, 60, width - 32, 60});
                body->setText("欢迎来到游戏中心，这里有最新的活动与礼包。A wrapped label keeps to its width.");
                // Zero lifts the limit on lines, so the text can wrap within the 60-point frame.
                body->setNumberOfLines(0);
                body->setFont("FZLanTingKanHei-R-GBK", 14);
                body->setTextColor(Color::hex(0x555555));
                page->addSubview(body);

                auto buy = makeView<Button>({16, 130, 120, 40});
                buy->setTitle("购买");
                // A title for the pressed state only; the one set above stays for the others.
                buy->setTitle("购买中", kControlHighlighted);
                buy->setTitleColor(Color::white());
                buy->setBackgroundColor(Color::hex(0xff7a00));
                buy->setCornerRadius(8);
                page->addSubview(buy);

                auto disabled = makeView<Button>({150, 130, 120, 40});
                disabled->setTitle("已售罄");
                // The colour is given for the disabled state, which setEnabled(false) below puts
                // the button in.
                disabled->setTitleColor(Color::hex(0x999999), kControlDisabled);
                disabled->setEnabled(false);
                disabled->setBorderWidth(1);
                disabled->setBorderColor(Color::hex(0xcccccc));
                disabled->setCornerRadius(8);
                page->addSubview(disabled);

                // Held to the right edge with 15 points to spare: on a page 375 wide it runs from
                // 270 to 360.
                auto turned = makeView<Button>({width - 105, 130, 90, 40});
                turned->setTitle("旋转");
                turned->setBackgroundColor(Color::hex(0x3478f6));
                turned->setTitleColor(Color::white());
                // The angle is in radians, about 17 degrees.
                turned->setTransform(AffineTransform::rotation(0.3));
                page->addSubview(turned);

                // The frame has a fixed size because a picture that isn't there can't supply one.
                // The name must stay absent from the art, or the placeholder is no longer shown.
                auto missing = makeView<ImageView>({16, 190, 80, 80});
                missing->setImage(context.images, "gallery/not-shipped");
                page->addSubview(missing);
            }};
}

}  // namespace gallery
