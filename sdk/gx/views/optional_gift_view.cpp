// The optional-gift chooser.
#include "sdk/gx/views/optional_gift_view.h"

#include "platform/ui/blur_view.h"

#include <nlohmann/json.hpp>

#include <string>

namespace gx {

using platform::ui::Color;
using platform::ui::ControlEvent;
using platform::ui::makeView;

// The panel and grid get their sizes once, from the layout orientation at construction. The close
// button is created without a parent: show() puts it on the key window, so removing this view does
// not take it along, and both dissmiss() and the destructor have to remove it themselves.
GXJHOptionalGiftView::GXJHOptionalGiftView(const GXViewKit& kit) : kit_(kit) {
    const auto S = [&](double x) { return kit_.S(x); };
    setAccessibilityId("gx.choose");
    giftView_ = makeView<platform::ui::ImageView>({S(0), S(0), S(320), S(230)});
    giftView_->setImage(kit_.images, "GXFUNSDK.bundle/gifts/time_gift_selectbg");
    giftView_->setUserInteractionEnabled(true);
    giftView_->setAccessibilityId("gx.choose.panel");
    addSubview(giftView_);
    const double height = kit_.landscape() ? kit_.L(150) : kit_.P(145);
    scrollView_ = makeView<platform::ui::ScrollView>({S(43), S(40), S(260), height});
    scrollView_->setRunLoop(&kit_.loop);
    // A starting size only; setGiftArray replaces it with one worked out from the number of
    // records.
    scrollView_->setContentSize({S(260), S(145)});
    scrollView_->setAccessibilityId("gx.choose.items");
    giftView_->addSubview(scrollView_);

    closeBtn_ = std::make_shared<platform::ui::Button>();
    closeBtn_->setBackgroundImage(kit_.images, "GXFUNSDK.bundle/gifts/time_gift_selectclose");
    closeBtn_->setAccessibilityId("gx.choose.close");
}

GXJHOptionalGiftView::~GXJHOptionalGiftView() {
    // Its button may still be on a window.
    closeBtn_->removeFromSuperview();
}

void GXJHOptionalGiftView::setGiftArray(std::vector<Record> gifts) {
    const auto S = [&](double x) { return kit_.S(x); };
    giftArray_ = std::move(gifts);
    // The children are taken into a local first, because each removal changes the scroll view's
    // own list while the loop runs.
    const auto old = scrollView_->subviews();
    for (const auto& view : old) view->removeFromSuperview();
    const bool portrait = !kit_.landscape();
    for (size_t i = 0; i < giftArray_.size(); ++i) {
        const Record& record = giftArray_[i];
        // A null record gets no tile but keeps its place: the later tiles still take column, row
        // and id from their index in the array.
        if (!record) continue;
        // The caller's record changes too: every choice shows as chosen.
        record->state = 2;
        auto tile = std::make_shared<GXJHFixButton>(kit_);
        tile->setModel(record);
        // This has to follow setModel, which sets the name's text that bindModel measures. It
        // enlarges the tile's frame from 36 to 48 units.
        if (portrait) tile->bindModel(*record);
        // Record 4 lands in column 1, row 1, so its tile starts at 93, 75.
        const double column = static_cast<double>(i % 3), row = static_cast<double>(i / 3);
        tile->setFrame({S(93 * column), S(75 * row), S(50), S(65)});
        tile->setAccessibilityId("gx.choose.item." + std::to_string(i));
        // The chooser owns the scroll view, which owns the tile; a strong capture here would close
        // that ring and keep them all alive.
        std::weak_ptr<View> weak = weak_from_this();
        tile->addTarget(ControlEvent::TouchUpInside, [weak](platform::ui::Control& control) {
            const auto self = weak.lock();
            if (self) static_cast<GXJHOptionalGiftView&>(*self).ClickFixView(static_cast<const GXJHFixButton&>(control));
        });
        scrollView_->addSubview(tile);
    }
    // One row more than the full rows, at 72 or 93 units a row.
    const double rows = static_cast<double>(giftArray_.size() / 3);
    // Seven records hold two full rows, so the portrait height is 2 * 72 + 72 = 216 units and the
    // landscape one 279. Six records give the same, since both counts divide to 2.
    scrollView_->setContentSize({S(260), portrait ? S(rows * 72 + 72) : S(rows * 93 + 93)});
}

void GXJHOptionalGiftView::show() {
    platform::ui::Window* window = kit_.windows.keyWindow();
    if (!window) return;
    const auto S = [&](double x) { return kit_.S(x); };
    const platform::ui::Rect bounds = window->bounds();
    coverView_ = platform::ui::makeCover(bounds, Color::rgb(0, 0, 0, 0.5), 0.5);
    coverView_->setAccessibilityId("gx.choose.cover");
    window->addSubview(coverView_);
    setFrame({S(0), S(0), S(320), S(230)});
    // The size is set before the centre, and the frame is read back only after both, so that the
    // close button follows the panel's final place.
    setCenter({bounds.minX() + bounds.size.width / 2, bounds.minY() + bounds.size.height / 2});
    window->addSubview(shared_from_this());
    const platform::ui::Rect panel = frame();
    closeBtn_->setFrame({panel.maxX() - S(40), panel.minY() - S(10), S(36), S(36)});
    // The button lives on the key window, not in the chooser: its action holds the chooser weakly.
    closeBtn_->removeAllTargets();
    std::weak_ptr<View> weak = weak_from_this();
    // The old targets are cleared just before, so however often show() has run, one tap runs
    // dissmiss() once.
    closeBtn_->addTarget(ControlEvent::TouchUpInside, [weak](auto&) {
        if (const auto self = weak.lock()) static_cast<GXJHOptionalGiftView&>(*self).dissmiss();
    });
    // Added last, to lie above the cover and the panel it overlaps.
    window->addSubview(closeBtn_);
}

void GXJHOptionalGiftView::dissmiss() {
    // The window may hold the last reference to this view; the local one keeps it alive until the
    // method ends.
    const auto keep = shared_from_this();
    // The pointer is null only before the first show(); it stays set after the cover has been
    // removed.
    if (coverView_) coverView_->removeFromSuperview();
    closeBtn_->removeFromSuperview();
    removeFromSuperview();
}

void GXJHOptionalGiftView::ClickFixView(const GXJHFixButton& tile) {
    // The record is copied out before closing, so it does not depend on the tile afterwards. The
    // block is also read after closing, so a caller must hold the chooser through this call, as
    // the tile's tap action does.
    const Record chosen = tile.model();
    dissmiss();
    if (chooseBlock_) chooseBlock_(chosen);
}

// Null entries count too, so the number can be larger than that of the tiles shown.
void GXJHOptionalGiftView::describe(nlohmann::json& out) const { out["choices"] = giftArray_.size(); }

}  // namespace gx
